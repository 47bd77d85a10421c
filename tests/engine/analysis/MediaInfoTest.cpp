// The analysis library's binding and report, against fake libraries whose answers each test writes.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <locale.h>

#include <QFileInfo>

#include <array>
#include <cstdio>
#include <chrono>
#include <thread>

#include "app/engine/MediaInfoDll.h"
#include "app/engine/MediaInfoReport.h"
#include "app/engine/MediaInfoSnapshots.h"
#include "rtl/Files.h"
#include "tests/support/TempDir.h"

namespace {

using engine::TVideoFileInfo;

// The build passes each path in as a string literal. The first fake binds completely, the second
// is refused as a whole, and the third loads with its MediaInfoA_ slots left null.
const QString FullLib = QStringLiteral(TW_FAKE_MEDIAINFO_FULL);
const QString NoGetLib = QStringLiteral(TW_FAKE_MEDIAINFO_NOGET);
const QString NoAnsiLib = QStringLiteral(TW_FAKE_MEDIAINFO_NOANSI);

// Filled by position from the fake's array of six ints, so the order of the fields is part of the
// contract: closes come before opens.
struct TCalls {
    int News = 0, Deletes = 0, Closes = 0, Opens = 0, Options = 0, Gets = 0;
};

// Every test starts and ends with no library bound: the binding keeps the first one it loads. The store
// of readings is off, so that each reading opens the file, unless a test turns it on.
class FakeLibrary : public ::testing::Test {
protected:
    // The limit is read before it is set to 0, because TearDown and KeptReadings both need the
    // value the store started with.
    void SetUp() override {
        engine::UnloadMediaInfoLib();
        engine::ForgetMediaInfoSnapshots();
        DefaultLimit = engine::MediaInfoSnapshotLimit();
        engine::SetMediaInfoSnapshotLimit(0);
    }
    // Binding, kept readings and limit are process-wide, so whatever a test leaves behind would
    // reach the next one in the same run.
    void TearDown() override {
        engine::UnloadMediaInfoLib();
        engine::ForgetMediaInfoSnapshots();
        engine::SetMediaInfoSnapshotLimit(DefaultLimit);
    }
    size_t DefaultLimit = 0;

    // The calls the loaded fake has seen since the last look.
    static TCalls Calls() {
        using TStats = void (*)(int*);
        // The symbol is looked up in the library bound at this moment. If it is not found, the
        // array stays zeroed and every count reads 0, so a test that expects calls fails instead
        // of crashing.
        auto Stats = reinterpret_cast<TStats>(dlsym(engine::MediaInfoLibHandle, "FakeMediaInfo_Stats"));
        std::array<int, 6> C{};
        if (Stats) Stats(C.data());
        return {C[0], C[1], C[2], C[3], C[4], C[5]};
    }
    static QString LastOption() {
        using TLast = const char* (*)();
        // The text holds the handle the option was sent to, then a colon and the option itself, as
        // in null:Complete=0.
        auto Last = reinterpret_cast<TLast>(dlsym(engine::MediaInfoLibHandle, "FakeMediaInfo_LastOption"));
        return Last ? QString::fromUtf8(Last()) : QString();
    }

    // A "media file" holding the fake's answers.
    QString Answers(const QString& Text, const QString& Name = QStringLiteral("clip.mkv")) {
        // Each answer is a line of stream kind, stream index and parameter, then the value:
        // 2|0|SamplingRate=48000 answers for the first audio stream. Kind 0 is the container, 1
        // video, 2 audio and 6 the menu. A line inform= gives the whole report, and a line
        // unopenable makes the open fail. With the default name, a second call in the same test
        // overwrites the first file.
        return Dir.Write(Name, Text.toUtf8());
    }

    // Reads the answers through the fake library into a record.
    TVideoFileInfo Read(const QString& Text, TVideoFileInfo Info = {}) {
        // The record is passed by value and filled on top of what it already holds, so a test can
        // start from the encoder's values and see which of them survive.
        engine::ReadMediaInfo(Answers(Text), FullLib, Info);
        return Info;
    }

