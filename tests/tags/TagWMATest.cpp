// WMA attributes: the value forms by type, pictures, load and save through the metadata editor, and the
// front's entries from and into them.
#include "tags/TagWMA.h"
#include "tags/Tags.h"

#include "rtl/Classes.h"
#include "rtl/Streams.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "win/kernel32/modules.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <sys/resource.h>

using namespace tags;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks how WMA attributes are held, read, edited and written, first on tags in memory, then on
// real files. The memory tests fill frames with raw bytes and compare the typed readings, the
// picture layout and the list form. The file tests share a fixture that makes a fresh WMA file
// with ffmpeg; they load it into a tag or the front, save it, and judge the result through a new
// object, ffprobe or mutagen. The result codes of a missing or failing editor library are checked
// in a separate process, since a loaded library stays with its process. This first helper turns
// integer literals into bytes.
std::vector<uint8_t> B(std::initializer_list<int> Values) { return {Values.begin(), Values.end()}; }

// Numbers are stored low byte first, and a type with no integer form reads as 0. The second half
// sets values through the frame's own setters and looks at the bytes they leave.
TEST(WMAFrame, TextAndIntegerByType)
{
    struct Case {
        WMT_ATTR_DATATYPE Type;
        std::vector<uint8_t> Value;
        const char* Text;
        int64_t Integer;
    };
    // Texts are 16-bit units, so the eight bytes of the first string are the units A, 0, B, 0 and
    // read as "AB"; three bytes hold one whole unit and the odd byte is dropped. In the GUID the
    // first three groups are byte-swapped, E3 68 CC 15 reading as 15CC68E3, while the last eight
    // bytes keep their order.
    const Case cases[] = {
        {WMT_TYPE_DWORD, B({0x78, 0x56, 0x34, 0x12}), "305419896", 0x12345678},
        {WMT_TYPE_DWORD, B({0xFF, 0xFF, 0xFF, 0xFF}), "4294967295", 0xFFFFFFFF}, // zero-extended
        {WMT_TYPE_STRING, B({'A', 0, 0, 0, 'B', 0, 0, 0}), "AB", 0},             // every 0 unit skipped
        {WMT_TYPE_STRING, B({'A', 0, 'B'}), "A", 0},                             // half a unit at the end
        {WMT_TYPE_BINARY, B({1, 2, 3}), "0", 0},
        {WMT_TYPE_BOOL, B({1, 0, 0, 0}), "1", 1},
        {WMT_TYPE_QWORD, B({0, 0, 0, 0, 1, 0, 0, 0}), "4294967296", 0x100000000},
        {WMT_TYPE_WORD, B({0x34, 0x12}), "4660", 0x1234},
        {WMT_TYPE_GUID, B({0xE3, 0x68, 0xCC, 0x15, 0xCC, 0x27, 0xCD, 0x4E, 0xB2, 0x22, 0x3F, 0x5D, 0x02, 0xD8, 0x0B, 0xD5}),
         "{15CC68E3-27CC-4ECD-B222-3F5D02D80BD5}", 0},
    };
    TWMATag tag;
    for (const Case& c : cases) {
        TWMATagFrame* f = tag.AddFrame(u"X"_s);
        f->Format = c.Type;
        f->Stream = c.Value;
        EXPECT_EQ(f->GetAsText(), QString::fromLatin1(c.Text)) << c.Text;
        EXPECT_EQ(f->GetAsInteger(), c.Integer) << c.Text;
    }
    TWMATagFrame* f = tag.AddFrame(u"Y"_s);
    // A number too wide for the type keeps its low part: 0x7788 remains of the value, stored as 88
    // 77.
    ASSERT_TRUE(f->SetAsInteger(0x1122334455667788, WMT_TYPE_WORD));
    EXPECT_EQ(f->Stream, B({0x88, 0x77}));
    // A type that cannot hold an integer is refused. The refusal empties the value but leaves the
    // earlier format in place, so a caller that gets false has lost the old bytes.
    EXPECT_FALSE(f->SetAsInteger(5, WMT_TYPE_GUID));
    EXPECT_TRUE(f->Stream.empty());
    EXPECT_EQ(f->Format, WMT_TYPE_WORD);
    // An empty text is still stored as its closing zero unit, two bytes, and not as an empty
    // value.
    ASSERT_TRUE(f->SetAsText(QString()));
    EXPECT_EQ(f->Stream, B({0, 0}));
}

// Writing keeps a pair whose value is blank, while reading drops it, so three entries go in and
// two come out.
TEST(WMAFrame, ListFormRoundTripsAndSkipsEmptyPairs)
{
    TWMATag tag;
    TWMATagFrame* f = tag.AddFrame(u"WM/TIPL"_s);
    rtl::TStringList in;
    in.Add(u"producer=Someone"_s);
    in.Add(u"mixer= "_s);
    in.Add(u"engineer=Other"_s);
    ASSERT_TRUE(f->SetAsList(in));
    // Each name and each value takes its characters plus one closing unit. The three pairs need
    // 17, 8 and 15 units, 40 in all, which makes 80 bytes; the blank mixer value is counted here.
    EXPECT_EQ(f->Stream.size(), 2u * (8 + 1 + 7 + 1 + 5 + 1 + 1 + 1 + 8 + 1 + 5 + 1));
    // "producer" fills units 0 to 7, so the unit that parts name from value starts at byte 16. It
    // is one 16-bit unit holding both the carriage return and the line feed, not two characters.
    EXPECT_EQ(f->Stream[16], 0x0D);
    EXPECT_EQ(f->Stream[17], 0x0A);
    rtl::TStringList out;
    ASSERT_TRUE(f->GetAsList(out));
    ASSERT_EQ(out.Count(), 2);
    EXPECT_EQ(out[0], u"producer=Someone"_s);
    EXPECT_EQ(out[1], u"engineer=Other"_s);

    // The same bytes held as another type are no list, and leave none behind.
    for (const WMT_ATTR_DATATYPE type : {WMT_TYPE_BINARY, WMT_TYPE_DWORD}) {
        f->Format = type;
        EXPECT_FALSE(f->GetAsList(out)) << type;
        EXPECT_EQ(out.Count(), 0) << type;
    }
}

