/*
 * Reads and writes settings as sections of name=value text, held in memory and saved as a whole
 * file. The typed calls of TCustomIniFile convert to and from text and rest on ReadString,
 * WriteString and ReadSection. TMemIniFile loads bytes, decodes and splits them, and ParseLines
 * fills two stores: FLines, every line as it was, and FSections, the sections and keys the calls
 * work on. Changes touch FSections alone until UpdateFile merges both stores into text, encodes it
 * and replaces the file. TIniFile wraps such a store and reloads it before each operation, so its
 * order is always load, act and, for a change, save.
 */
#include "rtl/IniFiles.h"

#include <QHash>
#include <algorithm>

#include "rtl/DateUtils.h"
#include "rtl/Files.h"
#include "rtl/SaveFile.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

namespace rtl {

namespace {

// A stored number, date or time read with the run-time library's parser; missing or unreadable
// values give the default.
double ParsedOr(const String& Text, double Default, bool (*TryParse)(const String&, double&)) {
    // On failure Default is returned, not value, since the parser may already have written to
    // value. Empty text never reaches the parser, which is how a missing key, read as "", gives
    // the default.
    double value = Default;
    return !Text.isEmpty() && TryParse(Text, value) ? value : Default;
}

[[noreturn]] void RaiseCreateError(const String& FileName, const String& Reason) {
    // Both texts go in with one arg call, so a file name that itself holds "%2" is not taken for
    // the place of the reason.
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, Reason));
}

// The range lies within the low surrogates, so the second half of an ordinary pair can fall into
// it too. The caller has to look at the character before to tell a carried byte from half a pair.
bool IsCarriedByte(QChar C) { return C.unicode() >= 0xDC80 && C.unicode() <= 0xDCFF; }

// The file's text. A UTF-16 mark decides unless a single-byte encoding is given; UTF-8 (given, marked
// or found) is read by its bytes, as names are: a byte that is not UTF-8 is carried as U+DC80..U+DCFF,
// so a line another editor wrote in Latin-1 costs nothing and is written back as it was.
String DecodeIniText(const TBytes& Bytes, TEncoding*& Encoding, int& Skipped) {
    // A UTF-16 mark wins even over a multi-byte encoding the caller gave: a file given as UTF-8
    // that starts with FF FE is read as little-endian UTF-16. A single-byte encoding is left
    // alone, because there those bytes are ordinary letters.
    if (Encoding == nullptr || !Encoding->IsSingleByte()) {
        for (TEncoding* utf16 : {TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
            TEncoding* found = utf16;
            if (TEncoding::GetBufferEncoding(Bytes, found) > 0) Encoding = utf16;
        }
    }
    // skip is the length of the mark in bytes. It is left out of the decoded text, and LoadValues
    // learns from it whether the file had a mark.
    int skip = 0;
    if (Encoding == nullptr) Encoding = DetectTextEncoding(Bytes, skip);
    else skip = TEncoding::GetBufferEncoding(Bytes, Encoding);
    Skipped = skip;
    if (Encoding->CodePage() == CodePageUtf8)
        return FromNative(reinterpret_cast<const char*>(Bytes.data()) + skip, Bytes.size() - size_t(skip));
    return Encoding->GetString(Bytes, size_t(skip), Bytes.size() - size_t(skip));
}

// Where the text holds a control character no settings file holds (a NUL, as in a binary file or UTF-16
// without its mark); -1 when it holds none. Tabs, line and page breaks and the end-of-file mark old
// editors leave are text.
qsizetype NotTextAt(const String& Text) {
    // The result is a 0-based index into the decoded text, not a byte offset in the file.
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t c = Text.at(i).unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != 0x0B && c != 0x0C && c != u'\r' && c != 0x1A) return i;
    }
    return -1;
}

