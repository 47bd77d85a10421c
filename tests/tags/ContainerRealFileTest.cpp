// tests/tags/ContainerRealFileTest.cpp: the tag front on containers real programs make: every container
// ffmpeg writes of those the program lists, titled, is refused and left as it was or saved with its audio
// and every value the peers read kept; fragmented MP4s of each kind keep their audio and their index;
// AtomicParsley's podcast atoms stay as they are; an APEv2 footer that claims a byte too many or too few
// refuses every save.
#include "tags/TagAPEv2.h"
#include "tags/Tags.h"

#include "app/engine/Metadata.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "tests/tags/PeerReadings.h"
#include "tests/tags/TagTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString Python = u"/usr/bin/python3"_s;
const QString NewTitle = u"Matrix Title"_s;

QJsonObject PeerReading(const QStringList& Files)
{
    const auto run = testing_support::RunProgram(Python, QStringList{u"-c"_s, QString::fromUtf8(ReadEverything)} + Files);
    EXPECT_TRUE(run.Ok()) << run.Describe();
    return QJsonDocument::fromJson(run.Out).object();
}

std::string Json(const QJsonValue& Value)
{
    return QJsonDocument(Value.isObject() ? Value.toObject() : QJsonObject{{u"v"_s, Value}}).toJson(QJsonDocument::Compact).toStdString();
}

// What ffmpeg makes of a file: the md5 of each decoded stream, and the tags of the file and of its first
// audio and video streams ("s:a:title"), keys lower-cased.
struct TDecoded {
    QString Hashes;
    std::map<QString, QString> Tags;
};

// A file to decode, and whether it has an audio stream and a video stream.
struct TToDecode {
    QString File;
    bool Audio = true, Video = false;
};

// Every file in one ffmpeg run (a run per file costs half a second on a busy machine); should one file
// not open, each is read in a run of its own, and that one reads as nothing.
std::map<QString, TDecoded> Decode(const std::vector<TToDecode>& Files, const QString& Dir)
{
    auto out = [&Dir](size_t I, const QString& Kind) { return Dir + u"/decoded-"_s + QString::number(I) + u'.' + Kind; };
    auto args = [&](size_t First, size_t Count) {
        QStringList a{u"-v"_s, u"error"_s, u"-nostdin"_s};
        for (size_t i = First; i < First + Count; ++i) a << u"-i"_s << Files[i].File;
        for (size_t i = First; i < First + Count; ++i) {
            const QString n = QString::number(i - First);
            a << u"-map"_s << n << u"-f"_s << u"streamhash"_s << u"-hash"_s << u"md5"_s << u"-y"_s << out(i, u"hash"_s);
            a << u"-map_metadata"_s << n << u"-f"_s << u"ffmetadata"_s << u"-y"_s << out(i, u"file"_s);
            for (const auto& [kind, has] : {std::pair(u"a"_s, Files[i].Audio), std::pair(u"v"_s, Files[i].Video)})
                if (has) a << u"-map_metadata"_s << n + u":s:"_s + kind + u":0"_s << u"-f"_s << u"ffmetadata"_s << u"-y"_s << out(i, kind);
        }
        return a;
    };
    auto clear = [&out](size_t I) {
        for (const QString& kind : {u"hash"_s, u"file"_s, u"a"_s, u"v"_s}) QFile::remove(out(I, kind));
    };
    for (size_t i = 0; i < Files.size(); ++i) clear(i);
    if (!testing_support::RunProgram(testing_support::FfmpegPath(), args(0, Files.size())).Ok()) {
        for (size_t i = 0; i < Files.size(); ++i) {
            clear(i);
            testing_support::RunProgram(testing_support::FfmpegPath(), args(i, 1));
        }
    }
    std::map<QString, TDecoded> decoded;
    for (size_t i = 0; i < Files.size(); ++i) {
        TDecoded& d = decoded[Files[i].File];
        if (QFile::exists(out(i, u"hash"_s))) d.Hashes = QString::fromLatin1(testing_support::ReadFileBytes(out(i, u"hash"_s))).trimmed();
        for (const QString& kind : {u"file"_s, u"a"_s, u"v"_s}) {
            if (!QFile::exists(out(i, kind))) continue;
            const QString prefix = kind == u"file"_s ? QString() : u"s:"_s + kind + u':';
            for (const QString& line : QString::fromUtf8(testing_support::ReadFileBytes(out(i, kind))).split(u'\n'))
                if (!line.startsWith(u';') && line.contains(u'=')) d.Tags[prefix + line.section(u'=', 0, 0).toLower()] = line.section(u'=', 1);
        }
    }
    return decoded;
}

