// base/MemIniFile.cpp
#include "base/MemIniFile.h"

#include <QHash>
#include <zlib.h>

#include "base/Strings.h"
#include "rtl/SysUtils.h"

namespace base {

// The run-time library's store with hashed lookups: settings files and profiles are read and written
// key by key, and a linear search per call would make that quadratic in the number of keys.
class TKwpMemIniFile::TStore : public rtl::TMemIniFile {
public:
    TStore(const String& AFileName, rtl::TEncoding* AEncoding) : rtl::TMemIniFile(AFileName, AEncoding) {}

    // The index holds folded names, and folding depends on this setting, so the index is marked
    // stale and rebuilt at the next lookup.
    void SetCase(bool Value) {
        SetCaseSensitive(Value);
        FIndexed = false;
    }

    // Default stands in only for a missing key; a key that exists with an empty value returns the
    // empty value.
    String ReadString(const String& Section, const String& Ident, const String& Default) override {
        const TKey* Key = Lookup(Section, Ident);
        return Key ? Key->Value : Default;
    }

    // Overwrites the first matching key in place, or appends the key, creating its section at the
    // end if needed. The maps are extended together with the vectors, so the index stays valid and
    // a run of writes causes no rebuilds.
    void WriteString(const String& Section, const String& Ident, const String& Value) override {
        Index();
        int S = SectionIndex(Section);
        if (S < 0) {
            FSections.push_back(TSection{Section, {}});
            S = int(FSections.size() - 1);
            FSectionIndex.insert(Fold(Section), S);
            // FKeyIndex runs parallel to FSections, so the new section needs its own empty map
            // before the key lookup below uses position S.
            FKeyIndex.emplace_back();
        }
        TSection& Sec = FSections[size_t(S)];
        const String K = Fold(Ident);
        const auto It = FKeyIndex[size_t(S)].constFind(K);
        if (It != FKeyIndex[size_t(S)].cend()) {
            Sec.Keys[size_t(*It)].Value = Value;
            return;
        }
        Sec.Keys.push_back(TKey{Ident, Value});
        FKeyIndex[size_t(S)].insert(K, int(Sec.Keys.size() - 1));
    }

    bool ValueExists(const String& Section, const String& Ident) override { return Lookup(Section, Ident); }

    // A section without keys counts as absent here, which WriteStrings and ReadStrings rely on
    // when they decide whether there is anything to erase or read.
    bool SectionExists(const String& Section) override {
        Index();
        const int S = SectionIndex(Section);
        return S >= 0 && !FSections[size_t(S)].Keys.empty();
    }

    void EraseSection(const String& Section) override {
        rtl::TMemIniFile::EraseSection(Section);
        // A removal can shift later entries, so the positions held in the maps can no longer be
        // used.
        FIndexed = false;
    }

    void DeleteKey(const String& Section, const String& Ident) override {
        rtl::TMemIniFile::DeleteKey(Section, Ident);
        FIndexed = false;
    }

private:
    // Every name must pass through here both when it is put in a map and when it is looked up, or
    // the two would not match.
    String Fold(const String& Name) const { return CaseSensitive() ? Name : Name.toCaseFolded(); }

    // The first section and the first key of each name win, as the plain store's search finds them:
    // walking backwards, the earlier entry overwrites the later one.
    void Index() {
        if (FIndexed) return;
        FSectionIndex.clear();
        FKeyIndex.assign(FSections.size(), {});
        for (size_t S = FSections.size(); S-- > 0;) {
            FSectionIndex.insert(Fold(FSections[S].Name), int(S));
            auto& Keys = FKeyIndex[S];
            for (size_t K = FSections[S].Keys.size(); K-- > 0;)
                Keys.insert(Fold(FSections[S].Keys[K].Name), int(K));
        }
        FIndexed = true;
    }

    int SectionIndex(const String& Section) const { return FSectionIndex.value(Fold(Section), -1); }

    // The result points into the key vector of a section, so use it at once: a later write or
    // erase can move or remove the entry.
    const TKey* Lookup(const String& Section, const String& Ident) {
        Index();
        const int S = SectionIndex(Section);
        if (S < 0) return nullptr;
        const int K = FKeyIndex[size_t(S)].value(Fold(Ident), -1);
        return K < 0 ? nullptr : &FSections[size_t(S)].Keys[size_t(K)];
    }