// The bytes of the text in Encoding; a carried byte is written as the byte it stands for.
TBytes EncodeIniText(const TEncoding* Encoding, const String& Text) {
    if (Encoding->CodePage() == CodePageUtf8) {
        const QByteArray bytes = Native(Text);
        return TBytes(bytes.begin(), bytes.end());
    }
    // Only single-byte encodings need the run-by-run work below: UTF-8 has its carried bytes
    // restored by Native, and text in another multi-byte encoding is converted in one go.
    if (!Encoding->IsSingleByte()) return Encoding->GetBytes(Text);
    TBytes out;
    qsizetype start = 0;
    // Encodes the characters from start up to End, not including End. The run may be empty, as
    // between two carried bytes that follow each other.
    auto flush = [&](qsizetype End) {
        const TBytes run = Encoding->GetBytes(Text.mid(start, End - start));
        out.insert(out.end(), run.begin(), run.end());
    };
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A low surrogate after a high one belongs to a real character and stays in its run. A
        // lone one ends the run and becomes one byte: "a", U+DCE9, "b" gives the byte of "a", then
        // 0xDCE9 - 0xDC00 = 0xE9, then the byte of "b".
        if (!IsCarriedByte(Text.at(i)) || (i > 0 && Text.at(i - 1).isHighSurrogate())) continue;
        flush(i);
        out.push_back(uint8_t(Text.at(i).unicode() - 0xDC00));
        start = i + 1;
    }
    flush(Text.size());
    return out;
}

// The lines, and into Ends (when given) the end of each: CR LF, LF, CR, or nothing for a last line
// without one.
std::vector<String> SplitLines(const String& Text, std::vector<String>* Ends = nullptr) {
    // Lines and Ends grow together, so the same index fits both. "a\r\nb" gives "a" and "b" with
    // the ends "\r\n" and "". Text that finishes with a line break gives no further empty line,
    // and empty text gives no lines.
    std::vector<String> lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines.push_back(Text.mid(start, i - start));
        const qsizetype at = i;
        // CR LF counts as one end; without this step the LF would yield an extra empty line.
        if (c == u'\r' && i + 1 < n && Text.at(i + 1) == u'\n') ++i;
        if (Ends) Ends->push_back(Text.mid(at, i + 1 - at));
        start = i + 1;
    }
    if (start < n) {
        lines.push_back(Text.mid(start));
        if (Ends) Ends->push_back(String());
    }
    return lines;
}

void ClearList(TStrings* Strings) {
    if (Strings != nullptr) Strings->Clear();
}

} // namespace

// ---- TCustomIniFile ---------------------------------------------------------------------------------