    testing_support::TempDir Dir;
};

TEST_F(FakeLibrary, BindsAllTwentyExports) {
    ASSERT_TRUE(engine::LoadMediaInfoLib(FullLib));
    const auto& L = engine::MediaInfoLib;
    // The first ten slots are typed function pointers and need a cast to be compared as addresses;
    // the MediaInfoA_ ones are plain pointers already.
    const void* Slots[] = {reinterpret_cast<void*>(L.MediaInfo_New),
                           reinterpret_cast<void*>(L.MediaInfo_Delete),
                           reinterpret_cast<void*>(L.MediaInfo_Open),
                           reinterpret_cast<void*>(L.MediaInfo_Close),
                           reinterpret_cast<void*>(L.MediaInfo_Inform),
                           reinterpret_cast<void*>(L.MediaInfo_GetI),
                           reinterpret_cast<void*>(L.MediaInfo_Get),
                           reinterpret_cast<void*>(L.MediaInfo_Option),
                           reinterpret_cast<void*>(L.MediaInfo_State_Get),
                           reinterpret_cast<void*>(L.MediaInfo_Count_Get),
                           L.MediaInfoA_New,
                           L.MediaInfoA_Delete,
                           L.MediaInfoA_Open,
                           L.MediaInfoA_Close,
                           L.MediaInfoA_Inform,
                           L.MediaInfoA_GetI,
                           L.MediaInfoA_Get,
                           L.MediaInfoA_Option,
                           L.MediaInfoA_State_Get,
                           L.MediaInfoA_Count_Get};
    for (const void* Slot : Slots) EXPECT_NE(Slot, nullptr);
    void* Slot = nullptr;
    EXPECT_TRUE(engine::BindProcAddress("MediaInfo_Get", Slot));
    EXPECT_EQ(Slot, reinterpret_cast<void*>(L.MediaInfo_Get));
    // Slot still holds the address from the successful lookup above, so the null checked next
    // shows that a failed lookup clears the slot and does not leave the old address in it.
    EXPECT_FALSE(engine::BindProcAddress("MediaInfo_NoSuchExport", Slot));
    EXPECT_EQ(Slot, nullptr);
}

// No handle (the library could not make one) is never passed on: the library would dereference it.
TEST_F(FakeLibrary, CallsWithoutAHandleNeverReachTheLibrary) {
    ASSERT_TRUE(engine::LoadMediaInfoLib(FullLib));
    const QString File = Answers(QStringLiteral("0|0|StreamCount=1\n"));
    EXPECT_EQ(engine::MediaInfoOpen(nullptr, File), 0u);
    EXPECT_EQ(engine::MediaInfoInform(nullptr), QString());
    EXPECT_EQ(engine::MediaInfoGet(nullptr, 0, 0, QStringLiteral("StreamCount")), QString());
    engine::MediaInfoClose(nullptr);
    engine::MediaInfoDelete(nullptr);
    const TCalls C = Calls();
    // The counters do not go below zero, so a sum of 0 means that each of the four is 0.
    EXPECT_EQ(C.Opens + C.Gets + C.Closes + C.Deletes, 0);
}

// The MediaInfoA_ exports are optional: their slots stay null and loading still succeeds, as the
// analysis gets its answers through the MediaInfo_ set.
TEST_F(FakeLibrary, LibraryWithoutTheUnusedExportsStillServes) {
    ASSERT_TRUE(engine::LoadMediaInfoLib(NoAnsiLib));
    EXPECT_EQ(engine::MediaInfoLib.MediaInfoA_Get, nullptr);
    EXPECT_NE(engine::MediaInfoLib.MediaInfo_Get, nullptr);
    TVideoFileInfo Info;
    engine::ReadMediaInfo(Answers(QStringLiteral("0|0|StreamCount=1\n0|0|Format=WebM\n")), NoAnsiLib, Info);
    EXPECT_EQ(Info.Format, QStringLiteral("WebM"));
}

// Loading is all or nothing. With MediaInfo_Get absent, the handle and the MediaInfo_New slot are
// null afterwards as well, so no caller meets a half-bound library.
TEST_F(FakeLibrary, LibraryMissingACalledExportCountsAsNotLoaded) {
    EXPECT_FALSE(engine::LoadMediaInfoLib(NoGetLib));
    EXPECT_EQ(engine::MediaInfoLibHandle, nullptr);
    EXPECT_EQ(engine::MediaInfoLib.MediaInfo_New, nullptr);

    TVideoFileInfo Info;
    // A value set beforehand shows that a reading without a library leaves the record alone and
    // does not blank it.
    Info.Format = QStringLiteral("from the encoder");
    engine::ReadMediaInfo(Answers(QStringLiteral("0|0|StreamCount=1\n0|0|Format=WebM\n")), NoGetLib, Info);
    EXPECT_EQ(Info.Format, QStringLiteral("from the encoder"));
    // The next call tries again, and a good library then loads.
    EXPECT_TRUE(engine::LoadMediaInfoLib(FullLib));
}

// A file with the right name but the wrong content, a path where nothing exists and no path at all
// end alike: false, and no handle.
TEST_F(FakeLibrary, FileThatIsNoLibraryFailsToLoad) {
    EXPECT_FALSE(engine::LoadMediaInfoLib(Dir.Write(QStringLiteral("libmediainfo.so.0"), "not a library\n")));
    EXPECT_FALSE(engine::LoadMediaInfoLib(Dir.QFile(QStringLiteral("missing.so"))));
    EXPECT_FALSE(engine::LoadMediaInfoLib(QString()));
    EXPECT_EQ(engine::MediaInfoLibHandle, nullptr);
}

// Once a library is bound, the path of a later load is ignored. The second path is one that cannot
// load by itself, so the true result can only come from the binding already in place.
TEST_F(FakeLibrary, FirstLoadedLibraryServesLaterPaths) {
    ASSERT_TRUE(engine::LoadMediaInfoLib(FullLib));
    void* const Handle = engine::MediaInfoLibHandle;
    EXPECT_TRUE(engine::LoadMediaInfoLib(NoGetLib));
    EXPECT_EQ(engine::MediaInfoLibHandle, Handle);
    EXPECT_NE(engine::MediaInfoLib.MediaInfo_Get, nullptr);
}

// A refused open is still followed by one close and one delete, so the handle is not leaked. No
// option is set on this path, and neither the report nor the format the file would have answered
// reaches the record.
TEST_F(FakeLibrary, FailedOpenLeavesTheRecordAndReleasesTheHandle) {
    TVideoFileInfo Info;
    Info.Format = QStringLiteral("kept");
    Info.NumberOfDataStreams = 0;
    Info = Read(QStringLiteral("unopenable\n0|0|StreamCount=1\n0|0|Format=WebM\n"), Info);
    EXPECT_EQ(Info.Format, QStringLiteral("kept"));
    EXPECT_TRUE(Info.MediaInfoFull.isEmpty());
    // Reading the counters also restarts them, so the check at the end of this test sees only the
    // calls made after this point.
    const TCalls C = Calls();
    EXPECT_EQ(C.News, 1);
    EXPECT_EQ(C.Opens, 1);
    EXPECT_EQ(C.Closes, 1);
    EXPECT_EQ(C.Deletes, 1);
    EXPECT_EQ(C.Options, 0);

    // A name that is not UTF-8 is opened by its bytes before the library sees it: none there, none opened.
    const engine::TMediaInfoHandle Handle = engine::MediaInfoNew();
    QString As;
    // The byte E9 followed by a dot is not valid UTF-8. The name has to survive the trip through a
    // QString and come back as the same bytes for the file to be looked for at all.
    EXPECT_EQ(engine::MediaInfoOpen(Handle, rtl::FromNative(QFile::encodeName(Dir.QPath()) + "/gone\xE9.mkv"), &As), 0u);
    EXPECT_TRUE(As.isEmpty());
    engine::MediaInfoDelete(Handle);
    EXPECT_EQ(Calls().Opens, 0); // the library was handed nothing
}

TEST_F(FakeLibrary, EveryAnalysedFileDeletesItsHandle) {
    // The same path is read three times. With the store off, each pass makes a new handle, so the
    // three counts below must match one for one.
    for (int i = 0; i < 3; ++i) Read(QStringLiteral("0|0|StreamCount=1\n"));
    const TCalls C = Calls();
    EXPECT_EQ(C.News, 3);
    EXPECT_EQ(C.Closes, 3);
    EXPECT_EQ(C.Deletes, 3);
}

// A row's analysis lets the library read on a thread of its own while the run pauses: the record is the
// one read in place, and an analysis given up before its end (its encoder failed to start) still waits
// for the thread and gives the handle back.
TEST_F(FakeLibrary, ReadingOnAThreadGivesTheSameRecordAndAnAbandonedReadingEndsCleanly) {
    const QString File =
        Answers(QStringLiteral("inform=General\n0|0|StreamCount=1\n2|0|StreamCount=1\n"
                               "0|0|Format=WebM\n2|0|Format=Opus\n2|0|SamplingRate=48000\n"));
    TVideoFileInfo InPlace, OnThread;
    engine::ReadMediaInfo(File, FullLib, InPlace);
    // The last argument asks for the thread. Apply is what puts the result into the record, so the
    // caller's record is not touched before it.
    engine::TPendingMediaInfo(File, FullLib, true).Apply(OnThread);
    EXPECT_EQ(OnThread.MediaInfoFull, QStringLiteral("General"));
    EXPECT_EQ(OnThread.MediaInfoFull, InPlace.MediaInfoFull);
    EXPECT_EQ(OnThread.Format, QStringLiteral("WebM"));
    EXPECT_EQ(OnThread.AudioStreams[0].Codec, InPlace.AudioStreams[0].Codec);
    EXPECT_EQ(OnThread.AudioStreams[0].SamplingRate, 48000);
    { engine::TPendingMediaInfo Abandoned(File, FullLib, true); }
    // The counters can be read here because the abandoned object left its scope just above and
    // waited for its thread. The three opens are the reading in place, the one on the thread and
    // the abandoned one.
    const TCalls C = Calls();
    EXPECT_EQ(C.Opens, 3);
    EXPECT_EQ(C.Closes, 3);
    EXPECT_EQ(C.Deletes, 3);
}

// The file is checked before the library is: an empty or missing input costs no load. In the third
// reading the file is good and the library path is not, and the record stays empty there too.
TEST_F(FakeLibrary, EmptyOrMissingInputsAreNeverOpened) {
    TVideoFileInfo Info;
    engine::ReadMediaInfo(Dir.Write(QStringLiteral("empty.webm"), QByteArray()), FullLib, Info);
    engine::ReadMediaInfo(Dir.QFile(QStringLiteral("missing.webm")), FullLib, Info);
    EXPECT_EQ(engine::MediaInfoLibHandle, nullptr); // not even loaded
    engine::ReadMediaInfo(Answers(QStringLiteral("0|0|StreamCount=1\n")), Dir.QFile(QStringLiteral("no.so")),
                          Info);
    EXPECT_EQ(engine::MediaInfoLibHandle, nullptr);
    EXPECT_EQ(Info.NumberOfDataStreams, 0);
}

TEST_F(FakeLibrary, TextsCrossTheWideCharacterBoundaryIntact) {
    // A name and a report outside the basic plane: UTF-16 pairs in, 32-bit characters at the library,
    // which makes the name multibyte in the C library's LC_CTYPE: the "C" one of a program that never set
    // one here, so the name reaches it only under the UTF-8 one the binding picks for the call.
    const QString Name = QStringLiteral("Zo\u00eb \U0001F3B5 clip.mkv");
    // The test makes its own locale and sets it for this thread only, so the outcome does not hang
    // on what the environment or an earlier test chose for the process.
    const locale_t C = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(C, static_cast<locale_t>(nullptr));
    const locale_t Previous = uselocale(C);
    TVideoFileInfo Info;
    engine::ReadMediaInfo(
        Answers(QStringLiteral("inform=General\\nTitle : Zo\u00eb \U0001F3B5\n0|0|StreamCount=1\n"
                               "0|0|Format=Zo\u00eb \U0001F3B5\n"),
                Name),
        FullLib, Info);
    // The answer file holds a backslash and an n, which the fake turns into a line break, so the
    // report can have several lines while the file keeps one answer per line.
    EXPECT_EQ(Info.MediaInfoFull, QStringLiteral("General\nTitle : Zo\u00eb \U0001F3B5"));
    EXPECT_EQ(Info.Format, QStringLiteral("Zo\u00eb \U0001F3B5"));
    EXPECT_EQ(LastOption(), QStringLiteral("null:Complete=0")); // the option goes to no handle
    // The former locale goes back before the other is freed, since freeing a locale still in use
    // by a thread is undefined.
    uselocale(Previous);
    freelocale(C);
}

TEST_F(FakeLibrary, ReadsContainerVideoAndAudioValues) {
    // These are values the encoder's report may have set before the library is asked. The reading
    // has to add to them: the pixel format, the stream index and the audio codec name have no
    // answer below and must come out unchanged.
    TVideoFileInfo Before;
    Before.Duration = 10000;
    Before.VideoStreams[0].PixelFormat = QStringLiteral("yuv420p");
    Before.VideoStreams[0].StreamIndex = 3;
    Before.VideoStreams[1].Codec = QStringLiteral("h264");
    Before.AudioStreams[0].CodecFF = QStringLiteral("mp3");
    Before.AudioStreams[0].Exists = true;
    const TVideoFileInfo Info =
        Read(QStringLiteral("inform=General\n"
                            "0|0|StreamCount=1\n1|0|StreamCount=1\n2|0|StreamCount=2\n6|0|StreamCount=1\n"
                            "0|0|Format=Matroska\n0|0|OverallBitRate=1640000\n"
                            "0|0|Encoded_Library=Lavf59.27.100\n"
                            "1|0|Format=MPEG Video\n1|0|Format_Version=Version 2\n1|0|CodecID=V_MPEG2\n"
                            "1|0|Format_Profile=Main@Main\n1|0|BitRate=1500000\n1|0|Width=1280\n"
                            "1|0|Height=720\n1|0|DisplayAspectRatio=1.778\n"
                            "1|0|DisplayAspectRatio/String=16:9\n1|0|FrameRate=25.000\n"
                            "1|0|FrameCount=-1\n1|0|ScanType/String=Progressive\n"
                            "1|0|StreamSize=12884901888\n1|0|StreamSize/String=12.0 GiB (95%)\n"
                            "1|0|Encoded_Library/String=x264 core 164\n"
                            "2|0|Format=MPEG Audio\n2|0|Format_Version=Version 1\n2|0|CodecID/Hint=MP3\n"
                            "2|0|CodecID=A_MPEG/L3\n2|0|Duration=2016.000000\n"
                            "2|0|BitRate=128000 / 96000\n2|0|BitRate_Mode=VBR\n2|0|Channel(s)=2\n"
                            "2|0|Channel(s)/String=2 channels\n2|0|SamplingRate=44100\n"
                            "2|0|SamplingCount=88200\n2|0|Video_Delay=-5\n2|0|Language/String=English\n"
                            "2|0|StreamSize=3000000000\n2|0|StreamSize/String=2.79 GiB (4%)\n"
                            "2|0|Encoded_Library=LAME3.100\u015e\n"
                            "2|1|Format=AAC\n2|1|CodecID/Info=Advanced Audio Codec\n2|1|BitRate=127999\n"
                            "2|1|BitRate_Mode=CBR\n2|1|Channel(s)_Original=6\n2|1|Channel(s)=2\n"
                            "2|1|BitDepth=16\n2|1|Encoded_Library/String=Lavc\n"),
             Before);
    EXPECT_EQ(Info.MediaInfoFull, QStringLiteral("General"));
    EXPECT_EQ(Info.NumberOfVideoStreams, 1);
    EXPECT_EQ(Info.NumberOfAudioStreams, 2);
    // The container's own stream does not count: 1 video + 2 audio + 1 menu = 4.
    EXPECT_EQ(Info.NumberOfDataStreams, 4); // video, two audio, menu
    EXPECT_TRUE(Info.MenuExists);
    EXPECT_EQ(Info.Format, QStringLiteral("Matroska"));
    // Rates arrive in bits per second and are kept in thousands: 1640000 becomes 1640.
    EXPECT_EQ(Info.OverallBitrate, 1640);
    EXPECT_EQ(Info.EncodedApplication, QStringLiteral("Lavf59.27.100"));

    const auto& V = Info.VideoStreams[0];
    EXPECT_EQ(V.Codec, QStringLiteral("MPEG Video - Version 2"));
    EXPECT_EQ(V.CodecID, QStringLiteral("V_MPEG2"));
    EXPECT_EQ(V.Profile, QStringLiteral("Main@Main"));
    EXPECT_EQ(V.Bitrate, 1500);
    EXPECT_EQ(V.Width, 1280);
    EXPECT_EQ(V.Height, 720);
    EXPECT_DOUBLE_EQ(V.DAR, 1.778);
    EXPECT_EQ(V.DARStr, QStringLiteral("16:9"));
    EXPECT_DOUBLE_EQ(V.FPS, 25);
    // 10000 ms at 25 frames a second give 10 x 25 = 250. This needs both the duration already in
    // the record and the frame rate read from the library.
    EXPECT_EQ(V.Frames, 250u); // a negative count is worked out from the duration
    // No answer is given for this value, so it is the bit rate over the pixels shown per second:
    // 1280 x 720 x 25 = 23040000, and 1500000 / 23040000 is about 0.0651.
    EXPECT_NEAR(V.BitsPerPixel, 1500000.0 / 23040000.0, 1e-12);
    EXPECT_EQ(V.ScanType, QStringLiteral("Progressive"));
    EXPECT_EQ(V.StreamSize, 12884901888LL); // past 2 GiB
    // One text feeds two fields: 12.0 GiB (95%) gives the size with its unit shortened and, below,
    // the number 95.
    EXPECT_EQ(V.StreamSizeStr, QStringLiteral("12.0 GB"));
    EXPECT_EQ(V.StreamSizeInPercent, 95);
    EXPECT_EQ(V.EncodedLibrary, QStringLiteral("x264 core 164"));
    EXPECT_EQ(V.PixelFormat, QStringLiteral("yuv420p")); // the encoder's values stay
    EXPECT_EQ(V.StreamIndex, 3);
    EXPECT_EQ(Info.VideoStreams[1].Codec, QStringLiteral("h264")); // a slot past the library's count too

    const auto& A = Info.AudioStreams[0];
    EXPECT_EQ(A.Codec, QStringLiteral("MPEG Audio - Version 1 (MP3)"));
    EXPECT_EQ(A.CodecID, QStringLiteral("A_MPEG/L3"));
    EXPECT_EQ(A.DurationMs, 2016);
    EXPECT_DOUBLE_EQ(Info.Duration, 10000); // the report's duration stays
    // Two rates in one answer are averaged: (128000 + 96000) / 2 = 112000, kept as 112.
    EXPECT_EQ(A.Bitrate, 112);
    EXPECT_EQ(A.BitrateMode, QStringLiteral("VBR"));
    EXPECT_EQ(A.Channels, 2);
    EXPECT_EQ(A.ChannelsStr, QStringLiteral("2 channels"));
    EXPECT_EQ(A.SamplingRate, 44100);
    EXPECT_EQ(A.Frames, 88200u);
    EXPECT_EQ(A.VideoDelay, -5);
    EXPECT_EQ(A.Language, QStringLiteral("English"));
    EXPECT_EQ(A.StreamSize, 3000000000LL);
    EXPECT_EQ(A.StreamSizeStr, QStringLiteral("2.79 GB"));
    EXPECT_EQ(A.StreamSizeInPercent, 4);
    // The answer ends in a character outside ASCII, which is cut off before the name is stored.
    EXPECT_EQ(A.EncodedLibrary, QStringLiteral("LAME3.100"));
    EXPECT_EQ(A.CodecFF, QStringLiteral("mp3"));
    EXPECT_TRUE(A.Exists);

    const auto& B = Info.AudioStreams[1];
    EXPECT_EQ(B.Codec, QStringLiteral("AAC (Advanced Audio Codec)"));
    // Simply dropping the remainder would give 127, as 999 gives 0 in the table of audio rates
    // further down.
    EXPECT_EQ(B.Bitrate, 128); // 127999 at a constant rate
    EXPECT_EQ(B.Channels, 6);  // the original count wins
    EXPECT_EQ(B.BitsPerSample, 16);
    EXPECT_EQ(B.EncodedLibrary, QStringLiteral("Lavc"));
    // The library's count of audio streams does not set this flag; it keeps what the record came
    // with, here the default.
    EXPECT_FALSE(B.Exists);
}

// Without a duration in the record, that of the first audio stream stands in, both as a number and
// as text: 2016 ms becomes 00:00:02.016. The separate count of seconds is not derived from it and
// stays 0.
TEST_F(FakeLibrary, FirstAudioDurationFillsAnEmptyFileDuration) {
    const TVideoFileInfo Info = Read(QStringLiteral("2|0|StreamCount=1\n2|0|Duration=2016\n"));
    EXPECT_DOUBLE_EQ(Info.Duration, 2016);
    EXPECT_EQ(Info.DurationStr, QStringLiteral("00:00:02.016"));
    EXPECT_EQ(Info.Seconds, 0u);
    EXPECT_EQ(Info.Format, QString()); // no general stream count: no container values
}

// With one audio stream and no video, the container's rate is taken over the stream's own: 64000
// gives 64, although the stream itself answers 60000.
TEST_F(FakeLibrary, AudioOnlyFileTakesTheOverallBitrate) {
    TVideoFileInfo Info =
        Read(QStringLiteral("0|0|StreamCount=1\n2|0|StreamCount=1\n0|0|OverallBitRate=64000\n"
                            "2|0|BitRate=60000\n"));
    EXPECT_EQ(Info.NumberOfDataStreams, 1);
    EXPECT_EQ(Info.AudioStreams[0].Bitrate, 64);
}

TEST_F(FakeLibrary, CountsKeepTheLibraryNumbersBeyondTheSlots) {
    // The library may report more streams than the record has places for. Its counts are kept as
    // numbers, while details are stored only for streams that have a slot.
    QString Text = QStringLiteral("0|0|StreamCount=1\n1|0|StreamCount=12\n2|0|StreamCount=300\n");
    for (int i = 0; i < 12; ++i) Text += QStringLiteral("1|%1|Width=%2\n").arg(i).arg(100 + i);
    const TVideoFileInfo Info = Read(Text);
    EXPECT_EQ(Info.NumberOfVideoStreams, 12);
    // The audio count stops at 255. Cutting 300 down to eight bits would have left 44.
    EXPECT_EQ(Info.NumberOfAudioStreams, 255);
    // The total is built from the counts as the library gave them, 12 + 300 = 312, and not from
    // the audio count capped at 255.
    EXPECT_EQ(Info.NumberOfDataStreams, 312);
    EXPECT_EQ(Info.VideoStreams[9].Width, 109);
}

TEST_F(FakeLibrary, BitsPerPixelAnswerReplacesTheComputedValue) {
    // The rate and picture size alone would give about 0.0651. The library's own answer is used in
    // its place, and its comma is read as a decimal mark.
    const TVideoFileInfo Info =
        Read(QStringLiteral("1|0|StreamCount=1\n1|0|BitRate=1500000\n1|0|Width=1280\n"
                            "1|0|Height=720\n1|0|FrameRate=25\n1|0|Bits-(Pixel*Frame)=0,065\n"));
    EXPECT_DOUBLE_EQ(Info.VideoStreams[0].BitsPerPixel, 0.065);
}

// A listed file is read again by its conversion: while it is unchanged, from what the listing read.
class KeptReadings : public FakeLibrary {
protected:
    // The base class has just switched the store off, so the limit is put back after its SetUp and
    // not before. The library is loaded here so that Calls has something to ask before the first
    // reading.
    void SetUp() override {
        FakeLibrary::SetUp();
        engine::SetMediaInfoSnapshotLimit(DefaultLimit);
        ASSERT_TRUE(engine::LoadMediaInfoLib(FullLib));
        Calls(); // the module may outlive an unload: count from here
    }
    // Waits until any later change of the file would show in its identity (the clock has left the tick
    // of its last change).
    static void Settle(const QString& File) {
        engine::TFileIdentity Identity;
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // While the file's last change is too recent, a further write could carry the same time
        // stamp, so no identity is given. The deadline turns a file that does not settle into a
        // failure and not an endless wait.
        while (!engine::ReadSettledFileIdentity(File, Identity)) {
            ASSERT_LT(std::chrono::steady_clock::now(), Until) << "the file never settled";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static TVideoFileInfo Reading(const QString& File, TVideoFileInfo Info, bool OnThread) {
        // The same call serves both cases: it opens the file when no fitting reading is kept and
        // answers from the store when there is one. The tests tell the two apart only by the count
        // of opens.
        engine::TPendingMediaInfo(File, FullLib, OnThread).Apply(Info);
        return Info;
    }
    // A file the library reads video and audio from: a channel count only the second parameter gives,
    // a frame count worked out from the record's duration.
    const QString Answered = QStringLiteral(
        "inform=General\\nComplete name : clip\n"
        "0|0|StreamCount=1\n1|0|StreamCount=1\n2|0|StreamCount=1\n6|0|StreamCount=1\n"
        "0|0|Format=Matroska\n0|0|Format/Info=Container\n0|0|OverallBitRate=1640000\n"
        "0|0|Encoded_Library=Lavf59.27.100\n"
        "1|0|Format=AVC\n1|0|CodecID=V_MPEG4/ISO/AVC\n1|0|BitRate=1500000\n1|0|Width=1280\n1|0|Height=720\n"
        "1|0|DisplayAspectRatio=1.778\n1|0|FrameRate=25.000\n1|0|FrameCount=-1\n"
        "1|0|StreamSize/String=1.20 MiB (45%)\n"
        "2|0|Format=AAC\n2|0|CodecID/Info=Advanced Audio Codec\n2|0|Duration=2016\n2|0|BitRate=1000\n"
        "2|0|Channel(s)=2\n2|0|SamplingRate=48000\n2|0|Encoded_Library/String=Lavc\n");
};

// The record as the encoder's report leaves it before the library is read.
TVideoFileInfo FromEncoder() {
    TVideoFileInfo Info;
    // The frame count in the answers is -1, so this duration decides it: 10 s at 25 frames a
    // second give 250.
    Info.Duration = 10000;
    Info.DurationStr = QStringLiteral("00:00:10.000");
    Info.VideoStreams[0].PixelFormat = QStringLiteral("yuv420p");
    Info.AudioStreams[0].Exists = true;
    Info.AudioStreams[0].CodecFF = QStringLiteral("aac");
    Info.AudioStreams[0].Channels = 6;
    return Info;
}

// The reading kept first is one whose record already held a channel count, which keeps it from asking
// for the second channel parameter; a later empty record asks for it.
TEST_F(KeptReadings, KeptReadingGivesTheRecordAFreshOpeningGives) {
    const QString File = Answers(Answered);
    Settle(File);
    // With the store off, both records come from real openings and serve as the reference for the
    // kept readings below.
    engine::SetMediaInfoSnapshotLimit(0);
    const TVideoFileInfo LibraryEmpty = Reading(File, {}, false);
    const TVideoFileInfo LibraryEncoder = Reading(File, FromEncoder(), false);
    ASSERT_EQ(Calls().Opens, 2);
    EXPECT_EQ(LibraryEmpty.AudioStreams[0].Channels, 2);
    EXPECT_EQ(LibraryEncoder.AudioStreams[0].Channels, 6);
    EXPECT_EQ(LibraryEncoder.VideoStreams[0].Frames, 250u);

    engine::SetMediaInfoSnapshotLimit(DefaultLimit);
    // This reading opens the file once and fills the store. Its record already has 6 channels, so
    // the analysis itself has no need of the plain channel count.
    const TVideoFileInfo Listed = Reading(File, FromEncoder(), false);
    EXPECT_EQ(Calls().Opens, 1);
    const TVideoFileInfo KeptEmpty = Reading(File, {}, true);
    const TVideoFileInfo KeptEncoder = Reading(File, FromEncoder(), true);
    // The empty record does need that plain channel count, yet nothing is opened: the first
    // reading must have stored answers its own record had no use for. Keeping only the values
    // actually asked for would break this.
    EXPECT_EQ(Calls().Opens, 0);
    EXPECT_TRUE(Listed == LibraryEncoder);
    EXPECT_TRUE(KeptEncoder == LibraryEncoder);
    EXPECT_TRUE(KeptEmpty == LibraryEmpty);
    EXPECT_EQ(KeptEmpty.MediaInfoFull, QStringLiteral("General\nComplete name : clip"));
    EXPECT_EQ(KeptEmpty.AudioStreams[0].Channels, 2);
    EXPECT_EQ(KeptEmpty.VideoStreams[0].Codec, QStringLiteral("AVC"));
}

// What the file becomes between the listing and the conversion: each change is read again.
struct ChangeCase {
    // Used as the suffix of the test's name, so it has to be made of letters, digits and
    // underscores.
    const char* Name;
    void (*Change)(const QString& File, const QString& Text);
};

// The full timespec is returned because a time put back in whole seconds would differ from the old
// one and give the change away.
timespec MTimeOf(const QString& File) {
    struct stat St {};
    ::stat(File.toLocal8Bit().constData(), &St);
    return St.st_mtim;
}

// The same number of bytes, with the old modification time put back: only the change time tells.
void RewriteSameSizeSameMTime(const QString& File, const QString& Text) {
    // The old modification time is taken before the write that alters it. UTIME_OMIT leaves the
    // access time as it is, and the change time cannot be set this way, so it moves on.
    const timespec Times[2] = {{0, UTIME_OMIT}, MTimeOf(File)};
    testing_support::WriteFileBytes(File, Text.toUtf8());
    ::utimensat(AT_FDCWD, File.toLocal8Bit().constData(), Times, 0);
}
// The file is written anew with one more answer at its end, so its size differs as well as its
// times.
void Append(const QString& File, const QString& Text) {
    testing_support::WriteFileBytes(File, Text.toUtf8() + "\n0|0|Encoded_Application=Later\n");
}
// The path stays the same but now leads to another file, with an inode of its own, which was
// complete before it took the name.
void ReplaceByRename(const QString& File, const QString& Text) {
    const QString Other = File + QStringLiteral(".new");
    testing_support::WriteFileBytes(Other, Text.toUtf8());
    ::rename(Other.toLocal8Bit().constData(), File.toLocal8Bit().constData());
}

class ChangedFiles : public KeptReadings, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedFiles, AFileChangedSinceItsReadingIsReadAgain) {
    const QString File = Answers(Answered);
    Settle(File);
    EXPECT_EQ(Reading(File, {}, false).Format, QStringLiteral("Matroska"));
    QString Changed = Answered;
    // The two spellings have the same length, which lets one of the cases change the content
    // without changing the size.
    Changed.replace(QStringLiteral("Format=Matroska"), QStringLiteral("Format=MATROSKA"));
    const auto Before = QFileInfo(File).size();
    GetParam().Change(File, Changed);
    // Guards the case itself: if the sizes differed, it would pass without testing what its name
    // says. The comparison uses the name given in the list below, so the two must be changed
    // together.
    if (std::string(GetParam().Name) == "SameSizeSameMTime") ASSERT_EQ(QFileInfo(File).size(), Before);
    // Without this wait the second reading could find no identity and open the file for that
    // reason alone, and the test would pass even if the change went unnoticed.
    Settle(File);
    const TVideoFileInfo Again = Reading(File, {}, true);
    EXPECT_EQ(Again.Format, QStringLiteral("MATROSKA"));
    EXPECT_EQ(Calls().Opens, 2);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedFiles,
                         ::testing::Values(ChangeCase{"SameSizeSameMTime", RewriteSameSizeSameMTime},
                                           ChangeCase{"Appended", Append}, ChangeCase{"Renamed", ReplaceByRename}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A reading kept from an older analysis that never asked for a value: the file is opened after all, and
// that reading is kept in its place.
TEST_F(KeptReadings, AKeptReadingThatLacksAValueOpensTheFile) {
    const QString File = Answers(Answered);
    Settle(File);
    engine::TFileIdentity Identity;
    ASSERT_TRUE(engine::ReadSettledFileIdentity(File, Identity));
    auto Partial = std::make_shared<engine::TMediaInfoSnapshot>();
    Partial->Report = QStringLiteral("stale");
    // Answers are stored under stream kind, stream index and parameter name. This one says there
    // is a container and nothing more, so the next question put to the reading finds no entry.
    Partial->Values[{0, 0, QStringLiteral("StreamCount")}] = QStringLiteral("1");
    engine::KeepMediaInfoSnapshot(File, FullLib, Identity, Partial);

    TVideoFileInfo Info = FromEncoder();
    engine::TPendingMediaInfo(File, FullLib, true).Apply(Info);
    EXPECT_EQ(Calls().Opens, 1);
    // The report comes from the new opening too; an incomplete reading is not mixed with fresh
    // answers.
    EXPECT_EQ(Info.MediaInfoFull, QStringLiteral("General\nComplete name : clip"));
    EXPECT_TRUE(Info == Reading(File, FromEncoder(), false)); // from the reading kept instead
    EXPECT_EQ(Calls().Opens, 0);
}

// Only a regular file has an identity; one stamped in whole seconds (a copy that kept a server's or a
// stick's date) with a change time of its own is judged by that change time's tick, not two seconds.
TEST(MediaInfoSnapshotStore, OnlyAFileWhoseLastChangeIsPastHasAnIdentity) {
    testing_support::TempDir Dir;
    engine::TFileIdentity Identity;
    EXPECT_FALSE(engine::ReadSettledFileIdentity(Dir.QFile(QStringLiteral("missing.mkv")), Identity));
    // The directory exists and is readable, so it is turned down for its kind and not for a failed
    // lookup.
    EXPECT_FALSE(engine::ReadSettledFileIdentity(Dir.QPath(), Identity));

    const QString File = Dir.Write(QStringLiteral("whole.mkv"), "x");
    // Access and modification time are set to a whole second long past. Setting them moves the
    // change time to the present, and that one keeps its fraction where the file system stores it.
    const struct timespec Times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, File.toLocal8Bit().constData(), Times, 0), 0);
    struct stat St {};
    ASSERT_EQ(::stat(File.toLocal8Bit().constData(), &St), 0);
    if (St.st_ctim.tv_nsec == 0) GTEST_SKIP() << "this file system keeps no fraction of a second";
    // until the clock has left the tick of the change
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The coarse clock advances in ticks, like the stamps on files. Seconds and nanoseconds are
    // compared as a pair, seconds first, and the loop ends once the clock is strictly past the
    // change.
    for (timespec Now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &Now) == 0 &&
                         std::pair(int64_t(Now.tv_sec), int64_t(Now.tv_nsec)) <=
                             std::pair(int64_t(St.st_ctim.tv_sec), int64_t(St.st_ctim.tv_nsec));)
        ASSERT_LT(std::chrono::steady_clock::now(), Until) << "the clock never moved on";
    // Asked once and without waiting: a rule of two seconds for whole-second stamps would still
    // refuse the file here.
    ASSERT_TRUE(engine::ReadSettledFileIdentity(File, Identity));
    EXPECT_EQ(Identity.MTimeSec, 1600000000);
    EXPECT_EQ(Identity.Size, 1);
}

TEST(MediaInfoSnapshotStore, TheBoundDropsTheOldestFirst) {
    // There is no fixture to put the limit back, so it is saved here and restored in the last
    // line.
    const size_t Limit = engine::MediaInfoSnapshotLimit();
    engine::ForgetMediaInfoSnapshots();
    // The report dominates the size: a QString takes two bytes a character, so 10000 characters
    // are 20000 bytes plus a little for the rest of the entry.
    auto Of = [](int Size) {
        auto S = std::make_shared<engine::TMediaInfoSnapshot>();
        S->Report = QString(Size, u'x');
        return S;
    };
    // The numbers are arbitrary. The store only compares identities, and none of the names used
    // here is a file on disk.
    const engine::TFileIdentity Id{1, 2, 3, 4, 5, 6, 7};
    auto Has = [&](const char* Name) { return engine::FindMediaInfoSnapshot(QString::fromUtf8(Name), QStringLiteral("lib"), Id) != nullptr; };
    engine::KeepMediaInfoSnapshot(QStringLiteral("a"), QStringLiteral("lib"), Id, Of(10000));
    const size_t One = engine::MediaInfoSnapshotBytes();
    EXPECT_GT(One, 20000u);
    EXPECT_LT(One, 21000u);
    engine::SetMediaInfoSnapshotLimit(3 * One);
    engine::KeepMediaInfoSnapshot(QStringLiteral("b"), QStringLiteral("lib"), Id, Of(10000));
    engine::KeepMediaInfoSnapshot(QStringLiteral("c"), QStringLiteral("lib"), Id, Of(10000));
    // Keeping a name again replaces its entry, so the total stays at three. The order from oldest
    // to newest is now b, c, a, which is why b is the one to go when d arrives.
    engine::KeepMediaInfoSnapshot(QStringLiteral("a"), QStringLiteral("lib"), Id, Of(10000)); // a is newest again
    EXPECT_EQ(engine::MediaInfoSnapshotBytes(), 3 * One);
    engine::KeepMediaInfoSnapshot(QStringLiteral("d"), QStringLiteral("lib"), Id, Of(10000));
    EXPECT_FALSE(Has("b"));
    EXPECT_TRUE(Has("c") && Has("a") && Has("d"));
    // Its report is about 40000 bytes, so beside it only one of the smaller entries fits. The two
    // oldest, c and a, go and d stays.
    engine::KeepMediaInfoSnapshot(QStringLiteral("e"), QStringLiteral("lib"), Id, Of(20000)); // takes two places
    EXPECT_FALSE(Has("c") || Has("a"));
    EXPECT_TRUE(Has("d") && Has("e"));
    // About 80000 bytes are more than the bound of three entries, some 61000. It is refused
    // outright and pushes nothing out, since emptying the store would not make room for it.
    engine::KeepMediaInfoSnapshot(QStringLiteral("f"), QStringLiteral("lib"), Id, Of(40000)); // over the bound
    EXPECT_FALSE(Has("f"));
    EXPECT_TRUE(Has("d") && Has("e"));
    // Another identity, or another library, finds nothing.
    engine::TFileIdentity Later = Id;
    // A single nanosecond in the change time is enough to make it another file state.
    Later.CTimeNsec += 1;
    EXPECT_EQ(engine::FindMediaInfoSnapshot(QStringLiteral("d"), QStringLiteral("lib"), Later), nullptr);
    EXPECT_EQ(engine::FindMediaInfoSnapshot(QStringLiteral("d"), QStringLiteral("other"), Id), nullptr);
    // The oldest goes first, so d is dropped although it would fit alone. Then e, nearly twice the
    // new bound, has to go as well.
    engine::SetMediaInfoSnapshotLimit(One);
    EXPECT_EQ(engine::MediaInfoSnapshotBytes(), 0u); // lowering the bound drops what no longer fits
    engine::ForgetMediaInfoSnapshots();
    engine::SetMediaInfoSnapshotLimit(Limit);
}

struct RateCase {
    const char16_t* Text;
    double Fps; // 0: not read
};
class FrameRateTable : public FakeLibrary, public ::testing::WithParamInterface<RateCase> {};

// The aspect ratio is read first: a rate that is no number must not take its value.
TEST_P(FrameRateTable, OnlyTheFirstDotOrCommaIsADecimalMark) {
    const TVideoFileInfo Info = Read(QStringLiteral("1|0|StreamCount=1\n1|0|DisplayAspectRatio=1.778\n1|0|FrameRate=") +
                                     QString::fromUtf16(GetParam().Text) + u'\n');
    // A rate that cannot be read leaves the field at 0, and the aspect ratio read just before it
    // must come out untouched.
    EXPECT_DOUBLE_EQ(Info.VideoStreams[0].FPS, GetParam().Fps);
    EXPECT_DOUBLE_EQ(Info.VideoStreams[0].DAR, 1.778);
}

// A comma serves as well as a dot, and digits before the mark are optional. A second mark makes
// the text no number at all: 1.000.000 is read neither as 1 nor as a million.
INSTANTIATE_TEST_SUITE_P(Cases, FrameRateTable,
                         ::testing::Values(RateCase{u"25.000", 25}, RateCase{u"29,970", 29.97}, RateCase{u".5", 0.5},
                                           RateCase{u"1.000.000", 0}, RateCase{u"1,000,000", 0},
                                           RateCase{u"fast", 0}));

struct SizeCase {
    const char16_t* Text;
    const char16_t* SizeStr;
    int Percent;
};
class SizeTextTable : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTable, ShortensUnitsAndReadsThePercentage) {
    QString Size;
    // The 7 is a marker: rows of the table that expect 7 state that the percentage was left as it
    // was.
    uint8_t Percent = 7;
    engine::ReadStreamSizeText(QString::fromUtf16(GetParam().Text), Size, Percent);
    EXPECT_EQ(Size, QString::fromUtf16(GetParam().SizeStr));
    EXPECT_EQ(Percent, GetParam().Percent);
}

