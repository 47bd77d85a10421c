// tests/tags/TagsRealFileTest.cpp: the tag front on files made by real programs: every container the
// engine writes gets the engine's tag steps (copy from each kind of tagged source, two edits, an
// unchanged save, a strip) and after each one the decoded audio is the same, mutagen and ffmpeg read
// what was written, and sizes hold; track numbers written as "3/12" by other programs stay one number
// through edits; raw AC-3 streams are left alone; Musepack is known by its signature only.
#include "tags/TagAPEv2.h"
#include "tags/TagFlac.h"
#include "tags/TagID3v2.h"
#include "tags/TagMP4.h"
#include "tags/TagOggVorbisAndOpus.h"
#include "tags/TagWAV.h"
#include "tags/TagWMA.h"
#include "tags/Tags.h"

#include "app/engine/Metadata.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/tags/PeerReadings.h"
#include "tests/tags/TagTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString Python = u"/usr/bin/python3"_s;

// Every value of title, artist, album, track and disc (as "n" or "n/m", the total folded in) as mutagen and
// exiftool read them from each file, values in the order the peer gives them, and the one value exiftool
// shows when not asked for repeated tags ("exiftool-single"); mutagen's whole tag
// ("all": every key with every value, for saves that must keep everything) and its count of text fields.
const char* const ReadFields = R"(
import json, subprocess, sys, mutagen, mutagen.id3, mutagen.mp4, mutagen.asf, mutagen.apev2, mutagen._vorbis
def fold(tracks, totals):
    if len(totals) == 1:
        return [t if "/" in t else t + "/" + totals[0] for t in tracks]
    return tracks
out = {}
for path in sys.argv[1:]:
    d = {}
    out[path] = {"mutagen": d, "exiftool": {}, "exiftool-single": {}}
    try:
        f = mutagen.File(path)
    except Exception as e:
        d["error"] = str(e)
        continue
    t = f.tags if f is not None else None
    def put(k, vals):
        vals = [str(v) for v in vals]
        if vals: d.setdefault(k, []).extend(vals)
    if isinstance(t, mutagen.id3.ID3Tags):
        for k, fid in (("title", "TIT2"), ("artist", "TPE1"), ("album", "TALB"), ("track", "TRCK"), ("disc", "TPOS")):
            put(k, [x for fr in t.getall(fid) for x in fr.text])
        d["count"] = len([k for k in t.keys() if k[0] in "TCW"])
        d["all"] = {k: [str(x) for x in getattr(v, "text", [v])] for k, v in t.items()}
    elif isinstance(t, mutagen.mp4.MP4Tags):
        for k, fid in (("title", "\xa9nam"), ("artist", "\xa9ART"), ("album", "\xa9alb")): put(k, t.get(fid, []))
        put("track", ["%d/%d" % (n, m) if m else "%d" % n for n, m in t.get("trkn", [])])
        put("disc", ["%d/%d" % (n, m) if m else "%d" % n for n, m in t.get("disk", [])])
        d["count"] = len(t.keys())
        d["all"] = {k: [str(x) for x in v] for k, v in t.items()}
    elif isinstance(t, mutagen.asf.ASFTags):
        for k, fid in (("title", "Title"), ("artist", "Author"), ("album", "WM/AlbumTitle"), ("track", "WM/TrackNumber"),
                       ("disc", "WM/PartOfSet")):
            put(k, [v.value for v in t.get(fid, [])])
        d["count"] = len(t.keys())
        # A name in another case, or a value repeated (ffmpeg puts a field into both description
        # objects), is the same attribute.
        d["all"] = {}
        for k, v in t.items():
            vals = d["all"].setdefault(k.lower(), [])
            vals.extend(str(x.value) for x in v if str(x.value) not in vals)
    elif isinstance(t, mutagen.apev2.APEv2):
        items = {k.lower(): list(v) if isinstance(v, mutagen.apev2.APETextValue) else ["binary"] for k, v in t.items()}
        for k in ("title", "artist", "album"): put(k, items.get(k, []))
        put("track", items.get("track", []) + fold(items.get("tracknumber", []), items.get("totaltracks", [])))
        put("disc", items.get("disc", []) + fold(items.get("discnumber", []), items.get("totaldiscs", [])))
        d["count"] = len(t.keys())
        d["all"] = {k.lower(): [str(x) for x in v] for k, v in t.items()}   # keys compare without case
    elif isinstance(t, mutagen._vorbis.VComment):
        for k in ("title", "artist", "album"): put(k, t.get(k, []))
        put("track", fold(t.get("tracknumber", []) + t.get("track", []), t.get("totaltracks", []) + t.get("tracktotal", [])))
        put("disc", fold(t.get("discnumber", []), t.get("totaldiscs", []) + t.get("disctotal", [])))
        d["count"] = len([k for k in t.keys() if k.lower() != "encoder"])
        d["all"] = {k: list(t[k]) for k in t.keys()}
    else:
        d["count"] = 0
# exiftool: each tag with every value (-a: repeated tags on lines of their own), and the one value it
# shows of each when asked plainly; list items apart by SEP.
SEP = " \u2016 "
names = {"title": "title", "artist": "artist", "author": "artist", "album": "album", "albumtitle": "album",
         "product": "album", "track": "track", "tracknumber": "track", "tracktotal": "total", "totaltracks": "total",
         "discnumber": "disc", "disknumber": "disc", "partofset": "disc", "disctotal": "disctotal", "totaldiscs": "disctotal"}
skip = {"ExifTool", "System", "File", "Composite"}
def exiftool(options, key):
    try:
        run = subprocess.run(["exiftool"] + options + ["-G1", "-s", "-sep", SEP, "-charset", "utf8"] + sys.argv[1:],
                             capture_output=True, text=True)
        lines = run.stdout.splitlines()
    except FileNotFoundError:
        lines = []
    current, groups = None, {}
    def finish():
        if current is None: return
        # An MP3's ID3v1 tag, a WAV file's INFO list repeat the ID3v2 fields in a narrower form: the ID3v2
        # tag counts where there is one. Asked plainly, exiftool shows a tag once, from one of them, and the
        # tag it shows first for a field (the INFO list's "Product" or the ID3v2 "Album", say) counts.
        single = "-a" not in options
        id3v2 = {g: f for g, f in groups.items() if g.startswith("ID3v2") and not single}
        e = {}
        for fields in (id3v2 or groups).values():
            for k, vals in fields.items():
                if k not in ("total", "disctotal") and not (single and k in e): e.setdefault(k, []).extend(vals)
            for number, total in (("track", "total"), ("disc", "disctotal")):
                if total in fields and number in fields:
                    e[number] = fold(e[number], fields[total])
        if current in out: out[current][key] = e
    if len(sys.argv) == 2 and lines and not lines[0].startswith("========"):
        lines.insert(0, "======== " + sys.argv[1])
    for line in lines:
        if line.startswith("======== "):
            finish()
            current, groups = line[9:], {}
            continue
        if not line.startswith("[") or " : " not in line: continue
        group, rest = line[1:].split("]", 1)
        name, value = rest.split(" : ", 1)
        name = name.strip().lower()
        if group in skip or name not in names: continue
        if group == "ASF" and name == "track": continue   # "WM/Track", counted from 0
        vals = [v.replace(" of ", "/") for v in value.split(SEP)]
        groups.setdefault(group, {}).setdefault(names[name], []).extend(vals)
    finish()
exiftool(["-a"], "exiftool")
exiftool([], "exiftool-single")
print(json.dumps(out))
)";

// Each file's peers' reading: {"mutagen": {...}, "exiftool": {...}}.
QJsonObject PeerFields(const QStringList& Files)
{
    const auto run = testing_support::RunProgram(Python, QStringList{u"-c"_s, QString::fromUtf8(ReadFields)} + Files);
    EXPECT_TRUE(run.Ok()) << run.Describe();
    return QJsonDocument::fromJson(run.Out).object();
}

QJsonObject MutagenFields(const QStringList& Files)
{
    const QJsonObject all = PeerFields(Files);
    QJsonObject mutagen;
    for (auto it = all.begin(); it != all.end(); ++it) mutagen[it.key()] = it.value().toObject()[u"mutagen"_s];
    return mutagen;
}

QString First(const QJsonObject& Fields, const QString& Key)
{
    const QJsonArray values = Fields[Key].toArray();
    return values.isEmpty() ? QString() : values[0].toString();
}

QStringList Values(const QJsonObject& Fields, const QString& Key)
{
    QStringList out;
    for (const QJsonValue& v : Fields[Key].toArray()) out << v.toString();
    return out;
}

std::string Json(const QJsonObject& Object) { return QJsonDocument(Object).toJson(QJsonDocument::Compact).toStdString(); }

// What ffmpeg's demuxers (those ffprobe shows) make of each file, all files in one ffmpeg run (a run per
// file costs half a second on a busy machine): the md5 of the decoded samples, which pins their count
// too, and the tags of the file and of its first audio stream, keys lower-cased.
struct TFfmpegRead {
    QString Md5;
    std::map<QString, QString> Tags;

    QString Tag(const QString& Key) const
    {
        const auto it = Tags.find(Key);
        return it == Tags.end() ? QString() : it->second;
    }
    // The track or disc number with the totals that ffmpeg shows apart ("track" 5, "tracktotal" 12)
    // folded in, each of them: a file that holds two totals reads "5/12/9".
    QString Numbered(const QString& Key, const QString& Total, const QString& OtherTotal) const
    {
        QString number = Tag(Key);
        if (number.contains(u'/')) return number;
        for (const QString& total : {Total, OtherTotal})
            if (!Tag(total).isEmpty()) number += u'/' + Tag(total);
        return number;
    }
    QString Track() const { return Numbered(u"track"_s, u"tracktotal"_s, u"totaltracks"_s); }
    QString Disc() const { return Numbered(u"disc"_s, u"disctotal"_s, u"totaldiscs"_s); }
};

std::map<QString, TFfmpegRead> FfmpegRead(const QStringList& Files, const QString& Dir)
{
    // One thread a filter graph: ffmpeg would give each of the hundreds of graphs (one an output) a pool
    // of a thread per core, which cost most of the run's time.
    QStringList args{u"-v"_s, u"error"_s, u"-nostdin"_s, u"-filter_threads"_s, u"1"_s};
    for (const QString& f : Files) args << u"-i"_s << f;
    auto out = [&](int I, const char* Kind) { return Dir + u"/read-"_s + QString::number(I) + QLatin1String(Kind); };
    for (int i = 0; i < Files.size(); ++i) {
        const QString n = QString::number(i);
        args << u"-map"_s << n + u":a:0"_s << u"-f"_s << u"md5"_s << u"-y"_s << out(i, ".md5");
        args << u"-map_metadata"_s << n << u"-f"_s << u"ffmetadata"_s << u"-y"_s << out(i, ".file");
        args << u"-map_metadata"_s << n + u":s:a:0"_s << u"-f"_s << u"ffmetadata"_s << u"-y"_s << out(i, ".stream");
    }
    const auto run = testing_support::RunProgram(testing_support::FfmpegPath(), args);
    EXPECT_TRUE(run.Ok()) << run.Describe();
    std::map<QString, TFfmpegRead> read;
    for (int i = 0; i < Files.size(); ++i) {
        TFfmpegRead& r = read[Files[i]];
        r.Md5 = QString::fromLatin1(testing_support::ReadFileBytes(out(i, ".md5"))).trimmed();
        for (const char* kind : {".file", ".stream"}) {
            const QStringList raw = QString::fromUtf8(testing_support::ReadFileBytes(out(i, kind))).split(u'\n');
            // a line break in a value is escaped, and so goes on in the next line
            QStringList lines;
            bool escaped = false;
            for (const QString& line : raw) {
                if (escaped) lines.last() += u'\n' + line;
                else lines << line;
                const qsizetype slashes = lines.last().size() - QString(lines.last()).remove(QRegularExpression(u"\\\\+$"_s)).size();
                escaped = slashes % 2 == 1;
            }
            for (const QString& line : std::as_const(lines)) {
                if (line.startsWith(u';') || !line.contains(u'=')) continue;
                QString value = line.section(u'=', 1);
                value.replace(QRegularExpression(u"\\\\(.)"_s, QRegularExpression::DotMatchesEverythingOption), u"\\1"_s);
                const QString key = line.section(u'=', 0, 0).toLower();
                if (key != u"encoder"_s) r.Tags.emplace(key, value);
            }
        }
    }
    return read;
}

// The engine's tag hand-off, step by step, as its copy, write and remove functions do it.
int CopyTags(const QString& Source, const QString& Destination)
{
    tags::TTags t;
    t.LoadFromFile(Source);
    return t.SaveToFile(Destination, tags::ttAutomatic);
}

int WriteTags(const QString& File, const std::vector<std::pair<QString, QString>>& Values)
{
    tags::TTags t;
    t.LoadFromFile(File);
    for (const auto& [name, value] : Values) t.SetTag(name, value);
    return t.SaveToFile(File, tags::ttAutomatic);
}

struct TOutput {
    QString Ext;
    QStringList Codec;   // ffmpeg's output options
    bool RawAC3 = false; // a raw stream (AC-3, E-AC-3, DTS): gets no tag
};

