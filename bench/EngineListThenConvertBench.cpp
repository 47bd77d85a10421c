// bench/EngineListThenConvertBench.cpp: the analysis library's part of a file that is listed and then
// converted, for an MP3 of 5 s with 1,000 and with 10,000 TXXX frames of distinct names (the library's
// open of such a file grows faster than its frames): the listing's reading, then the conversion's reading
// of the unchanged file, as the program does them. Before: with no store of readings, each opens the
// file; after: the conversion takes the listing's reading. Each pair runs in a child process of its own,
// before and after in turns, best of three. Bound: after takes at most 0.75 times as long as before with
// the larger count (one open instead of two gives about 0.5; two opens again would give about 1).
// Arguments: the two counts (default 1000 10000). Needs ffmpeg, python3-mutagen and libmediainfo0v5
// (scripts/bootstrap.sh). Prints a table; exits with 1 when the bound is missed.
// bench-libs: engine
#include "app/engine/MediaInfoReport.h"
#include "app/engine/MediaInfoSnapshots.h"
#include "app/engine/Procs.h"

#include "BenchSupport.h"

#include <QString>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const TagWithMutagen = R"(
import sys, shutil, mutagen.id3
n, plain, path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
shutil.copy(plain, path)
t = mutagen.id3.ID3()
for i in range(n): t.add(mutagen.id3.TXXX(encoding=3, desc="Note %d" % i, text=["Value %d" % i]))
t.save(path)
)";

bool Shell(const std::string& Command) { return std::system(Command.c_str()) == 0; }

// The listing's reading and the conversion's (on a thread of its own, as a run reads it) in a child
// process; -1 when a reading gave nothing or the two differ.
double Pair(const QString& File, const QString& Library, bool Keep)
{
    return bench_support::BestInChild(
        1, [] { return true; },
        [&] {
            if (!Keep) engine::SetMediaInfoSnapshotLimit(0);
            engine::TVideoFileInfo listed, converted;
            engine::TPendingMediaInfo(File, Library, false).Apply(listed);
            engine::TPendingMediaInfo(File, Library, true).Apply(converted);
            return !listed.MediaInfoFull.isEmpty() && listed == converted;
        });
}

} // namespace

int main(int argc, char** argv)
{
    std::array<int, 2> counts{1000, 10000};
    if (argc > 2)
        for (int i = 0; i < 2; ++i) counts[size_t(i)] = std::atoi(argv[i + 1]);
    engine::TAppParams params;
    engine::InitAppParams(params);
    const QString library = engine::GetMediaInfoDll(params);
    if (library.isEmpty()) {
        std::printf("libmediainfo.so.0 is missing\n");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("tw-list-then-convert-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "tag.py";
    if (FILE* out = std::fopen(script.c_str(), "w")) {
        std::fputs(TagWithMutagen, out);
        std::fclose(out);
    }
    const fs::path plain = dir / "plain.mp3";
    if (!Shell("ffmpeg -v error -nostdin -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=5 -c:a libmp3lame '" +
               plain.string() + "'")) {
        std::printf("ffmpeg could not make the plain file\n");
        return 1;
    }

    std::array<double, 2> before{}, after{};
    for (size_t k = 0; k < 2; ++k) {
        const fs::path source = dir / ("source-" + std::to_string(k) + ".mp3");
        if (!Shell("/usr/bin/python3 '" + script.string() + "' " + std::to_string(counts[k]) + " '" + plain.string() + "' '" +
                   source.string() + "'")) {
            std::printf("the file with %d values could not be made\n", counts[k]);
            return 1;
        }
        const QString file = QString::fromStdString(source.string());
        bench_support::TPair best; // Ours: after, Peer: before; taken in turns, so that load hits both alike
        for (int round = 0; round < 3; ++round) {
            const double b = Pair(file, library, false), a = Pair(file, library, true);
            if (a < 0 || b < 0) {
                std::printf("a reading failed, or the conversion's differed from the listing's\n");
                return 1;
            }
            best.Add(a, b);
        }
        before[k] = best.Peer;
        after[k] = best.Ours;
    }
    fs::remove_all(dir);

    std::printf("%-30s %10d %10d   %s\n", "seconds with TXXX values", counts[0], counts[1], "per value: 2nd/1st");
    auto row = [&](const char* label, const std::array<double, 2>& s) {
        std::printf("%-30s %10.3f %10.3f   %9.2f\n", label, s[0], s[1], (s[1] / counts[1]) / (s[0] / counts[0]));
    };
    row("before: listing and conversion", before);
    row("after: conversion reuses", after);
    std::printf("%-30s %10.2f %10.2f\n", "after / before", after[0] / before[0], after[1] / before[1]);
    return bench_support::Check("after / before with the larger count", after[1] / before[1], "<=", 0.75) ? 0 : 1;
}
