// tests/tags/TagsDetectTest.cpp: container sniffing, the extension table, the result-code maps, the
// same-file test and stripping without a front.
#include "tags/Tags.h"

#include "rtl/DateUtils.h"
#include "rtl/Files.h"
#include "rtl/Streams.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The length is passed along with the pointer, so zero bytes inside the data are copied instead of
// ending it.
QByteArray Q(const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }

// Builds one page with the whole packet in a single segment. The packet must stay under 255 bytes:
// its length goes into one lacing byte, and 255 there would mean that the packet goes on in
// another segment.
Bytes OggPage(const Bytes& Packet)
{
    // The header is 28 bytes: the magic, the version and the start-of-stream flag, 8 bytes of
    // granule position, 4 each of serial number, page number and checksum, the segment count and
    // the lacing byte. The packet therefore starts at offset 28. The checksum stays zero, so these
    // pages only suit a reader that does not verify it.
    return Cat({S("OggS"), B({0, 2}), Bytes(8, 0), Bytes(4, 0), Bytes(4, 0), Bytes(4, 0), B({1, int(Packet.size())}),
                Packet});
}

// The identification page and the comment page that names the codec.
Bytes OggFile(const Bytes& Identification, const Bytes& CommentMagic)
{
    // The eight zeros behind the magic read as an empty vendor string and a count of no comments.
    // The second page starts 28 bytes plus the identification packet's length into the file.
    return Cat({OggPage(Identification), OggPage(Cat({CommentMagic, Bytes(8, 0)}))});
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes.
Bytes Frame()
{
    // The frame length follows from the header: 144 * 128000 / 44100 is 417.96, cut to 417 because
    // the padding bit in the third byte is clear.
    Bytes frame = B({0xFF, 0xFB, 0x90, 0x64});
    // The filler holds no 0xFF, so the only sync in a frame is its own header and the next one
    // comes exactly 417 bytes later.
    frame.resize(417, 0x11);
    return frame;
}

// The size field counts its own eight header bytes too: 200 bytes of data give an atom of size
// 208. The type has to be four characters long, or the data would start at the wrong offset.
Bytes Atom(const std::string& Type, const Bytes& Data) { return Cat({BE32(uint32_t(8 + Data.size())), S(Type), Data}); }

// A moov that holds only the item list, the items' version and flags before it.
Bytes MoovWithItems(const Bytes& Items)
{
    // The eight zeros in front are version, flags and a reserved field; the nine behind are eight
    // reserved bytes and the terminator of an empty name.
    const Bytes handler = Atom("hdlr", Cat({Bytes(8, 0), S("mdirappl"), Bytes(9, 0)}));
    // The sizes are worked out from the inside to the outside, so the same call with other items
    // gives a moov whose nested sizes all fit.
    return Atom("moov", Atom("udta", Atom("meta", Cat({Bytes(4, 0), handler, Atom("ilst", Items)}))));
}

} // namespace

// The name becomes part of the test's name, so it may hold only letters and digits and must be
// unique in the table.
struct SniffCase { const char* name; Bytes data; int code; };
class TagsSniff : public ::testing::TestWithParam<SniffCase> {};

TEST_P(TagsSniff, GivesTheContainerCode)
{
    rtl::TMemoryStream s;
    Fill(s, GetParam().data);
    EXPECT_EQ(tags::SniffAudioFormat(s), GetParam().code);
}