const std::vector<TOutput> Outputs = {
    {u"mp3"_s, {u"-c:a"_s, u"libmp3lame"_s, u"-id3v2_version"_s, u"0"_s, u"-write_xing"_s, u"0"_s}},
    {u"mp2"_s, {u"-c:a"_s, u"mp2"_s}},
    {u"wav"_s, {u"-c:a"_s, u"pcm_s16le"_s}},
    {u"aiff"_s, {u"-c:a"_s, u"pcm_s16be"_s}},
    {u"flac"_s, {u"-c:a"_s, u"flac"_s}},
    {u"m4a"_s, {u"-c:a"_s, u"aac"_s}},
    {u"ogg"_s, {u"-c:a"_s, u"libvorbis"_s}},
    {u"opus"_s, {u"-c:a"_s, u"libopus"_s}},
    {u"wma"_s, {u"-c:a"_s, u"wmav2"_s}},
    {u"wv"_s, {u"-c:a"_s, u"wavpack"_s}},
    {u"ac3"_s, {u"-c:a"_s, u"ac3"_s}, true},
    {u"eac3"_s, {u"-c:a"_s, u"eac3"_s}, true},
    {u"dts"_s, {u"-c:a"_s, u"dca"_s, u"-strict"_s, u"-2"_s}, true},
};

// A mutagen script that tags the file given last: "key=value" arguments, a key repeated for several
// values; the kind of tag by the first argument (apev2, asf or vorbis).
const char* const TagWithMutagen = R"(
import sys, mutagen, mutagen.apev2
kind, items, path = sys.argv[1], sys.argv[2:-1], sys.argv[-1]
values = {}
for item in items:
    k, v = item.split("=", 1)
    values.setdefault(k, []).append(v)
t = mutagen.apev2.APEv2() if kind == "apev2" else mutagen.File(path)
for k, v in values.items():
    (t if kind == "apev2" else t.tags)[k] = v if len(v) > 1 or kind != "apev2" else v[0]
t.save(path) if kind == "apev2" else t.save()
)";

// A tagged file of every container the writers serve, with the code each container's writer gives for a
// file it cannot open for writing (WMA's editor knows only a failed write), through the front and, where
// the file holds tags, from the writers of its formats called past the front (their own numbering).
struct TWriteTarget {
    QString Name;   // in the test folder
    QString From;
    int Refused;
    QString Units;  // "-" where the file holds no format to write
};

// Plain and tagged outputs of every container, and the tagged sources of each format the front reads,
// made once per run.
class RealFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!testing_support::MissingTool(Python, u"import mutagen"_s).isEmpty() || testing_support::FfmpegPath().isEmpty())
            return;
        Dir = new testing_support::TempDir;
        // Every output in one ffmpeg run; should one encoder be missing, each output is tried on its own.
        const QString sine = u"sine=frequency=440:sample_rate=48000:duration=0.3"_s;
        auto outputArgs = [&](const TOutput& O, const QString& File, bool Tagged) {
            return QStringList{u"-map"_s, u"0:a"_s, u"-ac"_s, u"2"_s, u"-fflags"_s, u"+bitexact"_s, u"-map_metadata"_s, u"-1"_s}
                   + O.Codec + (Tagged ? SourceTags : QStringList()) + QStringList{u"-y"_s, File};
        };
        const QStringList input{u"-v"_s, u"error"_s, u"-nostdin"_s, u"-filter_threads"_s, u"1"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, sine};
        QStringList all = input;
        for (const TOutput& o : Outputs) {
            Plain[o.Ext] = Dir->QFile(u"plain."_s + o.Ext);
            Tagged[o.Ext] = Dir->QFile(u"tagged."_s + o.Ext);
            all << outputArgs(o, Plain[o.Ext], false) << outputArgs(o, Tagged[o.Ext], true);
        }
        if (!testing_support::RunProgram(testing_support::FfmpegPath(), all).Ok()) {
            for (const TOutput& o : Outputs) {
                for (auto* made : {&Plain, &Tagged}) {
                    const QString file = (*made)[o.Ext];
                    if (!testing_support::RunProgram(testing_support::FfmpegPath(),
                                                     input + outputArgs(o, file, made == &Tagged)).Ok())
                        (*made)[o.Ext].clear();
                }
            }
        }
        // The MP3 source is tagged by mid3v2, the others by ffmpeg.
        if (!Plain[u"mp3"_s].isEmpty() && !testing_support::FindTool(u"mid3v2"_s).isEmpty()) {
            const QString file = Dir->QFile(u"mid3v2.mp3"_s);
            QFile::copy(Plain[u"mp3"_s], file);
            if (testing_support::RunProgram(testing_support::FindTool(u"mid3v2"_s),
                    {u"-q"_s, u"-t"_s, u"Src Title"_s, u"-a"_s, u"Src Artist"_s, u"-A"_s, u"Src Album"_s, u"-T"_s, u"3/12"_s, file})
                    .Ok())
                Sources << file;
        }
        for (const char* ext : {"flac", "ogg", "m4a", "wv", "wma"})
            if (!Tagged[QLatin1String(ext)].isEmpty()) Sources << Tagged[QLatin1String(ext)];
        // A FLAC source with two artists, as mutagen writes repeated fields.
        if (!Plain[u"flac"_s].isEmpty()) {
            Repeated = Dir->QFile(u"repeated.flac"_s);
            QFile::copy(Plain[u"flac"_s], Repeated);
            if (!MutagenTag(Repeated, u"vorbis"_s, {u"title=Src Title"_s, u"artist=First Artist"_s, u"artist=Second Artist"_s,
                                                     u"album=Src Album"_s, u"tracknumber=3"_s, u"tracktotal=12"_s}))
                Repeated.clear();
        }
        if (!Plain[u"wav"_s].isEmpty() && !testing_support::FindTool(u"mpcenc"_s).isEmpty()) {
            const QString mpc = Dir->QFile(u"musepack.mpc"_s);
            if (testing_support::RunProgram(testing_support::FindTool(u"mpcenc"_s), {u"--silent"_s, Plain[u"wav"_s], mpc}).Ok()
                && MutagenTag(mpc, u"apev2"_s, {u"Title=Src Title"_s, u"Artist=Src Artist"_s}))
                Musepack = mpc;
        }
    }

    static void TearDownTestSuite()
    {
        delete Dir;
        Dir = nullptr;
    }

    void SetUp() override
    {
        TW_REQUIRE_TOOL(Python, u"import mutagen"_s);
        TW_REQUIRE_FIXTURES();
    }

    static QString Copy(const QString& From, const QString& Name)
    {
        const QString to = Dir->QFile(Name);
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(From, to)) << From.toStdString();
        return to;
    }

    static bool MutagenTag(const QString& File, const QString& Kind, const QStringList& Items)
    {
        const auto run = testing_support::RunProgram(Python, QStringList{u"-c"_s, QString::fromUtf8(TagWithMutagen), Kind} + Items + QStringList{File});
        EXPECT_TRUE(run.Ok()) << run.Describe();
        return run.Ok();
    }

    static inline testing_support::TempDir* Dir = nullptr;
    static inline std::map<QString, QString> Plain, Tagged;
    static inline QStringList Sources;
    static inline QString Repeated;
    static inline QString Musepack;   // mpcenc's, with an APEv2 tag by mutagen
    static std::vector<TWriteTarget> WriteTargets();
    static inline const QStringList SourceTags{u"-metadata"_s, u"title=Src Title"_s, u"-metadata"_s, u"artist=Src Artist"_s,
                                               u"-metadata"_s, u"album=Src Album"_s, u"-metadata"_s, u"track=3/12"_s};
};

// ---------------------------------------------------------------------------------------------
// The matrix

// The fields a step leaves, each with every value in order; no fields at all for a stripped file.
struct TFields {
    QStringList Title, Artist, Album, Track, Disc;
    bool Empty() const { return Title.isEmpty() && Artist.isEmpty() && Album.isEmpty() && Track.isEmpty() && Disc.isEmpty(); }
};

struct TStep {
    QString File, Before; // the file after the step, and the one it started from
    QString Name;
    int Result = -1;
    TFields Expect;
    std::optional<TFields> ForMutagen, ForExiftool;   // where a peer cannot read all of Expect
    std::map<QString, QString> FfmpegAlso;             // further tags ffmpeg reads (keys lower case)
    bool KeepsAll = false;   // an unchanged save: mutagen reads every key and value it read before
    QStringList AbsentKeys;  // keys mutagen must not read
    bool ResultChecked = true;
};

// How a peer shows several values of one field: all of them, joined into one text, or only one.
enum class TShows { All, Joined, First, Last, FirstLast };
struct TPeerView {
    TShows How = TShows::All;
    QString Separator;
};

QStringList Viewed(const QStringList& Values, const TPeerView& View)
{
    if (Values.size() < 2) return Values;
    switch (View.How) {
    case TShows::All: return Values;
    case TShows::Joined: return {Values.join(View.Separator)};
    case TShows::First: return {Values.first()};
    case TShows::Last: return {Values.last()};
    case TShows::FirstLast: return Values.mid(1) + Values.mid(0, 1);
    }
    return Values;
}

// ffmpeg joins the repeated fields of a Vorbis comment with ";" and shows one value of the other
// formats: the first of an ID3v2 frame, the one it read last of repeated WMA attributes (which the
// writers put first); a WAV file's INFO list, which it reads instead of the ID3 chunk, holds one text a
// field. exiftool joins the values of an ID3v2 text frame with "/".
TPeerView FfmpegView(const QString& File)
{
    const QString ext = QFileInfo(File).suffix();
    if (ext == u"flac"_s || ext == u"ogg"_s || ext == u"opus"_s) return {TShows::Joined, u";"_s};
    tags::TWAVTag info;
    if (ext == u"wav"_s && info.LoadFromFile(File) == tags::WAVTAGLIBRARY_SUCCESS && info.Count() > 0) return {TShows::Joined, u", "_s};
    return {TShows::First, {}};
}

TPeerView ExiftoolView(const QString& Ext)
{
    // A WMA file's repeated attributes in the order of the file, where the first value comes last.
    if (Ext == u"wma"_s) return {TShows::FirstLast, {}};
    // ID3v2 (MP3, MP2, AIFF, WAV, DTS) values joined as exiftool shows them.
    if (Ext == u"mp3"_s || Ext == u"mp2"_s || Ext == u"aiff"_s || Ext == u"wav"_s || Ext == u"dts"_s) return {TShows::Joined, u"/"_s};
    return {TShows::All, {}};
}

// The one value exiftool shows of a field: of repeated WMA attributes the one it read last, as ffmpeg;
// of an MP4 atom with several values the last (of mutagen's files too).
TPeerView ExiftoolSingleView(const QString& Ext)
{
    if (Ext == u"wma"_s) return {TShows::First, {}};
    if (Ext == u"m4a"_s) return {TShows::Last, {}};
    return ExiftoolView(Ext);
}

// The formats exiftool 12 reads no tags of (WavPack, Musepack version 8, raw DTS).
bool ExiftoolReads(const QString& Ext) { return Ext != u"wv"_s && Ext != u"mpc"_s && Ext != u"dts"_s; }

// Compares each field of one step with what mutagen, ffmpeg and exiftool read.
void CheckStep(const TStep& S, const QJsonObject& Peers, const TFfmpegRead& Probe)
{
    const std::string where = S.Name.toStdString();
    const QString ext = QFileInfo(S.File).suffix();
    const QJsonObject mutagen = Peers[S.File].toObject()[u"mutagen"_s].toObject();
    const QJsonObject exiftool = Peers[S.File].toObject()[u"exiftool"_s].toObject();
    const QJsonObject exiftoolSingle = Peers[S.File].toObject()[u"exiftool-single"_s].toObject();
    auto fieldsOf = [](const TFields& F) {
        return std::vector<std::pair<const char*, const QStringList*>>{
            {"title", &F.Title}, {"artist", &F.Artist}, {"album", &F.Album}, {"track", &F.Track}, {"disc", &F.Disc}};
    };
    const auto fields = fieldsOf(S.Expect);
    if (ext != u"dts"_s) {   // mutagen does not read raw DTS streams
        const TFields& forMutagen = S.ForMutagen ? *S.ForMutagen : S.Expect;
        if (forMutagen.Empty()) {
            EXPECT_EQ(mutagen[u"count"_s].toInt(), 0) << where << ": fields left " << Json(mutagen);
        } else {
            for (const auto& [key, expected] : fieldsOf(forMutagen))
                EXPECT_EQ(Values(mutagen, QLatin1String(key)), *expected) << where << ": mutagen's " << key << " " << Json(mutagen);
        }
    }
    for (const auto& [key, expected] : fields) {
        const QString probed = QLatin1String(key) == u"track"_s ? Probe.Track()
                               : QLatin1String(key) == u"disc"_s ? Probe.Disc()
                                                                 : Probe.Tag(QLatin1String(key));
        EXPECT_EQ(probed.isEmpty() ? QStringList() : QStringList{probed}, Viewed(*expected, FfmpegView(S.File)))
            << where << ": ffmpeg's " << key;
    }
    for (const auto& [key, expected] : S.FfmpegAlso) EXPECT_EQ(Probe.Tag(key), expected) << where << ": ffmpeg's " << key.toStdString();
    if (ExiftoolReads(ext) && !testing_support::FindTool(u"exiftool"_s).isEmpty()) {
        for (const auto& [key, expected] : fieldsOf(S.ForExiftool ? *S.ForExiftool : S.Expect)) {
            EXPECT_EQ(Values(exiftool, QLatin1String(key)), Viewed(*expected, ExiftoolView(ext)))
                << where << ": exiftool's " << key << " " << Json(exiftool);
            EXPECT_EQ(Values(exiftoolSingle, QLatin1String(key)), Viewed(*expected, ExiftoolSingleView(ext)))
                << where << ": exiftool's single " << key << " " << Json(exiftoolSingle);
        }
    }
}

