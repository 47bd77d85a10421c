// tags/TagWMA.h: the attributes of a WMA, WMV or ASF file, read and written through the system's
// metadata editor ("WMVCORE.DLL", loaded at run time); this unit parses nothing of the file itself.
#pragma once
#include "rtl/System.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rtl { class TStream; class TStrings; }

namespace tags {

using rtl::String;

// Result codes of the WMA unit.
constexpr int WMATAGLIBRARY_SUCCESS = 0;
constexpr int WMATAGLIBRARY_ERROR_FILE_NOT_FOUND = 1;
constexpr int WMATAGLIBRARY_ERROR_WMVCORE_NOT_FOUND = 2;
constexpr int WMATAGLIBRARY_ERROR_EDITOR_FAILED = 3;
constexpr int WMATAGLIBRARY_ERROR_HEADER_INFO_FAILED = 4;
constexpr int WMATAGLIBRARY_ERROR_ATTRIBUTE_COUNT_FAILED = 5;
constexpr int WMATAGLIBRARY_ERROR_CORRUPT = 6;   // an ASF file whose header the editor cannot read
// Lies outside the run 0 to 6, so a further specific code can take 7 without clashing with this
// general failure.
constexpr int WMATAGLIBRARY_ERROR = 0xFFFF;

// The numbers are those the Windows Media Format interfaces use for attribute types. They pass to
// and from the editor as plain integers, so the members cannot be renumbered or reordered.
enum WMT_ATTR_DATATYPE {
    WMT_TYPE_DWORD = 0, WMT_TYPE_STRING = 1, WMT_TYPE_BINARY = 2, WMT_TYPE_BOOL = 3, WMT_TYPE_QWORD = 4,
    WMT_TYPE_WORD = 5, WMT_TYPE_GUID = 6, WMT_TYPE_UNKNOWN = 7
};

// Whether loading scales "WM/SharedUserRating" from 0..99 to 0..255 (and saving back); copied by
// each new tag.
extern bool WMANormalizeRatingTo255;

class TWMATag;

// One attribute as a name, a type and raw bytes. Stream means nothing without Format: the number 5
// is 05 00 00 00 as a DWORD but 05 00 as a WORD, so code that changes one of the two has to keep
// the other in step.
class TWMATagFrame {
public:
    // A new frame has no value bytes and the type WMT_TYPE_UNKNOWN. Both have to be set before it
    // describes a real attribute.
    explicit TWMATagFrame(TWMATag* AParent) : Parent(AParent) {}

    String GetAsText() const;
    bool SetAsText(const String& Text);
    int64_t GetAsInteger() const;
    // The caller names the type because one number can be stored in several widths, for example 1
    // as a BOOL, a WORD, a DWORD or a QWORD.
    bool SetAsInteger(int64_t Value, WMT_ATTR_DATATYPE _Format);
    // The reference to an array of 16 makes the compiler reject a buffer of another length, so no
    // size has to be passed or checked.
    bool GetAsGUID(uint8_t (&Value)[16]) const;
    bool GetAsList(rtl::TStrings& List) const;
    bool SetAsList(const rtl::TStrings& List);

    String Name;
    WMT_ATTR_DATATYPE Format = WMT_TYPE_UNKNOWN;
    std::vector<uint8_t> Stream; // the value bytes, little-endian
    uint16_t StreamNumber = 0;   // 0: the file's attribute; else the stream's it describes
    uint16_t Language = 0;       // the index into the file's language list
    // Not owned. The tag owns its frames through TWMATag::Frames, so this back pointer must not
    // outlive the tag.
    TWMATag* Parent;
    bool AlreadyParsed = false;
};

// Holds the attributes of one file between a load and a save. The tag front (TTags) keeps one such
// object for its whole life and clears it before each load, so no state of an earlier file may
// survive Clear.
class TWMATag {
public:
    TWMATag();
    ~TWMATag();
    // The frames point back to their tag and are held by unique_ptr, so a member-wise copy could
    // not work. Declaring the copy operations deleted also keeps the compiler from generating
    // moves, which would leave each frame's Parent at the old address.
    TWMATag(const TWMATag&) = delete;
    TWMATag& operator=(const TWMATag&) = delete;