// Each container of the program's media extensions that ffmpeg writes (it writes no VIDEO, DVR-MS, DAV,
// MPC, MP1, SHN, APE, AMR, QCP, VQF or AVS file), and the other raw and rare containers ffmpeg's outputs
// come in: what a titled save does with it.
struct TContainer {
    const char* Ext;
    const char* Options;   // ffmpeg's output options
    bool Saved;            // else refused with "not supported", the file as it was
};

const TContainer Containers[] = {
    {"webm", "-map 0:a -map 1:v -c:v libvpx -c:a libopus", false},
    {"avi", "-map 0:a -map 1:v -c:v mpeg4 -c:a libmp3lame", false},
    {"divx", "-map 0:a -map 1:v -c:v mpeg4 -c:a libmp3lame -f avi", false},
    {"xvid", "-map 0:a -map 1:v -c:v mpeg4 -c:a libmp3lame -f avi", false},
    {"mpg", "-map 0:a -map 1:v -c:v mpeg1video -c:a mp2", false},
    {"mpeg", "-map 0:a -map 1:v -c:v mpeg1video -c:a mp2", false},
    {"mpe", "-map 0:a -map 1:v -c:v mpeg1video -c:a mp2 -f mpeg", false},
    {"mp4v", "-map 1:v -c:v mpeg4 -f m4v", false},
    {"wmv", "-map 0:a -map 1:v -c:v wmv2 -c:a wmav2", true},
    {"asf", "-map 0:a -map 1:v -c:v wmv2 -c:a wmav2", true},
    {"mp4", "-map 0:a -map 1:v -c:v mpeg4 -c:a aac", true},
    {"m4v", "-map 0:a -map 1:v -c:v mpeg4 -c:a aac -f mp4", true},
    {"mov", "-map 0:a -map 1:v -c:v mpeg4 -c:a aac", true},
    {"qt", "-map 0:a -map 1:v -c:v mpeg4 -c:a aac -f mov", true},
    {"3gp", "-map 0:a -map 1:v -c:v mpeg4 -c:a aac", true},
    {"3gpp", "-map 0:a -map 1:v -c:v mpeg4 -c:a aac -f 3gp", true},
    {"3g2", "-map 0:a -map 1:v -c:v mpeg4 -c:a aac", true},
    {"3gp2", "-map 0:a -map 1:v -c:v mpeg4 -c:a aac -f 3g2", true},
    {"3ga", "-map 0:a -c:a aac -f 3gp", true},
    {"mkv", "-map 0:a -map 1:v -c:v mpeg4 -c:a aac", false},
    {"mka", "-map 0:a -c:a libvorbis", false},
    {"flv", "-map 0:a -map 1:v -c:v flv -c:a libmp3lame -ar 44100", false},
    {"swf", "-map 0:a -map 1:v -c:v flv -c:a libmp3lame -ar 44100", false},
    {"f4v", "-map 0:a -map 1:v -c:v libx264 -c:a aac", true},
    {"f4p", "-map 0:a -map 1:v -c:v libx264 -c:a aac -f f4v", true},
    {"f4a", "-map 0:a -c:a aac -f mp4", true},
    {"f4b", "-map 0:a -c:a aac -f mp4", true},
    {"vob", "-map 0:a -map 1:v -c:v mpeg2video -c:a ac3", false},
    {"dat", "-map 0:a -map 1:v -c:v mpeg1video -c:a mp2 -f vcd -s 352x240 -r 30000/1001 -ar 44100", false},
    {"rm", "-map 0:a -map 1:v -c:v rv10 -c:a ac3", false},
    {"rmvb", "-map 0:a -map 1:v -c:v rv20 -c:a ac3 -f rm", false},
    {"ogm", "-map 0:a -map 1:v -c:v libtheora -c:a libvorbis -f ogg", true},
    {"ogv", "-map 0:a -map 1:v -c:v libtheora -c:a libvorbis", true},
    {"amv", "-map 1:v -map 0:a -c:v amv -c:a adpcm_ima_amv -ac 1 -ar 22050 -block_size 882 -pix_fmt yuvj420p", false},
    {"m2ts", "-map 0:a -map 1:v -c:v mpeg2video -c:a ac3 -f mpegts -mpegts_m2ts_mode 1", false},
    {"mts", "-map 0:a -map 1:v -c:v mpeg2video -c:a ac3 -f mpegts -mpegts_m2ts_mode 1", false},
    {"wtv", "-map 0:a -map 1:v -c:v mpeg2video -c:a mp2", false},
    {"ts", "-map 0:a -map 1:v -c:v mpeg2video -c:a mp2", false},
    {"hevc", "-map 1:v -c:v libx265 -x265-params log-level=error -f hevc", false},
    {"wav", "-map 0:a -c:a pcm_s16le", true},
    {"mp3", "-map 0:a -c:a libmp3lame", true},
    {"ac3", "-map 0:a -c:a ac3", false},
    {"eac3", "-map 0:a -c:a eac3", false},
    {"aac", "-map 0:a -c:a aac -f adts", false},
    {"mpa", "-map 0:a -c:a mp2 -f mp2", true},
    {"mp2", "-map 0:a -c:a mp2", true},
    {"m4a", "-map 0:a -c:a aac", true},
    {"m4b", "-map 0:a -c:a aac -f ipod", true},
    {"m4p", "-map 0:a -c:a aac -f ipod", true},
    {"m4r", "-map 0:a -c:a aac -f ipod", true},
    {"wma", "-map 0:a -c:a wmav2", true},
    {"flac", "-map 0:a -c:a flac", true},
    {"ogg", "-map 0:a -c:a libvorbis", true},
    {"oga", "-map 0:a -c:a flac -f oga", true},
    {"opus", "-map 0:a -c:a libopus", true},
    {"wv", "-map 0:a -c:a wavpack", true},
    {"aiff", "-map 0:a -c:a pcm_s16be", true},
    {"aif", "-map 0:a -c:a pcm_s16be -f aiff", true},
    {"dts", "-map 0:a -c:a dca -strict -2", false},
    {"dtshd", "-map 0:a -c:a dca -strict -2 -f dts", false},
    {"dts-hd", "-map 0:a -c:a dca -strict -2 -f dts", false},
    {"gsm", "-map 0:a -c:a libgsm -ac 1 -ar 8000", false},
    {"ra", "-map 0:a -c:a real_144 -ac 1 -ar 8000 -f rm", false},
    {"thd", "-map 0:a -c:a truehd -strict -2 -f truehd", false},
    {"truehd", "-map 0:a -c:a truehd -strict -2 -f truehd", false},
    {"true-hd", "-map 0:a -c:a truehd -strict -2 -f truehd", false},
    {"tta", "-map 0:a -c:a tta", true},
    // not among the program's extensions, but written by ffmpeg and once given an APEv2 tag
    {"w64", "-map 0:a -c:a pcm_s16le", false},
    {"au", "-map 0:a -c:a pcm_s16be", false},
    {"caf", "-map 0:a -c:a pcm_s16le", false},
    {"voc", "-map 0:a -c:a pcm_u8", false},
    {"spx", "-map 0:a -c:a libspeex -ar 16000", false},
};