TFields Fields(const QString& Title, const QStringList& Artist, const QString& Album, const QString& Track,
               const QString& Disc = {})
{
    auto list = [](const QString& Value) { return Value.isEmpty() ? QStringList() : QStringList{Value}; };
    return {list(Title), Artist, list(Album), list(Track), list(Disc)};
}

TEST_F(RealFiles, EveryContainerThroughTheEngineSteps)
{
    ASSERT_EQ(Sources.size(), 6) << "a tagged source could not be made";
    ASSERT_FALSE(Repeated.isEmpty()) << "the source with two artists could not be made";
    std::vector<TStep> steps;
    std::vector<QString> notes;
    const TFields source = Fields(u"Src Title"_s, {u"Src Artist"_s}, u"Src Album"_s, u"3/12"_s);
    for (const TOutput& o : Outputs) {
        const QString plain = Plain[o.Ext];
        if (plain.isEmpty()) {
            notes.push_back(o.Ext + u": ffmpeg cannot write it"_s);
            continue;
        }
        auto step = [&](const QString& From, const QString& Name) {
            TStep s;
            s.Before = From;
            s.Name = o.Ext + u'-' + Name;
            s.File = Copy(From, s.Name + u'.' + o.Ext);
            return s;
        };
        auto expect = [&](TStep& S, const TFields& Fields) {
            if (!o.RawAC3) S.Expect = Fields;   // nothing is written
        };
        QString copied;   // the copy the edits go on with, as the engine adds its fields to a copy
        for (const QString& from : std::as_const(Sources)) {
            TStep s = step(plain, u"copy-"_s + QFileInfo(from).fileName().replace(u'.', u'_'));
            s.Result = CopyTags(from, s.File);
            expect(s, source);
            steps.push_back(s);
            if (copied.isEmpty()) copied = s.File;
        }
        {
            // Two artists stay two values, in their order.
            TStep s = step(plain, u"copy-repeated"_s);
            s.Result = CopyTags(Repeated, s.File);
            expect(s, Fields(u"Src Title"_s, {u"First Artist"_s, u"Second Artist"_s}, u"Src Album"_s, u"3/12"_s));
            steps.push_back(s);
            TStep same = step(s.File, u"repeated-unchanged"_s);
            same.Result = WriteTags(same.File, {});
            same.Expect = s.Expect;
            same.KeepsAll = true;
            steps.push_back(same);
        }
        {
            TStep s = step(plain, u"copy-untagged"_s);
            s.Result = CopyTags(Plain[u"wav"_s], s.File);
            s.ResultChecked = false;
            steps.push_back(s);
        }
        TStep first = step(copied, u"write1"_s);
        first.Result = WriteTags(first.File, {{u"ARTIST"_s, u"One Artist"_s}, {u"TITLE"_s, u"One Title"_s},
                                               {u"ALBUM"_s, u"One Album"_s}, {u"TRACKNUMBER"_s, u"4"_s}, {u"TOTALTRACKS"_s, u"9"_s}});
        expect(first, Fields(u"One Title"_s, {u"One Artist"_s}, u"One Album"_s, u"4/9"_s));
        steps.push_back(first);
        // The engine given every field empty clears them all, down to the last one of each format.
        TStep cleared = step(first.File, u"cleared"_s);
        cleared.Result = engine::WriteTagsToFile(cleared.File, engine::TTagRec(), engine::TagKindAutomatic) ? tags::trcSuccess
                                                                                                            : tags::trcUnknownError;
        cleared.ResultChecked = !o.RawAC3;
        steps.push_back(cleared);
        TStep second = step(first.File, u"write2"_s);
        second.Result = WriteTags(second.File, {{u"ARTIST"_s, u"Two Artist, longer"_s}, {u"TITLE"_s, u"Two"_s},
                                                 {u"TRACKNUMBER"_s, u"11"_s}});
        expect(second, Fields(u"Two"_s, {u"Two Artist, longer"_s}, u"One Album"_s, u"11/9"_s));
        steps.push_back(second);
        TStep lone = step(second.File, u"track-without-total"_s);
        lone.Result = WriteTags(lone.File, {{u"TRACKNUMBER"_s, u"7"_s}, {u"TOTALTRACKS"_s, QString()}});
        expect(lone, Fields(u"Two"_s, {u"Two Artist, longer"_s}, u"One Album"_s, u"7"_s));
        steps.push_back(lone);
        TStep same = step(lone.File, u"unchanged"_s);
        same.Result = WriteTags(same.File, {});
        same.Expect = lone.Expect;
        same.KeepsAll = !o.RawAC3;
        steps.push_back(same);
        TStep strip = step(same.File, u"strip"_s);
        strip.Result = tags::StripTagsFromFile(strip.File, tags::ttAutomatic);
        strip.ResultChecked = false;
        steps.push_back(strip);
    }

    // Files other programs tagged with several values or a total, saved unchanged and edited.
    auto derived = [&](const QString& From, const QString& Name) {
        TStep s;
        s.Name = Name;
        s.Before = Copy(From, Name + u"-before."_s + QFileInfo(From).suffix());
        s.File = Copy(s.Before, Name + u'.' + QFileInfo(From).suffix());
        return s;
    };
    {
        // WavPack's APEv2 tag with two artists in one item, as mutagen writes them.
        TStep made = derived(Plain[u"wv"_s], u"apev2-repeated"_s);
        ASSERT_TRUE(MutagenTag(made.Before, u"apev2"_s, {u"Title=T"_s, u"Artist=A1"_s, u"Artist=A2"_s, u"Track=5/12"_s}));
        QFile::remove(made.File);
        QFile::copy(made.Before, made.File);
        made.Result = WriteTags(made.File, {});
        made.Expect = Fields(u"T"_s, {u"A1"_s, u"A2"_s}, {}, u"5/12"_s);
        made.KeepsAll = true;
        steps.push_back(made);
        // Editing the first artist keeps the second.
        TStep edit = derived(made.Before, u"apev2-repeated-edit"_s);
        edit.Result = WriteTags(edit.File, {{u"ARTIST"_s, u"A1 edited"_s}});
        edit.Expect = Fields(u"T"_s, {u"A1 edited"_s, u"A2"_s}, {}, u"5/12"_s);
        steps.push_back(edit);
    }
    {
        // mutagen's WMA with three authors, the first in the content description and the others in the
        // metadata library ahead of it in the header, and ffmpeg's WMA with its "WM/TrackNumber" 3/12.
        TStep made = derived(Plain[u"wma"_s], u"wma-repeated"_s);
        ASSERT_TRUE(MutagenTag(made.Before, u"asf"_s, {u"Title=T"_s, u"Author=A1"_s, u"Author=A2"_s, u"Author=A3"_s,
                                                        u"WM/TrackNumber=5/12"_s}));
        QFile::remove(made.File);
        QFile::copy(made.Before, made.File);
        made.Result = WriteTags(made.File, {});
        made.Expect = Fields(u"T"_s, {u"A1"_s, u"A2"_s, u"A3"_s}, {}, u"5/12"_s);
        made.KeepsAll = true;
        steps.push_back(made);
        TStep ffmpeg = derived(Tagged[u"wma"_s], u"wma-ffmpeg-unchanged"_s);
        ffmpeg.Result = WriteTags(ffmpeg.File, {});
        ffmpeg.Expect = source;
        ffmpeg.KeepsAll = true;
        steps.push_back(ffmpeg);
    }

    {
        // ffmpeg's WAV with its LIST chunk between "fmt " and the audio: the copy takes its room, a longer
        // title moves the tags behind the audio.
        TStep copy = derived(Tagged[u"wav"_s], u"wav-ffmpeg-list-copy"_s);
        copy.Result = CopyTags(Sources[0], copy.File);
        copy.Expect = source;
        steps.push_back(copy);
        TStep longer = derived(copy.File, u"wav-ffmpeg-list-longer"_s);
        const QString title(600, u'L');
        longer.Result = WriteTags(longer.File, {{u"TITLE"_s, title}});
        longer.Expect = Fields(title, {u"Src Artist"_s}, u"Src Album"_s, u"3/12"_s);
        steps.push_back(longer);
    }
    for (const char* kind : {"flac", "ogg", "opus"}) {
        // Totals as mutagen and vorbiscomment write them, "TRACKTOTAL" and "DISCTOTAL": the front reads
        // them as its totals, and a save keeps them under those names, never beside a second total.
        const QString ext = QLatin1String(kind);
        TStep same = derived(Plain[ext], ext + u"-tracktotal-unchanged"_s);
        ASSERT_TRUE(MutagenTag(same.Before, u"vorbis"_s, {u"title=T"_s, u"tracknumber=3"_s, u"tracktotal=12"_s,
                                                           u"discnumber=1"_s, u"disctotal=2"_s}));
        engine::TTagRec read;
        engine::ReadTagsFromFile(same.Before, read);
        EXPECT_EQ(read.TrackNo.toStdString() + " of " + read.TrackCount.toStdString(), "3 of 12") << kind;
        QFile::remove(same.File);
        QFile::copy(same.Before, same.File);
        same.Result = WriteTags(same.File, {});
        same.Expect = Fields(u"T"_s, {}, {}, u"3/12"_s, u"1/2"_s);
        same.KeepsAll = true;
        same.AbsentKeys = QStringList{u"totaltracks"_s, u"totaldiscs"_s};
        steps.push_back(same);
        TStep edit = derived(same.Before, ext + u"-tracktotal-edit"_s);
        edit.Result = WriteTags(edit.File, {{u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"9"_s}, {u"TOTALDISCS"_s, u"3"_s}});
        edit.Expect = Fields(u"T"_s, {}, {}, u"3/9"_s, u"1/3"_s);
        edit.AbsentKeys = same.AbsentKeys;
        steps.push_back(edit);
        engine::ReadTagsFromFile(edit.File, read);
        EXPECT_EQ(read.TrackNo.toStdString() + " of " + read.TrackCount.toStdString(), "3 of 9") << kind;
        // The engine clears the total it is given empty: both names of it go.
        TStep cleared = derived(same.Before, ext + u"-tracktotal-cleared"_s);
        engine::TTagRec rec;
        for (QString* field : {&rec.Artist, &rec.Album, &rec.Title, &rec.Genre, &rec.Year, &rec.Comment, &rec.EncodedBy,
                              &rec.EncoderSettings})
            *field = QString::fromUtf16(engine::KeepTagMarker);
        rec.TrackNo = u"5"_s;
        cleared.Result = engine::WriteTagsToFile(cleared.File, rec, engine::TagKindAutomatic) ? tags::trcSuccess : tags::trcUnknownError;
        cleared.Expect = Fields(u"T"_s, {}, {}, u"5"_s, u"1/2"_s);
        steps.push_back(cleared);
    }
    {
        // An APEv2 title that starts with "BINARY" is text like any other, edited or copied in.
        const QString title = u"BINARY Star (album version)"_s;
        TStep edit = derived(Tagged[u"wv"_s], u"wv-binary-title-edit"_s);
        edit.Result = WriteTags(edit.File, {{u"TITLE"_s, title}});
        edit.Expect = Fields(title, {u"Src Artist"_s}, u"Src Album"_s, u"3/12"_s);
        steps.push_back(edit);
        const QString source = Copy(Plain[u"flac"_s], u"binary-title-source.flac"_s);
        ASSERT_TRUE(MutagenTag(source, u"vorbis"_s, {u"title="_s + title, u"artist=Src Artist"_s, u"album=Src Album"_s,
                                                      u"tracknumber=3"_s, u"tracktotal=12"_s}));
        TStep copy = derived(Plain[u"wv"_s], u"wv-binary-title-copy"_s);
        copy.Result = CopyTags(source, copy.File);
        copy.Expect = edit.Expect;
        steps.push_back(copy);
    }
    {
        // ffmpeg's WAV keeps its INFO texts in UTF-8, as ffmpeg reads them, through an unchanged save and an
        // edit. exiftool reads INFO texts as Windows-1252, from ffmpeg's file as from ours.
        const QString made = Dir->QFile(u"ffmpeg-utf8.wav"_s);
        ASSERT_TRUE(testing_support::RunProgram(testing_support::FfmpegPath(),
            {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, Plain[u"wav"_s], u"-c"_s, u"copy"_s, u"-metadata"_s, u"title=FF Title"_s,
             u"-metadata"_s, u"artist=FF \u00C4rtist"_s, u"-metadata"_s, u"album=FF Album"_s, made}).Ok());
        const QString mojibake = u"FF \u00C3\u201Ertist"_s;   // the UTF-8 of "Ä" read as Windows-1252
        TStep same = derived(made, u"wav-ffmpeg-utf8-unchanged"_s);
        same.Result = WriteTags(same.File, {});
        same.Expect = Fields(u"FF Title"_s, {u"FF \u00C4rtist"_s}, u"FF Album"_s, {});
        same.ForMutagen = TFields();   // mutagen reads no INFO list
        same.ForExiftool = Fields(u"FF Title"_s, {mojibake}, u"FF Album"_s, {});
        same.KeepsAll = true;
        steps.push_back(same);
        TStep edit = derived(made, u"wav-ffmpeg-utf8-edit"_s);
        edit.Result = WriteTags(edit.File, {{u"ALBUM"_s, u"N\u00EBw Album"_s}});
        edit.Expect = Fields(u"FF Title"_s, {u"FF \u00C4rtist"_s}, u"N\u00EBw Album"_s, {});
        edit.ForMutagen = TFields();
        edit.ForExiftool = Fields(u"FF Title"_s, {mojibake}, u"N\u00C3\u00ABw Album"_s, {});
        steps.push_back(edit);
    }
    {
        // mutagen's WAV, tagged in its ID3 chunk alone, gets no INFO list, which ffmpeg would read instead
        // (and so lose the album artist, the disc and the user fields).
        const QString made = Copy(Plain[u"wav"_s], u"mutagen-id3.wav"_s);
        const auto tagged = testing_support::RunProgram(Python, {u"-c"_s, uR"(
import sys, mutagen.wave, mutagen.id3 as id3
f = mutagen.wave.WAVE(sys.argv[1])
f.add_tags()
for frame in (id3.TIT2(encoding=3, text="T"), id3.TPE1(encoding=3, text=["A1", "A2"]), id3.TALB(encoding=3, text="Al"),
              id3.TPE2(encoding=3, text="Album Artist"), id3.TPOS(encoding=3, text="1/2"), id3.TRCK(encoding=3, text="3/12"),
              id3.TXXX(encoding=3, desc="MOOD", text="calm")):
    f.tags.add(frame)
f.save()
)"_s, made});
        ASSERT_TRUE(tagged.Ok()) << tagged.Describe();
        const std::map<QString, QString> kept{{u"album_artist"_s, u"Album Artist"_s}, {u"mood"_s, u"calm"_s}};
        TStep same = derived(made, u"wav-id3-unchanged"_s);
        same.Result = WriteTags(same.File, {});
        same.Expect = Fields(u"T"_s, {u"A1"_s, u"A2"_s}, u"Al"_s, u"3/12"_s, u"1/2"_s);
        same.FfmpegAlso = kept;
        same.KeepsAll = true;
        steps.push_back(same);
        TStep edit = derived(made, u"wav-id3-edit"_s);
        edit.Result = WriteTags(edit.File, {{u"TITLE"_s, u"Edited"_s}});
        edit.Expect = Fields(u"Edited"_s, {u"A1"_s, u"A2"_s}, u"Al"_s, u"3/12"_s, u"1/2"_s);
        edit.FfmpegAlso = kept;
        steps.push_back(edit);
    }
    {
        // The engine's extraction of a tagged WebM: the stream copied out as the encoder copies it (tags
        // and all), or decoded to WAV where the stream has no file type of its own; then the engine's tag
        // step in "Copy from source" mode, whose source has no tag the library reads.
        const QString webm = Dir->QFile(u"tagged.webm"_s);
        ASSERT_TRUE(testing_support::RunProgram(testing_support::FfmpegPath(),
            QStringList{u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, Tagged[u"opus"_s], u"-c:a"_s, u"copy"_s} + SourceTags + QStringList{webm}).Ok());
        for (const QStringList& extraction : {QStringList{u"-c:a"_s, u"copy"_s, u"opus"_s}, QStringList{u"wav"_s}}) {
            TStep s;
            s.Name = u"extraction-"_s + extraction.last();
            s.Before = Dir->QFile(s.Name + u"-encoder."_s + extraction.last());
            QStringList args{u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, webm};
            ASSERT_TRUE(testing_support::RunProgram(testing_support::FfmpegPath(), args + extraction.mid(0, extraction.size() - 1) + QStringList{s.Before}).Ok());
            s.File = Copy(s.Before, s.Name + u'.' + extraction.last());
            s.Result = engine::CopyTags(webm, s.File, engine::TagKindAutomatic) ? tags::trcSuccess : tags::trcUnknownError;
            s.ResultChecked = false;   // nothing to copy need not be a success
            s.Expect = source;
            if (extraction.last() == u"wav"_s) {
                // ffmpeg's INFO list: mutagen reads none, exiftool no track number (ffmpeg's "IPRT").
                s.ForMutagen = TFields();
                s.ForExiftool = Fields(u"Src Title"_s, {u"Src Artist"_s}, u"Src Album"_s, {});
            }
            s.KeepsAll = true;
            steps.push_back(s);
        }
    }

    QStringList files, audio;
    for (const TStep& s : steps) {
        files << s.File;
        audio << s.File;
        if (!audio.contains(s.Before)) audio << s.Before;
        if (s.KeepsAll && !files.contains(s.Before)) files << s.Before;
        const QString ext = QFileInfo(s.File).suffix();
        const bool raw = ext == u"ac3"_s || ext == u"eac3"_s || ext == u"dts"_s;
        // Every save reports success, but for raw AC-3 and DTS, which get no tag at all.
        if (s.ResultChecked) {
            EXPECT_EQ(s.Result, raw ? tags::trcNotSupportedFormat : tags::trcSuccess) << s.Name.toStdString();
        }
    }
    const auto ffmpeg = FfmpegRead(audio, Dir->QPath());
    const QJsonObject peers = PeerFields(files);
    for (const TStep& s : steps) {
        const std::string where = s.Name.toStdString();
        const QString ext = QFileInfo(s.File).suffix();
        const bool raw = ext == u"ac3"_s || ext == u"eac3"_s || ext == u"dts"_s;
        EXPECT_EQ(ffmpeg.at(s.File).Md5, ffmpeg.at(s.Before).Md5) << where << ": the audio changed";
        EXPECT_FALSE(ffmpeg.at(s.File).Md5.isEmpty()) << where;
        if (raw) {
            EXPECT_EQ(FileBytes(s.File), FileBytes(s.Before)) << where << ": a raw AC-3 stream was written";
            continue;
        }
        if (s.KeepsAll) {
            const QJsonObject before = peers[s.Before].toObject()[u"mutagen"_s].toObject()[u"all"_s].toObject();
            const QJsonObject after = peers[s.File].toObject()[u"mutagen"_s].toObject()[u"all"_s].toObject();
            // Every key keeps every value in its order; a WMA file gains the zero-based "WM/Track".
            for (auto it = before.begin(); it != before.end(); ++it)
                EXPECT_EQ(Json(QJsonObject{{it.key(), after[it.key()]}}), Json(QJsonObject{{it.key(), it.value()}}))
                    << where << ": an unchanged save changed what mutagen reads";
            // ffmpeg and exiftool too read every tag they read before, as before.
            for (const auto& [key, value] : ffmpeg.at(s.Before).Tags)
                EXPECT_EQ(ffmpeg.at(s.File).Tag(key), value) << where << ": an unchanged save changed ffmpeg's " << key.toStdString();
            // (A value ffmpeg writes into both WMA descriptions is one attribute, kept once.)
            auto distinct = [&](const QString& File, const char* Peer) {
                QJsonObject fields = peers[File].toObject()[QLatin1String(Peer)].toObject();
                for (auto it = fields.begin(); it != fields.end(); ++it) {
                    QStringList values = Values(fields, it.key());
                    values.removeDuplicates();
                    *it = QJsonArray::fromStringList(values);
                }
                return Json(fields);
            };
            for (const char* peer : {"exiftool", "exiftool-single"})
                EXPECT_EQ(distinct(s.File, peer), distinct(s.Before, peer)) << where << ": an unchanged save changed what " << peer << " reads";
        }
        const QJsonObject read = peers[s.File].toObject()[u"mutagen"_s].toObject()[u"all"_s].toObject();
        for (const QString& key : s.AbsentKeys)
            EXPECT_FALSE(read.contains(key)) << where << ": mutagen reads " << key.toStdString() << " " << Json(read);
        CheckStep(s, peers, ffmpeg.at(s.File));
    }
    for (const QString& note : notes) std::cout << note.toStdString() << "\n";
}


// ---------------------------------------------------------------------------------------------
// An unchanged save of files other programs tagged with every kind of field

// A mutagen script that tags each "ext=file" argument in the way of its container with four scripts and
// an emoji, repeated comments, lyrics (two languages in ID3v2), two genres, user texts (one of two lines,
// one of two values), ReplayGain, a date and two pictures (front and back); ID3v2.4 in MP3 and WAV,
// ID3v2.3 in MP2 and AIFF.
const char* const TagRichly = R"PY(
import sys, struct, zlib, mutagen, mutagen.id3 as id3, mutagen.apev2, mutagen.mp4, mutagen.asf, mutagen.flac, mutagen.wave, mutagen.aiff
def png(rgb):
    raw = b"".join(b"\0" + bytes(rgb) * 4 for _ in range(4))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
FRONT, BACK = png((200, 30, 30)), png((30, 30, 200))
TITLE = "Ünïcödé 日本語 Привет 🎵"
LYRICS = "la la la\nsecond line"
NOTES = "first line\nsecond line"
IDS = ["0383dadf-2a4e-4d10-a46a-e9e041da8eb3", "f59c5520-5f46-4d2c-b2c4-822eabf53419"]
def tag_id3(t, v24):
    t.add(id3.TIT2(encoding=3, text=TITLE))
    t.add(id3.TPE1(encoding=3, text=["A1", "A2"]))
    t.add(id3.COMM(encoding=3, lang="eng", desc="", text="My comment"))
    t.add(id3.COMM(encoding=3, lang="deu", desc="Notiz", text="Kommentar"))
    t.add(id3.USLT(encoding=3, lang="eng", desc="", text=LYRICS))
    t.add(id3.USLT(encoding=3, lang="deu", desc="Strophe", text="Strophe eins"))
    t.add(id3.TCON(encoding=3, text=["Rock", "Pop"]))
    t.add(id3.TXXX(encoding=3, desc="NOTES", text=NOTES))
    t.add(id3.TXXX(encoding=3, desc="MusicBrainz Artist Id", text=IDS))
    t.add(id3.TXXX(encoding=3, desc="replaygain_track_gain", text="-6.50 dB"))
    if v24: t.add(id3.TDRC(encoding=3, text="2019-04-23"))
    else: t.add(id3.TYER(encoding=3, text="2019"))
    t.add(id3.APIC(encoding=3, mime="image/png", type=3, desc="front", data=FRONT))
    t.add(id3.APIC(encoding=3, mime="image/png", type=4, desc="back", data=BACK))
def vorbis(t):
    for k, v in (("title", TITLE), ("artist", "A1"), ("artist", "A2"), ("comment", "My comment"), ("comment", "Second comment"),
                 ("lyrics", LYRICS), ("genre", "Rock"), ("genre", "Pop"), ("notes", NOTES), ("musicbrainz_artistid", IDS[0]),
                 ("musicbrainz_artistid", IDS[1]), ("replaygain_track_gain", "-6.50 dB"), ("date", "2019-04-23")):
        t.append((k, v))
def flac_picture(data, kind, desc):
    p = mutagen.flac.Picture()
    p.type, p.mime, p.desc, p.data, p.width, p.height, p.depth = kind, "image/png", desc, data, 4, 4, 24
    return p
for item in sys.argv[1:]:
    ext, path = item.split("=", 1)
    if ext in ("mp3", "mp2"):
        t = id3.ID3(); tag_id3(t, ext == "mp3"); t.save(path, v2_version=4 if ext == "mp3" else 3)
    elif ext in ("wav", "aiff"):
        f = mutagen.File(path); f.add_tags(); tag_id3(f.tags, ext == "wav"); f.save(v2_version=4 if ext == "wav" else 3)
    elif ext in ("flac", "ogg", "opus"):
        f = mutagen.File(path)
        if f.tags is None: f.add_tags()
        vorbis(f.tags)
        if ext == "flac":
            f.add_picture(flac_picture(FRONT, 3, "front")); f.add_picture(flac_picture(BACK, 4, "back"))
        else:
            import base64
            for data, kind, desc in ((FRONT, 3, "front"), (BACK, 4, "back")):
                f.tags.append(("metadata_block_picture", base64.b64encode(flac_picture(data, kind, desc).write()).decode()))
        f.save()
    elif ext == "m4a":
        f = mutagen.File(path)
        if f.tags is None: f.add_tags()
        t = f.tags
        t["\xa9nam"] = [TITLE]; t["\xa9ART"] = ["A1", "A2"]; t["\xa9cmt"] = ["My comment", "Second comment"]
        t["\xa9lyr"] = [LYRICS]; t["\xa9gen"] = ["Rock", "Pop"]; t["\xa9day"] = ["2019-04-23"]
        ff = lambda vals: [mutagen.mp4.MP4FreeForm(v.encode()) for v in vals]
        t["----:com.apple.iTunes:NOTES"] = ff([NOTES])
        t["----:com.apple.iTunes:MusicBrainz Artist Id"] = ff(IDS)
        t["----:com.apple.iTunes:replaygain_track_gain"] = ff(["-6.50 dB"])
        t["covr"] = [mutagen.mp4.MP4Cover(FRONT, mutagen.mp4.MP4Cover.FORMAT_PNG), mutagen.mp4.MP4Cover(BACK, mutagen.mp4.MP4Cover.FORMAT_PNG)]
        f.save()
    elif ext == "wma":
        f = mutagen.asf.ASF(path); t = f.tags
        def picture(data, kind, desc):
            return mutagen.asf.ASFByteArrayAttribute(struct.pack("<BI", kind, len(data)) + "image/png\0".encode("utf-16-le")
                                                     + (desc + "\0").encode("utf-16-le") + data)
        t["Title"] = [TITLE]; t["Author"] = ["A1", "A2"]; t["WM/Lyrics"] = [LYRICS]; t["WM/Genre"] = ["Rock", "Pop"]
        t["Description"] = ["My comment"]; t["MyCustom"] = [NOTES]; t["MusicBrainz/Artist Id"] = IDS
        t["replaygain_track_gain"] = ["-6.50 dB"]; t["WM/Year"] = ["2019"]
        t["WM/Picture"] = [picture(FRONT, 3, "front"), picture(BACK, 4, "back")]
        f.save()
    elif ext in ("wv", "mpc"):
        t = mutagen.apev2.APEv2()
        t["Title"] = TITLE; t["Artist"] = ["A1", "A2"]; t["Comment"] = ["My comment", "Second comment"]; t["Lyrics"] = LYRICS
        t["Genre"] = ["Rock", "Pop"]; t["Notes"] = NOTES; t["MUSICBRAINZ_ARTISTID"] = IDS; t["REPLAYGAIN_TRACK_GAIN"] = "-6.50 dB"
        t["Year"] = "2019-04-23"
        t["Cover Art (Front)"] = mutagen.apev2.APEValue(b"front.png\0" + FRONT, mutagen.apev2.BINARY)
        t["Cover Art (Back)"] = mutagen.apev2.APEValue(b"back.png\0" + BACK, mutagen.apev2.BINARY)
        t.save(path)
    else:
        sys.exit("no tags for " + ext)
)PY";

