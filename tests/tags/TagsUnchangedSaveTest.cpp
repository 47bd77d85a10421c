// tests/tags/TagsUnchangedSaveTest.cpp: what other writers stored beside the front's own fields, which
// a save that changes nothing of it (unchanged, or titled) must leave as it was: both names of a Vorbis
// total and repeated totals (metaflac, vorbiscomment), MP4 pictures of other types than JPEG and PNG,
// integers wider than the usual, text atoms of copyright, original artist and URL (mutagen's, with the
// picture types set by hand where mutagen writes none), free-form atoms without a name beside ReplayGain
// values and a free-form name under two means, a meta of QuickTime's layout; an APEv2 track beside both
// names of its total (WavPack, Musepack) and APEv2 texts in GB18030, in tags of version 2.0 and 1.0;
// WMA numbers beside totals of their own.
// mutagen and ffprobe read the results.
#include "tags/Tags.h"

#include "app/engine/Metadata.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// One interpreter serves the module probe, the script that makes the files and the script that
// checks them, so a mutagen found by the probe is the one the later runs import.
const QString Python = u"/usr/bin/python3"_s;

// Run as `python3 -c` with the target directory as its argument. The raw string hands escapes such
// as \xa9 to Python unread by C++. The steps depend on order: the three pictures exist before
// covers.m4a embeds them, and pcm.wav before the WavPack and Musepack files are encoded from it.
// In covers.m4a only the four type bytes after each "data" are overwritten, so no size changes;
// where qtmeta.m4a loses four bytes, the sizes of moov, udta and meta each shrink by 4 to match.
// check=True and the asserts end the script with an error instead of leaving a file that lacks
// what its test is about.
const char* const MakeFiles = R"PY(
import os, struct, subprocess, sys
import mutagen.mp4 as mp4, mutagen.apev2 as apev2, mutagen.asf as asf
out = sys.argv[1]
p = lambda n: os.path.join(out, n)
def ff(name, *a):
    subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y"] + list(a) + ["-fflags", "+bitexact", p(name)], check=True)
sine = ["-f", "lavfi", "-i", "sine=frequency=440:duration=0.5"]
# both names of each total, as some taggers write them, and a total repeated
totals = ["TRACKNUMBER=2", "TOTALTRACKS=12", "TRACKTOTAL=12", "DISCNUMBER=1", "TOTALDISCS=1", "DISCTOTAL=1"]
repeated = ["TRACKNUMBER=2", "TRACKTOTAL=12", "TRACKTOTAL=13"]
for name, tags in (("totals", totals), ("repeated", repeated)):
    ff(name + ".flac", *sine, "-c:a", "flac")
    subprocess.run(["metaflac"] + ["--set-tag=" + t for t in tags] + [p(name + ".flac")], check=True)
    ff(name + ".ogg", *sine, "-c:a", "libvorbis")
    cmd = ["vorbiscomment", "-w"]
    for t in tags: cmd += ["-t", t]
    subprocess.run(cmd + [p(name + ".ogg")], check=True)
# MP4: a BMP and a GIF picture under their own data types, and a WebP under none (0)
ff("bmp.bmp", "-f", "lavfi", "-i", "color=red:s=4x4", "-frames:v", "1")
ff("gif.gif", "-f", "lavfi", "-i", "color=blue:s=4x4", "-frames:v", "1")
ff("webp.webp", "-f", "lavfi", "-i", "color=green:s=4x4", "-frames:v", "1")
ff("covers.m4a", *sine, "-c:a", "aac")
f = mp4.MP4(p("covers.m4a"))
f["covr"] = [mp4.MP4Cover(open(p(n), "rb").read()) for n in ("bmp.bmp", "gif.gif", "webp.webp")]
f.save()
b = bytearray(open(p("covers.m4a"), "rb").read())
at = b.find(b"covr") + 4
for kind in (27, 12, 0):
    assert b[at + 4:at + 8] == b"data"
    b[at + 8:at + 12] = struct.pack(">I", kind)
    at += struct.unpack(">I", b[at:at + 4])[0]
