// tests/tags/TagID3v2Test.cpp: finding and reading ID3v2 tags, the frame list, and where tags sit
// inside containers.
#include "tags/TagID3v2.h"

#include "tags/ID3v2Containers.h"
#include "tests/tags/TagTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <map>

using namespace tagtest;

namespace {

int Load(tags::TID3v2Tag& Tag, const Bytes& Data, bool Buffered = true)
{
    rtl::TMemoryStream s;
    Fill(s, Data);
    return Tag.LoadFromStream(s, Buffered);
}

QString Id(const tags::TID3v2Tag& Tag, int Index) { return tags::FrameIDToString(Tag.Frames[Index]->ID); }

Bytes Data(const tags::TID3v2Tag& Tag, int Index) { return Contents(*Tag.Frames[Index]->Stream); }

const Bytes TextA = B({0x00, 'A'});

} // namespace

TEST(ID3v2Load, EmptyVersion4Tag)
{
    tags::TID3v2Tag tag;
    EXPECT_EQ(Load(tag, Tag(4, 0, {})), 0);
    EXPECT_TRUE(tag.Loaded);
    EXPECT_EQ(tag.FrameCount(), 0);
    EXPECT_EQ(tag.Size, 10u);
}

TEST(ID3v2Load, ResultCodes)
{
    tags::TID3v2Tag tag;
    EXPECT_EQ(Load(tag, Tag(5, 0, Frame4("TIT2", TextA))), 8);
    EXPECT_EQ(Load(tag, Tag(1, 0, {})), 8);
    EXPECT_EQ(Load(tag, S("no tag here at all")), 1);
    EXPECT_EQ(Load(tag, {}), 1);

    testing_support::TempDir dir;
    ASSERT_EQ(Load(tag, Tag(4, 0, {})), 0);
    EXPECT_EQ(tag.LoadFromFile(dir.QFile("missing.mp3")), 4);
    EXPECT_FALSE(tag.Loaded);
    EXPECT_EQ(tag.LoadFromFile(dir.QPath()), 4);   // a folder is not a file
    const auto write = [&](const char* name, const Bytes& data) {
        std::ofstream(dir.File(name), std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return dir.QFile(QString::fromLatin1(name));
    };
    EXPECT_EQ(tag.LoadFromFile(write("v5.mp3", Tag(5, 0, {}))), 8);
    EXPECT_TRUE(tag.SourceFileName.isEmpty());
    const QString none = write("none.mp3", S("nothing"));
    EXPECT_EQ(tag.LoadFromFile(none), 1);
    EXPECT_EQ(tag.SourceFileName, none);
}

TEST(ID3v2Load, ReadsFramesUntilThePadding)
{
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(3, 0, Cat({Frame3("TIT2", TextA), Frame3("TPE1", B({0, 'B'}))}), 100)), 0);
    ASSERT_EQ(tag.FrameCount(), 2);
    EXPECT_EQ(Id(tag, 0), u"TIT2");
    EXPECT_EQ(Data(tag, 1), B({0, 'B'}));
    EXPECT_EQ(tag.Size, 10u + 2 * 12 + 100);
}

TEST(ID3v2Load, AFrameLargerThanItsTagStopsReadingButKeepsTheFrame)
{
    tags::TID3v2Tag tag;
    Bytes frame = Frame4("TIT2", TextA);
    const Bytes huge = Synchsafe(100000);
    std::copy(huge.begin(), huge.end(), frame.begin() + 4);
    ASSERT_EQ(Load(tag, Tag(4, 0, Cat({Frame4("TPE1", TextA), frame, Frame4("TALB", TextA)}))), 0);
    EXPECT_TRUE(tag.Error());
    ASSERT_EQ(tag.FrameCount(), 2);
    EXPECT_EQ(Id(tag, 1), u"TIT2");
    EXPECT_TRUE(Data(tag, 1).empty());

    tags::TID3v2Tag v2;
    Bytes frame2 = Frame2("TT2", TextA);
    frame2[3] = 0x7F;   // a version 2.2 size far past the tag
    ASSERT_EQ(Load(v2, Tag(2, 0, Cat({Frame2("TP1", TextA), frame2, Frame2("TAL", TextA)}))), 0);
    EXPECT_TRUE(v2.Error());
    EXPECT_EQ(v2.FrameCount(), 2);

    // A last frame that says more than the whole tag holds runs over no other frame: the tag's end cuts
    // it, whatever its size (a picture whose size runs into the audio keeps its bytes); in both layouts.
    for (const uint32_t extra : {0u, 1u, 100000u}) {
        SCOPED_TRACE(extra);
        Bytes last2 = Frame2("TT2", TextA), last4 = Frame4("TIT2", TextA);
        const uint32_t size2 = uint32_t(10 + Frame2("TP1", TextA).size() + last2.size()) + extra;
        const uint32_t size4 = uint32_t(10 + Frame4("TPE1", TextA).size() + last4.size()) + extra;
        const Bytes be24 = B({int(size2 >> 16) & 0xFF, int(size2 >> 8) & 0xFF, int(size2) & 0xFF});
        std::copy(be24.begin(), be24.end(), last2.begin() + 3);
        const Bytes safe = Synchsafe(size4);
        std::copy(safe.begin(), safe.end(), last4.begin() + 4);
        tags::TID3v2Tag at2, at4;
        ASSERT_EQ(Load(at2, Tag(2, 0, Cat({Frame2("TP1", TextA), last2}))), 0);
        ASSERT_EQ(Load(at4, Tag(4, 0, Cat({Frame4("TPE1", TextA), last4}))), 0);
        EXPECT_FALSE(at2.Error());
        EXPECT_FALSE(at4.Error());
        EXPECT_EQ(Data(at2, 1), TextA);
        EXPECT_EQ(Data(at4, 1), TextA);
    }
}

// A fragment is no frame: a frame cut by the end of the file is dropped (the frames before it stay), in
// each version and in a tag unsynchronised as a whole.
TEST(ID3v2Load, AFrameCutByTheEndOfTheFileIsDropped)
{
    const Bytes tags[] = {Tag(2, 0, Cat({Frame2("TP1", TextA), Frame2("TT2", Bytes(50, 'x'))})),
                          Tag(3, 0, Cat({Frame3("TPE1", TextA), Frame3("TIT2", Bytes(50, 'x'))})),
                          Tag(3, 0x80, Cat({Frame3("TPE1", TextA), Frame3("TIT2", Bytes(50, 'x'))})),
                          Tag(4, 0, Cat({Frame4("TPE1", TextA), Frame4("TIT2", Bytes(50, 'x'))}))};
    for (const Bytes& whole : tags) {
        for (size_t cut : {1, 20, 49}) {
            tags::TID3v2Tag tag;
            ASSERT_EQ(Load(tag, Bytes(whole.begin(), whole.end() - ptrdiff_t(cut))), 0);
            ASSERT_EQ(tag.FrameCount(), 1) << int(whole[3]) << " cut by " << cut;
            EXPECT_EQ(Data(tag, 0), TextA);
        }
        tags::TID3v2Tag tag;
        ASSERT_EQ(Load(tag, whole), 0);
        EXPECT_EQ(tag.FrameCount(), 2);
    }
}

// Some writers put plain integers for the sizes of ID3v2.4 frames. The synchsafe reading stands where it
// ends at the next frame, in the padding or at the tag's end; else the plain one, where that does.
TEST(ID3v2Load, PlainFrameSizesOfVersion4AreTakenWhereOnlyTheyEndAtAFrame)
{
    auto plain = [](const std::string& Id, size_t Size) { return Cat({S(Id), BE32(uint32_t(Size)), B({0, 0}), Bytes(Size, 'c')}); };
    struct TCase {
        const char* Name;
        Bytes Body;
        int Padding;
        std::vector<size_t> Sizes;   // of the frames read
        size_t Cut = 0;              // bytes cut off the end of the file
    };
    const TCase cases[] = {
        {"before a frame", Cat({Frame4("TIT2", TextA), plain("COMM", 295), Frame4("TALB", TextA)}), 0, {2, 295, 2}},
        {"before the padding", Cat({Frame4("TIT2", TextA), plain("COMM", 300)}), 40, {2, 300}},
        {"at the tag's end", plain("COMM", 300), 0, {300}},
        {"a size byte with its top bit", Cat({plain("COMM", 255), Frame4("TALB", TextA)}), 0, {255, 2}},
        {"a synchsafe size, both readings in the padding", Frame4("COMM", Bytes(300, 'c')), 400, {300}},
        {"a synchsafe size before a frame", Cat({Frame4("COMM", Bytes(300, 'c')), Frame4("TALB", TextA)}), 300, {300, 2}},
        // padding that holds a stray byte (an audio frame's sync) further in is padding all the same
        {"a synchsafe size before stray padding", Cat({Frame4("TIT2", TextA), Frame4("COMM", Bytes(205, 'c')), Bytes(16, 0), B({0xFF, 0xFB})}),
         282, {2, 205}},
        {"a plain size before stray padding", Cat({plain("COMM", 300), Bytes(16, 0), B({0xFF, 0xFB})}), 282, {300}},
        {"neither reading at a frame", Cat({plain("COMM", 300), Bytes(30, 'x')}), 0, {172}},
        {"the plain reading past the tag's end", Cat({S("COMM"), BE32(300), B({0, 0}), Bytes(200, 'c')}), 0, {172}},
        // the plain reading would end in the zeros of the next frame, which the end of the file cuts
        {"a synchsafe size before a frame cut short", Cat({Frame4("COMM", Bytes(300, 'c')), Frame4("APIC", Bytes(600, 0))}), 0, {300}, 300},
    };
    for (const TCase& c : cases) {
        tags::TID3v2Tag tag;
        const Bytes file = Tag(4, 0, c.Body, c.Padding);
        ASSERT_EQ(Load(tag, Bytes(file.begin(), file.end() - ptrdiff_t(c.Cut))), 0) << c.Name;
        std::vector<size_t> sizes;
        for (int i = 0; i < tag.FrameCount(); ++i) sizes.push_back(Data(tag, i).size());
        EXPECT_EQ(sizes, c.Sizes) << c.Name;
    }
}