TEST_F(RealFiles, AnUnchangedSaveKeepsEveryValueEachPeerReads)
{
    QStringList made{u"-c"_s, QString::fromUtf8(TagRichly)};
    std::vector<std::pair<QString, QString>> files;   // before and after the save
    for (const char* ext : {"mp3", "mp2", "wav", "aiff", "flac", "m4a", "ogg", "opus", "wma", "wv", "mpc"}) {
        const QString e = QLatin1String(ext);
        const QString from = e == u"mpc"_s ? Musepack : Plain[e];
        if (from.isEmpty()) {
            if (e != u"mpc"_s) ADD_FAILURE() << ext << ": no file to tag";
            continue;
        }
        files.emplace_back(Copy(from, u"rich-before."_s + e), Dir->QFile(u"rich-after."_s + e));
        made << e + u'=' + files.back().first;
    }
    const auto run = testing_support::RunProgram(Python, made);
    ASSERT_TRUE(run.Ok()) << run.Describe();
    QStringList all;
    for (const auto& [before, after] : files) {
        Copy(before, QFileInfo(after).fileName());
        EXPECT_EQ(WriteTags(after, {}), tags::trcSuccess) << after.toStdString();
        all << before << after;
    }
    const auto read = testing_support::RunProgram(Python, QStringList{u"-c"_s, QString::fromUtf8(ReadEverything)} + all);
    ASSERT_TRUE(read.Ok()) << read.Describe();
    const QJsonObject peers = QJsonDocument::fromJson(read.Out).object();
    const auto ffmpeg = FfmpegRead(all, Dir->QPath());
    int compared = 0;
    // Every key either peer read before or after, with its values in order.
    auto same = [&compared](const QJsonObject& Before, const QJsonObject& After, const std::string& Where) {
        QStringList keys = Before.keys() + After.keys();
        keys.removeDuplicates();
        for (const QString& key : std::as_const(keys)) {
            compared += int(Before[key].toArray().size());
            EXPECT_EQ(Json(QJsonObject{{key, After[key]}}), Json(QJsonObject{{key, Before[key]}})) << Where;
        }
    };
    for (const auto& [before, after] : files) {
        const std::string where = QFileInfo(after).suffix().toStdString();
        EXPECT_EQ(ffmpeg.at(after).Md5, ffmpeg.at(before).Md5) << where << ": the audio changed";
        EXPECT_FALSE(peers[before].toObject()[u"mutagen"_s].toObject().contains(u"error"_s)) << where;
        for (const char* peer : {"mutagen", "exiftool"})
            same(peers[before].toObject()[QLatin1String(peer)].toObject(), peers[after].toObject()[QLatin1String(peer)].toObject(),
                 where + ", " + peer);
        QJsonObject probedBefore, probedAfter;
        for (const auto& [key, value] : ffmpeg.at(before).Tags) probedBefore[key] = QJsonArray{value};
        for (const auto& [key, value] : ffmpeg.at(after).Tags) probedAfter[key] = QJsonArray{value};
        same(probedBefore, probedAfter, where + ", ffprobe");
    }
    std::cout << files.size() << " files, " << compared << " values compared\n";
}