// One plain file of each container, made once per run in one ffmpeg run (each on its own should that fail).
class RealContainers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!testing_support::MissingTool(Python, u"import mutagen"_s).isEmpty() || testing_support::FfmpegPath().isEmpty()) return;
        Dir = new testing_support::TempDir;
        const QStringList input{u"-v"_s, u"error"_s, u"-nostdin"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                u"sine=frequency=440:sample_rate=48000:duration=0.5"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                u"testsrc2=size=64x48:rate=25:duration=0.5"_s};
        auto output = [](const TContainer& C) {
            return QStringList{u"-fflags"_s, u"+bitexact"_s, u"-map_metadata"_s, u"-1"_s}
                   + QString::fromLatin1(C.Options).split(u' ') + QStringList{u"-y"_s, Dir->QFile(u"plain."_s + QLatin1String(C.Ext))};
        };
        QStringList all = input;
        for (const TContainer& c : Containers) all << output(c);
        const bool together = testing_support::RunProgram(testing_support::FfmpegPath(), all).Ok();
        for (const TContainer& c : Containers)
            if (together || testing_support::RunProgram(testing_support::FfmpegPath(), input + output(c)).Ok())
                Plain[QLatin1String(c.Ext)] = Dir->QFile(u"plain."_s + QLatin1String(c.Ext));
    }
    static void TearDownTestSuite()
    {
        delete Dir;
        Dir = nullptr;
    }
    void SetUp() override
    {
        TW_REQUIRE_TOOL(Python, u"import mutagen"_s);
        TW_REQUIRE_TOOL(u"ffmpeg"_s);
    }
    static QString Copy(const QString& From, const QString& Name)
    {
        const QString to = Dir->QFile(Name);
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(From, to)) << From.toStdString();
        return to;
    }
    static int Titled(const QString& File)
    {
        tags::TTags t;
        t.LoadFromFile(File);
        t.SetTag(u"TITLE"_s, NewTitle);
        return t.SaveToFile(File, tags::ttAutomatic);
    }

    static inline testing_support::TempDir* Dir = nullptr;
    static inline std::map<QString, QString> Plain;
};