TEST(ID3v2Load, EveryPrefixOfATagLoadsSafely)
{
    const Bytes full = Tag(4, 0x40, Cat({Synchsafe(13), B({1, 0x60, 0, 5, 1, 2, 3, 4, 5}),
                                          Frame4("TIT2", TextA, 0, 0x41), B({7}), Frame4("APIC", Bytes(40, 0xFF)),
                                          Frame4("TXXX", B({0, 'd', 0, 'v'}))}), 20);
    for (size_t n = 0; n <= full.size(); ++n) {
        tags::TID3v2Tag tag;
        const int result = Load(tag, Bytes(full.begin(), full.begin() + n));
        // Nothing there, a header cut short (its version unread), or a tag read as far as it goes.
        EXPECT_TRUE(result == tags::ID3V2LIBRARY_SUCCESS || result == tags::ID3V2LIBRARY_ERROR_NO_TAG_FOUND
                    || result == tags::ID3V2LIBRARY_ERROR_NOT_SUPPORTED_VERSION) << n << ": " << result;
        for (int i = 0; i < tag.FrameCount(); ++i) tag.GetUnicodeText(i);
    }
}

TEST(ID3v2Load, ExtendedHeaderFlagFollowedByAFrameIDMeansNoExtendedHeader)
{
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(3, 0x40, Frame3("TIT2", TextA))), 0);
    EXPECT_FALSE(tag.ExtendedHeader);
    ASSERT_EQ(tag.FrameCount(), 1);
    EXPECT_EQ(tag.GetUnicodeText(0), u"A");
}

TEST(ID3v2Load, Version4ExtendedHeaderWithUpdateAndCRC)
{
    tags::TID3v2Tag tag;
    const Bytes ext = Cat({Synchsafe(13), B({1, 0x60}), B({0}), B({5, 1, 2, 3, 4, 5})});
    ASSERT_EQ(Load(tag, Tag(4, 0x40, Cat({ext, Frame4("TIT2", TextA)}))), 0);
    EXPECT_TRUE(tag.ExtendedHeader);
    EXPECT_TRUE(tag.ExtendedHeader4->TagIsAnUpdate);
    EXPECT_TRUE(tag.ExtendedHeader4->CRCPresent);
    EXPECT_EQ(tag.ExtendedHeader4->ExtendedFlagsDataSize, 7u);
    ASSERT_EQ(tag.FrameCount(), 1);
    EXPECT_EQ(tag.GetUnicodeText(0), u"A");
    // the next load into the same object starts from an empty extended header
    ASSERT_EQ(Load(tag, Tag(4, 0, Frame4("TIT2", TextA))), 0);
    EXPECT_FALSE(tag.ExtendedHeader4->TagIsAnUpdate);
    EXPECT_FALSE(tag.ExtendedHeader4->CRCPresent);
    EXPECT_EQ(tag.ExtendedHeader4->ExtendedFlagsDataSize, 0u);
    EXPECT_TRUE(tag.ExtendedHeader4->ExtendedFlagsData.empty());
}

TEST(ID3v2Load, Version3ExtendedHeaderWithCRC)
{
    tags::TID3v2Tag tag;
    const Bytes ext = Cat({BE32(10), B({0x80, 0x00}), BE32(0), BE32(0x12FF0078)});   // FF 00 in a tag not unsynchronised
    ASSERT_EQ(Load(tag, Tag(3, 0x40, Cat({ext, Frame3("TIT2", TextA)}))), 0);
    EXPECT_TRUE(tag.ExtendedHeader3->CRCPresent);
    EXPECT_EQ(tag.ExtendedHeader3->Data.Size(), 8);
    ASSERT_EQ(tag.FrameCount(), 1);
    ASSERT_EQ(Load(tag, Tag(3, 0, Frame3("TIT2", TextA))), 0);
    EXPECT_FALSE(tag.ExtendedHeader3->CRCPresent);
    EXPECT_EQ(tag.ExtendedHeader3->Size, 0u);
    EXPECT_EQ(tag.ExtendedHeader3->Data.Size(), 0);

    // a header of its flags alone holds no data; the frames follow it
    tags::TID3v2Tag bare;
    ASSERT_EQ(Load(bare, Tag(3, 0x40, Cat({BE32(2), B({0, 0}), Frame3("TIT2", TextA)}))), 0);
    EXPECT_EQ(bare.ExtendedHeader3->Data.Size(), 0);
    EXPECT_EQ(bare.FrameCount(), 1);
}

TEST(ID3v2Load, Version2IdentifiersAreConverted)
{
    const Bytes jpeg = B({0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3});
    const Bytes pic = Cat({B({0}), S("JPG"), B({3}), S("cover"), B({0}), jpeg});
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(2, 0, Cat({Frame2("TT2", TextA), Frame2("TP1", TextA), Frame2("PIC", pic),
                                       Frame2("XYZ", TextA), Frame2("TLE", B({0, '7', '5', '0'}))}))), 0);
    ASSERT_EQ(tag.FrameCount(), 5);
    EXPECT_EQ(Id(tag, 0), u"TIT2");
    EXPECT_EQ(Id(tag, 1), u"TPE1");
    EXPECT_EQ(Id(tag, 2), u"APIC");
    EXPECT_EQ(Id(tag, 3), u"XYZ");
    EXPECT_EQ(tag.Frames[3]->ID[3], 0);
    EXPECT_EQ(Id(tag, 4), u"TLEN");
    rtl::TMemoryStream picture;
    QString mime, description;
    int type = 0;
    ASSERT_TRUE(tag.GetUnicodeCoverPictureStream(2, picture, mime, description, type));
    EXPECT_EQ(mime, u"image/jpeg");
    EXPECT_EQ(description, u"cover");
    EXPECT_EQ(type, 3);
    EXPECT_EQ(Contents(picture), jpeg);
    EXPECT_DOUBLE_EQ(tag.PlayTime(), 0.75);
}

TEST(ID3v2Load, EveryVersion2IdentifierHasItsVersion3Name)
{
    const QString pairs = QStringLiteral("BUF RBUF, CNT PCNT, COM COMM, CRA AENC, ETC ETCO, EQU EQUA, GEO GEOB, GP1 GRP1, IPL TIPL, LNK LINK, MCI MCDI, MLL MLLT, MVI MVIN, MVN MVNM, POP POPM, REV RVRB, RVA RVAD, SLT SYLT, STC SYTC, TAL TALB, TBP TBPM, TCM TCOM, TCO TCON, TCP TCMP, TCR TCOP, TDA TDAT, TDY TDLY, TEN TENC, TFT TFLT, TIM TIME, TKE TKEY, TLA TLAN, TLE TLEN, TMT TMED, TOA TOPE, TOF TOFN, TOL TOLY, TOR TORY, TOT TOAL, TP1 TPE1, TP2 TPE2, TP3 TPE3, TP4 TPE4, TPA TPOS, TPB TPUB, TRC TSRC, TRD TRDA, TRK TRCK, TRN TRSN, TRO TRSO, TS2 TSO2, TSA TSOA, TSC TSOC, TSI TSIZ, TSP TSOP, TSS TSSE, TST TSOT, TT1 TIT1, TT2 TIT2, TT3 TIT3, TXT TEXT, TXX TXXX, TYE TYER, UFI UFID, ULT USLT, WAF WOAF, WAR WOAR, WAS WOAS, WCM WCOM, WCP WCOP, WPB WPUB, WXX WXXX");
    Bytes body;
    std::vector<QString> expected;
    for (const QString& pair : pairs.split(QStringLiteral(", "))) {
        body = Cat({body, Frame2(pair.left(3).toStdString(), TextA)});
        expected.push_back(pair.mid(4));
    }
    ASSERT_EQ(expected.size(), 72u);
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(2, 0, body)), 0);
    ASSERT_EQ(tag.FrameCount(), 72);
    for (int i = 0; i < 72; ++i) EXPECT_EQ(Id(tag, i), expected[size_t(i)]) << pairs.split(QStringLiteral(", "))[i].toStdString();
    EXPECT_EQ(Data(tag, 0), TextA);   // only the identifier changes
}

TEST(ID3v2Load, Version2HeaderFlag40MeansCompressionAndIsOnlyRecorded)
{
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(2, 0x40, Frame2("TT2", TextA))), 0);
    EXPECT_TRUE(tag.Compressed);
    EXPECT_FALSE(tag.ExtendedHeader);
    ASSERT_EQ(tag.FrameCount(), 1);
    EXPECT_EQ(tag.GetUnicodeText(0), u"A");
    ASSERT_EQ(Load(tag, Tag(3, 0x40, Cat({BE32(6), B({0, 0}), BE32(0), Frame3("TIT2", TextA)}))), 0);
    EXPECT_FALSE(tag.Compressed);
    EXPECT_TRUE(tag.ExtendedHeader);
}

