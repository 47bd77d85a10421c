// The metadata editor against files ffmpeg makes, with mutagen, ffprobe and exiftool reading ours.
#include "win/kernel32/modules.h"
#include "win/wmvcore/wmsdk.h"

#include "tests/support/Peers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using testing_support::RunProgram;

// Drives the metadata editor through its exported factory and interfaces, and checks the ASF files
// it saves. The fixture has ffmpeg make one .wma and one .wmv for the suite, and the tests edit
// copies named after themselves. A Session opens an editor on a file, its Read, Add and DeleteAll
// go through the header interface, and Flush saves the edits. A test then lets that Session end,
// opens a second one and compares what comes back. Other programs read the same file, and checks
// on the raw bytes cover sizes and the order of objects.
typedef HRESULT (*CreateEditorFn)(IWMMetadataEditor**);

// One attribute value as the interface delivers it: raw bytes that AsText or AsInt turn into
// something comparable, and the type that says which of the two fits.
struct Attr {
    WMT_ATTR_DATATYPE type;
    std::vector<BYTE> value;
};

std::u16string W(const QString& s) { return s.toStdU16String(); }
// The bytes include the terminating null, which the interface counts as part of a string value;
// the + 1 takes it in. "T" becomes four bytes, two for the letter and two for the null.
std::vector<BYTE> Text(const std::u16string& s) {
    std::vector<BYTE> v(reinterpret_cast<const BYTE*>(s.c_str()), reinterpret_cast<const BYTE*>(s.c_str() + s.size() + 1));
    return v;
}
// The reverse of Text. Halving the size drops an odd last byte, and all nulls at the end go, so a
// value compares equal with or without its terminator.
std::u16string AsText(const std::vector<BYTE>& v) {
    std::u16string s(v.size() / 2, u'\0');
    std::memcpy(s.data(), v.data(), s.size() * 2);
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
}
// Reads a little-endian number of whatever width the value has, starting at the highest byte: {7,
// 0, 0, 0} gives 7. One helper thus serves BOOL, DWORD and QWORD. An empty value gives 0, so a
// zero proves something only once the attribute is known to be there.
uint64_t AsInt(const std::vector<BYTE>& v) {
    uint64_t x = 0;
    for (size_t i = v.size(); i-- > 0;) x = x << 8 | v[i];
    return x;
}

// One open editor on a file, through the library's exported factory.
class Session {
public:
    // Keeps the result of Open instead of checking it, because the tests with bad files need a
    // Session whose open failed. The header interface is asked for in either case, so those tests
    // can call it and see the calls fail.
    explicit Session(const QString& file) {
        HMODULE lib = LoadLibraryW(u"WMVCORE.DLL");
        EXPECT_NE(lib, nullptr);
        auto create = reinterpret_cast<CreateEditorFn>(reinterpret_cast<void*>(GetProcAddress(lib, "WMCreateEditor")));
        EXPECT_NE(create, nullptr);
        EXPECT_EQ(create(&editor), S_OK);
        openResult = editor->Open(W(file).c_str());
        EXPECT_EQ(editor->QueryInterface(IID_IWMHeaderInfo3, reinterpret_cast<void**>(&info)), S_OK);
    }
    // Saves nothing by itself: a test that wants its edits in the file must call Flush before the
    // Session ends. The header interface is released first and the editor last, after Close.
    ~Session() {
        info->Release();
        editor->Close();
        editor->Release();
    }
    // Name to value, by the interface's two-step read.
    std::map<std::u16string, Attr> Read() {
        // A map keeps one value for a name, the last one read. The test of repeated values
        // therefore has its own loop.
        std::map<std::u16string, Attr> out;
        WORD count = 0;
        EXPECT_EQ(info->GetAttributeCountEx(0, &count), S_OK);
        for (WORD i = 0; i < count; ++i) {
            WORD nameLen = 0, lang = 0;
            DWORD len = 0;
            WMT_ATTR_DATATYPE type;
            // The first call passes no buffers and learns the lengths: the name's in characters
            // with its null, the value's in bytes. The second call, with buffers of that size,
            // fetches both.
            EXPECT_EQ(info->GetAttributeByIndexEx(0, i, nullptr, &nameLen, &type, &lang, nullptr, &len), S_OK);
            std::u16string name(nameLen, u'\0');
            std::vector<BYTE> value(len);
            EXPECT_EQ(info->GetAttributeByIndexEx(0, i, name.data(), &nameLen, &type, &lang, value.data(), &len), S_OK);
            // Takes the null off again: "Title" is reported with length 6 and becomes a key of 5
            // characters, without which the lookups by name would miss.
            name.resize(nameLen - 1);
            out[name] = {type, value};
        }
        return out;
    }
    // Adds to the file as a whole: stream 0, language 0. The value must already be in the
    // interface's byte form, so strings go through Text first and numbers are given as
    // little-endian bytes.
    void Add(const std::u16string& name, WMT_ATTR_DATATYPE type, const std::vector<BYTE>& value) {
        WORD index;
        EXPECT_EQ(info->AddAttribute(0, name.c_str(), &index, type, 0, value.data(), DWORD(value.size())), S_OK)
            << QString::fromStdU16String(name).toStdString();
    }
    // What the tag unit does before writing: deletes from the last index down, outcomes ignored.
    void DeleteAll() {
        WORD count = 0;
        info->GetAttributeCountEx(0, &count);
        // Going down keeps the indexes still to come valid, since a deletion moves up those behind
        // it. Attributes that are read-only refuse and simply stay. The counter is an int because
        // an unsigned WORD would never fall below 0 and end the loop.
        for (int i = count - 1; i >= 0; --i) info->DeleteAttribute(0, WORD(i));
    }

    IWMMetadataEditor* editor = nullptr;
    IWMHeaderInfo3* info = nullptr;
    HRESULT openResult = E_FAIL;
};