// ---------------------------------------------------------------------------------------------
// What ffmpeg copies into an output, the engine's tag step keeps

// ffmpeg's conversion copies the fields of a WMA file (ReplayGain, MusicBrainz ids, a user's field,
// the date, the lyrics), the track of a WAV file's INFO list ("IPRT"), every genre and every value of a
// free-form atom of an MP4 file: the engine's copy of the source's tags into the output keeps each.
TEST_F(RealFiles, TheTagStepKeepsWhatTheEncoderCopied)
{
    const QString ids0 = u"0383dadf-2a4e-4d10-a46a-e9e041da8eb3"_s, ids1 = u"f59c5520-5f46-4d2c-b2c4-822eabf53419"_s;
    const QString wma = Copy(Plain[u"wma"_s], u"copied.wma"_s);
    ASSERT_TRUE(MutagenTag(wma, u"asf"_s, {u"Title=T"_s, u"replaygain_track_gain=-6.50 dB"_s, u"MusicBrainz/Artist Id="_s + ids0,
                                           u"MusicBrainz/Artist Id="_s + ids1, u"MyCustom=custom value"_s, u"WM/Year=2019"_s,
                                           u"WM/Lyrics=la la la"_s}));
    const QString m4a = Copy(Plain[u"m4a"_s], u"copied.m4a"_s);
    const auto tagged = testing_support::RunProgram(Python, {u"-c"_s, uR"(
import sys, mutagen.mp4
f = mutagen.mp4.MP4(sys.argv[1])
f["\xa9nam"] = ["T"]
f["\xa9gen"] = ["Rock", "Pop"]
f["----:com.apple.iTunes:MusicBrainz Artist Id"] = [mutagen.mp4.MP4FreeForm(v.encode()) for v in sys.argv[2:]]
f.save()
)"_s, m4a, ids0, ids1});
    ASSERT_TRUE(tagged.Ok()) << tagged.Describe();
    const QString wav = Dir->QFile(u"copied.wav"_s);
    ASSERT_TRUE(testing_support::RunProgram(testing_support::FfmpegPath(), {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s,
        Plain[u"wav"_s], u"-c"_s, u"copy"_s, u"-metadata"_s, u"title=T"_s, u"-metadata"_s, u"track=3/12"_s, wav}).Ok());

    struct TCase {
        QString Source;
        std::map<QString, QStringList> Expected;   // mutagen's keys of the MP3 output
    };
    const std::vector<TCase> cases = {
        {wma, {{u"TXXX:replaygain_track_gain"_s, {u"-6.50 dB"_s}}, {u"TXXX:MusicBrainz/Artist Id"_s, {ids0, ids1}},
               {u"TXXX:MyCustom"_s, {u"custom value"_s}}, {u"TDRC"_s, {u"2019"_s}}, {u"USLT::eng"_s, {u"la la la"_s}}}},
        {wav, {{u"TRCK"_s, {u"3/12"_s}}}},
        {m4a, {{u"TCON"_s, {u"Rock"_s, u"Pop"_s}}, {u"TXXX:MusicBrainz Artist Id"_s, {ids0, ids1}}}},
    };
    QStringList outputs;
    for (const TCase& c : cases) {
        const QString out = Dir->QFile(QFileInfo(c.Source).suffix() + u"-converted.mp3"_s);
        ASSERT_TRUE(testing_support::RunProgram(testing_support::FfmpegPath(), {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s,
            c.Source, u"-c:a"_s, u"libmp3lame"_s, out}).Ok());
        EXPECT_TRUE(engine::CopyTags(c.Source, out, engine::TagKindAutomatic)) << out.toStdString();
        outputs << out;
    }
    const auto read = testing_support::RunProgram(Python, QStringList{u"-c"_s, uR"(
import sys, json, mutagen.id3
texts = lambda v: v.text if isinstance(v.text, list) else [v.text]
print(json.dumps({p: {k: [str(x) for x in texts(v)] for k, v in mutagen.id3.ID3(p).items() if hasattr(v, "text")} for p in sys.argv[1:]}))
)"_s} + outputs);
    ASSERT_TRUE(read.Ok()) << read.Describe();
    const QJsonObject frames = QJsonDocument::fromJson(read.Out).object();
    for (size_t i = 0; i < cases.size(); ++i) {
        const QJsonObject got = frames[outputs[qsizetype(i)]].toObject();
        for (const auto& [key, values] : cases[i].Expected)
            EXPECT_EQ(Values(got, key), values) << QFileInfo(cases[i].Source).fileName().toStdString() << " " << key.toStdString() << " " << Json(got);
    }
}

// Sources of every kind the engine converts from, made by ffmpeg and mutagen: "name=file" arguments,
// each file a copy of ffmpeg's plain output of its container.
const char* const TagSources = R"PY(
import sys, struct, mutagen, mutagen.id3 as id3, mutagen.apev2, mutagen.asf, mutagen.mp4, mutagen.flac, mutagen.wave
for item in sys.argv[1:]:
    name, path = item.split("=", 1)
    if name == "two-comments":
        f = mutagen.flac.FLAC(path); f.tags["title"] = ["T"]; f.tags["comment"] = ["first one", "second one"]; f.save()
    elif name == "id3-and-ape":
        t = id3.ID3(); t.add(id3.TIT2(encoding=3, text="Id3Title")); t.add(id3.TPE1(encoding=3, text="Id3 Artist")); t.save(path)
        a = mutagen.apev2.APEv2(); a["Title"] = "ApeTitle"; a["Artist"] = ["Ape A", "Ape B"]; a.save(path)
    elif name == "info-and-id3":
        f = mutagen.wave.WAVE(path); f.add_tags(); f.tags.add(id3.TIT2(encoding=3, text="Id3Title")); f.save()
    elif name == "popm-txxx":
        t = id3.ID3(); t.add(id3.TIT2(encoding=3, text="T"))
        t.add(id3.POPM(email="", rating=196)); t.add(id3.POPM(email="b@example.com", rating=64, count=3))
        t.add(id3.TXXX(encoding=3, desc="NOTES", text="first line \U0001F3B5\nsecond line")); t.save(path, v2_version=4)
    elif name == "own-mean":
        f = mutagen.mp4.MP4(path); f["\xa9nam"] = ["T"]; f["----:com.example:OWN"] = [mutagen.mp4.MP4FreeForm(b"own value")]; f.save()
    elif name == "dword":
        f = mutagen.asf.ASF(path); f["Title"] = ["T"]
        f["WM/SharedUserRating"] = [mutagen.asf.ASFDWordAttribute(50)]; f["WM/TrackNumber"] = [mutagen.asf.ASFDWordAttribute(5)]; f.save()
    elif name == "cuesheet":
        f = mutagen.flac.FLAC(path); f.tags["title"] = ["T"]; f.save()
    else:
        sys.exit("no source " + name)
)PY";

// What the tests below compare beyond the values: the encoding of each ID3v2 frame, the type of each
// WMA attribute, the APEv2 tag of an MP3 (mutagen reads it apart) and the chapters as ffprobe and
// mutagen read them.
const char* const ReadTyped = R"PY(
import sys, json, subprocess, mutagen, mutagen.id3, mutagen.asf, mutagen.apev2
out = {}
for path in sys.argv[1:]:
    d = out.setdefault(path, {})
    f = mutagen.File(path)
    t = f.tags if f is not None else None
    if isinstance(t, mutagen.id3.ID3Tags):
        d["encoding"] = {k: [str(int(getattr(v, "encoding", -1)))] for k, v in t.items()}
        d["chap"] = {c.element_id: [str(c.start_time), str(c.end_time)] + [str(x) for f in c.sub_frames.getall("TIT2") for x in f.text]
                     for c in t.getall("CHAP")}
        # each chapter's own frames end where the chapter ends, their sizes read as the tag's version codes them
        raw = open(path, "rb").read()
        version, size = raw[3], mutagen.id3._util.BitPaddedInt(raw[6:10])
        number = lambda b: mutagen.id3._util.BitPaddedInt(b) if version == 4 else int.from_bytes(b, "big")
        layout, at = [], 10
        while at + 10 <= 10 + size and raw[at:at + 4].strip(b"\0"):
            length = number(raw[at + 4:at + 8])
            if raw[at:at + 4] == b"CHAP":
                body = raw[at + 10:at + 10 + length]
                sub = body.index(b"\0") + 17
                while sub + 10 <= len(body): sub += 10 + number(body[sub + 4:sub + 8])
                layout.append("ok" if sub == len(body) else "bad")
            at += 10 + length
        d["chap-layout"] = {"chapters": layout}
    if isinstance(t, mutagen.asf.ASFTags):
        d["types"] = {k: [type(x).__name__ + ":" + str(x.value) for x in v] for k, v in t.items()}
    if path.endswith(".mp3"):
        try:
            d["ape"] = {k.lower(): list(v) for k, v in mutagen.apev2.APEv2(path).items()}
        except mutagen.apev2.APENoHeaderError:
            d["ape"] = {}
    run = subprocess.run(["ffprobe", "-v", "error", "-show_chapters", "-of", "json", path], capture_output=True, text=True)
    d["chapters"] = {str(i): [c["start_time"], c["end_time"], c.get("tags", {}).get("title", "")]
                     for i, c in enumerate(json.loads(run.stdout or "{}").get("chapters", []))}
print(json.dumps(out, ensure_ascii=False))
)PY";