// Every key a peer read before is read after with the same values (the new title comes beside them).
void ExpectKept(const QJsonObject& Before, const QJsonObject& After, const std::string& Where)
{
    for (auto it = Before.begin(); it != Before.end(); ++it)
        EXPECT_EQ(Json(After[it.key()]), Json(it.value())) << Where << ": " << it.key().toStdString() << " " << Json(After);
}

TEST_F(RealContainers, EveryContainerTitledIsRefusedAsItWasOrSavedKeepingItsAudioAndWhatPeersRead)
{
    QStringList compared;   // before and after, of the saved ones
    std::vector<TToDecode> decode;
    for (const TContainer& c : Containers) {
        const QString ext = QLatin1String(c.Ext);
        SCOPED_TRACE(c.Ext);
        ASSERT_TRUE(Plain.count(ext)) << "ffmpeg could not make it";
        const QString file = Copy(Plain[ext], u"titled."_s + ext);
        const int result = Titled(file);
        if (!c.Saved) {
            EXPECT_EQ(result, tags::trcNotSupportedFormat);
            EXPECT_EQ(FileBytes(file), FileBytes(Plain[ext])) << "a refused save wrote the file";
            continue;
        }
        EXPECT_EQ(result, tags::trcSuccess);
        tags::TTags read;
        ASSERT_EQ(read.LoadFromFile(file), tags::trcSuccess);
        EXPECT_EQ(read.GetTag(u"TITLE"_s), NewTitle);
        compared << Plain[ext] << file;
        const QString options = QLatin1String(c.Options);
        for (const QString& f : {Plain[ext], file}) decode.push_back({f, options.contains(u"0:a"_s), options.contains(u"1:v"_s)});
    }
    const QJsonObject peers = PeerReading(compared);
    const auto decoded = Decode(decode, Dir->QPath());
    for (qsizetype i = 0; i + 1 < compared.size(); i += 2) {
        const QString &before = compared[i], &after = compared[i + 1];
        const std::string where = QFileInfo(after).fileName().toStdString();
        EXPECT_FALSE(decoded.at(before).Hashes.isEmpty()) << where;
        EXPECT_EQ(decoded.at(after).Hashes, decoded.at(before).Hashes) << where << ": the decoded streams changed";
        for (const char* peer : {"mutagen", "exiftool"})
            ExpectKept(peers[before].toObject()[QLatin1String(peer)].toObject(), peers[after].toObject()[QLatin1String(peer)].toObject(),
                       where + ", " + peer);
        QJsonObject probedBefore, probedAfter;
        for (const auto& [key, value] : decoded.at(before).Tags) probedBefore[key] = value;
        for (const auto& [key, value] : decoded.at(after).Tags) probedAfter[key] = value;
        ExpectKept(probedBefore, probedAfter, where + ", ffmpeg");
        // ffmpeg reads the title: of the file, or of its stream where the container keeps it there
        QStringList titles;
        for (const auto& [key, value] : decoded.at(after).Tags)
            if (key.endsWith(u"title"_s)) titles << value;
        EXPECT_TRUE(titles.contains(NewTitle)) << where << ": ffmpeg reads no title " << Json(probedAfter);
    }
}