int TCustomIniFile::ReadInteger(const String& Section, const String& Ident, int Default) {
    // A hexadecimal number written as "0x1F" becomes "$1F", the form StrToIntDef reads, and gives
    // 31. A bare "0x" is passed on as it stands.
    String text = ReadString(Section, Ident, String());
    if (text.size() > 2 && text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        text = u'$' + text.mid(2);
    return StrToIntDef(text, Default);
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, int Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
    // Any number other than 0 is true, so "2" and "-1" are as well. The default travels as 1 or 0
    // and comes back when the text is missing or is no number.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const String& Section, const String& Name, double Default) {
    return ParsedOr(ReadString(Section, Name, String()), Default, TryStrToFloat);
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Name, double Value) {
    WriteString(Section, Name, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Name, TDateTime Default) {
    return ParsedOr(ReadString(Section, Name, String()), Default, TryStrToDate);
}

void TCustomIniFile::WriteDate(const String& Section, const String& Name, TDateTime Value) {
    WriteString(Section, Name, DateToStr(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Name, TDateTime Default) {
    return ParsedOr(ReadString(Section, Name, String()), Default, TryStrToDateTime);
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Name, TDateTime Value) {
    WriteString(Section, Name, DateTimeToStr(Value));
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Name, TDateTime Default) {
    return ParsedOr(ReadString(Section, Name, String()), Default, TryStrToTime);
}

void TCustomIniFile::WriteTime(const String& Section, const String& Name, TDateTime Value) {
    WriteString(Section, Name, TimeToStr(Value));
}

// A section counts as existing only when it has at least one key: a bare heading gives false here
// although ReadSections of TMemIniFile lists it.
bool TCustomIniFile::SectionExists(const String& Section) {
    TStringList keys;
    ReadSection(Section, &keys);
    return keys.Count() > 0;
}

// Compares names by the rule of the string list. TMemIniFile answers with its own search instead,
// which follows FCaseSensitive.
bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
    TStringList keys;
    ReadSection(Section, &keys);
    return keys.IndexOf(Ident) >= 0;
}

// ---- TMemIniFile ------------------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const String& AFileName) : TMemIniFile(AFileName, nullptr, false) {}

TMemIniFile::TMemIniFile(const String& AFileName, TEncoding* AEncoding) : TMemIniFile(AFileName, AEncoding, false) {}

// The file is loaded at once, so construction can raise what LoadValues raises. A missing file or
// an empty name gives an empty store, not an error. A null encoding means that loading finds one.
TMemIniFile::TMemIniFile(const String& AFileName, TEncoding* AEncoding, bool CaseSensitive)
    : TCustomIniFile(AFileName), FEncoding(AEncoding), FCaseSensitive(CaseSensitive) {
    LoadValues();
}

// Everything that can reject the file happens before ParseLines, so a file that cannot be opened
// or is not text leaves the sections, lines and encoding held so far as they were.
void TMemIniFile::LoadValues() {
    if (FFileName.isEmpty() || !FileExists(FFileName)) {
        Clear();
        return;
    }
    TBytes bytes;
    {
        TFileStream file(FFileName, fmOpenRead | fmShareDenyWrite);
        const int64_t size = file.Size();
        if (size < 0) throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FFileName, QStringLiteral("Invalid file size")));
        bytes.resize(size_t(size));
        bytes.resize(size_t(file.Read(bytes.data(), size)));   // the file may have shrunk meanwhile
    }
    // Decoding works on a copy of the pointer; FEncoding takes the result only after the text has
    // passed the check, and UpdateFile then writes in the encoding the file was read in.
    TEncoding* used = FEncoding;
    int mark = 0;
    const String text = DecodeIniText(bytes, used, mark);
    if (const qsizetype at = NotTextAt(text); at >= 0)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". It is not a text file (it holds the control character "
                                        "U+%2, character %3 of the text)")
                             .arg(FFileName)
                             .arg(uint(text.at(at).unicode()), 4, 16, QLatin1Char('0'))
                             .arg(at + 1));
    FEncoding = used;
    std::vector<String> ends;
    const std::vector<String> lines = SplitLines(text, &ends);
    ParseLines(lines, ends);
    // This has to follow ParseLines, which sets FMarkRead to true for text that comes from no
    // file.
    FMarkRead = mark > 0;
}

// Fills FLines with every line untouched, and FSections with the sections and keys found in them;
// the Line of a key ties the two together. Lines beyond the length of Ends, as all of them are for
// SetStrings, get CR LF.
void TMemIniFile::ParseLines(const std::vector<String>& Lines, const std::vector<String>& Ends) {
    Clear();
    FMarkRead = true;
    // Points into FSections, so it is taken anew after each push_back, which may move the
    // elements.
    TSection* current = nullptr;
    for (size_t i = 0; i < Lines.size(); ++i) {
        TLine& kept = FLines.emplace_back();
        kept.Text = Lines[i];
        kept.End = i < Ends.size() ? Ends[i] : QStringLiteral("\r\n");
        const String line = Trim(Lines[i]);
        // Blank lines and comments stay in FLines alone, so no read sees them, but KeptLinesText
        // can write them back in place.
        if (line.isEmpty() || line.at(0) == u';') continue;
        if (line.at(0) == u'[' && line.at(line.size() - 1) == u']') {
            const String name = Trim(line.mid(1, line.size() - 2));
            // A heading that comes again continues the first section of that name: [A] x=1, [B],
            // [A] y=2 gives one section A with x and y. This keeps section names unique, which
            // EraseSection relies on.
            current = FindSection(name);
            if (current == nullptr) {
                FSections.push_back(TSection{name, {}});
                current = &FSections.back();
            }
            kept.Kind = TLine::lkSection;
            kept.Section = name;
            continue;
        }
        // A line before the first heading belongs to no section: it is kept as text but cannot be
        // read as a key.
        if (current == nullptr) continue;
        // The first "=" divides, so "a = b=c" gives the name "a" and the value "b=c". A line
        // without one is a key with an empty value.
        const qsizetype eq = line.indexOf(u'=');
        kept.Kind = TLine::lkKey;
        kept.Section = current->Name;
        kept.Name = eq < 0 ? line : TrimRight(line.left(eq));
        kept.Value = eq < 0 ? String() : TrimLeft(line.mid(eq + 1));
        // A repeated name is added again, not merged; FindKey returns the first, so the first
        // value is the one read.
        current->Keys.push_back(TKey{kept.Name, kept.Value, int(i)});
    }
}

