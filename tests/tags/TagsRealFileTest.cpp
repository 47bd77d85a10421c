// tests/tags/TagsRealFileTest.cpp: the tag front on files made by real programs: every container the
// engine writes gets the engine's tag steps (copy from each kind of tagged source, two edits, an
// unchanged save, a strip) and after each one the decoded audio is the same, mutagen and ffmpeg read
// what was written, and sizes hold; track numbers written as "3/12" by other programs stay one number
// through edits; raw AC-3 streams are left alone; Musepack is known by its signature only.
#include "tags/TagFlac.h"
#include "tags/TagOggVorbisAndOpus.h"
#include "tags/Tags.h"

#include "app/engine/Metadata.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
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

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString Python = u"/usr/bin/python3"_s;

// Every value of title, artist, album, track and disc (as "n" or "n/m", the total folded in) as mutagen and
// exiftool read them from each file, values in the order the peer gives them; mutagen's whole tag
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
    out[path] = {"mutagen": d, "exiftool": {}}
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
# exiftool: one run over every file; repeated tags on lines of their own (-a), list items apart by SEP.
SEP = " \u2016 "
names = {"title": "title", "artist": "artist", "author": "artist", "album": "album", "albumtitle": "album",
         "product": "album", "track": "track", "tracknumber": "track", "tracktotal": "total", "totaltracks": "total",
         "discnumber": "disc", "disknumber": "disc", "partofset": "disc", "disctotal": "disctotal", "totaldiscs": "disctotal"}
skip = {"ExifTool", "System", "File", "Composite"}
try:
    run = subprocess.run(["exiftool", "-a", "-G1", "-s", "-sep", SEP, "-charset", "utf8"] + sys.argv[1:],
                         capture_output=True, text=True)
    lines = run.stdout.splitlines()
except FileNotFoundError:
    lines = []
current, groups = None, {}
def finish():
    if current is None: return
    # An MP3's ID3v1 tag, a WAV file's INFO list repeat the ID3v2 fields in a narrower form: the ID3v2
    # tag counts where there is one.
    id3v2 = {g: f for g, f in groups.items() if g.startswith("ID3v2")}
    e = {}
    for fields in (id3v2 or groups).values():
        for k, vals in fields.items():
            if k not in ("total", "disctotal"): e.setdefault(k, []).extend(vals)
        for number, total in (("track", "total"), ("disc", "disctotal")):
            if total in fields and number in fields:
                e[number] = fold(e[number], fields[total])
    if current in out: out[current]["exiftool"] = e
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
    QStringList args{u"-v"_s, u"error"_s, u"-nostdin"_s};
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
            const QStringList lines = QString::fromUtf8(testing_support::ReadFileBytes(out(i, kind))).split(u'\n');
            for (const QString& line : lines) {
                if (line.startsWith(u';') || !line.contains(u'=')) continue;
                QString value = line.section(u'=', 1);
                value.replace(QRegularExpression(u"\\\\(.)"_s), u"\\1"_s);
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
    bool RawAC3 = false; // gets no tag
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
    {u"dts"_s, {u"-c:a"_s, u"dca"_s, u"-strict"_s, u"-2"_s}},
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
        const QStringList input{u"-v"_s, u"error"_s, u"-nostdin"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, sine};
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
    bool KeepsAll = false;   // an unchanged save: mutagen reads every key and value it read before
    QStringList AbsentKeys;  // keys mutagen must not read
    bool ResultChecked = true;
};

// How a peer shows several values of one field: all of them, joined into one text, or only one.
enum class TShows { All, Joined, First, Last };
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
    }
    return Values;
}

// ffmpeg joins the repeated fields of a Vorbis comment with ";" and shows one value of the other
// formats; exiftool joins the values of an ID3v2 text frame with "/".
TPeerView FfmpegView(const QString& Ext)
{
    if (Ext == u"flac"_s || Ext == u"ogg"_s || Ext == u"opus"_s) return {TShows::Joined, u";"_s};
    if (Ext == u"wav"_s) return {TShows::Joined, u", "_s};   // the INFO list holds one text a field
    if (Ext == u"wma"_s) return {TShows::Last, {}};          // a repeated attribute's later value wins
    return {TShows::First, {}};
}