// ---------------------------------------------------------------------------------------------
// Fragmented MP4

// The top-level atoms of an MP4 file, in order: type and offset; and the absolute offsets a fragmented
// file holds: each tfhd's base data offset (with the moof it belongs to) and each tfra entry's moof offset.
struct TFragments {
    std::vector<std::pair<std::string, uint64_t>> TopLevel;
    std::vector<std::pair<uint64_t, uint64_t>> Bases;   // moof offset, base data offset
    std::vector<uint64_t> Index;
    int KindsSeen = 0;   // tfhd flag bits seen: 1 base data offset, 2 default base is moof, 4 neither
};

TFragments ReadFragments(const Bytes& F)
{
    TFragments r;
    auto be = [&F](size_t At, int Width) {
        uint64_t v = 0;
        for (int i = 0; i < Width && At + size_t(i) < F.size(); ++i) v = v << 8 | F[At + size_t(i)];
        return v;
    };
    auto children = [&](size_t From, size_t To, auto&& Visit) {
        for (size_t at = From; at + 8 <= To;) {
            const size_t size = size_t(be(at, 4));
            if (size < 8 || at + size > To) break;
            Visit(std::string(F.begin() + std::ptrdiff_t(at) + 4, F.begin() + std::ptrdiff_t(at) + 8), at, size);
            at += size;
        }
    };
    children(0, F.size(), [&](const std::string& Type, size_t At, size_t Size) {
        r.TopLevel.emplace_back(Type, At);
        if (Type == "moof") {
            children(At + 8, At + Size, [&](const std::string& T, size_t A, size_t S) {
                if (T != "traf") return;
                children(A + 8, A + S, [&](const std::string& T2, size_t A2, size_t) {
                    if (T2 != "tfhd") return;
                    const uint64_t flags = be(A2 + 8, 4) & 0xFFFFFF;
                    r.KindsSeen |= (flags & 1) ? 1 : (flags & 0x20000) ? 2 : 4;
                    if (flags & 1) r.Bases.emplace_back(At, be(A2 + 16, 8));
                });
            });
        } else if (Type == "mfra") {
            children(At + 8, At + Size, [&](const std::string& T, size_t A, size_t) {
                if (T != "tfra") return;
                const int width = F[A + 8] == 1 ? 8 : 4;
                const uint64_t sizes = be(A + 16, 4);
                const size_t entry = size_t(2 * width) + ((sizes >> 4) & 3) + ((sizes >> 2) & 3) + (sizes & 3) + 3;
                for (uint64_t i = 0, n = be(A + 20, 4); i < n; ++i) r.Index.push_back(be(A + 24 + size_t(i) * entry + size_t(width), width));
            });
        }
    });
    return r;
}