open(p("covers.m4a"), "wb").write(b)
# MP4 integers wider than their usual width, and a flag of another value than 1
ff("numbers.m4a", *sine, "-c:a", "aac")
f = mp4.MP4(p("numbers.m4a")); f["tmpo"] = [99999]; f["hdvd"] = [2]; f.save()
# MP4 copyright, original artist and URL
ff("texts.m4a", *sine, "-c:a", "aac")
f = mp4.MP4(p("texts.m4a"))
f["\xa9cpy"] = ["Copy Text"]; f["\xa9ope"] = ["Orig Artist"]; f["\xa9url"] = ["http://example.org/u"]; f.save()
# MP4 copyright under both atoms
ff("copyrights.m4a", *sine, "-c:a", "aac")
f = mp4.MP4(p("copyrights.m4a")); f["cprt"] = ["Cprt Text"]; f["\xa9cpy"] = ["Copy Text"]; f.save()
# APEv2 (WavPack, Musepack): a track number beside both names of its total, and a disc total
ff("pcm.wav", *sine, "-ar", "44100", "-c:a", "pcm_s16le")
subprocess.run(["wavpack", "-q", "-y", p("pcm.wav"), "-o", p("totals.wv")], check=True)
subprocess.run(["mpcenc", "--silent", "--overwrite", p("pcm.wav"), p("totals.mpc")], check=True)
for name in ("totals.wv", "totals.mpc"):
    t = apev2.APEv2()
    for k, v in (("Title", "T"), ("Track", "2"), ("TRACKTOTAL", "3"), ("TOTALTRACKS", "3"), ("DISCNUMBER", "1"), ("DISCTOTAL", "2")):
        t[k] = v
    t.save(p(name))
# APEv2 texts in GB18030, as rippers of that code page store them (no tool writes them: made by hand)
subprocess.run(["wavpack", "-q", "-y", p("pcm.wav"), "-o", p("gb18030.wv")], check=True)
items = [(b"Title", b"Plain"), (b"Album", "\u6c49\u5b57\u4e13\u8f91".encode("gb18030")),
         (b"Artist", "\u6b4c\u624b".encode("gb18030"))]
body = b"".join(struct.pack("<II", len(v), 0) + k + b"\0" + v for k, v in items)
block = lambda flags: b"APETAGEX" + struct.pack("<IIII", 2000, len(body) + 32, len(items), flags) + b"\0" * 8
open(p("gb18030.wv"), "ab").write(block(0xA0000000) + body + block(0x80000000))
# the same texts in a tag of version 1.0 (a footer alone, texts in the ripper's code page)
subprocess.run(["wavpack", "-q", "-y", p("pcm.wav"), "-o", p("gb18030-v1.wv")], check=True)
open(p("gb18030-v1.wv"), "ab").write(body + b"APETAGEX" + struct.pack("<IIII", 1000, len(body) + 32, len(items), 0) + b"\0" * 8)
# WMA: a track number and a disc number beside totals of their own, as some taggers write them
ff("numbers.wma", *sine, "-c:a", "wmav2")
f = asf.ASF(p("numbers.wma"))
f["WM/TrackNumber"] = [asf.ASFDWordAttribute(2)]; f["TotalTracks"] = ["3"]
f["WM/PartOfSet"] = ["4"]; f["TotalDiscs"] = ["5"]; f.save()
# the same copyright under both atoms, "cprt" first, as a Windows tagger writes it
ff("samecopyright.m4a", *sine, "-c:a", "aac")
f = mp4.MP4(p("samecopyright.m4a")); f["cprt"] = ["Copyright"]; f["\xa9cpy"] = ["Copyright"]; f.save()
# MP4 free-form atoms without a name beside the ReplayGain values, as a music server leaves them: an
# atom of one value, and one of two; and a name under two means
replaygain = (("replaygain_album_gain", b"-6.5 dB"), ("replaygain_album_peak", b"0.98"),
              ("replaygain_track_gain", b"-7.1 dB"), ("replaygain_track_peak", b"0.95"))
for name, nameless in (("noname.m4a", [b"no name"]), ("nonames.m4a", [b"a", b"b"])):
    ff(name, *sine, "-c:a", "aac")
    f = mp4.MP4(p(name))
    f["\xa9nam"] = ["T"]
    for k, v in replaygain: f["----:com.apple.iTunes:" + k] = [v]
    f["----:com.apple.iTunes:"] = nameless
    f.save()
ff("means.m4a", *sine, "-c:a", "aac")
f = mp4.MP4(p("means.m4a")); f["----:com.apple.iTunes:MOOD"] = [b"calm"]; f["----:org.example:MOOD"] = [b"odd"]; f.save()
# a meta of QuickTime's layout in udta: no version word, its handler straight after its type (moov last,
# so that no chunk offset moves)
ff("qtmeta.m4a", *sine, "-c:a", "aac")
f = mp4.MP4(p("qtmeta.m4a")); f["\xa9ART"] = ["Qt Artist"]; f["\xa9nam"] = ["Qt Title"]; f.save()
b = bytearray(open(p("qtmeta.m4a"), "rb").read())
def inside(b, kind, at, end):
    while at + 8 <= end:
        if b[at + 4:at + 8] == kind: return at
        at += struct.unpack(">I", b[at:at + 4])[0]