bool TMemIniFile::SameName(const String& A, const String& B) const {
    return FCaseSensitive ? A == B : AnsiSameText(A, B);
}

// The pointer leads into FSections and holds only until a section is added or erased. The same
// goes for FindKey and the keys of its section.
TMemIniFile::TSection* TMemIniFile::FindSection(const String& Name) {
    for (TSection& s : FSections)
        if (SameName(s.Name, Name)) return &s;
    return nullptr;
}

TMemIniFile::TKey* TMemIniFile::FindKey(TSection& Section, const String& Name) {
    for (TKey& k : Section.Keys)
        if (SameName(k.Name, Name)) return &k;
    return nullptr;
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    TSection* section = FindSection(Section);
    TKey* key = section != nullptr ? FindKey(*section, Ident) : nullptr;
    // Default stands for a missing section or key only; a key stored with nothing after "=" gives
    // "".
    return key != nullptr ? key->Value : Default;
}

// Changes memory only, until UpdateFile. A key that exists keeps its Line and so its place in the
// file; a new one has none, and KeptLinesText takes that as the sign to insert it.
void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    TSection* section = FindSection(Section);
    if (section == nullptr) {
        FSections.push_back(TSection{Section, {}});
        section = &FSections.back();
    }
    if (TKey* key = FindKey(*section, Ident)) key->Value = Value;
    else section->Keys.push_back(TKey{Ident, Value});
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings) {
    ClearList(Strings);
    if (Strings == nullptr) return;
    if (TSection* section = FindSection(Section))
        for (const TKey& k : section->Keys) Strings->Add(k.Name);
}

void TMemIniFile::ReadSections(TStrings* Strings) {
    ClearList(Strings);
    if (Strings == nullptr) return;
    for (const TSection& s : FSections) Strings->Add(s.Name);
}

void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    ClearList(Strings);
    if (Strings == nullptr) return;
    if (TSection* section = FindSection(Section))
        for (const TKey& k : section->Keys) Strings->Add(k.Name + u'=' + k.Value);
}

// The lines read for the section stay in FLines. KeptLinesText leaves out its heading and keys
// because they no longer match anything held, while comments between them are still written.
void TMemIniFile::EraseSection(const String& Section) {
    for (auto it = FSections.begin(); it != FSections.end(); ++it) {
        if (SameName(it->Name, Section)) {
            FSections.erase(it);
            return;
        }
    }
}

// The section stays even when its last key goes, so its heading is still written.
void TMemIniFile::DeleteKey(const String& Section, const String& Ident) {
    TSection* section = FindSection(Section);
    if (section == nullptr) return;
    for (auto it = section->Keys.begin(); it != section->Keys.end(); ++it) {
        if (SameName(it->Name, Ident)) {
            section->Keys.erase(it);
            return;
        }
    }
}

bool TMemIniFile::ValueExists(const String& Section, const String& Ident) {
    TSection* section = FindSection(Section);
    return section != nullptr && FindKey(*section, Ident) != nullptr;
}

// Gives an index rather than a pointer because KeptLinesText keeps its insertion points in a
// vector parallel to FSections.
int TMemIniFile::SectionOf(const String& Name) const {
    for (size_t s = 0; s < FSections.size(); ++s)
        if (SameName(FSections[s].Name, Name)) return int(s);
    return -1;
}