TEST(WMATag, BitRateIsInKbitOf1000RoundedHalfToEvenAndDurationInMilliseconds)
{
    // The ties show the rounding: 2500 is 2.5 and goes down to the even 2, 3500 is 3.5 and goes up
    // to 4. 131072 gives 131, where a division by 1024 would give 128.
    const std::pair<uint32_t, int> rates[] = {{128000, 128}, {1500, 2}, {2500, 2}, {3500, 4}, {131072, 131}, {128501, 129}, {0, 0}};
    for (auto [bits, kbit] : rates) {
        TWMATag tag;
        tag.AddFrame(u"Bitrate"_s)->SetAsInteger(bits, WMT_TYPE_DWORD);
        EXPECT_EQ(tag.GetBitRate(), kbit) << bits;
    }
    TWMATag tag;
    // One millisecond is 10,000 units of 100 ns, so 2,345,670,000 becomes 234,567.
    tag.AddFrame(u"Duration"_s)->SetAsInteger(2'345'670'000, WMT_TYPE_QWORD); // 234.567 s in 100 ns
    EXPECT_EQ(tag.GetDuration(), 234567);
    // An attribute that is present but holds 0 reads as false, so presence alone does not make a
    // property true.
    tag.AddFrame(u"WM/ContainerFormat"_s)->SetAsInteger(0, WMT_TYPE_DWORD);
    EXPECT_FALSE(tag.GetContainerFormat());
}

// Each property reads its own attribute: set alone, only that property answers.
TEST(WMATag, EveryPropertyReadsItsAttribute)
{
    struct Case {
        const char16_t* Name;
        std::function<int64_t(const TWMATag&)> Property;
    };
    // A property added to the tag class needs its row here: the name it is stored under beside the
    // getter that reads it. The casts bring the boolean getters to one common return type.
    const Case cases[] = {
        {u"Seekable", [](const TWMATag& T) { return int64_t(T.GetSeekable()); }},
        {u"Stridable", [](const TWMATag& T) { return int64_t(T.GetStridable()); }},
        {u"Broadcast", [](const TWMATag& T) { return int64_t(T.GetBroadcast()); }},
        {u"Is_Protected", [](const TWMATag& T) { return int64_t(T.GetIsProtected()); }},
        {u"Is_Trusted", [](const TWMATag& T) { return int64_t(T.GetIsTrusted()); }},
        {u"HasAudio", [](const TWMATag& T) { return int64_t(T.GetHasAudio()); }},
        {u"HasImage", [](const TWMATag& T) { return int64_t(T.GetHasImage()); }},
        {u"HasScript", [](const TWMATag& T) { return int64_t(T.GetHasScript()); }},
        {u"HasVideo", [](const TWMATag& T) { return int64_t(T.GetHasVideo()); }},
        {u"CurrentBitrate", [](const TWMATag& T) { return T.GetCurrentBitrate(); }},
        {u"OptimalBitrate", [](const TWMATag& T) { return T.GetOptimalBitrate(); }},
        {u"HasAttachedImages", [](const TWMATag& T) { return int64_t(T.GetHasAttachedImages()); }},
        {u"Can_Skip_Backward", [](const TWMATag& T) { return int64_t(T.GetCanSkipBackward()); }},
        {u"Can_Skip_Forward", [](const TWMATag& T) { return int64_t(T.GetCanSkipForward()); }},
        {u"NumberOfFrames", [](const TWMATag& T) { return T.GetNumberOfFrames(); }},
        {u"HasArbitraryDataStream", [](const TWMATag& T) { return int64_t(T.GetHasArbitraryDataStream()); }},
        {u"HasFileTransferStream", [](const TWMATag& T) { return int64_t(T.GetHasFileTransferStream()); }},
        {u"WM/ContainerFormat", [](const TWMATag& T) { return int64_t(T.GetContainerFormat()); }},
    };
    // A new tag for each owner means that one attribute is present at a time. Reading it through
    // every getter then catches a getter bound to a neighbour's name, which setting all the
    // attributes together would hide.
    for (const Case& owner : cases) {
        TWMATag tag;
        // Booleans are true above 0; the two bit rates give their value.
        tag.AddFrame(String::fromUtf16(owner.Name))->SetAsInteger(777, WMT_TYPE_DWORD);
        for (const Case& c : cases) {
            // Three rows hand the number back unchanged, the two bit rates and NumberOfFrames, so
            // they expect 777 where the others expect 1. Owner and reader are matched by address,
            // which works because both loops take references into the same array.
            const bool bitrate = QStringView(c.Name).endsWith(u"Bitrate") || QStringView(c.Name) == u"NumberOfFrames";
            EXPECT_EQ(c.Property(tag), &c == &owner ? (bitrate ? 777 : 1) : 0)
                << QString::fromUtf16(owner.Name).toStdString() << " set, " << QString::fromUtf16(c.Name).toStdString() << " read";
        }
    }
    TWMATag tag;
    // A text attribute that is missing reads as empty text.
    EXPECT_EQ(tag.GetSignatureName(), u""_s);
    tag.AddFrame(u"Signature_Name"_s)->SetAsText(u"Signer"_s);
    EXPECT_EQ(tag.GetSignatureName(), u"Signer"_s);
}

TEST(WMATag, TheNinetyAttributeNamesAndTheNameMaps)
{
    // Fixed positions are sampled at the start, the middle and the end, so a name inserted or lost
    // in between shifts at least one of them.
    EXPECT_EQ(QString::fromUtf16(WMAttributeNames[0]), u"Duration"_s);
    EXPECT_EQ(QString::fromUtf16(WMAttributeNames[20]), u"WM/ContainerFormat"_s);
    EXPECT_EQ(QString::fromUtf16(WMAttributeNames[40]), u"WM/Picture"_s);
    EXPECT_EQ(QString::fromUtf16(WMAttributeNames[89]), u"WM/TMCL"_s);
    QStringList names;
    for (const char16_t* n : WMAttributeNames) names << QString::fromUtf16(n);
    EXPECT_EQ(names.size(), 90);
    // The count staying at 90 after duplicates are removed proves that no name occurs twice.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 90);
    const QStringList mapped = tags::WMAAttributesOfNameMaps();
    // Without a lower bound an empty list would pass the loop below without checking anything.
    EXPECT_GT(mapped.size(), 50);
    // A name used by the maps but absent from the table would be an attribute the table does not
    // know, so each one is looked up.
    for (const QString& n : mapped) EXPECT_TRUE(names.contains(n)) << n.toStdString();
}

// The value is a packed header of 29 bytes followed by the MIME type, the description and the
// picture data.
TEST(WMATag, PictureLayoutAndReadBack)
{
    TWMATag tag;
    rtl::TMemoryStream data;
    const char bytes[] = "PNGDATA";
    data.WriteBuffer(bytes, 7);
    const int index = tag.AddCoverArtFrame(data, u"a/bc"_s, 3, QString());
    ASSERT_EQ(index, 0);
    const auto& v = tag.Frames[0]->Stream;
    // The header is an 8-byte pointer, the kind byte at 8, a pointer at 9, a 4-byte length at 17
    // and a pointer at 21. Then come "a/bc" with its zero unit in 10 bytes, the empty description
    // in 2 and the data in 7, together 48.
    ASSERT_EQ(v.size(), 29u + 10 + 2 + 7);
    uint64_t mime, desc, pic;
    // The pointers at 9 and 21 are not aligned, so they are copied out and not read through a
    // cast.
    std::memcpy(&mime, &v[0], 8);
    std::memcpy(&desc, &v[9], 8);
    std::memcpy(&pic, &v[21], 8);
    // The pointers are real addresses inside this frame's own buffer, with the MIME type directly
    // behind the header. They hold only as long as that buffer is neither moved nor replaced.
    EXPECT_EQ(mime, uint64_t(uintptr_t(v.data() + 29)));
    EXPECT_EQ(desc - mime, 10u);
    EXPECT_EQ(pic - desc, 2u);
    EXPECT_EQ(v[8], 3);

    rtl::TMemoryStream out;
    QString type, description;
    uint8_t kind = 0;
    ASSERT_TRUE(tag.GetCoverArtFromFrame(0, out, type, kind, description));
    EXPECT_EQ(type, u"a/bc"_s);
    EXPECT_EQ(kind, 3);
    ASSERT_EQ(out.Size(), 7);
    char back[7];
    out.ReadBuffer(back, 7);
    EXPECT_EQ(std::memcmp(back, bytes, 7), 0);

    // A data length beyond the value is refused, not read past the buffer.
    tag.Frames[0]->Stream[17] = 0xFF;
    rtl::TMemoryStream none;
    // Byte 17 is the low byte of the data length, so the 7 has become 255 while only 7 bytes
    // follow.
    EXPECT_FALSE(tag.GetCoverArtFromFrame(0, none, type, kind, description));
    EXPECT_FALSE(tag.GetCoverArtFromFrame(1, none, type, kind, description));
}

// A stream whose reads fail, as a file on a failing disk does.
class TFailingStream : public rtl::TMemoryStream {
public:
    // Only reading is replaced, so a test can still fill the stream with WriteBuffer before
    // handing it over. The using line below keeps the base class's other Read overloads visible,
    // which this override would otherwise hide.
    int64_t Read(void*, int64_t) override { throw rtl::EReadError(u"read failed"_s); }
    using rtl::TMemoryStream::Read;
};

// Indexes out of range, an empty picture, a picture that cannot be read and a value cut inside a text.
TEST(WMATag, PictureEdges)
{
    TWMATag tag;
    rtl::TMemoryStream out;
    QString mime, description;
    uint8_t type = 0;
    rtl::TMemoryStream empty;
    // A picture without data is accepted as a frame of its own and reads back with size 0 and its
    // description intact.
    ASSERT_EQ(tag.AddCoverArtFrame(empty, u"image/png"_s, 3, u"none"_s), 0);
    ASSERT_TRUE(tag.GetCoverArtFromFrame(0, out, mime, type, description));
    EXPECT_EQ(out.Size(), 0);
    EXPECT_EQ(description, u"none"_s);
    // The setter also takes a null stream for an existing frame and reports success.
    EXPECT_TRUE(tag.SetCoverArtFrame(0, nullptr, u"image/png"_s, 3, u"again"_s));
    TFailingStream failing;
    failing.WriteBuffer("PNGDATA", 7);
    // The read error does not reach the caller as an exception; it becomes index -1. The count
    // below shows that no half-made frame stays in the tag.
    EXPECT_EQ(tag.AddCoverArtFrame(failing, u"image/png"_s, 3, QString()), -1);
    EXPECT_EQ(tag.Count(), 1);
    // The place just behind the last frame, after a frame before it went, is out of range like any other.
    ASSERT_EQ(tag.AddCoverArtFrame(empty, u"image/png"_s, 3, u"second"_s), 1);
    ASSERT_TRUE(tag.DeleteFrame(0));
    for (int index : {-1, 1}) {
        EXPECT_FALSE(tag.SetCoverArtFrame(index, &empty, u"image/png"_s, 3, QString())) << index;
        EXPECT_FALSE(tag.GetCoverArtFromFrame(index, out, mime, type, description)) << index;
    }
    // The description runs to the value's end with half a unit over: no text, no picture.
    std::vector<uint8_t> cut(29, 0);
    for (int b : {int('a'), 0, 0, 0, int('b')}) cut.push_back(uint8_t(b));
    tag.Frames[0]->Stream = std::vector<uint8_t>(cut.begin(), cut.end());   // no room beyond its end
    EXPECT_FALSE(tag.GetCoverArtFromFrame(0, out, mime, type, description));
}

// Gives each test its own one-second WMA file in its own temporary directory, so a test may change
// or damage the file without touching another.
class WMAFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        TW_REQUIRE_TOOL("ffmpeg");
        File = Dir.QFile(u"a.wma"_s);
        auto r = testing_support::RunProgram(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"sine=duration=1"_s, u"-metadata"_s, u"title=Old"_s, u"-metadata"_s, u"WM/SharedUserRating=x"_s, File});
        // A fatal failure in SetUp keeps the test body from running, so no test works on a file
        // that was not made.
        ASSERT_TRUE(r.Ok()) << r.Describe();
    }
    testing_support::TempDir Dir;
    QString File;
};