// Offsets decide many of these cases. An MPEG sync is accepted at offsets 0 to 1024: 1024 gives 4,
// 1025 gives 0. If the header tells the frame's length, the bytes found there must be a frame as
// well: 4 + 413 puts "junk" at 417, so that sync is refused. A free-format header tells no length
// and passes, as does a sync the data ends behind. The ProTracker mark lies at 20 + 2 * 417 + 226
// = 1080, behind two good frames, so signatures have to win over the frame search; IMPX, which is
// none, leaves the frames to decide.
INSTANTIATE_TEST_SUITE_P(Cases, TagsSniff, ::testing::Values(
    SniffCase{"Zeros", Bytes(10240, 0), 0},
    SniffCase{"Empty", Bytes{}, 0},
    SniffCase{"Monkey", S("MAC \x96\x0f"), 1},
    SniffCase{"Flac", S("fLaC\0\0\0\x22"), 2},
    SniffCase{"OggFlac", Cat({S("OggS"), Bytes(25, 0), S("FLAC")}), 3},
    SniffCase{"MpegAfterTag", Cat({Tag(3, 0, Bytes(20, 0)), B({0xFF, 0xFB, 0x90, 0x64})}), 4},
    SniffCase{"MpegAfterJunk", Cat({Bytes(1000, 0x11), B({0xFF, 0x00, 0xFF, 0xFA})}), 4},
    SniffCase{"MpegFramesFollowEachOther", Cat({Bytes(10, 0x11), Frame(), Frame(), Frame()}), 4},
    SniffCase{"SyncWithoutAFrameAfterIt", Cat({B({0xFF, 0xFB, 0x90, 0x64}), Bytes(413, 0x11), S("junk"), Bytes(100, 0)}), 0},
    SniffCase{"MpegFreeFormatHasNoNextFrameToCheck", Cat({B({0xFF, 0xFB, 0x00, 0x64}), Bytes(600, 0x11)}), 4},
    SniffCase{"SyncWithReservedRate", Cat({B({0xFF, 0xFB, 0x9C, 0x64}), Bytes(600, 0)}), 0},
    SniffCase{"MpegTooFar", Cat({Bytes(1030, 0x11), B({0xFF, 0xFB})}), 0},
    // containers of other kinds whose samples hold frames of MPEG audio
    SniffCase{"ImpulseTrackerModule", Cat({S("IMPM"), Bytes(188, 0x11), Frame(), Frame()}), 0},
    SniffCase{"FastTrackerModule", Cat({S("Extended Module: "), Bytes(43, 0x11), Frame(), Frame()}), 0},
    SniffCase{"ScreamTrackerModule", Cat({Bytes(44, 0x11), S("SCRM"), Frame(), Frame()}), 0},
    SniffCase{"ProTrackerModule", Cat({Bytes(20, 0x11), Frame(), Frame(), Bytes(226, 0x11), S("M.K."), Bytes(4, 0)}), 0},
    SniffCase{"ModuleOf16Channels", Cat({Bytes(20, 0x11), Frame(), Frame(), Bytes(226, 0x11), S("16CH"), Bytes(4, 0)}), 0},
    SniffCase{"SunAudio", Cat({S(".snd"), Bytes(20, 0x11), Frame(), Frame()}), 0},
    SniffCase{"IffOfAnotherForm", Cat({S("FORM"), BE32(900), S("8SVX"), Frame(), Frame()}), 0},
    SniffCase{"MpegBehindTextOfNoSignature", Cat({S("IMPX"), Bytes(188, 0x11), Frame(), Frame()}), 4},
    SniffCase{"MpegInTheLastPlaceSearched", Cat({Bytes(1024, 0x11), B({0xFF, 0xFB, 0x90, 0x64})}), 4},
    SniffCase{"MpegOneBytePastTheSearch", Cat({Bytes(1025, 0x11), B({0xFF, 0xFB, 0x90, 0x64})}), 0},
    SniffCase{"SyncSecondByteConsumed", B({0xFF, 0xFF, 0xFB}), 0},
    SniffCase{"Mp4", Cat({BE32(24), S("ftypisom"), Bytes(12, 0)}), 5},
    SniffCase{"Mp4LargeSize", Cat({BE32(1), S("ftyp"), BE64(24), S("M4A "), Bytes(4, 0)}), 5},
    SniffCase{"OggOpus", OggFile(Cat({S("OpusHead"), B({1, 2})}), S("OpusTags")), 6},
    SniffCase{"OggVorbis", OggFile(Cat({B({1}), S("vorbis"), B({0})}), Cat({B({3}), S("vorbis")})), 7},
    SniffCase{"OggTheora", OggFile(Cat({B({0x80}), S("theora"), B({0})}), Cat({B({0x81}), S("theora")})), 8},
    SniffCase{"OggUnknown", OggPage(S("Speex   ")), 0},
    SniffCase{"Wave", Cat({S("RIFF"), LE32(36), S("WAVE")}), 9},
    SniffCase{"WaveBehindTag", Cat({Tag(4, 0, Bytes(10, 0)), S("RIFF"), LE32(36), S("WAVE")}), 9},
    SniffCase{"Avi", Cat({S("RIFF"), LE32(36), S("AVI ")}), 9},
    SniffCase{"RF64", Cat({S("RF64"), LE32(0xFFFFFFFF), S("WAVE")}), 10},
    SniffCase{"Aiff", Cat({S("FORM"), BE32(4), S("AIFF")}), 11},
    SniffCase{"Aifc", Cat({S("FORM"), BE32(4), S("AIFC")}), 12},
    SniffCase{"Dsdiff", Cat({S("FRM8"), BE64(4), S("DSD ")}), 13},
    SniffCase{"Frm8Other", Cat({S("FRM8"), BE64(4), S("XXXX")}), 0},
    SniffCase{"Dsf", Cat({S("DSD "), LE64(28)}), 14},
    SniffCase{"OptimFrog", S("OFR \x0f"), 15},
    SniffCase{"MusepackSV7", S("MP+\x17"), 16},
    SniffCase{"MusepackSV8", S("MPCKSH"), 16},
    // Headerless Musepack (versions 4 to 6) is known by its extension only: an AC-3 sync word reads as one.
    SniffCase{"MusepackSV6WithoutSignature", Cat({B({0, 11 * 2 | 0x80, 0x80, 0}), LE32(0x120000), Bytes(19, 0), B({120}), Bytes(4, 0)}), 0},
    SniffCase{"Ac3SyncWord", Cat({B({0x0B, 0x77, 0x1D, 0x4E, 0x14, 0x40}), Bytes(1500, 0x22)}), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TagsSniffFile, MissingOrUnreadableFileIsUnknown)
{
    EXPECT_EQ(tags::SniffAudioFileFormat(u"/nonexistent/x.mp3"_s), 0);
    testing_support::TempDir dir;
    const QString file = dir.Write(u"a.flac"_s, Q(S("fLaC")));
    EXPECT_EQ(tags::SniffAudioFileFormat(file), 2);

    // A stream whose reads fail, as a file on a failing disk does, is no container either.
    class TFailingStream : public rtl::TMemoryStream {
    public:
        // Only the raw read is replaced, so the stream can still be filled below. Declaring it
        // hides the base class's other Read overloads, which the using line brings back.
        int64_t Read(void*, int64_t) override { throw rtl::EReadError(u"read failed"_s); }
        using rtl::TMemoryStream::Read;
    } failing;
    // The stream holds a FLAC signature that would give 2 if it could be read, so the 0 comes from
    // the failed read. The exception must not leave the sniffer.
    const Bytes flac = S("fLaC");
    failing.WriteBuffer(flac.data(), int64_t(flac.size()));
    EXPECT_EQ(tags::SniffAudioFormat(failing), 0);
}

// A raw AC-3 stream is known by its extension or by the sync word at its start, behind an ID3v2 tag too.
TEST(TagsSniffFile, RawAC3ByExtensionOrSyncWord)
{
    testing_support::TempDir dir;
    const Bytes sync = Cat({B({0x0B, 0x77, 0x1D, 0x4E}), Bytes(20, 0x22)});
    // The first two files hold only zeros, so the extension alone decides, whatever its case. The
    // two .bin files have nothing but the sync word to go by.
    const std::pair<QString, Bytes> raw[] = {
        {u"a.ac3"_s, Bytes(20, 0)}, {u"b.EAC3"_s, Bytes(20, 0)}, {u"c.bin"_s, sync}, {u"d.bin"_s, Cat({Tag(3, 0, Bytes(20, 0)), sync})}};
    for (const auto& [name, data] : raw) EXPECT_TRUE(tags::IsRawAC3File(dir.Write(name, Q(data)))) << name.toStdString();
    // The sync word counts only at the very start: one byte ahead of it is enough to refuse the
    // file. The second file ends after half a sync word and must give false as well.
    const std::pair<QString, Bytes> other[] = {{u"e.bin"_s, Cat({Bytes(1, 0), sync})}, {u"f.bin"_s, B({0x0B})}};
    for (const auto& [name, data] : other) EXPECT_FALSE(tags::IsRawAC3File(dir.Write(name, Q(data)))) << name.toStdString();
    EXPECT_FALSE(tags::IsRawAC3File(dir.QFile(u"missing.bin"_s)));
}

struct ExtensionCase { const char16_t* name; tags::TTagTypes types; };
class TagsExtensions : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(TagsExtensions, GiveTheirTagTypes)
{
    EXPECT_EQ(tags::TagTypesForExtension(QString::fromUtf16(GetParam().name)), GetParam().types);
}

// Only the last extension of the last path component counts, in either case: "dir.mp3/file" and
// "x.mp3.bak" both give 0.
INSTANTIATE_TEST_SUITE_P(Cases, TagsExtensions, ::testing::Values(
    ExtensionCase{u"/a/b.wav", 0x0120}, ExtensionCase{u"x.BWF", 0x0120}, ExtensionCase{u"x.rf64", 0x0120},
    ExtensionCase{u"x.wv", 0x0004}, ExtensionCase{u"x.m4a", 0x0040}, ExtensionCase{u"x.M4A", 0x0040},
    ExtensionCase{u"x.asf", 0x0200}, ExtensionCase{u"x.oga", 0x0008}, ExtensionCase{u"x.opus", 0x0080},
    ExtensionCase{u"x.mp3", 0x0020}, ExtensionCase{u"x.dff", 0x0020}, ExtensionCase{u"x.afc", 0x0020},
    ExtensionCase{u"x.tta", 0x0004}, ExtensionCase{u"x.TAK", 0x0004}, ExtensionCase{u"x.ofs", 0x0004},
    ExtensionCase{u"x.aac", 0}, ExtensionCase{u"x.w64", 0}, ExtensionCase{u"noextension", 0}, ExtensionCase{u"dir.mp3/file", 0},
    ExtensionCase{u"x.mp3.bak", 0}));

struct MapCase { std::function<int(int)> map; std::vector<std::pair<int, int>> pairs; };
class TagsResultMaps : public ::testing::TestWithParam<MapCase> {};

TEST_P(TagsResultMaps, MapUnitResultsAndEverythingElseToUnknown)
{
    for (const auto& [unit, common] : GetParam().pairs) EXPECT_EQ(GetParam().map(unit), common) << "unit result " << unit;
    // The two large values catch a map that cuts its argument to 16 bits: -65535 would turn into 1
    // and 0x10000 into 0, which is success. 14 is one past the highest unit result in the tables,
    // MP4's 13.
    for (int outside : {-1, -65535, 14, 100, 0xFFFF, 0x10000}) EXPECT_EQ(GetParam().map(outside), 0xFFFF) << outside;
}

constexpr int U = 0xFFFF;
// The same unit result means different things per format, so the maps cannot stand in for one
// another: 7 becomes 8 for APEv2, 9 for FLAC, 13 for MP4 and unknown for ID3v1. Only 0 is 0 in all
// of them.
INSTANTIATE_TEST_SUITE_P(Cases, TagsResultMaps, ::testing::Values(
    MapCase{tags::MapAPEv2Result, {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, U}, {11, U}, {12, U}}},
    MapCase{tags::MapFlacResult, {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 9}, {8, 10}, {9, 14}, {10, 8}, {11, U}, {12, U}}},
    MapCase{tags::MapID3v1Result, {{0, 0}, {1, U}, {2, U}, {3, 5}, {4, 6}, {5, 7}, {6, U}, {7, U}, {8, U}, {9, U}, {10, U}, {11, U}, {12, U}}},
    MapCase{tags::MapID3v2Result, {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 13}, {11, 14}, {12, 8}}},
    MapCase{tags::MapMP4Result, {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 13}, {8, 9}, {9, 10}, {10, 14}, {11, 19}, {12, 20}, {13, 8}}},
    MapCase{tags::MapOggResult, {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 14}, {11, U}, {12, U}}},
    MapCase{tags::MapWAVResult, {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 13}, {11, 14}, {12, U}}},
    MapCase{tags::MapWMAResult, {{0, 0}, {1, 2}, {2, 15}, {3, 16}, {4, 17}, {5, 18}, {6, 8}, {7, U}, {8, U}, {9, U}, {10, U}, {11, U}, {12, U}}}));