    // False while the maps may not match FSections, as at the start, so the first lookup indexes
    // what was loaded. Code that adds, removes or moves entries must clear it or extend the maps
    // as WriteString does.
    bool FIndexed = false;
    // Folded section name to position in FSections.
    QHash<String, int> FSectionIndex;
    // One map for each section, at the same position as in FSections: folded key name to position
    // in Keys.
    std::vector<QHash<String, int>> FKeyIndex;
};

// Ends up in the three-argument constructor with a null encoding and no write on destruction.
TKwpMemIniFile::TKwpMemIniFile(const String& AFileName) : TKwpMemIniFile(AFileName, nullptr) {}

TKwpMemIniFile::TKwpMemIniFile(const String& AFileName, rtl::TEncoding* AEncoding)
    : TKwpMemIniFile(AFileName, AEncoding, false) {}

TKwpMemIniFile::TKwpMemIniFile(const String& AFileName, rtl::TEncoding* AEncoding, bool AUpdateOnExit)
    : FIni(std::make_unique<TStore>(AFileName, AEncoding)), FUpdateOnExit(AUpdateOnExit),
      FLeftStringBound(QStringLiteral("[")), FRightStringBound(QStringLiteral("]")), FFileName(AFileName) {
    (void)FDateSeparator;
    (void)FTimeSeparator;
    (void)FDateToTimeSeparator;
}

TKwpMemIniFile::~TKwpMemIniFile() {
    if (!FUpdateOnExit) return;
    try {
        UpdateFile();
    } catch (...) {
    }
}

void TKwpMemIniFile::UpdateFile() {
    FIni->UpdateFile();
}

void TKwpMemIniFile::SetKeepLines(bool Value) {
    FIni->SetKeepLines(Value);
}

String TKwpMemIniFile::CurrentSection() {
    // Trimming serves only the blank test; a name such as " X " is returned with its spaces.
    if (rtl::Trim(FCurrentSection).isEmpty()) FCurrentSection = QStringLiteral("MAIN");
    return FCurrentSection;
}

bool TKwpMemIniFile::CaseSensitive() const {
    return FIni->CaseSensitive();
}

void TKwpMemIniFile::SetCaseSensitive(bool Value) {
    // Setting the same value again is skipped, which saves rebuilding the index.
    if (Value != FIni->CaseSensitive()) FIni->SetCase(Value);
}

rtl::TEncoding* TKwpMemIniFile::Encoding() const {
    return FIni->Encoding();
}

void TKwpMemIniFile::SetEncoding(rtl::TEncoding* Value) {
    FIni->SetEncoding(Value);
}

void TKwpMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    FIni->WriteString(Section, Ident, Value);
}
// The overloads without a section resolve it through CurrentSection at each call, so even a read
// can turn a blank section name into the stored default.
void TKwpMemIniFile::WriteString(const String& Ident, const String& Value) {
    WriteString(CurrentSection(), Ident, Value);
}

String TKwpMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    return FIni->ReadString(Section, Ident, Default);
}
String TKwpMemIniFile::ReadString(const String& Ident, const String& Default) {
    return ReadString(CurrentSection(), Ident, Default);
}

void TKwpMemIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
    FIni->WriteBool(Section, Ident, Value);
}
void TKwpMemIniFile::WriteBool(const String& Ident, bool Value) {
    WriteBool(CurrentSection(), Ident, Value);
}

bool TKwpMemIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
    return FIni->ReadBool(Section, Ident, Default);
}
bool TKwpMemIniFile::ReadBool(const String& Ident, bool Default) {
    return ReadBool(CurrentSection(), Ident, Default);
}

void TKwpMemIniFile::WriteInteger(const String& Section, const String& Ident, int Value) {
    FIni->WriteInteger(Section, Ident, Value);
}
void TKwpMemIniFile::WriteInteger(const String& Ident, int Value) {
    WriteInteger(CurrentSection(), Ident, Value);
}

int TKwpMemIniFile::ReadInteger(const String& Section, const String& Ident, int Default) {
    return FIni->ReadInteger(Section, Ident, Default);
}
int TKwpMemIniFile::ReadInteger(const String& Ident, int Default) {
    return ReadInteger(CurrentSection(), Ident, Default);
}

bool TKwpMemIniFile::ValueExists(const String& Section, const String& Ident) {
    return FIni->ValueExists(Section, Ident);
}

void TKwpMemIniFile::ReadSection(const String& Section, rtl::TStrings* Strings) {
    FIni->ReadSection(Section, Strings);
}

void TKwpMemIniFile::ReadSectionKeyNames(const String& Section, rtl::TStrings* Strings) {
    ReadSection(Section, Strings);
}

void TKwpMemIniFile::ReadSections(rtl::TStrings* Strings) {
    FIni->ReadSections(Strings);
}

void TKwpMemIniFile::ReadSectionValues(const String& Section, rtl::TStrings* Strings) {
    FIni->ReadSectionValues(Section, Strings);
}

