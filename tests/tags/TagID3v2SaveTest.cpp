// tests/tags/TagID3v2SaveTest.cpp: writing ID3v2 tags into streams, MP3 files and containers, removing
// them again, and what a failing step leaves behind.
#include "tags/ID3v2ContainerWriters.h"
#include "tags/ID3v2Edit.h"
#include "tags/SafeFile.h"
#include "tags/TagFlac.h"
#include "tags/TagID3v2.h"
#include "tags/Tags.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace tagtest;

namespace {

// An empty Data leaves the frame in the tag with a stream of no bytes. The tests use that to get a
// frame that exists but has nothing to write, so the early skip is part of the contract.
void AddData(tags::TID3v2Tag& Tag, const char* Id, const Bytes& Data)
{
    const int i = Tag.AddFrame(QString::fromLatin1(Id));
    if (!Data.empty()) Tag.Frames[i]->Stream->WriteBuffer(Data.data(), int64_t(Data.size()));
}

// A tag of exactly Size bytes unpadded: one PRIV frame.
void MakeTagOfSize(tags::TID3v2Tag& Tag, int Size)
{
    // The 20 taken off below are the 10-byte tag header and the 10-byte frame header, so Size 100
    // gives a frame body of 80. Size must be above 20: at 20 the body is empty and a save would
    // leave the frame out, and below 20 the subtraction goes negative and size_t turns it into a
    // huge length.
    Tag.Clear();
    AddData(Tag, "PRIV", Bytes(size_t(Size - 20), 'p'));
}

// The padding is passed straight to SaveTagToStream, so the result does not depend on the tag's
// PaddingToWrite. The call still changes the tag: PaddingSize takes the padding just written, and
// a MajorVersion of 2 becomes 3. Tests that compare a file with Saved(tag, n) therefore check
// PaddingSize before calling this, or not at all.
Bytes Saved(tags::TID3v2Tag& Tag, uint32_t Padding)
{
    rtl::TMemoryStream s;
    EXPECT_EQ(Tag.SaveTagToStream(s, Padding), 0);
    return Contents(s);
}

// Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
// show up. Sorting by name gives a fixed order that can be compared with a literal list.
QStringList FilesIn(const testing_support::TempDir& Dir)
{
    return QDir(Dir.QPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Fake MPEG audio: frame headers and a recognisable body.
Bytes Audio(size_t Size)
{
    // The body repeats only after 256 bytes, because 7 is odd, so audio that was shifted by a few
    // bytes does not compare equal. The two sync bytes are written after the loop, since the
    // pattern would otherwise put 3 and 10 there. Size must be at least 2.
    Bytes b(Size);
    for (size_t i = 0; i < Size; ++i) b[i] = uint8_t(i * 7 + 3);
    b[0] = 0xFF;
    b[1] = 0xFB;
    return b;
}

// A 16-byte PCM format block: format 1, two channels, 44100 Hz, 44100 * 4 = 176400 bytes per
// second, 4 bytes per sample frame, 16 bits. With its 8-byte chunk header it takes 24 bytes, which
// the offsets in the container tests build on.
const Bytes PcmFmt = Cat({LE16(1), LE16(2), LE32(44100), LE32(176400), LE16(4), LE16(16)});
// 22 bytes long: 10 of tag header, 10 of frame header, 2 of text. The strip tests add one byte to
// it to get an odd chunk.
Bytes SmallTagBytes() { return Tag(4, 0, Frame4("TIT2", B({0, 'C'}))); }

// 18 bytes: two channels, 44100 sample frames, 16 bits, and the rate as an 80-bit extended float.
// 0x400E is an exponent of 15 above the bias 0x3FFF, which leaves the top mantissa word 0xAC44 at
// its own value, 44100.
const Bytes AiffComm = Cat({BE16(2), BE32(44100), BE16(16), B({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0})});

// The version is set after Clear and before the text, so the title goes into a tag that already
// has the version under test. A saved title of n basic characters takes 20 + 1 + 2 + 2n + 2 bytes
// in version 3: "New" gives 31, "T" gives 27.
void TitleTag(tags::TID3v2Tag& Tag, const QString& Title, int Version = 3)
{
    Tag.Clear();
    Tag.MajorVersion = uint8_t(Version);
    Tag.SetUnicodeText(QStringLiteral("TIT2"), Title);
}

QString LoadedTitle(const QString& File)
{
    tags::TID3v2Tag tag;
    // A failed load gives a marker instead of an empty string, so a comparison can tell a file
    // whose tag cannot be read from one whose title is empty.
    if (tag.LoadFromFile(File) != 0) return QStringLiteral("<no tag>");
    return tag.GetUnicodeText(QStringLiteral("TIT2"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The tag's bytes

TEST(ID3v2Save, HeaderFramesAndPaddingAreByteExact)
{
    tags::TID3v2Tag tag;
    AddData(tag, "TIT2", B({0x01, 0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00}));
    // The size field is synchsafe, seven bits to a byte: 0x20 * 128 + 0x11 = 4113, which is the 17
    // bytes of the frame plus 4096 of padding. The 10 header bytes are not counted in it. The
    // frame's own size, 7, is a plain number in version 3.
    const Bytes expected = Cat({B({0x49, 0x44, 0x33, 0x03, 0x00, 0x00, 0x00, 0x00, 0x20, 0x11}),
                                B({0x54, 0x49, 0x54, 0x32, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00}),
                                B({0x01, 0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00}), Bytes(4096, 0)});
    EXPECT_EQ(Saved(tag, 4096), expected);
    // Unlike the size field, the calculated size includes the tag header, so it is 10 more than
    // the 4113 in the bytes above.
    EXPECT_EQ(tag.CalculateTagSize(4096), 10 + 17 + 4096);
    EXPECT_EQ(tag.PaddingSize, 4096u);
}

TEST(ID3v2Save, FramesWithoutAValidIDOrDataAreLeftOut)
{
    tags::TID3v2Tag tag;
    AddData(tag, "TIT2", S("\x03x"));
    // Three reasons to skip a frame follow: an ID of three characters, no data, and an ID that is
    // not in upper case. The one valid frame comes first, so what is written shows that the others
    // leave neither a header nor a gap.
    AddData(tag, "TXY", S("\x03 unconverted 2.2 ID"));
    AddData(tag, "TPE1", {});
    AddData(tag, "tALB", S("\x03lower case"));
    // The calculation has to skip the same frames as the writer, because callers size the room for
    // a tag with it: 10 for the tag header, 10 for the frame header and 2 for the text.
    EXPECT_EQ(tag.CalculateTagSize(0), 10 + 10 + 2);
    EXPECT_EQ(Saved(tag, 0), Tag(3, 0, Frame3("TIT2", S("\x03x"))));

    tags::TID3v2Tag empty;
    // Two codes are kept apart here. A tag with no frames at all is empty; a tag that has frames,
    // none of which can be written, has empty frames. In the second case the stream must also stay
    // at length 0, so the check comes before the header is written.
    EXPECT_EQ(empty.SaveToStream(*std::make_unique<rtl::TMemoryStream>()), tags::ID3V2LIBRARY_ERROR_EMPTY_TAG);
    AddData(empty, "TPE1", {});
    rtl::TMemoryStream s;
    EXPECT_EQ(empty.SaveToStream(s), tags::ID3V2LIBRARY_ERROR_EMPTY_FRAMES);
    EXPECT_EQ(s.Size(), 0);
}

TEST(ID3v2Save, FrameHeadersPerVersion)
{
    tags::TID3v2Tag tag;
    AddData(tag, "PRIV", S("abc"));
    auto& f = *tag.Frames[0];
    // Both properties add a byte in front of the data, so the frame's size becomes 3 + 2 = 5. In
    // version 3 the second flag byte carries 0x40 for encryption and 0x20 for grouping, together
    // 0x60.
    f.Encrypted = true;
    f.EncryptionMethod = 0x81;
    f.GroupingIdentity = true;
    f.GroupIdentifier = 0x42;
    // version 3: size counts the two added bytes; flags 0x0060; method before group
    EXPECT_EQ(Saved(tag, 0), Tag(3, 0, Frame3("PRIV", S("\x81\x42" "abc"), 0, 0x60)));

    f.Encrypted = false;
    f.GroupingIdentity = false;
    f.DataLengthIndicator = true;
    // The value is written as given and not worked out from the data, which is only 3 bytes long.
    // As a synchsafe number 200 is 00 00 01 48, since 1 * 128 + 72 = 200, and the frame's size is
    // 4 + 3 = 7.
    f.DataLengthIndicatorValue = 200;
    tag.MajorVersion = 4;
    // version 4: synchsafe sizes, data length indicator synchsafe after the flags
    EXPECT_EQ(Saved(tag, 0), Tag(4, 0, Frame4("PRIV", Cat({Synchsafe(200), S("abc")}), 0, 0x01)));
    // version 3 announces no data length without compression: writing one would shift the data
    tag.MajorVersion = 3;
    EXPECT_EQ(Saved(tag, 0), Tag(3, 0, Frame3("PRIV", S("abc"))));

    // The call is made for its side effect alone: saving a version 2 tag raises the version in the
    // object itself. That is why the loop below sets it back to 2 at the start of each pass.
    tag.MajorVersion = 2;
    Saved(tag, 0);
    EXPECT_EQ(tag.MajorVersion, 3);
    // A file and a stream get version 3 for version 2 too, rather than a refusal.
    testing_support::TempDir dir;
    for (bool file : {true, false}) {
        tag.MajorVersion = 2;
        rtl::TMemoryStream stream;
        EXPECT_EQ(file ? tag.SaveToFile(dir.QFile(QStringLiteral("v2.mp3"))) : tag.SaveToStream(stream), 0) << file;
        EXPECT_EQ(tag.MajorVersion, 3) << file;
    }
    // A version above 4 has no known layout to write, so the save is refused, and the empty stream
    // shows that no header went out first.
    tag.MajorVersion = 5;
    rtl::TMemoryStream s;
    EXPECT_EQ(tag.SaveTagToStream(s, 0), tags::ID3V2LIBRARY_ERROR_NOT_SUPPORTED_VERSION);
    EXPECT_EQ(s.Size(), 0);
}

// A tag's size is written in 28 bits: a tag whose body would be larger is refused before a byte is
// written, the largest that fits is written whole.
TEST(ID3v2Save, ATagBodyBeyondTheSizeFieldIsRefusedUnwritten)
{
    // Counts bytes without keeping them, so a tag of 256 MB can be written without that much
    // memory. Seek returns the count whatever it is asked for, which is enough for a writer that
    // only appends to an empty stream.
    class TCountingStream : public rtl::TStream {
    public:
        int64_t Written = 0;
        int64_t Read(void*, int64_t) override { return 0; }
        int64_t Write(const void*, int64_t Count) override { Written += Count; return Count; }
        int64_t Seek(int64_t, rtl::TSeekOrigin) override { return Written; }
    };
    tags::TID3v2Tag tag;
    MakeTagOfSize(tag, 100);
    constexpr uint32_t LargestBody = 0x0FFFFFFF;
    TCountingStream over;
    // The tag is 100 bytes unpadded, 90 of them body. A padding of LargestBody - 89 makes the body
    // one byte too large, and LargestBody - 90 fills the field exactly. The header is outside that
    // limit, hence the + 10 in the last check.
    EXPECT_EQ(tag.SaveTagToStream(over, LargestBody - 100 + 11), tags::ID3V2LIBRARY_ERROR);
    EXPECT_EQ(over.Written, 0);
    TCountingStream largest;
    EXPECT_EQ(tag.SaveTagToStream(largest, LargestBody - 100 + 10), 0);
    EXPECT_EQ(largest.Written, int64_t(LargestBody) + 10);
}

TEST(ID3v2Save, ALoadedTagSavesBackToItsOwnBytes)
{
    // Explicit lengths carry the zero bytes that a plain C string would end at: 1 + 6 = 7 and 1 +
    // 3 + 1 + 4 = 9. The literals are split because A and e are hex digits and would be read as
    // part of the escape before them. The 0x40 flag checks that frame flags survive loading and
    // saving.
    const Bytes original = Tag(4, 0, Cat({Frame4("TIT2", S("\x03Title")), Frame4("TPE1", S(std::string("\x00" "Artist", 7)), 0x40, 0),
                                          Frame4("COMM", S(std::string("\x03" "eng\x00text", 9)))}), 100);
    rtl::TMemoryStream s;
    Fill(s, original);
    tags::TID3v2Tag tag;
    ASSERT_EQ(tag.LoadFromStream(s), 0);
    // The padding has to equal the old tag's, or the result could have another length. With 100
    // asked for and 100 bytes to spare, the tag goes back into the room it came from.
    tag.PaddingToWrite = 100;
    EXPECT_EQ(tag.SaveToStream(s), 0);
    EXPECT_EQ(Contents(s), original);
}

TEST(ID3v2Save, SaveToStreamReplacesTheOldTagAndKeepsTheAudio)
{
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("New"));
    // The padding is small on purpose: the first old tag has far more than 16 bytes to spare, so
    // it is replaced by a shorter one and its room is not reused.
    tag.PaddingToWrite = 16;
    rtl::TMemoryStream s;
    Fill(s, Tag(3, 0, Frame3("TIT2", S("\x03Old old old old old old old old old old old")), 500));
    ASSERT_EQ(tag.SaveToStream(s), 0);
    // The first stream held nothing but its old tag, so what remains is the new tag alone, with
    // the padding asked for. The position is back at the start after the save.
    EXPECT_EQ(Contents(s), Saved(tag, 16));
    EXPECT_EQ(s.Position(), 0);

    Fill(s, Audio(300));
    ASSERT_EQ(tag.SaveToStream(s, false), 0);
    EXPECT_EQ(Contents(s), Cat({Saved(tag, 16), Audio(300)}));

    // a version 4 footer is room of the old tag: its 34 bytes take the 31 of the new one and 3 of padding
    Fill(s, Cat({Tag(4, 0x10, Frame4("TIT2", S("\x03Old"))), S("3DI"), B({4, 0, 0x10}), Synchsafe(14), Audio(300)}));
    // The old tag's room is 10 + 14 + 10 = 34 bytes with the footer. The 3 to spare are within the
    // 16 allowed, so the audio does not move. Without the footer the room would be 24, too small
    // for 31, and the footer's bytes would be left in front of the audio.
    ASSERT_EQ(tag.SaveToStream(s), 0);
    EXPECT_EQ(Contents(s), Cat({Saved(tag, 3), Audio(300)}));

    // only a version 4 tag that says so has a footer: neither of these takes audio with it
    for (const Bytes& old : {Tag(4, 0, Frame4("TIT2", S("\x03Old")), 500), Tag(3, 0x10, Frame3("TIT2", S("\x03Old")), 500)}) {
        // The first old tag is version 4 without the footer flag, the second sets that flag bit in
        // version 3, where it does not mean a footer. Counting 10 extra bytes for either would cut
        // the first 10 bytes of audio. Their 500 bytes of padding exceed 16, so both are rebuilt
        // with a padding of 16.
        Fill(s, Cat({old, Audio(300)}));
        ASSERT_EQ(tag.SaveToStream(s), 0);
        EXPECT_EQ(Contents(s), Cat({Saved(tag, 16), Audio(300)})) << "version " << int(old[3]);
    }
}

// ---------------------------------------------------------------------------------------------
// MP3 files: in place or rebuilt

struct ThresholdCase {
    const char* name;
    int oldSize;       // 0: no tag
    int newSize;       // unpadded
    bool inPlace;
    // For a save in place this is the spare room, oldSize - newSize. For a rebuild it is the
    // padding asked for, which these cases leave at its default of 4096.
    int expectedPadding;
};

class ID3v2SaveThreshold : public ::testing::TestWithParam<ThresholdCase> {};

// Old room is reused when the new tag fits and leaves no more than PaddingToWrite unused.
// Otherwise the file is written anew, so that a tag that shrank a lot does not keep its dead
// space. The test tells the two ways apart by the inode.
TEST_P(ID3v2SaveThreshold, RewritesInPlaceOnlyWhenTheSpareRoomIsAtMostThePadding)
{
    const auto& c = GetParam();
    testing_support::TempDir dir;
    // The old tag is 10 bytes of header, a 30-byte frame and padding for the rest, so an oldSize
    // of 10000 needs 9960 bytes of padding. A case without a tag starts with the audio.
    const Bytes oldTag = c.oldSize ? Tag(3, 0, Frame3("PRIV", Bytes(20, 'o')), c.oldSize - 10 - 30) : Bytes{};
    const QString file = WriteFile(dir, QStringLiteral("song.mp3"), Cat({oldTag, Audio(5000)}));
    struct stat before {};
    ::stat(file.toLocal8Bit().constData(), &before);

    tags::TID3v2Tag tag;
    MakeTagOfSize(tag, c.newSize);
    ASSERT_EQ(tag.SaveToFile(file), 0);
    const Bytes after = FileBytes(file);
    EXPECT_EQ(after.size(), size_t(c.newSize + c.expectedPadding + 5000));
    EXPECT_EQ(Bytes(after.end() - 5000, after.end()), Audio(5000));
    EXPECT_EQ(tag.PaddingSize, uint32_t(c.expectedPadding));
    struct stat now {};
    ::stat(file.toLocal8Bit().constData(), &now);
    // A rebuild has its new file beside the old one until the rename, so the two cannot share an
    // inode number and the comparison is reliable.
    EXPECT_EQ(now.st_ino == before.st_ino, c.inPlace) << "in place keeps the file, a rebuild replaces it";
    EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("song.mp3")});
}

// Traced against the default padding of 4096: 10000 to 5904 leaves 4096 and stays in place, 5903
// leaves 4097 and is rebuilt. A tag of the same size leaves 0, which is allowed, while one byte of
// growth already needs a rebuild. The case names become test names, so they keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ID3v2SaveThreshold, ::testing::Values(
    ThresholdCase{"shrinks_within_padding", 10000, 9000, true, 1000},
    ThresholdCase{"shrinks_beyond_padding", 10000, 4000, false, 4096},
    ThresholdCase{"spare_exactly_padding", 10000, 10000 - 4096, true, 4096},
    ThresholdCase{"spare_one_over", 10000, 10000 - 4097, false, 4096},
    ThresholdCase{"same_size", 10000, 10000, true, 0},
    ThresholdCase{"grows", 10000, 10001, false, 4096},
    ThresholdCase{"no_tag", 0, 3000, false, 4096}),
    [](const auto& Info) { return std::string(Info.param.name); });

TEST(ID3v2SaveFile, RebuildKeepsModeAndNeverTouchesAUsersTmpFile)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("song.mp3"), Audio(2000));
    // These are the names a simple temporary file would take. Both exist before the save, so a
    // rebuild that used either one would overwrite or remove a file of the user's.
    const QString userTmp = WriteFile(dir, QStringLiteral("song.mp3.tmp"), S("mine"));
    const QString otherTmp = WriteFile(dir, QStringLiteral("song.tmp"), S("mine too"));
    ::chmod(file.toLocal8Bit().constData(), 0640);
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    ASSERT_EQ(tag.SaveToFile(file), 0);
    EXPECT_EQ(LoadedTitle(file), u"T");
    struct stat st {};
    ::stat(file.toLocal8Bit().constData(), &st);
    // The mask drops the file type bits and leaves the permissions. A rebuild makes a new file, so
    // the old mode has to be carried over explicitly; 0640 differs from what a new file gets under
    // the common umask of 022.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FileBytes(userTmp), S("mine"));
    EXPECT_EQ(FileBytes(otherTmp), S("mine too"));
    // The song and the two user files: a fourth entry would be a temporary file left behind.
    EXPECT_EQ(FilesIn(dir).size(), 3);
}