// A file's reading by every peer: ReadEverything's mutagen and exiftool, ReadTyped's parts and ffprobe's
// tags, each a map of keys to values.
struct TPeerReading {
    std::map<QString, QJsonObject> Parts;   // "mutagen", "exiftool", "encoding", "types", "ape", "chapters", "ffprobe"
    QString Md5;
};

std::map<QString, TPeerReading> ReadByPeers(const QStringList& Files, const QString& Dir)
{
    std::map<QString, TPeerReading> read;
    const auto values = testing_support::RunProgram(Python, QStringList{u"-c"_s, QString::fromUtf8(ReadEverything)} + Files);
    EXPECT_TRUE(values.Ok()) << values.Describe();
    const auto typed = testing_support::RunProgram(Python, QStringList{u"-c"_s, QString::fromUtf8(ReadTyped)} + Files);
    EXPECT_TRUE(typed.Ok()) << typed.Describe();
    const QJsonObject everything = QJsonDocument::fromJson(values.Out).object();
    const QJsonObject parts = QJsonDocument::fromJson(typed.Out).object();
    const auto ffmpeg = FfmpegRead(Files, Dir);
    for (const QString& file : Files) {
        TPeerReading& r = read[file];
        for (const char* peer : {"mutagen", "exiftool"})
            r.Parts[QLatin1String(peer)] = everything[file].toObject()[QLatin1String(peer)].toObject();
        const QJsonObject own = parts[file].toObject();
        for (auto it = own.begin(); it != own.end(); ++it) r.Parts[it.key()] = it.value().toObject();
        QJsonObject probed;
        for (const auto& [key, value] : ffmpeg.at(file).Tags) probed[key] = QJsonArray{value};
        r.Parts[u"ffprobe"_s] = probed;
        r.Md5 = ffmpeg.at(file).Md5;
    }
    return read;
}

// Makes each named source (TagSources) from ffmpeg's output of its container, with ffmpeg's own tags.
QString MakeSource(testing_support::TempDir& Dir, const QString& Name, const QString& Ext, const QStringList& Metadata,
                   const QStringList& Extra = {})
{
    const QString file = Dir.QFile(Name + u'.' + Ext);
    QStringList args{u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                     u"sine=frequency=440:sample_rate=44100:duration=1"_s, u"-ac"_s, u"2"_s, u"-fflags"_s, u"+bitexact"_s};
    for (const QString& m : Metadata) args << u"-metadata"_s << m;
    const auto run = testing_support::RunProgram(testing_support::FfmpegPath(), args + Extra + QStringList{file});
    EXPECT_TRUE(run.Ok()) << run.Describe();
    return run.Ok() ? file : QString();
}

struct TSourceKind {
    QString Name, Ext;
    QStringList Metadata, Extra;   // ffmpeg's -metadata values and output options
    bool Mutagen = false;          // then tagged by TagSources under its name
};

// Every kind of source named in the table, made once per run: ffmpeg's file, then mutagen's tags.
std::map<QString, QString> MakeSources(testing_support::TempDir& Dir, const std::vector<TSourceKind>& Kinds)
{
    std::map<QString, QString> made;
    QStringList tagged{u"-c"_s, QString::fromUtf8(TagSources)};
    for (const TSourceKind& k : Kinds) {
        const QString file = MakeSource(Dir, k.Name, k.Ext, k.Metadata, k.Extra);
        if (file.isEmpty()) continue;
        made[k.Name] = file;
        if (k.Mutagen) tagged << k.Name + u'=' + file;
    }
    const auto run = testing_support::RunProgram(Python, tagged);
    EXPECT_TRUE(run.Ok()) << run.Describe();
    return made;
}

// The chapters of a FLAC cue sheet, which ffmpeg makes into chapters of its output.
bool ImportCueSheet(testing_support::TempDir& Dir, const QString& Flac)
{
    const QString sheet = Dir.Write(u"sheet.cue"_s, "FILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                    "  TRACK 02 AUDIO\n    INDEX 01 00:00:30\n");
    const auto run = testing_support::RunProgram(testing_support::FindTool(u"metaflac"_s), {u"--import-cuesheet-from="_s + sheet, Flac});
    EXPECT_TRUE(run.Ok()) << run.Describe();
    return run.Ok();
}

std::string Keyed(const QJsonObject& Part, const QString& Key) { return Json(QJsonObject{{Key, Part[Key]}}); }

// The engine's conversion of each kind of source into an MP3: ffmpeg's encoder run copies the source's
// tags and chapters, and the engine's tag step that follows writes the source's tags as the front reads
// them. The recording date of every format is the MP3's recording date (TDRC; in ID3v2.3 TYER and
// TDAT, which mutagen reads as TDRC), and nothing ffmpeg copied is lost: its WMA lyrics, an AIFF's text
// chunks, a cue sheet's chapters, both of two comments. The audio stays as ffmpeg made it.
TEST_F(RealFiles, TheTagStepKeepsTheDateAndWhatTheEncoderCopiedOfEveryKindOfSource)
{
    TW_REQUIRE_TOOL(u"metaflac"_s, {});
    const QStringList date{u"date=2019-04-23"_s, u"title=D"_s};
    const std::vector<TSourceKind> kinds = {
        {u"date-flac"_s, u"flac"_s, date, {u"-c:a"_s, u"flac"_s}},
        {u"date-m4a"_s, u"m4a"_s, date, {u"-c:a"_s, u"aac"_s}},
        {u"date-ogg"_s, u"ogg"_s, date, {u"-c:a"_s, u"libvorbis"_s}},
        {u"date-opus"_s, u"opus"_s, date, {u"-c:a"_s, u"libopus"_s}},
        {u"date-wma"_s, u"wma"_s, date + QStringList{u"lyrics=la la\nsecond line"_s}, {u"-c:a"_s, u"wmav2"_s}},
        {u"text-chunks"_s, u"aiff"_s, {u"title=T"_s, u"author=Au"_s, u"copyright=C"_s, u"comment=Cm"_s}, {}},
        {u"cuesheet"_s, u"flac"_s, {}, {u"-c:a"_s, u"flac"_s}, true},
        {u"two-comments"_s, u"flac"_s, {}, {u"-c:a"_s, u"flac"_s}, true},
    };
    const std::map<QString, QString> sources = MakeSources(*Dir, kinds);
    ASSERT_EQ(sources.size(), kinds.size()) << "a source could not be made";
    ASSERT_TRUE(ImportCueSheet(*Dir, sources.at(u"cuesheet"_s)));

    struct TCase {
        QString Source;
        std::map<QString, QStringList> Mutagen;   // keys of the MP3 as mutagen reads them
        std::map<QString, QString> Ffprobe;
        QStringList Absent;                      // mutagen keys the tag step must not write
    };
    const std::map<QString, QStringList> dated{{u"TDRC"_s, {u"2019-04-23"_s}}, {u"TIT2"_s, {u"D"_s}}};
    const QStringList noUserDate{u"TXXX:DATE"_s, u"TXXX:date"_s, u"TXXX:RELEASEDATE"_s, u"TDRL"_s};
    const std::vector<TCase> cases = {
        {u"date-flac"_s, dated, {{u"date"_s, u"2019-04-23"_s}}, noUserDate},
        {u"date-m4a"_s, dated, {{u"date"_s, u"2019-04-23"_s}}, noUserDate},
        {u"date-ogg"_s, dated, {{u"date"_s, u"2019-04-23"_s}}, noUserDate},
        {u"date-opus"_s, dated, {{u"date"_s, u"2019-04-23"_s}}, noUserDate},
        {u"date-wma"_s, {{u"TDRC"_s, {u"2019-04-23"_s}}, {u"USLT::eng"_s, {u"la la\nsecond line"_s}}},
         {{u"date"_s, u"2019-04-23"_s}, {u"lyrics-eng"_s, u"la la\nsecond line"_s}}, noUserDate},
        {u"text-chunks"_s, {{u"TIT2"_s, {u"T"_s}}, {u"TPE1"_s, {u"Au"_s}}, {u"TCOP"_s, {u"C"_s}}, {u"COMM::eng"_s, {u"Cm"_s}}},
         {{u"title"_s, u"T"_s}, {u"artist"_s, u"Au"_s}, {u"copyright"_s, u"C"_s}, {u"comment"_s, u"Cm"_s}}, {}},
        {u"cuesheet"_s, {{u"TIT2"_s, {u"T"_s}}}, {{u"title"_s, u"T"_s}}, {}},
        {u"two-comments"_s, {{u"COMM::eng"_s, {u"first one\nsecond one"_s}}}, {{u"comment"_s, u"first one\nsecond one"_s}}, {}},
    };
    QStringList encoded, tagged;
    for (const TCase& c : cases) {
        const QString out = Dir->QFile(c.Source + u"-encoded.mp3"_s);
        const auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
            {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, sources.at(c.Source), u"-c:a"_s, u"libmp3lame"_s, out});
        ASSERT_TRUE(run.Ok()) << run.Describe();
        const QString step = Copy(out, c.Source + u"-tagged.mp3"_s);
        EXPECT_TRUE(engine::CopyTags(sources.at(c.Source), step, engine::TagKindAutomatic)) << c.Source.toStdString();
        encoded << out;
        tagged << step;
    }
    // Chapter titles of 200 characters, whose frame sizes ID3v2.4 writes otherwise than 2.3.
    const QString longTitles = Copy(encoded[6], u"long-chapters-encoded.mp3"_s);
    const auto retitled = testing_support::RunProgram(Python, {u"-c"_s, uR"(
import sys, mutagen.id3 as id3
t = id3.ID3(sys.argv[1])
for i, chapter in enumerate(t.getall("CHAP")):
    chapter.sub_frames.delall("TIT2"); chapter.sub_frames.add(id3.TIT2(encoding=3, text=str(i) * 200))
t.save(v2_version=4)
)"_s, longTitles});
    ASSERT_TRUE(retitled.Ok()) << retitled.Describe();
    encoded << longTitles;
    tagged << Copy(longTitles, u"long-chapters-tagged.mp3"_s);
    EXPECT_TRUE(engine::CopyTags(sources.at(u"cuesheet"_s), tagged.last(), engine::TagKindAutomatic));
    const auto read = ReadByPeers(encoded + tagged, Dir->QPath());
    EXPECT_EQ(Json(read.at(tagged.last()).Parts.at(u"chap"_s)), Json(read.at(longTitles).Parts.at(u"chap"_s))) << "long titles";
    EXPECT_EQ(Json(read.at(tagged.last()).Parts.at(u"chap"_s)).find(std::string(200, '1')) != std::string::npos, true);
    EXPECT_EQ(Json(read.at(tagged.last()).Parts.at(u"chap-layout"_s)), R"({"chapters":["ok","ok"]})");
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        const std::string where = c.Source.toStdString();
        const TPeerReading& before = read.at(encoded[qsizetype(i)]);
        const TPeerReading& after = read.at(tagged[qsizetype(i)]);
        EXPECT_EQ(after.Md5, before.Md5) << where << ": the audio changed";
        const QJsonObject mutagen = after.Parts.at(u"mutagen"_s);
        for (const auto& [key, values] : c.Mutagen)
            EXPECT_EQ(Keyed(mutagen, key), Json(QJsonObject{{key, QJsonArray::fromStringList(values)}})) << where << " " << Json(mutagen);
        for (const QString& key : c.Absent) EXPECT_FALSE(mutagen.contains(key)) << where << ": " << key.toStdString() << " " << Json(mutagen);
        for (const auto& [key, value] : c.Ffprobe)
            EXPECT_EQ(Keyed(after.Parts.at(u"ffprobe"_s), key), Json(QJsonObject{{key, QJsonArray{value}}})) << where;
        // exiftool reads the date too (from TYER and TDAT of the ID3v2.3 tag written)
        const QJsonObject exiftool = after.Parts.at(u"exiftool"_s);
        if (c.Source.startsWith(u"date-"_s)) {
            EXPECT_EQ(Keyed(exiftool, u"[ID3v2_3] Year"_s), R"({"[ID3v2_3] Year":["2019"]})") << where << " " << Json(exiftool);
            EXPECT_EQ(Keyed(exiftool, u"[ID3v2_3] Date"_s), R"({"[ID3v2_3] Date":["2304"]})") << where << " " << Json(exiftool);
        }
        // the chapters ffmpeg made stay as it made them
        EXPECT_EQ(Json(after.Parts.at(u"chapters"_s)), Json(before.Parts.at(u"chapters"_s))) << where;
    }
    EXPECT_EQ(read.at(encoded[6]).Parts.at(u"chapters"_s).size(), 2) << "ffmpeg made no chapters of the cue sheet";
}

