// The probing tool's report and chapters.
#include "app/engine/FFprobe.h"

#include <QHash>

#include "app/engine/Analysis.h"
#include "app/engine/ConRun.h"
#include "rtl/Files.h"
#include "rtl/Math.h"
#include "rtl/SysUtils.h"

namespace engine {

namespace {

// Ends the lines of the AsText reports and also replaces an escaped "\n" or "\r" in the tool's
// output. TProbeIni takes the pair as one line end.
const String CRLF = QStringLiteral("\r\n");

// The report text read as an INI file: section names without regard to case (found by hash, since
// the readers ask for up to 201 numbered sections), keys in file order.
class TProbeIni {
public:
    // Reads the text in one pass, line by line. CR, LF and CR LF each end a line, and Current
    // points to the section that receives the pairs.
    explicit TProbeIni(const String& Text) {
        TSection* Current = nullptr;
        qsizetype Pos = 0;
        const qsizetype Size = Text.size();
        // The test is "<=" so that a last line without a line break is still read. Empty text
        // gives one pass with an empty line, which is skipped.
        while (Pos <= Size) {
            qsizetype End = Pos;
            while (End < Size && Text[End] != u'\r' && Text[End] != u'\n') ++End;
            const String Line = rtl::Trim(Text.mid(Pos, End - Pos));
            if (End < Size && Text[End] == u'\r' && End + 1 < Size && Text[End + 1] == u'\n') ++End;
            Pos = End + 1;
            if (Line.isEmpty() || Line.startsWith(u';')) continue;
            if (Line.startsWith(u'[') && Line.endsWith(u']')) {
                const String Name = rtl::Trim(Line.mid(1, Line.size() - 2));
                const String Key = Name.toLower();
                // A header that comes again, in whatever case, finds its first section here, so
                // its later pairs join that section instead of replacing it.
                auto It = FIndex.constFind(Key);
                if (It == FIndex.constEnd()) {
                    It = FIndex.insert(Key, static_cast<int>(FSections.size()));
                    FSections.push_back(TSection{});
                }
                // The pointer is taken afresh at each header because push_back may move the
                // sections to new memory. FIndex holds positions, not pointers, for the same
                // reason.
                Current = &FSections[static_cast<size_t>(*It)];
                continue;
            }
            if (!Current) continue; // before the first section
            // Only the first "=" divides the line: "title=a=b" gives the key "title" and the value
            // "a=b". A line without "=" becomes a key with an empty value, and "=x" gives an empty
            // key.
            const qsizetype Eq = Line.indexOf(u'=');
            if (Eq < 0)
                Current->Add(Line, String());
            else
                Current->Add(rtl::Trim(Line.left(Eq)), rtl::TrimLeft(Line.mid(Eq + 1)));
        }
    }

    bool SectionExists(const String& Name) const { return FIndex.contains(Name.toLower()); }

    // The section's pairs in file order; a key that occurs twice carries its first value both times.
    TFFKeyValueList Pairs(const String& Name, bool SkipEmptyKeys) const {
        TFFKeyValueList Result;
        const TSection* S = Find(Name);
        if (!S) return Result;
        Result.reserve(S->Keys.size());
        for (const auto& [Key, Value] : S->Keys) {
            if (SkipEmptyKeys && Key.isEmpty()) continue;
            Result.emplace_back(Key, FirstValue(*S, Key));
        }
        return Result;
    }

    // The first value of the key in the section, or empty text.
    String Value(const String& Section, const String& Key) const {
        // A missing section, a missing key and an empty value all give the same empty text.
        // Callers that must tell them apart ask SectionExists first.
        const TSection* S = Find(Section);
        return S ? FirstValue(*S, Key) : String();
    }

private:
    struct TSection {
        std::vector<std::pair<String, String>> Keys;
        // Keys keeps every line, duplicates included, while this maps each name to one position in
        // it. Lookups by name thus ignore case, and the spelling in Keys stays as read.
        QHash<String, int> First; // lower-case key -> its first entry

