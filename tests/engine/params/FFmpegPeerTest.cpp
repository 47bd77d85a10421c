// The generated command lines run through the real encoder (by the console runner, as a conversion does),
// and each output checked with ffprobe and by decoding it: codec, bit rate or quality mode, sampling rate,
// channels, length of the requested range, and the chosen stream.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

#include "app/engine/Analysis.h"
#include "app/engine/ConRun.h"
#include "app/engine/EncoderParams.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "win/kernel32/winbase.h"

using namespace engine;
using testing_support::EFixture;

namespace {

// Starts a program without copying this (sanitized, large) process: fork is slow here, posix_spawn is
// not. Standard output and error go to files, read back when the program ended.
testing_support::TRunResult Spawn(const QString& Program, const QStringList& Args) {
    // Worker threads call this at the same time, so the counter is atomic: with the process id it
    // gives each call its own pair of output files.
    static std::atomic<int> counter{0};
    testing_support::TRunResult result;
    const QByteArray base = QFile::encodeName(QDir::tempPath()) + "/tw-params-" + QByteArray::number(getpid()) + '-' +
                            QByteArray::number(counter++);
    const QByteArray outName = base + ".out", errName = base + ".err";
    // argv points into these arrays, so storage must stay alive and unchanged until posix_spawn
    // has returned. The loop that fills argv goes by reference for the same reason: a pointer into
    // a copy would dangle.
    std::vector<QByteArray> storage{QFile::encodeName(Program)};
    for (const QString& a : Args) storage.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child applies these actions in order before the program starts. Its standard input is
    // /dev/null, so an encoder that reads the keyboard gets end of file instead of the terminal of
    // the test run.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc) below. It
    // does not search PATH, so Program has to be a usable path.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.Error = QString::fromLocal8Bit(strerror(rc));
        return result;
    }
    result.Started = true;
    int status = 0;
    // A signal handled by this process can interrupt the wait. Only that case is retried; another
    // error ends the loop.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit status, so ExitCode then keeps its initial value.
    if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    // The files are read only after the child has ended, so they are complete. Nothing has to
    // drain the output while the child runs, as a pipe would need.
    QFile out(QFile::decodeName(outName)), err(QFile::decodeName(errName));
    if (out.open(QIODevice::ReadOnly)) result.Out = out.readAll();
    if (err.open(QIODevice::ReadOnly)) result.Err = err.readAll();
    out.remove();
    err.remove();
    return result;
}

// What Probe() measured of one file. The zeros remain where ffprobe listed no audio stream or gave
// no value, so a comparison with a real expectation then fails.
struct TProbed {
    QString Codec;
    int SampleRate = 0;
    int Channels = 0;
    qint64 BitRate = 0;
    QByteArray Pcm;          // the first audio stream decoded to mono 16-bit at its own rate
    double DecodedMs = 0;
    // Largest absolute sample of Pcm, from 0 to 32768.
    int Peak = 0;
};

// The search runs once, at the first call. Initialization of a local static is thread-safe, which
// matters because the workers of RunInParallel() reach it through Probe().
const QString& FfprobePath() {
    static const QString path = testing_support::FindTool(QStringLiteral("ffprobe"));
    return path;
}