    void Clear();
    void DeleteAllFrames();
    int LoadFromFile(const String& _FileName);
    int SaveToFile(const String& _FileName);
    int64_t CalculateTagSize() const;
    // Returned as int so that it compares directly with the signed indexes that DeleteFrame and
    // the cover art methods take.
    int Count() const { return int(Frames.size()); }
    TWMATagFrame* AddFrame(const String& Name);
    bool DeleteFrame(int Index);
    String ReadFrameByNameAsText(const String& Name) const;
    int64_t ReadAsInteger(const String& Name) const;
    bool SetTextFrameText(const String& Name, const String& Text);
    void DeleteAllCoverArts();
    int AddCoverArtFrame(rtl::TStream& PictureStream, const String& MIMEType, uint8_t PictureType,
                         const String& Description);
    bool SetCoverArtFrame(int Index, rtl::TStream* PictureStream, const String& MIMEType, uint8_t PictureType,
                          const String& Description);
    bool GetCoverArtFromFrame(int Index, rtl::TStream& PictureStream, String& MIMEType, uint8_t& PictureType,
                              String& Description);
    bool ValidatePictureFrame(int Index);

    // The file's play time in milliseconds (the editor gives 100-ns units).
    int64_t GetDuration() const;
    // TSourceAudioAttributes::GetSampleCount takes this as the sample count. A result of 0 tells
    // it to ask the next format instead.
    int64_t GetNumberOfFrames() const;
    // kbit/s of 1000 bit/s, rounded half to even.
    int GetBitRate() const;
    bool GetSeekable() const;
    bool GetStridable() const;
    bool GetBroadcast() const;
    bool GetIsProtected() const;
    bool GetIsTrusted() const;
    String GetSignatureName() const;
    bool GetHasAudio() const;
    bool GetHasImage() const;
    bool GetHasScript() const;
    bool GetHasVideo() const;
    int64_t GetCurrentBitrate() const;
    int64_t GetOptimalBitrate() const;
    bool GetHasAttachedImages() const;
    bool GetCanSkipBackward() const;
    bool GetCanSkipForward() const;
    bool GetHasArbitraryDataStream() const;
    bool GetHasFileTransferStream() const;
    bool GetContainerFormat() const;
    // Gives -1 while no size has been recorded, which differs from the 0 of an empty file.
    int64_t FileSize() const { return FFileSize; }
    String CodecInfo() const { return FCodecInfo; }
    String CodecDescription() const { return FCodecDescription; }

    // Leaves 0 free to mean the file itself in TWMATagFrame::StreamNumber. A walk over everything
    // that can carry attributes therefore runs from 0 to 127, which is 128 numbers.
    static constexpr uint16_t LastStream = 127;   // streams are numbered 1 to 127

    // Owns the frames. Each one sits in its own allocation, so a TWMATagFrame pointer survives
    // growth of the vector and dies only when its frame is erased. Indexes shift down behind an
    // erased frame.
    std::vector<std::unique_ptr<TWMATagFrame>> Frames;
    String FileName;
    // The front asks this before it merges the attributes, counts their size, or lets the WMA
    // format answer for channels, sample rate and sample width.
    bool Loaded = false;
    // Has no initializer here, so the constructor must set it. As each tag has its own copy, a
    // later change of the global leaves existing tags as they are, and one tag loads and saves by
    // the same rule.
    bool NormalizeRatingTo255;

private:
    int LoadTags(const String& _FileName);

