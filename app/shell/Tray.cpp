// The main window's tray icon and its menu, stay-on-top, and the actions that open the program's pages.
#include "app/engine/ProcsControls.h"
#include "app/shell/AppStrings.h"
#include "app/shell/FormAbout.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormErrors.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMain.h"
#include "app/shell/Links.h"
#include "vcl/Forms.h"

namespace shell {

namespace {

// OpenLink and the two lookups below index this table by TLink, so its rows must stand in the
// order of that enum. The array's size is lnkCount: a link added to the enum without a row here
// would compile and leave null pointers. Paths are stored ready for an address, with a space
// already written as %20.
const struct {
    const char16_t* Path;
    const char16_t* Caption;
} LinkTable[lnkCount] = {
    {u"/products/tunewright/guide/", u"Online guide"},
    {u"/products/tunewright/pl/quick-start/", u"Quick start (Polish)"},
    {u"/products/tunewright/", u"Home page"},
    {u"/products/tunewright/download/", u"Download"},
    {u"/products/tag%20library/", u"Tag library"},
};

} // namespace

// Neither lookup checks its index; OpenLink checks the range before it casts to TLink. The path
// brings its own leading slash, and nothing is put between it and WebSite.
String LinkAddress(TLink Link) { return WebSite + String::fromUtf16(LinkTable[Link].Path); }
String LinkCaption(TLink Link) { return String::fromUtf16(LinkTable[Link].Caption); }

// Creates the actions, the tray menu and the icon, but doesn't show the icon: the minimise and
// show/hide handlers do that. Both use ti unchecked, so this must run before either. actExit isn't
// made here and must exist already, since the menu would otherwise get a second separator in its
// place.
void TFormMain::BuildTray() {
    using vcl::scCtrl;
    using vcl::scShift;
    actMinimizeToTray = NewAction(u"Minimize to tray", scCtrl | scShift | 'M', &TFormMain::actMinimizeToTrayExecute);
    actShowHideMainWindow = NewAction(u"Show/hide main window", 0, &TFormMain::actShowHideMainWindowExecute);
    actStayOnTop = NewAction(u"Stay on top", 0, &TFormMain::actStayOnTopExecute);
    actHelp = NewAction(u"Help", VK_F1, &TFormMain::actHelpExecute);
    actGoToHomePage = NewAction(u"Home page", 0, &TFormMain::actGoToHomePageExecute);
    actShowOptions = NewAction(u"Options...", VK_F12, &TFormMain::actShowOptionsExecute);

    popTi = new vcl::TPopupMenu(this);
    // A null action stands for a separator, which a VCL menu draws for the caption "-".
    auto item = [this](vcl::TAction* Action) {
        auto* mi = new vcl::TMenuItem(this);
        if (Action)
            mi->SetAction(Action);
        else
            mi->SetCaption(QStringLiteral("-"));
        popTi->Items()->Add(mi);
    };
    item(actShowHideMainWindow);
    item(nullptr);
    item(actExit);
    popTi->OnPopup = rtl::TNotifyEvent(this, &TFormMain::popTiPopup);

    ti = new vcl::TTrayIcon(this);
    ti->SetHint(String::fromUtf16(engine::AppShortName));
    ti->SetPopupMenu(popTi);
    ti->OnClick = rtl::TNotifyEvent(this, &TFormMain::tiClick);
    // The tray gone with the window hidden in it, the icon was the window's only way back: it comes back.
    ti->OnTrayGone = rtl::TNotifyEvent(this, &TFormMain::tiClick);
}

// Finds out whether a tray icon can be seen before the window is hidden. TrayAvailable, when set,
// gives the answer; otherwise the icon is really shown and asked whether it arrived, and taken
// back if it did not.
void TFormMain::actMinimizeToTrayExecute(rtl::TObject*) {
    bool tray;
    if (TrayAvailable) {
        tray = TrayAvailable();
    } else {
        ti->SetIcon(Icon());
        ti->SetVisible(true);
        tray = ti->Shown();
        if (!tray) ti->SetVisible(false);
    }
    // Without a notification area a hidden window could not come back: it is minimised instead.
    if (!tray) {
        SetWindowState(vcl::wsMinimized);
        return;
    }
    // The action is a toggle: run on a window already hidden, it would bring it back.
    if (Visible()) actShowHideMainWindow->Execute();
}

// Hiding takes the options, progress and about windows along with the main one. Showing brings
// back the main window, and the progress window only while a conversion runs; options and about
// stay hidden until opened again.
void TFormMain::actShowHideMainWindowExecute(rtl::TObject*) {
    if (Visible()) {
        for (vcl::TCustomForm* f : {OptionsForm, static_cast<vcl::TCustomForm*>(this),
                                    static_cast<vcl::TCustomForm*>(FormProgress), static_cast<vcl::TCustomForm*>(FormAbout)})
            if (f) f->Hide();
    } else {
        Show();
        if (WindowState() == vcl::wsMinimized) SetWindowState(vcl::wsNormal);
        if (bConverting && FormProgress) FormProgress->Show();
    }
    ti->SetIcon(Icon());
    // Visible() is read after the change above, so the icon is there exactly while the window is
    // hidden.
    ti->SetVisible(!Visible());
    InitControls();
}

// Only ever shows the window, so it can serve both the click and the loss of the tray: with the
// window visible it does nothing.
void TFormMain::tiClick(rtl::TObject*) {
    if (!Visible()) actShowHideMainWindow->Execute();
}

void TFormMain::popTiPopup(rtl::TObject*) { InitControls(); }

QList<vcl::TCustomForm*> TFormMain::SecondaryForms() const {
    QList<vcl::TCustomForm*> out;
    for (vcl::TCustomForm* f : {OptionsForm, static_cast<vcl::TCustomForm*>(FormCmdLine),
                                static_cast<vcl::TCustomForm*>(FormErrors), static_cast<vcl::TCustomForm*>(FormAbout),
                                static_cast<vcl::TCustomForm*>(FormFileInfo), static_cast<vcl::TCustomForm*>(FormProgress),
                                static_cast<vcl::TCustomForm*>(FormToolsInfo), static_cast<vcl::TCustomForm*>(FormCheckUpdate)})
        if (f) out << f;
    return out;
}

void TFormMain::actStayOnTopExecute(rtl::TObject*) {
    if (bStayOnTop) {
        SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        bStayOnTop = false;
        SetFormStyle(vcl::fsNormal);
    } else {
        SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        bStayOnTop = true;
    }
    // The other windows stay on top either way, so they never fall behind the main window.
    for (vcl::TCustomForm* f : SecondaryForms()) {
        // Passing through fsNormal gives a form that is already fsStayOnTop a real change of
        // value.
        f->SetFormStyle(vcl::fsNormal);
        f->SetFormStyle(vcl::fsStayOnTop);
    }
    actStayOnTop->SetChecked(bStayOnTop);
}

void TFormMain::actHelpExecute(rtl::TObject*) {
    // Looks for the word anywhere in the language file's name, in any case: "Polish.ini" becomes
    // "POLISH.INI" and matches. Other languages get the English guide.
    const bool polish = engine::AppParams.LanguageIni.toUpper().contains(QStringLiteral("POLISH"));
    OpenLink(polish ? lnkQuickStartPolish : lnkGuide);
}

void TFormMain::actGoToHomePageExecute(rtl::TObject*) { OpenLink(lnkHomePage); }

void TFormMain::btnTagLibraryClick(rtl::TObject*) { OpenLink(lnkTagLibrary); }

void TFormMain::OpenLink(int Index) {
    if (Index < 0 || Index >= lnkCount) return;
    engine::ShellOpen(LinkAddress(TLink(Index)), Handle());
}

void TFormMain::actShowOptionsExecute(rtl::TObject*) {
    if (OptionsForm) OptionsForm->Show();
}

} // namespace shell
