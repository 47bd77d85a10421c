// app/shell/FormAbout.h: the About window: product, version, the tools it was made for and the credits,
// as a mark-up text whose placeholders follow the language.
#pragma once
#include "app/shell/AppStrings.h"
#include "components/HTMLText2.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"

namespace shell {

using rtl::String;

class TFormAbout : public vcl::TForm {
public:
    explicit TFormAbout(rtl::TComponent* AOwner);

    void SetLang(const TAppStrings& Strings);
    void SetStyleColors(const String&) {} // the About text keeps its own colours
    // Close takes the key of the main window's About action, so the same key closes the window.
    void TakeShortCutOf(vcl::TAction* AboutAction);

    components::THqHTMLText2* htt;
    String httText; // the template, with its placeholders
    vcl::TActionList* Actions;
    vcl::TAction *actEsc, *actClose;

    // The versions the tools found say they are (empty for one not found), read each time it shows.
    String FFmpegVersion, MediaInfoVersion;

private:
    void FormCreate(rtl::TObject* Sender);
    void FormShow(rtl::TObject* Sender);
    TAboutModuleStrings FAboutTexts; // the language's words, kept for the next show
    void actCloseExecute(rtl::TObject* Sender);
};

// The window's text before the placeholders are filled.
extern const char16_t* const AboutTemplate;

// The template with each placeholder replaced (letter case aside): the first occurrence of each, every
// occurrence of %APP_URL%; the words come from the language's About texts; a tool's empty version
// shows as "-".
String FillAboutText(const String& Template, const TAboutModuleStrings& Texts, const String& FFmpegVersion,
                     const String& MediaInfoVersion);

} // namespace shell