    int64_t FFileSize = -1;
    String FCodecInfo, FCodecDescription;
};

// The attribute names: the first 21 are the file's own properties, read-only; the tag front uses the
// others in its name maps. WMAttributeNames lists all 90 in this order.
extern const char16_t* const g_wszWMDuration;
// The extern is needed on each of these: a const object at namespace scope otherwise has internal
// linkage, and other units could not link to the one definition.
extern const char16_t* const g_wszWMBitrate;
extern const char16_t* const g_wszWMSeekable;
extern const char16_t* const g_wszWMStridable;
extern const char16_t* const g_wszWMBroadcast;
extern const char16_t* const g_wszWMIsProtected;
extern const char16_t* const g_wszWMIsTrusted;
extern const char16_t* const g_wszWMSignatureName;
extern const char16_t* const g_wszWMHasAudio;
extern const char16_t* const g_wszWMHasImage;
extern const char16_t* const g_wszWMHasScript;
extern const char16_t* const g_wszWMHasVideo;
extern const char16_t* const g_wszWMCurrentBitrate;
extern const char16_t* const g_wszWMOptimalBitrate;
extern const char16_t* const g_wszWMHasAttachedImages;
extern const char16_t* const g_wszWMCanSkipBackward;
extern const char16_t* const g_wszWMCanSkipForward;
extern const char16_t* const g_wszWMNumberOfFrames;
extern const char16_t* const g_wszWMHasArbitraryDataStream;
extern const char16_t* const g_wszWMHasFileTransferStream;
extern const char16_t* const g_wszWMContainerFormat;
// The first name behind the 21 read-only properties, so it has index 21 in WMAttributeNames. A
// name inserted above this point would shift that boundary.
extern const char16_t* const g_wszWMTitle;
extern const char16_t* const g_wszWMAuthor;
extern const char16_t* const g_wszWMDescription;
extern const char16_t* const g_wszWMCopyright;
extern const char16_t* const g_wszWMAlbumTitle;
// Zero-based, unlike g_wszWMTrackNumber: the first track is 0 here and 1 there. Copying a value
// from one to the other needs the shift by one.
extern const char16_t* const g_wszWMTrack;
extern const char16_t* const g_wszWMPromotionURL;
extern const char16_t* const g_wszWMGenre;
extern const char16_t* const g_wszWMYear;
extern const char16_t* const g_wszWMComposer;
extern const char16_t* const g_wszWMLyrics;
extern const char16_t* const g_wszWMTrackNumber;
extern const char16_t* const g_wszWMAlbumArtist;
extern const char16_t* const g_wszWMWriter;
extern const char16_t* const g_wszWMConductor;
extern const char16_t* const g_wszWMProducer;
extern const char16_t* const g_wszWMContentGroupDescription;
extern const char16_t* const g_wszWMSubTitle;
extern const char16_t* const g_wszWMPartOfSet;
extern const char16_t* const g_wszWMPicture;
extern const char16_t* const g_wszWMOriginalLyricist;
extern const char16_t* const g_wszWMOriginalArtist;
extern const char16_t* const g_wszWMOriginalReleaseYear;
extern const char16_t* const g_wszWMOriginalFilename;
extern const char16_t* const g_wszWMPublisher;
extern const char16_t* const g_wszWMEncodedBy;
extern const char16_t* const g_wszWMEncodingSettings;
extern const char16_t* const g_wszWMAuthorURL;
extern const char16_t* const g_wszWMAudioFileURL;
extern const char16_t* const g_wszWMAudioSourceURL;
extern const char16_t* const g_wszWMLanguage;
extern const char16_t* const g_wszWMBeatsPerMinute;
extern const char16_t* const g_wszWMInitialKey;
extern const char16_t* const g_wszWMMood;
extern const char16_t* const g_wszWMModifiedBy;
extern const char16_t* const g_wszWMRadioStationName;
extern const char16_t* const g_wszWMRadioStationOwner;
extern const char16_t* const g_wszWMISRC;
// The one attribute that NormalizeRatingTo255 concerns. With scaling on, the file's top value of
// 99 is seen as 255.
extern const char16_t* const g_wszWMSharedUserRating;
extern const char16_t* const g_wszWMReleaseYear;
extern const char16_t* const g_wszWMStudio;
extern const char16_t* const g_wszWMProduced;
extern const char16_t* const g_wszWMCatalogNo;
extern const char16_t* const g_wszWMSetSubTitle;
extern const char16_t* const g_wszWMPartOfSeries;
extern const char16_t* const g_wszWMMedia;
extern const char16_t* const g_wszWMArranger;
extern const char16_t* const g_wszWMEngineer;
extern const char16_t* const g_wszWMDJMixer;
extern const char16_t* const g_wszWMMixer;
extern const char16_t* const g_wszWMPopularity;
extern const char16_t* const g_wszWMQuality;
extern const char16_t* const g_wszWMSituation;
extern const char16_t* const g_wszWMPreference;
extern const char16_t* const g_wszWMTempo;
extern const char16_t* const g_wszWMArtistSortOrder;
extern const char16_t* const g_wszWMTitleSortOrder;
extern const char16_t* const g_wszWMAlbumArtistSortOrder;
extern const char16_t* const g_wszWMAlbumSortOrder;
extern const char16_t* const g_wszWMOriginalTitle;
extern const char16_t* const g_wszWMBuyCDURL;
extern const char16_t* const g_wszWMPublisherURL;
extern const char16_t* const g_wszWMRadioURL;
extern const char16_t* const g_wszWMCopyrightURL;
extern const char16_t* const g_wszWMPaymentURL;
extern const char16_t* const g_wszWMFileOwner;
extern const char16_t* const g_wszWMPlaycount;
extern const char16_t* const g_wszWMTIPL;
extern const char16_t* const g_wszWMTMCL;
// The bound is part of the declaration, so adding a name means changing the 90 here and at the
// definition together. An index below 21 denotes a read-only property.
extern const char16_t* const WMAttributeNames[90];

// What the writer would refuse the file with before it writes (no editor, a damaged header); 0 where it
// would write.
int WMATagRefusal(const String& FileName);

} // namespace tags