TEST(TagsSameFile, DeviceAndInodeDecideNotTheName)
{
    testing_support::TempDir dir;
    // The two names differ in case only, so the test needs a file system that tells them apart;
    // otherwise the second write would replace the first file.
    const QString lower = dir.Write(u"song.mp3"_s, "a");
    const QString upper = dir.Write(u"SONG.mp3"_s, "b");
    EXPECT_FALSE(tags::SameFile(lower, upper));
    EXPECT_TRUE(tags::SameFile(lower, dir.QPath() + u"/./song.mp3"_s));
    const QString link = dir.QFile(u"link.mp3"_s);
    // The link has to exist before the comparison means anything, hence the ASSERT. A symbolic
    // link counts as the file it points to.
    ASSERT_EQ(symlink(lower.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(tags::SameFile(lower, link));
    const QString hard = dir.QFile(u"hard.mp3"_s);
    // The leading colons are needed because the local variable link hides the function of that
    // name. A hard link is a second name with no path leading to the first, so only device and
    // inode can show that the two are one file.
    ASSERT_EQ(::link(lower.toLocal8Bit().constData(), hard.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(tags::SameFile(hard, lower));
    // A file that does not exist yet is the same as another name of the same path only.
    EXPECT_TRUE(tags::SameFile(dir.QFile(u"new.mp3"_s), dir.QPath() + u"/sub/../new.mp3"_s));
    // With no inode to look at, the cleaned path decides, and its case matters.
    EXPECT_FALSE(tags::SameFile(dir.QFile(u"new.mp3"_s), dir.QFile(u"NEW.mp3"_s)));
    // Two empty names are equal as text but name no file, so they must not count as the same one.
    EXPECT_FALSE(tags::SameFile(u""_s, u""_s));
}

TEST(TagsFileDate, RestoreSetsTheDateAndSaysWhetherItCould)
{
    testing_support::TempDir dir;
    const QString file = dir.Write(u"song.mp3"_s, "a");
    // The date lies far in the past, so the time the file was just written at cannot pass for it.
    const rtl::TDateTime date = rtl::EncodeDateTime(2001, 2, 3, 4, 5, 6, 0);
    EXPECT_TRUE(tags::RestoreFileDate(file, date));
    rtl::TDateTime back = 0;
    ASSERT_TRUE(rtl::FileAge(file, back));
    // TDateTime counts in days, so the tolerance is two seconds.
    EXPECT_NEAR(back, date, 2.0 / 86400);
    EXPECT_FALSE(tags::RestoreFileDate(dir.QFile(u"missing.mp3"_s), date));
}

TEST(TagsStrip, MissingFileAndUnservedTypes)
{
    // The missing file is reported ahead of the type: ttNone gives trcFileNotFound here, but
    // 0xFFFF below, where the file exists.
    for (auto type : {tags::ttAutomatic, tags::ttID3v1, tags::ttID3v2, tags::ttWMA, tags::ttNone})
        EXPECT_EQ(tags::StripTagsFromFile(u"/nonexistent/x.mp3"_s, type), tags::trcFileNotFound);
    testing_support::TempDir dir;
    const QString file = dir.Write(u"x.mp3"_s, Q(Bytes(300, 0)));
    EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttNone), 0xFFFF);
    EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttMP4Xtra), 0xFFFF);
}

