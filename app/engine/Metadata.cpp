// Tag handoff.
#include "app/engine/Metadata.h"

#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "tags/Tags.h"

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

struct TFieldName {
    String TTagRec::*Field;
    const char16_t* Name;
};

const TFieldName Fields[] = {
    {&TTagRec::Artist, u"ARTIST"},          {&TTagRec::Album, u"ALBUM"},
    {&TTagRec::Title, u"TITLE"},            {&TTagRec::Genre, u"GENRE"},
    {&TTagRec::Year, u"YEAR"},              {&TTagRec::Comment, u"COMMENT"},
    {&TTagRec::TrackNo, u"TRACKNUMBER"},    {&TTagRec::TrackCount, u"TOTALTRACKS"},
    {&TTagRec::EncodedBy, u"ENCODEDBY"},    {&TTagRec::EncoderSettings, u"SOFTWARESETTINGS"},
};

tags::TTagType KindOf(int TagKind) {
    return static_cast<tags::TTagType>(TagKind);
}

// The tag front's results that say the file could not be opened, read or written; the others say there
// was nothing to do (no tags in the source, none to strip, an empty tag).
bool WriteFailed(int Result) {
    return Result == tags::trcOpeningFile || Result == tags::trcReadingFile || Result == tags::trcWritingFile ||
           Result == tags::trcFileNotWritable;
}

// Runs one call of the tag library and notes in Write why it could not write the file: the system's
// reason its failed call left (a full disk, a size limit, an I/O error), else a plain one. True on 0.
template <typename TCall>
bool Noted(TTagWrite* Write, TCall Call) {
    errno = 0;
    const int result = Call();
    const int error = errno;
    if (result == 0) return true;
    if (Write && Write->Failure.isEmpty() && WriteFailed(result)) Write->Failure = TagWriteReason(error);
    return false;
}

} // namespace

String TagWriteReason(int Error) {
    for (const int known : {ENOSPC, EDQUOT, EFBIG, EIO, EROFS, EACCES, EPERM})
        if (Error == known) return rtl::ErrorText(Error);
    for (const int known : rtl::NetworkFileErrors)
        if (Error == known) return rtl::ErrorText(Error);
    return QStringLiteral("The tags could not be written");
}

void ClearTagRec(TTagRec& TagRec) {
    TagRec = TTagRec();
}

void ReadTagsFromFile(const String& FileName, TTagRec& TagRec) {
    ClearTagRec(TagRec);
    if (!rtl::FileExists(FileName)) return;
    tags::TTags t;
    t.LoadFromFile(FileName);
    if (!t.Loaded) return;
    for (const TFieldName& f : Fields) TagRec.*f.Field = t.GetTag(String::fromUtf16(f.Name));
}

bool CopyTags(const String& SrcFile, const String& DestFile, int TagKind, TTagWrite* Write) {
    if (!rtl::FileExists(SrcFile) || !rtl::FileExists(DestFile)) return false;
    tags::TTags t;
    t.LoadFromFile(SrcFile);
    // A source whose tags the library does not read (WebM, Matroska) would give the output no tags at
    // all: the output keeps those the encoder copied into it.
    if (!t.Loaded) return false;
    t.RewriteInPlace = Write && Write->InPlace;
    return Noted(Write, [&] { return t.SaveToFile(DestFile, KindOf(TagKind)); });
}

bool RemoveTags(const String& FileName, int TagKind, TTagWrite* Write) {
    if (!rtl::FileExists(FileName)) return false;
    const bool ok = Noted(Write, [&] { return tags::StripTagsFromFile(FileName, KindOf(TagKind)); });
    const String tmp = rtl::ChangeFileExt(FileName, QStringLiteral(".tmp"));
    if (rtl::FileExists(tmp) && rtl::FileSizeByName(tmp) == 0) rtl::DeleteFile(tmp);
    return ok;
}

bool WriteTagsToFile(const String& FileName, const TTagRec& TagRec, int TagKind, TTagWrite* Write) {
    if (!rtl::FileExists(FileName)) return false;
    tags::TTags t;
    t.LoadFromFile(FileName);
    t.RewriteInPlace = Write && Write->InPlace;
    for (const TFieldName& f : Fields) {
        const String& value = TagRec.*f.Field;
        if (value == QStringView(KeepTagMarker)) continue;
        const String name = String::fromUtf16(f.Name);
        if (!value.isEmpty()) {
            t.SetTag(name, value);
            continue;
        }
        // Cleared, not written empty: an empty ID3v2 frame would hide the value another kind holds.
        t.DeleteNamed(name);
    }
    return Noted(Write, [&] { return t.SaveToFile(FileName, KindOf(TagKind)); });
}

