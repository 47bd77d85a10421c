// bench/TagsManyValuesBench.cpp: thousands of values of one name (the artist) in every container the
// engine tags: an unchanged save of a file that holds them, a copy of them from such a file into a
// fresh one of the same kind (the engine's CopyTags), and the engine clearing the artist (WriteTagsToFile
// with an empty artist and a title), plus the copy of an M4A's artists into a WAV. Each run goes through the tag
// front in a child process of its own (its time and its peak memory), best of three, on a fresh copy of
// the file. Bounds: with the larger count (5,000) every run takes at most 1 s, and its time per value is
// at most 1.2 times that of the smaller count (500). A third count (50,000) is shown for the M4A and WAV
// saves and clearings, with its time per value against the larger count's, without a bound.
// Arguments: the smaller, the larger and the third count (default 500 5000 50000; 0 leaves out the third). Needs ffmpeg and python3-mutagen
// (scripts/bootstrap.sh). Prints a table; exits with 1 when a bound is missed.
// bench-libs: tags engine tw_kernel32 tw_wmvcore
#include "app/engine/Metadata.h"
#include "tags/TagWAV.h"
#include "tags/Tags.h"

#include "BenchSupport.h"
#include "win/kernel32/modules.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

struct TContainer {
    const char* Ext;
    const char* Codec;   // ffmpeg's audio encoder
};

const TContainer Containers[] = {{"mp3", "libmp3lame"}, {"wav", "pcm_s16le"}, {"aiff", "pcm_s16be"}, {"flac", "flac"},
                                 {"ogg", "libvorbis"},  {"opus", "libopus"},   {"m4a", "aac"},        {"wma", "wmav2"},
                                 {"wv", "wavpack"}};

// The values: "Artist n", every tenth one the one before it in capitals (a duplicate the writers drop
// where a name holds one text).
std::vector<std::string> Values(int Count)
{
    std::vector<std::string> values;
    for (int i = 0; i < Count; ++i)
        values.push_back(i % 10 == 9 ? "ARTIST " + std::to_string(i - 1) : "Artist " + std::to_string(i));
    return values;
}

// mutagen writes the values as other programs would: one ID3v2 frame, Vorbis comments, one MP4 item,
// ASF attributes, one APEv2 item.
const char* const TagWithMutagen = R"(
import sys, mutagen, mutagen.id3, mutagen.aiff, mutagen.mp4, mutagen.asf, mutagen.wavpack
n, path = int(sys.argv[1]), sys.argv[2]
values = ["ARTIST %d" % (i - 1) if i % 10 == 9 else "Artist %d" % i for i in range(n)]
ext = path.rsplit(".", 1)[1]
if ext in ("mp3", "aiff"):
    f = mutagen.File(path)
    if f.tags is None: f.add_tags()
    f.tags.add(mutagen.id3.TPE1(encoding=3, text=values))
elif ext == "m4a":
    f = mutagen.mp4.MP4(path); f["\xa9ART"] = values
elif ext == "wma":
    f = mutagen.asf.ASF(path); f["Author"] = values
elif ext == "wv":
    f = mutagen.wavpack.WavPack(path)
    if f.tags is None: f.add_tags()
    f["Artist"] = values
else:
    f = mutagen.File(path); f["artist"] = values
f.save()
)";

// A WAV's INFO list with one "IART" chunk a value.
bool TagWAV(const fs::path& File, int Count)
{
    tags::TWAVTag tag;
    if (tag.LoadFromFile(Q(File)) != 0 && tag.Count() != 0) return false;
    for (const std::string& v : Values(Count)) tag.AddTextFrame(QStringLiteral("IART"), QString::fromStdString(v));
    return tag.SaveToFile(Q(File)) == 0;
}

bool Shell(const std::string& Command) { return std::system(Command.c_str()) == 0; }

bool Tagged(const fs::path& Plain, const fs::path& File, int Count)
{
    fs::copy_file(Plain, File, fs::copy_options::overwrite_existing);
    if (File.extension() == ".wav") return TagWAV(File, Count);
    const fs::path script = File.parent_path() / "tag.py";
    if (!fs::exists(script)) {
        FILE* out = std::fopen(script.c_str(), "w");
        if (!out) return false;
        std::fputs(TagWithMutagen, out);
        std::fclose(out);
    }
    return Shell("/usr/bin/python3 '" + script.string() + "' " + std::to_string(Count) + " '" + File.string() + "'");
}

struct TRun {
    double Seconds = 0;
    double PeakMB = 0;
    bool Ok = true;
};