TEST(ID3v2SaveFile, ARebuildThroughALinkReplacesTheFileItNames)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("real.mp3"), Audio(300));
    const QString link = dir.QFile(QStringLiteral("link.mp3"));
    // The target is relative, so it is resolved from the link's folder and not from the working
    // directory. A rename onto the link's own path would turn the link into a regular file and
    // leave real.mp3 without the tag.
    ASSERT_EQ(::symlink("real.mp3", link.toLocal8Bit().constData()), 0);
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    ASSERT_EQ(tag.SaveToFile(link), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(LoadedTitle(file), u"T");
    EXPECT_EQ(tags::StripID3v2FromFile(link), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(FileBytes(file), Audio(300));
}

TEST(ID3v2SaveFile, ANewFileHoldsTheTagAndItsPadding)
{
    testing_support::TempDir dir;
    const QString file = dir.QFile(QStringLiteral("new.mp3"));
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    ASSERT_EQ(tag.SaveToFile(file), 0);
    // There is no old tag and no audio, so the file is nothing but the tag with the default
    // padding of 4096.
    EXPECT_EQ(FileBytes(file), Saved(tag, 4096));
}

TEST(ID3v2SaveFile, OtherOpenersDecideBetweenInPlaceRebuildAndRefusal)
{
    testing_support::TempDir dir;
    const Bytes original = Cat({Tag(3, 0, Frame3("TIT2", S("\x03Old")), 100), Audio(500)});
    const QString file = WriteFile(dir, QStringLiteral("a.mp3"), original);
    tags::TID3v2Tag tag;
    {
        // A reader does not block a save in place, since the file it has open stays the same one.
        // The old tag takes 10 + 14 + 100 = 124 bytes and the new one 33, and the 91 to spare are
        // within the 200 allowed.
        rtl::TFileStream reader(file, rtl::fmOpenRead | rtl::fmShareDenyNone);
        TitleTag(tag, QStringLiteral("Fits"));
        tag.PaddingToWrite = 200;
        EXPECT_EQ(tag.SaveToFile(file), 0);
        EXPECT_EQ(LoadedTitle(file), u"Fits");
        tag.PaddingToWrite = 4096;
        // 400 bytes do not fit into the 124 there are, so this save needs a rebuild. That would
        // leave the reader with the replaced file, so it is refused while the reader is open, and
        // the title from the first save stays.
        MakeTagOfSize(tag, 400);
        EXPECT_EQ(tag.SaveToFile(file), tags::ID3V2LIBRARY_ERROR_FILE_IN_USE);
        EXPECT_EQ(LoadedTitle(file), u"Fits");
    }
    {
        // With a writer open the save already fails at opening the file, before it is decided
        // between in place and rebuild. That gives a different code from the one above.
        rtl::TFileStream writer(file, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
        EXPECT_EQ(tag.SaveToFile(file), tags::ID3V2LIBRARY_ERROR_OPENING_FILE);
    }
    // The same tag and file succeed once both handles are closed, so the two refusals came from
    // the other openers alone.
    EXPECT_EQ(tag.SaveToFile(file), 0);
}

// A file the caller owns alone (RewriteInPlace) gets a tag of another length within itself: the same
// file, no other file made, the bytes a rebuild writes; another opener does not stop it. Where the room
// for a longer tag is not there (a file-size limit), the save fails with the system's reason left.
TEST(ID3v2SaveFile, TheCallersOwnFileChangesLengthWithinItself)
{
    testing_support::TempDir dir;
    // The old tag is 10 + 14 + 3000 = 3024 bytes. With a padding of 100, neither case can reuse
    // that room: 9000 is too large, and 200 would leave 2824 unused. Both therefore have to move
    // the audio.
    const Bytes original = Cat({Tag(3, 0, Frame3("TIT2", S("\x03Old")), 3000), Audio(20000)});
    const struct {
        const char* Name;
        int TagSize;
    } cases[] = {{"grows", 9000}, {"shrinks", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString own = WriteFile(dir, QStringLiteral("own.mp3"), original);
        const QString rebuilt = WriteFile(dir, QStringLiteral("rebuilt.mp3"), original);
        const ino_t inode = Inode(own);
        tags::TID3v2Tag tag;
        MakeTagOfSize(tag, c.TagSize);
        tag.PaddingToWrite = 100;
        // The ordinary rebuild runs first, with RewriteInPlace still off, and gives the bytes to
        // compare with. Only after that is the flag set for the file that has to keep its inode.
        ASSERT_EQ(tag.SaveToFile(rebuilt), 0);
        tag.RewriteInPlace = true;
        {
            // This reader would make a rebuild answer "file in use", as the test above shows. A
            // file marked as the caller's own is rewritten all the same.
            rtl::TFileStream reader(own, rtl::fmOpenRead | rtl::fmShareDenyNone);
            ASSERT_EQ(tag.SaveToFile(own), 0);
        }
        EXPECT_EQ(FileBytes(own), FileBytes(rebuilt));
        // Without this check, two saves that both did nothing would pass the comparison before it.
        EXPECT_NE(FileBytes(own), original);
        EXPECT_EQ(Inode(own), inode);
        EXPECT_EQ(FilesIn(dir), (QStringList{QStringLiteral("own.mp3"), QStringLiteral("rebuilt.mp3")}));
    }
    const QString own = WriteFile(dir, QStringLiteral("own.mp3"), original);
    tags::TID3v2Tag tag;
    MakeTagOfSize(tag, 9000);
    tag.RewriteInPlace = true;
    // The tag asks for 9000 bytes plus the default 4096 of padding where 3024 were, so the file
    // would grow by 10072 bytes with only 1000 allowed. errno is read inside the callback, right
    // after the save, because lifting the limit or later calls could overwrite it.
    int result = 0, error = 0;
    testing_support::WithFileSizeLimit(original.size() + 1000, [&] {
        result = tag.SaveToFile(own);
        error = errno;
    });
    EXPECT_EQ(result, tags::ID3V2LIBRARY_ERROR_WRITING_FILE);
    EXPECT_EQ(error, EFBIG);
    // Written but not flushed to the disk is not saved.
    WriteFile(dir, QStringLiteral("own.mp3"), original);
    TFaultGuard fault(tags::TFileStep::Flush);
    EXPECT_EQ(tag.SaveToFile(own), tags::ID3V2LIBRARY_ERROR_WRITING_FILE);
}

// ---------------------------------------------------------------------------------------------
// Failures keep the original

struct FaultCase {
    const char* name;
    tags::TFileStep step;
    // The codes differ between the operations for the same failing step, and callers see them, so
    // each one is pinned separately. Saving into the WAV file has no column because it gives the
    // same code for each step listed.
    int saveResult;    // writing a tag that needs a rebuild
    int stripResult;   // StripID3v2FromFile
    int removeResult;  // RemoveWAVID3v2Chunk
};

class ID3v2SaveFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ID3v2SaveFaults, LeaveTheFileByteIdenticalWithTheUnitsCode)
{
    const auto& c = GetParam();
    testing_support::TempDir dir;
    // The old tag has no padding and takes 24 bytes, so a tag of 6000 cannot go in place and the
    // save passes through the steps that are made to fail.
    const Bytes mp3 = Cat({Tag(3, 0, Frame3("TIT2", S("\x03Old"))), Audio(3000)});
    // A chunk before another one: the file is written anew (one at the end is written in place, below).
    const Bytes wav = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("data", Bytes(400, 1)),
                                        ChunkLE("id3 ", Tag(3, 0, Frame3("TIT2", S("\x03Old")), 10)), ChunkLE("junk", S("x"))}));
    const QString mp3File = WriteFile(dir, QStringLiteral("song.mp3"), mp3);
    const QString wavFile = WriteFile(dir, QStringLiteral("song.wav"), wav);
    tags::TID3v2Tag tag;
    MakeTagOfSize(tag, 6000);
    {
        // The fault lasts for this block only. The four operations run one after the other on the
        // same two files, so a step that damaged a file would also upset the ones after it, and
        // the comparisons below cover them all.
        TFaultGuard fault(c.step);
        EXPECT_EQ(tag.SaveToFile(mp3File), c.saveResult);
        EXPECT_EQ(tag.SaveToFile(wavFile), tags::ID3V2LIBRARY_ERROR_WRITING_FILE);
        EXPECT_EQ(tags::StripID3v2FromFile(mp3File), c.stripResult);
        EXPECT_EQ(tags::RemoveWAVID3v2Chunk(wavFile), c.removeResult);
    }
    EXPECT_EQ(FileBytes(mp3File), mp3);
    EXPECT_EQ(FileBytes(wavFile), wav);
    EXPECT_EQ(FilesIn(dir), (QStringList{QStringLiteral("song.mp3"), QStringLiteral("song.wav")}));
}