// The unit is recognised in any case, so gib becomes GB. The bracket is cut from the size even
// when it holds no number, as in (x%), but then the percentage is not written.
INSTANTIATE_TEST_SUITE_P(Cases, SizeTextTable,
                         ::testing::Values(SizeCase{u"1.20 MiB (45%)", u"1.20 MB", 45},
                                           SizeCase{u"512 KiB", u"512 KB", 7},
                                           SizeCase{u"1.5 gib (100%)", u"1.5 GB", 100},
                                           SizeCase{u"900 Bytes (x%)", u"900 Bytes", 7},
                                           SizeCase{u"", u"", 7}));

struct BitrateCase {
    const char16_t* Text;
    bool Read;
    int Kbps;
};
class AudioBitrateTable : public ::testing::TestWithParam<BitrateCase> {};

TEST_P(AudioBitrateTable, ReadsSingleAndDoubleRates) {
    // No row yields -99, so finding it afterwards shows that a failed read did not write to the
    // output.
    int Kbps = -99;
    EXPECT_EQ(engine::ReadMediaInfoAudioBitrate(QString::fromUtf16(GetParam().Text), Kbps), GetParam().Read);
    EXPECT_EQ(Kbps, GetParam().Read ? GetParam().Kbps : -99);
}

// A rate of -1 is still a successful read and gives 0, and 999 gives 0 because the remainder is
// dropped. In a pair both parts must be numbers: with 128000 / x the good half is not used.
INSTANTIATE_TEST_SUITE_P(Cases, AudioBitrateTable,
                         ::testing::Values(BitrateCase{u"128000", true, 128},
                                           BitrateCase{u"128000 / 96000", true, 112},
                                           BitrateCase{u"-1", true, 0}, BitrateCase{u"999", true, 0},
                                           BitrateCase{u"", false, 0}, BitrateCase{u"VBR", false, 0},
                                           BitrateCase{u"128000 / x", false, 0}));