// The best of Rounds runs of Work on a fresh copy of From at To, each in a child process.
template <typename TWork> TRun Best(const fs::path& From, const fs::path& To, int Rounds, TWork Work)
{
    TRun best{1e9, 0, true};
    for (int r = 0; r < Rounds; ++r) {
        fs::copy_file(From, To, fs::copy_options::overwrite_existing);
        double seconds = 0, peak = 0;
        if (!bench_support::InChild(Work, seconds, peak)) return {0, 0, false};
        if (seconds < best.Seconds) best = {seconds, peak, true};
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int small = argc > 2 ? std::atoi(argv[1]) : 500;
    const int large = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int huge = argc > 3 ? std::atoi(argv[3]) : 50000;
    // The WMA writer finds the metadata editor by its library name through the platform's loader.
    if (!LoadLibraryW(u"wmvcore.dll")) {
        std::printf("no metadata editor\n");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("tw-tags-many-values-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    std::string make = "ffmpeg -v error -nostdin -y -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.3";
    for (const TContainer& c : Containers)
        make += std::string(" -map 0:a -ac 2 -c:a ") + c.Codec + " '" + (dir / (std::string("plain.") + c.Ext)).string() + "'";
    if (!Shell(make)) {
        std::printf("ffmpeg could not make the plain files\n");
        return 1;
    }

    bool ok = true;
    std::printf("%-22s %10s %10s %10s %10s %9s %9s\n", "", "small s", "large s", "small MB", "large MB", "per value", "");
    auto row = [&](const std::string& Label, const TRun& Small, const TRun& Large) {
        if (!Small.Ok || !Large.Ok) {
            std::printf("%-22s a run failed\n", Label.c_str());
            ok = false;
            return;
        }
        const double perValue = (Large.Seconds / large) / (Small.Seconds / small);
        const bool held = Large.Seconds <= 1.0 && perValue <= 1.2;
        std::printf("%-22s %10.3f %10.3f %10.1f %10.1f %9.2f %9s\n", Label.c_str(), Small.Seconds, Large.Seconds, Small.PeakMB,
                    Large.PeakMB, perValue, held ? "ok" : "FAILED");
        ok = ok && held;
    };
    auto save = [](const fs::path& File) {
        return [File] {
            tags::TTags t;
            return t.LoadFromFile(Q(File)) == 0 && t.SaveToFile(Q(File), tags::ttAutomatic) == tags::trcSuccess;
        };
    };
    auto copy = [](const fs::path& Source, const fs::path& Destination) {
        return [Source, Destination] {
            tags::TTags t;
            return t.LoadFromFile(Q(Source)) == 0 && t.SaveToFile(Q(Destination), tags::ttAutomatic) == tags::trcSuccess;
        };
    };
    auto clear = [](const fs::path& File) {
        return [File] {
            const QString keep = QString::fromUtf16(engine::KeepTagMarker);
            // A title is written beside, so that no tag is left empty (an empty ID3v2 tag is not written).
            engine::TTagRec rec{QString(), keep, QStringLiteral("Title"), keep, keep, keep, keep, keep, keep, keep};
            return engine::WriteTagsToFile(Q(File), rec, engine::TagKindAutomatic);
        };
    };
    std::map<std::string, TRun> largeSaves, largeClears;

    for (const TContainer& c : Containers) {
        const std::string ext = c.Ext;
        const fs::path plain = dir / ("plain." + ext);
        std::vector<TRun> saves, copies, clears;
        for (int count : {small, large}) {
            const fs::path tagged = dir / ("tagged-" + std::to_string(count) + "." + ext);
            if (!Tagged(plain, tagged, count)) {
                std::printf("%s: the file with %d values could not be made\n", c.Ext, count);
                return 1;
            }
            const fs::path work = dir / ("work." + ext);
            saves.push_back(Best(tagged, work, 3, save(work)));
            copies.push_back(Best(plain, work, 3, copy(tagged, work)));
            clears.push_back(Best(tagged, work, 3, clear(work)));
        }
        row(ext + " save", saves[0], saves[1]);
        row(ext + " copy", copies[0], copies[1]);
        row(ext + " clear", clears[0], clears[1]);
        largeSaves[ext] = saves[1];
        largeClears[ext] = clears[1];
    }
    {
        std::vector<TRun> runs;
        for (int count : {small, large})
            runs.push_back(Best(dir / "plain.wav", dir / "work.wav", 3, copy(dir / ("tagged-" + std::to_string(count) + ".m4a"), dir / "work.wav")));
        row("m4a into wav copy", runs[0], runs[1]);
    }
    for (const char* ext : {"m4a", "wav"}) {
        if (huge <= 0) break;
        const fs::path tagged = dir / ("tagged-" + std::to_string(huge) + "." + ext);
        const fs::path work = dir / (std::string("work.") + ext);
        if (!Tagged(dir / (std::string("plain.") + ext), tagged, huge)) return 1;
        const std::pair<const char*, TRun> runs[] = {{" save", Best(tagged, work, 1, save(work))},
                                                     {" clear", Best(tagged, work, 1, clear(work))}};
        for (const auto& [label, run] : runs) {
            const TRun& base = (std::string(label) == " save" ? largeSaves : largeClears)[ext];
            if (!run.Ok || !base.Ok) {
                std::printf("%-22s a run failed\n", (ext + std::string(label)).c_str());
                ok = false;
                continue;
            }
            std::printf("%-22s %10s %10.3f %10s %10.1f %9.2f   (%d values against %d, no bound)\n", (ext + std::string(label)).c_str(),
                        "", run.Seconds, "", run.PeakMB, (run.Seconds / huge) / (base.Seconds / large), huge, large);
        }
    }
    std::printf("counts: %d and %d values of one name; bounds: at most 1 s with %d, at most 1.2 times the time per value\n",
                small, large, large);
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