TEST(ID3v2Load, FrameAdditionsAreReadInTheirVersionsOrder)
{
    // Version 4: group identifier, then encryption method, then the data length indicator.
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(4, 0, Frame4("TIT2", Cat({B({7, 9}), Synchsafe(2), TextA}), 0, 0x45))), 0);
    ASSERT_EQ(tag.FrameCount(), 1);
    EXPECT_EQ(tag.Frames[0]->GroupIdentifier, 7);
    EXPECT_EQ(tag.Frames[0]->EncryptionMethod, 9);
    EXPECT_EQ(tag.Frames[0]->DataLengthIndicatorValue, 2u);
    EXPECT_EQ(Data(tag, 0), TextA);
    // Version 3: encryption method, then group identifier.
    ASSERT_EQ(Load(tag, Tag(3, 0, Frame3("TIT2", Cat({B({9, 7}), TextA}), 0, 0x60))), 0);
    ASSERT_EQ(tag.FrameCount(), 1);
    EXPECT_EQ(tag.Frames[0]->GroupIdentifier, 7);
    EXPECT_EQ(tag.Frames[0]->EncryptionMethod, 9);
    EXPECT_EQ(Data(tag, 0), TextA);
}

TEST(ID3v2Load, Version4UnsynchronisationOfTheHeaderAppliesToEveryFrame)
{
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(4, 0x80, Cat({Frame4("TIT2", B({0, 'A', 0xFF, 0x00, 0xE0})),
                                          Frame4("PRIV", B({0xFF, 0x00, 0x00}))}))), 0);
    EXPECT_TRUE(tag.WasUnsynchronised());
    EXPECT_FALSE(tag.Unsynchronised);
    EXPECT_EQ(Data(tag, 0), B({0, 'A', 0xFF, 0xE0}));
    EXPECT_EQ(Data(tag, 1), B({0xFF, 0x00}));
}

TEST(ID3v2Load, Version4FrameUnsynchronisationFlag)
{
    tags::TID3v2Tag tag;
    tag.AutoRemoveUnsynchronisation = false;
    ASSERT_EQ(Load(tag, Tag(4, 0, Cat({Frame4("PRIV", B({0xFF, 0x00, 0xE0}), 0, 0x02), Frame4("TIT2", B({0xFF, 0x00}))}))), 0);
    EXPECT_TRUE(tag.Frames[0]->Unsynchronised);
    EXPECT_FALSE(tag.Frames[1]->Unsynchronised);
    ASSERT_TRUE(tag.RemoveUnsynchronisationOnAllFrames());
    EXPECT_EQ(Data(tag, 0), B({0xFF, 0xE0}));
    EXPECT_FALSE(tag.Frames[0]->Unsynchronised) << "a save would mark the clean data as unsynchronised";
    EXPECT_TRUE(tag.Frames[0]->FWasUnsynchronised);
    EXPECT_EQ(Data(tag, 1), B({0xFF, 0x00}));
}

TEST(ID3v2Load, Version3UnsynchronisationCoversFrameHeaders)
{
    // A 255-byte frame: its size field ends in FF, which unsynchronisation follows with 00.
    Bytes text = Cat({B({0}), Bytes(254, 'L')});
    // The PRIV data holds FF 00 itself, stored as FF 00 00: it is cleaned once, not twice.
    const Bytes body = Cat({Frame3("TPE1", text), Frame3("TIT2", B({0, 'x', 0xFF, 0xE0})),
                            Frame3("PRIV", B({'o', 0, 0xFF, 0x00, 0x41}))});
    Bytes stuffed;
    for (size_t i = 0; i < body.size(); ++i) {
        stuffed.push_back(body[i]);
        if (body[i] == 0xFF && (i + 1 == body.size() || body[i + 1] >= 0xE0 || body[i + 1] == 0)) stuffed.push_back(0);
    }
    tags::TID3v2Tag tag;
    tag.TrimText = false;
    ASSERT_EQ(Load(tag, Tag(3, 0x80, stuffed, 10)), 0);
    ASSERT_EQ(tag.FrameCount(), 3);
    EXPECT_EQ(tag.GetUnicodeText(0), QString(254, u'L'));
    EXPECT_EQ(Data(tag, 1), B({0, 'x', 0xFF, 0xE0}));
    EXPECT_EQ(Data(tag, 2), B({'o', 0, 0xFF, 0x00, 0x41}));
    EXPECT_TRUE(tag.WasUnsynchronised());
}

TEST(ID3v2Load, CompressedFramesInflate)
{
    const Bytes plain = Cat({B({0}), S("compressed text compressed text")});
    Bytes z(compressBound(uLong(plain.size())));
    uLongf zn = uLongf(z.size());
    ASSERT_EQ(compress(z.data(), &zn, plain.data(), uLong(plain.size())), Z_OK);
    z.resize(zn);

    tags::TID3v2Tag v3;
    ASSERT_EQ(Load(v3, Tag(3, 0, Frame3("TIT2", Cat({BE32(uint32_t(plain.size())), z}), 0, 0x80))), 0);
    EXPECT_TRUE(v3.Frames[0]->Compressed);
    EXPECT_EQ(v3.Frames[0]->DataLengthIndicatorValue, plain.size());
    EXPECT_TRUE(v3.Frames[0]->DataLengthIndicator) << "a version 4 save of the frame needs its length";
    ASSERT_TRUE(v3.DeCompressAllFrames());
    EXPECT_FALSE(v3.Frames[0]->Compressed);
    EXPECT_FALSE(v3.Frames[0]->DataLengthIndicator) << "the inflated data has no length field to write";
    EXPECT_EQ(Data(v3, 0), plain);

    tags::TID3v2Tag v4;
    ASSERT_EQ(Load(v4, Tag(4, 0, Frame4("TIT2", Cat({Synchsafe(uint32_t(plain.size())), z}), 0, 0x09))), 0);
    ASSERT_TRUE(v4.Frames[0]->DeCompress());
    EXPECT_EQ(v4.GetUnicodeText(0), u"compressed text compressed text");
}

TEST(ID3v2Load, BadCompressedFramesStayAsTheyWere)
{
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(4, 0, Cat({Frame4("TIT2", Cat({Synchsafe(9), B({1, 2, 3, 4})}), 0, 0x09),
                                       Frame4("TPE1", Cat({Synchsafe(9), B({0x78, 0x9C, 1, 2, 3, 4, 5})}), 0, 0x09)}))), 0);
    EXPECT_FALSE(tag.Frames[0]->DeCompress());   // 4 bytes or fewer
    EXPECT_FALSE(tag.Frames[1]->DeCompress());   // corrupt
    EXPECT_TRUE(tag.Frames[1]->Compressed);
    EXPECT_EQ(Data(tag, 1), B({0x78, 0x9C, 1, 2, 3, 4, 5}));
}

TEST(ID3v2Load, FrameAdditionsLargerThanTheFrameDoNotStopTheLoad)
{
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(4, 0, Cat({Frame4("TIT2", B({1, 2}), 0, 0x01), Frame4("TPE1", TextA)}))), 0);
    ASSERT_EQ(tag.FrameCount(), 2);
    EXPECT_TRUE(Data(tag, 0).empty());
    EXPECT_EQ(tag.GetUnicodeText(1), u"A");
    // additions that fill the frame exactly are read: the frame just has no data
    ASSERT_EQ(Load(tag, Tag(4, 0, Cat({Frame4("TIT2", B({7}), 0, 0x40), Frame4("TPE1", TextA)}))), 0);
    ASSERT_EQ(tag.FrameCount(), 2);
    EXPECT_EQ(tag.Frames[0]->GroupIdentifier, 7);
    EXPECT_TRUE(Data(tag, 0).empty());
    EXPECT_EQ(tag.GetUnicodeText(1), u"A");
}

TEST(ID3v2Frame, FlagsDecodeFromTheirOwnBitsAndEncodeBack)
{
    struct Case { int Version, Status, Format; bool Tag, File, ReadOnly, Group; };
    const Case cases[] = {
        {4, 0x40, 0, true, false, false, false}, {4, 0x20, 0, false, true, false, false},
        {4, 0x10, 0, false, false, true, false}, {4, 0, 0x40, false, false, false, true},
        {3, 0x80, 0x20, true, false, false, true}, {3, 0x40, 0, false, true, false, false}};
    for (const auto& c : cases) {
        tags::TID3v2Frame f(nullptr);
        f.Flags = uint16_t((c.Status << 8) | c.Format);
        c.Version == 3 ? f.DecodeFlags3() : f.DecodeFlags4();
        EXPECT_EQ(f.TagAlterPreservation, c.Tag);
        EXPECT_EQ(f.FileAlterPreservation, c.File);
        EXPECT_EQ(f.ReadOnly, c.ReadOnly);
        EXPECT_EQ(f.GroupingIdentity, c.Group);
        const uint16_t read = f.Flags;
        f.Flags = 0;
        c.Version == 3 ? f.EncodeFlags3() : f.EncodeFlags4();
        EXPECT_EQ(f.Flags, read);
    }
}

