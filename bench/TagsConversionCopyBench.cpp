// bench/TagsConversionCopyBench.cpp: a conversion's tag copy (the engine's CopyTags, as the run gives it the
// output it owns) from a source of many names, one value each, at 100, 1,000 and 10,000 values: an MP3
// of that many TXXX frames (as other taggers write custom fields), an MP3 of one TXXX frame holding them
// all, an M4A of that many free-form items, a FLAC file and an Ogg Vorbis file of that many comments and a
// WavPack file of that many APEv2 items. The output is a copy of the source, which holds the tags the
// encoder carried over. Each copy runs in a child process of its own, best of three. Bound: the time per
// value with 10,000 values is at most twice that with 1,000 (a copy that matches each value against all
// the others takes ten times as long per value).
// Arguments: the three counts (default 100 1000 10000). Needs ffmpeg and python3-mutagen
// (scripts/bootstrap.sh). Prints a table; exits with 1 when a bound is missed.
// bench-libs: tags engine
#include "app/engine/Metadata.h"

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

QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

struct TShape {
    const char* Label;
    const char* Ext;
    const char* Codec;   // ffmpeg's audio encoder
};

const TShape Shapes[] = {{"mp3 TXXX frames", "mp3", "libmp3lame"}, {"mp3 one TXXX", "mp3", "libmp3lame"},
                         {"m4a free-form", "m4a", "aac"},           {"flac comments", "flac", "flac"},
                         {"ogg comments", "ogg", "libvorbis"},       {"wv APEv2 items", "wv", "wavpack"}};

// mutagen writes the names as other programs would: "Note n" = "Value n".
const char* const TagWithMutagen = R"(
import sys, shutil, mutagen, mutagen.id3, mutagen.mp4, mutagen.wavpack
n, shape, plain, path = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
shutil.copy(plain, path)
if shape == "mp3 TXXX frames":
    t = mutagen.id3.ID3()
    for i in range(n): t.add(mutagen.id3.TXXX(encoding=3, desc="Note %d" % i, text=["Value %d" % i]))
    t.save(path)
elif shape == "mp3 one TXXX":
    t = mutagen.id3.ID3()
    t.add(mutagen.id3.TXXX(encoding=3, desc="Note", text=["Value %d" % i for i in range(n)]))
    t.save(path)
elif shape == "m4a free-form":
    f = mutagen.mp4.MP4(path)
    for i in range(n): f["----:com.apple.iTunes:Note %d" % i] = [mutagen.mp4.MP4FreeForm(("Value %d" % i).encode())]
    f.save()
elif shape == "wv APEv2 items":
    f = mutagen.wavpack.WavPack(path)
    if f.tags is None: f.add_tags()
    for i in range(n): f["Note %d" % i] = "Value %d" % i
    f.save()
else:
    f = mutagen.File(path)
    if f.tags is None: f.add_tags()
    for i in range(n): f["note%d" % i] = "Value %d" % i
    f.save()
)";

bool Shell(const std::string& Command) { return std::system(Command.c_str()) == 0; }

// The best of three copies of the source's tags into a fresh copy of it, each in a child process.
double BestCopy(const fs::path& Source, const fs::path& Output)
{
    return bench_support::BestInChild(
        3, [&] { return fs::copy_file(Source, Output, fs::copy_options::overwrite_existing); },
        [&] {
            engine::TTagWrite write;
            write.InPlace = true;   // the run's own hidden output
            return engine::CopyTags(Q(Source), Q(Output), engine::TagKindAutomatic, &write) && write.Failure.isEmpty();
        });
}

} // namespace

int main(int argc, char** argv)
{
    std::array<int, 3> counts{100, 1000, 10000};
    if (argc > 3)
        for (int i = 0; i < 3; ++i) counts[size_t(i)] = std::atoi(argv[i + 1]);
    const fs::path dir = fs::temp_directory_path() / ("tw-tags-conversion-copy-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "tag.py";
    if (FILE* out = std::fopen(script.c_str(), "w")) {
        std::fputs(TagWithMutagen, out);
        std::fclose(out);
    }
    std::string make = "ffmpeg -v error -nostdin -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1";
    for (const char* ext : {"mp3", "m4a", "flac", "ogg", "wv"}) {
        const char* codec = "";
        for (const TShape& s : Shapes)
            if (std::string(s.Ext) == ext) codec = s.Codec;
        make += std::string(" -map 0:a -c:a ") + codec + " '" + (dir / (std::string("plain.") + ext)).string() + "'";
    }
    if (!Shell(make)) {
        std::printf("ffmpeg could not make the plain files\n");
        return 1;
    }

    bool ok = true;
    std::printf("%-18s %10d %10d %10d   %s\n", "seconds with", counts[0], counts[1], counts[2], "per value: 2nd/1st 3rd/2nd");
    for (const TShape& s : Shapes) {
        std::array<double, 3> seconds{};
        for (size_t k = 0; k < 3; ++k) {
            const fs::path source = dir / ("source-" + std::to_string(k) + "." + s.Ext);
            const std::string tag = "/usr/bin/python3 '" + script.string() + "' " + std::to_string(counts[k]) + " '" + s.Label +
                                    "' '" + (dir / (std::string("plain.") + s.Ext)).string() + "' '" + source.string() + "'";
            if (!Shell(tag)) {
                std::printf("%s: the source with %d values could not be made\n", s.Label, counts[k]);
                return 1;
            }
            seconds[k] = BestCopy(source, dir / (std::string("output.") + s.Ext));
        }
        if (seconds[0] < 0 || seconds[1] < 0 || seconds[2] < 0) {
            std::printf("%-18s a copy failed\n", s.Label);
            ok = false;
            continue;
        }
        const double second = (seconds[1] / counts[1]) / (seconds[0] / counts[0]);
        const double third = (seconds[2] / counts[2]) / (seconds[1] / counts[1]);
        const bool held = third <= 2.0;
        std::printf("%-18s %10.3f %10.3f %10.3f   %9.2f %9.2f %s\n", s.Label, seconds[0], seconds[1], seconds[2], second, third,
                    held ? "ok" : "FAILED");
        ok = ok && held;
    }
    std::printf("bound: the time per value with %d values at most twice that with %d\n", counts[2], counts[1]);
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