// ffmpeg's fragmented MP4s of each kind of track fragment header (an absolute base data offset, as DASH
// and many recorders write them; the default base of its moof; none, relative to the moof), and a 3GP of
// the first kind: a titled save keeps the decoded audio, each base data offset on its own moof and each
// entry of the random access index on a moof; the peers read the title.
TEST_F(RealContainers, FragmentedMp4sOfEachKindKeepTheirAudioAndTheirIndexThroughATitledSave)
{
    struct TKind {
        const char* Name;
        const char* Flags;
        int Kind;
    };
    const TKind kinds[] = {{"absolute.m4a", "+frag_keyframe+empty_moov", 1},
                           {"moof-based.m4a", "+frag_keyframe+empty_moov+default_base_moof", 2},
                           {"relative.m4a", "+frag_keyframe+empty_moov+omit_tfhd_offset", 4},
                           {"absolute.3gp", "+frag_keyframe+empty_moov", 1}};
    QStringList files;
    std::vector<TToDecode> decode;
    for (const TKind& k : kinds) {
        const QString made = Dir->QFile(u"fragmented-"_s + QLatin1String(k.Name));
        ASSERT_TRUE(testing_support::RunProgram(testing_support::FfmpegPath(),
            {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=4"_s,
             u"-c:a"_s, u"aac"_s, u"-movflags"_s, QLatin1String(k.Flags), u"-frag_duration"_s, u"500000"_s, made}).Ok()) << k.Name;
        const TFragments before = ReadFragments(FileBytes(made));
        ASSERT_EQ(before.KindsSeen, k.Kind) << k.Name;
        ASSERT_GT(before.Index.size(), 3u) << k.Name;
        const QString file = Copy(made, u"fragmented-titled-"_s + QLatin1String(k.Name));
        EXPECT_EQ(Titled(file), tags::trcSuccess) << k.Name;
        const TFragments after = ReadFragments(FileBytes(file));
        EXPECT_EQ(after.Bases.size(), before.Bases.size()) << k.Name;
        for (const auto& [moof, base] : after.Bases) EXPECT_EQ(base, moof) << k.Name << ": a base data offset off its moof";
        EXPECT_EQ(after.Index.size(), before.Index.size()) << k.Name;
        for (uint64_t entry : after.Index)
            EXPECT_TRUE(std::count(after.TopLevel.begin(), after.TopLevel.end(), std::pair<std::string, uint64_t>("moof", entry)))
                << k.Name << ": an index entry at " << entry << " is no moof";
        files << made << file;
        decode.push_back({made});
        decode.push_back({file});
    }
    const auto decoded = Decode(decode, Dir->QPath());
    const QJsonObject peers = PeerReading(files);
    for (qsizetype i = 0; i < files.size(); i += 2) {
        const std::string where = QFileInfo(files[i + 1]).fileName().toStdString();
        EXPECT_FALSE(decoded.at(files[i]).Hashes.isEmpty()) << where;
        EXPECT_EQ(decoded.at(files[i + 1]).Hashes, decoded.at(files[i]).Hashes) << where << ": the audio changed";
        EXPECT_EQ(decoded.at(files[i + 1]).Tags.count(u"title"_s) ? decoded.at(files[i + 1]).Tags.at(u"title"_s) : QString(), NewTitle) << where;
        EXPECT_EQ(Json(peers[files[i + 1]].toObject()[u"mutagen"_s].toObject()[u"\u00A9nam"_s]), Json(QJsonArray{NewTitle})) << where;
    }
}

// ---------------------------------------------------------------------------------------------
// AtomicParsley's podcast atoms

