// vcl/Dialogs.cpp
#include "vcl/Dialogs.h"

#include "vcl/Forms.h"
#include "rtl/Files.h"

#include <QDir>

#include <vector>

namespace vcl {

namespace {

// Builds the argument structures for the Windows file and message dialogs and carries the answers
// back into the library's types. Both Execute methods run DoExecute, which uses FFileName and
// FFilterIndex as input and, after a choice, overwrites them and refills FFiles. ShowMessage and
// MessageDlg go straight to MessageBoxW. The pointers made here borrow the string's own storage,
// so the string must outlive the system call that reads it.
LPCWSTR W(const rtl::String& S) { return reinterpret_cast<LPCWSTR>(S.utf16()); }

// "text|pattern|text|pattern" as the common dialog's list of zero-ended strings.
std::u16string FilterList(const rtl::String& Filter) {
    // "Text|*.txt" holds one bar and becomes Text, zero, *.txt, zero, zero. "Text" alone holds
    // none, an even count, so an empty pattern is added to keep the pairs complete before the
    // final zero.
    std::u16string Out;
    if (Filter.isEmpty()) return Out;
    for (const QString& Part : Filter.split(u'|')) {
        Out += Part.toStdU16String();
        Out.push_back(u'\0');
    }
    if (Filter.count(u'|') % 2 == 0) Out.push_back(u'\0'); // a text without its pattern
    Out.push_back(u'\0');
    return Out;
}

// A null owner fails the cast and falls through to the active form, then to the thread's active
// window; the message boxes rely on this.
HWND OwnerWindow(rtl::TComponent* Owner) {
    if (auto* Control = dynamic_cast<TWinControl*>(Owner)) return Control->Handle();
    if (Screen && Screen->ActiveForm()) return Screen->ActiveForm()->Handle();
    return GetActiveWindow();
}

// Indexed by TOpenOption, so the order must match that enum entry for entry. A 0 marks an option
// that sets no flag here.
constexpr DWORD OptionFlags[] = {
    OFN_READONLY, OFN_OVERWRITEPROMPT, OFN_HIDEREADONLY, OFN_NOCHANGEDIR, OFN_SHOWHELP, OFN_NOVALIDATE, OFN_ALLOWMULTISELECT,
    OFN_EXTENSIONDIFFERENT, OFN_PATHMUSTEXIST, OFN_FILEMUSTEXIST, OFN_CREATEPROMPT, 0, OFN_NOREADONLYRETURN, 0, 0, 0, 0, 0,
    0, OFN_ENABLESIZING, 0, 0,
};

} // namespace

TOpenDialog::TOpenDialog(rtl::TComponent* AOwner) : rtl::TComponent(AOwner), FFiles(std::make_unique<rtl::TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() { return DoExecute(false); }

bool TSaveDialog::Execute() { return DoExecute(true); }

bool TOpenDialog::DoExecute(bool Save) {
    const std::u16string Filters = FilterList(FFilter);
    // Room for thousands of names at once (the dialog refuses a choice that does not fit, and stays open).
    std::vector<char16_t> Buffer(FOptions.Contains(ofAllowMultiSelect) ? 1 << 20 : 4096, u'\0');
    const std::u16string Initial = FFileName.toStdU16String();
    // One place is held back so that the buffer still ends in a zero; a longer initial name is
    // cut.
    std::copy_n(Initial.c_str(), std::min(Initial.size(), Buffer.size() - 1), Buffer.begin());
    OPENFILENAMEW O{};
    O.lStructSize = sizeof O;
    O.hwndOwner = OwnerWindow(Owner());
    O.lpstrFilter = Filters.empty() ? nullptr : Filters.c_str();
    O.nFilterIndex = DWORD(FFilterIndex);
    O.lpstrFile = Buffer.data();
    O.nMaxFile = DWORD(Buffer.size());
    O.lpstrInitialDir = FInitialDir.isEmpty() ? nullptr : W(FInitialDir);
    O.lpstrTitle = FTitle.isEmpty() ? nullptr : W(FTitle);
    O.lpstrDefExt = FDefaultExt.isEmpty() ? nullptr : W(FDefaultExt);
    O.Flags = OFN_EXPLORER;
    for (int I = 0; I <= int(ofForceShowHidden); ++I)
        if (FOptions.Contains(TOpenOption(I))) O.Flags |= OptionFlags[I];
    const BOOL Ok = Save ? GetSaveFileNameW(&O) : GetOpenFileNameW(&O);
    // On cancel or failure the earlier FileName, Files and FilterIndex stay untouched.
    if (!Ok) return false;
    FFiles->Clear();
    // One path, or (a zero before the first name) the folder and then the names.
    const rtl::String First = rtl::String::fromUtf16(Buffer.data());
    // For a single choice, C:\a\b.txt, nFileOffset is 5 and the character before it is a
    // backslash. For several, C:\a, zero, b.txt, it is also 5 but a zero comes before it.
    if (O.nFileOffset == 0 || O.nFileOffset >= Buffer.size() || Buffer[O.nFileOffset - 1] != 0) {
        FFiles->Add(First);
    } else {
        const rtl::String Folder = rtl::IncludeTrailingPathDelimiter(First);
        // Each step skips a name and its zero; the empty string that closes the list ends the
        // loop.
        for (const char16_t* P = Buffer.data() + O.nFileOffset; *P; P += std::char_traits<char16_t>::length(P) + 1) {
            const rtl::String Name = rtl::String::fromUtf16(P);
            FFiles->Add(QDir::cleanPath(QDir::isAbsolutePath(Name) ? Name : Folder + Name));
        }
    }
    FFileName = FFiles->Strings(0);
    FFilterIndex = int(O.nFilterIndex);
    return true;
}

void ShowMessage(const rtl::String& Msg) {
    const rtl::String Title = Application ? Application->Title() : rtl::String();
    MessageBoxW(OwnerWindow(nullptr), W(Msg), W(Title), MB_OK);
}

int MessageDlg(const rtl::String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    static const char16_t* const Captions[] = {u"Warning", u"Error", u"Information", u"Confirm"};
    static const UINT Icons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
    // mtCustom has no entry in Captions, so it must be caught before the lookup; Icons does have a
    // fifth entry for it.
    const rtl::String Caption = DlgType == mtCustom ? (Application ? Application->Title() : rtl::String())
                                                    : rtl::String::fromUtf16(Captions[DlgType]);
    UINT Type = MB_OK;
    const auto Has = [&](TMsgDlgBtn B) { return Buttons.Contains(B); };
    // The first match wins and the other buttons are dropped: OK, Cancel and Retry together give
    // Retry/Cancel, because that pair is tested before OK/Cancel.
    if (Has(mbYes) && Has(mbNo)) Type = Has(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (Has(mbAbort) && Has(mbRetry)) Type = MB_ABORTRETRYIGNORE;
    else if (Has(mbRetry) && Has(mbCancel)) Type = MB_RETRYCANCEL;
    else if (Has(mbOK) && Has(mbCancel)) Type = MB_OKCANCEL;
    return MessageBoxW(OwnerWindow(nullptr), W(Msg), W(Caption), Type | Icons[DlgType]);
}

} // namespace vcl
