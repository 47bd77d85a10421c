// Encoder profiles: writing and reading back, the clamps of the reader, the filtered and sorted list, and
// the colours of the combo's items.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <random>

#include <unistd.h>

#include "app/engine/Profiles.h"
#include "base/Colors.h"
#include "rtl/SysUtils.h"
#include "tests/support/TempDir.h"

using namespace engine;
using testing_support::TempDir;

namespace {

// Every control a profile stores, as one comparable text.
QString State(const TEncoderPanel& p) {
    // Combos go in as index/text, so two panels count as equal when both the chosen item and the
    // visible text agree. The check boxes and the numeric controls follow as plain numbers. A
    // control that a profile learns to store has to be added here too, or the round-trip tests
    // below would pass without looking at it.
    QStringList s;
    for (const TComboModel* c : {&p.cbOutputFormat, &p.cbAudioBitrate, &p.cbBitrateMode, &p.cbPresets, &p.cbAudioSampling,
                                 &p.cbAudioChannels, &p.cbAudioStereoMode, &p.cbAudioAlgoQuality})
        s << QString::number(c->ItemIndex()) + u'/' + c->Text();
    s << QString::number(p.chAudioLowpass) << QString::number(p.spedAudioLowpass.Value) << QString::number(p.tbAudioVolume.Position)
      << QString::number(p.chTimeStart) << QString::number(p.chTimeEnd);
    for (const TSpinEditModel* e : {&p.spedTimeStartH, &p.spedTimeStartM, &p.spedTimeStartS, &p.spedTimeStartMs,
                                    &p.spedTimeEndH, &p.spedTimeEndM, &p.spedTimeEndS, &p.spedTimeEndMs})
        s << QString::number(e->Value);
    return s.join(u';');
}

// Builds the text of a profile with CRLF line ends. Main replaces the whole default header, so a
// test that gives its own has to repeat AppName and AppVer when the file is meant to be listed.
// Both parts are pasted in as they are: Main must end in a line break, or [AUDIO] would run on
// from its last line.
QString Profile(const QString& Audio, const QString& Main = QStringLiteral("AppName=Tunewright\r\nAppVer=1.5\r\n")) {
    return QStringLiteral("[MAIN]\r\n") + Main + QStringLiteral("[AUDIO]\r\n") + Audio;
}

// Sets the panel's controls to values of their own, saves, checks the raw bytes, then loads into a
// fresh panel and compares the State texts. The byte checks pin the file format itself, which a
// round trip alone would not do, since a writer and a reader that changed together would still
// agree.
TEST(Profiles, SavedSettingsComeBack) {
    TempDir dir;
    TEncoderPanel saved;
    saved.cbBitrateMode.SetItemIndex(1);
    saved.cbAudioBitrate.SetText(QStringLiteral("224"));
    saved.cbPresets.SetItemIndex(5);
    saved.cbAudioSampling.SetText(QStringLiteral("22050"));
    saved.cbAudioChannels.SetItemIndex(1);
    saved.cbAudioStereoMode.SetItemIndex(2);
    saved.cbAudioAlgoQuality.SetItemIndex(4);
    saved.chAudioLowpass = true;
    SetSpinEditInt(saved.spedAudioLowpass, 12000);
    // The fraction is there on purpose: the file gets Volume=180, so what comes back differs from
    // what the panel held.
    saved.tbAudioVolume.SetPosition(180.4);
    saved.chTimeStart = true;
    SetSpinEditInt(saved.spedTimeStartM, 2);
    SetSpinEditInt(saved.spedTimeStartMs, 250);
    saved.chTimeEnd = true;
    SetSpinEditInt(saved.spedTimeEndH, 1);
    SetSpinEditInt(saved.spedTimeEndS, 59);
    const QString file = dir.QFile(QStringLiteral("mine.ini"));
    // The last two arguments must not turn up in the file; the check for "user" and "-998" below
    // depends on these very words.
    SaveProfile(saved, file, QStringLiteral("user"), QStringLiteral("-998"));

    const QByteArray bytes = testing_support::ReadFileBytes(file);
    // The file starts with the UTF-8 byte order mark. The last hex escape ends where it does
    // because '[' is no hex digit; a letter from A to F in that place would be read as part of the
    // escape.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[MAIN]\r\nAppName=Tunewright\r\nAppVer=1.5\r\n")) << bytes.toStdString();
    // The CRLF belongs to each pattern, so a longer value such as 2240 would not pass for 224.
    for (const char* line : {"OutputFormat=MP3\r\n", "AudioBitrate=224\r\n", "AudioStereoMode=JointStereo\r\n",
                             "AudioLowpassFilterEnabled=1\r\n", "Volume=180\r\n", "TimeEndS=59\r\n"})
        EXPECT_TRUE(bytes.contains(line)) << line;
    EXPECT_FALSE(bytes.contains("user") || bytes.contains("-998"));

    TEncoderPanel loaded;
    int refreshed = 0;
    // LoadProfile calls this hook once for a file it has loaded, after which the owner can bring
    // dependent controls up to date.
    loaded.OnInitControls = [&] { ++refreshed; };
    LoadProfile(loaded, file);
    // Brings the saved panel down from 180.4 to the whole number that was written; without it the
    // two State texts could differ in the volume alone.
    saved.tbAudioVolume.SetPosition(180);
    EXPECT_EQ(State(loaded), State(saved));
    EXPECT_EQ(refreshed, 1);
}

// The automatic choices have their own spelling in the file: an empty value for the bitrate and 0
// for the sampling rate. The first pattern spans two lines, so it also fixes that AudioBitrateMode
// comes straight after AudioBitrate.
TEST(Profiles, AutoAndOtherFormatsComeBack) {
    TempDir dir;
    for (int format : {ofWAV, ofExtract}) {
        TEncoderPanel saved;
        saved.cbOutputFormat.SetItemIndex(format);
        const QString file = dir.QFile(QStringLiteral("p.ini"));
        SaveProfile(saved, file, {}, {});
        EXPECT_TRUE(testing_support::ReadFileBytes(file).contains("AudioBitrate=\r\nAudioBitrateMode=0") &&
                    testing_support::ReadFileBytes(file).contains("AudioSampling=0\r\n"));
        TEncoderPanel loaded;
        // Starts from other values than the saved ones, so the load has to put the automatic items
        // back: an empty AudioBitrate must replace 64 and a sampling of 0 must replace 8000.
        loaded.cbAudioBitrate.SetText(QStringLiteral("64"));
        loaded.cbAudioSampling.SetText(QStringLiteral("8000"));
        LoadProfile(loaded, file);
        EXPECT_EQ(State(loaded), State(saved));
    }
}

// DisplayName and SortIndex are not controls of the panel, so SaveProfile must leave what the file
// already holds for them. The audio values are overwritten: Volume=1 becomes the 100 of a default
// panel.
TEST(Profiles, SavingOverAProfileKeepsItsListEntries) {
    TempDir dir;
    const QString file = dir.Write(QStringLiteral("p.ini"), Profile(QStringLiteral("Volume=1\r\n"),
                                                                 QStringLiteral("DisplayName=Mine\r\nSortIndex=4\r\n")).toUtf8());
    SaveProfile(TEncoderPanel(), file, {}, {});
    TProfileList list;
    ASSERT_TRUE(AP_AddProfile(list, file));
    EXPECT_EQ(list[0].DisplayName, QStringLiteral("Mine"));
    EXPECT_EQ(list[0].SortIndex, 4.0);
    EXPECT_TRUE(testing_support::ReadFileBytes(file).contains("Volume=100"));
}

struct ClampCase {
    // Goes right after the [AUDIO] line, so an entry may open a further section by starting with
    // its own header.
    const char* audio;                              // the AUDIO (or ADDITIONAL) lines
    std::function<bool(const TEncoderPanel&)> ok;   // what the panel then holds
};

TEST(Profiles, LoadingKeepsEveryControlInRange) {
    TempDir dir;
    // Numbers with a range stop at its nearer end: volume 500 gives 300 and -4 gives 1, a lowpass
    // of 50 gives 1000, hour 99 gives 24. Choices do not go to the nearest item: bitrate mode 9
    // and -1 both end at item 2, preset 11 at item 3, quality 42 at item 0. Words match without
    // regard to case or outer spaces. An unknown channel count leaves no item chosen, index -1, so
    // code that uses this index must expect it.
    const ClampCase cases[] = {
        {"Volume=500", [](const TEncoderPanel& p) { return p.tbAudioVolume.Position == 300; }},
        {"Volume=-4", [](const TEncoderPanel& p) { return p.tbAudioVolume.Position == 1; }},
        {"AudioBitrateMode=9", [](const TEncoderPanel& p) { return p.cbBitrateMode.ItemIndex() == 2; }},
        {"AudioBitrateMode=-1", [](const TEncoderPanel& p) { return p.cbBitrateMode.ItemIndex() == 2; }},
        {"LamePreset=11", [](const TEncoderPanel& p) { return p.cbPresets.ItemIndex() == 3; }},
        {"LamePreset=0", [](const TEncoderPanel& p) { return p.cbPresets.ItemIndex() == 0; }},
        {"AudioAlgoQuality=42", [](const TEncoderPanel& p) { return p.cbAudioAlgoQuality.ItemIndex() == 0; }},
        {"AudioLowpassFilter=50", [](const TEncoderPanel& p) { return p.spedAudioLowpass.Value == 1000; }},
        {"AudioLowpassFilter=99999", [](const TEncoderPanel& p) { return p.spedAudioLowpass.Value == 32000; }},
        {"OutputFormat= Extract ", [](const TEncoderPanel& p) { return p.cbOutputFormat.ItemIndex() == ofExtract; }},
        {"AudioStereoMode=jointstereo", [](const TEncoderPanel& p) { return p.cbAudioStereoMode.ItemIndex() == 2; }},
        {"AudioStereoMode=Mono", [](const TEncoderPanel& p) { return p.cbAudioStereoMode.ItemIndex() == 0; }},
        {"AudioBitrate=150", [](const TEncoderPanel& p) { return p.cbAudioBitrate.ItemIndex() == 0; }},
        {"AudioBitrate=fast", [](const TEncoderPanel& p) { return p.cbAudioBitrate.ItemIndex() == 0; }},
        {"AudioSampling=44100", [](const TEncoderPanel& p) { return p.cbAudioSampling.Text() == QStringLiteral("44100"); }},
        {"AudioSampling=fast", [](const TEncoderPanel& p) { return p.cbAudioSampling.Text() == QStringLiteral("8000"); }},
        {"AudioSampling=12345", [](const TEncoderPanel& p) { return p.cbAudioSampling.ItemIndex() == 0; }},
        {"AudioChannels=7", [](const TEncoderPanel& p) { return p.cbAudioChannels.ItemIndex() == -1; }},
        {"[ADDITIONAL]\r\nTimeStartH=99\r\nTimeEndMs=-3\r\nTimeEnd=1",
         [](const TEncoderPanel& p) { return p.spedTimeStartH.Value == 24 && p.spedTimeEndMs.Value == 0 && p.chTimeEnd; }},
    };
    for (const ClampCase& c : cases) {
        const QString file = dir.Write(QStringLiteral("c.ini"), Profile(QString::fromLatin1(c.audio) + QStringLiteral("\r\n")).toUtf8());
        TEncoderPanel panel;
        // These two values tell a reset from a value left alone. A bitrate of 150 or "fast" moves
        // the combo from 192 to its first item. A sampling rate of 12345 also goes to the first
        // item, but "fast", which is no number, ends with the 8000 set here.
        panel.cbAudioBitrate.SetText(QStringLiteral("192"));
        panel.cbAudioSampling.SetText(QStringLiteral("8000"));
        LoadProfile(panel, file);
        EXPECT_TRUE(c.ok(panel)) << c.audio;
    }
}

// The panel is moved away from its defaults first, so a reader that filled in defaults for absent
// keys would change State and be noticed.
TEST(Profiles, MissingKeysAndFilesLeaveThePanel) {
    TempDir dir;
    TEncoderPanel panel;
    panel.cbOutputFormat.SetItemIndex(ofWAV);
    panel.cbAudioBitrate.SetText(QStringLiteral("192"));
    panel.cbAudioSampling.SetText(QStringLiteral("48000"));
    panel.cbAudioChannels.SetItemIndex(2);
    panel.cbAudioStereoMode.SetItemIndex(1);
    panel.tbAudioVolume.SetPosition(42);
    panel.chTimeEnd = true;
    SetSpinEditInt(panel.spedTimeEndS, 12);
    const QString before = State(panel);
    int refreshed = 0;
    panel.OnInitControls = [&] { ++refreshed; };

    LoadProfile(panel, dir.QFile(QStringLiteral("missing.ini")));
    // A missing file is passed over without an exception and without the refresh call.
    EXPECT_EQ(refreshed, 0);
    // A file with no audio keys still counts as loaded, so the hook runs, and the count of 1 below
    // covers both loads. The foreign AppName does not stop it: that name matters for the list, not
    // for LoadProfile.
    LoadProfile(panel, dir.Write(QStringLiteral("empty.ini"), "[MAIN]\r\nAppName=Other\r\n"));
    EXPECT_EQ(State(panel), before);
    EXPECT_EQ(refreshed, 1);
}

// A profile for an output this program does not make is not used at all: loading it raises with the
// word, nothing changed; the list names it and leaves it out. Known words in any case load; an empty
// value is the default, MP3.
TEST(Profiles, AnUnknownOutputFormatLeavesTheProfileUnused) {
    TempDir dir;
    TEncoderPanel panel;
    panel.cbOutputFormat.SetItemIndex(ofWAV);
    panel.tbAudioVolume.SetPosition(42);
    const QString before = State(panel);
    // Volume=200 stands beside the bad word so that a partial load would show: the panel holds 42,
    // and State must not change. The spaces around zzz are gone in the message.
    const QString zzz = dir.Write(QStringLiteral("zzz.ini"), "[MAIN]\r\nAppName=Tunewright\r\nAppVer=1.5\r\n"
                                                            "[AUDIO]\r\nOutputFormat= zzz \r\nVolume=200\r\n");
    try {
        LoadProfile(panel, zzz);
        ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  zzz + QStringLiteral(" names the output format \"zzz\", which this program does not know (MP3, WAV or extract)"));
    }
    EXPECT_EQ(State(panel), before);
    // The same file goes through the list, where the problem becomes an entry in Skipped instead
    // of an exception, so one bad profile does not stop the others from being listed.
    const TProfileCombo combo = GetProfiles({dir.QPath()}, dir.QFile(QStringLiteral("__Last.ini")), TEngineTexts());
    EXPECT_EQ(combo.List.size(), 0u);
    ASSERT_EQ(combo.Skipped.size(), 1);
    EXPECT_TRUE(combo.Skipped[0].endsWith(QStringLiteral("does not know (MP3, WAV or extract); not listed"))) << combo.Skipped[0].toStdString();