// Builds a picture value as a caller would hand it over: a packed head of 29 bytes, then the two
// texts with their nulls, then the image data. The head is 8 bytes for the address of the MIME
// text, 1 for the picture type, 8 for the description's address, 4 for the data's length and 8 for
// the data's address. The addresses stay zero here.
std::vector<BYTE> Picture(const std::u16string& mime, BYTE type, const std::u16string& desc,
                          const std::vector<BYTE>& data) {
    std::vector<BYTE> v(29, 0);
    v[8] = type;
    uint32_t n = uint32_t(data.size());
    // The length sits at offset 17, which is 8 + 1 + 8 and not aligned for a 32-bit number, hence
    // the copy by bytes.
    std::memcpy(&v[17], &n, 4);
    for (auto& s : {mime, desc}) {
        auto t = Text(s);
        v.insert(v.end(), t.begin(), t.end());
    }
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

// The header's size leads to the data object, and the file properties give the file's size.
void ExpectSizesOfTheFile(const QString& file) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Copies rather than casts, as the offsets need not be aligned. The host's byte order must be
    // little-endian, like the file's.
    auto le64 = [&](qsizetype at) {
        uint64_t v = 0;
        std::memcpy(&v, bytes.constData() + at, 8);
        return v;
    };
    // The length is given because the identifiers contain zero bytes, at which a plain C string
    // would end.
    const QByteArray dataObject("\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    const QByteArray fileProperties("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);
    // An ASF object starts with a 16-byte identifier and then its 64-bit size. The header object
    // is the first in the file, so its size is also the offset of the object that follows it.
    const uint64_t headerSize = le64(16);
    ASSERT_LT(headerSize, uint64_t(bytes.size()));
    EXPECT_EQ(bytes.mid(qsizetype(headerSize), 16), dataObject);
    const qsizetype props = bytes.indexOf(fileProperties);
    ASSERT_GT(props, 0);
    // The file size lies 40 bytes into the object: 16 for the identifier, 8 for the object's size
    // and 16 for the file's own identifier.
    EXPECT_EQ(le64(props + 40), uint64_t(bytes.size()));
}

class EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        for (const char* ext : {"wma", "wmv"}) {
            QStringList args{"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
            // The .wmv takes a second, small video input besides the tone, which gives it two
            // streams against one in the .wma. Later checks on stream types and codecs depend on
            // that difference.
            if (QString(ext) == "wmv") args << "-f" << "lavfi" << "-i" << "testsrc=size=64x48:rate=5:duration=1";
            args << "-metadata" << "title=Ffmpeg Title" << "-metadata" << "artist=Someone" << "-metadata"
                 << "album=An Album" << "-metadata" << "WM/Mood=calm" << dir_->filePath(QString("src.") + ext);
            // Counts the fixtures that succeeded. SetUp wants both, so one failed run of ffmpeg
            // skips the tests rather than failing them.
            made_ = made_ + (RunProgram("ffmpeg", args).Ok() ? 1 : 0);
        }
    }
    static void TearDownTestSuite() { delete dir_; }
    void SetUp() override {
        if (made_ != 2) GTEST_SKIP() << "ffmpeg could not make the fixtures";
    }
    // A fresh copy of a fixture for one test.
    QString Copy(const char* ext) {
        // Named after the running test, so tests sharing the directory don't touch each other's
        // files. A second copy with the same extension in one test replaces the first.
        QString to = dir_->filePath(QString("%1.%2").arg(::testing::UnitTest::GetInstance()->current_test_info()->name()).arg(ext));
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(dir_->filePath(QString("src.") + ext), to));
        return to;
    }
    // Hashes what ffmpeg decodes from all streams, not the file's bytes. An edit of the metadata
    // must leave this value alone, though the file itself changes.
    static QByteArray Md5(const QString& file) {
        auto r = RunProgram("ffmpeg", {"-v", "error", "-i", file, "-map", "0", "-f", "md5", "-"});
        EXPECT_TRUE(r.Ok()) << r.Describe();
        return r.Out.trimmed();
    }
    static inline QTemporaryDir* dir_ = nullptr;
    static inline int made_ = 0;
};