// A failure to create the new file is told apart from the later ones, and the three operations
// each report it differently. From the first write on, a save and a strip agree on "writing file",
// while the chunk remover gives the general error.
INSTANTIATE_TEST_SUITE_P(Steps, ID3v2SaveFaults, ::testing::Values(
    FaultCase{"create", tags::TFileStep::Create, tags::ID3V2LIBRARY_ERROR, tags::ID3V2LIBRARY_ERROR_OPENING_FILE,
              tags::ID3V2LIBRARY_ERROR_WRITING_FILE},
    FaultCase{"write", tags::TFileStep::Write, tags::ID3V2LIBRARY_ERROR_WRITING_FILE,
              tags::ID3V2LIBRARY_ERROR_WRITING_FILE, tags::ID3V2LIBRARY_ERROR},
    FaultCase{"flush", tags::TFileStep::Flush, tags::ID3V2LIBRARY_ERROR_WRITING_FILE,
              tags::ID3V2LIBRARY_ERROR_WRITING_FILE, tags::ID3V2LIBRARY_ERROR},
    FaultCase{"rename", tags::TFileStep::Rename, tags::ID3V2LIBRARY_ERROR_WRITING_FILE,
              tags::ID3V2LIBRARY_ERROR_WRITING_FILE, tags::ID3V2LIBRARY_ERROR}),
    [](const auto& Info) { return std::string(Info.param.name); });

