// tests/tags/ContainerRefusalTest.cpp: what the front refuses to write into, byte by byte: streams and
// containers that carry no tag of a format it writes, and an APEv2 tag whose footer does not match it.
#include "tags/TagAPEv2.h"
#include "tags/Tags.h"

#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

// A file named as given whose content starts with the bytes, behind a leading ID3v2 tag where asked.
struct TStartCase {
    const char* Name;
    Bytes Start;
    bool NoTagFormat;
};

class TagsNoTagFormat : public ::testing::TestWithParam<TStartCase> {};

TEST_P(TagsNoTagFormat, IsKnownByItsSyncWordOrItsExtension)
{
    const TStartCase& c = GetParam();
    testing_support::TempDir dir;
    const Bytes body = Cat({c.Start, Bytes(64, 0x55)});
    EXPECT_EQ(tags::HasNoTagFormat(WriteFile(dir, QLatin1String(c.Name), body)), c.NoTagFormat);
    EXPECT_EQ(tags::HasNoTagFormat(WriteFile(dir, u"behind-id3-"_s + QLatin1String(c.Name), Cat({Tag(4, 0, Bytes(20, 0)), body}))),
              c.NoTagFormat);
}

INSTANTIATE_TEST_SUITE_P(Cases, TagsNoTagFormat, ::testing::Values(
    TStartCase{"ac3.bin", B({0x0B, 0x77}), true}, TStartCase{"dts.bin", B({0x7F, 0xFE, 0x80, 0x01}), true},
    TStartCase{"dts-le.bin", B({0xFE, 0x7F, 0x01, 0x80}), true}, TStartCase{"dts14.bin", B({0x1F, 0xFF, 0xE8, 0x00}), true},
    TStartCase{"dts14-le.bin", B({0xFF, 0x1F, 0x00, 0xE8}), true}, TStartCase{"dtshd.bin", B({0x64, 0x58, 0x20, 0x25}), true},
    TStartCase{"adts.bin", B({0xFF, 0xF1}), true}, TStartCase{"adts-mpeg2.bin", B({0xFF, 0xF9}), true},
    TStartCase{"truehd.bin", B({0x01, 0x02, 0x03, 0x04, 0xF8, 0x72, 0x6F, 0xBA}), true},
    TStartCase{"mlp.bin", B({0x01, 0x02, 0x03, 0x04, 0xF8, 0x72, 0x6F, 0xBB}), true},
    TStartCase{"program-stream.bin", B({0, 0, 1, 0xBA}), true}, TStartCase{"mpeg-video.bin", B({0, 0, 1, 0xB3}), true},
    TStartCase{"named.dts", B({0, 0, 0, 0}), true}, TStartCase{"named.DTS-HD", B({0, 0, 0, 0}), true},
    TStartCase{"named.aac", B({0, 0, 0, 0}), true}, TStartCase{"named.thd", B({0, 0, 0, 0}), true},
    TStartCase{"named.TrueHD", B({0, 0, 0, 0}), true}, TStartCase{"named.mlp", B({0, 0, 0, 0}), true},
    // MPEG audio's layers, MP4, and the near misses of each sync
    TStartCase{"layer3.bin", B({0xFF, 0xFB}), false}, TStartCase{"layer2.bin", B({0xFF, 0xFD}), false},
    TStartCase{"mpeg25.bin", B({0xFF, 0xE3}), false}, TStartCase{"mp4.bin", B({0, 0, 0, 0x20, 'f', 't', 'y', 'p'}), false},
    TStartCase{"dts-miss.bin", B({0x7F, 0xFE, 0x80, 0x02}), false}, TStartCase{"mlp-miss.bin", B({1, 2, 3, 4, 0xF8, 0x72, 0x6F, 0xBC}), false},
    TStartCase{"pack-miss.bin", B({0, 0, 1, 0xBB}), false}, TStartCase{"named.mp3", B({0, 0, 0, 0}), false}),
    [](const auto& info) {
        std::string name = info.param.Name;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(TagsWaveForm, OnlyAWaveFormIsOne)
{
    testing_support::TempDir dir;
    const Bytes fmt = ChunkLE("fmt ", Bytes(16, 0));
    EXPECT_TRUE(tags::IsWaveForm(WriteFile(dir, u"a.wav"_s, Riff("WAVE", fmt))));
    EXPECT_TRUE(tags::IsWaveForm(WriteFile(dir, u"b.wav"_s, Cat({S("RF64"), LE32(0xFFFFFFFF), S("WAVE"), fmt}))));
    EXPECT_TRUE(tags::IsWaveForm(WriteFile(dir, u"c.wav"_s, Cat({Tag(3, 0, Bytes(10, 0)), Riff("WAVE", fmt)}))));
    EXPECT_FALSE(tags::IsWaveForm(WriteFile(dir, u"d.avi"_s, Riff("AVI ", fmt))));
    EXPECT_FALSE(tags::IsWaveForm(WriteFile(dir, u"e.wav"_s, Cat({S("RIFX"), LE32(20), S("WAVE"), fmt}))));
    EXPECT_FALSE(tags::IsWaveForm(dir.QFile(u"missing.wav"_s)));
}

// A save into a file of no tag format the front writes, chosen by its content or its extension, is
// refused with "not supported" and writes nothing; one that carries APEv2 by its extension gets it.
TEST(TagsSaveAutomatic, AContainerOfNoTagFormatIsRefusedAndLeftAsItIs)
{
    testing_support::TempDir dir;
    // MPEG audio frames, as a module's sample or a Sun file's sound may hold them
    Bytes frames = B({0xFF, 0xFB, 0x90, 0x64});
    frames.resize(417, 0x11);
    frames = Cat({frames, frames, frames});
    const Bytes w64 = Cat({S("riff"), B({0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}), Bytes(200, 0x21)});
    struct TCase {
        const char* Name;
        Bytes Content;
    };
    const TCase refused[] = {
        {"a.w64", w64}, {"b.au", Cat({S(".snd"), Bytes(200, 0x21)})}, {"c.avi", Riff("AVI ", ChunkLE("LIST", Bytes(40, 0x21)))},
        {"d.bin", Bytes(300, 0)}, {"e.dts", Bytes(300, 0)}, {"f.mkv", Cat({B({0x1A, 0x45, 0xDF, 0xA3}), Bytes(200, 0x21)})},
        {"g", Bytes(300, 0)}, {"k.it", Cat({S("IMPM"), Bytes(188, 0x21), frames})}, {"l.au", Cat({S(".snd"), Bytes(20, 0x21), frames})}};
    tags::TTags source;
    source.SetTag(u"TITLE"_s, u"T"_s);
    for (const TCase& c : refused) {
        const QString file = WriteFile(dir, QLatin1String(c.Name), c.Content);
        EXPECT_EQ(source.SaveToFile(file, tags::ttAutomatic), tags::trcNotSupportedFormat) << c.Name;
        tags::TTags own;
        ASSERT_EQ(own.LoadFromFile(file), tags::trcSuccess);
        own.SetTag(u"TITLE"_s, u"T"_s);
        EXPECT_EQ(own.SaveToFile(file, tags::ttAutomatic), tags::trcNotSupportedFormat) << c.Name;
        EXPECT_EQ(FileBytes(file), c.Content) << c.Name;
    }
    for (const char* name : {"h.tta", "i.TAK", "j.ofs"}) {
        const QString file = WriteFile(dir, QLatin1String(name), Bytes(300, 0x21));
        EXPECT_EQ(source.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess) << name;
        tags::TAPEv2Tag ape;
        EXPECT_EQ(ape.LoadFromFile(file), tags::APEV2LIBRARY_SUCCESS) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// An APEv2 tag whose parts do not match

// Header, items and footer as a writer lays them out, behind some audio; each field can be spoiled.
struct TApeShape {
    int FooterDelta = 0, HeaderDelta = 0;   // bytes the size fields claim beyond the tag's
    uint32_t FooterCount = 2, HeaderCount = 2, HeaderVersion = 2000;
    bool Header = true;
    Bytes Items;
};

Bytes ApeItem(const std::string& Key, const std::string& Value)
{
    return Cat({LE32(uint32_t(Value.size())), LE32(0), S(Key), B({0}), S(Value)});
}

Bytes ApeFile(TApeShape Shape)
{
    if (Shape.Items.empty()) Shape.Items = Cat({ApeItem("Title", "T"), ApeItem("Artist", "A")});
    const auto size = uint32_t(Shape.Items.size() + 32);
    auto block = [](uint32_t Version, uint32_t Size, uint32_t Count, uint32_t Flags) {
        return Cat({S("APETAGEX"), LE32(Version), LE32(Size), LE32(Count), LE32(Flags), Bytes(8, 0)});
    };
    const uint32_t hasHeader = Shape.Header ? 0x80000000u : 0;
    return Cat({Bytes(100, 0x33), Shape.Header ? block(Shape.HeaderVersion, size + uint32_t(Shape.HeaderDelta), Shape.HeaderCount, 0xA0000000u) : Bytes{},
                Shape.Items, block(2000, size + uint32_t(Shape.FooterDelta), Shape.FooterCount, hasHeader)});
}

struct TApeCase {
    const char* Name;
    TApeShape Shape;
};

class APEv2Mismatch : public ::testing::TestWithParam<TApeCase> {};

// The tag is not read, and its writer, its stripper and the front's save refuse it as corrupt, the file
// as it was.
TEST_P(APEv2Mismatch, IsCorruptAndNeverRewritten)
{
    testing_support::TempDir dir;
    const Bytes content = ApeFile(GetParam().Shape);
    const QString file = WriteFile(dir, u"a.ape"_s, content);
    tags::TAPEv2Tag tag;
    EXPECT_EQ(tag.LoadFromFile(file), tags::APEV2LIBRARY_ERROR_CORRUPT);
    EXPECT_EQ(tag.Count(), 0);
    tag.AddFrame(u"Title"_s)->SetAsText(u"New"_s);
    EXPECT_EQ(tag.SaveToFile(file), tags::APEV2LIBRARY_ERROR_CORRUPT);
    EXPECT_EQ(tags::StripAPEv2FromFile(file), tags::APEV2LIBRARY_ERROR_CORRUPT);
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), tags::trcSuccess);
    EXPECT_EQ(front.Count(), 0);
    EXPECT_EQ(front.SaveToFile(file, tags::ttAutomatic), tags::trcCorrupt);
    EXPECT_EQ(FileBytes(file), content);
}

INSTANTIATE_TEST_SUITE_P(Cases, APEv2Mismatch, ::testing::Values(
    TApeCase{"FooterOneByteTooLarge", {.FooterDelta = 1}},
    TApeCase{"FooterOneByteTooSmall", {.FooterDelta = -1}},
    TApeCase{"HeaderOfAnotherSize", {.HeaderDelta = 4}},
    TApeCase{"HeaderOfAnotherCount", {.HeaderCount = 3}},
    TApeCase{"HeaderOfAnotherVersion", {.HeaderVersion = 1000}},
    TApeCase{"NoHeaderAndAByteTooMany", {.FooterDelta = 1, .Header = false}},
    TApeCase{"FewerItemsThanTheRoom", {.FooterCount = 1, .HeaderCount = 1}},
    TApeCase{"AnItemWithoutAName", {.Items = Cat({ApeItem("Title", "T"), ApeItem("", "A")})}},
    // the first value claims the second item and bytes beyond the tag
    TApeCase{"AValueRunningPastTheItems", {.Items = Cat({LE32(100), LE32(0), S("Title"), B({0}), S("T"), ApeItem("Artist", "A")})}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The same layouts whole are read and rewritten: the checks take nothing from a sound tag.
TEST(APEv2Mismatch, ASoundTagOfEachLayoutIsReadAndRewritten)
{
    testing_support::TempDir dir;
    for (const bool header : {true, false}) {
        const QString file = WriteFile(dir, u"a.ape"_s, ApeFile({.Header = header}));
        tags::TAPEv2Tag tag;
        ASSERT_EQ(tag.LoadFromFile(file), tags::APEV2LIBRARY_SUCCESS) << header;
        ASSERT_EQ(tag.Count(), 2) << header;
        EXPECT_EQ(tag.Frames[1]->GetAsText(), u"A"_s);
        tag.Frames[0]->SetAsText(u"Longer title"_s);
        EXPECT_EQ(tag.SaveToFile(file), tags::APEV2LIBRARY_SUCCESS) << header;
        EXPECT_EQ(FileBytes(file).size(), 100u + 32 + (8 + 6 + 12) + (8 + 7 + 1) + 32) << header;
        EXPECT_EQ(tags::StripAPEv2FromFile(file), tags::APEV2LIBRARY_SUCCESS) << header;
        EXPECT_EQ(FileBytes(file), Bytes(100, 0x33)) << header;
    }
}

} // namespace
