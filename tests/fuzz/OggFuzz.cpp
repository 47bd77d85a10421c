// tests/fuzz/OggFuzz.cpp: arbitrary bytes as an Ogg file: the page walk and the comment header loader,
// every comment and picture reader, then a save into the input, whose comments must read back whole and
// whose pages must all carry good checksums, but those the input held with wrong ones.
// fuzz-libs: tags rtl
#include "rtl/Classes.h"
#include "rtl/Streams.h"
#include "tags/TagOggVorbisAndOpus.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Every page from Start on, whole, with whether its checksum is right and its bytes but its number and
// checksum (the same page before and after a save that renumbers it).
struct TPage {
    int32_t Serial;
    bool Good;
    std::string Bytes;
};

std::vector<TPage> Pages(rtl::TMemoryStream& Stream, int64_t Start)
{
    std::vector<TPage> pages;
    Stream.SetPosition(Start);
    tags::TOGGStream walk(&Stream);
    rtl::TMemoryStream page;
    tags::TOggHeader header;
    while (Stream.Position() < Stream.Size()) {
        page.Clear();
        if (!walk.ReadPage(header, &page, nullptr)) break;   // bytes the input had beyond its pages
        auto* p = static_cast<uint8_t*>(page.Memory());
        uint32_t stored = 0;
        std::memcpy(&stored, p + 22, 4);
        std::memset(p + 22, 0, 4);
        const bool good = tags::OggCRCUpdate(0, p, page.Size()) == stored;
        std::memset(p + 18, 0, 4);
        pages.push_back({header.Serial, good, std::string(reinterpret_cast<const char*>(p), size_t(page.Size()))});
    }
    return pages;
}

// Every page of the stream from Start on must be whole and checksummed, but for a page the input held
// with a wrong checksum: a save keeps it wrong, so that readers still skip its damage.
void CheckPages(rtl::TMemoryStream& Stream, int64_t Start, int32_t Serial, const std::vector<TPage>& Input)
{
    std::set<std::string> damaged, sound;
    for (const TPage& page : Input) (page.Good ? sound : damaged).insert(page.Bytes);
    for (const TPage& page : Pages(Stream, Start)) {
        if (page.Serial != Serial) continue;
        if (page.Good ? damaged.count(page.Bytes) && !sound.count(page.Bytes) : !damaged.count(page.Bytes)) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    rtl::TMemoryStream input;
    if (Size > 0) input.WriteBuffer(Data, int64_t(Size));
    input.SetPosition(0);
    tags::TOpusTag tag;
    tag.ParsePlayTime = true;
    tag.DeepOpusBitRateScan = Size > 0 && (Data[Size - 1] & 1);
    if (tag.LoadFromStream(input) != tags::OPUSTAGLIBRARY_SUCCESS) return 0;
    rtl::TStringList list;
    for (int i = 0; i < tag.Count(); ++i) {
        tag.Frames[size_t(i)]->GetAsText();
        tag.Frames[size_t(i)]->GetAsList(list);
        rtl::TMemoryStream picture;
        tags::TOpusVorbisCoverArtInfo info;
        tag.GetCoverArtFromFrame(i, picture, info);
    }
    tag.AddTextFrame(rtl::String::fromLatin1("FUZZ"), rtl::String::fromLatin1("value"));
    tag.WritePadding = Size > 1 && (Data[Size - 2] & 1);
    const std::vector<TPage> before = Pages(input, 0);
    if (tag.SaveToStream(input) == tags::OPUSTAGLIBRARY_SUCCESS) {
        tags::TOpusTag back;
        if (back.LoadFromStream(input) != tags::OPUSTAGLIBRARY_SUCCESS) std::abort();
        if (back.ReadFrameByNameAsText(rtl::String::fromLatin1("FUZZ")) != rtl::String::fromLatin1("value")) std::abort();
        CheckPages(input, back.Info.SPagePos, back.Info.Serial, before);
    }
    return 0;
}
