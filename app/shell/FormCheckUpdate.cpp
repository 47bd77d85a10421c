/*
 * Runs a small window that fetches an INI text over WinInet, reads the published version from it
 * and compares that with the running one. The check starts from a button or from a one-shot timer,
 * both through the same action, and blocks the thread while it downloads. Each outcome shows as a
 * text in the memo, a pair of status colours and, for a newer version, a visible download button.
 * The constructor only builds the controls; FormCreate gives them their texts, fonts and colours,
 * and must fill the status colours before the first one is applied.
 */
#include "app/shell/FormCheckUpdate.h"

#include "app/engine/Procs.h"
#include "app/engine/ProcsControls.h"
#include "app/shell/AppStrings.h"
#include "app/shell/ButtonStyles.h"
#include "app/shell/VisualStyles.h"
#include "rtl/Encoding.h"
#include "rtl/IniFiles.h"
#include "win/shell32/shellapi.h"
#include "win/wininet/wininet.h"

#include <array>

namespace shell {

// Read afresh on each use, so a new value moves both the default version address and the product
// page from the next call on.
String WebSite = QStringLiteral("https://www.tunewright.example");

String VersionFileAddress() {
    // A test or a mirror names its own version file.
    const String own = qEnvironmentVariable("TUNEWRIGHT_UPDATE_URL");
    return own.isEmpty() ? WebSite + String::fromUtf16(VersionFilePath) : own;
}

namespace {

// The memo's height follows from these: 236 - 56 above it - 44 for the strip - 10 of margin leaves
// 126.
constexpr int DesignClientWidth = 420, DesignClientHeight = 236, StripHeight = 44;

// A WinInet handle closed when it goes.
struct InternetHandle {
    // Null after a failed open, which the destructor skips. Don't copy this struct: both copies
    // would close the same handle.
    HINTERNET H;
    ~InternetHandle() {
        if (H) InternetCloseHandle(H);
    }
};

} // namespace

// An empty result stands for every failure, so callers can't tell a refused connection from an
// empty file. The two handles close in reverse order of declaration, the file before the session
// it was opened from.
String DownloadSmallTextFile(const String& Url) {
    // PRECONFIG takes the proxy settings from the system's internet configuration.
    InternetHandle session{InternetOpenW(u"Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)",
                                         INTERNET_OPEN_TYPE_PRECONFIG, u"", u"", 0)};
    if (!session.H) return String();
    const std::u16string url = Url.toStdU16String();
    static const char16_t headers[] = u"Accept: */*";
    // The header length leaves out the terminating zero: 12 array elements give 11 characters.
    // RELOAD asks the server itself and not the local cache, which could still hold an older
    // version file.
    InternetHandle file{InternetOpenUrlW(session.H, url.c_str(), headers, DWORD(std::size(headers) - 1),
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_HYPERLINK, 0)};
    if (!file.H) return String();
    // Zero-filled, so the scan below stops right after the bytes that were delivered. A reply that
    // fills the whole buffer has no zero to find, and the size test ends the scan at 1,024.
    std::array<uint8_t, 1024> buffer{};
    DWORD read = 0;
    if (!InternetReadFile(file.H, buffer.data(), DWORD(buffer.size()), &read)) return String();
    size_t length = 0;
    while (length < buffer.size() && buffer[length]) ++length;
    return rtl::TEncoding::ANSI()->GetString(buffer.data(), length);
}

// The keys are compared as text, so they need the same length to line up digit by digit. "1.5.2"
// becomes "152", then "152000", then "0000152000", which sorts after the "0000150000" of "1.5". A
// version with more than ten characters after the dots go is left at its own length.
String VersionKey(const String& Version) {
    String key = Version;
    key.remove(u'.');
    if (key.size() < 6) key += String(6 - key.size(), u'0');
    if (key.size() < 10) key.prepend(String(10 - key.size(), u'0'));
    return key;
}

// Builds the controls at fixed design positions and ties each button to an action, so that
// caption, visibility and enabling are set on the action and the button follows.
TFormCheckUpdate::TFormCheckUpdate(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetBorderStyle(vcl::bsDialog);
    SetFormStyle(vcl::fsStayOnTop);
    SetPosition(vcl::poOwnerFormCenter);
    SetClientWidth(DesignClientWidth);
    SetClientHeight(DesignClientHeight);
    SetCaption(QStringLiteral("Check for updates"));

    auto label = [&](int Left, int Top, int Width) {
        auto* l = new vcl::TLabel(this);
        l->SetParent(this);
        l->SetBounds(Left, Top, Width, 15);
        return l;
    };
    lblUserVersionDesc = label(12, 12, 150);
    lblUserVersion = label(170, 12, 120);
    lblLatestVersionDesc = label(12, 32, 150);
    lblLatestVersion = label(170, 32, 120);
    lblUserVersion->Font()->SetStyle(vcl::TFontStyles{vcl::fsBold});
    lblLatestVersion->Font()->SetStyle(vcl::TFontStyles{vcl::fsBold});

    me = new vcl::TMemo(this);
    me->SetParent(this);
    me->SetBounds(12, 56, DesignClientWidth - 24, DesignClientHeight - 56 - StripHeight - 10);
    me->SetReadOnly(true);
    me->SetScrollBars(vcl::ssVertical);

    pnBottom = new components::TKwpPanel(this);
    pnBottom->SetParent(this);
    pnBottom->SetAlign(vcl::alBottom);
    pnBottom->SetHeight(StripHeight);

    Actions = new vcl::TActionList(this);
    auto action = [&](const char16_t* Caption, void (TFormCheckUpdate::*Handler)(rtl::TObject*)) {
        auto* a = new vcl::TAction(this);
        a->SetActionList(Actions);
        a->SetCaption(String::fromUtf16(Caption));
        a->SetOnExecute(rtl::TNotifyEvent(this, Handler));
        return a;
    };
    actCheckNow = action(u"Check now", &TFormCheckUpdate::actCheckNowExecute);
    actGoToDownloadPage = action(u"Download", &TFormCheckUpdate::actGoToDownloadPageExecute);
    actClose = action(u"Close", &TFormCheckUpdate::actCloseExecute);
    // Sits on no button: it only carries the Escape key to the same handler as Close.
    actEsc = action(u"", &TFormCheckUpdate::actCloseExecute);
    actEsc->SetShortCut(VK_ESCAPE);

    auto button = [&](vcl::TAction* Action, int Left) {
        auto* b = new components::TKwpPngButton(this);
        b->SetParent(pnBottom);
        b->SetBounds(Left, 9, 120, 26);
        b->SetAction(Action);
        return b;
    };
    btnCheckNow = button(actCheckNow, 12);
    btnGoToDownloadPage = button(actGoToDownloadPage, 144);
    btnClose = button(actClose, DesignClientWidth - 12 - 120);

    tmCheckUpdate = new vcl::TTimer(this);
    // Off until someone enables it; the check then starts one second later.
    tmCheckUpdate->SetEnabled(false);
    tmCheckUpdate->SetInterval(1000);
    tmCheckUpdate->SetOnTimer(rtl::TNotifyEvent(this, &TFormCheckUpdate::tmCheckUpdateTimer));

    OnCreate = rtl::TNotifyEvent(this, &TFormCheckUpdate::FormCreate);
}

// The form's own texts come first, then the program's, then built-in defaults. The defaults are
// static because a reference to them leaves the function.
const TAppStrings& TFormCheckUpdate::Texts() const {
    if (Strings) return *Strings;
    if (AppStrings) return *AppStrings;
    static const TAppStrings english;
    return english;
}

void TFormCheckUpdate::FormCreate(rtl::TObject*) {
    lblUserVersion->SetCaption(String::fromUtf16(RunningVersion));
    lblLatestVersion->SetCaption(String());
    me->Lines()->Clear();
    // An empty name or a size of zero or less leaves the memo's own font setting in place.
    if (!Params->MonospaceFont.Name.isEmpty()) me->Font()->SetName(Params->MonospaceFont.Name);
    if (Params->MonospaceFont.Size > 0) me->Font()->SetSize(Params->MonospaceFont.Size);
    actGoToDownloadPage->SetVisible(false);
    SetLang(Texts());
    // These four pairs must be set before SetStatusColors below uses the first of them.
    StatusNone = {vcl::clBtnFace, vcl::clWindowText};
    StatusFailed = {vcl::TColor(RGB(250, 218, 218)), vcl::TColor(RGB(79, 11, 11))};
    StatusNoUpdates = {vcl::clBtnFace, vcl::clWindowText};
    StatusUpdateAvailable = {vcl::TColor(RGB(230, 240, 227)), vcl::TColor(RGB(29, 47, 26))};
    SetStatusColors(StatusNone);
    SetStyleColors(Params->StyleName);
}

void TFormCheckUpdate::SetStatusColors(const TStatusColors& Colors) {
    me->SetColor(Colors.Background);
    me->Font()->SetColor(Colors.Font);
}

// Returns the memo to its neutral state but leaves the latest version label as it is.
void TFormCheckUpdate::ClearStatus() {
    SetStatusColors(StatusNone);
    me->Lines()->Clear();
    actGoToDownloadPage->SetVisible(false);
}

// Relabels the controls without keeping S. The messages of a check come from Texts(), so a caller
// with its own texts must set Strings as well.
void TFormCheckUpdate::SetLang(const TAppStrings& S) {
    SetCaption(S.CheckUpdate.Caption);
    engine::SetControlCaption(actClose, S.ToolsInfo.actClose, true);
    engine::SetControlCaption(lblUserVersionDesc, S.CheckUpdate.lblUserVersion);
    engine::SetControlCaption(lblLatestVersionDesc, S.CheckUpdate.lblLatestVersion);
    engine::SetControlCaption(actCheckNow, S.CheckUpdate.CheckNow);
    actGoToDownloadPage->SetHint(S.CheckUpdate.GoToDownloadPage);
    actGoToDownloadPage->SetCaption(S.CheckUpdate.btnDownload);
}

void TFormCheckUpdate::SetStyleColors(const String& StyleName) {
    // The window's own fonts, which a style with a colour map of its own replaces.
    for (auto* b : {btnCheckNow, btnGoToDownloadPage, btnClose}) components::SetButtonFonts(b, Font()->Name(), Font()->Size());
    SetButtonsStyle({btnCheckNow, btnGoToDownloadPage, btnClose}, StyleName, TemplateButton);
    // Under the system style a flat bevel frames the memo and a line tops the strip; under the
    // others the memo has a single border and the strip's top line is hidden.
    if (engine::IsSystemStyleName(StyleName)) {
        me->SetBevelKind(vcl::bkFlat);
        me->SetBorderStyle(vcl::bsNone);
        pnBottom->Appearance()->SetDrawBorder(true);
        pnBottom->Appearance()->Borders()->Top()->SetVisible(true);
    } else {
        me->SetBevelKind(vcl::bkNone);
        me->SetBorderStyle(vcl::bsSingle);
        pnBottom->Appearance()->Borders()->Top()->SetVisible(false);
    }
    SetPanelFaceColors(pnBottom);
}

// Replaces the whole memo, so each outcome wipes the "checking" message; only lines added
// afterwards stay below it.
void TFormCheckUpdate::ShowText(const String& Text) {
    me->Lines()->SetText(FormatLangStr(Text));
}

void TFormCheckUpdate::tmCheckUpdateTimer(rtl::TObject*) {
    // Switched off before the check, which may take longer than the interval, so one enabling
    // gives one check.
    tmCheckUpdate->SetEnabled(false);
    actCheckNow->Execute();
}

// Clears the last result, downloads, parses, then shows one of the outcomes. Each early return has
// already set its colours and text.
void TFormCheckUpdate::actCheckNowExecute(rtl::TObject*) {
    const auto& texts = Texts().CheckUpdate;
    me->Lines()->Clear();
    SetStatusColors(StatusNone);
    actCheckNow->SetEnabled(false);
    actGoToDownloadPage->SetVisible(false);
    lblLatestVersion->SetCaption(String());
    // However the check ends, it can be run again.
    struct Reenable {
        vcl::TAction* Action;
        // Runs on every return and on an exception alike, so no exit path has to enable the action
        // itself.
        ~Reenable() { Action->SetEnabled(true); }
    } reenable{actCheckNow};
    ShowText(texts.CheckingUpdates);
    me->Update(); // painted now: the download blocks the thread

    const String answer = DownloadSmallTextFile(VersionFileAddress());
    if (answer.isEmpty()) {
        SetStatusColors(StatusFailed);
        ShowText(texts.ConnectionFailed);
        return;
    }
    rtl::TMemIniFile ini{String()};
    rtl::TStringList lines;
    lines.SetText(answer.trimmed());
    // The INI text is parsed from memory, with no file on disk in between.
    ini.SetStrings(&lines);
    const String section = QStringLiteral("VersionInfo");
    const String latest = ini.ReadString(section, QStringLiteral("LastVersion"), String());
    // A reply that isn't the expected INI text, such as a server's error page, ends here: the
    // connection worked, but there is no version to compare.
    if (!ini.SectionExists(section) || latest.isEmpty()) {
        SetStatusColors(StatusFailed);
        ShowText(texts.CannotCheck);
        return;
    }
    lblLatestVersion->SetCaption(latest);
    // With "1.6" published and "1.5" running, "0000160000" is compared with "0000150000" and the
    // download is offered.
    const String remote = VersionKey(latest), local = VersionKey(String::fromUtf16(RunningVersion));
    if (remote == local) {
        SetStatusColors(StatusNoUpdates);
        ShowText(texts.NoUpdates);
    } else if (remote > local) {
        SetStatusColors(StatusUpdateAvailable);
        ShowText(texts.UpdatesAvailable);
        me->Lines()->Add(String());
        me->Lines()->Add(QStringLiteral("Latest version: ") + latest);
        me->Lines()->Add(QStringLiteral("Release date: ") + ini.ReadString(section, QStringLiteral("ReleaseDate"), String()));
        // The one place that shows the button; each new check hides it again at its start.
        actGoToDownloadPage->SetVisible(true);
    } else {
        me->Lines()->Clear(); // a published version older than this one: nothing to say
    }
}

void TFormCheckUpdate::actGoToDownloadPageExecute(rtl::TObject*) {
    // Built from WebSite alone, so an address set through the environment moves the version file
    // but not this page. The local string keeps the characters alive while ShellExecuteW reads
    // them.
    const std::u16string page = (WebSite + String::fromUtf16(ProductPagePath)).toStdU16String();
    ShellExecuteW(Handle(), u"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TFormCheckUpdate::actCloseExecute(rtl::TObject*) {
    Close();
}

} // namespace shell