// Combines two programs: ffprobe for the stream's properties, the encoder for its samples. Both
// look at the first audio stream (the break below, "0:a:0" in the decoding), so the two halves
// describe the same stream. A failed program is reported with EXPECT and the remaining fields are
// still filled as far as possible.
TProbed Probe(const QString& File) {
    TProbed p;
    const auto probed = Spawn(FfprobePath(),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"),
                               QStringLiteral("-show_streams"), File});
    EXPECT_TRUE(probed.Ok()) << probed.Describe();
    const QJsonDocument doc = QJsonDocument::fromJson(probed.Out);
    for (const QJsonValue& v : doc.object().value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value(QStringLiteral("codec_type")).toString() != QStringLiteral("audio")) continue;
        p.Codec = s.value(QStringLiteral("codec_name")).toString();
        // ffprobe writes sample_rate and bit_rate as JSON strings but channels as a number, so the
        // first two go through toString(). A missing bit_rate becomes 0.
        p.SampleRate = s.value(QStringLiteral("sample_rate")).toString().toInt();
        p.Channels = s.value(QStringLiteral("channels")).toInt();
        p.BitRate = s.value(QStringLiteral("bit_rate")).toString().toLongLong();
        break;
    }
    // "-ac 1" mixes to one channel, so each sample of two bytes is one step in time. No "-ar" is
    // given, so the samples keep the stream's own rate, which the length calculation below relies
    // on.
    const auto decoded = Spawn(
        testing_support::FfmpegPath(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), File, QStringLiteral("-map"),
                                        QStringLiteral("0:a:0"), QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"),
                                        QStringLiteral("1"), QStringLiteral("-")});
    EXPECT_TRUE(decoded.Ok()) << decoded.Describe();
    p.Pcm = decoded.Out;
    // For example, 96000 bytes at 48000 Hz are 48000 samples, which makes 1000 ms. Without a known
    // rate the length stays 0 instead of dividing by zero.
    if (p.SampleRate > 0) p.DecodedMs = p.Pcm.size() / 2 * 1000.0 / p.SampleRate;
    const auto* samples = reinterpret_cast<const int16_t*>(p.Pcm.constData());
    for (qsizetype i = 0; i < p.Pcm.size() / 2; ++i) p.Peak = std::max(p.Peak, std::abs(int(samples[i])));
    return p;
}

// N counts from 1 and counts audio streams only: in a file with one video and two audio streams, N
// = 2 gives the third stream. Asking for more than there are throws.
const testing_support::TFixtureStream& SourceAudio(EFixture Id, int N) {
    int seen = 0;
    for (const auto& s : testing_support::FixtureInfo(Id).Streams)
        if (s.Type == QStringLiteral("audio") && ++seen == N) return s;
    throw std::runtime_error("fixture without that audio stream");
}

// Ticks the check box of the start or end time and fills in its two fields. The time is S seconds
// plus Ms milliseconds, so (P, true, 0, 500) starts at half a second.
void SetTime(TEncoderPanel& P, bool Start, int S, int Ms) {
    (Start ? P.chTimeStart : P.chTimeEnd) = true;
    SetSpinEditInt(Start ? P.spedTimeStartS : P.spedTimeEndS, S);
    SetSpinEditInt(Start ? P.spedTimeStartMs : P.spedTimeEndMs, Ms);
}

// One row of the table: the input, how the panel is set, and what the output must look like. The
// name is also the key in EncoderRun::Runs, part of the output's file name and the name of the
// test, so it must be unique and consist of characters allowed in a test name.
struct PeerCase {
    const char* name;
    EFixture input;
    std::function<void(TEncoderPanel&)> set;
    const char* ext;          // GetExt(true)
    const char* codec;        // what ffprobe reports
    int rate = 0;             // 0: the source stream's
    int channels = 0;         // 0: the source stream's
    // 0: the bit rate is not checked.
    int cbrKbps = 0;          // constant bit rate expected
    const char* lameTag = ""; // "Info" (constant) or "Xing" (variable or average) in the first frame
    int durationMs = 0;       // the range converted; 0: the whole input
    int chapter = 0;          // n: convert the file's n-th chapter as a chapter row
    // 0: the peak is not compared.
    double volume = 0;        // the expected peak ratio to the source's
};

// Sets what every row needs and leaves the optional expectations at their defaults, which With()
// then changes where a row needs more.
PeerCase Case(const char* Name, EFixture In, std::function<void(TEncoderPanel&)> Set, const char* Ext, const char* Codec) {
    PeerCase c;
    c.name = Name;
    c.input = In;
    c.set = std::move(Set);
    c.ext = Ext;
    c.codec = Codec;
    return c;
}
// Works on its own copy of the row and returns it, so it can wrap Case() directly inside the
// table's initializer.
template <typename F>
PeerCase With(PeerCase C, F Change) {
    Change(C);
    return C;
}

