// tags/TagsOggConvert.cpp: the front's entries and cover arts from and into Ogg Vorbis, Opus and Theora
// comments.
#include "tags/TagOggVorbisAndOpus.h"
#include "tags/TagsConvert.h"

#include <algorithm>

namespace tags {

// Loading walks the tag's frames in order, turning text frames into entries and cover frames into
// pictures. Saving goes the other way, changing the same in-memory tag before writing it out, so
// its frames afterwards mirror the front.
void TTags::LoadOggVorbisAndOpusTags()
{
    TOpusTag& tag = *OggVorbisAndOpusTag;
    const QSet<String> textNames = ClearEntriesOfItems(tag.Frames, [](const TOpusTagFrame& F) { return F.Format == otffText; });
    // Pictures already in the front give way only when this tag brings its own, even if
    // ParseCoverArts then skips reading them.
    if (std::any_of(tag.Frames.begin(), tag.Frames.end(), [](const auto& F) { return F->IsCoverArt(); })) DeleteAllCoverArts();

    for (int i = 0; i < tag.Count(); ++i) {
        TOpusTagFrame& frame = *tag.Frames[size_t(i)];
        if (frame.Format == otffText) {
            AddEntriesOfItem(frame, textNames);
            // The loop and the cover call below go by index, so the frame's place is found again
            // by its address.
            i = PositionNow(tag.Frames, &frame, i);
        }
        if (!ParseCoverArts || !frame.IsCoverArt()) continue;
        TCoverArt* cover = AddCoverArt(frame.Name);
        TOpusVorbisCoverArtInfo info;
        tag.GetCoverArtFromFrame(i, *cover->Stream, info);
        SetCoverArtDetails(*cover, info);
    }
}

int TTags::SaveOggVorbisAndOpusTag(const String& AFileName, rtl::TStream* Stream)
{
    TOpusTag& tag = *OggVorbisAndOpusTag;
    tag.UpperCaseFieldNamesToWrite = UpperCaseFieldNamesToWrite;
    // Must be taken before the entries overwrite the frames it looks at.
    const TUndecodedValues undecoded(tag.Frames, [](const TOpusTagFrame& F) { return F.Format == otffText; });
    WriteEntriesAsItems(tag.Frames, [&tag](const String& Name) { return tag.AddFrame(Name); });
    undecoded.PutBack(tag.Frames);
    // All pictures are rebuilt from CoverArts, so an empty list leaves none.
    tag.DeleteAllCoverArts();
    for (const auto& cover : CoverArts) {
        cover->Stream->SetPosition(0);
        tag.AddCoverArtFrame(cover->Stream.get(), CoverArtDetails<TOpusVorbisCoverArtInfo>(*cover));
    }
    // A given stream takes precedence, and AFileName is then unused.
    if (Stream) {
        Stream->SetPosition(0);
        return tag.SaveToStream(*Stream);
    }
    return tag.SaveToFile(AFileName);
}

} // namespace tags