    const std::pair<const char*, int> known[] = {{"Extract", ofExtract}, {" mp3", ofMP3}, {"WAV", ofWAV}, {"", ofMP3}};
    for (const auto& [word, format] : known) {
        SCOPED_TRACE(word);
        // Set to WAV before each word, so the empty value has to switch to MP3. This differs from
        // an absent OutputFormat key, which leaves the panel's format as it was.
        panel.cbOutputFormat.SetItemIndex(ofWAV);
        const QString file = dir.Write(QStringLiteral("k.ini"), QByteArray("[AUDIO]\r\nOutputFormat=") + word + "\r\n");
        EXPECT_EQ(ProfileContentProblem(file), QString());
        LoadProfile(panel, file);
        EXPECT_EQ(panel.cbOutputFormat.ItemIndex(), format);
    }
}

// Of the seven files three are listed. AppName matches in any case, while another program's name,
// AppVer 1.4, the last-session file and a name without .ini are left out. An unreadable SortIndex
// counts as -1, so the order is c (-1), b (1.5), a (2).
TEST(ProfileList, ListsOnlyThisProgramsProfilesSortedByKey) {
    TempDir dir;
    const QLocale before = rtl::DefaultFormatLocale();
    rtl::SetDefaultFormatLocale(QLocale(QLocale::German, QLocale::Germany));   // "1.5" still reads as 1.5
    dir.Write(QStringLiteral("a.ini"),
              Profile({}, QStringLiteral("AppName=tunewright\r\nAppVer=1.5\r\nSortIndex=2\r\nDisplayName=Two\\nlines\\tend\r\n"
                                         "BgColor=#FF0000\r\nFontColor=0,0,255\r\n")).toUtf8());
    dir.Write(QStringLiteral("b.ini"), Profile({}, QStringLiteral("AppName=Tunewright\r\nAppVer=1.5\r\nSortIndex=1.5\r\nType=Extract\r\n")).toUtf8());
    dir.Write(QStringLiteral("c.ini"), Profile({}, QStringLiteral("AppName=Tunewright\r\nAppVer=1.5\r\nBgColor=rubbish\r\nSortIndex=x\r\n")).toUtf8());
    dir.Write(QStringLiteral("other.ini"), Profile({}, QStringLiteral("AppName=Someone\r\nAppVer=1.5\r\n")).toUtf8());
    dir.Write(QStringLiteral("old.ini"), Profile({}, QStringLiteral("AppName=Tunewright\r\nAppVer=1.4\r\n")).toUtf8());
    dir.Write(QStringLiteral("__Last.ini"), Profile({}).toUtf8());
    dir.Write(QStringLiteral("notes.txt"), Profile({}).toUtf8());

    const TProfileCombo combo = GetProfiles({dir.QPath()}, dir.QFile(QStringLiteral("__Last.ini")), TEngineTexts());
    // Put back before the first assertion, because a failing ASSERT leaves the test at once and
    // later tests would then run with the German locale.
    rtl::SetDefaultFormatLocale(before);
    // Two fixed items come before the profiles, so list entry n is combo item n + 2. The backslash
    // sequences in DisplayName turn into a real line break and tab here, and a profile without a
    // DisplayName shows its file name without the extension.
    EXPECT_EQ(combo.Items, QStringList({QStringLiteral("The last session settings"), QStringLiteral("Default encoder settings"),
                                        QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("Two\r\nlines\tend")}));
    ASSERT_EQ(combo.List.size(), 3u);
    EXPECT_EQ(combo.List[0].ShortFileName, QStringLiteral("c.ini"));
    EXPECT_EQ(combo.List[0].SortIndex, -1.0);
    EXPECT_EQ(combo.List[0].BgColor, 0xFFFFFF);
    EXPECT_EQ(combo.List[1].SortIndex, 1.5);
    EXPECT_TRUE(combo.List[1].Extract);
    EXPECT_EQ(combo.List[1].ProfileType, QStringLiteral("Extract"));
    // Colours keep red in the low byte: #FF0000 in the file becomes 0x0000FF, and the blue 0,0,255
    // becomes 0xFF0000. A value that is no colour, as in c.ini, gives white.
    EXPECT_EQ(combo.List[2].BgColor, 0x0000FF);
    EXPECT_EQ(combo.List[2].FontColor, 0xFF0000);
    EXPECT_EQ(combo.ItemIndex, 0);

    // The name is compared without case: b.ini is list entry 1, hence item 3. An unknown name
    // gives item 0, the last session.
    EXPECT_EQ(FindProfileItem(combo, QStringLiteral("B.INI")), 3);
    EXPECT_EQ(FindProfileItem(combo, QStringLiteral("zzz.ini")), 0);
    String file;
    EXPECT_EQ(ProfileForItem(combo, 0, file), pcLastSession);
    EXPECT_EQ(ProfileForItem(combo, 1, file), pcDefaults);
    // Item 4 is list entry 2, a.ini. Item 9 lies past the three entries and falls back to the
    // first, c.ini. With no item chosen, or with an empty list, there is nothing to fall back to
    // and the answer is pcNothing.
    EXPECT_EQ(ProfileForItem(combo, 4, file), pcFile);
    EXPECT_EQ(file, dir.QFile(QStringLiteral("a.ini")));
    EXPECT_EQ(ProfileForItem(combo, 9, file), pcFile);
    EXPECT_EQ(file, dir.QFile(QStringLiteral("c.ini")));
    // Cleared because the call before left the same path in it, which would hide a call that sets
    // nothing.
    file.clear();
    EXPECT_EQ(ProfileForItem(combo, 5, file), pcFile);   // just past the last: the first too
    EXPECT_EQ(file, dir.QFile(QStringLiteral("c.ini")));
    EXPECT_EQ(ProfileForItem(combo, -1, file), pcNothing);   // no item chosen
    EXPECT_EQ(ProfileForItem(TProfileCombo(), 2, file), pcNothing);
    TProfileList list = combo.List;
    EXPECT_FALSE(AP_AddProfile(list, dir.QFile(QStringLiteral("missing.ini"))));
    EXPECT_EQ(list.size(), combo.List.size());
}

