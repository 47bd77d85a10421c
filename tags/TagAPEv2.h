// tags/TagAPEv2.h: the APEv2 tag at the end of a file (before a trailing ID3v1 block): key/value items
// holding UTF-8 text, name/value lists or binary data (cover art: description, NUL, picture file).
// Versions 2000 and 1000 are read; a tag read as 1000 is written as 1000 in its own layout (its texts
// are in a code page of their own, which a 2000 tag cannot hold), any other as 2000 with header and
// footer.
#pragma once
#include "tags/ValueStream.h"

#include "rtl/Streams.h"
#include "rtl/System.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rtl { class TStrings; }

namespace tags {

using rtl::String;

// Result codes of the APEv2 unit.
constexpr int APEV2LIBRARY_SUCCESS = 0;
constexpr int APEV2LIBRARY_ERROR_NO_TAG_FOUND = 1;
constexpr int APEV2LIBRARY_ERROR_EMPTY_TAG = 2;
constexpr int APEV2LIBRARY_ERROR_EMPTY_FRAMES = 3;
constexpr int APEV2LIBRARY_ERROR_OPENING_FILE = 4;
constexpr int APEV2LIBRARY_ERROR_READING_FILE = 5;
constexpr int APEV2LIBRARY_ERROR_WRITING_FILE = 6;
constexpr int APEV2LIBRARY_ERROR_CORRUPT = 7;
constexpr int APEV2LIBRARY_ERROR_NOT_SUPPORTED_VERSION = 8;
constexpr int APEV2LIBRARY_ERROR_NOT_SUPPORTED_FORMAT = 9;
constexpr int APEV2LIBRARY_ERROR = 0xFFFF;

enum TAPEv2FrameFormat { ffUnknown, ffText, ffBinary };
enum TAPEv2PictureFormat { pfUnknown, pfJPEG, pfPNG, pfBMP, pfGIF };

// Keys are written upper-cased unless a tag says otherwise; every new tag copies this.
extern bool APEv2UpperCaseFieldNamesToWriteDefault;

class TAPEv2Tag;

class TAPEv2Frame {
public:
    explicit TAPEv2Frame(TAPEv2Tag* AParent) : Parent(AParent) {}

    String GetAsText() const;
    String GetAsTextANSI() const;
    bool SetAsText(const String& Text);
    bool SetAsList(const rtl::TStrings& List);
    bool GetAsList(rtl::TStrings& List) const;
    bool IsCoverArt() const;
    int Index() const;

    String Name;
    TAPEv2FrameFormat Format = ffUnknown;
    TValueStream Stream;   // the value bytes as stored
    TAPEv2Tag* Parent;
    mutable bool AlreadyParsed = false;   // set by the value readers
    // The item as it was read (value size, flags, key, NUL, value), and the name and format it was read
    // as: while the frame still has them and the value's bytes, the item is written back as it was, the
    // case of its key, its flags and its bytes kept.
    rtl::TBytes LoadedItem;
    String LoadedName;
    TAPEv2FrameFormat LoadedFormat = ffUnknown;
};

class TAPEv2Tag {
public:
    TAPEv2Tag();
    ~TAPEv2Tag();
    TAPEv2Tag(const TAPEv2Tag&) = delete;
    TAPEv2Tag& operator=(const TAPEv2Tag&) = delete;

    void Clear();
    int Count() const { return int(Frames.size()); }
    TAPEv2Frame* AddFrame(const String& Name);
    bool DeleteFrame(int FrameIndex);
    void DeleteAllFrames();
    void DeleteAllCoverArts();
    void RemoveEmptyFrames();
    int AddBinaryFrame(const String& Name, rtl::TStream& BinaryStream, int64_t DataSize);
    int AddCoverArtFrame(const String& Name, rtl::TStream* PictureStream, const String& Description);
    bool GetCoverArtFromFrame(int Index, rtl::TStream& PictureStream, TAPEv2PictureFormat& PictureFormat,
                              String& Description);
    int64_t CalculateTotalFramesSize() const;
    int64_t CalculateTagSize() const;
    int64_t FileSize() const { return FFileSize; }

    int LoadFromFile(const String& FileName);
    // The same, from a stream over the file already open, placed at its start; the stream stays open.
    int LoadFromOpenFile(const String& FileName, rtl::TStream& File);
    int LoadFromStream(rtl::TStream& TagStream);
    int SaveToFile(const String& FileName);
    int SaveToStream(rtl::TStream& Stream);

    std::vector<std::unique_ptr<TAPEv2Frame>> Frames;
    int64_t FFileSize = 0;
    String FileName;
    bool Loaded = false;
    uint32_t Version = 0;
    uint32_t Flags = 0;   // the footer's, its "has header" bit as the tag's layout has it and no other layout bit
    uint32_t Size = 0;
    bool UpperCaseFieldNamesToWrite = APEv2UpperCaseFieldNamesToWriteDefault;
};

int StripAPEv2FromFile(const String& FileName);
// What the writer (CheckFlags) or the stripper would refuse the file's tag with before writing a byte (a
// damaged tag, a footer of another version), or 0: a save or strip that writes other formats first asks it.
int APEv2TagRefusal(const String& FileName, bool CheckFlags = true);
bool HasAPEv2Preamble(rtl::TStream& Stream);
// "1023 Byte", "1.50 KB", "117.70 MB": binary units, four significant digits shown with two decimals.
String FormatByteCount(int64_t Count);

// Where a picture file starts inside a cover-art value (description, NUL, picture) and its format;
// Start is -1 without a known signature.
struct TPictureSniff {
    int64_t DescriptionLength = 0;
    int64_t Start = -1;
    TAPEv2PictureFormat Format = pfUnknown;
};
TPictureSniff SniffCoverArtValue(const uint8_t* Data, int64_t Size);

} // namespace tags