// The raw bytes of the first top-level-to-leaf atom of the type (the item atoms of ilst).
Bytes ItemAtom(const Bytes& F, const std::string& Type)
{
    const auto at = std::search(F.begin(), F.end(), Type.begin(), Type.end());
    if (at == F.end() || at - F.begin() < 4) return {};
    const size_t start = size_t(at - F.begin()) - 4;
    const size_t size = size_t(F[start]) << 24 | size_t(F[start + 1]) << 16 | size_t(F[start + 2]) << 8 | F[start + 3];
    return start + size <= F.size() ? Bytes(F.begin() + std::ptrdiff_t(start), F.begin() + std::ptrdiff_t(start + size)) : Bytes{};
}

// AtomicParsley stores the podcast URL and the episode id as data of type 0: the front reads them as
// their text, an unchanged save keeps each atom byte for byte, an edit keeps the type, and a conversion's
// MP3 gets them as user texts with their values (none empty).
TEST_F(RealContainers, PodcastAtomsStoredWithTypeZeroReadAsTheirTextAndStayAsTheyWere)
{
    TW_REQUIRE_TOOL(u"AtomicParsley"_s);
    const QString url = u"http://example.com/feed.xml"_s, id = u"http://example.com/episode/1"_s;
    const QString made = Copy(Plain[u"m4a"_s], u"podcast.m4a"_s);
    const auto run = testing_support::RunProgram(testing_support::FindTool(u"AtomicParsley"_s),
        {made, u"--podcastURL"_s, url, u"--podcastGUID"_s, id, u"--keyword"_s, u"kw1,kw2"_s, u"--category"_s, u"Cat One"_s,
         u"--title"_s, u"T"_s, u"--overWrite"_s});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    const Bytes before = FileBytes(made);
    ASSERT_EQ(ItemAtom(before, "purl").at(19), 0) << "AtomicParsley no longer stores the URL with type 0";

    tags::TTags t;
    ASSERT_EQ(t.LoadFromFile(made), tags::trcSuccess);
    EXPECT_EQ(t.GetTag(u"PODCASTURL"_s), url);
    EXPECT_EQ(t.GetTag(u"PODCASTID"_s), id);
    EXPECT_EQ(t.GetTag(u"PODCASTKEYWORDS"_s), u"kw1,kw2"_s);
    EXPECT_EQ(t.GetTag(u"PODCASTCATEGORY"_s), u"Cat One"_s);

    const QString same = Copy(made, u"podcast-unchanged.m4a"_s);
    ASSERT_EQ(t.SaveToFile(same, tags::ttAutomatic), tags::trcSuccess);
    for (const char* atom : {"purl", "egid", "keyw", "catg"}) EXPECT_EQ(ItemAtom(FileBytes(same), atom), ItemAtom(before, atom)) << atom;

    const QString edited = Copy(made, u"podcast-edited.m4a"_s);
    tags::TTags e;
    ASSERT_EQ(e.LoadFromFile(edited), tags::trcSuccess);
    e.SetTag(u"PODCASTURL"_s, u"http://example.com/other.xml"_s);
    ASSERT_EQ(e.SaveToFile(edited, tags::ttAutomatic), tags::trcSuccess);
    const Bytes purl = ItemAtom(FileBytes(edited), "purl");
    ASSERT_GT(purl.size(), 24u);
    EXPECT_EQ(purl[19], 0) << "the edit changed the URL's type";
    EXPECT_EQ(std::string(purl.begin() + 24, purl.end()), "http://example.com/other.xml");

    // The conversion: ffmpeg's MP3 of the file, then the engine's copy of its tags.
    const QString mp3 = Dir->QFile(u"podcast.mp3"_s);
    ASSERT_TRUE(testing_support::RunProgram(testing_support::FfmpegPath(),
        {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, made, u"-c:a"_s, u"libmp3lame"_s, mp3}).Ok());
    EXPECT_TRUE(engine::CopyTags(made, mp3, engine::TagKindAutomatic));
    const QJsonObject frames = PeerReading({mp3})[mp3].toObject()[u"mutagen"_s].toObject();
    EXPECT_EQ(Json(frames[u"TXXX:PODCASTURL"_s]), Json(QJsonArray{url})) << Json(frames);
    EXPECT_EQ(Json(frames[u"TXXX:PODCASTID"_s]), Json(QJsonArray{id})) << Json(frames);
    for (auto it = frames.begin(); it != frames.end(); ++it)
        if (it.key().startsWith(u"TXXX:"_s))
            for (const QJsonValue& v : it.value().toArray()) EXPECT_FALSE(v.toString().isEmpty()) << it.key().toStdString() << " is empty";
}

