/*
 * Shows the About window: a text template whose placeholders are filled with the program's
 * details, the versions of the tools and the words of the chosen language. The constructor puts
 * the raw template into the text control, and FormCreate saves it in httText before anything is
 * filled in. From then on SetLang and FormShow both rebuild the whole text from that saved copy,
 * SetLang with new words and FormShow with newly read versions. FormCreate therefore has to run
 * before the first SetLang from outside.
 */
#include "app/shell/FormAbout.h"

#include "app/engine/Procs.h"
#include "app/shell/AppStrings.h"
#include "app/shell/FormCheckUpdate.h"

namespace shell {

namespace {

constexpr int DesignClientWidth = 460, DesignClientHeight = 520;

} // namespace

// Four centred blocks, each on its own background: the product, the encoder, the analysis library, and
// the other open-source projects the program is built on.
const char16_t* const AboutTemplate =
    u"<bbc:#FDF4B7><c><fn:Verdana><fc:#000000><br>"
    u"<fn:Tahoma><fs:14><b>%APP_NAME%</b></fs></fn><br>"
    u"<fs:11>%VERSION% %APP_VERSION%</fs><br>"
    u"<fs:10>%APP_DATE%<br>%FREE_SOFTWARE%<br>%APP_AUTHOR%</fs><br><br>"
    u"<a:%APP_URL%>%APP_URL%</a><br>"
    u"<b><a:%APP_URL%donation/>%DONATION%</a></b><br><br>"
    u"<bbc:#C8E9FD><ln:#9ED9FC><br><fn:Tahoma><fs:13><b>FFmpeg</b></fs></fn><br>"
    u"<fn:Consolas><fs:11>%FFMPEG_VERSION%</fs></fn><br>"
    u"<a:https://ffmpeg.org>ffmpeg.org</a><br><br>"
    u"<bbc:#EEDBEE><ln:#DDB9DD><br><fn:Tahoma><fs:13><b>MediaInfo</b></fs></fn><br>"
    u"<fn:Consolas><fs:11>%MEDIAINFO_VERSION%</fs></fn><br>"
    u"<a:https://mediaarea.net>mediaarea.net</a><br><br>"
    u"<bbc:#D2E8DA><ln:#A9D3BA><br><fs:10><b>%OTHER_PROJECTS%</b></fs><br><br>"
    u"<l><li>Qt - <a:https://www.qt.io>www.qt.io</a><br>"
    u"<li>libcurl - <a:https://curl.se>curl.se</a><br>"
    u"<li>zlib - <a:https://zlib.net>zlib.net</a><br>"
    u"<li>libpng - <a:http://www.libpng.org>www.libpng.org</a><br>"
    u"<li>ICU - <a:https://icu.unicode.org>icu.unicode.org</a><br>";

namespace {

// Replaces the first occurrence of Name (or all), ignoring letter case.
void Fill(String& Text, const char* Name, const String& Value, bool All = false) {
    const String name = QString::fromLatin1(Name);
    // The search goes on behind the inserted value and not inside it, so a value that holds the
    // placeholder itself cannot make the loop run forever. With a match at 10 and a value of 20
    // characters, the next search starts at 30.
    for (qsizetype from = 0;;) {
        const qsizetype at = Text.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0) return;
        Text.replace(at, name.size(), Value);
        if (!All) return;
        from = at + Value.size();
    }
}

} // namespace