// A panel setter for rows that change nothing but the output format. Index is captured by value
// because the lambda is stored in the table and runs long after this call.
auto Format(int Index) {
    return [Index](TEncoderPanel& p) { p.cbOutputFormat.SetItemIndex(Index); };
}

const PeerCase PeerCases[] = {
    With(Case("Mp3Cbr192FromOpus", EFixture::WebmVp9Opus, [](TEncoderPanel& p) { p.cbAudioBitrate.SetText(QStringLiteral("192")); },
              ".mp3", "mp3"),
         [](PeerCase& c) { c.cbrKbps = 192, c.lameTag = "Info"; }),
    With(Case("Mp3Abr128FromAac", EFixture::Mp4H264Aac,
              [](TEncoderPanel& p) {
                  // Item 1 is expected to give an average bit rate, so the row asks for the "Xing"
                  // tag and sets no exact rate.
                  p.cbBitrateMode.SetItemIndex(1);
                  p.cbAudioBitrate.SetText(QStringLiteral("128"));
              },
              ".mp3", "mp3"),
         [](PeerCase& c) { c.lameTag = "Xing"; }),
    With(Case("Mp3PresetV2FromVorbis", EFixture::WebmVp8Vorbis, [](TEncoderPanel& p) { p.cbBitrateMode.SetItemIndex(2); }, ".mp3",
              "mp3"),
         [](PeerCase& c) { c.lameTag = "Xing"; }),
    With(Case("Mp3PresetInsane", EFixture::AudioMp3,
              [](TEncoderPanel& p) {
                  p.cbBitrateMode.SetItemIndex(2);
                  // Unlike the preset row above, which keeps the panel's initial preset, this
                  // preset is expected to give a constant 320 kb/s and so the "Info" tag.
                  p.cbPresets.SetItemIndex(0);
              },
              ".mp3", "mp3"),
         [](PeerCase& c) { c.cbrKbps = 320, c.lameTag = "Info"; }),
    // The automatic rate: the FLV's MP3 stream has 64 kb/s, a rate of the ladder, which CBR keeps.
    With(Case("Mp3AutoBitrateFromFlv", EFixture::Flv, [](TEncoderPanel&) {}, ".mp3", "mp3"), [](PeerCase& c) { c.cbrKbps = 64; }),
    With(Case("Mp3ResampledMonoWithLowpass", EFixture::WebmVp9Opus,
              [](TEncoderPanel& p) {
                  p.cbAudioSampling.SetText(QStringLiteral("22050"));
                  p.cbAudioChannels.SetItemIndex(1);
                  p.cbAudioStereoMode.SetItemIndex(2);
                  p.cbAudioAlgoQuality.SetItemIndex(3);
                  p.chAudioLowpass = true;
                  // 8000 Hz lies below 11025 Hz, half of the 22050 Hz sampling rate. The row
                  // checks rate, channels and bit rate; of the lowpass it shows only that the
                  // encoder accepts the option.
                  SetSpinEditInt(p.spedAudioLowpass, 8000);
                  p.cbAudioBitrate.SetText(QStringLiteral("64"));
              },
              ".mp3", "mp3"),
         [](PeerCase& c) { c.rate = 22050, c.channels = 1, c.cbrKbps = 64; }),
    With(Case("Mp3JointStereoAt32k", EFixture::AudioM4a,
              [](TEncoderPanel& p) {
                  p.cbAudioSampling.SetText(QStringLiteral("32000"));
                  p.cbAudioChannels.SetItemIndex(2);
                  p.cbAudioStereoMode.SetItemIndex(2);
                  p.cbAudioBitrate.SetText(QStringLiteral("96"));
              },
              ".mp3", "mp3"),
         [](PeerCase& c) { c.rate = 32000, c.channels = 2, c.cbrKbps = 96; }),
    With(Case("WavUpmixedAndResampled", EFixture::Mono,
              [](TEncoderPanel& p) {
                  p.cbOutputFormat.SetItemIndex(ofWAV);
                  p.cbAudioSampling.SetText(QStringLiteral("44100"));
                  p.cbAudioChannels.SetItemIndex(2);
              },
              ".wav", "pcm_s16le"),
         [](PeerCase& c) { c.rate = 44100, c.channels = 2; }),
    Case("WavAsTheSource", EFixture::ThreeGp, Format(ofWAV), ".wav", "pcm_s16le"),
    With(Case("WavAtHalfVolume", EFixture::AudioM4a,
              [](TEncoderPanel& p) {
                  p.cbOutputFormat.SetItemIndex(ofWAV);
                  // Position 50 must halve the peak. The output is PCM, so no lossy encoder shifts
                  // the peak that is compared.
                  p.tbAudioVolume.SetPosition(50);
              },
              ".wav", "pcm_s16le"),
         [](PeerCase& c) { c.volume = 0.5; }),
    With(Case("Mp3StartAndEnd", EFixture::WebmVp9Opus,
              [](TEncoderPanel& p) {
                  p.cbAudioBitrate.SetText(QStringLiteral("128"));
                  // From 0.500 s to 1.500 s, which leaves the 1000 ms expected below.
                  SetTime(p, true, 0, 500);
                  SetTime(p, false, 1, 500);
              },
              ".mp3", "mp3"),
         [](PeerCase& c) { c.durationMs = 1000; }),
    With(Case("WavEndOnly", EFixture::AudioMp3,
              [](TEncoderPanel& p) {
                  p.cbOutputFormat.SetItemIndex(ofWAV);
                  // Without a start the range begins at zero, so an end at 1.200 s gives 1200 ms.
                  SetTime(p, false, 1, 200);
              },
              ".wav", "pcm_s16le"),
         [](PeerCase& c) { c.durationMs = 1200; }),
    With(Case("WavStartOnly", EFixture::WebmVp8Vorbis,
              [](TEncoderPanel& p) {
                  p.cbOutputFormat.SetItemIndex(ofWAV);
                  // Without an end the range runs to the end of the input: 750 ms after 1.250 s,
                  // which holds for an input of 2000 ms.
                  SetTime(p, true, 1, 250);
              },
              ".wav", "pcm_s16le"),
         [](PeerCase& c) { c.durationMs = 750; }),
    With(Case("Mp3SecondChapter", EFixture::Chapters, [](TEncoderPanel& p) { p.cbAudioBitrate.SetText(QStringLiteral("128")); },
              ".mp3", "mp3"),
         [](PeerCase& c) {
             // The chapter number counts from 1 and the list from 0, so chapter 2 is at(1). The
             // expected length is taken from the fixture's description, so it follows the fixture
             // if its chapters change.
             c.chapter = 2;
             const auto& ch = testing_support::FixtureInfo(EFixture::Chapters).Chapters.at(1);
             c.durationMs = ch.EndMs - ch.StartMs;
         }),
    Case("Mp3OfTheFirstStream", EFixture::TwoAudioStreams, [](TEncoderPanel& p) { p.cbAudioTrackNo.SetItemIndex(1); }, ".mp3", "mp3"),
    Case("Mp3OfTheSecondStream", EFixture::TwoAudioStreams, [](TEncoderPanel& p) { p.cbAudioTrackNo.SetItemIndex(2); }, ".mp3",
         "mp3"),
    Case("ExtractVorbis", EFixture::WebmVp8Vorbis, Format(ofExtract), ".ogg", "vorbis"),
    Case("ExtractAac", EFixture::AudioM4a, Format(ofExtract), ".m4a", "aac"),
    Case("ExtractAacFromVideo", EFixture::Mp4H264Aac, Format(ofExtract), ".m4a", "aac"),
    Case("ExtractMp3", EFixture::Flv, Format(ofExtract), ".mp3", "mp3"),
    Case("ExtractAc3", EFixture::Mkv, Format(ofExtract), ".ac3", "ac3"),
    With(Case("ExtractOpusBecomesWav", EFixture::WebmVp9Opus, Format(ofExtract), ".wav", "pcm_s16le"), [](PeerCase&) {}),
    Case("ExtractTheSecondStream", EFixture::TwoAudioStreams,
         [](TEncoderPanel& p) {
             p.cbOutputFormat.SetItemIndex(ofExtract);
             // SetUpTestSuite() reads this item back as SourceTrack, so rate and channels are
             // compared with the second audio stream and not the first.
             p.cbAudioTrackNo.SetItemIndex(2);
         },
         ".wav", "pcm_s16le"),
};