moov = inside(b, b"moov", 0, len(b))
assert moov + struct.unpack(">I", b[moov:moov + 4])[0] == len(b)
udta = inside(b, b"udta", moov + 8, len(b))
meta = inside(b, b"meta", udta + 8, udta + struct.unpack(">I", b[udta:udta + 4])[0])
assert b[meta + 8:meta + 12] == bytes(4) and b[meta + 16:meta + 20] == b"hdlr"
del b[meta + 8:meta + 12]
for at in (moov, udta, meta): b[at:at + 4] = struct.pack(">I", struct.unpack(">I", b[at:at + 4])[0] - 4)
open(p("qtmeta.m4a"), "wb").write(b)
# two tracks, udta between them holding an iTunSMPB, which ffmpeg takes to the track read before it; the
# second track holds a meta of QuickTime's kind (no version), which mutagen cannot walk past
def box(kind, body): return struct.pack(">I4s", len(body) + 8, kind) + body
def children(b, at, end):
    while at + 8 <= end:
        size = struct.unpack(">I", b[at:at + 4])[0]
        yield bytes(b[at:at + size])
        at += size
ff("trakmeta.m4a", *sine, "-f", "lavfi", "-i", "sine=frequency=880:duration=0.5", "-map", "0", "-map", "1", "-c:a", "aac")
f = mp4.MP4(p("trakmeta.m4a"))
f["\xa9nam"] = ["Kept Title"]
f["----:com.apple.iTunes:iTunSMPB"] = [b" 00000000 00000840 000001CA 0000000000005A00 00000000 00000000 00000000"
                                       b" 00000000 00000000 00000000 00000000 00000000"]
f.save()
b = bytearray(open(p("trakmeta.m4a"), "rb").read())
moov = b.find(b"moov") - 4
assert moov + struct.unpack(">I", b[moov:moov + 4])[0] == len(b)   # last: the media data stays where it is
mvhd, trak1, trak2, udta = children(b, moov + 8, len(b))
meta = box(b"meta", box(b"hdlr", bytes(8) + b"mdta" + bytes(13)) + box(b"keys", bytes(8)))
b[moov:] = box(b"moov", mvhd + trak1 + udta + box(b"trak", trak2[8:] + meta))
open(p("trakmeta.m4a"), "wb").write(b)
)PY";

// A check of a file in Python: `f` is mutagen's reading (None where it refuses the file), `b` the file's
// bytes, `probe` ffprobe's format tags (names in lower case), `codecs` its streams' codecs and
// `covr_types()` the data types of an MP4's pictures.
const char* const CheckFile = R"PY(
import json, subprocess, sys, mutagen
path, check = sys.argv[1], sys.argv[2]
try:
    f = mutagen.File(path)
except mutagen.MutagenError:
    f = None
b = open(path, "rb").read()
out = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format_tags:stream=codec_name", "-of", "json", path],
                                capture_output=True, text=True, errors="replace", check=True).stdout)
probe = {k.lower(): v for k, v in out.get("format", {}).get("tags", {}).items()}
codecs = [s.get("codec_name") for s in out.get("streams", [])]
def covr_types():   # the data types of the pictures, which mutagen reads as JPEG unless PNG
    b = open(path, "rb").read()
    at, end, types = b.find(b"covr") + 4, b.find(b"covr") - 4, []
    end += int.from_bytes(b[end:end + 4], "big")
    while at + 16 <= end and b[at + 4:at + 8] == b"data":
        types.append(int.from_bytes(b[at + 8:at + 12], "big"))
        at += int.from_bytes(b[at:at + 4], "big")
    return types
def free(name):   # the values of an MP4 free-form atom of the iTunes mean, as bytes
    return [bytes(v) for v in ((f.tags if f else None) or {}).get("----:com.apple.iTunes:" + name, [])]
def replaygain():   # the four ReplayGain values of the free-form atoms, as mutagen and ffprobe read them
    return (free("replaygain_album_gain") == [b"-6.5 dB"] and free("replaygain_album_peak") == [b"0.98"] and
            free("replaygain_track_gain") == [b"-7.1 dB"] and free("replaygain_track_peak") == [b"0.95"] and
            probe.get("replaygain_track_gain") == "-7.1 dB" and probe.get("replaygain_album_peak") == "0.98")
def moov_children():   # the types of the boxes in moov, in order
    b = open(path, "rb").read()
    at = b.find(b"moov") - 4
    end, at, kinds = at + int.from_bytes(b[at:at + 4], "big"), at + 8, []
    while at + 8 <= end:
        kinds.append(b[at + 4:at + 8].decode())
        at += int.from_bytes(b[at:at + 4], "big")
    return kinds