// A tag chunk that ends the file (appended, or the last one resized) is written in place:
// the same file, the audio untouched, and after a failed step the old bytes again.
TEST(ID3v2SaveFile, ATagBehindTheAudioIsWrittenInPlace)
{
    // Neither case has anything behind the tag chunk, so no audio has to move: the new tail is
    // written over or after the old one, and the sizes at the front are adjusted.
    const Bytes samples(4000, 0x21);
    const Bytes oldTag = Tag(3, 0, Frame3("TIT2", S("\x03Old")), 10);
    struct TCase { const char* Name; Bytes File; Bytes Audio; };   // Audio: what follows the form type
    const Bytes wavHead = Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("data", samples)});
    const TCase cases[] = {
        {"wav, appended", Riff("WAVE", wavHead), wavHead},
        {"wav, last chunk resized", Riff("WAVE", Cat({wavHead, ChunkLE("id3 ", oldTag)})), wavHead},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        testing_support::TempDir dir;
        const QString file = WriteFile(dir, QStringLiteral("a.bin"), c.File);
        const ino_t inode = Inode(file);
        tags::TID3v2Tag tag;
        MakeTagOfSize(tag, 3000);
        // Each pass starts from the file that the pass before left, so a failed save that did not
        // put the old bytes back would show here at once.
        for (auto step : {tags::TFileStep::Write, tags::TFileStep::Flush, tags::TFileStep::Cut}) {
            TFaultGuard fault(step);
            EXPECT_EQ(tag.SaveToFile(file), tags::ID3V2LIBRARY_ERROR_WRITING_FILE);
            EXPECT_EQ(FileBytes(file), c.File);
        }
        // The container's sizes change only once the new tail is on disk: a crash before leaves the old file.
        Bytes atFlush;
        // The hook returns false, so no step fails; it only looks at the file. Each flush
        // overwrites the copy, so atFlush ends up with the state at the last flush the hook was
        // told of.
        tags::SetFileFaultHook([&](tags::TFileStep Step) {
            if (Step == tags::TFileStep::Flush) atFlush = FileBytes(file);
            return false;
        });
        // The result is stored and the hook removed before anything is asserted. A failed ASSERT
        // returns from the test, and the hook would then still point at atFlush and file, which no
        // longer exist.
        const int saved = tag.SaveToFile(file);
        tags::SetFileFaultHook(nullptr);
        ASSERT_EQ(saved, 0);
        ASSERT_GE(atFlush.size(), 8u);
        // The first 8 bytes are the form's ID and its size. They are still the old ones at the
        // flush and differ in the finished file, which gives the order: tail first, then the size
        // that counts it.
        EXPECT_EQ(Bytes(atFlush.begin(), atFlush.begin() + 8), Bytes(c.File.begin(), c.File.begin() + 8));
        EXPECT_EQ(Inode(file), inode);
        const Bytes after = FileBytes(file);
        EXPECT_NE(Bytes(after.begin(), after.begin() + 8), Bytes(c.File.begin(), c.File.begin() + 8));
        // The 12 bytes skipped are the ID, the size and the form type; the format and sample
        // chunks behind them must be where they were.
        EXPECT_TRUE(std::equal(c.Audio.begin(), c.Audio.end(), after.begin() + 12));
        tags::TID3v2Tag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        EXPECT_EQ(back.FrameCount(), tag.FrameCount());
        EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("a.bin")});
    }
}

// The body must fit the header's 28-bit size, padding included: one byte over is refused before any
// file is opened (a folder that does not exist tells the two apart).
TEST(ID3v2SaveFile, ABodyPastTheSizeFieldIsRefusedBeforeTheFileIsOpened)
{
    testing_support::TempDir dir;
    const QString file = dir.QFile(QStringLiteral("missing/song.mp3"));
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    // What is left for padding once the frames are counted: the calculated size includes the 10
    // header bytes, which the field does not cover. With exactly this much the size check passes
    // and the missing folder is the error; one byte more fails the size check first.
    const int64_t room = 0x0FFFFFFF - (tag.CalculateTagSize(0) - 10);
    tag.PaddingToWrite = uint32_t(room);
    EXPECT_EQ(tag.SaveToFile(file), tags::ID3V2LIBRARY_ERROR_OPENING_FILE);
    tag.PaddingToWrite = uint32_t(room + 1);
    EXPECT_EQ(tag.SaveToFile(file), tags::ID3V2LIBRARY_ERROR);
}

TEST(ID3v2SaveFile, AReadOnlyFolderIsReportedNotCrashedOn)
{
    // The mode bits do not stop root, so the save would succeed there and the test would fail for
    // no fault of the code.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the create fault covers this path";
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("song.mp3"), Audio(100));
    ::chmod(dir.QPath().toLocal8Bit().constData(), 0555);
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    // EXPECT and not ASSERT, so the line that makes the folder writable again is reached even on a
    // failure. Otherwise the temporary folder could not be emptied.
    EXPECT_EQ(tag.SaveToFile(file), tags::ID3V2LIBRARY_ERROR);
    ::chmod(dir.QPath().toLocal8Bit().constData(), 0755);
    EXPECT_EQ(FileBytes(file), Audio(100));
}

// ---------------------------------------------------------------------------------------------
// Containers

namespace {

// HeaderAt is the offset of the chunk's ID; the size follows 4 bytes later and the data 8. A pad
// byte behind the data is not returned. It reads 32-bit sizes only, so it does not suit a DFF
// file, and the caller makes sure that the chunk lies within File.
Bytes TagChunkData(const Bytes& File, int64_t HeaderAt, bool BigEndian)
{
    const uint8_t* p = File.data() + HeaderAt + 4;
    const uint32_t size = BigEndian ? uint32_t(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3])
                                    : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
    return Bytes(File.begin() + HeaderAt + 8, File.begin() + HeaderAt + 8 + size);
}

// The top byte is made unsigned before it is shifted, because a value such as 0xFF shifted by 24
// does not fit a signed int. The RF64 test reads 0xFFFFFFFF this way.
uint32_t LE32At(const Bytes& b, size_t At) { return uint32_t(b[At] | b[At + 1] << 8 | b[At + 2] << 16 | uint32_t(b[At + 3]) << 24); }
uint32_t BE32At(const Bytes& b, size_t At) { return uint32_t(b[At]) << 24 | b[At + 1] << 16 | b[At + 2] << 8 | b[At + 3]; }
uint64_t LE64At(const Bytes& b, size_t At) { return LE32At(b, At) | uint64_t(LE32At(b, At + 4)) << 32; }
uint64_t BE64At(const Bytes& b, size_t At) { return uint64_t(BE32At(b, At)) << 32 | BE32At(b, At + 4); }

// The stream's content is returned after a refusal too, so a test can pass the expected error code
// and compare the result with the input to see that nothing was written.
Bytes SaveInto(tags::TID3v2Tag& Tag, const Bytes& File, int Expected = 0)
{
    rtl::TMemoryStream s;
    Fill(s, File);
    EXPECT_EQ(Tag.SaveToStream(s), Expected);
    return Contents(s);
}

} // namespace

TEST(ID3v2SaveContainers, WavAppendGoesAtTheRiffEndBeforeTrailingBytes)
{
    const Bytes riff = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("data", Bytes(7, 1))}));
    // 128 bytes that start with "TAG", as an ID3v1 tag at the end of a file does. They lie outside
    // the RIFF size, so the new chunk has to go in front of them and they must stay uncounted.
    const Bytes trailing = Cat({S("TAG"), Bytes(125, 'x')});
    tags::TID3v2Tag tag;
    MakeTagOfSize(tag, 21);   // 21 + 4096 is odd: the chunk is rounded up to 4118
    const Bytes out = SaveInto(tag, Cat({riff, trailing}));
    const size_t at = riff.size();
    ASSERT_EQ(out.size(), riff.size() + 8 + 4118 + trailing.size());
    // The comparison starts at byte 8, since bytes 4 to 7 hold the RIFF size, the one thing in
    // front of the new chunk that changes.
    EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + int64_t(at)), Bytes(riff.begin() + 8, riff.end()));
    EXPECT_EQ(Bytes(out.begin() + int64_t(at), out.begin() + int64_t(at) + 4), S("id3 "));
    EXPECT_EQ(LE32At(out, at + 4), 4118u);
    EXPECT_EQ(LE32At(out, 4), riff.size() - 8 + 8 + 4118);
    EXPECT_EQ(Bytes(out.end() - 128, out.end()), trailing);
    // In a WAV file the rounding is part of the chunk's counted size: 4117 bytes of tag are
    // followed by one zero, and the size says 4118.
    EXPECT_EQ(TagChunkData(out, int64_t(at), false), Cat({Saved(tag, 4096), B({0})}));
}