// Runs the jobs a few at a time: every encoder start costs a quarter of a second, and the table is long.
void RunInParallel(std::vector<std::function<void()>>& Jobs) {
    // The workers share this index, and each fetch-and-increment hands out a different job. With
    // three jobs and two workers, indices 0, 1 and 2 are run once each; the workers then draw 3
    // and 4 and stop. The list must not change meanwhile, and a job must not throw, since an
    // exception leaving a thread ends the process.
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    // hardware_concurrency() may return 0 when the number is unknown; the clamp then still gives
    // two workers, and at most eight on large machines.
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned w = 0; w < count; ++w)
        workers.emplace_back([&] {
            for (size_t i = next++; i < Jobs.size(); i = next++) Jobs[i]();
        });
    // Joining makes the results of all jobs visible to the caller and keeps whatever the jobs
    // captured by reference alive until they are done.
    for (std::thread& t : workers) t.join();
}

// The arguments of a command line as the kernel stand-in splits it for the child.
QStringList SplitArgs(const String& Exe, const String& Params) {
    // The splitter treats the first word as the program name, so the quoted executable is put in
    // front and the loop starts at 1 to drop it again.
    QStringList args;
    const auto argv = TwCommandLineToArgv((QuoteFileName(Exe) + u' ' + Params).toStdU16String());
    for (size_t i = 1; i < argv.size(); ++i) args << QString::fromStdU16String(argv[i]);
    return args;
}