TEST(ID3v2FrameList, AddFindCountAndDelete)
{
    tags::TID3v2Tag tag;
    for (const char* id : {"APIC", "TIT2", "APIC", "TIT2"}) tag.AddFrame(QString::fromLatin1(id));
    EXPECT_EQ(tag.FrameExists(QStringLiteral("TIT2")), 1);
    EXPECT_EQ(tag.FrameTypeCount(QStringLiteral("TIT2")), 2);
    EXPECT_EQ(tag.FrameExists(QStringLiteral("TALB")), -1);
    EXPECT_FALSE(tag.DeleteFrame(-1));
    EXPECT_FALSE(tag.DeleteFrame(tag.FrameCount()));
    tag.DeleteAllCoverArts();
    ASSERT_EQ(tag.FrameCount(), 2);
    EXPECT_EQ(tag.Frames[1]->IndexInParent(), 1);
    EXPECT_TRUE(tag.DeleteFrame(QStringLiteral("TIT2")));
    EXPECT_EQ(tag.FrameCount(), 1);
    // a frame that is not (or no longer) in its tag's list, even an empty list, has no index
    tags::TID3v2Tag empty;
    EXPECT_EQ(tags::TID3v2Frame(&empty).IndexInParent(), -1);
    EXPECT_EQ(tags::TID3v2Frame(nullptr).IndexInParent(), -1);
}

TEST(ID3v2Load, ClearResetsWhatALoadSet)
{
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(4, 0x80, Frame4("TIT2", TextA))), 0);
    tag.PaddingToWrite = 10;
    tag.Clear();
    EXPECT_EQ(tag.MajorVersion, 3);
    EXPECT_EQ(tag.MinorVersion, 0);
    EXPECT_EQ(tag.PaddingToWrite, 4096u);
    EXPECT_EQ(tag.FrameCount(), 0);
    EXPECT_FALSE(tag.Loaded);
}

TEST(ID3v2Load, SearchFindsATagAfterJunkOnlyWhenAsked)
{
    const Bytes file = Cat({Bytes(100, 'j'), Tag(3, 0, Frame3("TIT2", TextA))});
    tags::TID3v2Tag tag;
    EXPECT_EQ(Load(tag, file), 1);
    tag.BeginningSearchLength = 100;
    EXPECT_EQ(Load(tag, file), 1);
    tag.BeginningSearchLength = 101;
    ASSERT_EQ(Load(tag, file), 0);
    EXPECT_EQ(tag.Position(), 100);
    EXPECT_EQ(tag.FrameCount(), 1);
}

TEST(ID3v2Load, PicturesAreSkippedWhenNotWanted)
{
    const Bytes pic = Cat({B({0}), S("PNG"), B({3, 0}), Bytes(500, 9)});
    const Bytes apic = Cat({B({0}), S("image/png"), B({0, 3, 0}), Bytes(500, 9)});
    for (const Bytes& file : {Tag(2, 0, Cat({Frame2("PIC", pic), Frame2("TT2", TextA)})),
                              Tag(3, 0, Cat({Frame3("APIC", apic), Frame3("TIT2", TextA)})),
                              Tag(4, 0, Cat({Frame4("APIC", apic), Frame4("TIT2", TextA)}))}) {
        tags::TID3v2Tag tag;
        tag.ParseCoverArts = false;
        ASSERT_EQ(Load(tag, file), 0);
        ASSERT_EQ(tag.FrameCount(), 2);
        EXPECT_EQ(Id(tag, 0), u"APIC");
        EXPECT_TRUE(Data(tag, 0).empty());
        EXPECT_EQ(tag.GetUnicodeText(1), u"A");
    }
}

TEST(ID3v2Load, FrameSyncSearchTakesTheSecondByteAsItsPartner)
{
    const Bytes frame = B({0xFF, 0xFB, 0x90, 0x00});
    tags::TID3v2Tag tag;
    Load(tag, Cat({B({1, 2}), frame, Bytes(400, 0)}));
    EXPECT_EQ(tag.SourceFileType(), tags::sftMPEG);
    EXPECT_EQ(tag.MPEGInfo.Position, 2);
    Load(tag, Cat({B({1, 0xFF}), frame, Bytes(400, 0)}));   // FF FF FB: the second FF is consumed
    EXPECT_EQ(tag.SourceFileType(), tags::sftUnknown);
}

namespace {

// The body as version 2.3 unsynchronisation stores it: a 00 after every FF that a sync or a 00 follows.
Bytes Unsynchronise(const Bytes& Body)
{
    Bytes out;
    for (size_t i = 0; i < Body.size(); ++i) {
        out.push_back(Body[i]);
        if (Body[i] == 0xFF && (i + 1 == Body.size() || Body[i + 1] >= 0xE0 || Body[i + 1] == 0)) out.push_back(0);
    }
    return out;
}

} // namespace

// An unsynchronised version 2.3 tag with an extended header: the header is read from the cleaned body,
// its bytes cleaned once, and the frames follow it.
TEST(ID3v2Load, Version3UnsynchronisedTagWithAnExtendedHeader)
{
    const Bytes ext = Cat({BE32(10), B({0x80, 0x00}), BE32(0), BE32(0x12FF0078)});
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(3, 0xC0, Unsynchronise(Cat({ext, Frame3("TIT2", TextA)})))), 0);
    EXPECT_TRUE(tag.ExtendedHeader3->CRCPresent);
    EXPECT_EQ(Contents(tag.ExtendedHeader3->Data), B({0, 0, 0, 0, 0x12, 0xFF, 0x00, 0x78}));
    ASSERT_EQ(tag.FrameCount(), 1);
    EXPECT_EQ(tag.GetUnicodeText(0), u"A");
}

// Reading stops at the first place that holds no frame: what stands behind the padding, or behind a
// tag without padding, is not a frame of the tag, whether the tag is read directly or from its cleaned
// copy.
TEST(ID3v2Load, ReadingStopsWhereTheFramesEnd)
{
    const Bytes afterPadding = Cat({Frame3("TIT2", TextA), Bytes(4, 0), Frame3("TPE1", TextA)});
    for (const int flags : {0, 0x80}) {
        SCOPED_TRACE(flags);
        tags::TID3v2Tag tag;
        ASSERT_EQ(Load(tag, Tag(3, flags, flags ? Unsynchronise(afterPadding) : afterPadding, 8)), 0);
        EXPECT_EQ(tag.FrameCount(), 1);
    }
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        tags::TID3v2Tag tag;
        const auto frame = version == 3 ? Frame3 : Frame4;
        ASSERT_EQ(Load(tag, Cat({Tag(version, 0, frame("TIT2", TextA, 0, 0)), frame("TPE1", TextA, 0, 0)})), 0);
        EXPECT_EQ(tag.FrameCount(), 1);
    }
}

// Unsynchronisation kept at the load and removed later: each frame cleaned once, and neither the tag
// nor the frames say any longer that they are unsynchronised.
TEST(ID3v2Load, UnsynchronisationRemovedAfterTheLoad)
{
    tags::TID3v2Tag v4;
    v4.AutoRemoveUnsynchronisation = false;
    ASSERT_EQ(Load(v4, Tag(4, 0x80, Frame4("PRIV", B({0xFF, 0x00, 0xE0})))), 0);
    EXPECT_TRUE(v4.Unsynchronised);
    ASSERT_TRUE(v4.RemoveUnsynchronisationOnAllFrames());
    EXPECT_FALSE(v4.Unsynchronised);
    EXPECT_EQ(Data(v4, 0), B({0xFF, 0xE0}));

    // a version 2.3 tag marked by hand
    tags::TID3v2Tag v3;
    ASSERT_EQ(Load(v3, Tag(3, 0, Frame3("PRIV", B({0xFF, 0x00, 0xE0})))), 0);
    EXPECT_EQ(Data(v3, 0), B({0xFF, 0x00, 0xE0}));
    v3.Unsynchronised = true;
    ASSERT_TRUE(v3.RemoveUnsynchronisationOnAllFrames());
    EXPECT_FALSE(v3.Unsynchronised);
    EXPECT_EQ(Data(v3, 0), B({0xFF, 0xE0}));

    // one frame on its own
    tags::TID3v2Frame& frame = *v4.Frames[0];
    frame.Unsynchronised = true;
    Fill(*frame.Stream, B({0xFF, 0x00, 0x00}));
    EXPECT_TRUE(frame.RemoveUnsynchronisation());
    EXPECT_FALSE(frame.Unsynchronised);
    EXPECT_TRUE(frame.FWasUnsynchronised);
    EXPECT_EQ(Data(v4, 0), B({0xFF, 0x00}));
}

// A frame whose bytes stop coming before the size the stream claims keeps what was read, nothing more.
TEST(ID3v2Load, AFrameCutByAShortReadKeepsWhatWasRead)
{
    class TCutStream : public rtl::TMemoryStream {
    protected:
        int64_t GetSize() override { return rtl::TMemoryStream::GetSize() + 20; }
    };
    for (const size_t size : {50, 1}) {
        SCOPED_TRACE(size);
        Bytes file = Tag(3, 0, Frame3("TIT2", Bytes(size, 'x')));
        const size_t kept = size > 1 ? 30 : 0;
        file.resize(file.size() - size + kept);
        TCutStream s;
        Fill(s, file);
        tags::TID3v2Tag tag;
        ASSERT_EQ(tag.LoadFromStream(s, false), 0);
        ASSERT_EQ(tag.FrameCount(), 1);
        EXPECT_EQ(Data(tag, 0), Bytes(kept, 'x'));
    }
}