// Rebuilds the file around the lines as read: the first pass finds where the new keys of each
// section belong, the second copies, rewrites or drops each line and inserts those keys, and the
// last appends sections that have no line yet.
String TMemIniFile::KeptLinesText() const {
    QHash<int, const TKey*> read; // the keys still held, by the line they were read from
    for (const TSection& s : FSections)
        for (const TKey& k : s.Keys)
            if (k.Line >= 0) read.insert(k.Line, &k);
    // A section's new keys go after its last key line as read, else after its first section line.
    std::vector<int> after(FSections.size(), -1);
    for (size_t i = 0; i < FLines.size(); ++i) {
        const TLine& line = FLines[i];
        const int s = line.Kind == TLine::lkOther ? -1 : SectionOf(line.Section);
        if (s >= 0 && (line.Kind == TLine::lkKey || after[size_t(s)] < 0)) after[size_t(s)] = int(i);
    }
    String text;
    auto add = [&text](const String& Line, const String& End) { text += Line + End; };
    auto addNewKeys = [&](const TSection& Section) {
        for (const TKey& k : Section.Keys)
            if (k.Line < 0) add(k.Name + u'=' + k.Value, QStringLiteral("\r\n"));
    };
    for (size_t i = 0; i < FLines.size(); ++i) {
        const TLine& line = FLines[i];
        // A last line without an end gets one when more follows.
        const String end = line.End.isEmpty() && i + 1 < FLines.size() ? QStringLiteral("\r\n") : line.End;
        if (line.Kind == TLine::lkOther || (line.Kind == TLine::lkSection && SectionOf(line.Section) >= 0)) {
            add(line.Text, end);
        } else if (const TKey* k = line.Kind == TLine::lkKey ? read.value(int(i)) : nullptr) {
            // An unchanged key keeps its line to the letter, spaces included: "x = 1" stays so,
            // but with the value 2 it becomes "x=2" with its old line end. A deleted key is not in
            // read, so nothing is written for it.
            add(k->Name == line.Name && k->Value == line.Value ? line.Text : k->Name + u'=' + k->Value, end);
        }
        for (size_t s = 0; s < FSections.size(); ++s) {
            if (after[s] != int(i)) continue;
            // This is the last line of a file without a final line end. The break is added only
            // when new keys follow: "x=1" plus a new y=2 gives "x=1", CR LF, "y=2", CR LF, while a
            // file with no new keys keeps its open end.
            if (end.isEmpty() && std::any_of(FSections[s].Keys.begin(), FSections[s].Keys.end(),
                                             [](const TKey& k) { return k.Line < 0; }))
                text += QStringLiteral("\r\n");
            addNewKeys(FSections[s]);
        }
    }
    for (size_t s = 0; s < FSections.size(); ++s) {
        if (after[s] >= 0) continue;
        // Without this break the heading would be glued to the last line of a file that has no
        // final line end.
        if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r')) text += QStringLiteral("\r\n");
        add(u'[' + FSections[s].Name + u']', QStringLiteral("\r\n"));
        addNewKeys(FSections[s]);
        add(String(), QStringLiteral("\r\n"));
    }
    return text;
}