// The user's folder and the shipped one make one list: a name the user's folder holds is its file. A file
// larger than a profile can be (a link to a big file too) is named and never read, nor listed.
TEST(ProfileList, TheUsersFolderFirstAndNoFileLargerThanAProfileRead) {
    TempDir dir;
    QDir(dir.QPath()).mkpath(QStringLiteral("user"));
    QDir(dir.QPath()).mkpath(QStringLiteral("shipped"));
    const QByteArray mib = Profile({}, QStringLiteral("AppName=Tunewright\r\nAppVer=1.5\r\nSortIndex=3\r\n")).toUtf8();
    const QString mine = dir.Write(QStringLiteral("user/a.ini"), Profile({}, QStringLiteral("AppName=Tunewright\r\nAppVer=1.5\r\n"
                                                                                           "DisplayName=Mine\r\nSortIndex=1\r\n")).toUtf8());
    // Padded to exactly 1048576 bytes, the largest size accepted; over.ini below has one byte more
    // and is refused. The padding is one long line of semicolons, a comment in an INI file, so the
    // profile's content stays valid.
    dir.Write(QStringLiteral("user/mib.ini"), mib + QByteArray((1 << 20) - mib.size(), ';'));
    dir.Write(QStringLiteral("user/over.ini"), mib + QByteArray((1 << 20) + 1 - mib.size(), ';'));
    // Has the same file name as the user's a.ini and must therefore not appear. The order of the
    // folders given to GetProfiles decides which one wins.
    dir.Write(QStringLiteral("shipped/a.ini"), Profile({}, QStringLiteral("AppName=Tunewright\r\nAppVer=1.5\r\nDisplayName=Shipped\r\n")).toUtf8());
    const QString b = dir.Write(QStringLiteral("shipped/b.ini"), Profile({}, QStringLiteral("AppName=Tunewright\r\nAppVer=1.5\r\nSortIndex=2\r\n")).toUtf8());
    // A sparse file of 256 MB behind a link: reading it would take seconds and most of a gigabyte.
    const QString big = dir.QFile(QStringLiteral("big"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(256) << 20));
    }
    // The link has the .ini ending, so the search finds it, and the size that counts is that of
    // its target: 256 * 1048576 = 268435456 bytes, as the message below says.
    ASSERT_EQ(::symlink(QFile::encodeName(big).constData(), QFile::encodeName(dir.QFile(QStringLiteral("shipped/zz.ini"))).constData()), 0);

    const TProfileCombo combo = GetProfiles({dir.QFile(QStringLiteral("user")), dir.QFile(QStringLiteral("shipped"))},
                                            dir.QFile(QStringLiteral("user/__Last.ini")), TEngineTexts());
    // Leaves out the two fixed items. The rest is sorted across both folders: Mine (1), b (2), mib
    // (3).
    EXPECT_EQ(combo.Items.mid(2), QStringList({QStringLiteral("Mine"), QStringLiteral("b"), QStringLiteral("mib")}));
    EXPECT_EQ(combo.Skipped,
              QStringList({dir.QFile(QStringLiteral("user/over.ini")) + QStringLiteral(" is too large to be a profile (1048577 bytes; "
                                                                                      "a profile has at most 1048576); not listed"),
                           dir.QFile(QStringLiteral("shipped/zz.ini")) + QStringLiteral(" is too large to be a profile (268435456 bytes; "
                                                                                       "a profile has at most 1048576); not listed")}));
    String file;
    EXPECT_EQ(ProfileForItem(combo, 2, file), pcFile);
    EXPECT_EQ(file, mine);
    EXPECT_EQ(ProfileForItem(combo, 3, file), pcFile);
    EXPECT_EQ(file, b);
    // What cannot be read as a profile, said without reading it.
    EXPECT_EQ(ProfileFileProblem(dir.QFile(QStringLiteral("user/mib.ini"))), QString());
    EXPECT_EQ(ProfileFileProblem(dir.QFile(QStringLiteral("user"))), QStringLiteral("is a folder"));
    EXPECT_EQ(ProfileFileProblem(dir.QFile(QStringLiteral("none.ini"))), QStringLiteral("does not exist"));
    EXPECT_EQ(ProfileFileProblem(QString()), QStringLiteral("does not exist"));
    // Checked where the device exists. A device can report a size of 0, so a size limit alone
    // would not keep it out.
    if (::access("/dev/null", F_OK) == 0) EXPECT_EQ(ProfileFileProblem(QStringLiteral("/dev/null")), QStringLiteral("is not a regular file"));
}