// An unchanged save of files other programs wrote with what this front once changed: two tag formats
// that disagree (a WAV file's INFO list and ID3 chunk, an MP3's ID3v2 and APEv2 tags with two artists),
// popularimeters, a multi-line user text in UTF-8, a free-form atom of another mean, WMA number
// attributes, ffmpeg's WMA lyrics and date, an MP4 date, an AIFF's text chunks. Every peer reads each
// value, encoding and type as before, and the audio is the same. An edit of one field writes it into
// each format, and each keeps its own values of the others.
TEST_F(RealFiles, AnUnchangedSaveKeepsEachFormatsOwnValuesAndEachFramesBytes)
{
    const std::vector<TSourceKind> kinds = {
        {u"info-and-id3"_s, u"wav"_s, {u"title=InfoTitle"_s, u"artist=Info Artist"_s}, {}, true},
        {u"id3-and-ape"_s, u"mp3"_s, {}, {u"-c:a"_s, u"libmp3lame"_s, u"-id3v2_version"_s, u"0"_s, u"-write_xing"_s, u"0"_s}, true},
        {u"popm-txxx"_s, u"mp3"_s, {}, {u"-c:a"_s, u"libmp3lame"_s, u"-id3v2_version"_s, u"0"_s, u"-write_xing"_s, u"0"_s}, true},
        {u"own-mean"_s, u"m4a"_s, {}, {u"-c:a"_s, u"aac"_s}, true},
        {u"dword"_s, u"wma"_s, {}, {u"-c:a"_s, u"wmav2"_s}, true},
        {u"ffmpeg-wma"_s, u"wma"_s, {u"date=2019-04-23"_s, u"title=D"_s, u"lyrics=la la"_s}, {u"-c:a"_s, u"wmav2"_s}},
        {u"ffmpeg-m4a"_s, u"m4a"_s, {u"date=2019-04-23"_s, u"title=D"_s}, {u"-c:a"_s, u"aac"_s}},
        {u"text-chunks"_s, u"aiff"_s, {u"title=T"_s, u"author=Au"_s, u"copyright=C"_s, u"comment=Cm"_s}, {}},
    };
    const std::map<QString, QString> sources = MakeSources(*Dir, kinds);
    ASSERT_EQ(sources.size(), kinds.size()) << "a source could not be made";
    QStringList files;
    std::vector<std::pair<QString, QString>> saves;   // before, after
    for (const auto& [name, file] : sources) {
        const QString after = Copy(file, name + u"-unchanged."_s + QFileInfo(file).suffix());
        EXPECT_EQ(WriteTags(after, {}), tags::trcSuccess) << name.toStdString();
        saves.emplace_back(file, after);
        files << file << after;
    }
    // An AIFF file without text chunks has nothing to save: no success is reported for it.
    EXPECT_EQ(WriteTags(Copy(Plain[u"aiff"_s], u"plain-unchanged.aiff"_s), {}), tags::trcEmptyTag);
    // An edit of the album in a file of two formats, an edit of the rating.
    struct TEdit {
        QString Source, File;
        std::map<QString, std::map<QString, QStringList>> Expected;   // part -> key -> values
    };
    std::vector<TEdit> edits = {
        // the rating read from a popularimeter goes back into it
        {u"popm-txxx"_s, {}, {{u"mutagen"_s, {{u"POPM:"_s, {u"POPM(email='', rating=128)"_s}}, {u"TXXX:RATING"_s, {}},
                                              {u"POPM:b@example.com"_s, {u"POPM(email='b@example.com', rating=64, count=3)"_s}}}}}},
        {u"id3-and-ape"_s, {}, {{u"mutagen"_s, {{u"TIT2"_s, {u"Id3Title"_s}}, {u"TALB"_s, {u"New Album"_s}}}},
                                {u"ape"_s, {{u"title"_s, {u"ApeTitle"_s}}, {u"artist"_s, {u"Ape A"_s, u"Ape B"_s}}, {u"album"_s, {u"New Album"_s}}}}}},
        {u"info-and-id3"_s, {}, {{u"mutagen"_s, {{u"TIT2"_s, {u"Id3Title"_s}}, {u"TALB"_s, {u"New Album"_s}}}},
                                 {u"ffprobe"_s, {{u"title"_s, {u"InfoTitle"_s}}, {u"album"_s, {u"New Album"_s}}}}}},
    };
    for (TEdit& e : edits) {
        e.File = Copy(sources.at(e.Source), e.Source + u"-edited."_s + QFileInfo(sources.at(e.Source)).suffix());
        const bool rating = e.Source == u"popm-txxx"_s;
        EXPECT_EQ(WriteTags(e.File, {{rating ? u"RATING"_s : u"ALBUM"_s, rating ? u"128"_s : u"New Album"_s}}), tags::trcSuccess)
            << e.Source.toStdString();
        files << e.File;
    }
    const auto read = ReadByPeers(files, Dir->QPath());
    int compared = 0;
    for (const auto& [before, after] : saves) {
        const std::string where = QFileInfo(before).completeBaseName().toStdString();
        const TPeerReading& was = read.at(before);
        const TPeerReading& now = read.at(after);
        EXPECT_EQ(now.Md5, was.Md5) << where << ": the audio changed";
        EXPECT_FALSE(was.Md5.isEmpty()) << where;
        // A WMA file's attribute repeated in another case (ffmpeg's "title" beside "Title") is one,
        // kept once; the zero-based "WM/Track" a save adds beside "WM/TrackNumber" is new.
        const bool wma = before.endsWith(u".wma"_s);
        auto folded = [wma](const QJsonObject& Part) {
            if (!wma) return Part;
            QJsonObject out;
            for (auto it = Part.begin(); it != Part.end(); ++it) {
                const QString key = it.key().toLower();
                if (key == u"wm/track"_s || key == u"[asf] track"_s) continue;
                QStringList values = Values(out, key) + Values(Part, it.key());
                values.removeDuplicates();
                out[key] = QJsonArray::fromStringList(values);
            }
            return out;
        };
        for (const auto& [part, parts] : was.Parts) {
            const QJsonObject values = folded(parts), held = folded(now.Parts.at(part));
            QStringList keys = values.keys() + held.keys();
            keys.removeDuplicates();
            for (const QString& key : std::as_const(keys)) {
                ++compared;
                EXPECT_EQ(Keyed(held, key), Keyed(values, key)) << where << ", " << part.toStdString();
            }
        }
    }
    for (const TEdit& e : edits) {
        for (const auto& [part, expected] : e.Expected)
            for (const auto& [key, values] : expected)
                EXPECT_EQ(Keyed(read.at(e.File).Parts.at(part), key),
                          values.isEmpty() ? "{}" : Json(QJsonObject{{key, QJsonArray::fromStringList(values)}}))
                    << e.Source.toStdString() << " edited, " << part.toStdString();
    }
    std::cout << saves.size() << " files, " << compared << " keys compared\n";
}

// A save into an AIFF or WAV file cut off inside its sound data is refused as a damaged file, and the
// file stays as it was: the tag would go inside the sound.
TEST_F(RealFiles, ASaveIntoAFileCutOffInItsSoundIsRefused)
{
    for (const char* ext : {"aiff", "wav"}) {
        const QString file = Dir->QFile(u"cut."_s + QLatin1String(ext));
        ASSERT_TRUE(testing_support::RunProgram(testing_support::FfmpegPath(), {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-f"_s,
            u"lavfi"_s, u"-i"_s, u"sine=d=3"_s, u"-fflags"_s, u"+bitexact"_s, file}).Ok());
        ASSERT_TRUE(QFile::resize(file, 200000));
        const Bytes before = FileBytes(file);
        tags::TTags t;
        t.LoadFromFile(file);
        t.SetTag(u"TITLE"_s, u"T"_s);
        EXPECT_EQ(t.SaveToFile(file, tags::ttID3v2), tags::trcCorrupt) << ext;
        EXPECT_EQ(FileBytes(file), before) << ext;
    }
}

// ---------------------------------------------------------------------------------------------
// Files that may not be written

std::vector<TWriteTarget> RealFiles::WriteTargets()
{
    auto code = [](int Code) { return QString::number(Code); };
    const QString apev2 = code(tags::APEV2LIBRARY_ERROR_OPENING_FILE), id3v2 = code(tags::ID3V2LIBRARY_ERROR_OPENING_FILE);
    const QString wav = code(tags::WAVTAGLIBRARY_ERROR_FILE_NOT_WRITABLE);
    std::vector<TWriteTarget> targets = {
        {u"mid3v2.mp3"_s, Sources.value(0).endsWith(u".mp3"_s) ? Sources[0] : QString(), tags::trcOpeningFile, id3v2},
        {u"rf64.wav"_s, FixturePath(u"tag-rf64.wav"_s), tags::trcOpeningFile, id3v2 + u' ' + wav},
        {u"mpc.mpc"_s, Musepack, tags::trcOpeningFile, apev2}};
    const std::map<QString, QString> units = {
        {u"wav"_s, wav}, {u"flac"_s, code(tags::FLACLIBRARY_ERROR_OPENING_FILE)}, {u"m4a"_s, code(tags::MP4TAGLIBRARY_ERROR_OPENING_FILE)},
        {u"ogg"_s, code(tags::OPUSTAGLIBRARY_ERROR_OPENING_FILE)}, {u"opus"_s, code(tags::OPUSTAGLIBRARY_ERROR_OPENING_FILE)},
        {u"wma"_s, code(tags::WMATAGLIBRARY_ERROR)}, {u"wv"_s, apev2}};
    for (const char* ext : {"mp3", "mp2", "wav", "aiff", "flac", "m4a", "ogg", "opus", "wma", "wv", "dts"}) {
        const QString e = QLatin1String(ext);
        const int refused = e == u"wma"_s ? tags::trcUnknownError : e == u"dts"_s ? tags::trcNotSupportedFormat : tags::trcOpeningFile;
        targets.push_back({e + u'.' + e, Tagged[e], refused,
                           units.count(e) ? units.at(e) : u"-"_s});
    }
    return targets;
}

TEST_F(RealFiles, AFileItsOwnerMayNotWriteIsRefusedByEveryWriterAndLeftAsItIs)
{
    // The mode bits decide, so this holds for root too.
    tags::TTags source;
    ASSERT_EQ(source.LoadFromFile(Sources[0]), 0);
    for (const TWriteTarget& target : WriteTargets()) {
        SCOPED_TRACE(target.Name.toStdString());
        ASSERT_FALSE(target.From.isEmpty());
        const QString file = Copy(target.From, u"read-only-"_s + target.Name);
        const QString ext = QFileInfo(file).suffix();
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const Bytes before = FileBytes(file);
        const QStringList folder = QDir(Dir->QPath()).entryList(QDir::Files);
        EXPECT_EQ(source.SaveToFile(file, tags::ttAutomatic), target.Refused) << "a copy";
        tags::TTags own;
        ASSERT_EQ(own.LoadFromFile(file), 0);
        own.SetTag(u"TITLE"_s, u"Changed"_s);
        EXPECT_EQ(own.SaveToFile(file, tags::ttAutomatic), target.Refused) << "an edit";
        EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttAutomatic), tags::trcOpeningFile) << "a strip";
        // The FLAC and Ogg units called directly, past the front's own refusal.
        if (ext == u"flac"_s) {
            tags::TFlacTag unit;
            ASSERT_EQ(unit.LoadFromFile(file), 0);
            unit.AddTag(u"TITLE"_s)->SetAsText(u"Changed"_s);
            EXPECT_EQ(unit.SaveToFile(file), tags::FLACLIBRARY_ERROR_OPENING_FILE) << "the unit's save";
            EXPECT_EQ(tags::StripFlacTagsFromFile(file, 0), tags::FLACLIBRARY_ERROR_OPENING_FILE) << "the unit's strip";
        } else if (ext == u"ogg"_s || ext == u"opus"_s) {
            tags::TOpusTag unit;
            ASSERT_EQ(unit.LoadFromFile(file), 0);
            unit.SetTextFrameText(u"TITLE"_s, u"Changed"_s);
            EXPECT_EQ(unit.SaveToFile(file), tags::OPUSTAGLIBRARY_ERROR_OPENING_FILE) << "the unit's save";
            EXPECT_EQ(tags::StripOggTagsFromFile(file, 0), tags::OPUSTAGLIBRARY_ERROR_OPENING_FILE) << "the unit's strip";
        }
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_EQ(QDir(Dir->QPath()).entryList(QDir::Files), folder) << "a file was left beside it";
        EXPECT_FALSE(QFile::permissions(file) & QFile::WriteOwner);
    }
}