// What SetUpTestSuite() collects for one row, step by step: the command line, the encoder's
// result, then the measurements. The test body only reads it.
struct TCaseRun {
    String Ext;
    String CommandLine;
    String ParamsAudio;
    // Counts from 1 among the audio streams, as SourceAudio() expects.
    int SourceTrack = 1;
    String OutFile;
    testing_support::TRunResult Encoded;
    // Stays at its defaults when the encoder failed.
    TProbed Out;
    TProbed In;                 // only where the case compares with its input
};

// Holds the results of the whole table in static members, because the work is done once for the
// suite while each row remains a test of its own that can fail alone.
class EncoderRun : public ::testing::TestWithParam<PeerCase> {
protected:
    // The whole table at once: analyse the inputs, build every command line, run the encoder for
    // all of them, then probe every output.
    static void SetUpTestSuite() {
        // Runs stays empty in this case, and Runs.at() in the test would throw, so SetUp() states
        // the requirements again for each test.
        if (testing_support::FfmpegPath().isEmpty() || !testing_support::MissingTool(QStringLiteral("ffprobe")).isEmpty()) return;
        Dir = std::make_unique<testing_support::TempDir>();
        const QString ffmpeg = testing_support::FfmpegPath();

        // Several rows share an input, so it is analysed once. All entries are created before the
        // jobs start: each worker then writes only to its own entry, and no lock is needed.
        std::map<EFixture, TVideoFileInfo> analysed;
        for (const PeerCase& c : PeerCases) analysed[c.input];
        std::vector<std::function<void()>> jobs;
        for (auto& [id, info] : analysed) {
            const QString file = testing_support::Fixture(id);
            jobs.push_back([&, file, &info = info] {  // older clang cannot capture a structured binding
                // The encoder's report, read as the analysis reads it.
                const auto report = Spawn(ffmpeg, {QStringLiteral("-i"), file});
                // Given an input and no output, ffmpeg describes the file on standard error and
                // exits with an error. That is why the exit code is not checked and Err is the
                // text to parse.
                rtl::TStringList lines;
                for (const QString& line : QString::fromUtf8(report.Err).split(u'\n')) lines.Add(line);
                info.SetFileName(file);
                info.FileSize = QFileInfo(file).size();
                ParseEncoderReport(&lines, info);
                ApplyAnalysisCorrections(info);
            });
        }
        RunInParallel(jobs);

        // RunInParallel() leaves the list as it was, so it is emptied before the next stage is
        // queued.
        jobs.clear();
        for (const PeerCase& c : PeerCases) {
            // The jobs keep references to these entries. A std::map does not move its elements
            // when others are added, so they stay valid while the loop goes on.
            TCaseRun& run = Runs[c.name];
            const TVideoFileInfo& info = analysed[c.input];
            TEncoderPanel panel;
            // The track list has to be filled before c.set() runs, because rows choose a track by
            // its item index. An input with two audio streams gives "1" and "2".
            QStringList tracks;
            for (int i = 0; i < info.NumberOfAudioStreams; ++i) tracks << QString::number(i + 1);
            panel.SetAudioTrackItems(tracks);
            c.set(panel);
            // A plain file row with no range of its own; the branch below replaces it with a
            // chapter row that carries the chapter's start, end, title and number.
            TFileRowInfo row{testing_support::Fixture(c.input), false, -1, -1, {}, {}};
            if (c.chapter > 0) {
                const auto& chapter = testing_support::FixtureInfo(c.input).Chapters.at(c.chapter - 1);
                row = TFileRowInfo{row.FileName, true, chapter.StartMs, chapter.EndMs, chapter.Title, QString::number(c.chapter)};
            }
            run.Ext = GetExt(panel, info, true);
            TEncodingParams ep;
            ep.fIn = row.FileName;
            // The space and the double quotes in the name put the quoting to the test: the name
            // has to survive being written into the command line and split again by SplitArgs().
            // The first row's output is named: Mp3Cbr192FromOpus "out".mp3
            ep.fOut = run.OutFile = Dir->QFile(QString::fromLatin1(c.name) + QStringLiteral(" \"out\"") + run.Ext);
            TAppParams params;
            GetEncodingParams(panel, info, ep, false, &row, params);
            run.ParamsAudio = ep.ParamsAudio;
            // Comes after GetEncodingParams(), since the command line is built from the ep
            // prepared there.
            run.CommandLine = RunParamsOnePass(panel, info, ep);
            // An item index of 0 or -1 names no particular track, and the output is then compared
            // with the first audio stream.
            run.SourceTrack = std::max(1, panel.cbAudioTrackNo.ItemIndex());
            const QStringList args = QStringList{QStringLiteral("-v"), QStringLiteral("error")} + SplitArgs(ep.ffmpeg, run.CommandLine);
            // ep and args are locals of this iteration and are gone when the job runs, so they are
            // copied; run lives in the map and can be referenced.
            jobs.push_back([&run, ep, args] { run.Encoded = Spawn(ep.ffmpeg, args); });
        }
        RunInParallel(jobs);

        jobs.clear();
        // Only inputs that a row is compared with are decoded: for the peak, or for the length
        // when the whole file is converted. Each is decoded once, however many rows use it.
        std::map<EFixture, TProbed> inputs;
        for (const PeerCase& c : PeerCases) {
            TCaseRun& run = Runs[c.name];
            // A failed run has no output worth probing; the test stops at its check of Encoded
            // before it looks at Out.
            if (run.Encoded.Ok()) jobs.push_back([&run] { run.Out = Probe(run.OutFile); });
            if (c.volume > 0 || c.durationMs == 0) inputs[c.input];
        }
        for (auto& [id, probed] : inputs) {
            const QString in = testing_support::Fixture(id);
            jobs.push_back([&probed = probed, in] { probed = Probe(in); });
        }
        RunInParallel(jobs);
        // The measurements are complete only once the workers have been joined, so they are handed
        // to the rows here and not inside the jobs.
        for (const PeerCase& c : PeerCases)
            if (inputs.count(c.input)) Runs[c.name].In = inputs[c.input];
        RunInParallel(jobs);
    }
    static void TearDownTestSuite() {
        // Static members would otherwise keep the decoded samples and the directory until the
        // program exits.
        Runs.clear();
        Dir.reset();
    }
    void SetUp() override {
        TW_REQUIRE_FIXTURES();
        TW_REQUIRE_TOOL("ffprobe");
    }