TEST(ID3v2SaveContainers, ResizingGrowsAndShrinksTheChunkAndMovesWhatFollows)
{
    const Bytes after = ChunkLE("LIST", Bytes(9, 'L'));
    // The old chunk holds 10 + 14 + 6000 = 6024 bytes. A tag of 40 would leave 5984 unused, more
    // than the default 4096, so the chunk shrinks to 4136; one of 8000 makes it grow to 12096.
    // Both results are even and need no rounding.
    for (int newSize : {40, 8000}) {
        const Bytes wav = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("ID32", Tag(3, 0, Frame3("TIT2", S("\x03Old")), 6000)),
                                            ChunkLE("data", Bytes(5, 2)), after}));
        tags::TID3v2Tag tag;
        MakeTagOfSize(tag, newSize);
        const Bytes out = SaveInto(tag, wav);
        const size_t at = 12 + 8 + PcmFmt.size();
        EXPECT_EQ(Bytes(out.begin() + int64_t(at), out.begin() + int64_t(at) + 4), S("ID32")) << "the chunk keeps its name";
        EXPECT_EQ(TagChunkData(out, int64_t(at), false), Saved(tag, 4096));
        // The 14 are the data chunk: 8 of header, 5 of data and a pad byte. It and the LIST chunk
        // have to arrive whole at their new offset.
        EXPECT_EQ(Bytes(out.end() - int64_t(after.size()) - 14, out.end()), Cat({ChunkLE("data", Bytes(5, 2)), after}));
        EXPECT_EQ(LE32At(out, 4), out.size() - 8);
    }
}

TEST(ID3v2SaveContainers, ATagChunkThatHoldsNoTagIsReplacedNotAddedToEachTime)
{
    const Bytes wav = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("id3 ", S("junk, no tag")), ChunkLE("data", Bytes(4, 3))}));
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    const Bytes once = SaveInto(tag, wav);
    const Bytes twice = SaveInto(tag, once);
    EXPECT_EQ(once, twice);
    const size_t chunk = Saved(tag, 4096).size();
    // The 12 bytes of junk give way to the tag, rounded up to an even length: 27 + 4096 = 4123
    // becomes 4124. Had the chunk been passed over, a second one would have been added and the
    // file would be longer still.
    EXPECT_EQ(once.size(), wav.size() - 12 + chunk + chunk % 2);
    rtl::TMemoryStream s;
    Fill(s, twice);
    ASSERT_EQ(tag.LoadFromStream(s), 0);
    EXPECT_EQ(tag.GetUnicodeText(QStringLiteral("TIT2")), u"T");
}

// An empty tag chunk (a chunk of size 0, as some writers leave one) takes the tag: a titled save leaves
// exactly one tag chunk, where the empty one stood, holding the title; readers take the first tag chunk,
// so a second one behind it would not be read. A second save changes nothing more.
TEST(ID3v2SaveContainers, AnEmptyTagChunkTakesTheTagAndNoSecondChunkIsAdded)
{
    const Bytes data = ChunkLE("data", Bytes(6, 5)), ssnd = ChunkBE("SSND", Bytes(6, 8));
    auto rf64 = [](const Bytes& Chunks) {
        // In an RF64 file the 32-bit size is all ones and the real sizes are in the ds64 chunk: 8
        // bytes of RIFF size, 8 of data size, 8 of sample count and 4 of table length make 28. The
        // RIFF size sits at 12 + 8 = 20 and is filled in afterwards, once the whole length is
        // known.
        Bytes f = Cat({S("RF64"), LE32(0xFFFFFFFF), S("WAVE"), S("ds64"), LE32(28), LE64(0), LE64(6), LE64(2), LE32(0), Chunks});
        for (int i = 0; i < 8; ++i) f[20 + i] = uint8_t(uint64_t(f.size() - 8) >> (8 * i));
        return f;
    };
    struct TCase {
        const char* Name;
        Bytes File;
        size_t TagAt;   // the empty chunk's header
    } cases[] = {
        {"WAV, before the data", Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("id3 ", {}), data})), 12 + 8 + PcmFmt.size()},
        {"WAV, last", Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), data, ChunkLE("ID32", {})})), 12 + 8 + PcmFmt.size() + data.size()},
        {"AIFF, before the sound", Form("AIFF", Cat({ChunkBE("COMM", AiffComm), ChunkBE("ID3 ", {}), ssnd})), 12 + 8 + AiffComm.size()},
        {"AIFC, last", Form("AIFC", Cat({ChunkBE("COMM", AiffComm), ssnd, ChunkBE("ID3 ", {})})), 12 + 8 + AiffComm.size() + ssnd.size()},
        {"RF64, last", rf64(Cat({ChunkLE("fmt ", PcmFmt), data, ChunkLE("id3 ", {})})), 12 + 36 + 8 + PcmFmt.size() + data.size()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The first letters tell the forms apart: FORM starts with F, RF64 with RF, and RIFF with
        // RI. From this follow the byte order and the place of the file's size.
        const bool big = c.File[0] == 'F', wide = c.File[0] == 'R' && c.File[1] == 'F';
        rtl::TMemoryStream s;
        Fill(s, c.File);
        const tags::TChunkForm form = big ? tags::TChunkForm::AIFF : wide ? tags::TChunkForm::RF64 : tags::TChunkForm::WAV;
        EXPECT_TRUE(tags::HoldsTagChunk(form, s));
        tags::TID3v2Tag tag;
        TitleTag(tag, QStringLiteral("Title"));
        const Bytes out = SaveInto(tag, c.File);
        // the chunks as they stand: one tag chunk, where the empty one was, the others as they were
        std::vector<std::string> names;
        // RF64 starts at 48, behind the form header and the 36 bytes of its ds64 chunk. Each step
        // adds the 8-byte header, the size and a pad byte if the size is odd. The loop ends when
        // fewer than 8 bytes are left, too few for another header.
        for (size_t at = wide ? 12 + 36 : 12; at + 8 <= out.size();) {
            names.emplace_back(out.begin() + int64_t(at), out.begin() + int64_t(at) + 4);
            const uint32_t size = big ? BE32At(out, at + 4) : LE32At(out, at + 4);
            at += 8 + size + (size & 1);
        }
        const std::string name(c.File.begin() + int64_t(c.TagAt), c.File.begin() + int64_t(c.TagAt) + 4);
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1);
        EXPECT_EQ(Bytes(out.begin() + int64_t(c.TagAt), out.begin() + int64_t(c.TagAt) + 4), S(name));
        const Bytes chunk = TagChunkData(out, int64_t(c.TagAt), big), saved = Saved(tag, 4096);
        // The chunk can be one byte longer than the tag: 35 + 4096 = 4131 is rounded up to 4132.
        // So only its start is compared with the saved bytes.
        ASSERT_GE(chunk.size(), saved.size());
        EXPECT_EQ(Bytes(chunk.begin(), chunk.begin() + int64_t(saved.size())), saved);
        // The empty chunk was a bare 8-byte header, so what stood right behind that header must
        // now stand right behind the filled chunk.
        EXPECT_EQ(Bytes(out.begin() + int64_t(c.TagAt + 8 + chunk.size()), out.end()),
                  Bytes(c.File.begin() + int64_t(c.TagAt + 8), c.File.end()));
        EXPECT_EQ(wide ? LE64At(out, 20) : big ? BE32At(out, 4) : LE32At(out, 4), out.size() - 8);
        EXPECT_EQ(SaveInto(tag, out), out);
        tags::TID3v2Tag back;
        Fill(s, out);
        ASSERT_EQ(back.LoadFromStream(s), 0);
        EXPECT_EQ(back.GetUnicodeText(QStringLiteral("TIT2")), u"Title");
    }
    rtl::TMemoryStream s;
    Fill(s, Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), data})));
    EXPECT_FALSE(tags::HoldsTagChunk(tags::TChunkForm::WAV, s));
    Fill(s, Form("AIFF", Cat({ChunkBE("COMM", AiffComm), ChunkBE("ID32", {}), ssnd})));
    EXPECT_FALSE(tags::HoldsTagChunk(tags::TChunkForm::AIFF, s)) << "ID32 names no tag chunk of an AIFF";
}

TEST(ID3v2SaveContainers, ATagInTheChunkThatClaimsMoreThanTheChunkIsNotWrittenPastIt)
{
    // The tag header claims a body of 5000 bytes while its chunk holds 24 in all. Room worked out
    // from that claim would reach over the data chunk, so the chunk's own size has to set the
    // limit.
    const Bytes lying = Cat({S("ID3"), B({3, 0, 0}), Synchsafe(5000), Frame3("TIT2", S("\x03Old"))});
    const Bytes wav = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("id3 ", lying), ChunkLE("data", Bytes(4, 3))}));
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("New"));
    const Bytes out = SaveInto(tag, wav);
    // The data chunk is 8 + 4 = 12 bytes and ends the file. Finding it whole there shows that it
    // was moved and not overwritten.
    EXPECT_EQ(Bytes(out.end() - 12, out.end()), ChunkLE("data", Bytes(4, 3)));
    EXPECT_EQ(LE32At(out, 4), out.size() - 8);
}

TEST(ID3v2SaveContainers, ATagChunkClaimingBytesPastTheFileEndDoesNotGrowTheFileByThem)
{
    // found by fuzzing: a cut-off file whose tag chunk claims 700 MB kept that claim as zeros
    const Bytes chunks = Cat({ChunkBE("COMM", AiffComm), S("ID3 "), BE32(700000000), Tag(3, 0, Frame3("TIT2", S("\x03Old")), 0)});
    const Bytes aiff = Cat({S("FORM"), BE32(uint32_t(chunks.size() + 4)), S("AIFF"), chunks});
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("New"));
    const Bytes out = SaveInto(tag, aiff);
    // The allowance is one padded tag and 2 bytes for rounding. A save that kept the chunk's
    // claimed size would be hundreds of megabytes over it.
    EXPECT_LT(out.size(), aiff.size() + Saved(tag, 4096).size() + 2);
    rtl::TMemoryStream s;
    Fill(s, out);
    ASSERT_EQ(tag.LoadFromStream(s), 0);
    EXPECT_EQ(tag.GetUnicodeText(QStringLiteral("TIT2")), u"New");
}

