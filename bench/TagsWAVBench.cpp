// bench/TagsWAVBench.cpp: the engine's first tag save into a WAV that ffmpeg converted with tags (its
// LIST chunk after "fmt ", before the audio), about 200 MB: the front's automatic save of the source's
// fields, each save in a child process of its own, against writing the bytes the save adds or changes
// alone, each writer's share with the syncs that writer makes (data, then the file's size). At most 1.1x.
// Prints each figure; exits with 1 when the target is missed.
// bench-libs: tags
#include "tags/Tags.h"

#include "BenchSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using bench_support::InChild;

QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

// 20 minutes of stereo silence at 44.1 kHz, tagged, as the engine's conversion leaves it.
bool MakeConverted(const fs::path& File)
{
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i anullsrc=r=44100:cl=stereo -t 1200 "
                                "-metadata title='Source Title' -metadata artist='Source Artist' "
                                "-metadata album='Source Album' -c:a pcm_s16le '" + File.string() + "' && sync";
    return std::system(command.c_str()) == 0;
}

// The source's fields as the engine copies them from an MP3.
bool SaveFront(const fs::path& File)
{
    tags::TTags front;
    front.Add(QStringLiteral("TITLE"))->Value = QStringLiteral("Source Title");
    front.Add(QStringLiteral("ARTIST"))->Value = QStringLiteral("Source Artist");
    front.Add(QStringLiteral("ALBUM"))->Value = QStringLiteral("Source Album");
    front.Add(QStringLiteral("GENRE"))->Value = QStringLiteral("Ambient");
    front.Add(QStringLiteral("YEAR"))->Value = QStringLiteral("2021");
    front.Add(QStringLiteral("COMMENT"))->Value = QStringLiteral("A comment of some length, as sources have them");
    front.Add(QStringLiteral("TRACKNUMBER"))->Value = QStringLiteral("3");
    front.Add(QStringLiteral("TOTALTRACKS"))->Value = QStringLiteral("12");
    return front.SaveToFile(Q(File), tags::ttAutomatic) == tags::trcSuccess;
}

std::vector<char> ReadAll(const fs::path& File)
{
    std::ifstream in(File, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The byte ranges the save changed or added, from the first differing byte of each stretch of
// difference (stretches closer than 4 KB are one).
std::vector<std::pair<size_t, size_t>> ChangedRanges(const std::vector<char>& Before, const std::vector<char>& After)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < After.size(); ++i) {
        if (i < Before.size() && Before[i] == After[i]) continue;
        if (!ranges.empty() && i - ranges.back().second < 4096) ranges.back().second = i + 1;
        else ranges.emplace_back(i, i + 1);
    }
    return ranges;
}

// The baseline: the same bytes written at the same places in a copy, each range with a data sync, then
// the file's size set and synced, as a writer of a tail does.
bool WriteRanges(const fs::path& File, const std::vector<char>& After, const std::vector<std::pair<size_t, size_t>>& Ranges)
{
    const int fd = ::open(File.c_str(), O_RDWR);
    if (fd < 0) return false;
    bool ok = true;
    for (const auto& [from, to] : Ranges)
        ok = ok && ::pwrite(fd, After.data() + from, to - from, off_t(from)) == ssize_t(to - from) && ::fdatasync(fd) == 0;
    ok = ok && ::ftruncate(fd, off_t(After.size())) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / ("tw-wav-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path made = dir / "made.wav", wav = dir / "output.wav", base = dir / "base.wav";
    bool ok = MakeConverted(made);
    if (!ok) std::fprintf(stderr, "ffmpeg cannot make the converted WAV\n");
    double best = 0, bestBase = 0, memory = 0;
    size_t changed = 0;
    for (int round = 0; round < 5 && ok; ++round) {
        fs::remove(wav);
        fs::remove(base);
        ok = fs::copy_file(made, wav) && fs::copy_file(made, base) && std::system("sync") == 0;
        double seconds = 0, mb = 0, baseSeconds = 0, baseMb = 0;
        ok = ok && InChild([&] { return SaveFront(wav); }, seconds, mb);
        if (!ok) break;
        const std::vector<char> before = ReadAll(made), after = ReadAll(wav);
        const auto ranges = ChangedRanges(before, after);
        changed = 0;
        for (const auto& [from, to] : ranges) changed += to - from;
        ok = InChild([&] { return WriteRanges(base, after, ranges); }, baseSeconds, baseMb);
        best = best == 0 ? seconds : std::min(best, seconds);
        bestBase = bestBase == 0 ? baseSeconds : std::min(bestBase, baseSeconds);
        memory = std::max(memory, mb);
    }
    if (ok)
        std::printf("%-50s %8.4f s (the %zu changed bytes alone: %.4f s, %.2fx, at most 1.1x; peak %.1f MB)\n",
                    "first save into a converted 200 MB WAV", best, changed, bestBase, best / bestBase, memory);
    ok = ok && best <= 1.1 * bestBase;
    fs::remove_all(dir);
    std::printf("%s\n", ok ? "all targets met" : "a target was missed");
    return ok ? 0 : 1;
}