void TKwpMemIniFile::EraseSection(const String& Section) {
    FIni->EraseSection(Section);
}

// With the default bounds " a " is stored as "[ a ]". ReadString returns the bounds as part of the
// value; ReadStrings is the one that strips them.
void TKwpMemIniFile::WriteBoundString(const String& Section, const String& Ident, const String& Value) {
    WriteString(Section, Ident, FLeftStringBound + Value + FRightStringBound);
}

namespace {

// Counted in packed bytes, so a full key holds 128 hexadecimal digits.
constexpr int CompressedChunk = 64;
// Far beyond any list the program stores; a hostile file cannot make us inflate without bound.
constexpr size_t MaxInflatedSize = size_t(256) << 20;

QByteArray Deflate(const rtl::TBytes& Data) {
    // The worst-case size for this input, so the output buffer is large enough. compress2 then
    // puts the real length into Size, and the array is cut to it.
    uLongf Size = compressBound(uLong(Data.size()));
    QByteArray Out(qsizetype(Size), Qt::Uninitialized);
    const int Rc = compress2(reinterpret_cast<Bytef*>(Out.data()), &Size, Data.data(), uLong(Data.size()),
                             Z_DEFAULT_COMPRESSION);
    if (Rc != Z_OK) throw rtl::EZCompressionError(Rc, QString::fromLatin1(zError(Rc)));
    Out.resize(qsizetype(Size));
    return Out;
}

// Expands a zlib stream through a 16 KiB buffer until its end mark, since the packed data does not
// tell the final size. Empty or truncated input ends in an error, and bytes after the end mark are
// ignored. inflateEnd frees zlib's state, so it has to come before each throw in the loop.
rtl::TBytes Inflate(const rtl::TBytes& Data) {
    z_stream Z{};
    if (const int Rc = inflateInit(&Z); Rc != Z_OK) throw rtl::EZDecompressionError(Rc, QStringLiteral("Insufficient memory"));
    rtl::TBytes Out;
    Z.next_in = const_cast<Bytef*>(Data.data());
    Z.avail_in = uInt(Data.size());
    int Rc = Z_OK;
    uint8_t Buffer[16384];
    while (Rc != Z_STREAM_END) {
        Z.next_out = Buffer;
        Z.avail_out = sizeof(Buffer);
        Rc = inflate(&Z, Z_NO_FLUSH);
        const size_t Got = sizeof(Buffer) - Z.avail_out;
        if (Rc != Z_OK && Rc != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ended before the stream did.
            const String Message = QString::fromLatin1(Rc == Z_BUF_ERROR ? "Buffer error" : zError(Rc));
            inflateEnd(&Z);
            throw rtl::EZDecompressionError(Rc, Message);
        }
        // Checked before the append, so Out never grows past the limit; a result of exactly that
        // size still passes.
        if (Out.size() + Got > MaxInflatedSize) {
            inflateEnd(&Z);
            throw rtl::EZDecompressionError(Z_BUF_ERROR, QStringLiteral("Buffer error"));
        }
        Out.insert(Out.end(), Buffer, Buffer + Got);
    }
    inflateEnd(&Z);
    return Out;
}

} // namespace

void TKwpMemIniFile::WriteStrings(const String& Section, rtl::TStrings* Items, int MaxItemsCount,
                                  bool Compress) {
    // Clearing the section first keeps the tail of a longer earlier list from surviving behind a
    // shorter new one.
    if (FIni->SectionExists(Section)) FIni->EraseSection(Section);
    // Recorded before the null check, so a list that was only erased is also known to
    // WriteChangedValues, which then erases it in the target file.
    FListSections.insert(Section);
    if (!Items) return;
    if (!Compress) {
        // A limit of 0 or less writes every item.
        const int Count = MaxItemsCount >= 1 ? std::min(MaxItemsCount, Items->Count()) : Items->Count();
        for (int i = 0; i < Count; ++i)
            WriteBoundString(Section, QStringLiteral("Line_") + PadLeftText(QString::number(i + 1), 3, u'0'),
                             Items->Strings(i));
        return;
    }
    String Text;
    // Each item gets a line end, the last one too. An empty list gives empty text, which still
    // packs to a few bytes, so the section is written with one key. MaxItemsCount plays no part in
    // this form.
    for (int i = 0; i < Items->Count(); ++i) Text += Items->Strings(i) + QStringLiteral("\r\n");
    const QByteArray Packed = Deflate(rtl::TEncoding::ANSI()->GetBytes(Text));
    // Key numbers start at 1: 150 packed bytes become CBUF_001 and CBUF_002 with 64 bytes each and
    // CBUF_003 with the remaining 22.
    for (qsizetype At = 0, K = 1; At < Packed.size(); At += CompressedChunk, ++K)
        WriteString(Section, QStringLiteral("CBUF_") + PadLeftText(QString::number(K), 3, u'0'),
                    QString::fromLatin1(Packed.mid(At, CompressedChunk).toHex().toUpper()));
}