TEST(ID3v2SaveContainers, AiffAppendPadsAnOddEndAndCountsIt)
{
    // an odd-sized last chunk without its pad byte leaves the FORM data at an odd length
    const Bytes chunks = Cat({ChunkBE("COMM", AiffComm), S("SSND"), BE32(9), Bytes(9, 4)});
    const Bytes aiff = Cat({S("FORM"), BE32(uint32_t(chunks.size() + 4)), S("AIFF"), chunks});
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    const Bytes out = SaveInto(tag, aiff);
    // The form is 12 + 26 + 17 = 55 bytes long, so a zero byte goes in at 55 and the tag chunk
    // starts at 56. Chunks start at even offsets, and a reader that skips the pad byte of the
    // 9-byte SSND chunk would miss a chunk put at 55. The form's size counts the zero as well.
    const size_t at = aiff.size() + 1;
    EXPECT_EQ(out[aiff.size()], 0);
    EXPECT_EQ(Bytes(out.begin() + int64_t(at), out.begin() + int64_t(at) + 4), S("ID3 "));
    EXPECT_EQ(BE32At(out, 4), out.size() - 8);
    EXPECT_EQ(out.size() % 2, 0u);
    rtl::TMemoryStream s;
    Fill(s, out);
    ASSERT_EQ(tag.LoadFromStream(s), 0);
    EXPECT_EQ(tag.GetUnicodeText(QStringLiteral("TIT2")), u"T");
}

TEST(ID3v2SaveContainers, Rf64AppendGrowsTheSizeInDs64)
{
    // the shortest ds64 chunk holds the two sizes without the sample count
    const Bytes shortDs64 = Cat({S("ds64"), LE32(16), LE64(0), LE64(8), ChunkLE("fmt ", PcmFmt), ChunkLE("data", Bytes(8, 5))});
    const Bytes body = Cat({S("ds64"), LE32(28), LE64(0), LE64(8), LE64(2), LE32(0), ChunkLE("fmt ", PcmFmt), ChunkLE("data", Bytes(8, 5))});
    // Declared outside the loop because the layout checks at the end use the last file built, the
    // one with the 28-byte ds64 chunk.
    Bytes rf64;
    for (const Bytes& chunks : {shortDs64, body}) {
        rf64 = Cat({S("RF64"), LE32(0xFFFFFFFF), S("WAVE"), chunks});
        const uint64_t riffSize = rf64.size() - 8;
        // The real size goes to offset 20 in little-endian order. It is the same place for both
        // ds64 forms, since the shorter one only leaves out what comes behind the two sizes.
        for (int i = 0; i < 8; ++i) rf64[20 + i] = uint8_t(riffSize >> (8 * i));
        tags::TID3v2Tag tag;
        TitleTag(tag, QStringLiteral("T"));
        const Bytes out = SaveInto(tag, rf64);
        // The 32-bit field must keep its marker of all ones. Writing the new length there would
        // leave two sizes that contradict each other.
        EXPECT_EQ(LE32At(out, 4), 0xFFFFFFFFu);
        EXPECT_EQ(LE64At(out, 20), out.size() - 8);
        EXPECT_EQ(Bytes(out.begin() + int64_t(rf64.size()), out.begin() + int64_t(rf64.size()) + 4), S("id3 "));
    }

    EXPECT_EQ(tags::RemoveRF64ID3v2Chunk(QStringLiteral("/nonexistent/x.wav")), tags::ID3V2LIBRARY_ERROR_OPENING_FILE);
    rtl::TMemoryStream s;
    Fill(s, rf64);
    // The two layout checks exclude each other here: an RF64 file is no plain WAV file, even
    // though its chunks look alike.
    EXPECT_FALSE(tags::CheckWAVLayout(s));
    EXPECT_TRUE(tags::CheckRF64Layout(s));
}

TEST(ID3v2SaveContainers, DsfTagGoesAtTheEndAndStrippingRestoresTheFile)
{
    // A DSF data chunk counts its own 12-byte header in its size, unlike the RIFF and AIFF chunks
    // above, so 4 bytes of samples give 16.
    const Bytes data = Cat({S("data"), LE64(12 + 4), Bytes(4, 6)});
    Bytes dsf = Dsf(0, data);
    // Offset 12 holds the length of the whole file and offset 20 the pointer to the tag, 0 when
    // there is none. The length is filled in after the file is built, because the layout check
    // compares it with the file.
    for (int i = 0; i < 8; ++i) dsf[12 + i] = uint8_t(uint64_t(dsf.size()) >> (8 * i));
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("a.dsf"), dsf);
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    ASSERT_EQ(tag.SaveToFile(file), 0);
    const Bytes out = FileBytes(file);
    // The tag starts where the file used to end, and the length at 12 grows to include it. The
    // longer title below has to take the old tag's place, and stripping must restore both fields,
    // or the last comparison would fail in the header.
    EXPECT_EQ(LE64At(out, 20), dsf.size());
    EXPECT_EQ(LE64At(out, 12), out.size());
    EXPECT_EQ(Bytes(out.begin() + int64_t(dsf.size()), out.end()), Saved(tag, 0)) << "unpadded";
    TitleTag(tag, QStringLiteral("Longer title"));
    ASSERT_EQ(tag.SaveToFile(file), 0);
    EXPECT_EQ(LoadedTitle(file), u"Longer title");
    EXPECT_EQ(LE64At(FileBytes(file), 12), FileBytes(file).size());
    EXPECT_EQ(tags::StripID3v2FromFile(file), 0);
    EXPECT_EQ(FileBytes(file), dsf);
}

TEST(ID3v2SaveContainers, ADsfPointerToSoundDataIsNotWhereTheTagGoes)
{
    const Bytes data = Cat({S("data"), LE64(12 + 8), Bytes(8, 6)});
    // The pointer is 92, just behind the data chunk's header, while the sound ends at 100. Writing
    // a tag at 92 would destroy the samples, so the pointer is not followed and is set to 100 in
    // the result.
    Bytes dsf = Dsf(28 + 52 + 12, data);   // points into the samples
    for (int i = 0; i < 8; ++i) dsf[12 + i] = uint8_t(uint64_t(dsf.size()) >> (8 * i));
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    const Bytes out = SaveInto(tag, dsf);
    // The first 28 bytes are left out, as they hold the length and the pointer, which both change.
    // The format and data chunks must be the same up to the new tag.
    EXPECT_EQ(Bytes(out.begin() + 28, out.end() - int64_t(Saved(tag, 0).size())),
              Bytes(dsf.begin() + 28, dsf.end())) << "the samples are untouched";
    EXPECT_EQ(LE64At(out, 20), dsf.size());
}

// A DSF file whose header counts an end inside its sound data (or before the data chunk) would get the
// tag there: it is refused, and the file kept. One that counts its data whole is not.
TEST(ID3v2SaveContainers, ADsfCountingAnEndInsideItsSoundIsRefused)
{
    const Bytes data = Cat({S("data"), LE64(12 + 8), Bytes(8, 6)});
    // The data chunk starts at 80 and ends at 100. The counts tried are 100, which is accepted,
    // 97, which cuts the last 3 bytes of sound, and 80, which leaves the whole data chunk out.
    const uint64_t dataAt = 28 + 52, whole = dataAt + data.size();
    for (const uint64_t counted : {whole, whole - 3, dataAt}) {
        SCOPED_TRACE(counted);
        Bytes dsf = Dsf(0, data);
        for (int i = 0; i < 8; ++i) dsf[12 + i] = uint8_t(counted >> (8 * i));
        rtl::TMemoryStream s;
        Fill(s, dsf);
        EXPECT_EQ(tags::CheckDSFLayout(s), counted == whole);
        tags::TID3v2Tag tag;
        TitleTag(tag, QStringLiteral("T"));
        const Bytes out = SaveInto(tag, dsf, counted == whole ? 0 : tags::ID3V2LIBRARY_ERROR_DOESNT_FIT);
        // Only the refused counts are compared with the input; the accepted one gains a tag and so
        // cannot equal it.
        EXPECT_EQ(counted == whole ? dsf : out, dsf);
    }
}

TEST(ID3v2SaveContainers, DffKeepsAnOddTagSizeAndAddsAPadByte)
{
    const Bytes body = Cat({Chunk64("FVER", B({1, 5, 0, 0})), Chunk64("DSD ", Bytes(6, 7))});
    const Bytes dff = Cat({S("FRM8"), BE64(body.size() + 4), S("DSD "), body});
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("a.dff"), dff);
    tags::TID3v2Tag tag;
    // An odd size, to show the difference from a WAV file: the DFF chunk's size stays 4109 and the
    // pad byte behind it is not part of it. It is counted in the form, though: 12 bytes of header
    // and 4110 of data and pad are added. No padding is written inside the tag.
    MakeTagOfSize(tag, 4109);
    ASSERT_EQ(tag.SaveToFile(file), 0);
    const Bytes out = FileBytes(file);
    EXPECT_EQ(Bytes(out.begin() + int64_t(dff.size()), out.begin() + int64_t(dff.size()) + 4), S("ID3 "));
    EXPECT_EQ(BE64At(out, dff.size() + 4), 4109u);
    EXPECT_EQ(out.size(), dff.size() + 12 + 4110);
    EXPECT_EQ(out.back(), 0);
    // The form's size leaves out the 12 bytes of its ID and the size field itself, so adding them
    // gives the length of the file.
    EXPECT_EQ(BE64At(out, 4) + 12, out.size());
    MakeTagOfSize(tag, 100);
    ASSERT_EQ(tag.SaveToFile(file), 0);
    EXPECT_EQ(BE64At(FileBytes(file), 4) + 12, FileBytes(file).size());
    EXPECT_EQ(tags::StripID3v2FromFile(file), 0);
    EXPECT_EQ(FileBytes(file), dff);
}