ok = eval(check)
if not ok: print({k: v for k, v in ((f.tags if f else None) or {}).items() if k != "covr"}, probe, codecs)
sys.exit(0 if ok else 1)
)PY";

// The files are made once for the suite; without a peer every test skips.
class UnchangedSave : public ::testing::Test {
protected:
    // googletest calls this once for each suite, and the suites derived from this fixture inherit
    // it, so the files are made anew for each of them. It only gathers state: with a peer missing
    // it returns with Dir and Made still null, and SetUp does the skipping and failing for the
    // single test.
    static void SetUpTestSuite()
    {
        bool peers = testing_support::MissingTool(Python, u"import mutagen"_s).isEmpty() && !testing_support::FfmpegPath().isEmpty();
        // The && stops further lookups after the first missing tool; one is enough to make the
        // whole script pointless, since it needs them all.
        for (const QString& tool : Tools) peers = peers && testing_support::MissingTool(tool).isEmpty();
        if (!peers) return;
        // The directory comes before the run, which gets its path as the script's argument and
        // writes into it.
        Dir = std::make_unique<testing_support::TempDir>();
        // The result is kept, not asserted here, so that SetUp can fail each test with the
        // script's own output.
        Made = std::make_unique<testing_support::TRunResult>(
            testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(MakeFiles), Dir->QPath()}));
    }
    // The statics belong to the base class and are shared by the suites derived from it; clearing
    // them keeps one suite from seeing the directory or the result of the suite before.
    static void TearDownTestSuite() { Made.reset(), Dir.reset(); }

    // The tools are asked for before Made is looked at. With a peer missing, Made is null because
    // the script was not started, and the assertion placed first would turn that skip into a
    // failure.
    void SetUp() override
    {
        for (const QString& tool : Tools) TW_REQUIRE_TOOL(tool);
        TW_REQUIRE_TOOL(Python, u"import mutagen"_s);
        TW_REQUIRE_FIXTURES();
        // Made is tested twice: null fails the assertion, and the message must then not call
        // Describe through the null pointer, so an empty string stands in.
        ASSERT_TRUE(Made && Made->Ok()) << (Made ? Made->Describe() : std::string());
    }

    // The expression goes to the script as an argument and is evaluated there. False ends it with
    // exit code 1 after printing the tags; an expression that raises, such as f['TRACKTOTAL']
    // where the field is gone or any lookup where f is None, ends it with a traceback and fails as
    // well. So a check can index a field without first asking whether it exists. The failure is an
    // EXPECT, so the caller goes on to its next save and shows which of the steps lost something.
    static void Check(const QString& File, const QString& Check, const std::string& When)
    {
        // The path and the expression are separate arguments, with no shell between, so quotes and
        // backslashes in the expression need no further escaping.
        const auto run = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(CheckFile), File, Check});
        EXPECT_TRUE(run.Ok()) << QFileInfo(File).fileName().toStdString() << " " << When << ": " << Check.toStdString() << "\n"
                              << run.Out.left(2000).toStdString() << run.Err.left(2000).toStdString();
    }

    // The file saved unchanged, then titled, both through the front; the check after each (and before,
    // or AsMade there where given).
    static void SaveAndCheck(const QString& Name, const QString& CheckText, const QString& AsMade = {})
    {
        // The saves work on a copy, and the made file stays as the script left it for other tests
        // of the suite that read it: texts.m4a, for one, is also the source of the deletion and
        // the MP3 tests.
        const QString file = Dir->QFile(u"saved-"_s + Name);
        // QFile::copy refuses to overwrite, so a copy left by an earlier run of the same test
        // would make the next line fail. Where there is none, remove just returns false, which is
        // ignored.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(Dir->QFile(Name), file));
        // Checking before any save tells a file the script made differently from one the save
        // changed. AsMade is for a file whose layout is meant to change, as with qtmeta.m4a.
        Check(file, AsMade.isEmpty() ? CheckText : AsMade, "as made");
        // Taken from the copy before its first save and compared after the last. It is the decoded
        // audio that is hashed, so tags may grow or move as long as the stream still decodes to
        // the same samples.
        const QByteArray audio = tagtest::DecodedAudioMd5(file);
        // The null title comes first and means a save with nothing set. The second round loads
        // what the first one wrote, so the titled save also proves that the front can read its own
        // output. The title holds U+1F3B8, which takes a surrogate pair in UTF-16 and four bytes
        // in UTF-8, beside two Chinese characters. The check of gb18030-v1.wv spells out the same
        // title, so the two must be changed together.
        for (const QString& title : {QString(), u"Edited \U0001F3B8 \u6F22\u5B57"_s}) {
            tags::TTags t;
            t.LoadFromFile(file);
            if (!title.isEmpty()) t.SetTag(u"TITLE"_s, title);
            // ttAutomatic leaves the choice of tag to the front. The ASSERT returns from this
            // helper alone; a failed save leaves nothing worth checking after it.
            ASSERT_EQ(t.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess) << Name.toStdString();
            // The same text must hold after both saves, so it cannot pin the title to one value.
            // That is why the check of trakmeta.m4a only asks that the title atom is there, the
            // one of qtmeta.m4a that it holds one value, and the one of gb18030-v1.wv accepts
            // either title.
            Check(file, CheckText, title.isEmpty() ? "unchanged" : "titled");
        }
        EXPECT_EQ(tagtest::DecodedAudioMd5(file), audio) << Name.toStdString();
    }

    // The programs the making script starts besides ffmpeg. Both the decision to run it and the
    // skip in SetUp go through this list, so a new encoder or tagger in the script belongs here
    // too; otherwise its absence shows as a failure of the script and not as a skip.
    static inline const QStringList Tools = {u"metaflac"_s, u"vorbiscomment"_s, u"wavpack"_s, u"mpcenc"_s};
    // Null while no files were made. The test bodies use it unchecked, which holds because SetUp
    // lets them run only with Made set, and Dir is set before Made.
    static inline std::unique_ptr<testing_support::TempDir> Dir;
    // Null means the script was not started; a result that is not Ok means it ran and failed.
    // SetUp treats the two differently only in its message.
    static inline std::unique_ptr<testing_support::TRunResult> Made;
};