// The second argument of SortProfiles is the index of the last entry to sort, not a count. For an
// empty list that is -1, which must be harmless.
TEST(ProfileList, SortsByKeyAscending) {
    std::mt19937 random(7);
    TProfileList list;
    // A fixed seed and a plain remainder give the same keys on every run. There are 50 possible
    // keys, 0 to 12.25 in steps of 0.25, for 200 entries, so equal keys are certain to occur. Each
    // entry's name is its starting position.
    for (int i = 0; i < 200; ++i) list.push_back(TProfileInfo{QString::number(i), {}, double(random() % 50) / 4, {}, 0, 0, false, {}});
    TProfileList prefix = list;
    SortProfiles(list, static_cast<int>(list.size()) - 1);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.SortIndex < b.SortIndex; }));

    SortProfiles(prefix, 9);   // only the first ten
    EXPECT_TRUE(std::is_sorted(prefix.begin(), prefix.begin() + 10,
                               [](const auto& a, const auto& b) { return a.SortIndex < b.SortIndex; }));
    // Entry 10 still carries its starting position as its name, so the sort stopped after index 9.
    EXPECT_EQ(prefix[10].ShortFileName, QStringLiteral("10"));
    TProfileList empty;
    SortProfiles(empty, -1);
    TProfileList three;   // an end past the list sorts nothing
    for (double key : {3.0, 1.0, 2.0}) three.push_back(TProfileInfo{QString::number(key), {}, key, {}, 0, 0, false, {}});
    // The last valid index is 2; with 3 the whole call does nothing rather than sorting up to the
    // end, so the keys stay 3, 1, 2.
    SortProfiles(three, 3);
    EXPECT_EQ(three[0].SortIndex, 3.0);
    EXPECT_EQ(three[1].SortIndex, 1.0);
}