        void Add(const String& Key, const String& Value) {
            const String Lower = Key.toLower();
            // Must run before the pair is appended: Keys.size() is then the position the new pair
            // is about to take.
            if (!First.contains(Lower)) First.insert(Lower, static_cast<int>(Keys.size())); // the first stays
            Keys.emplace_back(Key, Value);
        }
    };

    const TSection* Find(const String& Name) const {
        const auto It = FIndex.constFind(Name.toLower());
        return It == FIndex.constEnd() ? nullptr : &FSections[static_cast<size_t>(*It)];
    }

    static String FirstValue(const TSection& S, const String& Key) {
        const auto It = S.First.constFind(Key.toLower());
        return It == S.First.constEnd() ? String() : S.Keys[static_cast<size_t>(*It)].second;
    }

    std::vector<TSection> FSections;
    QHash<String, int> FIndex;
};

constexpr int MaxProbeSections = 200; // numbered sections 0..200 are read
constexpr int MaxChapterSlots = MaxChapters;

// An empty list adds nothing, not even its title. Otherwise the title is indented by one Sep and
// each pair by two.
void AppendPairs(String& Out, const String& Sep, const String& Title, const TFFKeyValueList& Pairs) {
    if (Pairs.empty()) return;
    Out += Sep + Title + CRLF;
    for (const auto& [Key, Value] : Pairs) Out += Sep + Sep + Key + u'=' + Value + CRLF;
}

// Empty text and any other type, such as "data" or "attachment", give ffstUnknown.
TFFStreamType StreamTypeOf(const String& CodecType) {
    const String T = CodecType.toLower();
    if (T == QStringLiteral("audio")) return ffstAudio;
    if (T == QStringLiteral("video")) return ffstVideo;
    if (T == QStringLiteral("subtitle")) return ffstSubtitle;
    return ffstUnknown;
}

// The captured output as the report text: filtered, joined and unescaped.
String ReportText(rtl::TStringList& Lines) {
    // Filtering has to come before unescaping. An escaped line break in a tag becomes a real one
    // afterwards, and the filter, which judges line by line, could then drop the rest of that
    // value.
    FilterFFprobeIniOutput(&Lines);
    return UnescapeFFprobeIniValue(Lines.Text());
}

// A chapter time in seconds as milliseconds, or -1 when it is missing, not a number or out of range.
int ChapterTimeMs(const String& Text) {
    double Seconds = 0;
    if (!TryReadDecimal(Text, Seconds)) return -1;
    // "12.3456" gives 12345.6 here and 12346 as the result. The range is tested before the cast
    // because converting a double that does not fit an int is undefined in C++.
    const double Ms = Seconds * 1000.0;
    if (Ms < -2147483648.0 || Ms > 2147483647.0) return -1;
    return static_cast<int>(rtl::Round(Ms));
}

} // namespace

// ---- filter and unescaping -------------------------------------------------------------------------

void FilterFFprobeIniOutput(rtl::TStrings* Lines) {
    std::vector<String> Kept;
    Kept.reserve(static_cast<size_t>(Lines->Count()));
    for (int i = 0; i < Lines->Count(); ++i) {
        const String Line = Lines->Strings(i);
        if (Line.isEmpty() || Line[0] == u' ' || Line[0] == u'\t' ||
            Line.startsWith(QStringLiteral("Input #"), Qt::CaseInsensitive))
            continue;
        // A line that opens with "[" must also close with "]", so "[format]" stays and "[mp3 @
        // 0x1] Header missing" goes. Every other line needs a "=".
        if (Line.startsWith(u'[') ? !Line.endsWith(u']') : !Line.contains(u'=')) continue;
        Kept.push_back(Line);
    }
    // Lines are only ever left out, never added, so equal counts mean that nothing was dropped and
    // the caller's list can stay untouched.
    if (static_cast<int>(Kept.size()) == Lines->Count()) return;
    Lines->BeginUpdate();
    Lines->Clear();
    for (const String& Line : Kept) Lines->Add(Line);
    Lines->EndUpdate();
}

String UnescapeFFprobeIniValue(const String& Text) {
    if (!Text.contains(u'\\')) return Text;
    String Out;
    Out.reserve(Text.size());
    const qsizetype Size = Text.size();
    // The value of one hexadecimal digit, or -1 for any other character. The "\x" case uses the -1
    // to reject what is not an escape.
    auto hex = [](QChar C) -> int {
        const char16_t U = C.unicode();
        if (U >= u'0' && U <= u'9') return U - u'0';
        if (U >= u'a' && U <= u'f') return U - u'a' + 10;
        if (U >= u'A' && U <= u'F') return U - u'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < Size; ++i) {
        const QChar C = Text[i];
        // A backslash at the very end has no character to escape and is copied as it is.
        if (C != u'\\' || i + 1 >= Size) {
            Out += C;
            continue;
        }
        // Each escape consumes its second character with ++i, so that character cannot start
        // another escape. Two backslashes and an "n" therefore give a backslash and an "n", not a
        // line break, which separate replacements over the whole text would get wrong.
        const char16_t Next = Text[i + 1].unicode();
        switch (Next) {
        case u'\\':
        case u':':
        case u'=':
        case u'#':
        case u';':
        case u'\'':
        case u'"':
        case u'?':
            Out += QChar(Next);
            ++i;
            break;
        case u'n':
        case u'r':
            Out += CRLF;
            ++i;
            break;
        case u't':
            Out += u'\t';
            ++i;
            break;
        case u'b':
            Out += u'\b';
            ++i;
            break;
        case u'f':
            Out += u'\f';
            ++i;
            break;
        case u'x': {
            // Control characters come as "\x00" and two hex digits.
            if (i + 5 < Size && Text[i + 2] == u'0' && Text[i + 3] == u'0' && hex(Text[i + 4]) >= 0 &&
                hex(Text[i + 5]) >= 0) {
                // "\x001b" gives 1 * 16 + 11 = 27, the escape character.
                Out += QChar(char16_t(hex(Text[i + 4]) * 16 + hex(Text[i + 5])));
                // Five here and one from the loop step pass over the six characters of the escape.
                i += 5;
            } else {
                // Only the backslash is copied. The "x" and what follows it come through the next
                // passes as ordinary text.
                Out += C;
            }
            break;
        }
        default:
            Out += C; // not an escape of the tool: the backslash stays
            break;
        }
    }
    return Out;
}

// ---- the parts ---------------------------------------------------------------------------------------

void TFFFormat::ClearAll() {
    FFormatInfo.clear();
    FFormatTags.clear();
}

void TFFFormat::ParseIniString(const String& Text) {
    ClearAll();
    const TProbeIni Ini(Text);
    // With true, a line that starts with "=" and so has no key is left out. The stream and chapter
    // lists pass false and keep such lines.
    FFormatInfo = Ini.Pairs(QStringLiteral("format"), true);
    FFormatTags = Ini.Pairs(QStringLiteral("format.tags"), true);
}

String TFFFormat::AsText(const String& Sep) const {
    // Written even when both lists are empty, so the report always opens with this heading.
    String Out = QStringLiteral("FORMAT") + CRLF;
    AppendPairs(Out, Sep, QStringLiteral("FORMAT INFO"), FFormatInfo);
    AppendPairs(Out, Sep, QStringLiteral("FORMAT TAGS"), FFormatTags);
    return Out;
}

// Has no heading of its own: TFFStreams::AsText writes "STREAM n" and passes a doubled Sep. With a
// Sep of two spaces the stream line is indented by 2, the titles here by 4 and the pairs by 8.
String TFFStream::AsText(const String& Sep) const {
    String Out;
    AppendPairs(Out, Sep, QStringLiteral("STREAM INFO"), FStreamInfo);
    AppendPairs(Out, Sep, QStringLiteral("STREAM DISPOSITION"), FStreamDisposition);
    AppendPairs(Out, Sep, QStringLiteral("STREAM TAGS"), FStreamTags);
    return Out;
}

void TFFStreams::ParseIniString(const String& Text) {
    // The list is not emptied first, so parsing twice without ClearAll would hold every stream
    // twice. TFFProbe::ReadFile clears it before each read.
    const TProbeIni Ini(Text);
    for (int N = 0; N <= MaxProbeSections; ++N) {
        const String Name = QStringLiteral("streams.stream.") + String::number(N);
        // Numbers are expected without gaps: the first missing one ends the reading, even if a
        // higher one exists.
        if (!Ini.SectionExists(Name)) break;
        auto Stream = std::make_unique<TFFStream>();
        Stream->FStreamInfo = Ini.Pairs(Name, false);
        for (const auto& [Key, Value] : Stream->FStreamInfo)
            if (Key.compare(QStringLiteral("codec_type"), Qt::CaseInsensitive) == 0)
                Stream->FStreamType = StreamTypeOf(Value);
        // A stream without this section, or without tags, gets an empty list, and AppendPairs then
        // leaves the title out.
        Stream->FStreamDisposition = Ini.Pairs(Name + QStringLiteral(".disposition"), false);
        Stream->FStreamTags = Ini.Pairs(Name + QStringLiteral(".tags"), false);
        FItems.push_back(std::move(Stream));
    }
}

String TFFStreams::AsText(const String& Sep) const {
    String Out = QStringLiteral("STREAMS (") + String::number(FItems.size()) + QStringLiteral(") ") + CRLF;
    for (size_t i = 0; i < FItems.size(); ++i) {
        // The report counts from 0 and this text from 1, so "streams.stream.0" appears as "STREAM
        // 1".
        Out += Sep + QStringLiteral("STREAM ") + String::number(i + 1) + CRLF;
        Out += FItems[i]->AsText(Sep + Sep);
        Out += CRLF;
    }
    return Out;
}

String TFFChapter::AsText(const String& Sep) const {
    String Out;
    AppendPairs(Out, Sep, QStringLiteral("CHAPTER INFO"), FChapterInfo);
    AppendPairs(Out, Sep, QStringLiteral("CHAPTER TAGS"), FChapterTags);
    return Out;
}

void TFFChapters::ParseIniString(const String& Text) {
    // Works as TFFStreams::ParseIniString does: it appends, stops at the first missing number and
    // relies on the caller to have cleared the list.
    const TProbeIni Ini(Text);
    for (int N = 0; N <= MaxProbeSections; ++N) {
        const String Name = QStringLiteral("chapters.chapter.") + String::number(N);
        if (!Ini.SectionExists(Name)) break;
        auto Chapter = std::make_unique<TFFChapter>();
        Chapter->FChapterInfo = Ini.Pairs(Name, false);
        Chapter->FChapterTags = Ini.Pairs(Name + QStringLiteral(".tags"), false);
        FItems.push_back(std::move(Chapter));
    }
}

String TFFChapters::AsText(const String& Sep) const {
    String Out = QStringLiteral("CHAPTERS (") + String::number(FItems.size()) + QStringLiteral(") ") + CRLF;
    for (size_t i = 0; i < FItems.size(); ++i) {
        Out += Sep + QStringLiteral("CHAPTER ") + String::number(i + 1) + CRLF;
        Out += FItems[i]->AsText(Sep + Sep);
        Out += CRLF;
    }
    return Out;
}

// ---- the report --------------------------------------------------------------------------------------

void TFFProbe::ClearAll() {
    // The three read switches are settings, not results, and keep their values.
    FFormat.ClearAll();
    FStreams.ClearAll();
    FChapters.ClearAll();
    FFileName.clear();
}

bool TFFProbe::ReadFile(const String& FFProbeExe, const String& FileName) {
    ClearAll();
    // Set after ClearAll, which empties it, and before the checks, so FileName() names the
    // requested file even when the result is false.
    FFileName = FileName;
    if (!rtl::FileExists(FileName) || !rtl::FileExists(FFProbeExe)) return false;

    const String Exe = ToolCommand(FFProbeExe);
    const String Quoted = QuoteFileName(FileName);
    rtl::TStringList Lines;
    // Runs the tool for one part and returns its cleaned report text. Lines is shared by the runs
    // and emptied before each, so nothing of the previous part can be left in it.
    auto run = [&](const char16_t* Show) {
        Lines.Clear();
        RunConsoleApp(Exe,
                      QStringLiteral("-pretty -hide_banner ") + QString::fromUtf16(Show) +
                          QStringLiteral(" -print_format ini -i ") + Quoted,
                      &Lines, 0);
        return ReportText(Lines);
    };
    // The tool is started only when the argument is evaluated, so a part that is switched off
    // costs no run and stays empty from ClearAll.
    if (FReadFormatInfo) FFormat.ParseIniString(run(u"-show_format"));
    if (FReadStreamsInfo) FStreams.ParseIniString(run(u"-show_streams"));
    if (FReadChapters) FChapters.ParseIniString(run(u"-show_chapters"));
    return true;
}

String TFFProbe::AsText(const String& Sep) const {
    String Out = FFormat.AsText(Sep);
    Out += CRLF;
    Out += FStreams.AsText(Sep);
    // Unlike the streams, which appear as "STREAMS (0)" when there are none, an empty chapter list
    // is left out altogether.
    if (!FChapters.FItems.empty()) {
        Out += CRLF;
        Out += FChapters.AsText(Sep);
    }
    return Out;
}

// ---- chapters alone -----------------------------------------------------------------------------------

void GetMediaChapters(const String& FileName, const String& FFProbeExe, TVideoFileInfo& Info) {
    if (!rtl::FileExists(FileName) || !rtl::FileExists(FFProbeExe)) return;
    rtl::TStringList Lines;
    // Without "-pretty", unlike ReadFile: that option would print times as hours, minutes and
    // seconds, which ChapterTimeMs could not read as a decimal number of seconds.
    RunConsoleApp(ToolCommand(FFProbeExe),
                  QStringLiteral("-show_chapters -print_format ini -i ") + QuoteFileName(FileName), &Lines,
                  0);
    // The output is not filtered here. The parser skips what precedes the first section, and only
    // a few named keys are looked up afterwards.
    const TProbeIni Ini(UnescapeFFprobeIniValue(Lines.Text()));

    // ChapterCount is added to and not reset, so the caller must start with 0 for the count, the
    // slots and the numbered titles to agree.
    for (int N = 0; N < MaxChapterSlots; ++N) {
        const String Name = QStringLiteral("chapters.chapter.") + String::number(N);
        if (!Ini.SectionExists(Name)) break;
        TMediaChapter& C = Info.Chapters[static_cast<size_t>(N)];
        C.IDStr = Ini.Value(Name, QStringLiteral("id"));
        C.StartTimeStr = Ini.Value(Name, QStringLiteral("start_time"));
        C.EndTimeStr = Ini.Value(Name, QStringLiteral("end_time"));
        C.StartTimeMs = ChapterTimeMs(C.StartTimeStr);
        C.EndTimeMs = ChapterTimeMs(C.EndTimeStr);
        // One unusable time ends the whole reading. The slot keeps the texts just read but is
        // marked as not existing and is not counted, so the counted chapters fill the slots from 0
        // without a gap.
        if (C.StartTimeMs < 0 || C.EndTimeMs < 0) {
            C.Exists = false;
            break;
        }
        // A chapter from "12.5" to "30" has 12500 and 30000 here, so it lasts 17500 ms.
        C.DurationMs = C.EndTimeMs - C.StartTimeMs;
        C.Exists = true;
        ++Info.ChapterCount;
        const String Tags = Name + QStringLiteral(".tags");
        if (Ini.SectionExists(Tags)) {
            C.Title = Ini.Value(Tags, QStringLiteral("title"));
            // The count has already been raised, so an untitled chapter in slot 0 becomes "Chapter
            // 1".
            if (C.Title.isEmpty()) C.Title = QStringLiteral("Chapter ") + String::number(Info.ChapterCount);
        }
    }
    // Those past the last slot are counted, so that the rows can say which chapters were left out.
    Info.ChaptersInFile = Info.ChapterCount;
    // Sections are numbered from 0, so the count so far is also the number of the next one. With
    // 256 slots filled the search starts at section 256, and a file of 300 chapters ends at 300.
    // Only existence is tested here, not the times.
    if (Info.ChapterCount == MaxChapterSlots)
        while (Ini.SectionExists(QStringLiteral("chapters.chapter.") + String::number(Info.ChaptersInFile))) ++Info.ChaptersInFile;
}

} // namespace engine
