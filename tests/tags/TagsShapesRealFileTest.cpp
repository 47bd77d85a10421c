// tests/tags/TagsShapesRealFileTest.cpp: tags in shapes other writers leave, put on streams made here
// (WavPack by wavpack, Musepack by mpcenc, MP3 by ffmpeg, FLAC by flac). An APEv2 tag whose layout flags
// are wrong, or whose picture is keyed in its own case, is well-formed: the peers read it, and a save
// through the front answers success, keeps every value mutagen and ffprobe read and leaves the audio. A
// FLAC whose first block is not STREAMINFO is damaged: it reads what it can, and no save or strip writes it.
#include "tags/Tags.h"
#include "tags/TagFlac.h"

#include "app/engine/Metadata.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QFile>

#include <algorithm>
#include <string_view>

#include <gtest/gtest.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString Python = u"/usr/bin/python3"_s;

// What the peers read of a file, one value a line: mutagen's APEv2 items and ffprobe's tags.
const char* const PeerValues = R"(
import json, subprocess, sys, mutagen.apev2
f = mutagen.apev2.APEv2(sys.argv[1])
for line in f.pprint().splitlines(): print("mutagen:", line)
out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format_tags", "-of", "json", sys.argv[1]],
                     capture_output=True, text=True, errors="replace", check=True).stdout
for k, v in sorted(json.loads(out).get("format", {}).get("tags", {}).items()): print("ffprobe:", k, "=", v)
)";

QStringList ReadByPeers(const QString& File)
{
    const auto run = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(PeerValues), File});
    EXPECT_TRUE(run.Ok()) << run.Describe();
    return QString::fromUtf8(run.Out).split(u'\n', Qt::SkipEmptyParts);
}

size_t Occurrences(const Bytes& In, const std::string& What)
{
    size_t n = 0;
    for (auto it = In.begin(); (it = std::search(it, In.end(), What.begin(), What.end())) != In.end(); ++it) ++n;
    return n;
}

QString RunTool(const QString& Program, const QStringList& Args)
{
    const auto run = testing_support::RunProgram(Program, Args);
    return run.Ok() ? QString() : QString::fromStdString(run.Describe());
}

Bytes ApeItem(const std::string& Key, const Bytes& Value, uint32_t Flags = 0)
{
    return Cat({LE32(uint32_t(Value.size())), LE32(Flags), S(Key), B({0}), Value});
}

Bytes ApeBlock(uint32_t TagSize, uint32_t Count, uint32_t Flags)
{
    return Cat({S("APETAGEX"), LE32(2000), LE32(TagSize), LE32(Count), LE32(Flags), Bytes(8, 0)});
}

// FLAC's metadata blocks (type, body) as they stand behind "fLaC", and what follows them.
struct TFlacBlocks {
    std::vector<std::pair<int, Bytes>> Blocks;
    Bytes Audio;
};

TFlacBlocks SplitFlac(const Bytes& File)
{
    TFlacBlocks split;
    size_t at = 4;
    for (bool last = false; !last;) {
        const size_t n = size_t(File[at + 1]) << 16 | size_t(File[at + 2]) << 8 | File[at + 3];
        last = File[at] & 0x80;
        split.Blocks.emplace_back(File[at] & 0x7F, Bytes(File.begin() + std::ptrdiff_t(at + 4), File.begin() + std::ptrdiff_t(at + 4 + n)));
        at += 4 + n;
    }
    split.Audio.assign(File.begin() + std::ptrdiff_t(at), File.end());
    return split;
}

Bytes JoinFlac(const std::vector<std::pair<int, Bytes>>& Blocks, const Bytes& Audio)
{
    Bytes out = S("fLaC");
    for (size_t i = 0; i < Blocks.size(); ++i) {
        const auto n = uint32_t(Blocks[i].second.size());
        out = Cat({out, B({Blocks[i].first | (i + 1 == Blocks.size() ? 0x80 : 0), int(n >> 16), int((n >> 8) & 0xFF), int(n & 0xFF)}),
                   Blocks[i].second});
    }
    return Cat({out, Audio});
}