bool AddTag(const TTagPanel& Panel, const String& SrcFile, const String& Mp3File, const TConvertList& List, int RowIndex,
            const String& ParamsAudio, TTagWrite* Write) {
    TTagRec rec;
    const bool valid = IsValidGridRow(List, RowIndex);
    const TFileRowInfo row = valid ? List.RowInfo(RowIndex) : TFileRowInfo();

    rec.Artist = Panel.edTagArtist;
    rec.Album = Panel.edTagAlbum;
    String title = Panel.edTagTitle;
    const int p = title.indexOf(QStringLiteral("<FILE_NAME>"));
    if (p >= 0) title.replace(p, 11, rtl::ChangeFileExt(rtl::ExtractFileName(SrcFile), String()));
    if (row.bChapter && title.isEmpty()) title = row.ChapterTitle;
    rec.Title = title;
    rec.Genre = Panel.cbTagGenres;
    rec.Year = Panel.cbTagYear;
    rec.Comment = Panel.meTagComment;
    rec.TrackNo = Panel.edTagTrackNo;
    rec.TrackCount = Panel.edTagTrackNo2;

    if (Panel.chTagAutoNumbering) {
        if (!valid) {
            rec.TrackNo.clear();
            rec.TrackCount.clear();
        } else if (row.bChapter) {
            rec.TrackNo = rtl::Trim(row.ChapterNo);
            rec.TrackCount.clear();
        } else {
            rec.TrackNo = QString::number(RowIndex + 1);
            rec.TrackCount = QString::number(List.RowCount());
        }
    }
    if (Panel.chTagAddEncoderInfo) {
        rec.EncodedBy = String::fromUtf16(AppTitleText) + QStringLiteral(" - ") + String::fromUtf16(ProductPageUrl);
        rec.EncoderSettings = ParamsAudio;
    }

    if (rtl::ExtractFileExt(Mp3File).toUpper() != QStringLiteral(".MP3"))
        return WriteTagsToFile(Mp3File, rec, TagKindAutomatic, Write);
    switch (Panel.cbMP3TagsToWrite) {
    case mtBoth:
        return WriteTagsToFile(Mp3File, rec, TagKindID3v1, Write) && WriteTagsToFile(Mp3File, rec, TagKindID3v2, Write);
    case mtID3v2: return WriteTagsToFile(Mp3File, rec, TagKindID3v2, Write);
    case mtID3v1: return WriteTagsToFile(Mp3File, rec, TagKindID3v1, Write);
    }
    return false;
}

TTagStep MakeTagStep(const TTagPanel& Panel, const TConvertList& List, const TEncodingParams& Params) {
    return [&Panel, &List, &Params](const String& Input, const String& Output, int Row) {
        // The output is the run's own hidden file; the first write that fails decides the reason, and
        // nothing more is written into a file that is then deleted.
        TTagWrite write;
        write.InPlace = true;
        switch (Panel.Mode) {
        case tmCopyFromSource: CopyTags(Input, Output, TagKindAutomatic, &write); break;
        case tmNone: RemoveTags(Output, TagKindAutomatic, &write); break;
        case tmAddCustom: {
            int kind = TagKindAutomatic;
            if (Panel.cbMP3TagsToWrite == mtID3v2) kind = TagKindID3v2;
            if (Panel.cbMP3TagsToWrite == mtID3v1) kind = TagKindID3v1;
            CopyTags(Input, Output, kind, &write);
            if (!write.Failure.isEmpty()) break;
            AddTag(Panel, Input, Output, List, Row, Params.ParamsAudio, &write);
            if (!write.Failure.isEmpty()) break;
            if (Panel.cbMP3TagsToWrite == mtID3v2) RemoveTags(Output, TagKindID3v1, &write);
            if (Panel.cbMP3TagsToWrite == mtID3v1) RemoveTags(Output, TagKindID3v2, &write);
            break;
        }
        }
        return write.Failure;
    };
}

} // namespace engine
