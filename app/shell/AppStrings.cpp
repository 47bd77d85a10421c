// Language strings: the built-in English texts, language files and FormatLangStr.
#include "app/shell/AppStrings.h"

#include <QHash>
#include <algorithm>

#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

namespace shell {

// Starts null, so code that reads a text through it must run after a TAppStrings has been stored
// here. The pointer owns the object: storing another one destroys the old with all its texts, so
// references to them must not outlive the change.
std::unique_ptr<TAppStrings> AppStrings;

namespace {

// One row ties a key to a String member of record R and to its English text. The same row drives
// SetRecordEN, ReadRecord and EachText, so a new text takes a member in the record and one row in
// its table, with no change to the loops. Because R is part of the type, a row naming a member of
// another record does not compile.
template <class R> struct TField {
    // The name of the text in the language file, unless FileKey maps it to another or to none, and
    // the name EachText hands to its callback. Case matters in FileKey's comparisons but not in
    // the file lookup.
    const char16_t* Key;
    // A pointer to member and not an address, so the tables are constants that serve any instance
    // of the record: Record.*Member picks the String in the object passed in.
    String R::*Member;
    // An empty literal differs from nullptr: btnStayOnTop has one and is set to an empty text,
    // while gbOutputDir has nullptr and keeps what it holds. A line break is written as a
    // backslash and an n, two characters as in a language file, and becomes a real one when the
    // text goes through FormatLangStr.
    const char16_t* English; // nullptr: SetEN leaves the text alone
};

// clang-format off
const TField<TMainModuleStrings> MainFields[] = {
    {u"Yes", &TMainModuleStrings::Yes, u"Yes"},
    {u"No", &TMainModuleStrings::No, u"No"},
    {u"Auto", &TMainModuleStrings::Auto, u"Auto"},
    {u"UAuto", &TMainModuleStrings::UAuto, u"AUTO"},
    {u"AverageShort", &TMainModuleStrings::AverageShort, u"AVG"},
    {u"actShowCmdLine", &TMainModuleStrings::actShowCmdLine, u"Command line..."},
    {u"cbProfile_TheLastSessionSettings", &TMainModuleStrings::cbProfile_TheLastSessionSettings, u"The last session settings"},
    {u"cbProfile_DefaultSettings", &TMainModuleStrings::cbProfile_DefaultSettings, u"Default encoder settings"},
    {u"cpProfile", &TMainModuleStrings::cpProfile, u"Profile"},
    {u"mnuLinks", &TMainModuleStrings::mnuLinks, u"Links"},
    {u"dlgSaveProfile_Filter", &TMainModuleStrings::dlgSaveProfile_Filter, u"Ini files (*.INI)"},
    {u"dlgOpenProfile_Filter", &TMainModuleStrings::dlgOpenProfile_Filter, u"Ini files (*.INI)"},
    {u"dlgSaveFileList_Filter", &TMainModuleStrings::dlgSaveFileList_Filter, u"File list (*.LST)"},
    {u"dlgOpenFileList_Filter", &TMainModuleStrings::dlgOpenFileList_Filter, u"File list (*.LST)"},
    {u"dlgSaveBAT_Filter", &TMainModuleStrings::dlgSaveBAT_Filter, u"Shell scripts (*.sh)"},
    {u"dlgOpen_Filter1", &TMainModuleStrings::dlgOpen_Filter1, u"Web videos (WebM, MP4, FLV, 3GP)"},
    {u"Custom", &TMainModuleStrings::Custom, u"Custom"},
    {u"mnuFile", &TMainModuleStrings::mnuFile, u"File"},
    {u"mnuFileList", &TMainModuleStrings::mnuFileList, u"File list"},
    {u"mnuEncoder", &TMainModuleStrings::mnuEncoder, u"Encoder"},
    {u"mnuHelp", &TMainModuleStrings::mnuHelp, u"Help"},
    {u"colNo", &TMainModuleStrings::colNo, u"No"},
    {u"colFullFileName", &TMainModuleStrings::colFullFileName, u"Full file name"},
    {u"colFile", &TMainModuleStrings::colFile, u"File"},
    {u"colDirectory", &TMainModuleStrings::colDirectory, u"Directory"},
    {u"colSize", &TMainModuleStrings::colSize, u"Size"},
    {u"colStatus", &TMainModuleStrings::colStatus, u"Status"},
    {u"colDuration", &TMainModuleStrings::colDuration, u"Duration"},
    {u"colVideo", &TMainModuleStrings::colVideo, u"Video"},
    {u"colIcon", &TMainModuleStrings::colIcon, u"Icon"},
    {u"colAudio", &TMainModuleStrings::colAudio, u"Audio"},
    {u"colAudioCodec", &TMainModuleStrings::colAudioCodec, u"Audio codec"},
    {u"colAudioBitrate", &TMainModuleStrings::colAudioBitrate, u"Audio bitrate"},
    {u"colAudioChannels", &TMainModuleStrings::colAudioChannels, u"Channels"},
    {u"colAudioSampling", &TMainModuleStrings::colAudioSampling, u"Sampling rate"},
    {u"colAudioStreamSize", &TMainModuleStrings::colAudioStreamSize, u"Audio stream size"},
    {u"colAudioCodecID", &TMainModuleStrings::colAudioCodecID, u"Audio codec ID"},
    {u"colAudioProfile", &TMainModuleStrings::colAudioProfile, u"Audio profile"},
    {u"colTitle", &TMainModuleStrings::colTitle, u"Title"},
    {u"colArtist", &TMainModuleStrings::colArtist, u"Artist"},
    {u"colAlbum", &TMainModuleStrings::colAlbum, u"Album"},
    {u"colTrackNo", &TMainModuleStrings::colTrackNo, u"Track"},
    {u"colYear", &TMainModuleStrings::colYear, u"Year"},
    {u"colGenre", &TMainModuleStrings::colGenre, u"Genre"},
    {u"colMenu", &TMainModuleStrings::colMenu, u"Menu"},
    {u"colChapterCount", &TMainModuleStrings::colChapterCount, u"Chapters"},
    {u"colChapterTitle", &TMainModuleStrings::colChapterTitle, u"Chapter title"},
    {u"colChapterStart", &TMainModuleStrings::colChapterStart, u"Chapter start"},
    {u"colChapterEnd", &TMainModuleStrings::colChapterEnd, u"Chapter end"},
    {u"colChapterNo", &TMainModuleStrings::colChapterNo, u"Chapter"},
    {u"actConvert", &TMainModuleStrings::actConvert, u"Convert checked files..."},
    {u"actExit", &TMainModuleStrings::actExit, u"Exit"},
    {u"actLoadProfile", &TMainModuleStrings::actLoadProfile, u"Load profile..."},
    {u"actSaveProfile", &TMainModuleStrings::actSaveProfile, u"Save profile..."},
    {u"actAddFiles", &TMainModuleStrings::actAddFiles, u"Add files..."},
    {u"actAddFolder", &TMainModuleStrings::actAddFolder, u"Add folder..."},
    {u"actRemoveChecked", &TMainModuleStrings::actRemoveChecked, u"Remove checked files"},
    {u"actMinimizeToTray", &TMainModuleStrings::actMinimizeToTray, u"Minimize to tray"},
    {u"actShowMainWindow", &TMainModuleStrings::actShowMainWindow, u"Show main window"},
    {u"actLoadFileList", &TMainModuleStrings::actLoadFileList, u"Load file list..."},
    {u"actSaveFileList", &TMainModuleStrings::actSaveFileList, u"Save file list..."},
    {u"actCheckAll", &TMainModuleStrings::actCheckAll, u"Check all"},
    {u"actInvertSelection", &TMainModuleStrings::actInvertSelection, u"Invert selection"},
    {u"actUncheckAll", &TMainModuleStrings::actUncheckAll, u"Uncheck all"},
    {u"actCheckSelected", &TMainModuleStrings::actCheckSelected, u"Check selected"},
    {u"actUncheckSelected", &TMainModuleStrings::actUncheckSelected, u"Uncheck selected"},
    {u"actClearFileList", &TMainModuleStrings::actClearFileList, u"Clear file list"},
    {u"actGoToHomePage", &TMainModuleStrings::actGoToHomePage, u"Go to the home page"},
    {u"actAbout", &TMainModuleStrings::actAbout, u"About..."},
    {u"actShowOptions", &TMainModuleStrings::actShowOptions, u"Options..."},
    {u"actStayOnTop", &TMainModuleStrings::actStayOnTop, u"Stay on top"},
    {u"btnStayOnTop", &TMainModuleStrings::btnStayOnTop, u""},
    {u"actBrowseOutDir", &TMainModuleStrings::actBrowseOutDir, u"Select output directory..."},
    {u"actExploreOutDir", &TMainModuleStrings::actExploreOutDir, u"Open output directory"},
    {u"actSaveBAT", &TMainModuleStrings::actSaveBAT, u"Save commands to a batch file..."},
    {u"actSetDefaultEncoderSettings", &TMainModuleStrings::actSetDefaultEncoderSettings, u"Default encoder settings"},
    {u"actShowHideFormErrors", &TMainModuleStrings::actShowHideFormErrors, u"Show/hide the error log"},
    {u"actShowHideFileInfo", &TMainModuleStrings::actShowHideFileInfo, u"File information"},
    {u"actShowProgressWindow", &TMainModuleStrings::actShowProgressWindow, u"Show progress window"},
    {u"lblIfOutputExists", &TMainModuleStrings::lblIfOutputExists, u"If output file exists:"},
    {u"lblAfterConversion", &TMainModuleStrings::lblAfterConversion, u"After conversion:"},
    {u"gbOutputDir", &TMainModuleStrings::gbOutputDir, nullptr},
    {u"rbOutDirIsInDir", &TMainModuleStrings::rbOutDirIsInDir, nullptr},
    {u"cbAfterConversion_DoNothing", &TMainModuleStrings::cbAfterConversion_DoNothing, u"Do nothing"},
    {u"cbAfterConversion_CloseApplication", &TMainModuleStrings::cbAfterConversion_CloseApplication, u"Close application"},
    {u"cbAfterConversion_CloseWindows", &TMainModuleStrings::cbAfterConversion_CloseWindows, u"Close Windows"},
    {u"cbOutputExists_Rename", &TMainModuleStrings::cbOutputExists_Rename, u"Rename file"},
    {u"cbOutputExists_Overwrite", &TMainModuleStrings::cbOutputExists_Overwrite, u"Overwrite it"},
    {u"cbOutputExists_Skip", &TMainModuleStrings::cbOutputExists_Skip, u"Skip file"},
    {u"cpOutput", &TMainModuleStrings::cpOutput, u"Output"},
    {u"cpVideo", &TMainModuleStrings::cpVideo, u"Video"},
    {u"cpAudio", &TMainModuleStrings::cpAudio, u"Audio"},
    {u"cpAdditional", &TMainModuleStrings::cpAdditional, u"Additional"},
    {u"cpTag", &TMainModuleStrings::cpTag, u"Metadata"},
    {u"lblOutputFormat", &TMainModuleStrings::lblOutputFormat, u"Output format:"},
    {u"lblAudioSampling", &TMainModuleStrings::lblAudioSampling, u"Sampling rate:"},
    {u"lblAudioChannels", &TMainModuleStrings::lblAudioChannels, u"Channels:"},
    {u"lblAudioBitrate", &TMainModuleStrings::lblAudioBitrate, u"Bitrate:"},
    {u"btnAdd", &TMainModuleStrings::btnAdd, u"Add"},
    {u"btnAddFolder", &TMainModuleStrings::btnAddFolder, u"Add folder"},
    {u"btnRemove", &TMainModuleStrings::btnRemove, u"Remove"},
    {u"btnConvert", &TMainModuleStrings::btnConvert, u"Convert"},
    {u"btnOptions", &TMainModuleStrings::btnOptions, u"Options"},
    {u"btnHomePage", &TMainModuleStrings::btnHomePage, u"Home page"},
    {u"btnAbout", &TMainModuleStrings::btnAbout, u"About"},
    {u"btnFileInfo", &TMainModuleStrings::btnFileInfo, u"File info"},
    {u"lblAudioVolume", &TMainModuleStrings::lblAudioVolume, u"Volume:"},
    {u"gbFFmpegParams", &TMainModuleStrings::gbFFmpegParams, u"FFmpeg parameters"},
    {u"actExploreDirectory", &TMainModuleStrings::actExploreDirectory, u"Open directory \"%s\""},
    {u"Error", &TMainModuleStrings::Error, u"Error"},
    {u"Errors", &TMainModuleStrings::Errors, u"Errors"},
    {u"Abort", &TMainModuleStrings::Abort, u"Abort"},
    {u"Aborted", &TMainModuleStrings::Aborted, u"Aborted"},
    {u"Close", &TMainModuleStrings::Close, u"Close"},
    {u"CantCreateDirectory", &TMainModuleStrings::CantCreateDirectory, u"Couldn't create directory \"%s\" !"},
    {u"Converting", &TMainModuleStrings::Converting, u"Converting"},
    {u"Done", &TMainModuleStrings::Done, u"Done"},
    {u"OK_Renamed", &TMainModuleStrings::OK_Renamed, u"OK - Renamed"},
    {u"Skipped", &TMainModuleStrings::Skipped, u"Skipped"},
    {u"OK_Overwritten", &TMainModuleStrings::OK_Overwritten, u"OK - Overwritten"},
    {u"PleaseWait", &TMainModuleStrings::PleaseWait, u"Please wait..."},
    {u"Ready", &TMainModuleStrings::Ready, u"Ready"},
    {u"NoAudioStream", &TMainModuleStrings::NoAudioStream, u"No audio stream"},
    {u"EmptyFile", &TMainModuleStrings::EmptyFile, u"Empty file"},
    {u"NotAMediaFile", &TMainModuleStrings::NotAMediaFile, u"Not a media file"},
    {u"Adding", &TMainModuleStrings::Adding, u"Adding files"},
    {u"AudioBitrateMustBeInteger", &TMainModuleStrings::AudioBitrateMustBeInteger, u"Audio bitrate: %s\\nBitrate must be an integer value!"},
    {u"AudioSamplingMustBeInteger", &TMainModuleStrings::AudioSamplingMustBeInteger, u"Audio sampling frequency: %s\\nFrequency must be an integer value!"},
    {u"TimeRangeStartsAfterEnd", &TMainModuleStrings::TimeRangeStartsAfterEnd, u"The time range starts at %s, at or after the end of the file (%s)."},
    {u"CommandLineInfo", &TMainModuleStrings::CommandLineInfo, u"FFmpeg command-line parameters"},
    {u"FFmpegNotExists", &TMainModuleStrings::FFmpegNotExists, u"Could not find the FFmpeg encoder (ffmpeg)!\\n\\nInstall the ffmpeg package (on Debian: sudo apt install ffmpeg). The tools ffmpeg, ffprobe and ffplay are looked up in the program's tools folder, then on the PATH."},
    {u"InputNotRegularFile", &TMainModuleStrings::InputNotRegularFile, u"Not a regular file"},
    {u"ChaptersLeftOut", &TMainModuleStrings::ChaptersLeftOut, u"%s: chapters %s left out (at most 256 chapters are split)"},
    {u"NotAdded", &TMainModuleStrings::NotAdded, u"Not added:"},
    {u"NotAdded_More", &TMainModuleStrings::NotAdded_More, u"... and %s more"},
    {u"NotAdded_NotAccepted", &TMainModuleStrings::NotAdded_NotAccepted, u"not an accepted file type"},
    {u"NotAdded_Listed", &TMainModuleStrings::NotAdded_Listed, u"already listed"},
    {u"NotAdded_NotFound", &TMainModuleStrings::NotAdded_NotFound, u"not found"},
    {u"NotAdded_Folder", &TMainModuleStrings::NotAdded_Folder, u"a folder"},
    {u"NotAdded_NotUtf8", &TMainModuleStrings::NotAdded_NotUtf8, u"its name is not valid UTF-8"},
    {u"NotAdded_FolderArgument", &TMainModuleStrings::NotAdded_FolderArgument, u"a folder (the command line takes files and lists)"},
    {u"NotAdded_NotRegular", &TMainModuleStrings::NotAdded_NotRegular, u"not a regular file"},
    {u"NotAdded_NamedIn", &TMainModuleStrings::NotAdded_NamedIn, u"(named in %s)"},
    {u"gbAudioTrackNo", &TMainModuleStrings::gbAudioTrackNo, u"Audio track"},
    {u"FirstAudioTrack", &TMainModuleStrings::FirstAudioTrack, u"(first audio track)"},
    {u"AudioLanguageUndefined", &TMainModuleStrings::AudioLanguageUndefined, u"(undefined)"},
    {u"AudioLanguage", &TMainModuleStrings::AudioLanguage, u"Language"},
    {u"AudioChannels", &TMainModuleStrings::AudioChannels, u"Channels"},
    {u"Play", &TMainModuleStrings::Play, u"Play"},
    {u"StartFrom_Percent", &TMainModuleStrings::StartFrom_Percent, u"Start from %s"},
    {u"gbTimeRange", &TMainModuleStrings::gbTimeRange, u"Time range"},
    {u"chTimeStart", &TMainModuleStrings::chTimeStart, u"Start:"},
    {u"chTimeEnd", &TMainModuleStrings::chTimeEnd, u"End:"},
    {u"lblTimeH", &TMainModuleStrings::lblTimeH, u"h"},
    {u"lblTimeM", &TMainModuleStrings::lblTimeM, u"m"},
    {u"lblTimeS", &TMainModuleStrings::lblTimeS, u"s"},
    {u"lblTimeMs", &TMainModuleStrings::lblTimeMs, u"ms"},
    {u"lblBitrateMode", &TMainModuleStrings::lblBitrateMode, u"Bitrate mode:"},
    {u"lblLamePreset", &TMainModuleStrings::lblLamePreset, u"Preset:"},
    {u"ExtractAudioStream", &TMainModuleStrings::ExtractAudioStream, u"Try extract original audio stream"},
    {u"lblTagSettings", &TMainModuleStrings::lblTagSettings, u"Metadata:"},
    {u"Tag_Copy", &TMainModuleStrings::Tag_Copy, u"Copy from source"},
    {u"Tag_Add", &TMainModuleStrings::Tag_Add, u"Add custom metadata"},
    {u"Tag_None", &TMainModuleStrings::Tag_None, u"No metadata"},
    {u"MP3TagsToWrite", &TMainModuleStrings::MP3TagsToWrite, u"Metadata to write"},
    {u"TagArtist", &TMainModuleStrings::TagArtist, u"Artist:"},
    {u"TagAlbum", &TMainModuleStrings::TagAlbum, u"Album:"},
    {u"TagTitle", &TMainModuleStrings::TagTitle, u"Title:"},
    {u"TagYear", &TMainModuleStrings::TagYear, u"Year:"},
    {u"TagTrackNo", &TMainModuleStrings::TagTrackNo, u"Track:"},
    {u"TagGenre", &TMainModuleStrings::TagGenre, u"Genre:"},
    {u"TagComment", &TMainModuleStrings::TagComment, u"Comment:"},
    {u"btnTagFileName", &TMainModuleStrings::btnTagFileName, u"File name"},
    {u"btnTagFileNameHint", &TMainModuleStrings::btnTagFileNameHint, u"Take the title from the file name"},
    {u"btnBitrateInfoHint", &TMainModuleStrings::btnBitrateInfoHint, u"The table of audio bitrates"},
    {u"chTagAddEncoderInfo", &TMainModuleStrings::chTagAddEncoderInfo, u"Add encoder information"},
    {u"chTagAutoNumbering", &TMainModuleStrings::chTagAutoNumbering, u"Number the tracks automatically"},
    {u"actTagCopy", &TMainModuleStrings::actTagCopy, u"Copy metadata"},
    {u"actTagPaste", &TMainModuleStrings::actTagPaste, u"Paste metadata"},
    {u"actTagClear", &TMainModuleStrings::actTagClear, u"Clear metadata"},
    {u"OutputDir", &TMainModuleStrings::OutputDir, u"Output directory"},
    {u"OutDirMode_TheSame", &TMainModuleStrings::OutDirMode_TheSame, u"The same as input file"},
    {u"OutDirMode_Desktop", &TMainModuleStrings::OutDirMode_Desktop, u"System folder: Desktop"},
    {u"OutDirMode_MyMusic", &TMainModuleStrings::OutDirMode_MyMusic, u"System folder: My Music"},
    {u"OutDirMode_MyDocuments", &TMainModuleStrings::OutDirMode_MyDocuments, u"System folder: My Documents"},
    {u"OutDirMode_Custom", &TMainModuleStrings::OutDirMode_Custom, u"Custom"},
    {u"EditOutputDirList", &TMainModuleStrings::EditOutputDirList, u"Edit the directory list..."},
    {u"actPanelsExpand", &TMainModuleStrings::actPanelsExpand, u"Expand all panels"},
    {u"actPanelsCollapse", &TMainModuleStrings::actPanelsCollapse, u"Collapse all panels"},
    {u"actShowSettingsPanel", &TMainModuleStrings::actShowSettingsPanel, u"Show settings panel"},
    {u"actHideSettingsPanel", &TMainModuleStrings::actHideSettingsPanel, u"Hide settings panel"},
    {u"actToolsInfo", &TMainModuleStrings::actToolsInfo, u"Tools info"},
    {u"mnuColumns", &TMainModuleStrings::mnuColumns, u"Columns"},
    {u"actCheckUpdate", &TMainModuleStrings::actCheckUpdate, u"Check for updates..."},
    {u"chKeepDates", &TMainModuleStrings::chKeepDates, u"Keep file dates"},
    {u"KeepDates", &TMainModuleStrings::KeepDates, u"Keeps the creation, last write and the last access time of the original files"},
    {u"lblAudioStereoMode", &TMainModuleStrings::lblAudioStereoMode, u"Stereo mode:"},
    {u"lblAudioAlgoQuality", &TMainModuleStrings::lblAudioAlgoQuality, u"Algorithm quality:"},
    {u"chAudioLowpassFilter", &TMainModuleStrings::chAudioLowpassFilter, u"Lowpass filter"},
    {u"DeleteUnfinished", &TMainModuleStrings::DeleteUnfinished, u"The conversion has been aborted.\\n\\nDo you want to delete a partially converted file:\\n\\n%s"},
    {u"actLoadSelectedProfile", &TMainModuleStrings::actLoadSelectedProfile, u"<-- Load"},
    {u"BitrateMode_CBR", &TMainModuleStrings::BitrateMode_CBR, u"CBR - Constant bitrate"},
    {u"BitrateMode_ABR", &TMainModuleStrings::BitrateMode_ABR, u"ABR - Average bitrate"},
    {u"BitrateMode_VBR", &TMainModuleStrings::BitrateMode_VBR, u"VBR - Variable / LAME preset"},
    {u"CannotDeleteFile", &TMainModuleStrings::CannotDeleteFile, u"Cannot delete file:\\n\\n%s"},
};

// The actClose text of this section also serves ToolsInfo and CheckUpdate: LoadFromFile copies it
// there once this table has been read.
const TField<TErrorsModuleStrings> ErrorsFields[] = {
    {u"Caption", &TErrorsModuleStrings::Caption, u"Errors"},
    {u"actClose", &TErrorsModuleStrings::actClose, u"Close"},
    {u"actSaveLog", &TErrorsModuleStrings::actSaveLog, u"Save log..."},
    {u"actClearLog", &TErrorsModuleStrings::actClearLog, u"Clear log"},
    {u"dlgSaveLogFilter", &TErrorsModuleStrings::dlgSaveLogFilter, u"Log file"},
};

// The Report_ rows have keys of their own beside the label rows, so a file that translates
// lblFileName but not Report_File leaves the second in its earlier text. Report_Info carries one
// %s, which a translation has to keep for the inserted text to appear.
const TField<TFileInfoModuleStrings> FileInfoFields[] = {
    {u"Caption", &TFileInfoModuleStrings::Caption, u"File properties"},
    {u"lblDataStreams", &TFileInfoModuleStrings::lblDataStreams, u"Data streams:"},
    {u"ColumnTitle_Stream", &TFileInfoModuleStrings::ColumnTitle_Stream, u"Stream"},
    {u"ColumnTitle_Details", &TFileInfoModuleStrings::ColumnTitle_Details, u"Details"},
    {u"gbGeneralInfo", &TFileInfoModuleStrings::gbGeneralInfo, u"General info"},
    {u"lblFileSize", &TFileInfoModuleStrings::lblFileSize, u"File size:"},
    {u"lblDuration", &TFileInfoModuleStrings::lblDuration, u"Duration:"},
    {u"lblFileName", &TFileInfoModuleStrings::lblFileName, u"File name:"},
    {u"lblDirectory", &TFileInfoModuleStrings::lblDirectory, u"Directory:"},
    {u"lblOverallBitrate", &TFileInfoModuleStrings::lblOverallBitrate, u"Overall bitrate:"},
    {u"lblFormat", &TFileInfoModuleStrings::lblFormat, u"Format:"},
    {u"lblNumberOfDataStreams", &TFileInfoModuleStrings::lblNumberOfDataStreams, u"Number of all data streams:"},
    {u"lblNumberOfAudioStreams", &TFileInfoModuleStrings::lblNumberOfAudioStreams, u"Number of audio streams:"},
    {u"lblEncodedApplication", &TFileInfoModuleStrings::lblEncodedApplication, u"Encoded application:"},
    {u"gbAudioStream", &TFileInfoModuleStrings::gbAudioStream, u"Audio stream"},
    {u"lblAudioCodec", &TFileInfoModuleStrings::lblAudioCodec, u"Audio codec:"},
    {u"lblAudioProfile", &TFileInfoModuleStrings::lblAudioProfile, u"Profile:"},
    {u"lblAudioBitrate", &TFileInfoModuleStrings::lblAudioBitrate, u"Bitrate:"},
    {u"lblChannels", &TFileInfoModuleStrings::lblChannels, u"Channels:"},
    {u"lblSamplingRate", &TFileInfoModuleStrings::lblSamplingRate, u"Sampling rate:"},
    {u"lblBitsPerSample", &TFileInfoModuleStrings::lblBitsPerSample, u"Bits per sample:"},
    {u"lblAudioFrames", &TFileInfoModuleStrings::lblAudioFrames, u"Samples:"},
    {u"lblAudioLanguage", &TFileInfoModuleStrings::lblAudioLanguage, u"Language:"},
    {u"lblAudioStreamSize", &TFileInfoModuleStrings::lblAudioStreamSize, u"Stream size:"},
    {u"lblAudioEncodedLibrary", &TFileInfoModuleStrings::lblAudioEncodedLibrary, u"Encoded library:"},
    {u"lblAudioStreamIndex", &TFileInfoModuleStrings::lblAudioStreamIndex, u"Stream index:"},
    {u"lblVideoDelay", &TFileInfoModuleStrings::lblVideoDelay, u"Video delay:"},
    {u"actClose", &TFileInfoModuleStrings::actClose, u"Close"},
    {u"actSave", &TFileInfoModuleStrings::actSave, u"Save..."},
    {u"dlgSaveFilter", &TFileInfoModuleStrings::dlgSaveFilter, u"Text files (*.TXT)"},
    {u"Report_Info", &TFileInfoModuleStrings::Report_Info, u"%s - File information report"},
    {u"Report_File", &TFileInfoModuleStrings::Report_File, u"File:"},
    {u"Report_GeneralInfo", &TFileInfoModuleStrings::Report_GeneralInfo, u"GENERAL INFO"},
    {u"Report_FirstAudioStream", &TFileInfoModuleStrings::Report_FirstAudioStream, u"FIRST AUDIO STREAM"},
    {u"Report_AudioStream", &TFileInfoModuleStrings::Report_AudioStream, u"AUDIO STREAM"},
    {u"Report_DataStreams", &TFileInfoModuleStrings::Report_DataStreams, u"DATA STREAMS:"},
    {u"Report_DataStream", &TFileInfoModuleStrings::Report_DataStream, u"DATA STREAM"},
    {u"actCopy", &TFileInfoModuleStrings::actCopy, u"Copy to the Clipboard"},
    {u"btnCopy", &TFileInfoModuleStrings::btnCopy, u"Copy"},
    {u"tabBasicInfo", &TFileInfoModuleStrings::tabBasicInfo, u"Basic info"},
    {u"tabDetailedInfo", &TFileInfoModuleStrings::tabDetailedInfo, u"Detailed info"},
};

// Each row has an English text and is read from the file under its own key, so after SetEN and
// LoadFromFile no text of this record is left over from an earlier language.
const TField<TOptionsModuleStrings> OptionsFields[] = {
    {u"Caption", &TOptionsModuleStrings::Caption, u"Options"},
    {u"gbShortcuts", &TOptionsModuleStrings::gbShortcuts, u"Shortcuts"},
    {u"chShortcutDesktop", &TOptionsModuleStrings::chShortcutDesktop, u"On the Desktop"},
    {u"chShortcutStartMenu", &TOptionsModuleStrings::chShortcutStartMenu, u"In the Start Menu"},
    {u"gbLanguage", &TOptionsModuleStrings::gbLanguage, u"Language"},
    {u"lblVisualStyle", &TOptionsModuleStrings::lblVisualStyle, u"Visual style:"},
    {u"pnFileList", &TOptionsModuleStrings::pnFileList, u"File list"},
    {u"lblFileListFontName", &TOptionsModuleStrings::lblFileListFontName, u"Font name:"},
    {u"lblFileListFontSize", &TOptionsModuleStrings::lblFileListFontSize, u"Font size:"},
    {u"lblFileListRowHeight", &TOptionsModuleStrings::lblFileListRowHeight, u"Row height:"},
    {u"chFileListAllowRowMoving", &TOptionsModuleStrings::chFileListAllowRowMoving, u"Allow row moving"},
    {u"chFileListAllowColumnMoving", &TOptionsModuleStrings::chFileListAllowColumnMoving, u"Allow column moving"},
    {u"chFileListGridLines", &TOptionsModuleStrings::chFileListGridLines, u"Show grid lines"},
    {u"chFileListFooter", &TOptionsModuleStrings::chFileListFooter, u"Show table footer"},
    {u"chFileListRowIndicator", &TOptionsModuleStrings::chFileListRowIndicator, u"Show selected row indicator"},
    {u"chFileListIconClickOpen", &TOptionsModuleStrings::chFileListIconClickOpen, u"Open file after click on the icon"},
    {u"btnCreateShortcutOnDesktop", &TOptionsModuleStrings::btnCreateShortcutOnDesktop, u"Create shortcut on the Desktop"},
    {u"lblFileAnalysis", &TOptionsModuleStrings::lblFileAnalysis, u"File analysis:"},
    {u"FileAnalysis_Full", &TOptionsModuleStrings::FileAnalysis_Full, u"Full"},
    {u"FileAnalysis_Quick", &TOptionsModuleStrings::FileAnalysis_Quick, u"Quick"},
    {u"FileAnalysis_None", &TOptionsModuleStrings::FileAnalysis_None, u"None"},
    {u"chSplitChapters", &TOptionsModuleStrings::chSplitChapters, u"Split files by chapters"},
};

// Some English texts repeat under separate keys: Conversion_Speed and lblSpeed are both "Speed:".
// The rows fill separate members, so translating one leaves the other in English until the file
// supplies its key as well.
const TField<TProgressModuleStrings> ProgressFields[] = {
    {u"Caption", &TProgressModuleStrings::Caption, u"Conversion"},
    {u"lblEncoderOutput", &TProgressModuleStrings::lblEncoderOutput, u"Encoder output:"},
    {u"lblStatus", &TProgressModuleStrings::lblStatus, u"Status:"},
    {u"lblInputFile", &TProgressModuleStrings::lblInputFile, u"Input file:"},
    {u"lblOutputFile", &TProgressModuleStrings::lblOutputFile, u"Output file:"},
    {u"lblProgress", &TProgressModuleStrings::lblProgress, u"Progress:"},
    {u"btnAbort", &TProgressModuleStrings::btnAbort, u"Abort"},
    {u"chHideEncoderOutput", &TProgressModuleStrings::chHideEncoderOutput, u"Don't show encoder output"},
    {u"ConvertingFile", &TProgressModuleStrings::ConvertingFile, u"Converting file:"},
    {u"Conversion_Pass", &TProgressModuleStrings::Conversion_Pass, u"pass"},
    {u"Conversion_Speed", &TProgressModuleStrings::Conversion_Speed, u"Speed:"},
    {u"Conversion_FramesPerSecond", &TProgressModuleStrings::Conversion_FramesPerSecond, u"frames/sec"},
    {u"Conversion_Frame", &TProgressModuleStrings::Conversion_Frame, u"Frame:"},
    {u"Conversion_Complete", &TProgressModuleStrings::Conversion_Complete, u"Complete:"},
    {u"chCloseAfterConversion", &TProgressModuleStrings::chCloseAfterConversion, u"Close after conversion"},
    {u"lblTime", &TProgressModuleStrings::lblTime, u"Time:"},
    {u"lblSize", &TProgressModuleStrings::lblSize, u"Size:"},
    {u"lblBitrate", &TProgressModuleStrings::lblBitrate, u"Bitrate:"},
    {u"lblSpeed", &TProgressModuleStrings::lblSpeed, u"Speed:"},
};

const TField<TAboutModuleStrings> AboutFields[] = {
    {u"Caption", &TAboutModuleStrings::Caption, u"About"},
    {u"Donation", &TAboutModuleStrings::Donation, u"DONATION"},
    {u"Version", &TAboutModuleStrings::Version, u"Version"},
    {u"FreeSoftware", &TAboutModuleStrings::FreeSoftware, u"Free software"},
    {u"Authors", &TAboutModuleStrings::Authors, u"The Tunewright developers"},
    {u"OtherProjects", &TAboutModuleStrings::OtherProjects, u"Other open source projects used in the program"},
};

// A language file supplies only Caption here. FileKey gives no key for actClose in this section,
// and LoadFromFile fills that member from Errors.actClose, so the English text in the row lasts
// only until a file is loaded.
const TField<TToolsInfoModuleStrings> ToolsInfoFields[] = {
    {u"Caption", &TToolsInfoModuleStrings::Caption, u"Tools info"},
    {u"actClose", &TToolsInfoModuleStrings::actClose, u"Close"},
};

// colActive has no English text, so SetEN leaves it alone and a text loaded from one language file
// survives a switch to English or to a file without the key. FileKey makes no exception for this
// section, so all its keys can come from the file.
const TField<TDirectoryListModuleStrings> DirectoryListFields[] = {
    {u"Caption", &TDirectoryListModuleStrings::Caption, u"Directories"},
    {u"actAddNewRow", &TDirectoryListModuleStrings::actAddNewRow, u"Add new row"},
    {u"actAddNewFolder", &TDirectoryListModuleStrings::actAddNewFolder, u"Add new folder..."},
    {u"actRemoveSelected", &TDirectoryListModuleStrings::actRemoveSelected, u"Remove selected rows"},
    {u"actLoadList", &TDirectoryListModuleStrings::actLoadList, u"Load directory list..."},
    {u"actSaveList", &TDirectoryListModuleStrings::actSaveList, u"Save directory list..."},
    {u"actSelectAll", &TDirectoryListModuleStrings::actSelectAll, u"Select all rows"},
    {u"actUnselectAll", &TDirectoryListModuleStrings::actUnselectAll, u"Unselect all rows"},
    {u"actOk", &TDirectoryListModuleStrings::actOk, u"OK"},
    {u"actCancel", &TDirectoryListModuleStrings::actCancel, u"Cancel"},
    {u"colNo", &TDirectoryListModuleStrings::colNo, u"No"},
    {u"colActive", &TDirectoryListModuleStrings::colActive, nullptr},
    {u"colDirectory", &TDirectoryListModuleStrings::colDirectory, u"Directory"},
    {u"lblDragInfo", &TDirectoryListModuleStrings::lblDragInfo, u"You can drop folders from the file manager"},
};

// Some of these texts, such as NoUpdates, hold a written line break and show as two lines only
// after FormatLangStr. As in ToolsInfo, actClose is not read from this section.
const TField<TCheckUpdateModuleStrings> CheckUpdateFields[] = {
    {u"Caption", &TCheckUpdateModuleStrings::Caption, u"Check for updates"},
    {u"actClose", &TCheckUpdateModuleStrings::actClose, u"Close"},
    {u"lblUserVersion", &TCheckUpdateModuleStrings::lblUserVersion, u"Your version:"},
    {u"lblLatestVersion", &TCheckUpdateModuleStrings::lblLatestVersion, u"The latest version:"},
    {u"CheckNow", &TCheckUpdateModuleStrings::CheckNow, u"Check now"},
    {u"NoUpdates", &TCheckUpdateModuleStrings::NoUpdates, u"No updates available.\\nYou have the latest version."},
    {u"UpdatesAvailable", &TCheckUpdateModuleStrings::UpdatesAvailable, u"A new version is available."},
    {u"CheckingUpdates", &TCheckUpdateModuleStrings::CheckingUpdates, u"Checking available updates.\\nPlease wait..."},
    {u"ConnectionFailed", &TCheckUpdateModuleStrings::ConnectionFailed, u"Can not connect to the server.\\nPlease try again in a few minutes."},
    {u"GoToDownloadPage", &TCheckUpdateModuleStrings::GoToDownloadPage, u"Go to the download page..."},
    {u"btnDownload", &TCheckUpdateModuleStrings::btnDownload, u"Download..."},
    {u"CannotCheck", &TCheckUpdateModuleStrings::CannotCheck, u"Unable to retrieve version information.\\nPlease try again in a few minutes."},
};
// clang-format on

// A language file in memory: sections and keys without regard to case, the last of repeated keys.
class TLangFile {
public:
    // Parses line by line with the current section as its state: a header switches the target and
    // the key lines after it go there. Lines that fit neither form are passed over without an
    // error. Section names and keys are stored in lower case, which Find relies on.
    explicit TLangFile(const String& Text) {
        // Points into FSections. Adding a section can move the inner tables of a QHash, but the
        // only line that adds one also sets this pointer anew, so it stays valid for the key lines
        // that follow. Adding sections anywhere else in the loop would break this.
        QHash<String, String>* section = nullptr;
        // The copy is needed since replace changes the string in place. CR LF is reduced first and
        // so counts as one line end; a lone CR then becomes LF too, and split has a single
        // character to look for.
        const String text =
            String(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        for (const String& raw : text.split(u'\n')) {
            const String line = rtl::Trim(raw);
            // Only the first character of the trimmed line is tested, so a semicolon inside a
            // value is kept: "Ready=a;b" gives a;b.
            if (line.isEmpty() || line.startsWith(u';')) continue;
            if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
                // "[ MAIN ]" has 8 characters: mid(1, 6) gives " MAIN ", which becomes "main".
                // When a section appears twice, operator[] returns the table already there, so the
                // keys of both parts are merged.
                section = &FSections[rtl::Trim(line.mid(1, line.size() - 2)).toLower()];
                continue;
            }
            // The first '=' separates key and value and later ones belong to the value:
            // "Report_File=a=b" is stored as a=b.
            const int eq = line.indexOf(u'=');
            // "Yes=" passes this test, with eq at 3, and is stored with an empty value, replacing
            // an earlier "Yes=Oui" as well. It is ReadRecord that takes an empty value as no
            // translation.
            if (!section || eq < 0) continue; // before any section, or a key without a value
            (*section)[rtl::Trim(line.left(eq)).toLower()] = rtl::Trim(line.mid(eq + 1));
        }
    }

