// tests/tags/ContainerWritersTest.cpp: the chunk writers called by themselves, the layout checks on a
// stream that cannot be read, and a DSDIFF chunk whose size runs past every end.
#include "tags/ID3v2ContainerWriters.h"
#include "tags/TagID3v2.h"

#include "rtl/Streams.h"

#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace tagtest;

namespace {

const Bytes PcmFmt = Cat({LE16(1), LE16(2), LE32(44100), LE32(176400), LE16(4), LE16(16)});

// A stream whose every read fails, as a file on a lost device does.
class TUnreadableStream : public rtl::TMemoryStream {
public:
    int64_t Read(void*, int64_t) override { throw std::runtime_error("read error"); }
};

using TWriter = std::function<int(rtl::TStream&, uint32_t TagSize, uint32_t Padding)>;

struct TWriterCase {
    const char* what;
    Bytes file;
    TWriter writer;
    int64_t data;         // where the chunk's data begins
    uint32_t chunkSize;   // as its header gives it, for a tag of 5 and a padding of 2
};

} // namespace

// On success the stream stands at the chunk's data, which is zeros, with the container's size counted;
// a chunk that would pass 4 GB is refused before anything is written.
TEST(ContainerChunkWriters, LeaveTheStreamAtTheChunksDataOrRefuseAChunkOver4GB)
{
    const Bytes data = ChunkLE("data", Bytes(4, 9));
    const Bytes wav = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), data}));
    const Bytes tagged = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("id3 ", Bytes(12, 7)), data}));
    const Bytes aiff = Form("AIFF", ChunkBE("SSND", Bytes(6, 3)));
    const TWriterCase cases[] = {
        {"append WAV", wav, [](rtl::TStream& s, uint32_t t, uint32_t p) { return tags::AppendWAVID3v2Chunk({}, s, t, p); },
         int64_t(wav.size()) + 8, 8},
        {"append AIFF", aiff, [](rtl::TStream& s, uint32_t t, uint32_t p) { return tags::AppendAIFFID3v2Chunk({}, s, t, p); },
         int64_t(aiff.size()) + 8, 8},
        // the old tag was 10 of the chunk's 12 bytes: the 2 beyond it stay behind the new one
        {"resize WAV", tagged,
         [](rtl::TStream& s, uint32_t t, uint32_t p) { return tags::ResizeWAVID3v2Chunk({}, s, t, 10, p); },
         12 + 8 + int64_t(PcmFmt.size()) + 8, 10},
    };
    for (const TWriterCase& c : cases) {
        SCOPED_TRACE(c.what);
        rtl::TMemoryStream s;
        Fill(s, c.file);
        ASSERT_EQ(c.writer(s, 5, 2), 0);
        EXPECT_EQ(s.Position(), c.data);
        const Bytes out = Contents(s);
        const uint8_t* size = out.data() + c.data - 4;
        const bool bigEndian = c.file[0] == 'F';
        EXPECT_EQ(bigEndian ? uint32_t(size[0] << 24 | size[1] << 16 | size[2] << 8 | size[3])
                            : uint32_t(size[0] | size[1] << 8 | size[2] << 16 | size[3] << 24),
                  c.chunkSize);
        EXPECT_EQ(Bytes(out.begin() + c.data, out.begin() + c.data + c.chunkSize), Bytes(c.chunkSize, 0));
        const uint8_t* form = out.data() + 4;
        EXPECT_EQ(bigEndian ? uint32_t(form[0] << 24 | form[1] << 16 | form[2] << 8 | form[3])
                            : uint32_t(form[0] | form[1] << 8 | form[2] << 16 | form[3] << 24),
                  out.size() - 8);

        Fill(s, c.file);
        EXPECT_EQ(c.writer(s, 0xFFFFFFF0u, 0x10), tags::ID3V2LIBRARY_ERROR_SIZE_LIMIT);
        EXPECT_EQ(Contents(s), c.file);
    }
}

// A form size that claims more than the file holds (a writer that never came back to it) still counts:
// the new chunk may take it to the 32-bit limit and not past it.
TEST(ContainerChunkWriters, AFormGrowsToThe32BitLimitAndNoFurther)
{
    for (uint32_t over : {0u, 1u}) {
        SCOPED_TRACE(over);
        Bytes wav = Riff("WAVE", Cat({ChunkLE("fmt ", PcmFmt), ChunkLE("data", Bytes(4, 9))}));
        const Bytes claimed = LE32(0xFFFFFFFFu - 16 + over);   // the new chunk: 8 bytes of header, 8 of tag
        std::copy(claimed.begin(), claimed.end(), wav.begin() + 4);
        rtl::TMemoryStream s;
        Fill(s, wav);
        EXPECT_EQ(tags::AppendWAVID3v2Chunk({}, s, 5, 3), over ? tags::ID3V2LIBRARY_ERROR_SIZE_LIMIT : 0);
        const Bytes out = Contents(s);
        EXPECT_EQ(over ? out : Bytes(out.begin() + 4, out.begin() + 8), over ? wav : LE32(0xFFFFFFFFu));
    }
}

// A check that cannot read the stream answers false: nothing may then be written.
TEST(ContainerLayoutChecks, AStreamThatCannotBeReadFitsNothing)
{
    for (const auto check : {tags::CheckWAVLayout, tags::CheckRF64Layout, tags::CheckDSFLayout, tags::CheckDFFLayout}) {
        TUnreadableStream s;
        Fill(s, Bytes(64, 0));
        s.SetPosition(7);
        EXPECT_FALSE(check(s));
        EXPECT_EQ(s.Position(), 7);
    }
}

// A chunk whose size runs past the end of the file (and of 64 bits, once added to its place) ends the
// walk: the tag goes at the end of the file.
TEST(ContainerDSDIFF, AChunkSizeRunningPastEveryEndEndsTheWalk)
{
    const Bytes body = Cat({S("DSD "), S("PROP"), BE64(0x8000000000000000ULL), S("SND "), Bytes(6, 1)});
    const Bytes dff = Cat({S("FRM8"), BE64(body.size()), body});
    tags::TID3v2Tag tag;
    tag.SetUnicodeText(QStringLiteral("TIT2"), QStringLiteral("T"));
    tag.PaddingToWrite = 0;
    rtl::TMemoryStream s;
    Fill(s, dff);
    ASSERT_EQ(tag.SaveToStream(s), 0);
    const Bytes out = Contents(s);
    ASSERT_GT(out.size(), dff.size() + 12);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), S("FRM8"));
    EXPECT_EQ(Bytes(out.begin() + 12, out.begin() + int64_t(dff.size())), Bytes(dff.begin() + 12, dff.end()));
    const auto chunk = out.begin() + int64_t(dff.size());
    EXPECT_EQ(Bytes(chunk, chunk + 4), S("ID3 "));
    EXPECT_EQ(Bytes(chunk + 12, chunk + 15), S("ID3"));
}