// A version 2.2 picture's three-letter format becomes its MIME type, whatever its letter case; a format
// of no known type stays as it is.
TEST(ID3v2Load, Version2PictureFormatsBecomeMimeTypes)
{
    const std::pair<const char*, const char16_t*> cases[] = {{"JPG", u"image/jpeg"}, {"PNG", u"image/png"}, {"GIF", u"image/gif"},
                                                            {"BMP", u"image/bmp"}, {"png", u"image/png"}, {"TIF", u"TIF"}};
    for (const auto& [format, mime] : cases) {
        SCOPED_TRACE(format);
        tags::TID3v2Tag tag;
        ASSERT_EQ(Load(tag, Tag(2, 0, Frame2("PIC", Cat({B({0}), S(format), B({3, 0, 1, 2})})))), 0);
        rtl::TMemoryStream picture;
        QString got, description;
        int type = 0;
        ASSERT_TRUE(tag.GetUnicodeCoverPictureStream(0, picture, got, description, type));
        EXPECT_EQ(got, QString::fromUtf16(mime));
        EXPECT_EQ(Contents(picture), B({1, 2}));
    }
}

// The search for the audio's first frame looks at MPEGSearchLength + 1 bytes for its first byte.
TEST(ID3v2Load, FrameSyncSearchEndsAfterItsLength)
{
    for (const int before : {7, 8}) {
        SCOPED_TRACE(before);
        tags::TID3v2Tag tag;
        tag.MPEGSearchLength = 7;
        Load(tag, Cat({Bytes(size_t(before), 1), B({0xFF, 0xFB, 0x90, 0x00}), Bytes(400, 0)}));
        EXPECT_EQ(tag.SourceFileType(), before == 7 ? tags::sftMPEG : tags::sftUnknown);
    }
}

// A constant-rate MP3: the play time leaves out the tags behind the audio as the load found them, an
// empty TLEN being no length; where the length is gone after the load, the file is looked at again.
// Without the bit rate there is no play time.
TEST(ID3v2Load, PlayTimeOfAConstantRateFileAsTheLoadFoundIt)
{
    testing_support::TempDir dir;
    Bytes v1 = S("TAG");
    v1.resize(128, 0);
    const Bytes audio = Cat({BE32(0xFFFB9000), Bytes(15996, 0)});
    const double seconds = 16000.0 / 128 * 8 / 1000;
    const Bytes emptyLength = Tag(3, 0, Cat({Frame3("TLEN", B({0})), Frame3("TIT2", TextA)}));
    const Bytes plain = Tag(3, 0, Frame3("TIT2", TextA));
    struct TCase { const char* Name; Bytes Tag; bool V1Before, V1After; double Expected; };
    const TCase cases[] = {
        {"an ID3v1 tag taken away after the load", emptyLength, true, false, seconds},
        {"an ID3v1 tag added after the load", plain, false, true, seconds}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = WriteFile(dir, QStringLiteral("a.mp3"), Cat({c.Tag, audio, c.V1Before ? v1 : Bytes()}));
        tags::TID3v2Tag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        WriteFile(dir, QStringLiteral("a.mp3"), Cat({c.Tag, audio, c.V1After ? v1 : Bytes()}));
        EXPECT_DOUBLE_EQ(tag.PlayTime(), c.Expected);
    }

    const QString file = WriteFile(dir, QStringLiteral("b.mp3"), Cat({Tag(3, 0, Frame3("TLEN", B({0, '9', '0', '0', '0'}))), audio, v1}));
    tags::TID3v2Tag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    ASSERT_TRUE(tag.DeleteFrame(QStringLiteral("TLEN")));
    EXPECT_DOUBLE_EQ(tag.PlayTime(), seconds);

    tags::TID3v2Tag blind;
    blind.ParseAudioAttributes = false;
    Load(blind, Cat({plain, audio}));
    EXPECT_EQ(blind.SourceFileType(), tags::sftMPEG);
    EXPECT_EQ(blind.PlayTime(), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Containers

namespace {

const Bytes SmallTag = Tag(4, 0, Frame4("TIT2", B({0, 'C'})));
const Bytes PcmFmt = Cat({LE16(1), LE16(2), LE32(44100), LE32(176400), LE16(4), LE16(16)});

// A stream of zeros of any size with a few stretches of real bytes: big files without the memory.
class TSparseStream : public rtl::TStream {
public:
    explicit TSparseStream(int64_t ASize) : FSize(ASize) {}
    void Put(int64_t At, const Bytes& Data) { FParts[At] = Data; }
    int64_t Read(void* Buffer, int64_t Count) override
    {
        const int64_t n = std::max<int64_t>(0, std::min(Count, FSize - FPos));
        auto* out = static_cast<uint8_t*>(Buffer);
        std::fill(out, out + n, 0);
        for (const auto& [at, data] : FParts)
            for (int64_t i = 0; i < int64_t(data.size()); ++i)
                if (at + i >= FPos && at + i < FPos + n) out[at + i - FPos] = data[size_t(i)];
        FPos += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t Offset, rtl::TSeekOrigin Origin) override
    {
        FPos = (Origin == rtl::soBeginning ? 0 : Origin == rtl::soCurrent ? FPos : FSize) + Offset;
        return FPos;
    }

protected:
    int64_t GetSize() override { return FSize; }

private:
    int64_t FSize, FPos = 0;
    std::map<int64_t, Bytes> FParts;
};

} // namespace

TEST(ID3v2Containers, WavChunkNamesAndOddChunks)
{
    for (const char* name : {"id3 ", "ID32", "ID3 "}) {
        tags::TID3v2Tag tag;
        const Bytes wav = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("LIST", Bytes(15, 'i')),
                                            ChunkLE("data", Bytes(8, 0)), ChunkLE(name, SmallTag)}));
        ASSERT_EQ(Load(tag, wav), 0) << name;
        EXPECT_EQ(tag.SourceFileType(), tags::sftWAVE);
        EXPECT_EQ(tag.GetUnicodeText(0), u"C");
        EXPECT_EQ(tag.WAVInfo.Channels, 2);
        EXPECT_EQ(tag.SampleCount, 2);
    }
    tags::TID3v2Tag tag;
    EXPECT_EQ(Load(tag, Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("Id3 ", SmallTag)}))), 1);
    EXPECT_EQ(tag.SourceFileType(), tags::sftWAVE);
    EXPECT_EQ(Load(tag, Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("id3 ", S("not a tag"))}))), 1);
    // Forms of other kinds with a tag right after their type
    for (const char* head : {"RIFF", "RF64"})
        EXPECT_EQ(Load(tag, Cat({S(head), LE32(4 + uint32_t(SmallTag.size())), S("AVI "), SmallTag})), 1) << head;
    EXPECT_EQ(Load(tag, Cat({S("FORM"), BE32(4 + uint32_t(SmallTag.size())), S("8SVX"), SmallTag})), 1);
}

