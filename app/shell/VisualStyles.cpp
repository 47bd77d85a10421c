/*
 * Loads the style files of a folder into the style engine, switches between the engine's styles
 * and recolours controls to suit the one chosen. TVisualStyles keeps its own list of the engine's
 * style names, and SetNextStyle steps through that list, while SetStyle looks the name up in the
 * engine itself. The free functions hold no state: some classify a style by the token of its name,
 * the others copy a colour scheme or a button look into one control. They act on the control they
 * are given, so they have to be called again for each control after a style change.
 */
#include "app/shell/VisualStyles.h"

#include "app/engine/Procs.h"
#include "base/Colors.h"
#include "base/FileSearch.h"
#include "base/Strings.h"
#include "components/KwpLinkLabel.h"
#include "components/KwpPanel.h"
#include "components/KwpPngButton.h"
#include "controls/FlipPanel.h"
#include "controls/RgCollection.h"
#include "controls/TrackBar.h"
#include "grid/Columns.h"
#include "grid/GridControl.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/Themes.h"

#include <algorithm>

namespace shell {

std::unique_ptr<TVisualStyles> VisualStyles;

namespace {

// The name goes through UpperTrim before its token is taken, so the upper-case tokens in the tests
// below can be compared by plain equality.
String Token(const String& StyleName) { return engine::GetStyleNameToken(base::UpperTrim(StyleName)); }

// The whole token must be equal; a token that merely begins with one of the listed words does not
// match.
bool TokenIsOneOf(const String& StyleName, std::initializer_list<const char16_t*> Tokens) {
    const String token = Token(StyleName);
    return std::any_of(Tokens.begin(), Tokens.end(), [&](const char16_t* t) { return token == String::fromUtf16(t); });
}

} // namespace

bool IsWindowsStyle(const String& StyleName) { return TokenIsOneOf(StyleName, {u"", u"WINDOWS"}); }

// AURIC and CARBON are in this list too, so a style that passes one of the two narrower tests
// below is also dark. A caller that treats them apart must test for them first.
bool IsDarkStyle(const String& StyleName) {
    return TokenIsOneOf(StyleName,
                        {u"AURIC", u"CARBON", u"CHARCOAL", u"TABLETDARK", u"COBALT", u"GLOSSY", u"GLOW", u"ONYX", u"JET"});
}

bool IsAuricStyle(const String& StyleName) { return TokenIsOneOf(StyleName, {u"AURIC"}); }
bool IsCarbonStyle(const String& StyleName) { return TokenIsOneOf(StyleName, {u"CARBON"}); }

namespace {

// The button's look as a new button has it, its fonts' names and sizes kept: the colours a style's map
// gave it, the fonts' too, go with that style.
void ResetButtonLook(components::TKwpPngButton* Button) {
    // A temporary button without an owner supplies the default look; it is gone when the function
    // returns.
    components::TKwpPngButton fresh(nullptr);
    components::TKwpButtonAppearance *from = Button->Appearance(), *to = fresh.Appearance();
    const std::pair<components::TKwpItemStateParams*, components::TKwpItemStateParams*> states[] = {
        {from->Normal(), to->Normal()}, {from->Hot(), to->Hot()},           {from->Down(), to->Down()},
        {from->Disabled(), to->Disabled()}, {from->Focused(), to->Focused()}};
    // The fonts' names and sizes go into the fresh look first, because the Assign below replaces
    // the button's whole appearance, fonts included.
    for (const auto& [mine, made] : states) {
        made->Font()->SetName(mine->Font()->Name());
        made->Font()->SetSize(mine->Font()->Size());
    }
    from->Assign(to);
    Button->SetColorMapType(components::cmtCustom);
}

} // namespace

// Ends in one of three looks: the default with the WINDOWS map, the plain default, or a style's
// own map. The Windows test uses the name's token, while the map list is compared with the whole
// name.
void SetButtonStyle(components::TKwpPngButton* Button, const String& StyleName) {
    Button->SetStyleElements(vcl::TStyleElements{vcl::seFont, vcl::seClient, vcl::seBorder});
    if (IsWindowsStyle(StyleName)) {
        // The reset comes before the map; the other way round it would wipe the colours the map
        // has just set.
        ResetButtonLook(Button);
        components::ApplyColorMapForStyle(Button, QStringLiteral("WINDOWS"));
        return;
    }
    // Full names, not tokens: "Luna Mod" becomes "LUNA MOD" and gets its map, while "Luna" alone
    // is not listed and gets the default look.
    static const char16_t* const Mapped[] = {u"AURIC MOD", u"CHARCOAL DARK SLATE MOD", u"ICEBERG CLASSICO",
                                             u"LUNA MOD",  u"SLATE CLASSICO MOD",      u"COBALT XEMEDIA",
                                             u"GLOSSY",    u"JET"};
    const String name = base::UpperTrim(StyleName);
    if (std::none_of(std::begin(Mapped), std::end(Mapped), [&](const char16_t* m) { return name == String::fromUtf16(m); })) {
        ResetButtonLook(Button);
        return;
    }
    components::ApplyColorMapForStyle(Button, name);
    components::SetButtonFonts(Button, QStringLiteral("Segoe UI"), 8);
}

TVisualStyles::TVisualStyles(const String& Directory) : FDirectory(Directory) {
    GetStyles();
}

// Empties this object's list only. The styles stay loaded in the engine, and FActiveStyle keeps
// its last value.
void TVisualStyles::ClearAll() {
    FVSList.clear();
    FActiveStyleIndex = 0;
}

// Loads the files first and then builds the list from what the engine reports, so the list also
// holds styles the engine has from elsewhere, and a file that failed to load adds nothing.
void TVisualStyles::GetStyles() {
    ClearAll();
    rtl::TStringList files;
    base::SearchFiles(QStringLiteral("*.vsf"), FDirectory, &files, 0, true, true);
    QStringList sorted;
    for (int i = 0; i < files.Count(); ++i) sorted << files.Strings(i);
    // Sorting makes the load order independent of the order in which the search finds the files.
    // It ignores case, so "b.vsf" comes before "C.vsf". The order also decides which of two files
    // with the same style name is kept: the earlier one.
    std::sort(sorted.begin(), sorted.end(), [](const String& a, const String& b) { return rtl::CompareText(a, b) < 0; });
    for (const String& file : sorted) {
        // Loading checks the file as a validity test would, so each file is read once: a file that
        // is no style, or a style of a name registered already, is skipped.
        try {
            vcl::TStyleManager::LoadFromFile(file);
        } catch (const rtl::Exception&) {
        }
    }
    const std::vector<String> names = vcl::TStyleManager::StyleNames();
    for (size_t i = 0; i < names.size(); ++i) FVSList.push_back({names[i], String(), int(i)});
    // The first entry is recorded as active without any switch in the engine. With an empty list
    // the earlier record stays.
    if (!FVSList.empty()) FActiveStyle = FVSList.front();
    FActiveStyleIndex = 0;
}

// Asks the engine afresh instead of reading FVSList, so the result is a position in the engine's
// present list.
int TVisualStyles::GetStyleIndex(const String& Name) const {
    const std::vector<String> names = vcl::TStyleManager::StyleNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (rtl::UpperCase(names[i]) == rtl::UpperCase(Name)) return int(i);
    return -1;
}

void TVisualStyles::SetStyle(const String& Name) {
    const int index = GetStyleIndex(Name);
    if (index < 0) return;
    // Takes the engine's own spelling of the name, since the caller's may differ in case.
    const String engineName = vcl::TStyleManager::StyleNames()[size_t(index)];
    vcl::TCustomForm* main = vcl::Application ? vcl::Application->MainForm() : nullptr;
    // The position is noted before the switch and put back after it, so a switch that moves the
    // window does not show in the end. Without a main form both steps are skipped.
    const int left = main ? main->Left() : 0, top = main ? main->Top() : 0;
    try {
        vcl::TStyleManager::TrySetStyle(engineName, false);
    } catch (const rtl::Exception&) {
    }
    FActiveStyle.Name = engineName;
    FActiveStyle.Index = index;
    if (!FChangingStyle) StyleChanged();
    if (main) {
        main->SetLeft(left);
        main->SetTop(top);
    }
}

// Steps on from FActiveStyleIndex and wraps round: with three styles, 0 goes to 1, 1 to 2 and 2
// back to 0. An empty list, or an index past its end, changes nothing.
void TVisualStyles::SetNextStyle() {
    if (Count() == 0 || FActiveStyleIndex > Count() - 1) return;
    FActiveStyleIndex = FActiveStyleIndex == Count() - 1 ? 0 : FActiveStyleIndex + 1;
    vcl::TStyleManager::TrySetStyle(FVSList[size_t(FActiveStyleIndex)].Name, false);
    FActiveStyle = FVSList[size_t(FActiveStyleIndex)];
    StyleChanged();
}

void TVisualStyles::SetWindowsStyle() {
    // From -1 the step in SetNextStyle lands on 0, so this activates the first listed style. It
    // relies on the engine naming the Windows style first.
    FActiveStyleIndex = -1;
    SetNextStyle();
}

void TVisualStyles::StyleChanged() {
    FChangingStyle = true;
    struct Reset {
        bool& Flag;
        ~Reset() { Flag = false; }
    } reset{FChangingStyle};
}

// Writes the engine's names, then this object's list, then the cycling index, so that the two
// lists can be compared.
String TVisualStyles::AsText() const {
    String s;
    for (const String& name : vcl::TStyleManager::StyleNames()) s += name + QStringLiteral("\r\n");
    s += QStringLiteral("\r\n\r\n");
    for (const TVisualStyle& v : FVSList)
        s += QStringLiteral("Index: %1 / Name: %2\r\n").arg(v.Index).arg(v.Name);
    s += QStringLiteral("\r\n\r\n");
    s += QStringLiteral("Active style index: %1").arg(FActiveStyleIndex);
    return s;
}

void SetGridStyleColors(grid::TRgCustomGrid* Grid, engine::TStyleColorScheme Scheme) {
    grid::TRgColumns* columns = Grid->Columns();
    // Returns before BeginUpdate, so the early exit leaves no update open.
    if (!columns || columns->Count() == 0) return;
    Grid->BeginUpdate();
    try {
        Grid->SetColor(Scheme.GridColor);
        Grid->SetKW_HeaderGrid(Scheme.GridHeaderBorderColor);
        Grid->SetGridLinesColor(Scheme.GridLinesColor);
        Grid->SetSelectionColor(Scheme.GridSelectionColor);
        Grid->SetInactiveSelectionColor(Scheme.GridInactiveSelectionColor);
        Grid->SetHighlightedTextColor(Scheme.GridHighlightedTextColor);
        Grid->SetKW_FooterAreaSplitter(Scheme.GridFooterSplitterColor);
        Grid->SetKW_FooterBorder(Scheme.GridFooterBorderColor);
        Grid->SetKW_IndicatorColumnBackground(Scheme.GridIndicatorColor);
        Grid->SetKW_IndicatorColumnGridSelected(Scheme.GridIndicatorSelectedLineColor);
        Grid->SetKW_IndicatorHotBackground(Scheme.GridIndicatorHotColor);
        Grid->SetKW_IndicatorHotTriangle(Scheme.GridIndicatorHotTriangleColor);
        Grid->SetKW_IndicatorColumnGrid(Scheme.GridIndicatorLineColor);
        Grid->SetKW_SortDarker(Scheme.GridSortColor);
        // The corner box has no colours of its own in the scheme: both halves take the header
        // colour, the upper border that of the header and the lower border that of the footer.
        Grid->SetKW_CornerBoxBottom(Scheme.GridHeaderColor);
        Grid->SetKW_CornerBoxBottomBorder(Scheme.GridFooterBorderColor);
        Grid->SetKW_CornerBoxTop(Scheme.GridHeaderColor);
        Grid->SetKW_CornerBoxTopBorder(Scheme.GridHeaderBorderColor);
        for (int i = 0; i < columns->Count(); ++i) {
            grid::TRgCustomColumn* column = columns->Column(i);
            column->SetColor(Scheme.GridCellColor);
            column->Font()->SetColor(Scheme.GridFontColor);
            // With ParentFont off, the header and the column keep the scheme's font colours
            // instead of following their parent's font.
            column->Header()->SetParentFont(false);
            column->SetParentFont(false);
            column->Header()->Font()->SetColor(Scheme.GridHeaderFontColor);
            column->Header()->SetColor(Scheme.GridHeaderColor);
            column->Footer()->SetColor(Scheme.GridFooterColor);
        }
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate, also when a setter throws; otherwise the grid
        // would stay locked against repainting.
        Grid->EndUpdate();
        throw;
    }
    Grid->EndUpdate();
    Grid->Invalidate();
}

// Sets the plain look first, with one colour for the hot header's start, end and border, so that
// it appears flat. StyledLook then overrides the end and the border.
void SetFlipPanelStyleColors(controls::TKWRgFlipPanel* Panel, engine::TStyleColorScheme Scheme, bool StyledLook) {
    Panel->SetColor(Scheme.FlipPanelColor);
    Panel->SetHeaderColor(Scheme.FlipPanelHeaderColor);
    Panel->SetHeaderColorTo(Scheme.FlipPanelHeaderColorTo);
    Panel->HeaderFont()->SetColor(Scheme.FlipPanelHeaderFontColor);
    Panel->SetHeaderHotColor(Scheme.FlipPanelHeaderHotColor);
    Panel->SetHeaderHotColorTo(Scheme.FlipPanelHeaderHotColor);
    Panel->SetHeaderHotBorderColor(Scheme.FlipPanelHeaderHotColor);
    Panel->SetToggleTriangleColor(Scheme.FlipPanelTriangleColor);
    Panel->SetToggleTriangleHotColor(Scheme.FlipPanelTriangleHotColor);
    if (StyledLook) {
        Panel->SetHeaderStyle(controls::hsGradient);
        Panel->SetBorderColor(Scheme.FlipPanelBorderColor);
        Panel->SetBorderWidth(1);
        // Replaces the flat end colour set above with a brightened form of the hot colour, which
        // makes the gradient. This must stay after the common part.
        Panel->SetHeaderHotColorTo(base::BrightenColorPercent(Scheme.FlipPanelHeaderHotColor, Scheme.FlipPanelHeaderHotPercent));
        Panel->SetHeaderHotBorderColor(Scheme.FlipPanelHeaderHotBorderColor);
    } else {
        Panel->SetHeaderStyle(controls::hsTopGradient);
        // Takes away the border an earlier styled look may have left. Its colour needs no reset at
        // width 0.
        Panel->SetBorderWidth(0);
    }
}

void SetHeaderPanelStyleColors(controls::TRgHeaderPanel* Panel, engine::TStyleColorScheme Scheme) {
    Panel->SetColor(Scheme.HeaderPanelColor);
    Panel->SetHeaderColor(Scheme.HeaderPanelHeaderColor);
    Panel->SetBorderColor(Scheme.HeaderPanelBorderColor);
    // Reads back the border colour just set, so this must follow SetBorderColor; before it, the
    // line would get the previous style's colour.
    Panel->SetHeaderLineColor(Panel->BorderColor());
}

void SetLinkLabelStyleColors(components::TKwpCustomLinkLabel* Label, engine::TStyleColorScheme Scheme) {
    components::SetLinkLabelFontColors(Label, Scheme.LinkNormalColor, Scheme.LinkHotColor, Scheme.LinkDisabledColor,
                                       Scheme.LinkVisitedColor, Scheme.LinkVisitedHotColor);
}

void SetTrackBarStyleColors(controls::TKWRgTrackBar6* TrackBar, engine::TStyleColorScheme Scheme) {
    TrackBar->SetProgressColor(Scheme.TrackProgressColor);
    TrackBar->SetTrackColor(Scheme.TrackColor);
    TrackBar->SetTrackBorderColor(Scheme.TrackBorderColor);
    TrackBar->SetThumbColor(Scheme.TrackThumbColor);
    TrackBar->SetThumbBorderColor(Scheme.TrackThumbBorderColor);
    TrackBar->SetThumbHotColor(Scheme.TrackThumbHotColor);
    TrackBar->SetThumbHotBorderColor(Scheme.TrackThumbHotBorderColor);
    TrackBar->SetTickMarkColor(Scheme.TrackTickMarkColor);
    TrackBar->SetSignsColor(Scheme.TrackSignsColor);
}

void SetPanelFaceColors(components::TKwpPanel* Panel) {
    // The defaults are worked out when this temporary object is made, so the call belongs after
    // the style switch. Only the two gradients are copied; the rest of the panel's appearance
    // stays as it was.
    components::TKwpPanelAppearance fresh(nullptr);
    Panel->Appearance()->UpperGradient()->Assign(fresh.UpperGradient());
    Panel->Appearance()->BottomGradient()->Assign(fresh.BottomGradient());
    Panel->Invalidate();
}

} // namespace shell