// Another user's file (root's, mode 0644) in a folder anyone may write: every save and strip as an
// unprivileged user, through the front and through each format's own writers and strippers past it,
// leaves its bytes, owner, mode and inode, and nothing beside it. Root may write any file, so the writes
// run in a program of their own as the user "nobody".
TEST_F(RealFiles, AnotherUsersFileIsRefusedByEveryWriterAndLeftAsItIs)
{
    if (::geteuid() != 0) GTEST_SKIP() << "not running as root: no file of another user can be made here";
    const passwd* nobody = ::getpwnam("nobody");
    const QStringList asNobody = nobody ? QStringList{u"--reuid=%1"_s.arg(nobody->pw_uid), u"--regid=%1"_s.arg(nobody->pw_gid),
                                                      u"--clear-groups"_s, u"--"_s}
                                        : QStringList();
    // The other user must reach the program too: a build inside a folder only root may enter cannot run as it.
    if (!nobody || testing_support::FindTool(u"setpriv"_s).isEmpty()
        || !testing_support::RunProgram(testing_support::FindTool(u"setpriv"_s), asNobody + QStringList{u"/usr/bin/test"_s, u"-x"_s, TW_TAG_WRITER}).Ok())
        GTEST_SKIP() << "no user \"nobody\" who can run " << TW_TAG_WRITER << " through setpriv";

    const QString others = Dir->QFile(u"others"_s);
    ASSERT_TRUE(QDir().mkpath(others));
    ASSERT_EQ(::chmod(QFile::encodeName(Dir->QPath()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(others).constData(), 0777), 0);   // anyone may create and rename here
    struct TState {
        Bytes Content;
        struct stat Stat;
    };
    auto state = [](const QString& File) {
        TState s{FileBytes(File), {}};
        EXPECT_EQ(::stat(QFile::encodeName(File).constData(), &s.Stat), 0);
        return s;
    };
    std::map<QString, TState> before;
    QString jobs;
    std::vector<std::pair<QString, QString>> expected;   // per job: its file and its codes (empty: none is 0)
    for (const TWriteTarget& target : WriteTargets()) {
        ASSERT_FALSE(target.From.isEmpty()) << target.Name.toStdString();
        const QString file = others + u'/' + target.Name;
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(target.From, file));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        before.emplace(file, state(file));
        jobs += u"copy\t"_s + file + u'\t' + Sources[0] + u"\nedit\t"_s + file + u"\nstrip\t"_s + file + u"\nwriters\t"_s + file
                + u"\nstrippers\t"_s + file + u'\n';
        expected.insert(expected.end(), {{file, QString::number(target.Refused)}, {file, QString::number(target.Refused)},
                                         {file, QString::number(tags::trcOpeningFile)}, {file, target.Units}, {file, {}}});
    }
    const QStringList folder = QDir(others).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const QString list = Dir->Write(u"jobs.txt"_s, jobs.toUtf8());
    const auto run = testing_support::RunProgram(testing_support::FindTool(u"setpriv"_s), asNobody + QStringList{TW_TAG_WRITER, list});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    const QStringList results = QString::fromUtf8(run.Out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(results.size(), qsizetype(expected.size())) << run.Describe();
    const char* const ops[] = {"a copy", "an edit", "a strip", "the format's own writers", "every stripper"};
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [file, codes] = expected[i];
        const std::string where = QFileInfo(file).fileName().toStdString() + ", " + ops[i % 5];
        if (!codes.isEmpty()) {
            EXPECT_EQ(results[qsizetype(i)], codes) << where;
        } else {
            // Each stripper reports a failure or nothing of its format to take away, none a success.
            EXPECT_FALSE(results[qsizetype(i)].split(u' ').contains(u"0"_s)) << where << ": " << results[qsizetype(i)].toStdString();
        }
    }
    for (const auto& [file, was] : before) {
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
        const TState now = state(file);
        EXPECT_EQ(now.Content, was.Content);
        EXPECT_EQ(now.Stat.st_uid, 0u) << "the owner changed";
        EXPECT_EQ(now.Stat.st_mode, was.Stat.st_mode);
        EXPECT_EQ(now.Stat.st_ino, was.Stat.st_ino) << "the file was replaced";
    }
    EXPECT_EQ(QDir(others).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), folder) << "a file was left beside them";
}

// ---------------------------------------------------------------------------------------------
// Track numbers that other programs write as "3/12"

QString TrackAndTotal(const QJsonObject& Fields) { return First(Fields, u"track"_s); }

TEST_F(RealFiles, ATrackNumberWrittenAsNumberAndTotalStaysOneThroughSavesAndEdits)
{
    struct TCase {
        QString Name;
        QString Made;                  // empty when a tool is missing
        bool SizeKept;                 // the first save keeps the size (same items, same room)
    };
    std::vector<TCase> cases;
    auto derive = [&](const QString& From, const QString& Name, const QString& Tool, const QStringList& Args) {
        if (From.isEmpty() || testing_support::FindTool(Tool).isEmpty()) return QString();
        const QString file = Copy(From, Name);
        const auto run = testing_support::RunProgram(testing_support::FindTool(Tool), Args + QStringList{file});
        EXPECT_TRUE(run.Ok()) << run.Describe();
        return run.Ok() ? file : QString();
    };
    const char* apev2 = R"(
import sys
from mutagen.apev2 import APEv2
t = APEv2()
t["Title"] = "T"
for item in sys.argv[1:-1]:
    k, v = item.split("=")
    t[k] = v
t.save(sys.argv[-1])
)";
    QString mpc;
    if (!testing_support::FindTool(u"mpcenc"_s).isEmpty() && !Plain[u"wav"_s].isEmpty()) {
        mpc = Dir->QFile(u"mpcenc.mpc"_s);
        QFile::remove(mpc);
        const auto run = testing_support::RunProgram(testing_support::FindTool(u"mpcenc"_s), {u"--silent"_s, Plain[u"wav"_s], mpc});
        EXPECT_TRUE(run.Ok()) << run.Describe();
        if (run.Ok()) mpc = derive(mpc, u"mpcenc-tagged.mpc"_s, Python, {u"-c"_s, QString::fromUtf8(apev2), u"Track=3/12"_s});
    }
    cases.push_back({u"ffmpeg .wv"_s, Copy(Tagged[u"wv"_s], u"track-ffmpeg.wv"_s), true});
    cases.push_back({u"mpcenc .mpc, mutagen"_s, mpc, true});
    cases.push_back({u"metaflac"_s, derive(Plain[u"flac"_s], u"track-metaflac.flac"_s, u"metaflac"_s,
                                           {u"--set-tag=TITLE=T"_s, u"--set-tag=TRACK=3/12"_s}), true});
    cases.push_back({u"vorbiscomment"_s, derive(Plain[u"ogg"_s], u"track-vorbiscomment.ogg"_s, u"vorbiscomment"_s,
                                                {u"-w"_s, u"-t"_s, u"TITLE=T"_s, u"-t"_s, u"TRACK=3/12"_s}), false});
    cases.push_back({u"APEv2 number and total items"_s, derive(Plain[u"wv"_s], u"track-items.wv"_s, Python,
                     {u"-c"_s, QString::fromUtf8(apev2), u"TRACKNUMBER=3"_s, u"TOTALTRACKS=12"_s}), false});

    QStringList edited;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        ASSERT_FALSE(c.Made.isEmpty()) << "the file could not be made";
        std::vector<qint64> sizes{QFileInfo(c.Made).size()};
        for (int save = 0; save < 3; ++save) {
            tags::TTags t;
            ASSERT_EQ(t.LoadFromFile(c.Made), 0);
            EXPECT_EQ(t.GetTag(u"TRACKNUMBER"_s), u"3"_s);
            EXPECT_EQ(t.GetTag(u"TOTALTRACKS"_s), u"12"_s);
            EXPECT_EQ(t.SaveToFile(c.Made, tags::ttAutomatic), tags::trcSuccess);
            sizes.push_back(QFileInfo(c.Made).size());
        }
        EXPECT_EQ(sizes[2], sizes[1]);
        EXPECT_EQ(sizes[3], sizes[1]);
        if (c.SizeKept) {
            EXPECT_EQ(sizes[1], sizes[0]);
        }

        // WavPack's own verifier still passes the file whose tail we wrote in place.
        if (c.Made.endsWith(u".wv"_s) && !testing_support::FindTool(u"wvunpack"_s).isEmpty()) {
            const auto run = testing_support::RunProgram(testing_support::FindTool(u"wvunpack"_s), {u"-q"_s, u"-v"_s, c.Made});
            EXPECT_TRUE(run.Ok()) << run.Describe();
        }
        tags::TTags t;
        ASSERT_EQ(t.LoadFromFile(c.Made), 0);
        t.SetTag(u"TRACKNUMBER"_s, u"5"_s);
        EXPECT_EQ(t.SaveToFile(c.Made, tags::ttAutomatic), tags::trcSuccess);
        tags::TTags reloaded;
        ASSERT_EQ(reloaded.LoadFromFile(c.Made), 0);
        EXPECT_EQ(reloaded.GetTag(u"TRACKNUMBER"_s), u"5"_s);
        EXPECT_EQ(reloaded.GetTag(u"TOTALTRACKS"_s), u"12"_s);
        EXPECT_EQ(reloaded.TypeCount(u"TRACKNUMBER"_s) + reloaded.TypeCount(u"TRACK"_s), 1);
        edited << c.Made;
    }
    const QJsonObject peers = MutagenFields(edited);
    const auto ffmpeg = FfmpegRead(edited, Dir->QPath());
    for (const QString& file : std::as_const(edited)) {
        EXPECT_EQ(ffmpeg.at(file).Track().toStdString(), "5/12") << file.toStdString() << ": ffmpeg";
        const QJsonObject read = peers[file].toObject();
        EXPECT_EQ(TrackAndTotal(read), u"5/12"_s) << file.toStdString() << Json(read);
        EXPECT_EQ(read["track"].toArray().size(), 1) << file.toStdString() << Json(read);
        EXPECT_FALSE(First(read, u"title"_s).isEmpty()) << file.toStdString() << Json(read);
    }
}

// ---------------------------------------------------------------------------------------------
// Raw AC-3 and Musepack

TEST_F(RealFiles, MusepackIsKnownByItsSignatureAndRawAC3GetsNoTag)
{
    // Streams whose first bytes once read as a headerless Musepack stream.
    for (const char* ext : {"ac3", "eac3", "dts"}) {
        ASSERT_FALSE(Plain[QLatin1String(ext)].isEmpty()) << ext;
        EXPECT_NE(tags::SniffAudioFileFormat(Plain[QLatin1String(ext)]), 16) << ext;
    }
    const QString adts = Dir->QFile(u"plain.aac"_s);
    ASSERT_TRUE(testing_support::RunProgram(testing_support::FfmpegPath(),
        {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, Plain[u"wav"_s], u"-c:a"_s, u"aac"_s, u"-f"_s, u"adts"_s, adts}).Ok());
    EXPECT_NE(tags::SniffAudioFileFormat(adts), 16);
    if (!testing_support::FindTool(u"mpcenc"_s).isEmpty()) {
        const QString mpc = Dir->QFile(u"sniff.mpc"_s);
        ASSERT_TRUE(testing_support::RunProgram(testing_support::FindTool(u"mpcenc"_s), {u"--silent"_s, u"--overwrite"_s, Plain[u"wav"_s], mpc}).Ok());
        EXPECT_EQ(tags::SniffAudioFileFormat(mpc), 16) << "mpcenc's version 8 file";
    }

    // Raw AC-3 and E-AC-3, by content or by name, are left as they are.
    tags::TTags source;
    ASSERT_EQ(source.LoadFromFile(Sources[0]), 0);
    for (const char* ext : {"ac3", "eac3"}) {
        const QString byName = Copy(Plain[QLatin1String(ext)], u"raw."_s + QLatin1String(ext));
        const QString byContent = Copy(Plain[QLatin1String(ext)], u"raw-"_s + QLatin1String(ext) + u".bin"_s);
        for (const QString& file : {byName, byContent}) {
            const Bytes before = FileBytes(file);
            EXPECT_EQ(source.SaveToFile(file, tags::ttAutomatic), tags::trcNotSupportedFormat) << file.toStdString();
            EXPECT_EQ(FileBytes(file), before) << file.toStdString();
        }
    }
    // A named AC-3 file that holds something else is left alone too.
    const QString named = WriteFile(*Dir, u"other.ac3"_s, Bytes(4096, 0x55));
    EXPECT_EQ(source.SaveToFile(named, tags::ttAutomatic), tags::trcNotSupportedFormat);
    EXPECT_EQ(FileBytes(named), Bytes(4096, 0x55));
}

} // namespace
