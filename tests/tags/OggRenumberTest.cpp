// tests/tags/OggRenumberTest.cpp: renumbered Ogg pages of every size get the checksum a full pass over
// the page gives, a right one right and a wrong one wrong by as much as before.
#include "tags/TagOggVorbisAndOpus.h"

#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace tagtest;

namespace {

uint32_t StoredChecksum(const Bytes& Page, size_t At)
{
    return uint32_t(Page[At + 22]) | uint32_t(Page[At + 23]) << 8 | uint32_t(Page[At + 24]) << 16 | uint32_t(Page[At + 25]) << 24;
}

// The checksum of the page at At as a reader computes it (its own field taken as zeros).
uint32_t Computed(Bytes Page, size_t At, size_t Size)
{
    std::fill_n(Page.begin() + ptrdiff_t(At + 22), 4, 0);
    return tags::OggCRCUpdate(0, Page.data() + At, int64_t(Size));
}

} // namespace

TEST(OggRenumber, ChecksumsOfEverySizeStayAsRightOrWrongAsTheyWere)
{
    std::mt19937 random(7);
    // Lacing that gives pages from one byte of data up to the largest a page can hold.
    const std::vector<std::vector<uint8_t>> lacings = {
        {1}, {0}, {254}, {255, 3}, std::vector<uint8_t>(17, 255), std::vector<uint8_t>(128, 255), std::vector<uint8_t>(255, 255),
        [] { std::vector<uint8_t> l(200, 255); l.push_back(77); return l; }()};
    Bytes file;
    std::vector<std::pair<size_t, size_t>> pages;   // position, size
    std::vector<uint32_t> wrongBy;
    for (size_t i = 0; i < lacings.size() * 2; ++i) {
        const auto& lacing = lacings[i % lacings.size()];
        size_t data = 0;
        for (uint8_t l : lacing) data += l;
        Bytes page = Cat({S("OggS"), B({0, 0}), LE64(i * 1000), LE32(9), LE32(uint32_t(50 + i)), LE32(0), B({int(lacing.size())})});
        page.insert(page.end(), lacing.begin(), lacing.end());
        for (size_t b = 0; b < data; ++b) page.push_back(uint8_t(random()));
        const uint32_t crc = tags::OggCRCUpdate(0, page.data(), int64_t(page.size()));
        // every second page damaged after its checksum was made: a byte of its data, or of its header
        const uint32_t damage = i % 2 ? uint32_t(random()) | 1 : 0;
        const Bytes four = LE32(crc ^ damage);
        std::copy(four.begin(), four.end(), page.begin() + 22);
        pages.emplace_back(file.size(), page.size());
        wrongBy.push_back(damage);
        file = Cat({file, page});
    }
    rtl::TMemoryStream in, out;
    Fill(in, file);
    tags::TOGGStream stream(&in);
    ASSERT_TRUE(stream.ReNumberPages(70000, in, out, 9));
    const Bytes result = Contents(out);
    ASSERT_EQ(result.size(), file.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto [at, size] = pages[i];
        EXPECT_EQ(result[at + 18] | result[at + 19] << 8 | result[at + 20] << 16, int(70000 + i)) << "page " << i;
        EXPECT_EQ(StoredChecksum(result, at) ^ Computed(result, at, size), wrongBy[i]) << "page " << i << " of " << size << " bytes";
    }
}