TEST_F(EditorTest, ReadsWhatFfmpegWrote) {
    for (const char* ext : {"wma", "wmv"}) {
        const QString file = Copy(ext);
        Session s(file);
        ASSERT_EQ(s.openResult, S_OK);
        auto a = s.Read();
        // ffmpeg's own names come back under the ASF ones: title as Title, artist as Author and
        // album as WM/AlbumTitle, while WM/Mood is kept as given.
        EXPECT_EQ(AsText(a[u"Title"].value), u"Ffmpeg Title");
        EXPECT_EQ(a[u"Title"].type, WMT_TYPE_STRING);
        EXPECT_EQ(AsText(a[u"Author"].value), u"Someone");
        EXPECT_EQ(AsText(a[u"WM/AlbumTitle"].value), u"An Album");
        EXPECT_EQ(AsText(a[u"WM/Mood"].value), u"calm");
        // One second, in 100-ns units (the preroll taken off).
        ASSERT_EQ(a[u"Duration"].type, WMT_TYPE_QWORD);
        // One second is 10,000,000 units. The margin accepts 8,500,000 to 11,500,000, as the
        // encoded length need not be exactly a second.
        EXPECT_NEAR(double(AsInt(a[u"Duration"].value)), 1e7, 0.15e7) << ext;
        EXPECT_EQ(AsInt(a[u"HasAudio"].value), 1u);
        EXPECT_EQ(AsInt(a[u"HasVideo"].value), QString(ext) == "wmv" ? 1u : 0u);
        // A BOOL attribute is a 32-bit value, so it takes four bytes and not one or two.
        EXPECT_EQ(a[u"HasAudio"].value.size(), 4u);
        // What else the header tells, and what it cannot tell (absent).
        for (const char16_t* name : {u"Is_Protected", u"HasImage", u"HasScript", u"HasAttachedImages",
                                     u"HasArbitraryDataStream", u"HasFileTransferStream"}) {
            // Presence is checked first, because a[name] would insert an empty entry for a missing
            // attribute, and that reads as 0 like a real false.
            ASSERT_TRUE(a.count(name)) << QString::fromUtf16(name).toStdString();
            EXPECT_EQ(a[name].type, WMT_TYPE_BOOL);
            EXPECT_EQ(AsInt(a[name].value), 0u) << QString::fromUtf16(name).toStdString();
        }
        for (const char16_t* name : {u"Stridable", u"Is_Trusted", u"Signature_Name", u"CurrentBitrate", u"OptimalBitrate",
                                     u"Can_Skip_Backward", u"Can_Skip_Forward", u"NumberOfFrames", u"WM/ContainerFormat"})
            EXPECT_FALSE(a.count(name)) << QString::fromUtf16(name).toStdString();
        // exiftool reads the same header: the file properties' flags and bit rate, and the stream types.
        if (testing_support::RequireTool("exiftool")) {
            // With -a exiftool also lists repeated tags, which brings one StreamType for each
            // stream. With -n it prints plain numbers, so the flags and the bit rate can be
            // parsed.
            auto r = RunProgram("exiftool", {"-a", "-n", "-s", "-Flags", "-MaxBitrate", "-StreamType", file});
            ASSERT_TRUE(r.Ok()) << r.Describe();
            // A multimap, since StreamType may come twice. Lines are split at the first colon, and
            // whatever follows it stays whole as the value.
            std::multimap<QString, QString> peer;
            for (const QString& line : QString::fromUtf8(r.Out).split(u'\n', Qt::SkipEmptyParts))
                peer.emplace(line.section(u':', 0, 0).trimmed(), line.section(u':', 1).trimmed());
            const uint64_t flags = peer.find("Flags")->second.toULongLong();
            // Bit 0 of the flags is broadcast and bit 1 is seekable: a value of 2 means Seekable 1
            // and Broadcast 0.
            EXPECT_EQ(AsInt(a[u"Seekable"].value), (flags >> 1) & 1);
            EXPECT_EQ(AsInt(a[u"Broadcast"].value), flags & 1);
            EXPECT_EQ(AsInt(a[u"Bitrate"].value), peer.find("MaxBitrate")->second.toULongLong());
            QStringList types;
            for (auto [it, end] = peer.equal_range("StreamType"); it != end; ++it) types << it->second;
            EXPECT_EQ(AsInt(a[u"HasAudio"].value), types.contains("F8699E40-5B4D-11CF-A8FD-00805F5C442B") ? 1u : 0u);
            EXPECT_EQ(AsInt(a[u"HasVideo"].value), types.contains("BC19EFC0-5B4D-11CF-A8FD-00805F5C442B") ? 1u : 0u);
            EXPECT_EQ(types.size(), QString(ext) == "wmv" ? 2 : 1);
        }

        // The codec list, by the two-step call: the audio codec by name, and a video one in the .wmv.
        std::map<WMT_CODEC_INFO_TYPE, std::u16string> codecs;
        // No call gives the number of codecs beforehand. The list ends at the first index that is
        // refused with E_INVALIDARG; another failure stops the test.
        for (DWORD index = 0;; ++index) {
            WORD nameLen = 0, descriptionLen = 0, infoLen = 0;
            WMT_CODEC_INFO_TYPE type = WMT_CODECINFO_UNKNOWN;
            const HRESULT hr = s.info->GetCodecInfo(index, &nameLen, nullptr, &descriptionLen, nullptr, &type, &infoLen,
                                                    nullptr);
            if (hr == E_INVALIDARG) break;
            ASSERT_EQ(hr, S_OK);
            // Filled with x rather than nulls, so the terminator checked below must have been
            // written by the call.
            std::u16string name(nameLen, u'x'), description(descriptionLen, u'x');
            // One character too few must be refused, and the needed length must come back in the
            // same variable. That lets a caller enlarge its buffer and ask again.
            WORD tooShort = WORD(nameLen - 1);
            EXPECT_EQ(s.info->GetCodecInfo(index, &tooShort, name.data(), &descriptionLen, description.data(), &type,
                                           &infoLen, nullptr),
                      ASF_E_BUFFERTOOSMALL);
            EXPECT_EQ(tooShort, nameLen);
            ASSERT_EQ(s.info->GetCodecInfo(index, &nameLen, name.data(), &descriptionLen, description.data(), &type,
                                           &infoLen, nullptr),
                      S_OK);
            EXPECT_EQ(name.back(), u'\0');
            name.pop_back();
            codecs[type] = name;
        }
        // Compares the first 19 characters, the length of "Windows Media Audio", so a version
        // behind the name doesn't matter.
        EXPECT_EQ(QString::fromStdU16String(codecs[WMT_CODECINFO_AUDIO]).left(19), "Windows Media Audio") << ext;
        EXPECT_EQ(codecs.size(), QString(ext) == "wmv" ? 2u : 1u);
    }
}

TEST_F(EditorTest, ReadOnlyAttributesStay) {
    Session s(Copy("wma"));
    ASSERT_EQ(s.openResult, S_OK);
    // Before any edit, index 0 must be one of the attributes derived from the header. These are
    // listed with the others but can't be deleted.
    EXPECT_EQ(s.info->DeleteAttribute(0, 0), NS_E_ATTRIBUTE_READ_ONLY);
    BYTE q[8] = {1};
    WORD index;
    EXPECT_EQ(s.info->AddAttribute(0, u"Duration", &index, WMT_TYPE_QWORD, 0, q, 8), NS_E_ATTRIBUTE_READ_ONLY);
    // A fixed-size type with the wrong length is refused rather than stored cut.
    EXPECT_EQ(s.info->AddAttribute(0, u"WM/TrackNumber", &index, WMT_TYPE_DWORD, 0, q, 2), E_INVALIDARG);
    // Meets the refusals on the read-only attributes and must go on past them: the derived ones
    // are still there afterwards, while the title is gone.
    s.DeleteAll();
    auto a = s.Read();
    EXPECT_TRUE(a.count(u"Duration") && a.count(u"HasAudio"));
    EXPECT_FALSE(a.count(u"Title"));
}