TEST(ID3v2SaveContainers, ATagChunkThatRanPastItsContainerIsCountedWhole)
{
    const Bytes oldTag = Tag(4, 0, Frame4("TIT2", S("\x03Old title that is long")), 40);
    const Bytes body = Cat({Chunk64("FVER", B({1, 5, 0, 0})), Chunk64("DSD ", Bytes(6, 7))});
    // the FRM8 size ends in the middle of the tag chunk
    const Bytes dff = Cat({S("FRM8"), BE64(body.size() + 4 + 20), S("DSD "), body, Chunk64("ID3 ", oldTag)});
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    // The old form size counts just 20 bytes of the tag chunk, its 12-byte header and 8 bytes of
    // data. Adding only the difference in tag length to that would still end inside the chunk, so
    // the new size has to reach to the chunk's end.
    const Bytes out = SaveInto(tag, dff);
    EXPECT_EQ(BE64At(out, 4) + 12, out.size());
    rtl::TMemoryStream s;
    Fill(s, out);
    ASSERT_EQ(tag.LoadFromStream(s), 0);
    EXPECT_EQ(tag.GetUnicodeText(QStringLiteral("TIT2")), u"T");
}

TEST(ID3v2SaveContainers, ATagChunkBehindTheRiffEndIsResizedAndStaysUncounted)
{
    // a careless writer appended the chunk behind the RIFF data without counting it
    const Bytes riff = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("data", Bytes(6, 5))}));
    const Bytes wav = Cat({riff, ChunkLE("id3 ", Tag(3, 0, Frame3("TIT2", S("\x03Old")), 0))});
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("A new title that does not fit the old chunk"));
    const Bytes out = SaveInto(tag, wav);
    // The chunk was not counted before and is not counted now, so the counted part stays the same
    // down to its size field, even though the chunk behind it grows.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + int64_t(riff.size())), riff) << "the RIFF size is left as it was";
    ASSERT_GT(out.size(), riff.size() + 8);
    EXPECT_EQ(Bytes(out.begin() + int64_t(riff.size()), out.begin() + int64_t(riff.size()) + 4), S("id3 "));
    EXPECT_EQ(out.size(), riff.size() + 8 + TagChunkData(out, int64_t(riff.size()), false).size());
    rtl::TMemoryStream s;
    Fill(s, out);
    ASSERT_EQ(tag.LoadFromStream(s), 0);
    EXPECT_EQ(tag.GetUnicodeText(QStringLiteral("TIT2")), u"A new title that does not fit the old chunk");
}

TEST(ID3v2SaveContainers, LayoutsThatDoNotFitTheFileAreRefused)
{
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    // The data chunk claims 1000 bytes where 10 are left. There is no telling where the sound
    // ends, so no place for a tag can be found, and the same bytes come back.
    const Bytes cut = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), S("data"), LE32(1000), Bytes(10, 0)}));
    EXPECT_EQ(SaveInto(tag, cut, tags::ID3V2LIBRARY_ERROR_DOESNT_FIT), cut);
    // Setting the low byte of the length to 0xFF makes the header claim at least 255 bytes, more
    // than the file has.
    Bytes dsf = Dsf(0, Bytes(10, 0));
    dsf[12] = 0xFF;
    EXPECT_EQ(SaveInto(tag, dsf, tags::ID3V2LIBRARY_ERROR_DOESNT_FIT), dsf);
    // The form claims 1000 bytes and the file ends after its 16-byte start.
    const Bytes dff = Cat({S("FRM8"), BE64(1000), S("DSD ")});
    EXPECT_EQ(SaveInto(tag, dff, tags::ID3V2LIBRARY_ERROR_DOESNT_FIT), dff);
    // a RIFF form of another type is no WAV file to put a chunk into
    const Bytes avi = Riff("AVI ", ChunkLE("hdrl", Bytes(4, 1)));
    EXPECT_EQ(SaveInto(tag, avi, tags::ID3V2LIBRARY_ERROR_DOESNT_FIT), avi);
    // an AIFF file cut off in its sound data: the tag would go inside the sound
    const Bytes aiff = Cat({S("FORM"), BE32(1000), S("AIFF"), ChunkBE("COMM", AiffComm), S("SSND"), BE32(900), Bytes(20, 3)});
    EXPECT_EQ(SaveInto(tag, aiff, tags::ID3V2LIBRARY_ERROR_DOESNT_FIT), aiff);
    // nor is a FORM of another type an AIFF file
    const Bytes svx = Form("8SVX", ChunkBE("VHDR", Bytes(20, 1)));
    EXPECT_EQ(SaveInto(tag, svx, tags::ID3V2LIBRARY_ERROR), svx);
}

TEST(ID3v2SaveContainers, AWavNearFourGigabytesGetsTheSizeLimitAndStaysUnchanged)
{
    testing_support::TempDir dir;
    const QString file = dir.QFile(QStringLiteral("big.wav"));
    // The form's size would become 4294966992 + 8 + 4124 = 4294971124, which is more than the
    // 4294967295 a 32-bit field can hold. The limit has to be noticed before anything is written.
    const uint64_t size = 4294967000ULL;
    const Bytes head = Cat({S("RIFF"), LE32(uint32_t(size - 8)), S("WAVE"), ChunkLE("fmt ", PcmFmt), S("data"),
                            LE32(uint32_t(size - 12 - 24 - 8))});
    {
        // The block closes the file before the save opens it. Only the 44 header bytes are
        // written; the rest is a hole that takes hardly any disk space where the file system
        // supports it.
        rtl::TFileStream f(file, rtl::fmCreate);
        f.WriteBuffer(head.data(), int64_t(head.size()));
        f.SetSize(int64_t(size));   // sparse
    }
    tags::TID3v2Tag tag;
    TitleTag(tag, QStringLiteral("T"));
    EXPECT_EQ(tag.SaveToFile(file), tags::ID3V2LIBRARY_ERROR_SIZE_LIMIT);
    rtl::TFileStream f(file, rtl::fmOpenRead);
    EXPECT_EQ(f.Size(), int64_t(size));
    // Reading the header back is enough: it holds both size fields, and the length of the file was
    // compared just before. The samples were never written, so there is nothing else to compare.
    Bytes now(head.size());
    f.ReadBuffer(now.data(), int64_t(now.size()));
    EXPECT_EQ(now, head);
    EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("big.wav")});
}

// ---------------------------------------------------------------------------------------------
// Removing

TEST(ID3v2Strip, RemovesExactlyTheTagFromTheStartOfAnMp3)
{
    testing_support::TempDir dir;
    // The body is 4096 bytes: a frame of 12 and 4084 zeros. Padding belongs to the tag, so all
    // 4106 bytes have to go and the audio starts with its own first byte.
    const Bytes tag4106 = Cat({S("ID3"), B({3, 0, 0}), Synchsafe(4096), Frame3("TIT2", S("\x03x")), Bytes(4096 - 12, 0)});
    const QString file = WriteFile(dir, QStringLiteral("song.mp3"), Cat({tag4106, Audio(700)}));
    EXPECT_EQ(tags::StripID3v2FromFile(file), 0);
    EXPECT_EQ(FileBytes(file), Audio(700));
    EXPECT_EQ(tags::StripID3v2FromFile(file), tags::ID3V2LIBRARY_ERROR_EMPTY_TAG);
    // a version 4 footer goes with its tag
    WriteFile(dir, QStringLiteral("song.mp3"), Cat({Tag(4, 0x10, Frame4("TIT2", S("\x03x"))), S("3DI"), B({4, 0, 0x10}),
                                                    Synchsafe(12), Audio(50)}));
    // Header, 12 bytes of body and footer make 32 bytes to remove. Leaving the footer would put 10
    // stray bytes in front of the audio.
    EXPECT_EQ(tags::StripID3v2FromFile(file), 0);
    EXPECT_EQ(FileBytes(file), Audio(50));
    EXPECT_EQ(tags::StripID3v2FromFile(dir.QFile(QStringLiteral("missing.mp3"))), tags::ID3V2LIBRARY_ERROR);
}