// The mode bits decide (so this holds for root too): every format refuses with the code its own writer
// gives for a file it cannot open, and the file keeps its bytes.
TEST(TagsStrip, AReadOnlyFileIsRefusedWithEachWritersCode)
{
    testing_support::TempDir dir;
    // The \x03 is the encoding byte for UTF-8 in front of the one-letter title.
    const Bytes tagged = Cat({Tag(3, 0, Frame3("TIT2", S("\x03T"))), Frame(), Frame()});
    const QString file = dir.Write(u"x.mp3"_s, Q(tagged));
    EXPECT_FALSE(tags::IsReadOnlyFile(file));
    // A missing file is not read-only, so a caller can still report it as missing.
    EXPECT_FALSE(tags::IsReadOnlyFile(dir.QFile(u"missing.mp3"_s)));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_TRUE(tags::IsReadOnlyFile(file));
    const std::pair<tags::TTagType, int> refusals[] = {
        {tags::ttAutomatic, tags::trcOpeningFile}, {tags::ttAPEv2, tags::trcOpeningFile}, {tags::ttFlac, tags::trcOpeningFile},
        {tags::ttID3v1, tags::trcOpeningFile}, {tags::ttID3v2, tags::trcOpeningFile}, {tags::ttMP4, tags::trcOpeningFile},
        {tags::ttOpusVorbis, tags::trcOpeningFile}, {tags::ttWAV, tags::trcOpeningFile}, {tags::ttWMA, tags::trcUnknownError}};
    // The calls share one file, which works because a refusal changes nothing; a write by any of
    // them would show in the comparison that follows.
    for (const auto& [type, code] : refusals) EXPECT_EQ(tags::StripTagsFromFile(file, type), code) << "type " << type;
    EXPECT_EQ(FileBytes(file), tagged);
}