    // Created in SetUpTestSuite() and not at program start, so a run that filters this suite out
    // makes no directory.
    static inline std::unique_ptr<testing_support::TempDir> Dir;
    // Keyed by PeerCase::name.
    static inline std::map<std::string, TCaseRun> Runs;
};

TEST_P(EncoderRun, ProducesWhatThePanelAsks) {
    const PeerCase& c = GetParam();
    // at() does not add an entry for an unknown name as operator[] would; it throws instead.
    const TCaseRun& run = Runs.at(c.name);
    // The first checks are ASSERTs because the later ones mean nothing without a usable output;
    // from the codec on, EXPECT lets one run show all differences.
    ASSERT_EQ(run.Ext, QString::fromLatin1(c.ext));
    ASSERT_NE(run.ParamsAudio, QStringLiteral("ERROR"));
    SCOPED_TRACE(run.CommandLine.toStdString());
    ASSERT_TRUE(run.Encoded.Ok()) << run.Encoded.Describe();

    // The expected rate and channels come from the fixture's description and not from the
    // program's own analysis, so an error in the analysis cannot hide itself.
    const auto& source = SourceAudio(c.input, run.SourceTrack);
    const TProbed& out = run.Out;
    EXPECT_EQ(out.Codec, QString::fromLatin1(c.codec));
    EXPECT_EQ(out.SampleRate, c.rate ? c.rate : source.SampleRate);
    EXPECT_EQ(out.Channels, c.channels ? c.channels : source.Channels);
    if (c.cbrKbps != 0) {
        // Compared exactly, without tolerance: 192 kb/s must be reported as 192000.
        EXPECT_EQ(out.BitRate, c.cbrKbps * 1000);
    }
    if (*c.lameTag) {
        // The tag sits in the first frame, so only the start of the file is searched and the same
        // letters further on cannot satisfy the check.
        const QByteArray head = testing_support::ReadFileBytes(run.OutFile).left(512);
        EXPECT_TRUE(head.contains(c.lameTag)) << c.lameTag;
    }
    // Within one frame (an MP3 frame is the longest here) of the range; the whole file is as long as
    // its input decodes.
    const double frameMs = 1152.0 * 1000 / std::max(out.SampleRate, 1);
    // The tolerance grows as the rate falls: about 26 ms at 44100 Hz and 52 ms at 22050 Hz.
    EXPECT_NEAR(out.DecodedMs, c.durationMs ? c.durationMs : run.In.DecodedMs, frameMs);
    if (c.volume > 0) {
        // Both peaks come from the same mono decoding, so their ratio is the change in volume.
        // With a source peak of 4000 and a volume of 0.5, the output may lie between 1880 and
        // 2120. The lower bound of 1 avoids a division by zero for a silent input.
        EXPECT_NEAR(double(out.Peak) / std::max(run.In.Peak, 1), c.volume, 0.03);
    }
}