TPeerView ExiftoolView(const QString& Ext)
{
    // ID3v2 (MP3, MP2, AIFF, WAV, DTS) values joined as exiftool shows them.
    if (Ext == u"mp3"_s || Ext == u"mp2"_s || Ext == u"aiff"_s || Ext == u"wav"_s || Ext == u"dts"_s) return {TShows::Joined, u"/"_s};
    return {TShows::All, {}};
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
        EXPECT_EQ(probed.isEmpty() ? QStringList() : QStringList{probed}, Viewed(*expected, FfmpegView(ext)))
            << where << ": ffmpeg's " << key;
    }
    if (ExiftoolReads(ext) && !testing_support::FindTool(u"exiftool"_s).isEmpty()) {
        for (const auto& [key, expected] : fieldsOf(S.ForExiftool ? *S.ForExiftool : S.Expect))
            EXPECT_EQ(Values(exiftool, QLatin1String(key)), Viewed(*expected, ExiftoolView(ext)))
                << where << ": exiftool's " << key << " " << Json(exiftool);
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
        const bool raw = ext == u"ac3"_s || ext == u"eac3"_s;
        // Every save reports success, but for raw AC-3, which gets no tag at all.
        if (s.ResultChecked) {
            EXPECT_EQ(s.Result, raw ? tags::trcNotSupportedFormat : tags::trcSuccess) << s.Name.toStdString();
        }
    }
    const auto ffmpeg = FfmpegRead(audio, Dir->QPath());
    const QJsonObject peers = PeerFields(files);
    for (const TStep& s : steps) {
        const std::string where = s.Name.toStdString();
        const QString ext = QFileInfo(s.File).suffix();
        const bool raw = ext == u"ac3"_s || ext == u"eac3"_s;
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
        }
        const QJsonObject read = peers[s.File].toObject()[u"mutagen"_s].toObject()[u"all"_s].toObject();
        for (const QString& key : s.AbsentKeys)
            EXPECT_FALSE(read.contains(key)) << where << ": mutagen reads " << key.toStdString() << " " << Json(read);
        CheckStep(s, peers, ffmpeg.at(s.File));
    }
    for (const QString& note : notes) std::cout << note.toStdString() << "\n";
}


// ---------------------------------------------------------------------------------------------
// Read-only files

TEST_F(RealFiles, AFileItsOwnerMayNotWriteIsRefusedByEveryWriterAndLeftAsItIs)
{
    // The code each container's writer gives for a file it cannot open for writing; WMA's editor knows
    // only a failed write. The mode bits decide, so this holds for root too.
    const std::map<QString, int> refused = {
        {u"mp3"_s, tags::trcOpeningFile}, {u"mp2"_s, tags::trcOpeningFile}, {u"wav"_s, tags::trcOpeningFile},
        {u"aiff"_s, tags::trcOpeningFile}, {u"flac"_s, tags::trcOpeningFile}, {u"m4a"_s, tags::trcOpeningFile},
        {u"ogg"_s, tags::trcOpeningFile}, {u"opus"_s, tags::trcOpeningFile}, {u"wma"_s, tags::trcUnknownError},
        {u"wv"_s, tags::trcOpeningFile}, {u"dts"_s, tags::trcOpeningFile}};
    tags::TTags source;
    ASSERT_EQ(source.LoadFromFile(Sources[0]), 0);
    for (const auto& [ext, code] : refused) {
        SCOPED_TRACE(ext.toStdString());
        ASSERT_FALSE(Tagged[ext].isEmpty());
        const QString file = Copy(Tagged[ext], u"read-only."_s + ext);
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const Bytes before = FileBytes(file);
        const QStringList folder = QDir(Dir->QPath()).entryList(QDir::Files);
        EXPECT_EQ(source.SaveToFile(file, tags::ttAutomatic), code) << "a copy";
        tags::TTags own;
        ASSERT_EQ(own.LoadFromFile(file), 0);
        own.SetTag(u"TITLE"_s, u"Changed"_s);
        EXPECT_EQ(own.SaveToFile(file, tags::ttAutomatic), code) << "an edit";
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