// An ID3v2 tag size with a byte of 0x80 or more is no synchsafe number, and tells no end: masked, it claims
// the audio behind the tag (or ends short of the tag, where a writer put the size plainly). Nothing is cut by
// it: a strip and a save that would replace such a tag at the start of a file or at a DSF's end answer
// "corrupt" and leave every byte; the front says so too. A reader that skips such a tag to find its stream
// takes the masked end only where the stream's own start stands there, and writes its blocks behind the
// tag's bytes as they were; where none stands, it finds no stream and writes nothing.
TEST(ID3v2Strip, ATagSizeThatIsNoSynchsafeNumberCutsNothing)
{
    const Bytes tag = Tag(3, 0, Frame3("TIT2", S("\x03Old")), 186);   // 200 bytes of body
    auto sized = [&tag](const Bytes& Size) {
        Bytes t = tag;
        std::copy(Size.begin(), Size.end(), t.begin() + 6);
        return t;
    };
    // 500 is 00 00 03 74 in synchsafe form, and the top bit makes the last byte F4. Masked, it
    // still reads 500 and would reach 300 bytes past the 200-byte body.
    Bytes over = sized(Synchsafe(200 + 300));   // masked, 300 bytes of the audio besides
    over[9] |= 0x80;
    const Bytes plain = sized(BE32(200));       // C8: masked, 72 bytes, short of the tag
    // 200 is 00 00 01 48, so the last byte becomes C8. Here the masked value is right, which
    // separates the two rules: a cut is refused even so, while a reader may use the value if a
    // stream starts there.
    Bytes same = tag;                           // the last size byte 0x80 over what it masks to
    same[9] |= 0x80;
    // The pointer of 100 is right behind the data chunk, so the tag is where a DSF file keeps it
    // and its size field is the only thing wrong.
    auto dsf = [](const Bytes& Tail) {
        const Bytes sound = Cat({S("data"), LE64(12 + 8), Bytes(8, 6)});
        Bytes d = Dsf(28 + 52 + 20, Cat({sound, Tail}));
        for (int i = 0; i < 8; ++i) d[12 + i] = uint8_t(uint64_t(d.size()) >> (8 * i));
        return d;
    };
    // "fLaC" and STREAMINFO alone (44.1 kHz, stereo, 16 bits, 1,000 samples), then frames
    const Bytes flac = Cat({S("fLaC"), B({0x80, 0, 0, 34}), BE16(4096), BE16(4096), Bytes(6, 0), B({0x0A, 0xC4, 0x42, 0xF0}),
                            BE32(1000), Bytes(16, 0xAB), B({0xFF, 0xF8}), Bytes(40, 0x33)});
    using TAction = std::function<int(const QString&)>;
    // Each action takes a path and returns the library's code, so one table can run them all. The
    // saving ones build their own tag inside, so nothing carries over from one case to the next.
    const TAction strip = [](const QString& F) { return tags::StripID3v2FromFile(F); };
    const TAction save = [](const QString& F) {
        tags::TID3v2Tag t;
        TitleTag(t, QStringLiteral("New"));
        return t.SaveToFile(F);
    };
    const TAction front = [](const QString& F) {
        tags::TTags t;
        t.SetTag(QStringLiteral("TITLE"), QStringLiteral("New"));
        return t.SaveToFile(F, tags::ttID3v2);
    };
    // The result of loading is not looked at: in the case where no stream is found, the save that
    // follows has to refuse on its own and report it.
    const TAction flacSave = [](const QString& F) {
        tags::TFlacTag t;
        t.LoadFromFile(F);
        t.AddTag(QStringLiteral("TITLE"))->SetAsText(QStringLiteral("New"));
        return t.SaveToFile(F);
    };
    struct TCase {
        const char* Name;
        Bytes File;
        TAction Action;
        int Result;
        size_t Kept;   // on success, the bytes kept at the start (the old tag's)
    } cases[] = {
        {"strip, a size into the audio", Cat({over, Audio(700)}), strip, tags::ID3V2LIBRARY_ERROR_CORRUPT, 0},
        {"strip, a plain size", Cat({plain, Audio(700)}), strip, tags::ID3V2LIBRARY_ERROR_CORRUPT, 0},
        {"strip, a size that masks to the tag's", Cat({same, Audio(700)}), strip, tags::ID3V2LIBRARY_ERROR_CORRUPT, 0},
        {"save, a size into the audio", Cat({over, Audio(700)}), save, tags::ID3V2LIBRARY_ERROR_CORRUPT, 0},
        {"save, a plain size", Cat({plain, Audio(700)}), save, tags::ID3V2LIBRARY_ERROR_CORRUPT, 0},
        {"the front's save into a file it did not load", Cat({over, Audio(700)}), front, tags::trcCorrupt, 0},
        {"save, a DSF tag of a plain size", dsf(plain), save, tags::ID3V2LIBRARY_ERROR_CORRUPT, 0},
        {"strip, a DSF tag of a plain size", dsf(plain), strip, tags::ID3V2LIBRARY_ERROR_CORRUPT, 0},
        {"FLAC, a size into its blocks", Cat({over, flac}), flacSave, tags::FLACLIBRARY_ERROR_NOT_SUPPORTED_FORMAT, 0},
        {"FLAC, a size that masks to where it starts", Cat({same, flac}), flacSave, tags::FLACLIBRARY_SUCCESS, same.size()},
    };
    testing_support::TempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The DSF and FLAC cases get this name too, so the format has to be recognised from the
        // content and not from the extension.
        const QString file = WriteFile(dir, QStringLiteral("a.mp3"), c.File);
        EXPECT_EQ(c.Action(file), c.Result);
        const Bytes now = FileBytes(file);
        // A refusal must leave the file byte for byte as it was. The checks after this are for the
        // one case that succeeds.
        if (c.Result != 0) {
            EXPECT_EQ(now, c.File);
            continue;
        }
        // 42 is the length of the frames at the end, 2 bytes of sync and 40 of body. The first
        // comparison shows that the old tag's 210 bytes were not touched, not even its odd size
        // byte; the second shows that the audio behind the new blocks is whole.
        ASSERT_GT(now.size(), c.Kept + 42);
        EXPECT_EQ(Bytes(now.begin(), now.begin() + int64_t(c.Kept)), Bytes(c.File.begin(), c.File.begin() + int64_t(c.Kept)));
        EXPECT_EQ(Bytes(now.end() - 42, now.end()), Bytes(c.File.end() - 42, c.File.end()));
    }
}

// A container without a tag answers a strip as an MP3 without one does ("empty tag", not "no tag" from
// its remover), and keeps every byte.
TEST(ID3v2Strip, AnUntaggedContainerIsAnEmptyTagAndKeptAsItWas)
{
    const Bytes sound = Cat({S("data"), LE64(12 + 4), Bytes(4, 6)});
    // The length at offset 12 is filled in for each file, so the DSF cases have a correct layout
    // and differ only in the pointer and what lies at the end.
    auto dsf = [&](uint64_t Pointer, const Bytes& Tail) {
        Bytes d = Dsf(Pointer, Tail);
        for (int i = 0; i < 8; ++i) d[12 + i] = uint8_t(uint64_t(d.size()) >> (8 * i));
        return d;
    };
    const Bytes dffBody = Cat({Chunk64("FVER", B({1, 5, 0, 0})), Chunk64("DSD ", Bytes(6, 7))});
    const struct {
        const char* Name;
        Bytes File;
    } cases[] = {
        {"a.mp3", Audio(64)},
        {"a.wav", Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("data", Bytes(3, 9))}))},
        {"a.aiff", Form("AIFF", Cat({ChunkBE("COMM", AiffComm), ChunkBE("SSND", Bytes(3, 8))}))},
        {"a.dsf", dsf(0, sound)},
        // the pointer names bytes of the file that are no tag
        {"b.dsf", dsf(28 + 52, Cat({sound, Bytes(16, 'x')}))},
        {"a.dff", Cat({S("FRM8"), BE64(dffBody.size() + 4), S("DSD "), dffBody})},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        // The files are strips of formats that handle a missing tag in different ways inside, so
        // the name of the case is added to the message to show which one broke the common answer.
        const QString file = WriteFile(dir, QString::fromLatin1(c.Name), c.File);
        EXPECT_EQ(tags::StripID3v2FromFile(file), tags::ID3V2LIBRARY_ERROR_EMPTY_TAG) << c.Name;
        EXPECT_EQ(FileBytes(file), c.File) << c.Name;
    }
}

TEST(ID3v2Strip, ContainersLoseTheirChunkAndKeepTheRest)
{
    const Bytes fmtData = Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("data", Bytes(3, 9))});
    // The tag and one zero make 23 bytes, so the chunk has a pad byte behind it. The strip has to
    // take header, data and pad together, or a stray byte would be left at the end.
    const Bytes withTag = Riff("WAVE", Cat({fmtData, ChunkLE("id3 ", Cat({SmallTagBytes(), B({0})}))}));
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("a.wav"), withTag);
    EXPECT_EQ(tags::StripID3v2FromFile(file), 0);
    EXPECT_EQ(FileBytes(file), Riff("WAVE", fmtData));
    // Three answers for the same untagged WAV file: the general strip says "empty tag", the WAV
    // remover finds no tag, and the AIFF remover does not support the format. The strip has to
    // translate the remover's code to its own.
    EXPECT_EQ(tags::StripID3v2FromFile(file), tags::ID3V2LIBRARY_ERROR_EMPTY_TAG);
    EXPECT_EQ(tags::RemoveWAVID3v2Chunk(file), tags::ID3V2LIBRARY_ERROR_NO_TAG_FOUND);
    EXPECT_EQ(tags::RemoveAIFFID3v2Chunk(file), tags::ID3V2LIBRARY_ERROR_NOT_SUPPORTED_FORMAT);

    // A chunk appended behind the form (its writer did not count it) goes, the form's size as it was.
    const Bytes behind = Cat({Riff("WAVE", fmtData), ChunkLE("junk", Bytes(4, 0))});
    WriteFile(dir, QStringLiteral("a.wav"), Cat({behind, ChunkLE("id3 ", Cat({SmallTagBytes(), B({0})}))}));
    EXPECT_EQ(tags::RemoveWAVID3v2Chunk(file), 0);
    EXPECT_EQ(FileBytes(file), behind);

    // The tag chunk stands between two others here, so the sound chunk has to move up into its
    // place and the form's size has to shrink. The file is still called a.wav, and the strip goes
    // by its content.
    const Bytes aiff = Form("AIFC", Cat({ChunkBE("COMM", AiffComm), ChunkBE("ID3 ", Cat({SmallTagBytes(), B({1})})), ChunkBE("SSND", Bytes(3, 8))}));
    WriteFile(dir, QStringLiteral("a.wav"), aiff);
    EXPECT_EQ(tags::StripID3v2FromFile(file), 0);
    EXPECT_EQ(FileBytes(file), Form("AIFC", Cat({ChunkBE("COMM", AiffComm), ChunkBE("SSND", Bytes(3, 8))})));
}