// ---------------------------------------------------------------------------------------------
// An APEv2 footer that does not match its tag

// mutagen's APEv2 tags (title, artist, a cover) on ffmpeg's TrueAudio and WavPack, then the footer's size
// one byte larger or smaller than the tag, with its header or without one: the front reads no entry of
// the tag, and a save (unchanged or titled) and a strip are refused as corrupt, the file as it was.
TEST_F(RealContainers, AnAPEv2FooterOfAWrongSizeRefusesEverySaveAndLeavesTheFile)
{
    const char* const tag = R"PY(
import sys, mutagen.apev2
t = mutagen.apev2.APEv2()
t["Title"] = "T"; t["Artist"] = "A"
t["Cover Art (Front)"] = mutagen.apev2.APEValue(b"front.jpg\0\xff\xd8" + bytes(range(256)) * 4, mutagen.apev2.BINARY)
t.save(sys.argv[1])
)PY";
    struct TCase {
        const char* Ext;
        bool Header;
        int Delta;
    };
    const TCase cases[] = {{"tta", true, 1}, {"wv", true, 1}, {"wv", true, -1}, {"wv", false, 1}, {"wv", false, -1}};
    for (const TCase& c : cases) {
        const std::string where = std::string(c.Ext) + (c.Header ? " with header, " : " without header, ") + std::to_string(c.Delta);
        const QString file = Copy(Plain[QLatin1String(c.Ext)], u"ape-footer."_s + QLatin1String(c.Ext));
        const auto run = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(tag), file});
        ASSERT_TRUE(run.Ok()) << run.Describe();
        Bytes bytes = FileBytes(file);
        const size_t footer = bytes.size() - 32;
        const uint32_t size = uint32_t(bytes[footer + 12]) | uint32_t(bytes[footer + 13]) << 8 | uint32_t(bytes[footer + 14]) << 16;
        if (!c.Header) {   // the tag as a writer without headers leaves it
            bytes.erase(bytes.begin() + std::ptrdiff_t(footer + 32 - size - 32), bytes.begin() + std::ptrdiff_t(footer + 32 - size));
            bytes[bytes.size() - 32 + 23] &= 0x7F;
        }
        const Bytes sizeField = LE32(uint32_t(int64_t(size) + c.Delta));
        std::copy(sizeField.begin(), sizeField.end(), bytes.end() - 32 + 12);
        WriteFile(*Dir, QFileInfo(file).fileName(), bytes);

        tags::TTags t;
        ASSERT_EQ(t.LoadFromFile(file), tags::trcSuccess) << where;
        EXPECT_FALSE(t.APEv2Tag->Loaded) << where;
        EXPECT_EQ(t.Count(), 0) << where << ": " << t.Tags[0]->Name.toStdString() << "=" << t.Tags[0]->Value.toStdString();
        EXPECT_EQ(t.SaveToFile(file, tags::ttAutomatic), tags::trcCorrupt) << where << ", unchanged";
        t.SetTag(u"TITLE"_s, NewTitle);
        EXPECT_EQ(t.SaveToFile(file, tags::ttAutomatic), tags::trcCorrupt) << where << ", titled";
        EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttAPEv2), tags::trcCorrupt) << where << ", stripped";
        EXPECT_EQ(FileBytes(file), bytes) << where << ": the file changed";
    }
}

} // namespace