// Names each test after its row instead of its position, so a single row can be chosen by name and
// keeps it when rows are added.
INSTANTIATE_TEST_SUITE_P(Table, EncoderRun, ::testing::ValuesIn(PeerCases),
                         [](const auto& Info) { return std::string(Info.param.name); });

// Every codec the encoder can put in a file gets an extension it can copy the stream into unchanged,
// or falls back to WAV (then decoded to PCM).
TEST(CodecToFileExt, EveryExtractedStreamFitsItsExtension) {
    TW_REQUIRE_FIXTURES();
    TW_REQUIRE_TOOL("ffprobe");
    testing_support::TempDir dir;
    const QString ffmpeg = testing_support::FfmpegPath();
    // One codec's way through the test. The workers only fill in these fields; the comparisons
    // follow on the main thread, where SCOPED_TRACE can name the codec.
    struct TJob {
        const char* Encoder;
        QString Reported;   // ffprobe's codec name of the source stream
        String Mapped;
        QString ReadBack;
        std::string Failure;
    };
    // Complete before the jobs below take references to its elements, since a growing vector would
    // move them.
    std::vector<TJob> codecs;
    for (const char* encoder : {"flac", "pcm_s16le", "pcm_s16be", "pcm_u8", "mp2", "alac", "wavpack", "wmav2", "eac3",
                                "libvorbis", "libopus", "ac3", "aac", "libmp3lame"})
        codecs.push_back(TJob{encoder, {}, {}, {}, {}});
    // Every source in one encoder run: each start of the encoder is costly.
    const QStringList quiet{QStringLiteral("-v"), QStringLiteral("error")};
    QStringList make = quiet + QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("sine=sample_rate=48000:duration=0.3"), QStringLiteral("-ac"), QStringLiteral("2")};
    // Shared by the run that writes the sources and the jobs that read them, so both arrive at the
    // same name.
    auto source = [&](const TJob& Job) { return dir.QFile(QStringLiteral("src-%1.mkv").arg(QString::fromLatin1(Job.Encoder))); };
    // ffmpeg applies output options to the next file named, so each "-c:a" holds for the one
    // source that follows it.
    for (const TJob& job : codecs) make << QStringLiteral("-c:a") << QString::fromLatin1(job.Encoder) << source(job);
    const auto made = Spawn(ffmpeg, make);
    ASSERT_TRUE(made.Ok()) << made.Describe();

    std::vector<std::function<void()>> jobs;
    for (TJob& job : codecs)
        jobs.push_back([&job, &dir, &quiet, ffmpeg, in = source(job)] {
            // The mapping goes by the codec's name, which can differ from the encoder's:
            // libmp3lame produces mp3, libvorbis produces vorbis.
            job.Reported = Probe(in).Codec;
            job.Mapped = CodecToFileExt(job.Reported, QStringLiteral("UNSUPPORTED"));
            const bool fallback = job.Mapped == QStringLiteral("UNSUPPORTED");
            // The encoder's name keeps the outputs of parallel jobs apart, even where two codecs
            // map to the same extension.
            const QString out = dir.QFile(QStringLiteral("out-%1.%2").arg(QString::fromLatin1(job.Encoder), fallback ? QStringLiteral("wav") : job.Mapped));
            QStringList args = quiet + QStringList{QStringLiteral("-i"), in, QStringLiteral("-vn")};
            // Without "-c:a copy" the encoder picks the default codec of the WAV format, which is
            // the pcm_s16le expected further down.
            if (!fallback) args << QStringLiteral("-c:a") << QStringLiteral("copy");
            const auto copied = Spawn(ffmpeg, args << out);
            if (!copied.Ok()) {
                job.Failure = "the stream does not go into " + out.toStdString() + ": " + copied.Describe();
                return;
            }
            // What the file holds, as the encoder itself reads it back.
            const auto read = Spawn(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-i"), out});
            // Takes the word after "Audio: ", which is 7 characters long, and drops a trailing
            // comma: "Audio: mp3, 48000 Hz" gives "mp3". If the text is not found, ReadBack stays
            // empty and the comparison below fails.
            const qsizetype at = read.Err.indexOf("Audio: ");
            if (at >= 0) job.ReadBack = QString::fromUtf8(read.Err.mid(at + 7).split(' ').first()).remove(u',');
        });
    RunInParallel(jobs);
    for (const TJob& job : codecs) {
        SCOPED_TRACE(job.Encoder);
        EXPECT_EQ(job.Failure, std::string());
        const bool fallback = job.Mapped == QStringLiteral("UNSUPPORTED");
        // A copied stream must read back as the codec it had in the source; one that fell back
        // must have become 16-bit PCM.
        EXPECT_EQ(job.ReadBack, fallback ? QStringLiteral("pcm_s16le") : job.Reported) << job.Reported.toStdString();
    }
    // The codecs this program has always given a file type of their own.
    for (const TJob& job : codecs)
        if (QStringList{QStringLiteral("opus"), QStringLiteral("eac3")}.contains(job.Reported))
            EXPECT_EQ(job.Mapped, QStringLiteral("UNSUPPORTED"));
        else
            EXPECT_NE(job.Mapped, QStringLiteral("UNSUPPORTED")) << job.Reported.toStdString();
}

} // namespace