TEST(MediaInfoAudioCodecName, JoinsFormatVersionAndHint) {
    // The arguments are format, version, hint and info. Without a hint, the info text goes into
    // the brackets.
    EXPECT_EQ(engine::MediaInfoAudioCodecName(QStringLiteral("AAC"), {}, {},
                                              QStringLiteral("Advanced Audio Codec")),
              QStringLiteral("AAC (Advanced Audio Codec)"));
    // The version follows the format after a dash, and the hint comes last in brackets.
    EXPECT_EQ(engine::MediaInfoAudioCodecName(QStringLiteral("MPEG Audio"), QStringLiteral("Version 1"),
                                              QStringLiteral("MP3"), {}),
              QStringLiteral("MPEG Audio - Version 1 (MP3)"));
    // A hint equal to the format adds nothing and is left out, so the name is not Opus (Opus).
    EXPECT_EQ(engine::MediaInfoAudioCodecName(QStringLiteral("Opus"), {}, QStringLiteral("Opus"), {}),
              QStringLiteral("Opus"));
    // Here the hint is only a number, and the info text is used in the brackets although a hint is
    // present.
    EXPECT_EQ(engine::MediaInfoAudioCodecName(QStringLiteral("PCM"), {}, QStringLiteral("1"),
                                              QStringLiteral("Microsoft PCM")),
              QStringLiteral("PCM (Microsoft PCM)"));
}

} // namespace