// Follows one file through a load, an edit, a save and two further loads, then strips it. Each
// reload uses a separate tag object, so what is checked comes from the file and not from the
// memory of the tag that saved it.
TEST_F(WMAFile, LoadSaveAndReloadThroughTheEditor)
{
    TWMATag tag;
    ASSERT_EQ(tag.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
    EXPECT_TRUE(tag.Loaded);
    // The name is found whatever its case: the same fixture title is read as "Title" in a later
    // test.
    EXPECT_EQ(tag.ReadFrameByNameAsText(u"title"_s), u"Old"_s);
    // The encoded length need not be exactly one second, hence the margin of 150 ms.
    EXPECT_NEAR(double(tag.GetDuration()), 1000, 150);
    EXPECT_TRUE(tag.GetHasAudio());
    EXPECT_TRUE(tag.CodecInfo().startsWith(u"Windows Media Audio"_s)) << tag.CodecInfo().toStdString();

    // A picture over 64 KB held before the title: the title is written, the picture after it.
    std::vector<char> big(100000, 'p');
    rtl::TMemoryStream picture;
    picture.WriteBuffer(big.data(), int64_t(big.size()));
    tag.DeleteAllFrames();
    ASSERT_EQ(tag.AddCoverArtFrame(picture, u"image/jpeg"_s, 3, u"cover"_s), 0);
    tag.SetTextFrameText(u"Title"_s, u"New"_s);
    tag.AddFrame(u"WM/TrackNumber"_s)->SetAsInteger(4, WMT_TYPE_DWORD);
    tag.AddFrame(u"WM/SharedUserRating"_s)->SetAsInteger(255, WMT_TYPE_DWORD);
    // With this flag the tag works on a scale up to 255 while the file holds one up to 99. The 255
    // set above is written as 99, which a tag without the flag reads as 99 and one with it as 255.
    tag.NormalizeRatingTo255 = true;
    ASSERT_EQ(tag.SaveToFile(File), WMATAGLIBRARY_SUCCESS);
    EXPECT_EQ(tag.ReadAsInteger(u"WM/SharedUserRating"_s), 255); // the held value stays

    TWMATag plain;
    ASSERT_EQ(plain.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
    EXPECT_EQ(plain.ReadFrameByNameAsText(u"Title"_s), u"New"_s);
    EXPECT_EQ(plain.ReadAsInteger(u"WM/TrackNumber"_s), 4);
    EXPECT_EQ(plain.ReadAsInteger(u"WM/SharedUserRating"_s), 99);
    // The picture is looked up by name because its place among the loaded attributes is not
    // promised. The assertion after the loop guards the index, since -1 means none was found.
    int at = -1;
    for (int i = 0; i < plain.Count(); ++i)
        if (plain.Frames[size_t(i)]->Name == u"WM/Picture"_s) at = i;
    ASSERT_GE(at, 0);
    rtl::TMemoryStream out;
    QString mime, description;
    uint8_t type = 0;
    ASSERT_TRUE(plain.GetCoverArtFromFrame(at, out, mime, type, description));
    EXPECT_EQ(mime, u"image/jpeg"_s);
    EXPECT_EQ(description, u"cover"_s);
    EXPECT_EQ(out.Size(), int64_t(big.size()));

    TWMATag scaled;
    scaled.NormalizeRatingTo255 = true;
    ASSERT_EQ(scaled.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
    EXPECT_EQ(scaled.ReadAsInteger(u"WM/SharedUserRating"_s), 255);

    // Stripping: a cleared tag saved leaves only what the file itself gives.
    scaled.DeleteAllFrames();
    // Saving replaces the file's attributes and does not merge with them, so an empty tag removes
    // the title and the track number. After that a missing text reads as empty and a missing
    // number as 0.
    ASSERT_EQ(scaled.SaveToFile(File), WMATAGLIBRARY_SUCCESS);
    ASSERT_EQ(scaled.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
    EXPECT_TRUE(scaled.ReadFrameByNameAsText(u"Title"_s).isEmpty());
    EXPECT_EQ(scaled.ReadAsInteger(u"WM/TrackNumber"_s), 0);
}

// A picture that describes a stream keeps its place in the file it was read from; saved into another
// file, whose streams are its own, only the file's pictures go.
TEST_F(WMAFile, APictureOfAStreamStaysInItsOwnFile)
{
    // Lists the pictures of a file as "description@stream:size", for example "front@0:18", so one
    // comparison covers order, stream and length. It uses EXPECT because a fatal gtest assertion
    // needs a function that returns nothing.
    auto pictures = [](const QString& File) {
        TWMATag tag;
        EXPECT_EQ(tag.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
        QStringList found;
        for (int i = 0; i < tag.Count(); ++i) {
            if (tag.Frames[size_t(i)]->Name != u"WM/Picture"_s) continue;
            rtl::TMemoryStream out;
            QString mime, description;
            uint8_t type = 0;
            EXPECT_TRUE(tag.GetCoverArtFromFrame(i, out, mime, type, description));
            found << description + u'@' + QString::number(tag.Frames[size_t(i)]->StreamNumber) + u':' +
                         QString::number(out.Size());
        }
        return found;
    };
    const QString other = Dir.QFile(u"other.wma"_s);
    // The copy is taken before any picture is added, so every picture found in it later came from
    // a save.
    ASSERT_TRUE(QFile::copy(File, other));
    TWMATag tag;
    ASSERT_EQ(tag.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
    rtl::TMemoryStream picture;
    // The length is given because the bytes are data: 18 leaves out the literal's closing zero.
    picture.WriteBuffer("\x89PNG-of-the-stream", 18);
    tag.AddCoverArtFrame(picture, u"image/png"_s, 3, u"front"_s);
    // The stream number is set on the frame after it was added. The picture before it stays at 0
    // and so belongs to no single stream.
    tag.Frames[size_t(tag.AddCoverArtFrame(picture, u"image/png"_s, 3, u"stream"_s))]->StreamNumber = 1;
    ASSERT_EQ(tag.SaveToFile(File), WMATAGLIBRARY_SUCCESS);
    EXPECT_EQ(pictures(File), (QStringList{u"front@0:18"_s, u"stream@1:18"_s}));

    // One loaded tag is saved to the other file first and then to its own. The last check proves
    // that the first save left the stream's picture in the tag and did not change which file the
    // tag belongs to.
    TWMATag loaded;
    ASSERT_EQ(loaded.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
    ASSERT_EQ(loaded.SaveToFile(other), WMATAGLIBRARY_SUCCESS);
    EXPECT_EQ(pictures(other), QStringList{u"front@0:18"_s});
    ASSERT_EQ(loaded.SaveToFile(File), WMATAGLIBRARY_SUCCESS);
    EXPECT_EQ(pictures(File), (QStringList{u"front@0:18"_s, u"stream@1:18"_s}));
}

// Besides the codes, this checks that a refused save changes no byte and creates no file.
TEST_F(WMAFile, ResultCodes)
{
    TWMATag tag;
    EXPECT_EQ(tag.LoadFromFile(Dir.QFile(u"missing.wma"_s)), WMATAGLIBRARY_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(tag.FileSize(), -1);
    // A save needs an existing file. The directory listing further down has no missing.wma, so the
    // attempt did not create one.
    EXPECT_EQ(tag.SaveToFile(Dir.QFile(u"missing.wma"_s)), WMATAGLIBRARY_ERROR_FILE_NOT_FOUND);
    // Not an ASF file: the editor opens nothing, the count fails and the save cannot flush.
    const QString text = Dir.QFile(u"text.wma"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(200, 'x'));
    f.close();
    EXPECT_EQ(tag.LoadFromFile(text), WMATAGLIBRARY_ERROR_ATTRIBUTE_COUNT_FAILED);
    EXPECT_EQ(tag.SaveToFile(text), WMATAGLIBRARY_ERROR);   // the editor's Flush fails
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(200, 'x'));
    f.close();
    // Hidden files are listed too, so a working copy left behind under a dotted name would be
    // noticed.
    EXPECT_EQ(QDir(Dir.QPath()).entryList(QDir::Files | QDir::Hidden), (QStringList{u"a.wma"_s, u"text.wma"_s}));
    // An ASF file whose header object claims more than the file holds is damaged: refused, and left as it was.
    QByteArray damaged = testing_support::ReadFileBytes(File);
    const quint64 claimed = quint64(damaged.size()) + 1000;
    // An ASF object starts with a 16-byte GUID followed by its size as 8 bytes, low byte first.
    // Bytes 16 to 23 are therefore the header object's size, now 1000 more than the whole file.
    for (int i = 0; i < 8; ++i) damaged[16 + i] = char(claimed >> (8 * i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(damaged);
    f.close();
    EXPECT_EQ(tag.LoadFromFile(text), WMATAGLIBRARY_ERROR_CORRUPT);
    // The save gives the same code as the load, so the damage is found before writing; the
    // comparison below confirms the bytes.
    EXPECT_EQ(tag.SaveToFile(text), WMATAGLIBRARY_ERROR_CORRUPT);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), damaged);
}

// The editor's Flush fails after a good Open (writes past 4 KB fail as on a full disk; the new title
// makes the header longer than that, so its room is made before the write fails): the file stays byte
// for byte, and nothing is left beside it.
TEST_F(WMAFile, AFailedFlushLeavesTheFileAsItWas)
{
    TWMATag tag;
    ASSERT_EQ(tag.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
    // 3000 characters take 6000 bytes as 16-bit units, which alone is more than the 4096 bytes
    // allowed below.
    tag.SetTextFrameText(u"Title"_s, QString(3000, u'n'));
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    ASSERT_GT(before.size(), 4096);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
    // again afterwards.
    small.rlim_cur = 4096;
    // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write returns an error instead, and the editor can report it.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int saved = tag.SaveToFile(File);
    // The limit and the signal are put back before the result is checked. Otherwise the test's own
    // output and the tests that follow would run under the 4 KB limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(saved, WMATAGLIBRARY_ERROR);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    EXPECT_EQ(QDir(Dir.QPath()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.wma"_s});
    TWMATag back;
    ASSERT_EQ(back.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
    EXPECT_EQ(back.ReadFrameByNameAsText(u"Title"_s), u"Old"_s);
}

// The codes of a missing library, a failed editor, no header interface and a failed count, with the
// calls the unit made: a library is loaded once per process, so this runs in a fresh one.
std::string EditorCodes()
{
    std::string wrong;
    auto check = [&](const std::string& What, const std::string& Got, const std::string& Want) {
        if (Got != Want) wrong += What + ": " + Got + " instead of " + Want + "\n";
    };
    testing_support::TempDir dir;
    const QString file = dir.QFile(u"a.wma"_s);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return "no file";
    f.close();

    TWMATag tag;
    // This comes before the fake is registered, because once a library has been loaded the missing
    // one could no longer be tried. The later cases show that the failed attempt is not
    // remembered.
    TwWithholdModule(u"wmvcore.dll", TRUE);
    check("load without a library", std::to_string(tag.LoadFromFile(file)), "2");
    check("save without a library", std::to_string(tag.SaveToFile(file)), "2");
    TwWithholdModule(u"wmvcore.dll", FALSE);

    void* fake = dlopen(TW_FAKE_WMVCORE, RTLD_NOW);
    // The loader's message is returned as the result, so a fake that cannot be loaded counts as a
    // failure.
    if (!fake) return dlerror();
    auto failAt = reinterpret_cast<void (*)(const char*)>(dlsym(fake, "FakeEditorFailAt"));
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(fake, "FakeEditorCalls"));
    TwRegisterModule(u"wmvcore.dll", dlsym(fake, "WMCreateEditor"));
    // Each row names the failing step, the codes expected and the calls in order. A load opens the
    // file before it queries the header interface, a save queries first. A failed count ends a
    // load with 5, but a save goes on without deleting and still succeeds. In each row what was
    // obtained is given back, the header interface before the editor.
    struct Case {
        const char* Failing;
        int Load;
        const char* LoadCalls;
        int Save;
        const char* SaveCalls;
    } cases[] = {
        {"create", 3, "create", 3, "create"},
        {"create-null", 3, "create", 3, "create"},
        {"query", 4, "create open query close release", 4, "create query close release"},
        {"query-null", 4, "create open query close release", 4, "create query close release"},
        {"count", 5, "create open query count info-release close release", 0,
         "create query open count add flush info-release close release"},
        {"flush", 0, "create open query count codec info-release close release", 0xFFFF,
         "create query open count delete add flush info-release close release"},
    };
    for (const Case& c : cases) {
        failAt(c.Failing);
        // Each case saves the one attribute the fake served.
        tag.DeleteAllFrames();
        tag.AddFrame(u"Title"_s)->SetAsText(u"Fake"_s);
        check(std::string(c.Failing) + " load", std::to_string(tag.LoadFromFile(file)), std::to_string(c.Load));
        check(std::string(c.Failing) + " load calls", calls(), c.LoadCalls);
        // The load may have replaced the frames or left none, depending on the failing step.
        // Setting the single title again makes each save that gets that far log exactly one add.
        tag.DeleteAllFrames();
        tag.AddFrame(u"Title"_s)->SetAsText(u"Fake"_s);
        check(std::string(c.Failing) + " save", std::to_string(tag.SaveToFile(file)), std::to_string(c.Save));
        check(std::string(c.Failing) + " save calls", calls(), c.SaveCalls);
    }
    failAt("");
    check("good load", std::to_string(tag.LoadFromFile(file)), "0");
    check("good load title", tag.ReadFrameByNameAsText(u"Title"_s).toStdString(), "Fake");
    // Reading the call log also empties it. The good load's calls are discarded here so that the
    // empty log expected at the end covers just the two attempts without an entry point.
    calls();
    // A library without the entry point: a load finds no editor to make (1), a save cannot make one (3).
    TwHideExport(static_cast<HMODULE>(fake), "WMCreateEditor", TRUE);
    check("load without an entry point", std::to_string(tag.LoadFromFile(file)), "1");
    check("save without an entry point", std::to_string(tag.SaveToFile(file)), "3");
    check("calls without an entry point", calls(), "");
    return wrong;
}

TEST(WMAEditorLibraryDeathTest, CodesOfAMissingOrFailingEditor)
{
    // The threadsafe style starts the test program anew for the child, where a plain fork would
    // inherit whatever library this process had already loaded. _Exit ends the child without
    // running exit handlers, so the message is flushed before it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string wrong = EditorCodes();
            std::fputs(wrong.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The 8-byte PNG signature and the start of a header chunk, 16 bytes without the closing zero. It
// is no complete image, but enough for the front to recognise the format.
const char Png[] = "\x89PNG\r\n\x1a\n0000IHDR";

// Returns the first frame with this exact name at or after From, or -1. Passing the previous hit
// plus one finds a repeated name or proves that there is none.
int FindFrame(const TWMATag& Tag, const QString& Name, int From = 0)
{
    for (int i = From; i < Tag.Count(); ++i)
        if (Tag.Frames[size_t(i)]->Name == Name) return i;
    return -1;
}


// Attributes are written with the plain tag class and read through the front, so the front's
// reading is tested apart from its writing.
TEST_F(WMAFile, FrontEntriesFromAttributes)
{
    {
        TWMATag tag;
        ASSERT_EQ(tag.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
        tag.DeleteAllFrames();
        // WM/Track counts from 0, so on its own this would mean track 1. The expected "9" and the
        // single TRACKNUMBER entry show that it is passed over, not added as a second value.
        tag.AddFrame(u"WM/Track"_s)->SetAsInteger(0, WMT_TYPE_DWORD);
        tag.AddFrame(u"WM/TrackNumber"_s)->SetAsText(u"9/12"_s);   // what other programs write wins
        // A number and total in one text are split at the slash: "2/3" gives DISCNUMBER 2 and
        // TOTALDISCS 3.
        tag.AddFrame(u"WM/PartOfSet"_s)->SetAsText(u"2/3"_s);
        tag.AddFrame(u"WM/Composer"_s)->SetAsText(u"C1"_s);
        tag.AddFrame(u"WM/Composer"_s)->SetAsText(u"C2"_s);
        rtl::TStringList list;
        list.Add(u"producer=Ann"_s);
        list.Add(u"mixer=Bob"_s);
        tag.AddFrame(u"WM/TIPL"_s)->SetAsList(list);
        rtl::TMemoryStream png;
        png.WriteBuffer(Png, sizeof Png - 1);
        tag.AddCoverArtFrame(png, u"image/png"_s, 4, u"back"_s);
        ASSERT_EQ(tag.SaveToFile(File), WMATAGLIBRARY_SUCCESS);
    }
    tags::TTags front;
    front.Add(u"TOTALDISCS"_s)->Value = u"7"_s;   // an older total gives way
    front.AddCoverArt(u"old"_s);
    front.LoadWMATags();   // nothing loaded yet: nothing changes but the flag
    EXPECT_EQ(front.CoverArtCount(), 1);
    // Loading replaces what the front held: the total of 7 becomes 3, and the cover named "old" is
    // gone, leaving only the file's picture.
    ASSERT_EQ(front.LoadFromFile(File), 0);
    EXPECT_EQ(front.GetTag(u"TRACKNUMBER"_s), u"9"_s);
    EXPECT_EQ(front.GetTag(u"TOTALTRACKS"_s), u"12"_s);
    EXPECT_EQ(front.TypeCount(u"TRACKNUMBER"_s), 1);
    EXPECT_EQ(front.GetTag(u"DISCNUMBER"_s), u"2"_s);
    EXPECT_EQ(front.GetTag(u"TOTALDISCS"_s), u"3"_s);
    EXPECT_EQ(front.TypeCount(u"TOTALDISCS"_s), 1);
    EXPECT_EQ(front.TypeCount(u"COMPOSER"_s), 2);
    // The list arrives as one entry with a pair on each line. Carriage returns are removed so that
    // the comparison does not depend on the kind of line break.
    EXPECT_EQ(front.GetTag(u"TIPL"_s).remove(u'\r').trimmed(), u"producer=Ann\nmixer=Bob"_s);
    EXPECT_EQ(front.GetTag(u"TITLE"_s), QString());
    ASSERT_EQ(front.CoverArtCount(), 1);
    const tags::TCoverArt& cover = *front.CoverArts[0];
    EXPECT_EQ(cover.Name, u"Cover art 1"_s);
    EXPECT_EQ(cover.MIMEType, u"image/png"_s);
    EXPECT_EQ(cover.CoverType, 4u);
    EXPECT_EQ(cover.Description, u"back"_s);
    EXPECT_EQ(cover.PictureFormat, tags::tpfPNG);
    EXPECT_EQ(cover.Stream->Size(), int64_t(sizeof Png - 1));
}

TEST_F(WMAFile, FrontSavesTypedNumbersListsAndPictures)
{
    struct Case {
        const char16_t* Track;
        const char16_t* Total;
        const char16_t* Track0;        // WM/Track, counted from 0
        const char16_t* TrackNumber;   // WM/TrackNumber
    };
    // Track 5 of 9 is stored twice, as the zero-based 4 and as the text "5/9". A track that is no
    // number gives 0 in the first and keeps its text in the second, with no slash when there is no
    // total.
    const Case cases[] = {{u"5", u"9", u"4", u"5/9"}, {u"x", u"", u"0", u"x"}};
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {   // a reload and save keeps one list
            tags::TTags front;
            ASSERT_EQ(front.LoadFromFile(File), 0);
            front.DeleteAllTags();
            front.DeleteAllCoverArts();
            front.Add(u"TRACKNUMBER"_s)->Value = String::fromUtf16(c.Track);
            if (*c.Total) front.Add(u"TOTALTRACKS"_s)->Value = String::fromUtf16(c.Total);
            front.Add(u"DISC"_s)->Value = u"1"_s;
            front.Add(u"TOTALDISCS"_s)->Value = u"2"_s;
            // The two spellings are the same field, so both values go into WM/Composer as separate
            // attributes, in the order they were added.
            front.Add(u"composer"_s)->Value = u"A"_s;
            front.Add(u"COMPOSER"_s)->Value = u"B"_s;
            front.Add(u"TIPL"_s)->Value = u"producer=Ann"_s;
            // A field that has no WMA attribute is left out without making the save fail.
            front.Add(u"NOSUCHFIELD"_s)->Value = u"dropped"_s;
            tags::TCoverArt* cover = front.AddCoverArt(u"Cover art 1"_s);
            cover->Stream->WriteBuffer(Png, sizeof Png - 1);
            cover->MIMEType = u"image/png"_s;
            cover->CoverType = 3;
            cover->Description = u"front"_s;
            ASSERT_EQ(front.SaveWMATag(File), WMATAGLIBRARY_SUCCESS);
        }
        TWMATag tag;
        ASSERT_EQ(tag.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
        EXPECT_EQ(tag.ReadFrameByNameAsText(u"WM/Track"_s), String::fromUtf16(c.Track0));
        EXPECT_EQ(tag.ReadFrameByNameAsText(u"WM/TrackNumber"_s), String::fromUtf16(c.TrackNumber));
        EXPECT_EQ(tag.ReadFrameByNameAsText(u"WM/PartOfSet"_s), u"1/2"_s);
        const int first = FindFrame(tag, u"WM/Composer"_s);
        ASSERT_GE(first, 0);
        const int second = FindFrame(tag, u"WM/Composer"_s, first + 1);
        ASSERT_GE(second, 0);
        // Joining the two values checks their order as well as their presence.
        EXPECT_EQ(tag.Frames[size_t(first)]->GetAsText() + tag.Frames[size_t(second)]->GetAsText(), u"AB"_s);
        const int list = FindFrame(tag, u"WM/TIPL"_s);
        ASSERT_GE(list, 0);
        EXPECT_EQ(FindFrame(tag, u"WM/TIPL"_s, list + 1), -1);
        rtl::TStringList pairs;
        ASSERT_TRUE(tag.Frames[size_t(list)]->GetAsList(pairs));
        EXPECT_EQ(pairs.Text().trimmed(), u"producer=Ann"_s);
        EXPECT_EQ(FindFrame(tag, u"NOSUCHFIELD"_s), -1);
        const int picture = FindFrame(tag, u"WM/Picture"_s);
        ASSERT_GE(picture, 0);
        EXPECT_EQ(FindFrame(tag, u"WM/Picture"_s, picture + 1), -1);
        rtl::TMemoryStream out;
        QString mime, description;
        uint8_t type = 0;
        ASSERT_TRUE(tag.GetCoverArtFromFrame(picture, out, mime, type, description));
        EXPECT_EQ(type, 3);
        EXPECT_EQ(description, u"front"_s);
    }
    // The front reads back what it wrote ("WM/TrackNumber" before the zero-based "WM/Track"), and
    // ffprobe still decodes the file and shows the tags.
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(File), 0);
    // The file now holds what the last case wrote, so the text "x" is expected and not a number
    // derived from the 0 in WM/Track.
    EXPECT_EQ(front.GetTag(u"TRACKNUMBER"_s), u"x"_s);
    // Decoding the audio to nowhere shows that rewriting the header left the sound data readable.
    auto r = testing_support::RunProgram(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, File, u"-map"_s, u"0:a"_s, u"-f"_s, u"null"_s, u"-"_s});
    EXPECT_TRUE(r.Ok()) << r.Describe() << r.Err.toStdString();
    const QJsonObject probed = testing_support::FfprobeJson(File).object()[u"format"_s].toObject()[u"tags"_s].toObject();
    EXPECT_EQ(probed[u"disc"_s].toString(), u"1/2"_s);
    EXPECT_EQ(probed[u"WM/Track"_s].toString(), u"0"_s);
}

// ffmpeg writes the author into both description objects: one attribute, and the edit is what peers read.
TEST_F(WMAFile, AnAuthorWrittenTwiceIsOneArtistAndItsEditSticks)
{
    // The fixture's file is overwritten, hence the -y, with one that carries an artist.
    ASSERT_TRUE(testing_support::RunProgram(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
        u"sine=duration=0.3"_s, u"-metadata"_s, u"artist=Old Artist"_s, File}).Ok());
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(File), 0);
    EXPECT_EQ(front.TypeCount(u"ARTIST"_s), 1);
    front.SetTag(u"ARTIST"_s, u"New Artist"_s);
    ASSERT_EQ(front.SaveToFile(File, tags::ttAutomatic), tags::trcSuccess);
    const QJsonObject probed = testing_support::FfprobeJson(File).object()[u"format"_s].toObject()[u"tags"_s].toObject();
    EXPECT_EQ(probed[u"artist"_s].toString(), u"New Artist"_s);
    // The check through mutagen runs only where it is installed. It joins the values with a bar,
    // so an old artist left in the file would show up beside the new one.
    if (testing_support::MissingTool(u"/usr/bin/python3"_s, u"import mutagen"_s).isEmpty()) {
        const auto run = testing_support::RunProgram(u"/usr/bin/python3"_s, {u"-c"_s,
            u"import sys, mutagen\nprint('|'.join(str(v) for v in mutagen.File(sys.argv[1]).tags.get('Author', [])))"_s, File});
        ASSERT_TRUE(run.Ok()) << run.Describe();
        EXPECT_EQ(QString::fromUtf8(run.Out).trimmed(), u"New Artist"_s);
    }
}

TEST_F(WMAFile, RepeatedNamesAreAllKept)
{
    {
        TWMATag tag;
        ASSERT_EQ(tag.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
        tag.DeleteAllFrames();
        tag.AddFrame(u"Author"_s)->SetAsText(u"First"_s);
        tag.AddFrame(u"Author"_s)->SetAsText(u"Second"_s);
        // Three frames go in, but the file gives back two artists: a repeated name is kept, a
        // repeated name with an equal value is not.
        tag.AddFrame(u"Author"_s)->SetAsText(u"Second"_s);   // the same value again is the same attribute
        ASSERT_EQ(tag.SaveToFile(File), WMATAGLIBRARY_SUCCESS);
    }
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(File), 0);
    ASSERT_EQ(front.TypeCount(u"ARTIST"_s), 2);
    // Exists gives the position of the first entry with that name, so this also checks that the
    // file's order is kept.
    EXPECT_EQ(front.Tags[size_t(front.Exists(u"ARTIST"_s))]->Value, u"First"_s);
    front.Add(u"COMPOSER"_s)->Value = u"C1"_s;
    front.Add(u"COMPOSER"_s)->Value = u"C2"_s;
    // The artists are not touched before this save, so it also shows that values that were merely
    // loaded survive along with the two new composers.
    ASSERT_EQ(front.SaveWMATag(File), WMATAGLIBRARY_SUCCESS);

    TWMATag tag;
    ASSERT_EQ(tag.LoadFromFile(File), WMATAGLIBRARY_SUCCESS);
    QStringList authors, composers;
    for (const auto& f : tag.Frames) {
        if (f->Name == u"Author"_s) authors << f->GetAsText();
        if (f->Name == u"WM/Composer"_s) composers << f->GetAsText();
    }
    EXPECT_EQ(authors, (QStringList{u"First"_s, u"Second"_s}));
    EXPECT_EQ(composers, (QStringList{u"C1"_s, u"C2"_s}));
    if (testing_support::MissingTool(u"/usr/bin/python3"_s, u"import mutagen"_s).isEmpty()) {
        const auto run = testing_support::RunProgram(u"/usr/bin/python3"_s, {u"-c"_s,
            u"import sys, mutagen\nt = mutagen.File(sys.argv[1]).tags\nprint('|'.join(str(v) for v in t.get('Author', []) + t.get('WM/Composer', [])))"_s, File});
        ASSERT_TRUE(run.Ok()) << run.Describe();
        EXPECT_EQ(QString::fromUtf8(run.Out).trimmed(), u"First|Second|C1|C2"_s);
    }
}

} // namespace
