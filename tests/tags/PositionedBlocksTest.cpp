// tests/tags/PositionedBlocksTest.cpp: a positioned view of a file that keeps the blocks its small reads
// fall in: every read gives the file's bytes, wherever it starts and ends, and a write is read back.
#include "tags/BufferedStream.h"

#include "rtl/Files.h"

#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

Bytes Pattern(size_t Size)
{
    Bytes b(Size);
    for (size_t i = 0; i < Size; ++i) b[i] = uint8_t(i * 7 + i / 251);
    return b;
}

// Reads of every kind, from a view that keeps blocks and from one that does not, against the bytes.
TEST(PositionedBlocks, EveryReadGivesTheFilesBytes)
{
    testing_support::TempDir dir;
    const Bytes content = Pattern(3 * 4096 + 1000);
    const QString file = WriteFile(dir, u"a.bin"_s, content);
    rtl::TFileStream stream(file, rtl::fmOpenRead);
    struct TRead {
        int64_t At, Count;
    };
    // within a block, again from it, across a boundary, a whole block, more than a block, at and past the end
    const TRead reads[] = {{0, 10}, {5, 100}, {4090, 12}, {4096, 4096}, {8000, 5000}, {4096 * 3 + 990, 100},
                           {12288, 4096}, {13288, 8}, {20000, 8}, {0, 4096}, {100, 1}};
    for (const bool keep : {true, false}) {
        const auto view = tags::TPositionedFile::Of(stream, keep);
        for (const TRead& r : reads) {
            Bytes got(size_t(r.Count), 0xEE);
            view->SetPosition(r.At);
            const int64_t n = view->Read(got.data(), r.Count);
            const int64_t expected = std::clamp<int64_t>(int64_t(content.size()) - r.At, 0, r.Count);
            ASSERT_EQ(n, expected) << keep << " " << r.At << "+" << r.Count;
            EXPECT_EQ(Bytes(got.begin(), got.begin() + n), Bytes(content.begin() + std::min<int64_t>(r.At, int64_t(content.size())),
                                                                  content.begin() + std::min<int64_t>(r.At + n, int64_t(content.size()))))
                << keep << " " << r.At << "+" << r.Count;
            EXPECT_EQ(view->Position(), r.At + n);
        }
    }
}

TEST(PositionedBlocks, AWriteIsReadBack)
{
    testing_support::TempDir dir;
    const Bytes content = Pattern(9000);
    const QString file = WriteFile(dir, u"a.bin"_s, content);
    rtl::TFileStream stream(file, rtl::fmOpenReadWrite);
    const auto view = tags::TPositionedFile::Of(stream, true);
    uint8_t b[4] = {};
    for (const int64_t at : {0, 4100, 8990}) {
        view->SetPosition(at);
        ASSERT_EQ(view->Read(b, 4), 4);   // the block is kept
        view->SetPosition(at + 1);
        ASSERT_EQ(view->Write("WXYZ", 4), 4);
        view->SetPosition(at);
        ASSERT_EQ(view->Read(b, 4), 4);
        EXPECT_EQ(Bytes(b, b + 4), Cat({Bytes{content[size_t(at)]}, S("WXY")})) << at;
    }
}

} // namespace