void TKwpMemIniFile::ReadStrings(const String& Section, rtl::TStrings* Items, bool ItemsCompressed) {
    if (!Items || !FIni->SectionExists(Section)) return;
    rtl::TStringList Lines;
    FIni->ReadSectionValues(Section, &Lines);
    if (!ItemsCompressed) {
        Items->BeginUpdate();
        Items->Clear();
        for (int i = 0; i < Lines.Count(); ++i) {
            const String Line = Lines[i];
            // Cuts at the first '=', so the item itself may contain more of them. A line without
            // '=' gives -1 + 1 = 0 and is kept whole. Key names are not looked at: the items
            // follow the order of the lines, not their numbers.
            Items->Add(StripBounds(Line.mid(Line.indexOf(u'=') + 1), FLeftStringBound, FRightStringBound));
        }
        Items->EndUpdate();
        return;
    }

    String Hex;
    for (int i = 0; i < Lines.Count(); ++i) {
        const String Line = Lines[i];
        // Other keys in the section are skipped. The pieces are joined in line order without
        // sorting by number, so the keys must stay in the order they were written.
        if (Line.startsWith(QStringLiteral("CBUF_"))) Hex += Line.mid(Line.indexOf(u'=') + 1);
    }
    // Cleared before decoding, so a bad digit or a failed inflate leaves an empty list and not the
    // caller's old one.
    Items->Clear();
    if (Hex.isEmpty()) return;
    rtl::TBytes Packed;
    Packed.reserve(size_t(Hex.size() / 2));
    // The '$' prefix makes TryStrToInt read the pair as hexadecimal, so "1F" gives 31. A single
    // digit left over at the end is dropped.
    for (qsizetype i = 0; i + 1 < Hex.size(); i += 2) {
        int Byte = 0;
        if (!rtl::TryStrToInt(u'$' + Hex.mid(i, 2), Byte) || Byte < 0 || Byte > 255) {
            Items->Clear();
            return;
        }
        Packed.push_back(uint8_t(Byte));
    }
    Items->SetText(rtl::TEncoding::ANSI()->GetString(Inflate(Packed)));
}

namespace {

// Copies the section's "key=value" lines into a list whose == compares both the lines and their
// order.
QStringList SectionValues(TKwpMemIniFile& Ini, const String& Section) {
    rtl::TStringList Lines;
    Ini.ReadSectionValues(Section, &Lines);
    QStringList Result;
    for (int i = 0; i < Lines.Count(); ++i) Result << Lines[i];
    return Result;
}

} // namespace

// Compares Before with After and changes only File, in memory; the caller still has to have File
// written out. List sections are compared and replaced as a unit, other sections key by key.
bool WriteChangedValues(TKwpMemIniFile& Before, TKwpMemIniFile& After, TKwpMemIniFile& File) {
    bool Changed = false;
    rtl::TStringList Sections;
    After.ReadSections(&Sections);
    QStringList Names;
    for (int i = 0; i < Sections.Count(); ++i) Names << Sections[i];
    // A list section that was erased and not refilled can be absent from ReadSections, yet it must
    // be visited so that File loses its copy.
    for (const String& List : After.ListSections())
        if (!Names.contains(List)) Names << List;
    for (const String& Section : Names) {
        const bool Whole = After.ListSections().contains(Section);
        if (Whole) {
            if (SectionValues(Before, Section) == SectionValues(After, Section)) continue;
            // If Before has Line_001 to Line_003 and After only the first two, erasing first is
            // what removes Line_003 from File. The loop below then writes all of After's keys,
            // changed or not.
            File.EraseSection(Section);
            Changed = true;
        }
        rtl::TStringList Keys;
        After.ReadSection(Section, &Keys);
        for (int k = 0; k < Keys.Count(); ++k) {
            const String Value = After.ReadString(Section, Keys[k], String());
            // ValueExists is needed because ReadString with an empty default gives the same answer
            // for a missing key and an empty value; a new key with an empty value must still be
            // written.
            if (!Whole && Before.ValueExists(Section, Keys[k]) &&
                Before.ReadString(Section, Keys[k], String()) == Value)
                continue;
            File.WriteString(Section, Keys[k], Value);
            Changed = true;
        }
    }
    return Changed;
}

} // namespace base