TEST_F(EditorTest, WrittenAttributesReadBackEverywhere) {
    for (const char* ext : {"wma", "wmv"}) {
        QString file = Copy(ext);
        QByteArray before = Md5(file);
        // 70,000 bytes are more than a 16-bit length can express, so the picture must be stored
        // where lengths are wider. The pattern steps by 7 and runs through all 256 byte values
        // before repeating, so bytes lost or moved by a few places would show.
        std::vector<BYTE> big(70000);
        for (size_t i = 0; i < big.size(); ++i) big[i] = BYTE(i * 7);
        const BYTE guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        {
            Session s(file);
            ASSERT_EQ(s.openResult, S_OK);
            s.DeleteAll();
            s.Add(u"Title", WMT_TYPE_STRING, Text(u"Ünïcode Title"));
            s.Add(u"Author", WMT_TYPE_STRING, Text(u"Another"));
            s.Add(u"WM/AlbumTitle", WMT_TYPE_STRING, Text(u"New Album"));
            s.Add(u"WM/TrackNumber", WMT_TYPE_DWORD, {7, 0, 0, 0});
            s.Add(u"WM/SharedUserRating", WMT_TYPE_DWORD, {99, 0, 0, 0});
            s.Add(u"IsVBR", WMT_TYPE_BOOL, {1, 0, 0, 0});
            s.Add(u"WM/Track", WMT_TYPE_QWORD, {6, 0, 0, 0, 0, 0, 0, 0});
            s.Add(u"WM/MediaClassPrimaryID", WMT_TYPE_GUID, std::vector<BYTE>(guid, guid + 16));
            s.Add(u"WM/Picture", WMT_TYPE_BINARY, Picture(u"image/png", 3, u"front", big));
            // The edits are saved here, and the end of the block closes this editor before a new
            // one opens the file. What is read below therefore comes from the file and not from
            // the first editor's memory.
            ASSERT_EQ(s.editor->Flush(), S_OK);
        }
        Session s(file);
        ASSERT_EQ(s.openResult, S_OK);
        auto a = s.Read();
        EXPECT_EQ(AsText(a[u"Title"].value), u"Ünïcode Title");
        // ffmpeg wrote this one and nothing added it again, so its absence shows that deletions
        // are saved too.
        EXPECT_FALSE(a.count(u"WM/Mood"));
        EXPECT_EQ(a[u"WM/TrackNumber"].type, WMT_TYPE_DWORD);
        EXPECT_EQ(AsInt(a[u"WM/TrackNumber"].value), 7u);
        EXPECT_EQ(a[u"IsVBR"].type, WMT_TYPE_BOOL);
        EXPECT_EQ(a[u"IsVBR"].value, (std::vector<BYTE>{1, 0, 0, 0}));
        EXPECT_EQ(AsInt(a[u"WM/Track"].value), 6u);
        EXPECT_EQ(a[u"WM/MediaClassPrimaryID"].value, std::vector<BYTE>(guid, guid + 16));
        // The picture comes back in the packed head form, its addresses into the caller's buffer.
        const auto& pic = a[u"WM/Picture"].value;
        // 29 bytes of head, "image/png" with its null as 20 bytes, "front" with its null as 12,
        // and the 70,000 of data: 70,061 in all.
        ASSERT_EQ(pic.size(), 29 + 20u + 12u + big.size());
        EXPECT_EQ(pic[8], 3);
        uint64_t mimeAt, dataAt;
        std::memcpy(&mimeAt, &pic[0], 8);
        std::memcpy(&dataAt, &pic[21], 8);
        // The addresses themselves differ from run to run, but their distance is fixed. The data
        // follows both texts, 20 + 12 = 32 bytes after the start of the first.
        EXPECT_EQ(dataAt - mimeAt, 32u);
        EXPECT_TRUE(std::equal(big.begin(), big.end(), pic.end() - big.size()));
        EXPECT_EQ(AsInt(a[u"HasAttachedImages"].value), 1u);

        EXPECT_EQ(Md5(file), before) << ext;
        ExpectSizesOfTheFile(file);
        auto probe = testing_support::FfprobeJson(file);
        EXPECT_EQ(probe["format"]["tags"]["title"].toString(), QString("Ünïcode Title"));
        EXPECT_EQ(probe["format"]["tags"]["album"].toString(), QString("New Album"));

        if (testing_support::RequireTool("/usr/bin/python3", "import mutagen.asf")) {
            // mutagen shows the picture as it is stored in the file. There the head is 5 bytes,
            // the type and a 32-bit length, in place of the 29 the interface returns. The expected
            // length is thus 5 + 20 + 12 + 70,000 = 70,037, and the first byte is the type 3.
            auto r = RunProgram("/usr/bin/python3",
                                {"-c", "import sys; from mutagen.asf import ASF; f = ASF(sys.argv[1]); "
                                       "p = f['WM/Picture'][0].value; "
                                       "print(f['Title'][0], f['WM/TrackNumber'][0].value, f['IsVBR'][0].value, "
                                       "len(p), p[0], f['WM/MediaClassPrimaryID'][0].value.hex())",
                                 file});
            ASSERT_TRUE(r.Ok()) << r.Describe();
            EXPECT_EQ(QString::fromUtf8(r.Out).trimmed(),
                      QString("Ünïcode Title 7 True %1 3 0102030405060708090a0b0c0d0e0f10").arg(5 + 20 + 12 + big.size()));
        }
        if (testing_support::RequireTool("exiftool")) {
            auto r = RunProgram("exiftool", {"-s3", "-Title", "-Author", file});
            ASSERT_TRUE(r.Ok()) << r.Describe();
            EXPECT_EQ(QString::fromUtf8(r.Out).trimmed(), QString("Ünïcode Title\nAnother"));
        }
    }
}