// A WMA name also goes to the metadata editor; its failure counts, but never hides an earlier one.
TEST(TagsStrip, AutomaticOnAWmaNameCountsTheEditorAfterTheOtherFormats)
{
    testing_support::TempDir dir;
    const Bytes body(200, 'x');   // no ASF header: the editor cannot write it
    const Bytes tagged = Cat({Tag(3, 0, Frame3("TIT2", S("\x03T"))), body});
    const QString file = dir.Write(u"x.wma"_s, Q(tagged));
    {
        // As long as this handle is open, the strip cannot open the file for its own use. The
        // inner scope closes it before the second call.
        rtl::TFileStream holder(file, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
        // The editor would fail on this file as well and give trcUnknownError, as the second call
        // shows. Getting trcOpeningFile proves that the first failure is kept.
        EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttAutomatic), tags::trcOpeningFile);
    }
    EXPECT_EQ(FileBytes(file), tagged);
    // The ID3v2 tag goes; the editor's failure is what the strip reports.
    EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttAutomatic), tags::trcUnknownError);
    // An error code does not mean an untouched file: the ID3v2 tag was taken out before the editor
    // failed, and that stays done.
    EXPECT_EQ(FileBytes(file), body);
}

// Stripping an MP4 leaves an empty item list and gives back the room behind moov, by either way in.
TEST(TagsStrip, AnMp4LosesItsItemsAndTheRoomBehindThem)
{
    const Bytes ftyp = Atom("ftyp", Cat({S("M4A "), Bytes(4, 0)}));
    // In the data atom, 1 marks the value as UTF-8 text and the 0 behind it is the locale. With
    // "Title" it is 8 + 8 + 5 = 21 bytes, and the item around it 29.
    const Bytes title = Atom("\xA9" "nam", Atom("data", Cat({BE32(1), BE32(0), S("Title")})));
    const Bytes tagged = Cat({ftyp, MoovWithItems(title), Atom("free", Bytes(200, 0))});
    testing_support::TempDir dir;
    // Each type starts from a newly written file, since the strip before it has already changed
    // the last one.
    for (auto type : {tags::ttMP4, tags::ttAutomatic}) {
        const QString file = WriteFile(dir, u"x.m4a"_s, tagged);
        EXPECT_EQ(tags::StripTagsFromFile(file, type), tags::trcSuccess) << "type " << type;
        // The handler and the empty ilst stay while the free atom goes. The sizes of ilst, meta,
        // udta and moov must each drop by the item's 29 bytes, ilst from 37 to 8; one left stale
        // would break the comparison.
        EXPECT_EQ(FileBytes(file), Cat({ftyp, MoovWithItems({})})) << "type " << type;
    }
}
