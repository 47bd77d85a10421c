// rtl/IniFiles.h: the class library's INI classes: TCustomIniFile (typed reads and writes over strings),
// TMemIniFile (the whole file in memory, written back by UpdateFile) and TIniFile (the file is read
// and written on every call).
#pragma once
#include "rtl/Classes.h"
#include "rtl/Encoding.h"
#include "rtl/System.h"

#include <vector>

namespace rtl {

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(const String& AFileName) : FFileName(AFileName) {}
    const String& FileName() const { return FFileName; }

    virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
    virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
    // A value longer than two characters that begins with "0x" (any case) is hexadecimal; otherwise
    // StrToInt's rules ("$" hexadecimal too); a missing key or bad text gives Default.
    virtual int ReadInteger(const String& Section, const String& Ident, int Default);
    virtual void WriteInteger(const String& Section, const String& Ident, int Value);
    virtual bool ReadBool(const String& Section, const String& Ident, bool Default);   // any non-zero = true
    virtual void WriteBool(const String& Section, const String& Ident, bool Value);    // "1" / "0"
    // Floats, dates and times as text in the global FormatSettings; bad text gives Default.
    virtual double ReadFloat(const String& Section, const String& Name, double Default);
    virtual void WriteFloat(const String& Section, const String& Name, double Value);
    virtual TDateTime ReadDate(const String& Section, const String& Name, TDateTime Default);
    virtual void WriteDate(const String& Section, const String& Name, TDateTime Value);
    virtual TDateTime ReadDateTime(const String& Section, const String& Name, TDateTime Default);
    virtual void WriteDateTime(const String& Section, const String& Name, TDateTime Value);
    virtual TDateTime ReadTime(const String& Section, const String& Name, TDateTime Default);
    virtual void WriteTime(const String& Section, const String& Name, TDateTime Value);

    virtual void ReadSection(const String& Section, TStrings* Strings) = 0;          // key names; cleared first
    virtual void ReadSections(TStrings* Strings) = 0;                               // file order; cleared first
    virtual void ReadSectionValues(const String& Section, TStrings* Strings) = 0;    // "key=value"; cleared first
    virtual void EraseSection(const String& Section) = 0;
    virtual void DeleteKey(const String& Section, const String& Ident) = 0;
    virtual void UpdateFile() = 0;
    // A section exists when it holds at least one key (as the class library decides).
    virtual bool SectionExists(const String& Section);
    virtual bool ValueExists(const String& Section, const String& Ident);

protected:
    String FFileName;
};

// The store: sections and keys in file order. Loading (constructor, Rename with Reload): the file
// read whole in the given encoding (its BOM skipped), or without one by its BOM, else UTF-8 when the
// bytes are valid UTF-8, else Windows-1252; a UTF-16 BOM wins over a given encoding that is not
// single-byte; the encoding found is kept for writing. UTF-8 is read by its bytes: a byte that is not
// UTF-8 is carried as U+DC80..U+DCFF (rtl::FromNative) and written back as that byte. A file whose text
// holds a control character no text holds (a NUL: a binary file, UTF-16 without its BOM) is not read:
// EReadError names it, and the store is left as it was. Lines end at CR,
// LF or CR LF and are trimmed; empty lines, ';' lines and lines before the first section are dropped;
// "[name]" opens or continues a section; "key=value" splits at the first '=' (a line without one is a
// key with an empty value). Lookups ignore case by the locale's rules unless CaseSensitive is set.
// Duplicate keys are kept; reads and writes use the first one.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const String& AFileName);
    TMemIniFile(const String& AFileName, TEncoding* AEncoding);
    TMemIniFile(const String& AFileName, TEncoding* AEncoding, bool CaseSensitive);

    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    // Replaces the value in place, or appends the key to its section; a new section goes last.
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    void ReadSection(const String& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const String& Section, TStrings* Strings) override;
    void EraseSection(const String& Section) override;
    void DeleteKey(const String& Section, const String& Ident) override;
    bool ValueExists(const String& Section, const String& Ident) override;
    // Writes every section as "[name]", its "key=value" lines and one empty line, each line ended by
    // CR LF, in the encoding (after its BOM), or in Windows-1252 without a BOM when there is none; a
    // carried byte is written as itself, except in UTF-16. The file is replaced as rtl::ReplaceFileBytes
    // does; EFCreateError when it cannot be made, EWriteError when it cannot be written (the old file then
    // stays as it was), EFCreateError also before anything is written when UTF-8 cannot hold a name or
    // value (a lone surrogate that carries no byte).
    void UpdateFile() override;

    // With KeepLines, UpdateFile writes the lines as they were read: the encoding's mark only where the
    // file began with it; comments, blank lines and every key whose name and value are unchanged keep
    // their text, line end and place; a changed key is written where it stood, a deleted one (or one of
    // an erased section) is left out with its section's line when the section is gone; a new key goes
    // after the last key line of its section, a new section last. Off, or with no lines read, the store
    // is written in the format above.
    bool KeepLines() const { return FKeepLines; }
    void SetKeepLines(bool Value) { FKeepLines = Value; }

    void Clear();
    void GetStrings(TStrings* List);            // the text UpdateFile would write without KeepLines, line by line
    void SetStrings(TStrings* List);            // replaces the store by parsing these lines
    void Rename(const String& FileName, bool Reload);

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
    TEncoding* Encoding() const { return FEncoding; }   // nullptr: Windows-1252 without a BOM on writing
    void SetEncoding(TEncoding* Value) { FEncoding = Value; }

protected:
    struct TKey {
        String Name;
        String Value;
        int Line = -1;                          // where in FLines it was read; -1 for a key written since
    };
    struct TSection {
        String Name;
        std::vector<TKey> Keys;
    };
    // A line as read: its text untrimmed and its end (CR LF, LF, CR or none); a section's line or a key's
    // with the section's name, and a key's name and value as read.
    struct TLine {
        enum TKind { lkOther, lkSection, lkKey };
        TKind Kind = lkOther;
        String Text, End, Section, Name, Value;
    };

    void LoadValues();
    void ParseLines(const std::vector<String>& Lines, const std::vector<String>& Ends = {});
    String KeptLinesText() const;
    int SectionOf(const String& Name) const;    // index in FSections, or -1
    TSection* FindSection(const String& Name);
    TKey* FindKey(TSection& Section, const String& Name);
    bool SameName(const String& A, const String& B) const;
    String TextToWrite() const;

    std::vector<TSection> FSections;
    std::vector<TLine> FLines;
    TEncoding* FEncoding = nullptr;
    bool FCaseSensitive = false;
    bool FKeepLines = false;
    bool FMarkRead = true;                      // the lines were read after the encoding's mark (or not from a file)
};

// Reads the file before every read and writes it after every change, so other writers' changes are
// seen. Same file format and encoding rules as TMemIniFile (the encoding found is kept on writing).
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const String& AFileName);

    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    void ReadSection(const String& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const String& Section, TStrings* Strings) override;
    void EraseSection(const String& Section) override;
    void DeleteKey(const String& Section, const String& Ident) override;
    bool ValueExists(const String& Section, const String& Ident) override;
    void UpdateFile() override {}               // every change is already written

private:
    TMemIniFile& Fresh();                       // the file as it is now
    TMemIniFile FStore;
};

} // namespace rtl