String TMemIniFile::TextToWrite() const {
    // With no lines read, as for a new file, there is nothing to preserve and the plain form is
    // used. That form is built from FSections alone, so comments and the original spacing do not
    // appear in it.
    if (FKeepLines && !FLines.empty()) return KeptLinesText();
    String text;
    for (const TSection& s : FSections) {
        text += u'[' + s.Name + QStringLiteral("]\r\n");
        for (const TKey& k : s.Keys) text += k.Name + u'=' + k.Value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    return text;
}

// The checks and the encoding are finished before the file is touched, so a refused value leaves
// it as it was. Without an encoding the text goes out as ANSI and without a mark.
void TMemIniFile::UpdateFile() {
    const TEncoding* encoding = FEncoding != nullptr ? FEncoding : TEncoding::ANSI();
    if (encoding->CodePage() == CodePageUtf8) {
        // A character no bytes give (a lone surrogate typed or pasted, not read) cannot be written as
        // UTF-8: the save is refused rather than the file written without the value.
        const String cannot = QStringLiteral(" holds a character UTF-8 cannot hold");
        for (const TSection& s : FSections) {
            if (!CarriesName(s.Name)) RaiseCreateError(FFileName, QStringLiteral("The section name [%1]").arg(s.Name) + cannot);
            for (const TKey& k : s.Keys)
                if (!CarriesName(k.Name) || !CarriesName(k.Value))
                    RaiseCreateError(FFileName, QStringLiteral("The value of %1 in [%2]").arg(k.Name, s.Name) + cannot);
        }
    }
    // Lines kept as read keep the mark as read: a file without one gets none.
    const bool kept = FKeepLines && !FLines.empty();
    // The mark is written when the file had one, or when the text is built anew. FMarkRead is also
    // true after SetStrings, so text set that way gets the mark of its encoding.
    TBytes bytes = FEncoding != nullptr && (FMarkRead || !kept) ? FEncoding->GetPreamble() : TBytes();
    const TBytes body = EncodeIniText(encoding, TextToWrite());
    bytes.insert(bytes.end(), body.begin(), body.end());
    ReplaceFileBytes(FFileName, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

// Empties both stores but keeps the file name and the encoding. The file itself changes only with
// the next UpdateFile.
void TMemIniFile::Clear() {
    FSections.clear();
    FLines.clear();
}

void TMemIniFile::GetStrings(TStrings* List) {
    if (List == nullptr) return;
    List->BeginUpdate();
    List->Clear();
    for (const TSection& s : FSections) {
        List->Add(u'[' + s.Name + u']');
        for (const TKey& k : s.Keys) List->Add(k.Name + u'=' + k.Value);
        List->Add(String());
    }
    List->EndUpdate();
}

// Replaces the whole content, and a null list empties it. An item may itself hold line breaks, so
// each is split first; otherwise several lines would be parsed as one.
void TMemIniFile::SetStrings(TStrings* List) {
    std::vector<String> lines;
    if (List != nullptr)
        for (int i = 0; i < List->Count(); ++i)
            for (const String& line : SplitLines(List->Strings(i))) lines.push_back(line);
    ParseLines(lines);
}

// Without Reload the content stays and the next UpdateFile writes it under the new name. With
// Reload, changes not yet saved are lost.
void TMemIniFile::Rename(const String& FileName, bool Reload) {
    FFileName = FileName;
    if (Reload) LoadValues();
}

// ---- TIniFile ---------------------------------------------------------------------------------------

TIniFile::TIniFile(const String& AFileName) : TCustomIniFile(AFileName), FStore(AFileName) {}

// Loads the file again and returns the store, dropping what it held. The encoding is reset first
// because LoadValues would otherwise take the one found last time as given and not look for the
// file's present one.
TMemIniFile& TIniFile::Fresh() {
    FStore.SetEncoding(nullptr);                // another writer may have changed it
    FStore.Rename(FFileName, true);
    return FStore;
}

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    return Fresh().ReadString(Section, Ident, Default);
}

// Reads, changes and saves the whole file for one value, so values other writers stored before
// this call are kept. Many writes in a row cost a full load and save each.
void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    Fresh().WriteString(Section, Ident, Value);
    FStore.UpdateFile();
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings) { Fresh().ReadSection(Section, Strings); }
void TIniFile::ReadSections(TStrings* Strings) { Fresh().ReadSections(Strings); }
void TIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    Fresh().ReadSectionValues(Section, Strings);
}

void TIniFile::EraseSection(const String& Section) {
    TMemIniFile& store = Fresh();
    TStringList before, after;
    store.ReadSections(&before);
    store.EraseSection(Section);
    // EraseSection does not report whether it found anything, so the number of sections before and
    // after tells.
    store.ReadSections(&after);
    if (after.Count() != before.Count()) store.UpdateFile();   // a missing section writes nothing
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
    TMemIniFile& store = Fresh();
    // Leaves early so that deleting a key that is not there does not rewrite the file.
    if (!store.ValueExists(Section, Ident)) return;
    store.DeleteKey(Section, Ident);
    store.UpdateFile();
}

bool TIniFile::ValueExists(const String& Section, const String& Ident) { return Fresh().ValueExists(Section, Ident); }

} // namespace rtl