// A match returns the number at the same position in the second array; the last argument turns
// case off. Ignoring case, "STEREO" stops at position 1, while an exact "stereo" passes that one
// and gives 2. No match gives the fallback -1, and so do arrays of different lengths, even for a
// word that is present.
TEST(ProfileList, StrArrayToIntFindsTheFirstMatch) {
    const QStringList words{QStringLiteral("Auto"), QStringLiteral("Stereo"), QStringLiteral("stereo")};
    EXPECT_EQ(StrArrayToInt(QStringLiteral("STEREO"), words, {0, 1, 2}, -1, true), 1);
    EXPECT_EQ(StrArrayToInt(QStringLiteral("stereo"), words, {0, 1, 2}, -1, false), 2);
    EXPECT_EQ(StrArrayToInt(QStringLiteral("STEREO"), words, {0, 1, 2}, -1, false), -1);
    EXPECT_EQ(StrArrayToInt(QStringLiteral("Auto"), words, {0, 1}, -1, true), -1);   // lengths differ
}

TEST(ProfileItemLook, ColoursFollowStyleProfileAndState) {
    // Four entries make items 2 to 5. Items itself stays empty, since the text of a fixed item is
    // passed in as an argument.
    TProfileCombo combo;
    combo.List.push_back(TProfileInfo{QStringLiteral("plain.ini"), QStringLiteral("Plain"), -1, {}, 0xFFFFFF, 0xFFFFFF, false, {}});
    combo.List.push_back(TProfileInfo{QStringLiteral("red.ini"), QStringLiteral("Red\\nTwo"), 1, {}, 0x0000FF, 0xFFFFFF, false, {}});
    combo.List.push_back(TProfileInfo{QStringLiteral("same.ini"), QStringLiteral("Same"), 2, {}, 0x123456, 0x123456, false, {}});
    combo.List.push_back(TProfileInfo{QStringLiteral("x.ini"), QStringLiteral("X"), 3, QStringLiteral("extract"), 0xFFFFFF, 0xFFFFFF, true, {}});
    const TEngineTexts texts;
    auto look = [&](int Index, bool Selected, const char* Style, bool Dark = false, bool Open = true) {
        return GetProfileItemLook(combo, Index, QStringLiteral("item"), Selected, Open, QString::fromLatin1(Style), Dark, texts);
    };

    // Item 1 is one of the fixed entries: bold, and with the text handed in rather than one from
    // the list.
    TProfileItemLook l = look(1, false, "Windows");
    EXPECT_TRUE(l.Bold);
    EXPECT_EQ(l.Text, QStringLiteral("item"));
    EXPECT_EQ(l.Background, 0x5B5B5B);
    EXPECT_EQ(l.TextColor, 0xFFFFFF);
    EXPECT_EQ(l.GradientTo, 0x5B5B5B);
    EXPECT_EQ(l.GradientFrom, 0x5E5E5E);
    EXPECT_EQ(l.LineColor, 0x565656);
    EXPECT_EQ(l.TextTop, 2);

    // An item past the list (the combo's items and the list out of step) is drawn as a plain item.
    l = look(6, false, "Windows");
    // Item 6 would be list entry 4, and the last entry is 3.
    EXPECT_EQ(l.Text, QStringLiteral("item"));
    EXPECT_EQ(l.Background, 0x5B5B5B);

    // Item 2 is the first list entry. White on white is what a profile without colours holds, so
    // it means "not set" here and not an unreadable pair. The colours follow from the style's
    // name, as Dark is false in this call.
    l = look(2, false, "Carbon Dark");   // default colours keep the style's
    EXPECT_FALSE(l.Bold);
    EXPECT_EQ(l.Text, QStringLiteral("Plain"));
    EXPECT_EQ(l.Background, base::MakeColor(25, 25, 25));
    EXPECT_EQ(l.TextColor, base::MakeColor(220, 220, 220));

    // Item 3 has a background of its own, red in the low byte, which replaces the style's. The
    // backslash and n in its name become a line break, and WordWrap is set for the two lines.
    l = look(3, false, "Iceberg Classico", false, false);
    EXPECT_EQ(l.Text, QStringLiteral("Red\r\nTwo"));
    EXPECT_TRUE(l.WordWrap);
    EXPECT_EQ(l.Background, 0x0000FF);
    EXPECT_EQ(l.TextColor, 0xFFFFFF);
    EXPECT_EQ(l.TextTop, 3);

    // Both colours are 0x123456, so the pair is replaced by dark grey with light text instead of
    // being drawn as invisible text.
    l = look(4, false, "Luna");   // equal colours cannot be read
    EXPECT_EQ(l.Background, 0x333333);
    EXPECT_EQ(l.TextColor, 0xE6E6E6);

    // The extract profile shows a fixed text from TEngineTexts instead of its name X. For this
    // selected item the gradient starts at the background colour and ends darker, whereas the
    // unselected item under "Windows" ends at its background.
    l = look(5, true, "Cobalt XEMedia");
    EXPECT_EQ(l.Text, QStringLiteral("Try extract original audio stream"));
    EXPECT_EQ(l.Background, 0x537C47);
    EXPECT_EQ(l.TextColor, 0xFFFFFF);
    EXPECT_EQ(l.GradientFrom, l.Background);
    EXPECT_EQ(l.GradientTo, 0x476A3D);

    l = look(0, false, "Slate", true);   // another dark style darkens by a tenth
    // Fits white less a tenth: 255 * 0.9 = 229.5, rounded to 230, which is 0xE6.
    EXPECT_EQ(l.Background, 0xE6E6E6);
    EXPECT_LT(l.TextColor, 0);   // the system's window-text colour
}

} // namespace