// A walk that does not end where the tag ends marks the tag where what it could not take may hold a frame:
// a rewrite of what was read would drop the frames behind the stop, or take in what stands behind the tag.
// A stray byte in the padding, or a stream's own start behind the tag, is no such frame. A frame whose size runs past the tag's
// end ends there (as other readers cut it), which reads the tag whole; one cut by the end of the file is
// a fragment, dropped.
TEST(ID3v2Load, AWalkThatDoesNotEndWhereTheTagEndsMarksTheTag)
{
    const Bytes audio = Cat({B({0xFF, 0xFB, 0x90, 0x64}), Bytes(60, 0x55)});
    const Bytes three = Cat({Frame3("TIT2", TextA), Frame3("TPE1", B({0, 'B'})), Frame3("TALB", B({0, 'C'}))});
    const Bytes tag3 = Tag(3, 0, three, 20);
    auto withSize = [](Bytes Tag, const Bytes& Size) {
        std::copy(Size.begin(), Size.end(), Tag.begin() + 6);
        return Tag;
    };
    auto frameSize = [](Bytes Frame, const Bytes& Size, size_t At = 4) {
        std::copy(Size.begin(), Size.end(), Frame.begin() + ptrdiff_t(At));
        return Frame;
    };
    const Bytes zeroTrack = Cat({S("TRCK"), BE32(0), B({0, 0}), B({0, '2', '/', '9'})});
    const Bytes picture = Cat({B({0}), S("image/jpeg"), B({0, 3, 0}), B({0xFF, 0xD8}), Bytes(40, 0x11), B({0xFF, 0xD9})});
    struct TCase {
        const char* Name;
        Bytes File;
        bool Unwalked;
        std::vector<size_t> Sizes;   // of the frames read
    };
    const TCase cases[] = {
        {"a whole tag with padding", Cat({tag3, audio}), false, {2, 2, 2}},
        {"a title declaring 24 bytes in a tag of 20",
         Cat({S("ID3"), B({3, 0, 0, 0, 0, 0, 0x1E}), S("TIT2"), BE32(24), B({0, 0, 0}), S("title"), Bytes(14, 0), audio}), false, {20}},
        {"a picture 40 bytes past the tag's end",
         Cat({Tag(3, 0, Cat({Frame3("TXXX", Bytes(60, 't')), frameSize(Frame3("APIC", picture), BE32(uint32_t(picture.size() + 40)))})), audio}),
         false, {60, picture.size()}},
        {"a picture past the tag's end whose bytes read as a frame header by chance",
         Cat({Tag(3, 0, frameSize(Frame3("APIC", Cat({picture, S("JFIF"), BE32(2), B({0, 0, 'x'}), Bytes(20, 0x11)})), BE32(900))), audio}),
         false, {picture.size() + 31}},
        {"a version 2.4 frame past the tag's end", Cat({Tag(4, 0, frameSize(Frame4("TIT2", TextA), Synchsafe(15))), audio}), false, {2}},
        {"a version 2.2 frame past the tag's end", Cat({Tag(2, 0, frameSize(Frame2("TT2", TextA), B({0, 0, 15}), 3)), audio}), false, {2}},
        {"a frame past the end of an unsynchronised tag", Cat({Tag(3, 0x80, frameSize(Frame3("TIT2", TextA), BE32(15))), audio}), false, {2}},
        {"a frame size byte flipped past the tag", Cat({Tag(3, 0, Cat({frameSize(Frame3("TIT2", TextA), BE32(0xF9)), Frame3("TPE1", TextA)})), audio}),
         true, {0}},
        {"a track of size 0 in front of frames", Cat({Tag(3, 0, Cat({Frame3("TIT2", TextA), zeroTrack, Frame3("TPE1", TextA)}), 20), audio}),
         true, {2, 0}},
        // a stray byte in the padding holds no frame; a frame header however far into it is one
        {"a stray byte behind the padding", Cat({Tag(3, 0, Cat({Frame3("TIT2", TextA), Bytes(6, 0), B({'x'})})), audio}), false, {2}},
        {"a frame header 8 KB into the padding", Cat({Tag(3, 0, Cat({Frame3("TIT2", TextA), Bytes(8190, 0), Frame3("TPE1", TextA)})), audio}),
         true, {2}},
        // a frame of an ID none of ours is walked by its size where it ends at a frame or the padding
        {"a frame of a lower-case ID", Cat({Tag(3, 0, Cat({Frame3("Date", S("2010")), Frame3("TIT2", TextA)}), 20), audio}), false, {4, 2}},
        {"a lower-case ID whose size ends inside a frame",
         Cat({Tag(3, 0, Cat({frameSize(Frame3("Date", S("2010")), BE32(5)), Frame3("TIT2", TextA)}), 20), audio}), true, {}},
        // the same in the other versions: a 2.2 header is 6 bytes, and the padding behind the last frame is
        // told from the audio behind the tag all the same
        {"a version 2.2 frame past the tag's end over the last frame",
         Cat({Tag(2, 0, Cat({Frame2("TP1", TextA), frameSize(Frame2("TPA", B({0, '4'})), B({0, 0, 0x37}), 3), Frame2("TT2", TextA)}), 20), audio}),
         true, {2, 0}},
        {"a version 2.4 frame past the tag's end over the last frame",
         Cat({Tag(4, 0, Cat({Frame4("TPE1", TextA), frameSize(Frame4("TPOS", B({0, '4'})), Synchsafe(0x37)), Frame4("TIT2", TextA)}), 20), audio}),
         true, {2, 0}},
        {"a version 2.2 frame of a lower-case ID", Cat({Tag(2, 0, Cat({Frame2("Dat", S("2010")), Frame2("TT2", TextA)}), 20), audio}), false, {4, 2}},
        {"a version 2.4 frame of a lower-case ID", Cat({Tag(4, 0, Cat({Frame4("Date", S("2010")), Frame4("TIT2", TextA)}), 20), audio}), false, {4, 2}},
        {"a lower-case ID last before padding with a stray byte",
         Cat({Tag(3, 0, Cat({Frame3("TIT2", TextA), Frame3("Date", S("2010")), Bytes(16, 0), B({0xFF, 0xFB})}), 20), audio}), false, {2, 4}},
        {"a version 2.2 lower-case ID last before the padding", Cat({Tag(2, 0, Cat({Frame2("TT2", TextA), Frame2("Dat", S("2010"))}), 20), audio}),
         false, {2, 4}},
        {"a version 2.2 lower-case ID whose size ends inside a frame",
         Cat({Tag(2, 0, Cat({frameSize(Frame2("Dat", S("2010")), B({0, 0, 5}), 3), Frame2("TT2", TextA)}), 20), audio}), true, {}},
        {"a version 2.4 lower-case ID whose size ends inside a frame",
         Cat({Tag(4, 0, Cat({frameSize(Frame4("Date", S("2010")), Synchsafe(5)), Frame4("TIT2", TextA)}), 20), audio}), true, {}},
        // an extended header that claims more than the tag holds would take every frame in
        {"an extended header past the tag's end", Cat({Tag(3, 0x40, Cat({Synchsafe(1000), Bytes(6, 0), three}), 20), audio}), true, {}},
        {"an extended header past the end of an unsynchronised tag",
         Cat({Tag(3, 0xC0, Cat({Synchsafe(1000), Bytes(6, 0), three}), 20), audio}), true, {}},
        {"a whole extended header", Cat({Tag(3, 0x40, Cat({Synchsafe(6), Bytes(6, 0), three}), 20), audio}), false, {2, 2, 2}},
        {"an extended header that ends at the tag's end", Cat({Tag(3, 0x40, Cat({Synchsafe(6 + 36 + 20), Bytes(6, 0), three}), 20), audio}),
         false, {}},
        {"an extended header a byte past the tag's end", Cat({Tag(3, 0x40, Cat({Synchsafe(6 + 36 + 21), Bytes(6, 0), three}), 20), audio}),
         true, {}},
        // the stream behind the tag starts with what would read as a frame header whose size fits
        {"a TTA stream behind the tag", Cat({tag3, S("TTA1"), B({1, 0, 2, 0}), Bytes(0x200200, 0x55)}), false, {2, 2, 2}},
        {"an AIFF form behind the tag", Cat({tag3, S("FORM"), BE32(0x100), S("AIFF"), Bytes(0xFC, 0)}), false, {2, 2, 2}},
        // masked, the same size: only the byte of 0x80 tells
        {"a tag size byte of 0x80", Cat({withSize(tag3, B({0, 0, 0x80, int(tag3.size() - 10)})), audio}), true, {2, 2, 2}},
        {"a tag size of 0 in front of the frames", Cat({withSize(tag3, Bytes(4, 0)), audio}), true, {}},
        {"a tag size short of its frames", Cat({withSize(tag3, Synchsafe(12)), audio}), true, {2}},
        {"a tag cut by the end of the file", Bytes(tag3.begin(), tag3.begin() + 10 + 12 + 12 + 11), false, {2, 2}},
        {"a tag chunk before the next chunk",
         Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("id3 ", Tag(3, 0, three)), ChunkLE("LIST", Frame3("TCON", TextA))})), false, {2, 2, 2}},
        {"frames behind the tag in its chunk",
         Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("id3 ", Cat({Tag(3, 0, Frame3("TIT2", TextA)), Frame3("TPE1", TextA)}))})), true, {2}},
    };
    for (const TCase& c : cases) {
        tags::TID3v2Tag tag;
        ASSERT_EQ(Load(tag, c.File), 0) << c.Name;
        EXPECT_EQ(tag.Unwalked(), c.Unwalked) << c.Name;
        std::vector<size_t> sizes;
        for (int i = 0; i < tag.FrameCount(); ++i) sizes.push_back(Data(tag, i).size());
        EXPECT_EQ(sizes, c.Sizes) << c.Name;
        tag.Clear();
        EXPECT_FALSE(tag.Unwalked()) << c.Name;
    }
}