TEST_F(EditorTest, UneditedHeaderIsKeptByteForByte) {
    QString file = Copy("wmv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray before = f.readAll();
    f.close();
    {
        Session s(file);
        ASSERT_EQ(s.openResult, S_OK);
        // A flush without edits must succeed and must not rewrite the header in a form of its own:
        // objects, order and padding have to come out exactly as ffmpeg left them.
        ASSERT_EQ(s.editor->Flush(), S_OK);
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Saves written into the file itself: a header that grows gets whole blocks inserted in front of the
// audio, one that shrinks or grows into what an earlier save left keeps the file's size; each time the
// data object and all behind it are the original's bytes, and the attributes read back.
TEST_F(EditorTest, SavesInPlaceKeepEverythingBehindTheHeader) {
    const QString file = Copy("wma");
    auto contents = [&] {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    auto headerSize = [](const QByteArray& b) {
        uint64_t v = 0;
        std::memcpy(&v, b.constData() + 16, 8);
        return qsizetype(v);
    };
    const QByteArray original = contents();
    // Everything from the data object to the end of the untouched copy. Each step is compared with
    // this and not with the step before, so small losses can't add up unseen.
    const QByteArray behind = original.mid(headerSize(original));
    // 29 bytes of head, 22 for "image/jpeg" with its null, 2 for the empty description's null and
    // 5,000 of data, 5,053 in all. That is what the first step adds and the second gives up.
    const std::vector<BYTE> picture = Picture(u"image/jpeg", 3, u"", std::vector<BYTE>(5000, 0xAB));
    // One save in a series. The steps build on each other, because each starts from the file the
    // one before it left, so their order is part of the test.
    struct Step {
        const char* what;
        bool withPicture;
        std::u16string title;
        int sizeChange;   // -1 any growth, 0 none
    };
    // The picture forces the file to grow once. Taking it out leaves room of about 5,000 bytes in
    // the header, which the title of 300 characters (602 bytes with its null) and then the picture
    // again must use without changing the file's size.
    const Step steps[] = {{"a picture added", true, u"T", -1},
                          {"the picture taken out", false, u"T", 0},
                          {"a longer title in the room left", false, std::u16string(300, u'x'), 0},
                          {"the picture again, into its old room", true, u"T", 0}};
    for (const Step& step : steps) {
        const qsizetype before = contents().size();
        {
            Session s(file);
            ASSERT_EQ(s.openResult, S_OK) << step.what;
            s.DeleteAll();
            s.Add(u"Title", WMT_TYPE_STRING, Text(step.title));
            if (step.withPicture) s.Add(u"WM/Picture", WMT_TYPE_BINARY, picture);
            ASSERT_EQ(s.editor->Flush(), S_OK) << step.what;
        }
        const QByteArray now = contents();
        // Cuts at the header size the saved file itself states. The data object may have moved,
        // but from there on the bytes must be the original's.
        EXPECT_EQ(now.mid(headerSize(now)), behind) << step.what;
        // Compared with the size before this step. For growth the amount is left open, as room is
        // inserted in whole blocks.
        if (step.sizeChange == 0) EXPECT_EQ(now.size(), before) << step.what;
        else EXPECT_GT(now.size(), before) << step.what;
        ExpectSizesOfTheFile(file);
        Session back(file);
        auto a = back.Read();
        EXPECT_EQ(AsText(a[u"Title"].value), step.title) << step.what;
        EXPECT_EQ(a.count(u"WM/Picture"), step.withPicture ? 1u : 0u) << step.what;
        if (step.withPicture) {   // the head holds addresses into the caller's buffer: compared from the texts on
            const auto& pic = a[u"WM/Picture"].value;
            ASSERT_EQ(pic.size(), picture.size()) << step.what;
            EXPECT_TRUE(std::equal(pic.begin() + 29, pic.end(), picture.begin() + 29)) << step.what;
        }
    }
    // Peers read the padded header.
    auto probe = testing_support::FfprobeJson(file);
    EXPECT_EQ(probe["format"]["tags"]["title"].toString(), QString("T"));
    if (testing_support::RequireTool("/usr/bin/python3", "import mutagen.asf")) {
        auto r = RunProgram("/usr/bin/python3", {"-c", "import sys; from mutagen.asf import ASF; f = ASF(sys.argv[1]); "
                                                       "print(f['Title'][0], len(f['WM/Picture'][0].value))", file});
        ASSERT_TRUE(r.Ok()) << r.Describe();
        // The stored form again: 5 for the head, 22 for the MIME text, 2 for the empty description
        // and 5,000 of data, which makes 5,029.
        EXPECT_EQ(QString::fromUtf8(r.Out).trimmed(), QString("T %1").arg(5 + 22 + 2 + 5000));
    }
}

// A stick's FAT file system (an image under the FUSE FAT driver) can neither insert room in front of the
// audio nor set a mode: a header that grows is saved through a copy all the same. Needs root, a FUSE device
// and the FAT tools.
TEST_F(EditorTest, AGrowingHeaderIsSavedOnAFileSystemWithoutModes) {
    // The conditions are tried in this order, so the tools are looked for only when the user is
    // root and the FUSE device exists.
    if (::geteuid() != 0 || !QFileInfo::exists("/dev/fuse") || !testing_support::RequireTool("fusefat") ||
        !testing_support::RequireTool("/usr/sbin/mkfs.fat"))
        GTEST_SKIP() << "no FAT file system here: it needs root, /dev/fuse, fusefat and mkfs.fat (scripts/bootstrap.sh)";
    QTemporaryDir work;
    const QString image = work.filePath("fat.img"), mount = work.filePath("fat");
    QFile img(image);
    // 40 MB, because FAT32 needs at least 65,525 clusters, which takes over 33 million bytes even
    // with clusters of 512 bytes.
    ASSERT_TRUE(img.open(QIODevice::WriteOnly) && img.resize(40 << 20));
    img.close();
    ASSERT_TRUE(RunProgram("/usr/sbin/mkfs.fat", {"-F", "32", image}).Ok());
    ASSERT_TRUE(QDir().mkpath(mount));
    // A refused mount says something about the machine and not about the editor, so the test is
    // skipped.
    if (!RunProgram("fusefat", {"-o", "rw+", image, mount}).Ok()) GTEST_SKIP() << "this machine allows no FUSE mount";
    // Unmounts when the test ends, also when an assertion leaves it early. It must be declared
    // after the temporary directory and before the Sessions: destruction runs backwards, so the
    // files are closed first, then the mount goes, and last the directory is removed.
    struct Unmount {
        QString at;
        ~Unmount() { RunProgram("umount", {at}); }
    } unmount{mount};
    const QString file = mount + "/song.wma";
    ASSERT_TRUE(QFile::copy(Copy("wma"), file));
    // 3,000 characters take 6,002 bytes with the null, far more than the attributes deleted before
    // it, so the header has to grow.
    const std::u16string title(3000, u't');
    {
        Session s(file);
        ASSERT_EQ(s.openResult, S_OK);
        s.DeleteAll();
        s.Add(u"Title", WMT_TYPE_STRING, Text(title));
        EXPECT_EQ(s.editor->Flush(), S_OK);
    }
    Session back(file);
    EXPECT_EQ(AsText(back.Read()[u"Title"].value), title);
    ExpectSizesOfTheFile(file);
    // Hidden files are listed too, so a temporary copy whose name starts with a dot would be
    // noticed.
    EXPECT_EQ(QDir(mount).entryList(QDir::Files | QDir::Hidden), QStringList{"song.wma"}); // no copy left over
}

TEST_F(EditorTest, MutagenAttributesAreRead) {
    TW_REQUIRE_TOOL("/usr/bin/python3", "import mutagen.asf");
    QString file = Copy("wma");
    // The picture is written in its stored form by hand: type 3, the length 4 in four bytes, the
    // text "a/b" with its null, a null for the empty description, and DATA.
    auto r = RunProgram("/usr/bin/python3",
                        {"-c", "import sys; from mutagen.asf import ASF, ASFDWordAttribute, ASFByteArrayAttribute; "
                               "f = ASF(sys.argv[1]); f['WM/Composer'] = ['Comp']; "
                               "f['WM/BeatsPerMinute'] = [ASFDWordAttribute(120)]; "
                               "f['WM/Picture'] = [ASFByteArrayAttribute(b'\\x03\\x04\\x00\\x00\\x00'"
                               " + 'a/b'.encode('utf-16-le') + b'\\0\\0' + b'\\0\\0' + b'DATA')]; f.save()",
                         file});
    ASSERT_TRUE(r.Ok()) << r.Describe();
    Session s(file);
    ASSERT_EQ(s.openResult, S_OK);
    auto a = s.Read();
    EXPECT_EQ(AsText(a[u"WM/Composer"].value), u"Comp");
    EXPECT_EQ(AsInt(a[u"WM/BeatsPerMinute"].value), 120u);
    const auto& pic = a[u"WM/Picture"].value;
    // The stored value has 5 + 8 + 2 + 4 = 19 bytes. Reading replaces the 5-byte head by the
    // 29-byte one, so 29 + 8 + 2 + 4 = 43 come back.
    ASSERT_EQ(pic.size(), 29u + 8 + 2 + 4);
    EXPECT_EQ(pic[8], 3);
    EXPECT_EQ(std::string(pic.end() - 4, pic.end()), "DATA");
}

// Repeated values of a name: the first where a single one goes (the content description for its five
// strings, the extended one for the others), the further ones in the metadata library, which stands ahead
// of both. ffmpeg and exiftool, which keep the value of a name they read last, show the first; mutagen
// and we read all of them in order.
TEST_F(EditorTest, RepeatedValuesAreReadFirstValueFirstByEveryPeer) {
    const QString file = Copy("wma");
    // The names alternate on purpose. Reading must give A1, A2, A3 and G1, G2 in order although
    // the values of a name were not added one after another.
    const std::vector<std::pair<std::u16string, std::u16string>> written = {
        {u"Title", u"T"}, {u"Author", u"A1"}, {u"WM/Genre", u"G1"}, {u"Author", u"A2"}, {u"WM/Genre", u"G2"}, {u"Author", u"A3"}};
    {
        Session s(file);
        ASSERT_EQ(s.openResult, S_OK);
        s.DeleteAll();
        for (const auto& [name, value] : written) s.Add(name, WMT_TYPE_STRING, Text(value));
        ASSERT_EQ(s.editor->Flush(), S_OK);
    }
    {
        Session s(file);
        ASSERT_EQ(s.openResult, S_OK);
        // Collects the values in the order of their indexes. Read would overwrite A1 with A2 and
        // then A3, and the order could not be seen.
        std::map<std::u16string, std::vector<std::u16string>> values;
        WORD count = 0;
        ASSERT_EQ(s.info->GetAttributeCountEx(0, &count), S_OK);
        for (WORD i = 0; i < count; ++i) {
            WORD nameLen = 0, lang = 0;
            DWORD len = 0;
            WMT_ATTR_DATATYPE type;
            ASSERT_EQ(s.info->GetAttributeByIndexEx(0, i, nullptr, &nameLen, &type, &lang, nullptr, &len), S_OK);
            std::u16string name(nameLen, u'\0');
            std::vector<BYTE> value(len);
            ASSERT_EQ(s.info->GetAttributeByIndexEx(0, i, name.data(), &nameLen, &type, &lang, value.data(), &len), S_OK);
            name.resize(nameLen - 1);
            if (type == WMT_TYPE_STRING) values[name].push_back(AsText(value));
        }
        EXPECT_EQ(values[u"Author"], (std::vector<std::u16string>{u"A1", u"A2", u"A3"}));
        EXPECT_EQ(values[u"WM/Genre"], (std::vector<std::u16string>{u"G1", u"G2"}));
    }
    // The header extension, which holds the metadata library, lies ahead of both descriptions.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // indexOf gives -1 for an object that is not there. The comparisons below also catch that: the
    // extension must lie above 0, the library behind the extension and both descriptions behind
    // the library.
    const qsizetype extension = bytes.indexOf(QByteArray("\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65", 16));
    const qsizetype library = bytes.indexOf(QByteArray("\x94\x1C\x23\x44\x98\x94\xD1\x49\xA1\x41\x1D\x13\x4E\x45\x70\x54", 16));
    const qsizetype content = bytes.indexOf(QByteArray("\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16));
    const qsizetype extended = bytes.indexOf(QByteArray("\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50", 16));
    EXPECT_GT(extension, 0);
    EXPECT_GT(library, extension);
    EXPECT_GT(content, library);
    EXPECT_GT(extended, library);

    auto probe = testing_support::FfprobeJson(file);
    // ffprobe calls them artist and genre; they are Author and WM/Genre here. It must show the
    // first value of each, as a player that knows a single value would.
    EXPECT_EQ(probe["format"]["tags"]["artist"].toString(), QString("A1"));
    EXPECT_EQ(probe["format"]["tags"]["genre"].toString(), QString("G1"));
    if (testing_support::RequireTool("exiftool")) {
        auto r = RunProgram("exiftool", {"-s3", "-Author", "-Genre", file});
        ASSERT_TRUE(r.Ok()) << r.Describe();
        EXPECT_EQ(QString::fromUtf8(r.Out).trimmed(), QString("A1\nG1"));
        // Without -a exiftool prints one line for each name. With it the repeated values come too,
        // three authors and two genres, so five lines.
        r = RunProgram("exiftool", {"-a", "-s3", "-Author", "-Genre", file});
        ASSERT_TRUE(r.Ok()) << r.Describe();
        EXPECT_EQ(QString::fromUtf8(r.Out).split('\n', Qt::SkipEmptyParts).size(), 5);
    }
    if (testing_support::RequireTool("/usr/bin/python3", "import mutagen.asf")) {
        auto r = RunProgram("/usr/bin/python3", {"-c", "import sys; from mutagen.asf import ASF; f = ASF(sys.argv[1]); "
                                                       "print([str(v) for v in f['Author']], [str(v) for v in f['WM/Genre']])", file});
        ASSERT_TRUE(r.Ok()) << r.Describe();
        EXPECT_EQ(QString::fromUtf8(r.Out).trimmed(), QString("['A1', 'A2', 'A3'] ['G1', 'G2']"));
    }
}

// A file marked read-only is not written, not even by a user who could open it all the same (root):
// the flush fails and the file stays as it was, the same file.
TEST_F(EditorTest, AReadOnlyFileIsNotWritten) {
    const QString file = Copy("wma");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // The inode tells whether it is still the same file. A save that put a copy in its place would
    // change the number even if the contents were equal.
    struct stat was {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &was), 0);
    {
        Session s(file);
        ASSERT_EQ(s.openResult, S_OK);
        s.DeleteAll();
        s.Add(u"Title", WMT_TYPE_STRING, Text(std::u16string(5000, u'x')));
        EXPECT_NE(s.editor->Flush(), S_OK);
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    struct stat now {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    // The directory is shared with other tests, so the list is cut down to names that contain this
    // file's name. A leftover copy named after it would appear as a second entry.
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(file).fileName()), QStringList{QFileInfo(file).fileName()});
}

TEST_F(EditorTest, BadFilesFailToOpenAndLeaveEveryCallFailing) {
    QByteArray good;
    {
        QFile f(dir_->filePath("src.wma"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    // 64 bytes are enough to hold the header's identifier and size. Byte 23 is the highest of the
    // 64-bit size at offset 16, and 0x7F there gives the largest kind of number that is still
    // positive when taken as signed.
    QByteArray hugeHeader = good.left(64);
    hugeHeader[23] = char(0x7F); // header size far beyond the file
    QByteArray badChild = good;
    // The header's fixed part is 30 bytes: identifier 16, size 8, number of children 4 and 2 more.
    // The first child starts there, with its size 16 bytes further on. Setting its two lowest
    // bytes makes it at least 65,535.
    badChild[30 + 16] = char(0xFF); // the first child claims more than the header holds
    badChild[30 + 17] = char(0xFF);
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()}, {"not asf", QByteArray(100, 'x')}, {"huge header", hugeHeader},
        {"bad child", badChild}, {"cut", good.left(200)}};
    for (const auto& [name, bytes] : cases) {
        QString file = dir_->filePath(QString("bad-%1.wma").arg(name));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // The failed open must still leave an editor that can be queried, closed and released,
        // since the Session does all that. The calls below must report a failure and not work on a
        // half-read header.
        Session s(file);
        EXPECT_TRUE(FAILED(s.openResult)) << name;
        WORD count;
        EXPECT_TRUE(FAILED(s.info->GetAttributeCountEx(0, &count))) << name;
        EXPECT_TRUE(FAILED(s.editor->Flush())) << name;
    }
    // A file that isn't there has its own code, which is checked exactly. For damaged files any
    // failure will do.
    Session missing(dir_->filePath("no-such.wma"));
    EXPECT_EQ(missing.openResult, NS_E_FILE_OPEN_FAILED);
}


// The factory and the interface query say what went wrong instead of handing out nothing.
TEST(EditorFactory, FailureCodes) {
    // Session loads the library by its upper-case name, here it is lower-case: both spellings must
    // find it, as on Windows.
    HMODULE lib = LoadLibraryW(u"wmvcore.dll");
    ASSERT_NE(lib, nullptr);
    auto create = reinterpret_cast<CreateEditorFn>(reinterpret_cast<void*>(GetProcAddress(lib, "WMCreateEditor")));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(nullptr), E_POINTER);
    IWMMetadataEditor* editor = nullptr;
    ASSERT_EQ(create(&editor), S_OK);
    ASSERT_NE(editor, nullptr);
    static constexpr IID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Set to something non-null so that the null expected after the failed query must have been
    // written by it. A caller that ignores the result then doesn't use a stale pointer.
    void* out = &lib;   // anything but null
    EXPECT_EQ(editor->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(editor->QueryInterface(IID_IWMHeaderInfo3, nullptr), E_POINTER);
    // Nothing opened: every call fails, and closing twice does no harm.
    IWMHeaderInfo3* info = nullptr;
    // The interface can be had before a file is open. It counts as a reference of its own, which
    // is released below.
    ASSERT_EQ(editor->QueryInterface(IID_IWMHeaderInfo3, reinterpret_cast<void**>(&info)), S_OK);
    WORD count = 0;
    EXPECT_TRUE(FAILED(info->GetAttributeCountEx(0, &count)));
    EXPECT_TRUE(FAILED(editor->Flush()));
    info->Release();
    editor->Close();
    editor->Close();
    // The count must reach 0 here: the query's reference was given back above, and this is the one
    // the factory handed out. A higher number would mean a leaked reference.
    EXPECT_EQ(editor->Release(), 0u);
}

} // namespace

namespace {

// Name to text (a number "#") and language of one stream's attributes.
std::map<std::u16string, std::pair<std::u16string, WORD>> StreamTexts(IWMHeaderInfo3* info, WORD stream) {
    std::map<std::u16string, std::pair<std::u16string, WORD>> out;
    WORD count = 0;
    EXPECT_EQ(info->GetAttributeCountEx(stream, &count), S_OK);
    for (WORD i = 0; i < count; ++i) {
        // Unlike Session::Read this asks once, with buffers of a fixed size. The lengths go in as
        // the room available, 64 characters and 256 bytes, and come out as what was used, so names
        // and values in this test must fit.
        WORD nameLen = 64, lang = 0;
        DWORD len = 256;
        WMT_ATTR_DATATYPE type;
        std::u16string name(64, u'\0');
        std::vector<BYTE> value(256);
        EXPECT_EQ(info->GetAttributeByIndexEx(stream, i, name.data(), &nameLen, &type, &lang, value.data(), &len), S_OK);
        name.resize(nameLen - 1);
        value.resize(len);
        // Values that are not strings become "#", so numbers can be counted without being decoded.
        // A name that repeats within the stream keeps its last value.
        out[name] = {type == WMT_TYPE_STRING ? AsText(value) : u"#", lang};
    }
    return out;
}

} // namespace

// Attributes of a language or a stream (as mutagen and Windows' own writers put some) are read with their
// language and under their stream; a stream's are numbered apart, and an edit keeps each where it was.
TEST_F(EditorTest, AttributesOfALanguageOrAStreamKeepTheirPlace) {
    TW_REQUIRE_TOOL("/usr/bin/python3", "import mutagen.asf");
    const QString file = Copy("wma");
    // mutagen is used to write these, so the reading is checked against a file the editor did not
    // make itself. The album gets language 1 and the composer stream 1.
    auto r = RunProgram("/usr/bin/python3", {"-c", "import sys; from mutagen.asf import ASF, ASFUnicodeAttribute as U; "
                                                   "f = ASF(sys.argv[1]); f['WM/AlbumTitle'] = [U('Lang Album', language=1)]; "
                                                   "f['WM/Composer'] = [U('Stream Composer', stream=1)]; f.save()",
                                             file});
    ASSERT_TRUE(r.Ok()) << r.Describe();
    {
        Session s(file);
        ASSERT_EQ(s.openResult, S_OK);
        const auto file0 = StreamTexts(s.info, 0);
        ASSERT_TRUE(file0.count(u"WM/AlbumTitle"));
        EXPECT_EQ(file0.at(u"WM/AlbumTitle"), std::make_pair(std::u16string(u"Lang Album"), WORD(1)));
        EXPECT_EQ(file0.count(u"WM/Composer"), 0u);
        const auto stream1 = StreamTexts(s.info, 1);
        EXPECT_EQ(stream1.size(), 1u);
        ASSERT_TRUE(stream1.count(u"WM/Composer"));
        EXPECT_EQ(stream1.at(u"WM/Composer").first, u"Stream Composer");
        // Starts at 9, so the 0 must come from the call: a stream without attributes is a success
        // with none, not an error.
        WORD count = 9;
        EXPECT_EQ(s.info->GetAttributeCountEx(2, &count), S_OK);
        EXPECT_EQ(count, 0);
        // ASF stream numbers end at 127, so 128 is refused as an argument.
        EXPECT_EQ(s.info->GetAttributeCountEx(128, &count), E_INVALIDARG);
        BYTE none[4] = {};
        WORD nameLen = 4;
        DWORD len = 4;
        // The stream has one attribute, at index 0, so index 1 is the first one beyond its end.
        EXPECT_EQ(s.info->GetAttributeByIndexEx(1, 1, nullptr, &nameLen, nullptr, nullptr, none, &len), E_INVALIDARG);
        // An edit of the file's title, and a new attribute of stream 2 in language 3.
        WORD index = 0;
        const auto title = Text(u"Edited");
        // The size is counted by hand: "Calm" has four letters and a null, 10 bytes. The temporary
        // from Text lives until the whole statement is done, so its data is valid during the call.
        EXPECT_EQ(s.info->AddAttribute(2, u"WM/Mood", &index, WMT_TYPE_STRING, 3, Text(u"Calm").data(), 10), S_OK);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(s.info->AddAttribute(1, u"WM/Writer", &index, WMT_TYPE_STRING, 0, Text(u"W").data(), 4), S_OK);
        // The new attribute goes behind the composer already in stream 1, while the first one of
        // stream 2 got index 0: each stream counts for itself.
        EXPECT_EQ(index, 1);
        EXPECT_EQ(s.info->AddAttribute(128, u"WM/Writer", &index, WMT_TYPE_STRING, 0, Text(u"W").data(), 4), E_INVALIDARG);
        WORD n = 0;
        s.info->GetAttributeCountEx(0, &n);
        // The title's index depends on how many attributes the header yields before it, so it is
        // searched by name. The loop stops after the deletion because the indexes behind it have
        // moved.
        for (WORD i = 0; i < n; ++i) {
            WORD nl = 64, lang = 0;
            DWORD vl = 256;
            WMT_ATTR_DATATYPE type;
            std::u16string name(64, u'\0');
            std::vector<BYTE> value(256);
            s.info->GetAttributeByIndexEx(0, i, name.data(), &nl, &type, &lang, value.data(), &vl);
            if (name.substr(0, nl - 1) == u"Title") {
                EXPECT_EQ(s.info->DeleteAttribute(0, i), S_OK);
                break;
            }
        }
        EXPECT_EQ(s.info->AddAttribute(0, u"Title", &index, WMT_TYPE_STRING, 0, title.data(), DWORD(title.size())), S_OK);
        // Index 1 of stream 1 is the writer added above. Once it is gone only the composer is
        // left, so the same call a second time has nothing to delete.
        EXPECT_EQ(s.info->DeleteAttribute(1, 1), S_OK);   // the writer again
        EXPECT_EQ(s.info->DeleteAttribute(1, 1), E_INVALIDARG);
        ASSERT_EQ(s.editor->Flush(), S_OK);
    }
    // mutagen leaves language and stream unset for plain attributes, and "or 0" makes them
    // comparable. The file's own mood "calm" and the one of stream 2, "Calm" in language 3, must
    // both survive. WM/Writer is asked for as well, so its absence shows the deletion was saved.
    r = RunProgram("/usr/bin/python3",
                   {"-c", "import sys; from mutagen.asf import ASF; f = ASF(sys.argv[1]); "
                          "print(sorted((k, str(v), v.language or 0, v.stream or 0) for k, vs in f.tags.items() for v in vs "
                          "if k in ('Title', 'WM/AlbumTitle', 'WM/Composer', 'WM/Mood', 'WM/Writer')))",
                    file});
    ASSERT_TRUE(r.Ok()) << r.Describe();
    EXPECT_EQ(QString::fromUtf8(r.Out).trimmed().toStdString(),
              "[('Title', 'Edited', 0, 0), ('WM/AlbumTitle', 'Lang Album', 1, 0), ('WM/Composer', 'Stream Composer', 0, 1), "
              "('WM/Mood', 'Calm', 3, 2), ('WM/Mood', 'calm', 0, 0)]");
}
