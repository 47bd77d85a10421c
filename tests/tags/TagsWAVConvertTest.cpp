// tests/tags/TagsWAVConvertTest.cpp: WAV files as other writers left them, titled through the tag front's
// automatic save: the fields not changed keep the chunks they came from, and a save that is refused
// leaves every byte. The files are ffmpeg's plain WAV, changed by Python; mutagen and ffprobe read them.
#include "tags/TagWAV.h"
#include "tags/Tags.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Python = u"/usr/bin/python3"_s;

// sys.argv[1] is ffmpeg's plain WAV, which the script changes.
const char* const Helpers = R"(
import struct, sys
path = sys.argv[1]
wav = open(path, "rb").read()
def riff(chunks):
    body = b"WAVE" + b"".join(i + struct.pack("<I", len(d)) + d + b"\0" * (len(d) & 1) for i, d in chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body
def chunks(b):
    at, out = 12, []
    while at + 8 <= len(b):
        size = struct.unpack("<I", b[at + 4:at + 8])[0]
        out.append((b[at:at + 4], b[at + 8:at + 8 + size]))
        at += 8 + size + (size & 1)
    return out
def info(*fields):
    return (b"LIST", b"INFO" + b"".join(i + struct.pack("<I", len(t) + 1) + t + b"\0" + b"\0" * ((len(t) + 1) & 1)
                                        for i, t in fields))
)";

// The album in "IPRD" and again, other, in "IALB", as two writers put it.
const char* const TwoAlbumChunks = R"(
open(path, "wb").write(riff(chunks(wav) + [info((b"INAM", b"Old Title"), (b"IPRD", b"Alb One"), (b"IALB", b"Alb Two"))]))
)";

// The same album in "IPRD" and "IALB", and another in a second "IALB": each chunk keeps its own value,
// the album read twice is not joined with the other into "IPRD".
const char* const RepeatedAlbum = R"(
open(path, "wb").write(riff(chunks(wav) + [info((b"IPRD", b"Alb One"), (b"IALB", b"Alb One"), (b"IALB", b"Alb Two"))]))
)";

// An ID3v2 tag in front of the RIFF form, as some taggers of MP3 files leave it.
const char* const ID3InFront = R"(
import mutagen.id3 as id3
open(path + ".id3", "wb").close()
t = id3.ID3(); t.add(id3.TIT2(encoding=3, text="Front Title")); t.save(path + ".id3", v2_version=3)
open(path, "wb").write(open(path + ".id3", "rb").read() + wav)
)";

// The same in front of a form that holds an INFO list.
const char* const ID3InFrontOfInfo = R"(
import mutagen.id3 as id3
open(path + ".id3", "wb").close()
t = id3.ID3(); t.add(id3.TIT2(encoding=3, text="Front Title")); t.save(path + ".id3", v2_version=3)
open(path, "wb").write(open(path + ".id3", "rb").read() + riff(chunks(wav) + [info((b"IART", b"Info Artist"))]))
)";

struct TWAVCase {
    const char* Name;
    const char* Script;
    const char* Check;   // a Python test of the titled file: `b` its bytes, `probed` ffprobe's tags
};

void PrintTo(const TWAVCase& Case, std::ostream* Os) { *Os << Case.Name; }

class TagsWAVTitled : public ::testing::TestWithParam<TWAVCase> {
protected:
    void SetUp() override
    {
        TW_REQUIRE_TOOL(Python, u"import mutagen"_s);
        TW_REQUIRE_FIXTURES();
        TW_REQUIRE_TOOL("ffprobe");
    }
    testing_support::TempDir Dir;
};

// A titled save either writes the title where ffprobe reads it and keeps every other field's chunks,
// or is refused and leaves the file as it was.
TEST_P(TagsWAVTitled, KeepsWhatItDoesNotChangeOrEveryByte)
{
    const TWAVCase& c = GetParam();
    const QString file = Dir.QFile(u"f.wav"_s);
    auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
        {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=d=0.2"_s, u"-c:a"_s, u"pcm_s16le"_s, u"-fflags"_s,
         u"+bitexact"_s, file});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    run = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(Helpers) + QString::fromUtf8(c.Script), file});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();

    tags::TTags front;
    front.LoadFromFile(file);
    front.SetTag(u"TITLE"_s, u"New Title"_s);
    const int result = front.SaveToFile(file, tags::ttAutomatic);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray after = in.readAll();
    if (result != tags::trcSuccess) {
        EXPECT_TRUE(after == before) << "refused with " << result << " yet changed";
        return;
    }
    run = testing_support::RunProgram(Python, {u"-c"_s, uR"(
import json, subprocess, sys
b = open(sys.argv[1], "rb").read()
probed = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format_tags", "-of", "json", sys.argv[1]],
                                   capture_output=True, text=True, check=True).stdout)["format"].get("tags", {})
