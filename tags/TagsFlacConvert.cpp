// tags/TagsFlacConvert.cpp: the front's entries and cover arts from and into FLAC comments and PICTURE blocks.
#include "tags/Tags.h"
#include "tags/TagsConvert.h"
#include "tags/TagFlac.h"

#include "rtl/Classes.h"

using namespace Qt::Literals::StringLiterals;

namespace tags {

// Merges the tag into the front: only entries whose names occur among the text comments are
// replaced, and covers already held go only when the tag has pictures of its own.
void TTags::LoadFlacTags()
{
    TFlacTag& tag = *FlacTag;
    const QSet<String> textNames = ClearEntriesOfItems(tag.Tags, [](const TVorbisComment& C) { return C.Format == vcfText; });
    if (tag.CoverArtCount() > 0) DeleteAllCoverArts();

    for (int i = 0; i < tag.Count(); ++i) {
        TVorbisComment& comment = *tag.Tags[size_t(i)];
        if (comment.Format != vcfText) continue;
        AddEntriesOfItem(comment, textNames);
        // With a total at 0 and "3/12" at 1, the split can move this comment to 0; following it
        // lets the next pass read the item now at 1 instead of skipping it.
        i = PositionNow(tag.Tags, &comment, i);
    }
    if (!ParseCoverArts) return;
    for (int i = 0; i < tag.CoverArtCount(); ++i) {
        TCoverArt* cover = AddCoverArt(u"Cover art "_s + String::number(i + 1));
        TFlacTagCoverArtInfo info;
        if (!tag.GetCoverArt(i, *cover->Stream, info)) continue;
        cover->Description = info.Description;
        cover->CoverType = info.PictureType;
        cover->MIMEType = info.MIMEType;
        cover->PictureFormat = PictureStreamType(cover->Stream.get());
        cover->Width = info.Width;
        cover->Height = info.Height;
        cover->ColorDepth = info.ColorDepth;
        cover->NoOfColors = info.NoOfColors;
    }
}

int TTags::SaveFlacTag(const String& AFileName, bool Buffered, rtl::TStream* Stream)
{
    TFlacTag& tag = *FlacTag;
    tag.UpperCaseFieldNamesToWrite = UpperCaseFieldNamesToWrite;
    // Taken before the rewrite, which deletes and recreates comments; PutBack afterwards finds
    // them by upper-cased name and decoded text.
    const TUndecodedValues undecoded(tag.Tags, [](const TVorbisComment& C) { return C.Format == vcfText; });
    WriteEntriesAsItems(tag.Tags, [&tag](const String& Name) { return tag.AddTag(Name); });
    undecoded.PutBack(tag.Tags);
    // Pictures are rebuilt entirely from CoverArts, so an empty list leaves the tag without any.
    tag.DeleteAllCoverArts();
    for (const auto& cover : CoverArts) {
        cover->Stream->SetPosition(0);
        TFlacTagCoverArtInfo info;
        info.PictureType = cover->CoverType;
        info.MIMEType = cover->MIMEType;
        info.Description = cover->Description;
        info.Width = cover->Width;
        info.Height = cover->Height;
        info.ColorDepth = cover->ColorDepth;
        info.NoOfColors = cover->NoOfColors;
        tag.SetCoverArt(tag.AddMetaDataCoverArt(nullptr, 0), *cover->Stream, info);
    }
    // A given stream wins over AFileName, which is then ignored. Either way the result is the FLAC
    // unit's own code, not yet mapped to a common one.
    if (Stream) {
        Stream->SetPosition(0);
        return tag.SaveToStream(*Stream, Buffered);
    }
    return tag.SaveToFile(AFileName, Buffered);
}

} // namespace tags