// A frame whose data ends with whole frames of ours took them in by its size; noted at the load, it must
// stand as read for a rewrite to keep them.
TEST(ID3v2Load, AFrameWhoseDataEndsWithWholeFramesTookThemIn)
{
    const Bytes title = B({0, 'T', 'i', 't', 'l', 'e'});
    const Bytes encoder = Frame3("TENC", B({0, 'L', 'a', 'v', 'f'}));
    Bytes pastByOne = encoder, zeroSize = encoder;
    pastByOne[7] += 1;
    zeroSize[7] = 0;
    struct TCase {
        const char* Name;
        int Version;
        Bytes Frame;
        bool TakesIn;
    };
    const TCase cases[] = {
        {"a title that took in a frame", 3, Frame3("TIT2", Cat({title, encoder})), true},
        {"a title that took in two frames", 3, Frame3("TIT2", Cat({title, encoder, Frame3("TPE1", TextA)})), true},
        {"a picture that took in a frame", 3, Frame3("APIC", Cat({B({0}), S("image/jpeg"), B({0, 3, 0, 0xFF, 0xD8}), encoder})), true},
        {"a version 2.2 title that took in a frame", 2, Frame2("TT2", Cat({title, Frame2("TEN", TextA)})), true},
        {"a version 2.4 title that took in a frame", 4, Frame4("TIT2", Cat({title, Frame4("TENC", TextA)})), true},
        {"a title", 3, Frame3("TIT2", title), false},
        {"a frame header whose size runs a byte past the data", 3, Frame3("TIT2", Cat({title, pastByOne})), false},
        {"a frame header whose size ends a byte short of the data", 3, Frame3("TIT2", Cat({title, encoder, B({'x'})})), false},
        {"a frame header of size 0 at the end", 3, Frame3("TIT2", Cat({title, Bytes(zeroSize.begin(), zeroSize.begin() + 10)})), false},
        {"a chapter and its own frames", 3, Frame3("CHAP", Cat({S("ch1"), B({0}), Bytes(16, 0), encoder})), false},
        {"a title that took in a frame of a three-letter ID", 3,
         Frame3("TIT2", Cat({title, B({'T', 'E', 'N', 0, 0, 0, 0, 5, 0, 0, 0, 'L', 'a', 'v', 'f'})})), true},
    };
    std::vector<TCase> all(std::begin(cases), std::end(cases));
    // the frame taken in at each place after bytes no ID holds, in every version
    for (int stray = 1; stray <= 4; ++stray) {
        const Bytes before = Cat({title, Bytes(size_t(stray), 1)});
        all.push_back({"a title that took in a frame behind bytes no ID holds", 3, Frame3("TIT2", Cat({before, encoder})), true});
        all.push_back({"a 2.2 title that took in a frame behind bytes no ID holds", 2, Frame2("TT2", Cat({before, Frame2("TEN", TextA)})), true});
    }
    for (const TCase& c : all) {
        tags::TID3v2Tag tag;
        ASSERT_EQ(Load(tag, Tag(c.Version, 0, c.Frame, 20)), 0) << c.Name;
        ASSERT_EQ(tag.FrameCount(), 1) << c.Name;
        EXPECT_EQ(tag.FrameTakesInFrames(0), c.TakesIn) << c.Name;
    }

    // noted: kept while the frame stands with its bytes; not once it is set, or deleted and made anew
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(3, 0, Cat({Frame3("TIT2", Cat({title, encoder})), Frame3("TPE1", TextA)}), 20)), 0);
    tag.NoteFramesTakingIn();
    EXPECT_TRUE(tag.FramesTakingInKept());
    tag.SetUnicodeText(1, QStringLiteral("Artist"));
    EXPECT_TRUE(tag.FramesTakingInKept());
    tag.SetUnicodeText(0, QStringLiteral("Title"));
    EXPECT_FALSE(tag.FramesTakingInKept());
    ASSERT_EQ(Load(tag, Tag(3, 0, Frame3("TIT2", Cat({title, encoder})), 20)), 0);
    tag.NoteFramesTakingIn();
    tag.DeleteFrame(0);
    EXPECT_FALSE(tag.FramesTakingInKept());
    ASSERT_EQ(Load(tag, Tag(3, 0, Frame3("TIT2", Cat({title, encoder})), 20)), 0);
    EXPECT_TRUE(tag.FramesTakingInKept()) << "a load forgets what an earlier one noted";
}

TEST(ID3v2Containers, Rf64SkipsDataByTheSizeInDs64)
{
    const int64_t dataSize = 5LL * 1024 * 1024 * 1024;
    const Bytes head = Cat({S("RF64"), LE32(0xFFFFFFFF), S("WAVE"),
                            S("ds64"), LE32(28), LE64(0), LE64(uint64_t(dataSize)), LE64(uint64_t(dataSize / 4)), LE32(0),
                            ChunkLE("fmt ", PcmFmt), S("data"), LE32(0xFFFFFFFF)});
    const int64_t tagAt = int64_t(head.size()) + dataSize;
    TSparseStream s(tagAt + 8 + int64_t(SmallTag.size()));
    s.Put(0, head);
    s.Put(tagAt, Cat({S("id3 "), LE32(uint32_t(SmallTag.size())), SmallTag}));
    tags::TID3v2Tag tag;
    ASSERT_EQ(tag.LoadFromStream(s, true), 0);
    EXPECT_EQ(tag.SourceFileType(), tags::sftRF64);
    EXPECT_EQ(tag.SampleCount, dataSize / 4);
    EXPECT_EQ(tag.GetUnicodeText(0), u"C");
}

// Only the ds64 chunk gives the data size, and only when it is whole: other chunks as long are skipped as
// they are, and a data chunk of unknown size is stepped over by that size, never walked into.
TEST(ID3v2Containers, Rf64TakesTheDataSizeOnlyFromAWholeDs64Chunk)
{
    const Bytes ff16(16, 0xFF);
    const Bytes rf64 = Cat({S("RF64"), LE32(0xFFFFFFFF), S("WAVE"),
                            S("ds64"), LE32(28), LE64(0), LE64(ff16.size()), LE64(4), LE32(0), ChunkLE("fmt ", PcmFmt),
                            ChunkLE("LIST", Bytes(40, 0xFF)), S("data"), LE32(0xFFFFFFFF), ff16, ChunkLE("id3 ", SmallTag)});
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, rf64), 0);
    EXPECT_EQ(tag.GetUnicodeText(0), u"C");
}

TEST(ID3v2Containers, AiffAndAifc)
{
    const Bytes comm = Cat({BE16(2), BE32(44100), BE16(16), B({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0})});
    tags::TID3v2Tag tag;
    const Bytes aiff = Form("AIFF", Cat({ChunkBE("COMM", comm), ChunkBE("SSND", Bytes(8 + 176400, 0)), ChunkBE("ID3 ", SmallTag)}));
    ASSERT_EQ(Load(tag, aiff), 0);
    EXPECT_EQ(tag.SourceFileType(), tags::sftAIFF);
    EXPECT_DOUBLE_EQ(tag.AIFFInfo.SampleRate, 44100.0);
    EXPECT_DOUBLE_EQ(tag.PlayTime(), 1.0);
    EXPECT_EQ(tag.BitRate, 1411);

    const Bytes aifcComm = Cat({comm, S("sowt"), B({5}), S("Intel"), B({0})});
    const Bytes aifc = Form("AIFC", Cat({ChunkBE("COMM", aifcComm), ChunkBE("ID3 ", SmallTag)}));
    ASSERT_EQ(Load(tag, aifc), 0);
    EXPECT_EQ(tag.AIFFInfo.CompressionID, u"sowt");
    EXPECT_EQ(tag.AIFFInfo.Compression, u"Intel");
}

TEST(ID3v2Containers, DsfMetadataPointer)
{
    tags::TID3v2Tag tag;
    const Bytes data = Cat({S("data"), LE64(12 + 4), Bytes(4, 0)});
    ASSERT_EQ(Load(tag, Dsf(28 + 52 + 16, Cat({data, SmallTag}))), 0);
    EXPECT_EQ(tag.SourceFileType(), tags::sftDSF);
    EXPECT_DOUBLE_EQ(tag.PlayTime(), 10.0);
    EXPECT_EQ(tag.DSFInfo->GetBitRate(), 5645u);
    EXPECT_EQ(tag.DSFInfo->ChannelType, tags::dsfctStereo);
    EXPECT_EQ(Load(tag, Dsf(0, Cat({data, SmallTag}))), 1);
    EXPECT_EQ(Load(tag, Dsf(28 + 52, Cat({data, SmallTag}))), 1);   // points at bytes that are not "ID3"
}

TEST(ID3v2Containers, DffWalkStepsOverPadBytes)
{
    const Bytes prop = Cat({S("SND "), Chunk64("FS  ", BE32(2822400)), Chunk64("CHNL", Cat({BE16(2), S("SLFTSRGT")})),
                            Chunk64("CMPR", Cat({S("DSD "), B({3}), S("abc")}))});
    const Bytes body = Cat({Chunk64("FVER", B({1, 5, 0, 0})), Chunk64("PROP", prop), Chunk64("COMT", Bytes(3, 'c')),
                            Chunk64("DSD ", Bytes(705600, 0)), Chunk64("ID3 ", SmallTag)});
    const Bytes dff = Cat({S("FRM8"), BE64(body.size() + 4), S("DSD "), body});
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, dff), 0);
    EXPECT_EQ(tag.SourceFileType(), tags::sftDFF);
    EXPECT_EQ(tag.DFFInfo->FormatVersion, u"1.5");
    EXPECT_EQ(tag.DFFInfo->SampleRate, 2822400u);
    EXPECT_EQ(tag.DFFInfo->ChannelNumber, 2);
    EXPECT_EQ(tag.DFFInfo->CompressionName, u"Not Compressed");
    EXPECT_DOUBLE_EQ(tag.DFFInfo->PlayTime, 1.0);
    EXPECT_EQ(tag.DFFInfo->SampleCount, 2822400u);
    EXPECT_EQ(tag.DFFInfo->BitRate, 5645u);
    EXPECT_EQ(tag.GetUnicodeText(0), u"C");
}

TEST(ID3v2Containers, DffFormatVersions)
{
    const std::pair<int, const char16_t*> cases[] = {{0, u"1.0"}, {3, u"1.3"}, {4, u"1.4"}, {5, u"1.5"}, {2, u""}, {6, u""}};
    for (const auto& [minor, text] : cases) {
        const Bytes body = Cat({Chunk64("FVER", B({1, minor, 0, 0})), Chunk64("DSD ", Bytes(16, 0)), Chunk64("ID3 ", SmallTag)});
        tags::TID3v2Tag tag;
        ASSERT_EQ(Load(tag, Cat({S("FRM8"), BE64(body.size() + 4), S("DSD "), body})), 0);
        EXPECT_EQ(tag.DFFInfo->FormatVersion, QString::fromUtf16(text)) << minor;
    }
}

// What follows the form, a chunk or a bare tag, is not the form's.
TEST(ID3v2Containers, DffTagsBehindTheFormAreNotRead)
{
    const Bytes body = Chunk64("DSD ", Bytes(16, 0));
    const Bytes form = Cat({S("FRM8"), BE64(body.size() + 4), S("DSD "), body});
    for (const Bytes& behind : {Chunk64("ID3 ", SmallTag), SmallTag}) {
        tags::TID3v2Tag tag;
        EXPECT_EQ(Load(tag, Cat({form, behind})), 1);
    }
}