// Works on a copy, so Template keeps its placeholders for the next call. The percent signs are
// part of each name, which keeps "%VERSION%" from matching inside "%APP_VERSION%" or
// "%FFMPEG_VERSION%".
String FillAboutText(const String& Template, const TAboutModuleStrings& Texts, const String& FFmpegVersion,
                     const String& MediaInfoVersion) {
    // A tool that was not found has no version to name.
    const auto shown = [](const String& Version) { return Version.isEmpty() ? QStringLiteral("-") : Version; };
    String text = Template;
    Fill(text, "%APP_NAME%", QStringLiteral("Tunewright"));
    Fill(text, "%APP_VERSION%", QStringLiteral("1.5  64-bit"));
    Fill(text, "%APP_DATE%", QStringLiteral("2021.02.11"));
    Fill(text, "%FFMPEG_VERSION%", shown(FFmpegVersion));
    Fill(text, "%MEDIAINFO_VERSION%", shown(MediaInfoVersion));
    // All occurrences are needed, as the template uses the address three times. One of them is
    // followed directly by "donation/", so the address has to end with a slash.
    Fill(text, "%APP_URL%", WebSite + String::fromUtf16(ProductPagePath), true);
    // The language's texts last: a placeholder written in one of them stays as written.
    Fill(text, "%VERSION%", Texts.Version);
    Fill(text, "%FREE_SOFTWARE%", Texts.FreeSoftware);
    Fill(text, "%APP_AUTHOR%", Texts.Authors);
    Fill(text, "%DONATION%", Texts.Donation);
    Fill(text, "%OTHER_PROJECTS%", Texts.OtherProjects);
    return text;
}

TFormAbout::TFormAbout(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetBorderStyle(vcl::bsDialog);
    SetFormStyle(vcl::fsStayOnTop);
    SetPosition(vcl::poOwnerFormCenter);
    SetClientWidth(DesignClientWidth);
    SetClientHeight(DesignClientHeight);
    SetCaption(QStringLiteral("About"));

    htt = new components::THqHTMLText2(this);
    htt->SetParent(this);
    htt->SetAutoOpenLink(true);
    htt->SetText(String::fromUtf16(AboutTemplate));

    Actions = new vcl::TActionList(this);
    // Both actions run the same handler; there are two of them so that two different keys can
    // close the window.
    for (vcl::TAction** a : {&actEsc, &actClose}) {
        *a = new vcl::TAction(this);
        (*a)->SetActionList(Actions);
        (*a)->SetOnExecute(rtl::TNotifyEvent(this, &TFormAbout::actCloseExecute));
    }
    actEsc->SetShortCut(VK_ESCAPE);

    OnCreate = rtl::TNotifyEvent(this, &TFormAbout::FormCreate);
    OnShow = rtl::TNotifyEvent(this, &TFormAbout::FormShow);
}

// Uses the texts that the last SetLang stored, so only the versions are new here. Until the first
// showing they are empty and appear as "-".
void TFormAbout::FormShow(rtl::TObject*) {
    // The tools that run now, asked each time: the options may have named others since.
    FFmpegVersion = engine::ToolVersion(engine::GetFFmpegExe(engine::AppParams));
    MediaInfoVersion = engine::MediaInfoLibVersion(engine::GetMediaInfoDll(engine::AppParams));
    htt->SetText(FillAboutText(httText, FAboutTexts, FFmpegVersion, MediaInfoVersion));
}

void TFormAbout::FormCreate(rtl::TObject*) {
    htt->SetAlign(vcl::alClient);
    // Must be read before SetLang below, which replaces the control's text with a filled one that
    // has no placeholders left.
    httText = htt->Text();
    // Without loaded strings the default-constructed ones serve; SetLang copies what it needs, so
    // the temporary may go afterwards.
    if (AppStrings) SetLang(*AppStrings);
    else SetLang(TAppStrings());
    // The outer size reached by now becomes the upper limit, so the window cannot grow beyond it.
    Constraints()->SetMaxWidth(Width());
    Constraints()->SetMaxHeight(Height());
}

// The key that opens the window then closes it as well. The shortcut is copied at the time of the
// call, so a later change to AboutAction needs another call; a null action leaves the present key.
void TFormAbout::TakeShortCutOf(vcl::TAction* AboutAction) {
    if (AboutAction) actClose->SetShortCut(AboutAction->ShortCut());
}

void TFormAbout::SetLang(const TAppStrings& Strings) {
    SetCaption(Strings.About.Caption);
    // Kept because FormShow fills the template again later, when Strings is no longer at hand.
    FAboutTexts = Strings.About;
    htt->SetText(FillAboutText(httText, FAboutTexts, FFmpegVersion, MediaInfoVersion));
}

void TFormAbout::actCloseExecute(rtl::TObject*) {
    Close();
}

} // namespace shell