    // True for a key that is present, even if its value is empty. On false Value keeps what it
    // held, so a caller that wants an empty text for a missing key has to start with one.
    bool Find(const String& Section, const String& Key, String& Value) const {
        const auto s = FSections.constFind(Section.toLower());
        if (s == FSections.constEnd()) return false;
        const auto k = s->constFind(Key.toLower());
        if (k == s->constEnd()) return false;
        Value = *k;
        return true;
    }

private:
    // Section name to its keys and values, both kinds of name in lower case. A section without
    // keys still has an entry.
    QHash<String, QHash<String, String>> FSections;
};

// Sets each member whose row has an English text. N is deduced from the table, so the loop follows
// when rows are added, and record and table must agree on R or the call does not compile.
template <class R, size_t N> void SetRecordEN(R& Record, const TField<R> (&Fields)[N]) {
    for (const auto& f : Fields)
        if (f.English) Record.*(f.Member) = QString::fromUtf16(f.English);
}

// The key a field is read from; empty for texts the file never supplies.
String FileKey(const char16_t* Section, const char16_t* Key) {
    // Section comes from the literals in LoadFromFile and is compared here with its case. If one
    // were respelled, say "Main" for "MAIN", Find would still succeed but the exceptions below
    // would no longer apply.
    const String section = QString::fromUtf16(Section), key = QString::fromUtf16(Key);
    if (section == QStringLiteral("MAIN")) {
        // An empty result makes ReadRecord skip the field even if the file has such a key. UAuto
        // therefore keeps "AUTO" whichever file is loaded, and the other two keep what they hold,
        // having no English text either.
        if (key == QStringLiteral("UAuto") || key == QStringLiteral("gbOutputDir") ||
            key == QStringLiteral("rbOutDirIsInDir"))
            return {};
        // Table key and file key differ for this text and the next: chKeepDates is looked up as
        // chKeepFileDates, so a file line "chKeepDates=..." has no effect.
        if (key == QStringLiteral("chKeepDates")) return QStringLiteral("chKeepFileDates");
        if (key == QStringLiteral("KeepDates")) return QStringLiteral("KeepFileDates");
    }
    // Errors and FileInfo still read actClose under their own sections. Only these two skip it,
    // because LoadFromFile sets both members from Errors.actClose afterwards.
    if (key == QStringLiteral("actClose") &&
        (section == QStringLiteral("ToolsInfo") || section == QStringLiteral("CheckUpdate")))
        return {};
    return key;
}

// Lays one section of the file over Record, a table row at a time. The loop runs over the table
// and not over the file, so keys without a row are ignored and a missing section leaves Record as
// it was.
template <class R, size_t N>
void ReadRecord(const TLangFile& File, const char16_t* Section, R& Record, const TField<R> (&Fields)[N]) {
    // A key the file leaves empty keeps the text it has (the built-in English one after SetEN): an empty
    // menu item or label would leave the user nothing to read.
    for (const auto& f : Fields) {
        const String key = FileKey(Section, f.Key);
        String value;
        // The order of the tests matters: Find fills value, so isEmpty means something only after
        // it. With "Abort=" in the file Find succeeds, the value is empty and the member keeps its
        // text. A language file can thus replace a text but not blank it out.
        if (!key.isEmpty() && File.Find(QString::fromUtf16(Section), key, value) && !value.isEmpty())
            Record.*(f.Member) = value;
    }
}

// Hands Proc a reference to the member itself, so an assignment in the callback changes the
// record. The key is the table's and not FileKey's: a callback sees chKeepDates where the file
// says chKeepFileDates, and it also gets fields such as UAuto that a file does not supply.
template <class R, size_t N>
void EachText(const char16_t* Section, R& Record, const TField<R> (&Fields)[N],
              const std::function<void(const String&, const String&, String&)>& Proc) {
    const String section = QString::fromUtf16(Section);
    for (const auto& f : Fields) Proc(section, QString::fromUtf16(f.Key), Record.*(f.Member));
}

} // namespace

// A new object has its English texts at once, so it can be used before, or without, a language
// file.
TAppStrings::TAppStrings() {
    SetEN();
}

// Puts back the English texts of all nine records. Call it before LoadFromFile when the language
// changes: loading only overlays, so without it a key missing in the second file would still show
// the first file's translation. The three rows with a null English text are not touched.
void TAppStrings::SetEN() {
    SetRecordEN(Main, MainFields);
    SetRecordEN(Errors, ErrorsFields);
    SetRecordEN(FileInfo, FileInfoFields);
    SetRecordEN(Options, OptionsFields);
    SetRecordEN(Progress, ProgressFields);
    SetRecordEN(About, AboutFields);
    SetRecordEN(ToolsInfo, ToolsInfoFields);
    SetRecordEN(DirectoryList, DirectoryListFields);
    SetRecordEN(CheckUpdate, CheckUpdateFields);
    // LanguageName stands in no table, so SetEN, LoadFromFile and ForEachText each have to handle
    // it apart from the records.
    LanguageName = QStringLiteral("English");
}

namespace {

// The whole file, by its name's bytes (a program folder that is not UTF-8 holds the languages too);
// EFOpenError naming it when it cannot be read.
rtl::TBytes ReadWholeFile(const String& fName) {
    // Asks that others do not write while the file is open, so that the size taken next still fits
    // the content read.
    rtl::TFileStream file(fName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    // A negative size counts as 0, because converted to size_t it would ask for a huge buffer.
    rtl::TBytes bytes(size_t(std::max<int64_t>(file.Size(), 0)));
    // Cuts the buffer to the number of bytes read. Otherwise a read shorter than the size would
    // leave zero bytes at the end, which would be decoded as text.
    bytes.resize(size_t(file.Read(bytes.data(), int64_t(bytes.size()))));
    return bytes;
}

} // namespace

// Lays the texts of one language file over those the object holds, and changes nothing when the
// file does not exist. For a file that exists but cannot be opened, the exception from
// ReadWholeFile reaches the caller.
void TAppStrings::LoadFromFile(const String& fName) {
    // The language file name is empty until a language is chosen, so the folder itself can arrive here.
    if (!rtl::FileExists(fName)) return;
    // The file is read, decoded and parsed in full before the first member changes, so an
    // exception here leaves the previous language complete.
    const TLangFile lang(rtl::DecodeText(ReadWholeFile(fName)));

    // Cleared first since Find leaves its argument alone when the key is missing: a file without
    // LangName_InEnglish must not go under the name of the language before it. The name is then
    // empty.
    LanguageName.clear();
    lang.Find(QStringLiteral("INFO"), QStringLiteral("LangName_InEnglish"), LanguageName);
    ReadRecord(lang, u"MAIN", Main, MainFields);
    // Has to come before the two copies of Errors.actClose below, which would otherwise pass on
    // the text from before this load.
    ReadRecord(lang, u"Errors", Errors, ErrorsFields);
    ReadRecord(lang, u"FileInfo", FileInfo, FileInfoFields);
    ReadRecord(lang, u"Options", Options, OptionsFields);
    ReadRecord(lang, u"About", About, AboutFields);
    ReadRecord(lang, u"Progress", Progress, ProgressFields);
    ReadRecord(lang, u"ToolsInfo", ToolsInfo, ToolsInfoFields);
    // Copied whether or not the file translates it: without an actClose key in Errors this is the
    // text Errors already had, "Close" after SetEN. A later change to Errors.actClose, for
    // instance by a ForEachText callback, does not reach the copy.
    ToolsInfo.actClose = Errors.actClose;
    ReadRecord(lang, u"DirectoryList", DirectoryList, DirectoryListFields);
    ReadRecord(lang, u"CheckUpdate", CheckUpdate, CheckUpdateFields);
    // With "actClose=Fermer" under [Errors], the member ends as Fermer in Errors, ToolsInfo and
    // CheckUpdate, while FileInfo.actClose needs its own line under [FileInfo].
    CheckUpdate.actClose = Errors.actClose;
}

// Looks up a single value without touching any TAppStrings, for instance LangName_InEnglish under
// INFO. The key is used as given, without FileKey, so it must be the name written in the file.
// Each call reads and parses the whole file, which counts when several keys are wanted from it.
String ReadLanguageFileValue(const String& fName, const String& Section, const String& Key) {
    if (!rtl::FileExists(fName)) return String();
    // Stays empty when the file is unreadable or lacks the section or key, so the caller cannot
    // tell these cases from a key with an empty value.
    String value;
    try {
        TLangFile(rtl::DecodeText(ReadWholeFile(fName))).Find(Section, Key, value);
    } catch (const std::exception&) {
        // a file that cannot be read names no language
    }
    return value;
}

// Visits the texts in the order of the tables, with the language name last. Proc must hold a
// function: an empty std::function throws std::bad_function_call at the first text. The object has
// to stay alive during the visit, since Proc works on references to its members.
void TAppStrings::ForEachText(const std::function<void(const String&, const String&, String&)>& Proc) {
    EachText(u"MAIN", Main, MainFields, Proc);
    EachText(u"Errors", Errors, ErrorsFields, Proc);
    EachText(u"FileInfo", FileInfo, FileInfoFields, Proc);
    EachText(u"Options", Options, OptionsFields, Proc);
    EachText(u"Progress", Progress, ProgressFields, Proc);
    EachText(u"About", About, AboutFields, Proc);
    EachText(u"ToolsInfo", ToolsInfo, ToolsInfoFields, Proc);
    EachText(u"DirectoryList", DirectoryList, DirectoryListFields, Proc);
    EachText(u"CheckUpdate", CheckUpdate, CheckUpdateFields, Proc);
    // The same section and key LoadFromFile reads the name from, so a callback that collects the
    // texts by section and key gets the name under the place where a file holds it.
    Proc(QStringLiteral("INFO"), QStringLiteral("LangName_InEnglish"), LanguageName);
}

// Turns a stored text into one for display: escapes first, then up to two arguments put in by
// position. A translation cannot swap them: in TimeRangeStartsAfterEnd the first %s takes Arg1 as
// the start and the second takes Arg2 as the file's end, however the sentence is built. Text
// itself is not changed.
String FormatLangStr(const String& Text, const String& Arg1, const String& Arg2) {
    String s = Text;
    // Done before the arguments go in, so that a file name holding a backslash followed by n or t
    // is shown as it is.
    s.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    int p = s.indexOf(QStringLiteral("%s"));
    // The 2 is the length of %s, and only the first marker is replaced. CannotDeleteFile with Arg1
    // "x.mp3" becomes its sentence, two line ends and x.mp3. A text without a marker gives p = -1
    // and Arg1 goes unused.
    if (p >= 0) s.replace(p, 2, Arg1);
    p = s.indexOf(QStringLiteral("%s"));
    // Arg2 goes in only if a marker is found. A text with three of them keeps one in the output.
    if (p >= 0) s.replace(p, 2, Arg2);
    return s;
}

} // namespace shell
