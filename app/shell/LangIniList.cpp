/*
 * Builds the list of language files at start-up and settles which file supplies the program's
 * texts. InitLang drives it: PrepareLangIniList replaces the shared list, then the file name comes
 * either from the settings file or, by way of PrimaryLangIdOf and LanguageFileOfLangId, from a
 * locale identifier. The list takes no part in that choice; its lookups serve callers that hold a
 * native name or a file name. LangDir and IniName must be set in the parameters before InitLang
 * runs.
 */
#include "app/shell/LangIniList.h"

#include "app/shell/AppStrings.h"
#include "base/FileSearch.h"
#include "rtl/Files.h"
#include "rtl/IniFiles.h"
#include "rtl/SysUtils.h"

namespace shell {

std::unique_ptr<TLangIniList> LangIniList;

namespace {

// Both sides of a lookup pass through this, so " polski " finds "Polski".
String Key(const String& Text) { return rtl::Trim(rtl::AnsiUpperCase(Text)); }

struct TLangFileOfId {
    int Id;
    const char16_t* File;
};
constexpr TLangFileOfId LangFiles[] = {
    {1, u"Arabic.ini"},     {2, u"Bulgarian.ini"},  {4, u"Chinese.ini"},        {5, u"Czech.ini"},
    {6, u"Danish.ini"},     {7, u"German.ini"},     {8, u"Greek.ini"},          {10, u"Spanish.ini"},
    {11, u"Finnish.ini"},   {12, u"French.ini"},    {13, u"Hebrew.ini"},        {14, u"Hungarian.ini"},
    {15, u"Icelandic.ini"}, {16, u"Italian.ini"},   {17, u"Japanese.ini"},      {18, u"Korean.ini"},
    {19, u"Dutch.ini"},     {20, u"Norwegian.ini"}, {21, u"Polish.ini"},        {22, u"Portuguese_BR.ini"},
    {24, u"Romanian.ini"},  {25, u"Russian.ini"},   {26, u"Croatian.ini"},      {27, u"Slovak.ini"},
    {28, u"Albanian.ini"},  {29, u"Swedish.ini"},   {30, u"Thai.ini"},          {31, u"Turkish.ini"},
    {34, u"Ukrainian.ini"}, {35, u"Belarusian.ini"}, {36, u"Slovenian.ini"},    {37, u"Estonian.ini"},
    {38, u"Latvian.ini"},   {39, u"Lithuanian.ini"}, {42, u"Vietnamese.ini"},
};

} // namespace

void TLangIniList::AddIniFilesFromDir(const String& Dir, const String& Ext) {
    if (!rtl::DirectoryExists(Dir)) return;
    // "ini" and ".ini" both end as the mask "*.ini".
    const String ext = Ext.startsWith(u'.') ? Ext.mid(1) : Ext;
    rtl::TStringList files;
    base::SearchFiles(QStringLiteral("*.") + ext, Dir, &files, 0, true, true);
    for (int i = 0; i < files.Count(); ++i) {
        const String file = files.Strings(i);
        const String display = ReadLanguageFileValue(file, SectionWithDisplayName, DisplayNameID);
        // Tested before Add, so a file without a display name leaves no blank item behind.
        if (display.isEmpty()) continue;
        TLangIniListItem* item = Add();
        item->FileName = file;
        item->DisplayName = display;
        item->LangName_InEnglish = ReadLanguageFileValue(file, SectionWithDisplayName, QStringLiteral("LangName_InEnglish"));
        item->LangName_Native = ReadLanguageFileValue(file, SectionWithDisplayName, QStringLiteral("LangName_Native"));
    }
}

TLangIniListItem* TLangIniList::GetItemByNativeName(const String& NativeName) const {
    const String key = Key(NativeName);
    for (int i = 0; i < Count(); ++i)
        if (Key(GetItem(i)->LangName_Native) == key) return GetItem(i);
    return nullptr;
}

TLangIniListItem* TLangIniList::GetItemByShortFileName(const String& ShortFileName) const {
    const String key = Key(ShortFileName);
    for (int i = 0; i < Count(); ++i)
        if (Key(rtl::ExtractFileName(GetItem(i)->FileName)) == key) return GetItem(i);
    return nullptr;
}

void PrepareLangIniList(const engine::TAppParams& Params) {
    LangIniList = std::make_unique<TLangIniList>();
    // Both names must be set before the scan, which reads them for each file it finds.
    LangIniList->SectionWithDisplayName = QStringLiteral("INFO");
    LangIniList->DisplayNameID = QStringLiteral("LangName_InEnglish");
    LangIniList->AddIniFilesFromDir(Params.LangDir, QStringLiteral("ini"));
}

String LanguageFileOfLangId(int PrimaryLangId) {
    // An identifier absent from the table, such as 9, runs through the loop and gets the English
    // file.
    for (const auto& l : LangFiles)
        if (l.Id == PrimaryLangId) return String::fromUtf16(l.File);
    return QStringLiteral("English.ini");
}

int PrimaryLangIdOf(uint32_t LocaleId) {
    // For example 0x0407 gives 7 (German.ini) and 0x0416 gives 22 (Portuguese_BR.ini); the bits
    // above the low ten are dropped.
    return (LocaleId & 0xFFFF) == 0 ? 9 : int(LocaleId & 0x3FF);
}

void InitLang(engine::TAppParams& Params, TAppStrings& Strings, bool ChooseLangBySystem, uint32_t LocaleId) {
    PrepareLangIniList(Params);
    if (!ChooseLangBySystem) {
        String name;
        // Without a settings file the name stays empty, and LanguageIni is then emptied too.
        if (rtl::FileExists(Params.IniName)) {
            rtl::TIniFile ini(Params.IniName);
            name = ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("LanguageIni"), String());
        }
        Params.LanguageIni = name;
        // An empty name leaves the folder itself, which is not a file: nothing is loaded.
        Strings.LoadFromFile(rtl::IncludeTrailingPathDelimiter(Params.LangDir) + name);
        return;
    }
    const String path = rtl::IncludeTrailingPathDelimiter(Params.LangDir) + LanguageFileOfLangId(PrimaryLangIdOf(LocaleId));
    // LanguageIni changes only when the file exists; otherwise it keeps its earlier value.
    if (rtl::FileExists(path)) Params.LanguageIni = rtl::ExtractFileName(path);
    Strings.LoadFromFile(path);
}

} // namespace shell