// Plain pointers to string literals, which live as long as the program, so googletest can copy the
// cases freely.
struct TKeptCase {
    // A name the making script writes into Dir; it also gives the test its name through CaseName.
    const char* File;
    const char* Check;     // Python, true of the file as made and after each save
    const char* Entries;   // entries the front reads, "NAME=value" separated by '|' ("" for none)
};

// Found by googletest through the argument's type. Without it a failing case would be printed as
// the raw bytes of the struct, which are only pointers.
void PrintTo(const TKeptCase& Case, std::ostream* Os) { *Os << Case.File; }

// googletest takes only letters, digits and underscores in a parameter's name, and each name once
// per instantiation: "gb18030-v1.wv" becomes "gb18030_v1_wv". Two files differing only in
// punctuation would clash.
std::string CaseName(const ::testing::TestParamInfo<TKeptCase>& Info)
{
    std::string name = Info.param.File;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// TEST_P ties its cases to the fixture's name, so each format has a class of its own and can be
// filtered and instantiated alone. The classes add nothing to the base and inherit its
// SetUpTestSuite, so each suite makes its own set of files.
class VorbisComments : public UnchangedSave, public ::testing::WithParamInterface<TKeptCase> {};
class MP4Atoms : public UnchangedSave, public ::testing::WithParamInterface<TKeptCase> {};
class APEv2Items : public UnchangedSave, public ::testing::WithParamInterface<TKeptCase> {};
class WMAAttributes : public UnchangedSave, public ::testing::WithParamInterface<TKeptCase> {};

// Each expected entry must be among those read, compared whole and with its case: "Title=Plain"
// does not match "TITLE=Plain". Entries beyond the expected ones pass, and so does an expected one
// that occurs twice, so this shows what the front reads and not how often.
void ExpectEntries(const QString& File, const char* Expected)
{
    tags::TTags t;
    t.LoadFromFile(File);
    QStringList lines;
    for (int i = 0; i < t.Count(); ++i) lines << t.Tags[size_t(i)]->Name + u'=' + t.Tags[size_t(i)]->Value;
    // "TOTALTRACKS=12|TOTALTRACKS=13" gives two lookups. Skipping empty parts matters for "":
    // split would otherwise yield one empty entry, which no line equals, and the cases without
    // entries would fail.
    for (const QString& entry : QString::fromUtf8(Expected).split(u'|', Qt::SkipEmptyParts))
        EXPECT_TRUE(lines.contains(entry)) << entry.toStdString() << " in " << lines.join(u", "_s).toStdString();
}

TEST_P(VorbisComments, KeepWhatOtherWritersStoredOnAnUnchangedSave)
{
    // The reading is checked on the file as made, before the copy is saved, so a field the front
    // misreads is told apart from one it loses on writing.
    ExpectEntries(Dir->QFile(QLatin1String(GetParam().File)), GetParam().Entries);
    SaveAndCheck(QLatin1String(GetParam().File), QString::fromUtf8(GetParam().Check));
}

// The values are compared as whole lists, so a name that is dropped fails, and so does one written
// a second time.
const char* const BothTotals = "f['TRACKNUMBER'] == ['2'] and f['TOTALTRACKS'] == ['12'] and f['TRACKTOTAL'] == ['12'] and "
                               "f['DISCNUMBER'] == ['1'] and f['TOTALDISCS'] == ['1'] and f['DISCTOTAL'] == ['1']";
// The front lists both values under TOTALTRACKS, as the entries of these cases show, but the file
// must go on holding them under TRACKTOTAL, in their order. The last term catches a save that
// writes the front's name instead of the stored one or beside it.
const char* const RepeatedTotal = "f['TRACKNUMBER'] == ['2'] and f['TRACKTOTAL'] == ['12', '13'] and 'TOTALTRACKS' not in f.tags";

// The same comments go through FLAC and through Ogg Vorbis, as the container differs while the
// fields and the expected result do not. Either name of a total is read as TOTALTRACKS or
// TOTALDISCS.
INSTANTIATE_TEST_SUITE_P(Files, VorbisComments, ::testing::Values(
    TKeptCase{"totals.flac", BothTotals, "TOTALTRACKS=12|TOTALDISCS=1"},
    TKeptCase{"totals.ogg", BothTotals, "TOTALTRACKS=12|TOTALDISCS=1"},
    TKeptCase{"repeated.flac", RepeatedTotal, "TOTALTRACKS=12|TOTALTRACKS=13"},
    TKeptCase{"repeated.ogg", RepeatedTotal, "TOTALTRACKS=12|TOTALTRACKS=13"}), CaseName);

TEST_P(MP4Atoms, KeepWhatOtherWritersStoredOnAnUnchangedSave)
{
    // covers.m4a expects no entries, so for it this line checks nothing and the pictures are
    // tested by the saves alone.
    ExpectEntries(Dir->QFile(QLatin1String(GetParam().File)), GetParam().Entries);
    SaveAndCheck(QLatin1String(GetParam().File), QString::fromUtf8(GetParam().Check));
}

INSTANTIATE_TEST_SUITE_P(Files, MP4Atoms, ::testing::Values(
    TKeptCase{"covers.m4a", "covr_types() == [27, 12, 0] and 'bmp' in codecs and "
                            "'mjpeg' not in codecs", ""},
    TKeptCase{"numbers.m4a", "f['tmpo'] == [99999] and f['hdvd'] == [2] and probe.get('hd_video') == '2'", "BPM=99999|HDVIDEO=2"},
    TKeptCase{"texts.m4a", "f['\\xa9cpy'] == ['Copy Text'] and f['\\xa9ope'] == ['Orig Artist'] and "
                           "f['\\xa9url'] == ['http://example.org/u'] and 'cprt' not in f.tags and probe.get('copyright') == 'Copy Text'",
              "COPYRIGHT=Copy Text|ORIGINALARTIST=Orig Artist|URL=http://example.org/u"},
    TKeptCase{"copyrights.m4a", "f['cprt'] == ['Cprt Text'] and f['\\xa9cpy'] == ['Copy Text']",
              "COPYRIGHT=Cprt Text|COPYRIGHT=Copy Text"},
    TKeptCase{"noname.m4a", "replaygain() and free('') == [b'no name']", "TITLE=T|replaygain_track_peak=0.95"},
    TKeptCase{"nonames.m4a", "replaygain() and free('') == [b'a', b'b']", "TITLE=T|replaygain_album_gain=-6.5 dB"},
    TKeptCase{"means.m4a", "free('MOOD') == [b'calm'] and [bytes(v) for v in f['----:org.example:MOOD']] == [b'odd']", "MOOD=calm|MOOD=odd"},
    TKeptCase{"samecopyright.m4a", "f['cprt'] == ['Copyright'] and f['\\xa9cpy'] == ['Copyright']", "COPYRIGHT=Copyright"},
    TKeptCase{"trakmeta.m4a", "'\\xa9nam' in f.tags and moov_children() == ['mvhd', 'trak', 'udta', 'trak'] and "
                              "'00000840' in str(f['----:com.apple.iTunes:iTunSMPB'][0])", "TITLE=Kept Title"}), CaseName);

// A meta of QuickTime's layout in udta (no version word): ffprobe reads its items, mutagen none of them;
// the front reads them, and a save, unchanged or titled, writes the layout both read.
TEST_F(UnchangedSave, AMetaOfQuickTimesLayoutIsReadAndWrittenAsEveryReaderTakesIt)
{
    // The front must find both texts although meta lacks its version word and its handler
    // therefore starts four bytes earlier.
    ExpectEntries(Dir->QFile(u"qtmeta.m4a"_s), "ARTIST=Qt Artist|TITLE=Qt Title");
    // The last argument is the state as made, where mutagen finds no tags at all; the first holds
    // after each save, when mutagen must find the artist too. This is the one case whose check
    // differs before and after, since here the save is meant to change the layout.
    SaveAndCheck(u"qtmeta.m4a"_s, u"f['\\xa9ART'] == ['Qt Artist'] and probe.get('artist') == 'Qt Artist' and len(f['\\xa9nam']) == 1"_s,
                 u"not (f and f.tags) and probe.get('artist') == 'Qt Artist' and probe.get('title') == 'Qt Title'"_s);
}

TEST_P(APEv2Items, KeepWhatOtherWritersStoredOnAnUnchangedSave)
{
    // gb18030.wv expects no entries, so only its saves are tested. The counts of 1 in the GB18030
    // checks ask that each text is in the file once in its old bytes, neither re-encoded nor left
    // behind in a second tag. In the version 1.0 case, b[-24:-20] is the version field, 8 bytes
    // into the 32-byte footer that ends the file: E8 03 00 00 is 1000 in little-endian order. One
    // "APETAGEX" means that no header was added to that footer.
    ExpectEntries(Dir->QFile(QLatin1String(GetParam().File)), GetParam().Entries);
    SaveAndCheck(QLatin1String(GetParam().File), QString::fromUtf8(GetParam().Check));
}

// list() takes the values out of mutagen's text item, so a second value joined to the first would
// show. Unlike the Vorbis cases, the front gives TRACKTOTAL and TOTALTRACKS as two entries here,
// and both items must survive; the item Track is read as TRACKNUMBER and still stored as Track.
const char* const APEv2Totals = "list(f['Track']) == ['2'] and list(f['TRACKTOTAL']) == ['3'] and list(f['TOTALTRACKS']) == ['3'] and "
                                "list(f['DISCTOTAL']) == ['2'] and probe.get('track') == '2' and probe.get('totaltracks') == '3' and "
                                "probe.get('tracktotal') == '3'";

// mutagen refuses a tag whose texts are not UTF-8: the bytes themselves are looked for, and ffprobe's reading.
INSTANTIATE_TEST_SUITE_P(Files, APEv2Items, ::testing::Values(
    TKeptCase{"totals.wv", APEv2Totals, "TRACKNUMBER=2|TOTALTRACKS=3|TRACKTOTAL=3|DISCTOTAL=2"},
    TKeptCase{"totals.mpc", APEv2Totals, "TRACKNUMBER=2|TOTALTRACKS=3|TRACKTOTAL=3|DISCTOTAL=2"},
    TKeptCase{"gb18030.wv", "b.count('\\u6c49\\u5b57\\u4e13\\u8f91'.encode('gb18030')) == 1 and "
                            "b.count('\\u6b4c\\u624b'.encode('gb18030')) == 1 and 'album' in probe and 'artist' in probe", ""},
    // version 1.0 stays 1.0, a footer alone, its texts as they were; a title goes in as UTF-8
    TKeptCase{"gb18030-v1.wv", "b.count('\\u6c49\\u5b57\\u4e13\\u8f91'.encode('gb18030')) == 1 and "
                               "b.count('\\u6b4c\\u624b'.encode('gb18030')) == 1 and b.count(b'APETAGEX') == 1 and "
                               "b[-24:-20] == b'\\xe8\\x03\\x00\\x00' and 'album' in probe and 'artist' in probe and "
                               "probe.get('title') in ('Plain', 'Edited \\U0001F3B8 \\u6F22\\u5B57')", "Title=Plain"}),
    CaseName);

TEST_P(WMAAttributes, KeepWhatOtherWritersStoredOnAnUnchangedSave)
{
    ExpectEntries(Dir->QFile(QLatin1String(GetParam().File)), GetParam().Entries);
    SaveAndCheck(QLatin1String(GetParam().File), QString::fromUtf8(GetParam().Check));
}

// TYPE 3 is mutagen's number for a DWORD, the type the script stored, so a track number rewritten
// as text "2" would fail although it reads the same. The front gives WM/PartOfSet as DISC, while
// the two totals keep the names they are stored under.
INSTANTIATE_TEST_SUITE_P(Files, WMAAttributes, ::testing::Values(
    TKeptCase{"numbers.wma", "[(str(v), v.TYPE) for v in f.tags['WM/TrackNumber']] == [('2', 3)] and "
                             "[str(v) for v in f.tags['TotalTracks']] == ['3'] and [str(v) for v in f.tags['WM/PartOfSet']] == ['4'] and "
                             "[str(v) for v in f.tags['TotalDiscs']] == ['5'] and probe.get('track') == '2'",
              "TRACKNUMBER=2|TotalTracks=3|DISC=4|TotalDiscs=5"}),
    CaseName);

// What a save changes goes in at the atom's own width, or into the one atom of its name: a tempo too
// wide for two bytes, an HD flag of 2, and a copyright held in both atoms, which would otherwise come
// back beside the new one. A WMA track number edited beside a total of its own stays the number alone.
TEST_F(UnchangedSave, ChangedValuesKeepTheirWidthAndOneItem)
{
    // One round of load, set and save; Check is the Python expression that must hold afterwards.
    struct TChange {
        const char* File;
        std::vector<std::pair<QString, QString>> Set;
        const char* Check;
    };
    const TChange changes[] = {
        {"numbers.m4a", {{u"BPM"_s, u"70000"_s}, {u"HDVIDEO"_s, u"1"_s}}, "f['tmpo'] == [70000] and f['hdvd'] == [1]"},
        {"numbers.m4a", {{u"HDVIDEO"_s, u"2"_s}}, "f['tmpo'] == [70000] and f['hdvd'] == [2]"},
        {"copyrights.m4a", {{u"COPYRIGHT"_s, u"New Text"_s}}, "len(f['cprt']) == 2 and 'New Text' in f['cprt'] and '\\xa9cpy' not in f.tags"},
        {"means.m4a", {{u"MOOD"_s, u"new"_s}}, "len(free('MOOD')) == 2 and b'new' in free('MOOD') and '----:org.example:MOOD' not in f.tags"},
        {"numbers.wma", {{u"TRACKNUMBER"_s, u"7"_s}}, "[(str(v), v.TYPE) for v in f.tags['WM/TrackNumber']] == [('7', 3)] and "
                                                      "[str(v) for v in f.tags['TotalTracks']] == ['3'] and "
                                                      "[str(v) for v in f.tags['WM/PartOfSet']] == ['4'] and probe.get('track') == '7'"},
    };
    QHash<QString, QString> copies;   // each file changed in turn, from its first change on
    for (const TChange& change : changes) {
        const QString name = QLatin1String(change.File);
        // Only the first change of a file copies it; copying again would throw away what the
        // earlier change saved.
        if (!copies.contains(name)) {
            copies.insert(name, Dir->QFile(u"changed-"_s + name));
            QFile::remove(copies[name]);
            ASSERT_TRUE(QFile::copy(Dir->QFile(name), copies[name]));
        }
        const QString file = copies[name];
        // A new object each round, so the values come from the file as last saved and not from
        // memory.
        tags::TTags t;
        t.LoadFromFile(file);
        for (const auto& [field, value] : change.Set) t.SetTag(field, value);
        ASSERT_EQ(t.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess) << change.File;
        Check(file, QString::fromUtf8(change.Check), "changed");
    }
}

// A copyright deleted through the front takes the atom it was read from along, whichever of the two
// atoms that was; the other texts stay.
TEST_F(UnchangedSave, MP4CopyrightDeletedTakesItsAtomAlong)
{
    const QString file = Dir->QFile(u"deleted-texts.m4a"_s);
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(Dir->QFile(u"texts.m4a"_s), file));
    tags::TTags t;
    t.LoadFromFile(file);
    EXPECT_EQ(t.DeleteNamed(u"COPYRIGHT"_s), 1);
    ASSERT_EQ(t.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
    // Both atoms are ruled out, so neither the old one may stay nor an empty one appear under the
    // other name.
    Check(file, u"'\\xa9cpy' not in f.tags and 'cprt' not in f.tags and f['\\xa9ope'] == ['Orig Artist'] and "
                u"f['\\xa9url'] == ['http://example.org/u']"_s, "copyright deleted");
    // A fresh load shows that the front itself finds nothing left, which the bytes mutagen reads
    // would not prove.
    tags::TTags again;
    again.LoadFromFile(file);
    EXPECT_EQ(again.DeleteNamed(u"COPYRIGHT"_s), 0);
}

// The engine's conversion into an MP3 carries the copyright and the original artist as its own
// frames, as ffmpeg's own MP3 does.
TEST_F(UnchangedSave, MP4CopyrightAndOriginalArtistReachAConvertedMP3)
{
    const QString source = Dir->QFile(u"texts.m4a"_s);
    const QString out = Dir->QFile(u"texts.mp3"_s);
    // "-map_metadata -1" keeps ffmpeg from copying any tags, so the frames checked below can only
    // come from CopyTags. The MP3 must exist before that call, which adds tags to it.
    const auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
        {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, source, u"-map_metadata"_s, u"-1"_s, u"-c:a"_s, u"libmp3lame"_s, out});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    ASSERT_TRUE(engine::CopyTags(source, out, engine::TagKindAutomatic));
    Check(out, u"f.tags['TCOP'].text == ['Copy Text'] and f.tags['TOPE'].text == ['Orig Artist'] and "
               u"'http://example.org/u' in str(f.tags)"_s, "converted");
}

} // namespace