print(probed)
sys.exit(0 if ()"_s + QString::fromUtf8(c.Check) + u") else 1)"_s, file});
    EXPECT_TRUE(run.Ok()) << c.Check << "\n" << run.Describe() << run.Out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, TagsWAVTitled, ::testing::Values(
    TWAVCase{"TwoAlbumChunks", TwoAlbumChunks,
             "b'IPRD\\x08\\0\\0\\0Alb One\\0' in b and b'IALB\\x08\\0\\0\\0Alb Two\\0' in b and probed.get('title') == 'New Title'"},
    TWAVCase{"RepeatedAlbum", RepeatedAlbum,
             "b'IPRD\\x08\\0\\0\\0Alb One\\0IALB\\x08\\0\\0\\0Alb One\\0IALB\\x08\\0\\0\\0Alb Two\\0' in b and "
             "b'Alb One, ' not in b and probed.get('title') == 'New Title'"},
    TWAVCase{"ID3InFront", ID3InFront, "probed.get('title') == 'New Title'"},
    TWAVCase{"ID3InFrontOfInfo", ID3InFrontOfInfo, "probed.get('title') == 'New Title' and probed.get('artist') == 'Info Artist'"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A broadcast WAV whose INFO list holds fields of no common name (commissioned, medium, source, rating),
// its track in "TRCK" and its language: converted as the engine converts (ffmpeg's MP3 without the
// source's tags, then the source's tags through the front), the MP3 holds each as ffmpeg's own MP3 does.
TEST(TagsWAVConvert, InfoFieldsOfNoCommonNameReachAConvertedMP3AsFfmpegCarriesThem)
{
    TW_REQUIRE_TOOL(Python, u"import mutagen"_s);
    TW_REQUIRE_FIXTURES();
    testing_support::TempDir dir;
    const QString source = dir.QFile(u"bwf.wav"_s);
    auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
        {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=d=0.2"_s, u"-c:a"_s, u"pcm_s16le"_s, u"-write_bext"_s, u"1"_s,
         u"-metadata"_s, u"encoded_by=Bwf Coder"_s, u"-fflags"_s, u"+bitexact"_s, source});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    run = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(Helpers) + uR"(
assert any(i == b"bext" for i, d in chunks(wav))
fields = ((b"INAM", b"Bwf Title"), (b"ICMS", b"Commissioner"), (b"IMED", b"Tape"), (b"ISRC", b"Archive"),
          (b"IRTD", b"4"), (b"TRCK", b"7"), (b"ILNG", b"eng"))
open(path, "wb").write(riff([c for c in chunks(wav) if c[0] != b"LIST"] + [info(*fields)]))
)"_s, source});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    const QString plain = dir.QFile(u"plain.mp3"_s), ours = dir.QFile(u"ours.mp3"_s);
    for (const QStringList& options : {QStringList{}, QStringList{u"-map_metadata"_s, u"-1"_s}}) {
        run = testing_support::RunProgram(testing_support::FfmpegPath(), QStringList{u"-v"_s, u"error"_s, u"-y"_s, u"-i"_s, source} + options +
                                                                         QStringList{u"-c:a"_s, u"libmp3lame"_s, options.isEmpty() ? plain : ours});
        ASSERT_TRUE(run.Ok()) << run.Describe();
    }
    tags::TTags front;
    front.LoadFromFile(source);
    ASSERT_EQ(front.SaveToFile(ours, tags::ttAutomatic), tags::trcSuccess);

    run = testing_support::RunProgram(Python, {u"-c"_s, uR"(
import json, subprocess, sys, mutagen
probe = lambda p: {k.lower(): v for k, v in json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format_tags",
                   "-of", "json", p], capture_output=True, text=True, check=True).stdout)["format"].get("tags", {}).items()}
plain, ours = probe(sys.argv[1]), probe(sys.argv[2])
keys = ("title", "icms", "imed", "isrc", "irtd", "track", "language")
f = mutagen.File(sys.argv[2]).tags
print(plain, ours, f)
ok = all(plain.get(k) and ours.get(k) == plain.get(k) for k in keys)
ok = ok and f["TXXX:ICMS"].text == ["Commissioner"] and f["TRCK"].text == ["7"] and f["TLAN"].text == ["eng"]
sys.exit(0 if ok else 1)
)"_s, plain, ours});
    EXPECT_TRUE(run.Ok()) << run.Describe() << run.Out.toStdString();

    // An unchanged save into the WAV keeps each sub-chunk as it was, and an edit of one goes into it.
    front.SetTag(u"ICMS"_s, u"Another"_s);
    ASSERT_EQ(front.SaveToFile(source, tags::ttAutomatic), tags::trcSuccess);
    tags::TTags back;
    back.LoadFromFile(source);
    EXPECT_EQ(back.GetTag(u"ICMS"_s), u"Another"_s);
    EXPECT_EQ(back.GetTag(u"IMED"_s), u"Tape"_s);
    EXPECT_EQ(back.GetTag(u"TRACKNUMBER"_s), u"7"_s);
    EXPECT_EQ(back.TypeCount(u"TRACKNUMBER"_s), 1);
    tags::TWAVTag chunks;
    ASSERT_EQ(chunks.LoadFromFile(source), 0);
    QStringList ids;
    for (const auto& frame : chunks.Frames) ids << frame->Name;
    EXPECT_EQ(ids, (QStringList{u"INAM"_s, u"ICMS"_s, u"IMED"_s, u"ISRC"_s, u"IRTD"_s, u"TRCK"_s, u"ILNG"_s}));
}

} // namespace