TEST(ID3v2Containers, DffDstPlayTimeFromFrameRate)
{
    const Bytes prop = Cat({S("SND "), Chunk64("FS  ", BE32(2822400)), Chunk64("CHNL", Cat({BE16(2), S("SLFTSRGT")})),
                            Chunk64("CMPR", Cat({S("DST "), B({3}), S("dst")}))});
    const Bytes dst = Cat({Chunk64("FRTE", Cat({BE32(750), BE16(75)})), Bytes(100, 0)});
    const Bytes body = Cat({Chunk64("FVER", B({1, 5, 0, 0})), Chunk64("PROP", prop), Chunk64("DST ", dst)});
    const Bytes dff = Cat({S("FRM8"), BE64(body.size() + 4), S("DSD "), body});
    rtl::TMemoryStream s;
    Fill(s, dff);
    tags::TDFFInfo info;
    ASSERT_TRUE(info.LoadFromStream(s));
    EXPECT_EQ(info.CompressionName, u"DST Encoded");
    EXPECT_DOUBLE_EQ(info.PlayTime, 10.0);
    EXPECT_EQ(info.SampleCount, 28224000u);
    EXPECT_EQ(info.DSTFramesCount, 750u);
}

TEST(ID3v2Containers, TagSizeAtAPosition)
{
    rtl::TMemoryStream s;
    Fill(s, Cat({B({9}), S("ID3"), B({3, 0, 0, 0, 0, 2, 1})}));
    s.SetPosition(1);
    EXPECT_EQ(tags::ID3v2TagSizeAt(s), 267u);
    EXPECT_EQ(s.Position(), 1);
    s.SetPosition(0);
    EXPECT_EQ(tags::ID3v2TagSizeAt(s), 0u);
}

TEST(ID3v2Containers, CorruptSizesNeitherHangNorCrash)
{
    const Bytes cases[] = {
        Riff("WAVE", Cat({S("fmt "), LE32(0xFFFFFFF0), PcmFmt})),
        Cat({S("RF64"), LE32(0xFFFFFFFF), S("WAVE"), S("ds64"), LE32(3)}),
        Cat({S("FORM"), BE32(0xFFFFFFFF), S("AIFC"), S("COMM"), BE32(0xFFFFFFFF)}),
        Cat({S("DSD "), LE64(0xFFFFFFFFFFFF), LE64(0), LE64(0xFFFFFFFFFFFF)}),
        Cat({S("FRM8"), BE64(~0ULL), S("DSD "), S("PROP"), BE64(~0ULL), S("SND ")}),
        Cat({S("FRM8"), BE64(~0ULL), S("DSD "), S("PROP"), BE64(40), S("SND "), S("FS  "), BE64(~0ULL)}),
        // a chunk longer than the file ends the walk: what follows lies inside it
        Cat({S("FRM8"), BE64(4 + 12 + 12 + SmallTag.size()), S("DSD "), S("COMT"), BE64(~0ULL), Chunk64("ID3 ", SmallTag)})};
    for (const auto& c : cases) {
        tags::TID3v2Tag tag;
        EXPECT_EQ(Load(tag, c), 1);
    }
}

TEST(ID3v2Containers, AudioFactsThatCannotBeWorkedOutStayZeroAndTheTagIsStillRead)
{
    const Bytes fmt = Cat({LE16(1), LE16(2), LE32(44100), LE32(176400), LE16(0), LE16(16)});   // block alignment 0
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Riff("WAVE", Cat({ChunkLE("fmt ", fmt), ChunkLE("data", Bytes(8, 0)), ChunkLE("id3 ", SmallTag)}))), 0);
    EXPECT_EQ(tag.GetUnicodeText(0), u"C");
    EXPECT_EQ(tag.SampleCount, 0);
    EXPECT_EQ(tag.BitRate, 0);

    Bytes dsf = Dsf(28 + 52 + 16, Cat({S("data"), LE64(12 + 4), Bytes(4, 0), SmallTag}));
    std::fill_n(dsf.begin() + 28 + 28, 4, 0);   // sampling frequency 0
    ASSERT_EQ(Load(tag, dsf), 0);
    EXPECT_EQ(tag.GetUnicodeText(0), u"C");
    EXPECT_EQ(tag.PlayTime(), 0);
}

TEST(ID3v2Load, CompressedFramesInflateWithinOneBudgetPerTag)
{
    // Three frames of 32 MiB of zeros each, compressed to a few ten KB: the first two fill the tag's
    // budget of 64 MiB exactly, the third passes it and stays compressed.
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 1), Z_OK);
    const Bytes zeros(1 << 20, 0);
    Bytes packed(1 << 20);
    size_t used = 0;
    for (int i = 0; i < 32; ++i) {
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = uInt(zeros.size());
        do {
            if (used == packed.size()) packed.resize(packed.size() * 2);
            z.next_out = packed.data() + used;
            z.avail_out = uInt(packed.size() - used);
            deflate(&z, i == 31 ? Z_FINISH : Z_NO_FLUSH);
            used = packed.size() - z.avail_out;
        } while (z.avail_in > 0 || (i == 31 && z.avail_out == 0));
    }
    deflateEnd(&z);
    packed.resize(used);
    const Bytes frame = Frame3("PRIV", Cat({BE32(32 << 20), packed}), 0, 0x80);
    // A frame that inflates to nothing still fits in the spent budget.
    Bytes nothing(compressBound(0));
    uLongf nothingSize = uLongf(nothing.size());
    ASSERT_EQ(compress(nothing.data(), &nothingSize, nullptr, 0), Z_OK);
    nothing.resize(nothingSize);
    const Bytes empty = Frame3("PRIV", Cat({BE32(0), nothing}), 0, 0x80);
    // Data of 4 bytes or fewer is not inflated at all, so spends nothing, though these 4 would give a
    // byte before they end.
    Bytes cut(64);
    z_stream f{};
    ASSERT_EQ(deflateInit2(&f, 9, Z_DEFLATED, 15, 8, Z_FIXED), Z_OK);
    f.next_in = reinterpret_cast<Bytef*>(const_cast<char*>("hello"));
    f.avail_in = 5;
    f.next_out = cut.data();
    f.avail_out = uInt(cut.size());
    ASSERT_EQ(deflate(&f, Z_FINISH), Z_STREAM_END);
    deflateEnd(&f);
    cut.resize(4);
    const Bytes four = Frame3("PRIV", Cat({BE32(5), cut}), 0, 0x80);
    tags::TID3v2Tag tag;
    ASSERT_EQ(Load(tag, Tag(3, 0, Cat({four, frame, frame, frame, empty}))), 0);
    ASSERT_EQ(tag.FrameCount(), 5);
    tag.DeCompressAllFrames();
    EXPECT_TRUE(tag.Frames[0]->Compressed);
    EXPECT_EQ(tag.Frames[1]->Stream->Size(), 32 << 20);
    EXPECT_EQ(tag.Frames[1]->Stream->Capacity(), 32 << 20) << "the announced length sizes the room at once";
    EXPECT_EQ(tag.Frames[2]->Stream->Size(), 32 << 20);
    EXPECT_TRUE(tag.Frames[3]->Compressed);
    EXPECT_EQ(tag.Frames[3]->Stream->Size(), int64_t(packed.size()));
    EXPECT_FALSE(tag.Frames[4]->Compressed);
    EXPECT_EQ(tag.Frames[4]->Stream->Size(), 0);
}

namespace {

// A stream over bytes that counts the reads that reach it.
class TCountingStream : public rtl::TStream {
public:
    explicit TCountingStream(const Bytes& Data) { Fill(FData, Data); }
    int64_t Read(void* Buffer, int64_t Count) override
    {
        ++Reads;
        return FData.Read(Buffer, Count);
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t Offset, rtl::TSeekOrigin Origin) override { return FData.Seek(Offset, Origin); }
    int Reads = 0;

private:
    rtl::TMemoryStream FData;
};

} // namespace

// A buffered load of a small file reaches the stream in a read or two (the tag, the first audio frame and
// the ID3v1 look at the end); unbuffered, every field is a read of its own.
TEST(ID3v2Load, ABufferedLoadReadsASmallFileInBlocks)
{
    // 100 bytes before the first audio frame, which the frame search reads one by one
    const Bytes file = Cat({Tag(3, 0, Frame3("TIT2", TextA), 500), Bytes(100, 0), BE32(0xFFFB9000), Bytes(5000, 0)});
    struct TCase { bool OpenFile, Buffered; };
    for (const TCase c : {TCase{true, true}, TCase{true, false}, TCase{false, true}, TCase{false, false}}) {
        SCOPED_TRACE(testing::Message() << (c.OpenFile ? "LoadFromOpenFile" : "LoadFromStream") << ' ' << c.Buffered);
        TCountingStream stream(file);
        tags::TID3v2Tag tag;
        ASSERT_EQ(c.OpenFile ? tag.LoadFromOpenFile(QStringLiteral("a.mp3"), stream, c.Buffered)
                             : tag.LoadFromStream(stream, c.Buffered), 0);
        EXPECT_EQ(tag.GetUnicodeText(0), u"A");
        EXPECT_EQ(tag.SourceFileType(), tags::sftMPEG);
        if (c.Buffered) EXPECT_LE(stream.Reads, 2);
        else EXPECT_GT(stream.Reads, 100);
    }
}