class TagShapes : public ::testing::Test {
protected:
    // The streams: WavPack, Musepack and MP3 of one tone, a tagged FLAC, and a JPEG for the pictures.
    static void SetUpTestSuite()
    {
        for (const char* tool : {"wavpack", "mpcenc", "flac", "exiftool", "ffprobe"})
            if (Missing.isEmpty()) Missing = testing_support::MissingTool(QLatin1String(tool));
        if (Missing.isEmpty()) Missing = testing_support::MissingTool(Python, u"import mutagen"_s);
        if (Missing.isEmpty() && testing_support::FfmpegPath().isEmpty()) Missing = u"ffmpeg"_s;
        if (!Missing.isEmpty()) return;
        Dir = new testing_support::TempDir;
        const QString ff = testing_support::FfmpegPath();
        const QStringList quiet = {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s};
        const QString tone = Dir->QFile(u"tone.wav"_s);
        for (const QString& failed :
             {RunTool(ff, quiet + QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=1"_s, u"-ac"_s, u"2"_s, tone}),
              RunTool(ff, quiet + QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=red:s=16x16"_s, u"-frames:v"_s, u"1"_s, Dir->QFile(u"cover.jpg"_s)}),
              RunTool(ff, quiet + QStringList{u"-i"_s, tone, u"-c:a"_s, u"libmp3lame"_s, u"-id3v2_version"_s, u"0"_s, Dir->QFile(u"plain.mp3"_s)}),
              RunTool(u"wavpack"_s, {u"-q"_s, u"-y"_s, tone, u"-o"_s, Dir->QFile(u"plain.wv"_s)}),
              RunTool(u"mpcenc"_s, {u"--silent"_s, u"--overwrite"_s, tone, Dir->QFile(u"plain.mpc"_s)}),
              RunTool(u"flac"_s, {u"-s"_s, u"-f"_s, u"-T"_s, u"TITLE=Old title"_s, u"-T"_s, u"ARTIST=Kept artist"_s, u"-T"_s,
                              u"ALBUM=Kept album"_s, u"-o"_s, Dir->QFile(u"tagged.flac"_s), tone})})
            if (Made.isEmpty()) Made = failed;
    }

    static void TearDownTestSuite()
    {
        delete Dir;
        Dir = nullptr;
    }

    void SetUp() override
    {
        if (!Missing.isEmpty()) GTEST_SKIP() << Missing.toStdString();
        ASSERT_TRUE(Made.isEmpty()) << Made.toStdString();
    }

    // Title, artist, album, year, track, genre, comment, composer and disc in the keys' usual case, and the
    // front cover.
    static std::vector<Bytes> TenItems()
    {
        const Bytes jpeg = FileBytes(Dir->QFile(u"cover.jpg"_s));
        return {ApeItem("Title", S("Kept title")), ApeItem("Artist", S("Kept artist")), ApeItem("Album", S("Kept album")),
                ApeItem("Year", S("2004")), ApeItem("Track", S("3/12")), ApeItem("Genre", S("Rock")),
                ApeItem("Comment", S("A comment")), ApeItem("Composer", S("Kept composer")), ApeItem("Disc", S("1/2")),
                ApeItem("Cover Art (Front)", Cat({S("front.jpg"), B({0}), jpeg}), 2)};
    }

    static QString Missing, Made;
    static testing_support::TempDir* Dir;
};

QString TagShapes::Missing;
QString TagShapes::Made;
testing_support::TempDir* TagShapes::Dir = nullptr;

constexpr uint32_t NoHeader = 1;

struct TApeShape {
    const char* Name;
    const char* Stream;      // "wv", "mpc" or "mp3"
    uint32_t HeaderFlags;    // NoHeader: a footer alone
    uint32_t FooterFlags;
    int TitleLength;         // 0: an unchanged save; else the save sets a title of that many characters
};

// Old WavPack and Musepack writers set "no footer" (bit 30) on both the header and the footer; some
// writers announce no header in front of one; the usual flags with the picture keyed in its own case.
const TApeShape ApeShapes[] = {
    {"bit 30 on header and footer, WavPack", "wv", 0xE0000000u, 0xC0000000u, 5},
    {"bit 30 on header and footer, WavPack, unchanged", "wv", 0xE0000000u, 0xC0000000u, 0},
    {"bit 30 on header and footer, Musepack", "mpc", 0xE0000000u, 0xC0000000u, 5},
    {"bit 30 on header and footer, Musepack, unchanged", "mpc", 0xE0000000u, 0xC0000000u, 0},
    {"bit 30 on a footer alone, WavPack", "wv", NoHeader, 0x40000000u, 5},
    {"a header its footer does not announce, WavPack", "wv", 0xA0000000u, 0, 5},
    {"the usual flags, MP3, unchanged", "mp3", 0xA0000000u, 0x80000000u, 0},
    {"the usual flags, MP3", "mp3", 0xA0000000u, 0x80000000u, 5},
};

// A save answers success and leaves the audio, each value the peers read before it reads after it (the
// title as set), one tag stands at the end, its picture under "Cover Art (Front)" where exiftool finds the
// description; an unchanged save of the usual flags leaves every byte.
TEST_F(TagShapes, AWellFormedAPEv2TagIsSavedKeepingWhatThePeersRead)
{
    for (const TApeShape& c : ApeShapes) {
        SCOPED_TRACE(c.Name);
        const std::vector<Bytes> items = TenItems();
        Bytes body;
        for (const Bytes& item : items) body = Cat({body, item});
        const auto size = uint32_t(body.size() + 32);
        const auto count = uint32_t(items.size());
        const Bytes made = Cat({FileBytes(Dir->QFile(u"plain."_s + QLatin1String(c.Stream))),
                                c.HeaderFlags == NoHeader ? Bytes() : ApeBlock(size, count, c.HeaderFlags), body,
                                ApeBlock(size, count, c.FooterFlags)});
        const QString file = WriteFile(*Dir, u"shape."_s + QLatin1String(c.Stream), made);
        const QByteArray audio = DecodedAudioMd5(file);
        const QStringList before = ReadByPeers(file);
        // mutagen's ten items; ffprobe's nine texts but in an MP3, where it reads no APEv2 tag
        ASSERT_EQ(before.size(), std::string_view(c.Stream) == "mp3" ? 10 : 19) << before.join(u'\n').toStdString();

        tags::TTags t;
        ASSERT_EQ(t.LoadFromFile(file), tags::trcSuccess);
        const QString title(c.TitleLength, u'L');
        if (c.TitleLength > 0) t.SetTag(u"TITLE"_s, title);
        const int result = t.SaveToFile(file, tags::ttAutomatic);
        EXPECT_EQ(result, tags::trcSuccess);
        if (result != tags::trcSuccess) continue;

        const Bytes saved = FileBytes(file);
        if (c.TitleLength == 0 && c.FooterFlags == 0x80000000u) EXPECT_TRUE(saved == made) << "an unchanged save changed the file";
        EXPECT_EQ(DecodedAudioMd5(file), audio);
        const QStringList after = ReadByPeers(file);
        for (const QString& value : before) {
            const bool isTitle = value.startsWith(u"mutagen: Title="_s) || value.startsWith(u"ffprobe: Title ="_s);
            const QString expected = isTitle && c.TitleLength > 0 ? value.section(u'=', 0, 0) + (value.startsWith(u"m"_s) ? u"="_s : u"= "_s) + title : value;
            EXPECT_TRUE(after.contains(expected, Qt::CaseInsensitive)) << "lost " << expected.toStdString() << "\n" << after.join(u'\n').toStdString();
        }
        EXPECT_EQ(Occurrences(saved, "APETAGEX"), 2u) << "not one tag of a header and a footer";
        EXPECT_EQ(Occurrences(saved, std::string("Cover Art (Front)\0front.jpg", 27)), 1u);
        if (std::string_view(c.Stream) == "mp3") {
            const auto exif = testing_support::RunProgram(u"exiftool"_s, {u"-s"_s, u"-s"_s, u"-s"_s, u"-APE:CoverArtFrontDesc"_s, file});
            EXPECT_EQ(exif.Out.trimmed().toStdString(), "front.jpg");
        }
    }
}

// A conversion into a stream of the same kind carries the picture's item as it was read, key and bytes.
TEST_F(TagShapes, AConversionCarriesThePictureItemAsItWasRead)
{
    const std::vector<Bytes> items = TenItems();
    Bytes body;
    for (const Bytes& item : items) body = Cat({body, item});
    const auto size = uint32_t(body.size() + 32);
    const Bytes tag = Cat({ApeBlock(size, uint32_t(items.size()), 0xA0000000u), body, ApeBlock(size, uint32_t(items.size()), 0x80000000u)});
    const QString source = WriteFile(*Dir, u"source.wv"_s, Cat({FileBytes(Dir->QFile(u"plain.wv"_s)), tag}));
    const Bytes plain = FileBytes(Dir->QFile(u"plain.wv"_s));
    const QString output = WriteFile(*Dir, u"output.wv"_s, plain);
    ASSERT_TRUE(engine::CopyTags(source, output, engine::TagKindAutomatic));
    EXPECT_TRUE(FileBytes(output) == Cat({plain, tag})) << "the output's tag is not the source's";
}

// flac's file with its comment block moved in front of STREAMINFO, or without STREAMINFO: the comments
// read (and STREAMINFO's facts where it stands further on), every save and the strip of FLAC tags are
// refused with every byte left, and a conversion carries the comments into a sound output.
TEST_F(TagShapes, AFlacWhoseFirstBlockIsNotStreamInfoReadsWhatItCanAndIsNeverWritten)
{
    const TFlacBlocks split = SplitFlac(FileBytes(Dir->QFile(u"tagged.flac"_s)));
    std::vector<std::pair<int, Bytes>> info, comments, rest;
    for (const auto& block : split.Blocks) (block.first == 0 ? info : block.first == 4 ? comments : rest).push_back(block);
    ASSERT_EQ(info.size(), 1u);
    ASSERT_EQ(comments.size(), 1u);
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, Bytes>> Blocks;
        bool Facts;
    } cases[] = {
        {"the comment block before STREAMINFO", {comments[0], info[0]}, true},
        {"no STREAMINFO", {comments[0]}, false},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Blocks.insert(c.Blocks.end(), rest.begin(), rest.end());
        const Bytes made = JoinFlac(c.Blocks, split.Audio);
        const QString file = WriteFile(*Dir, u"shape.flac"_s, made);
        tags::TTags t;
        ASSERT_EQ(t.LoadFromFile(file), tags::trcSuccess);
        EXPECT_EQ(t.GetTag(u"ARTIST"_s), u"Kept artist"_s);
        EXPECT_EQ(t.GetTag(u"TITLE"_s), u"Old title"_s);
        EXPECT_EQ(t.FlacTag->GetValid(), c.Facts);
        EXPECT_EQ(t.FlacTag->FSampleRate, c.Facts ? 44100u : 0u);
        EXPECT_EQ(t.SaveToFile(file, tags::ttAutomatic), tags::trcCorrupt);
        t.SetTag(u"TITLE"_s, u"New title"_s);
        EXPECT_EQ(t.SaveToFile(file, tags::ttAutomatic), tags::trcCorrupt);
        EXPECT_EQ(t.SaveToFile(file, tags::ttFlac), tags::trcCorrupt);
        EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttFlac), tags::trcCorrupt);
        EXPECT_TRUE(FileBytes(file) == made) << "a refused save or strip changed the file";

        const QString output = Dir->QFile(u"output.flac"_s);
        ASSERT_EQ(RunTool(u"flac"_s, {u"-s"_s, u"-f"_s, u"-o"_s, output, Dir->QFile(u"tone.wav"_s)}), QString());
        ASSERT_TRUE(engine::CopyTags(file, output, engine::TagKindAutomatic));
        const auto read = testing_support::RunProgram(Python, {u"-c"_s, u"import sys, mutagen\nf = mutagen.File(sys.argv[1])\n"
                                                               u"sys.exit(0 if f['ARTIST'] == ['Kept artist'] and f['TITLE'] == ['Old title'] else 1)"_s, output});
        EXPECT_TRUE(read.Ok()) << read.Describe();
    }
}

} // namespace
