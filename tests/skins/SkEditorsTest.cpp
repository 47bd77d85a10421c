// The skinned edit and its buttons (names, text margins, when the frame repaints, the borderless
// ring) and the skinned combo box (two-stage item drawing, the hot frame, the button, the list width,
// the pointer poll, the item heights).
#include "skins/SkEditors.h"

#include "skins/SkSkinsText.h"
#include "tests/skins/RecordingSkin.h"
#include "tests/support/windows/FormHarness.h"
#include "vcl/Forms.h"
#include "win/windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace skins;
using namespace std::chrono_literals;
using skins_test::TRecordingSkin;
using testing_support::FormHarness;

namespace {

// An edit that counts its non-client paints.
class TCountingEdit : public TSkEdit {
public:
    using TSkEdit::TSkEdit;
    int NCPaints = 0;

protected:
    void Dispatch(vcl::TMessage& Message) override {
        if (Message.Msg == WM_NCPAINT) ++NCPaints;
        TSkEdit::Dispatch(Message);
    }
};

class TEditorForm : public vcl::TForm {
public:
    explicit TEditorForm(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
        BeginLoading();
        SetPosition(vcl::poDesigned);
        SetBounds(60, 60, 420, 320);
        Edit = new TCountingEdit(this);
        Edit->SetParent(this);
        Edit->SetBounds(10, 10, 120, 24);
        Other = new vcl::TEdit(this);
        Other->SetParent(this);
        Other->SetBounds(10, 250, 120, 24);
        Combo = new TSkComboBox(this);
        Combo->SetParent(this);
        Combo->SetBounds(200, 10, 150, 24);
        EndLoading();
    }
    TCountingEdit* Edit;
    vcl::TEdit* Other;
    TSkComboBox* Combo;
};

struct Editors : ::testing::Test {
    FormHarness h;
    TEditorForm* form = nullptr;
    void SetUp() override {
        form = h.Show<TEditorForm>();
        form->Other->SetFocus();   // the skinned controls start unfocused
        h.Pump();
    }
    void TearDown() override {
        GetSkinManager()->SetToDefaultSkin();
        TwSetThemeActive(FALSE);
    }
    void Away() { h.MoveTo(form, POINT{400, 300}); }
    void Use(TSkSkinType Type) {
        GetSkinManager()->SetToDefaultSkin();
        TwSetThemeActive(Type == sknWindows);
        if (Type == sknSkin) TRecordingSkin::Use();
        ASSERT_EQ(GetSkinManager()->GetSkinType(), Type);
        h.Pump();
    }
};

TEST_F(Editors, EditButtonsAreNamedAfterTheFirstFreeNumber) {
    auto* a = new TSkEditButton(form->Edit);
    auto* b = new TSkEditButton(form->Edit);
    EXPECT_EQ(a->Name(), QStringLiteral("SubEditButton0"));
    EXPECT_EQ(b->Name(), QStringLiteral("SubEditButton1"));
    EXPECT_EQ(a->PopupControl(), form->Edit);
    delete a;
    auto* c = new TSkEditButton(form->Edit);
    EXPECT_EQ(c->Name(), QStringLiteral("SubEditButton0"));
}

TEST_F(Editors, TextMarginsLeaveRoomForTheVisibleButtonsOnTheirSide) {
    auto margins = [&](vcl::TWinControl* e) {
        const LRESULT m = SendMessageW(e->Handle(), EM_GETMARGINS, 0, 0);
        return std::pair<int, int>(LOWORD(m), HIWORD(m));
    };
    EXPECT_EQ(margins(form->Edit), std::make_pair(0, 0));
    form->Edit->AddEditButton(false, 15);
    EXPECT_EQ(margins(form->Edit), std::make_pair(17, 0));
    form->Edit->AddEditButton(true, 20);
    form->Edit->AddEditButton(true, 10);
    EXPECT_EQ(margins(form->Edit), std::make_pair(17, 32));
    auto* spin = new TSkSpinEdit(form);
    spin->SetParent(form);
    spin->SetBounds(10, 60, 80, 24);
    EXPECT_EQ(margins(spin), std::make_pair(0, 16));
}

TEST_F(Editors, TextOfEveryAlignmentStopsAtTheMarginAndNeverOverdrawsTheButton) {
    Use(sknSkin);
    auto* button = form->Edit->AddEditButton(true, 16);
    const TColor face = TRecordingSkin::BodyColor(skncEditButton, sknsNormal);
    const int x = button->Left() + 3;   // clear of the arrow in the middle
    for (vcl::TAlignment alignment : {vcl::taLeftJustify, vcl::taCenter, vcl::taRightJustify}) {
        form->Edit->SetAlignment(alignment);
        form->Edit->SetText(QString(40, u'W'));
        h.Pump();
        // The edit alone repaints (the button does not): the child is clipped out of its painting.
        InvalidateRect(form->Edit->Handle(), nullptr, TRUE);
        UpdateWindow(form->Edit->Handle());
        h.Pump();
        const QRgb rgb = h.App().Pixel(form->Edit->Handle(), x, 5);
        EXPECT_EQ(vcl::TColor(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16)), face) << "alignment " << alignment;
        const LRESULT m = SendMessageW(form->Edit->Handle(), EM_GETMARGINS, 0, 0);
        EXPECT_EQ(HIWORD(m), 18) << "the margins outlive the new window";
    }
}

struct FrameCase {
    TSkSkinType type;
    vcl::TBorderStyle border;
    bool button;
    bool focused;
    int paints;   // non-client paints for the pointer coming in and going out again
};

class EditFrameRepaint : public Editors, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(EditFrameRepaint, HoverRepaintsOnlyWhenTheLookChanges) {
    const FrameCase& c = GetParam();
    Use(c.type);
    form->Edit->SetBorderStyle(c.border);
    if (c.button) form->Edit->AddEditButton(true, 14);
    if (c.focused) form->Edit->SetFocus();
    Away();
    h.Pump();
    form->Edit->NCPaints = 0;
    h.MoveTo(form->Edit, POINT{5, 5});
    h.Pump();
    Away();
    h.Pump();
    EXPECT_EQ(form->Edit->NCPaints, c.paints);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditFrameRepaint,
    ::testing::Values(FrameCase{sknNone, vcl::bsSingle, false, false, 0}, FrameCase{sknNone, vcl::bsSingle, true, false, 2},
                      FrameCase{sknNone, vcl::bsNone, false, false, 0}, FrameCase{sknNone, vcl::bsSingle, true, true, 0},
                      // the recording skin's frame differs between Normal and HotTrack
                      FrameCase{sknSkin, vcl::bsSingle, false, false, 2}, FrameCase{sknSkin, vcl::bsNone, false, false, 0},
                      FrameCase{sknSkin, vcl::bsNone, true, false, 2}, FrameCase{sknSkin, vcl::bsSingle, false, true, 0},
                      // the default skin's frame entries are all alike
                      FrameCase{sknWindows, vcl::bsSingle, false, false, 0},
                      FrameCase{sknWindows, vcl::bsSingle, true, false, 2}));

TEST_F(Editors, BorderlessEditUnderASkinShowsItsRingInItsOwnColour) {
    Use(sknSkin);
    form->Edit->SetColor(vcl::clYellow);
    form->Edit->SetBorderStyle(vcl::bsNone);
    h.Pump();
    const QRgb ring = h.App().Pixel(form->Edit->Handle(), -1, 8);
    EXPECT_EQ(ring, 0xFFFF00u);
    form->Edit->SetBorderStyle(vcl::bsSingle);
    h.Pump();
    TRecordingSkin::Log().clear();
    form->Edit->InvalidateFrame();
    h.Pump();
    EXPECT_EQ(TRecordingSkin::Count(skncEditFrame), 1);
    EXPECT_EQ(TRecordingSkin::Last(skncEditFrame).State, sknsNormal);
}

TEST_F(Editors, ClickingAnEditButtonFocusesItsEdit) {
    auto* button = form->Edit->AddEditButton(true, 16);
    int clicks = 0;
    button->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++clicks; });
    ASSERT_FALSE(form->Edit->Focused());
    h.Click(button);
    EXPECT_TRUE(form->Edit->Focused());
    EXPECT_EQ(clicks, 1);
}

// A lit edit frame (the pointer on the edit or the edit focused) lights the faces of its drop-down
// buttons and grows each over the frame on its three outer sides: a left button to the left, a right
// one to the right.
TEST_F(Editors, ALitFrameLightsTheButtonFacesAndGrowsThemOverItsOuterSides) {
    Use(sknSkin);
    auto* left = form->Edit->AddEditButton(false, 16);
    form->Edit->AddEditButton(true, 16);
    const int ht = left->Height();
    for (const int how : {0, 1, 2}) { // unlit, lit by the pointer on the text, lit by the focus
        const bool lit = how > 0;
        if (how == 1)
            h.MoveTo(form->Edit, POINT{60, 5});
        else
            Away();
        if (how == 2) form->Edit->SetFocus();
        h.Pump();
        if (how == 2) {
            EXPECT_TRUE(form->Edit->MouseInControl()) << "the focus counts as the pointer in";
        }
        TRecordingSkin::Log().clear();
        form->Edit->InvalidateFrame();
        h.Pump();
        std::vector<vcl::TRect> faces;
        for (const skins_test::TPaintRecord& r : TRecordingSkin::Log())
            if (r.Component == skncEditButton) {
                faces.push_back(r.Rect);
                EXPECT_EQ(r.State, lit ? sknsHotTrack : sknsNormal);
            }
        const std::vector<vcl::TRect> want =
            lit ? std::vector<vcl::TRect>{vcl::TRect(-1, -1, 16, ht + 1), vcl::TRect(0, -1, 17, ht + 1)}
                : std::vector<vcl::TRect>{vcl::TRect(0, 0, 16, ht), vcl::TRect(0, 0, 16, ht)};
        EXPECT_EQ(faces, want) << how;
    }
}

// Without a skin the drop-down face is raised while the frame or the button is lit and sunken while
// pushed; otherwise it keeps the plain window-coloured frame.
struct PlainArrowCase {
    bool frameHot, buttonHot, pushed;
    vcl::TColor topLeft, bottomRight;
};

class PlainDropDownFace : public Editors, public ::testing::WithParamInterface<PlainArrowCase> {};

TEST_P(PlainDropDownFace, EdgeFollowsTheLitAndPushedStates) {
    const PlainArrowCase& c = GetParam();
    Use(sknNone);
    vcl::TBitmap bitmap;
    bitmap.SetPixelFormat(vcl::pf32bit);
    bitmap.SetSize(24, 20);
    PaintDropDownButton(bitmap.Canvas(), vcl::TRect(0, 0, 24, 20), true, c.frameHot, c.buttonHot, c.pushed, true);
    // The face starts four pixels in.
    EXPECT_EQ(vcl::ColorToRGB(bitmap.Canvas()->Pixels(4, 0)), vcl::ColorToRGB(c.topLeft));
    EXPECT_EQ(vcl::ColorToRGB(bitmap.Canvas()->Pixels(23, 19)), vcl::ColorToRGB(c.bottomRight));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainDropDownFace,
    ::testing::Values(PlainArrowCase{false, false, false, vcl::clWindow, vcl::clWindow},
                      PlainArrowCase{true, false, false, vcl::clBtnHighlight, vcl::clBtnShadow},
                      PlainArrowCase{false, true, false, vcl::clBtnHighlight, vcl::clBtnShadow},
                      PlainArrowCase{true, true, true, vcl::clBtnShadow, vcl::clBtnHighlight}));

// A button with a caption lights (face and text) under the pointer on it or with its edit lit, also in
// an edit that has no lit frame of its own.
struct CaptionButtonCase {
    bool plainEdit; // a bare skinned edit, which never lights its frame
    bool onButton;  // the pointer on the button rather than on the edit's text
    TSkSkinStatesType state;
};

class CaptionEditButton : public Editors, public ::testing::WithParamInterface<CaptionButtonCase> {
public:
    struct TOpenButton : TSkEditButton {
        using TSkEditButton::TSkEditButton;
        using TSkEditButton::AdjustFont;
    };
};

TEST_P(CaptionEditButton, LightsUnderThePointerOnItOrWithItsEdit) {
    const CaptionButtonCase& c = GetParam();
    Use(sknSkin);
    GetCurrentSkin()->Options(skncEditButton, sknsNormal)->SetTextColor(vcl::clBlue);
    GetCurrentSkin()->Options(skncEditButton, sknsHotTrack)->SetTextColor(vcl::clRed);
    vcl::TWinControl* edit = form->Edit;
    if (c.plainEdit) {
        auto* plain = new TSkUnicodeEdit(form);
        plain->SetParent(form);
        plain->SetBounds(10, 100, 120, 24);
        edit = plain;
    }
    auto* button = new TOpenButton(edit);
    button->SetParent(edit);
    button->SetAlign(vcl::alRight);
    button->SetWidth(30);
    button->SetCaption(QStringLiteral("..."));
    h.Pump();
    h.MoveTo(c.onButton ? static_cast<vcl::TControl*>(button) : edit, POINT{5, 5});
    h.Pump();
    TRecordingSkin::Log().clear();
    button->Invalidate();
    h.Pump();
    ASSERT_GE(TRecordingSkin::Count(skncEditButton), 1);
    EXPECT_EQ(TRecordingSkin::Last(skncEditButton).State, c.state);
    vcl::TFont font;
    button->AdjustFont(&font);
    EXPECT_EQ(font.Color(), c.state == sknsHotTrack ? vcl::clRed : vcl::clBlue);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptionEditButton,
                         ::testing::Values(CaptionButtonCase{false, false, sknsHotTrack},
                                           CaptionButtonCase{false, true, sknsHotTrack},
                                           CaptionButtonCase{true, true, sknsHotTrack},
                                           CaptionButtonCase{true, false, sknsNormal}));

// ---- the combo box ----

struct DrawEvent {
    std::string what;
    int index;
    TSkPaintStage stage;
    bool paintDefault;
    bool operator==(const DrawEvent&) const = default;
};

struct Combo : Editors {
    std::vector<DrawEvent> events;
    void SetUp() override {
        Editors::SetUp();
        form->Combo->Items()->Add(QStringLiteral("LAME MP3"));
        form->Combo->Items()->Add(QStringLiteral("WAV"));
        form->Combo->OnDrawItemBackground =
            TSkDrawListItemEvent([this](rtl::TObject*, vcl::TCanvas*, vcl::TRect&, int i, vcl::TOwnerDrawState,
                                        TSkPaintStage s, bool& d) { events.push_back({"background", i, s, d}); });
    }
    // Draws an item through the owner-draw notification onto a white bitmap; the bitmap is returned.
    std::unique_ptr<vcl::TBitmap> Draw(int Index, UINT State) {
        auto bitmap = std::make_unique<vcl::TBitmap>();
        bitmap->SetPixelFormat(vcl::pf32bit);
        bitmap->SetSize(150, 20);
        bitmap->Canvas()->Brush()->SetColor(vcl::clWhite);
        bitmap->Canvas()->FillRect(vcl::TRect(0, 0, 150, 20));
        DRAWITEMSTRUCT d{};
        d.CtlType = ODT_COMBOBOX;
        d.itemID = UINT(Index);
        d.itemState = State;
        d.hwndItem = form->Combo->Handle();
        d.hDC = bitmap->Canvas()->Handle();
        d.rcItem = RECT{0, 0, 150, 20};
        form->Combo->Perform(vcl::CN_DRAWITEM, 0, &d);
        return bitmap;
    }
    // Pixels unlike the far corner, where no text reaches.
    static int TextPixels(vcl::TBitmap* b) {
        const vcl::TColor ground = b->Canvas()->Pixels(b->Width() - 1, b->Height() - 1);
        int n = 0;
        for (int y = 0; y < b->Height(); ++y)
            for (int x = 0; x < b->Width(); ++x) n += b->Canvas()->Pixels(x, y) != ground;
        return n;
    }
};

TEST_F(Combo, EachDrawEventFiresTwiceAndAPreHandlerSuppressesOnlyTheText) {
    bool suppress = false;
    form->Combo->OnDrawItem = TSkDrawListItemEvent(
        [&](rtl::TObject*, vcl::TCanvas*, vcl::TRect&, int i, vcl::TOwnerDrawState, TSkPaintStage s, bool& d) {
            events.push_back({"item", i, s, d});
            if (suppress && s == pstPrePaint) d = false;
        });
    auto drawn = Draw(0, 0);
    EXPECT_EQ(events, (std::vector<DrawEvent>{{"background", 0, pstPrePaint, true}, {"background", 0, pstPostPaint, true},
                                              {"item", 0, pstPrePaint, true}, {"item", 0, pstPostPaint, true}}));
    EXPECT_GT(TextPixels(drawn.get()), 10);
    suppress = true;
    auto selected = Draw(1, ODS_SELECTED);
    EXPECT_EQ(TextPixels(selected.get()), 0);   // no text ...
    EXPECT_EQ(vcl::ColorToRGB(selected->Canvas()->Pixels(100, 10)), vcl::ColorToRGB(vcl::clHighlight));   // ... the background stays
    events.clear();
    auto empty = Draw(-1, ODS_COMBOBOXEDIT);
    EXPECT_TRUE(events.empty());
    Draw(2, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(Combo, DisabledItemsAreDrawnInGreyText) {
    auto darkest = [](vcl::TBitmap* b) {
        int best = 0x300, colour = 0;
        for (int y = 0; y < b->Height(); ++y)
            for (int x = 0; x < b->Width(); ++x) {
                const int c = vcl::ColorToRGB(b->Canvas()->Pixels(x, y));
                const int sum = (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF);
                if (sum < best) best = sum, colour = c;
            }
        return colour;
    };
    auto enabled = Draw(0, 0);
    auto disabled = Draw(0, ODS_DISABLED);
    EXPECT_EQ(darkest(enabled.get()), vcl::ColorToRGB(form->Combo->Font()->Color()));
    EXPECT_EQ(darkest(disabled.get()), vcl::ColorToRGB(vcl::clGrayText));
}

TEST_F(Combo, DrawStateCarriesEveryOwnerDrawBit) {
    vcl::TOwnerDrawState seen;
    form->Combo->OnDrawItem = TSkDrawListItemEvent(
        [&](rtl::TObject*, vcl::TCanvas*, vcl::TRect&, int, vcl::TOwnerDrawState st, TSkPaintStage, bool&) { seen = st; });
    Draw(0, ODS_SELECTED | ODS_FOCUS | ODS_COMBOBOXEDIT | ODS_DISABLED);
    EXPECT_TRUE(seen.Contains(vcl::odSelected));
    EXPECT_TRUE(seen.Contains(vcl::odFocused));
    EXPECT_TRUE(seen.Contains(vcl::odComboBoxEdit));
    EXPECT_TRUE(seen.Contains(vcl::odDisabled));
}

struct FrameHotCase {
    bool hotTrack, mouseIn, focused, dropped;
    TSkSkinStatesType frame;
    bool overButton = false; // the pointer on the drop-down button rather than on the text
};

class ComboFrameHot : public Combo, public ::testing::WithParamInterface<FrameHotCase> {};

// The frame lights by the hot-track rule; the skinned drop-down button lights with it or under the
// pointer, and a lit frame makes its face reach over the frame on the three outer sides.
TEST_P(ComboFrameHot, FrameLightsUpByTheHotTrackRule) {
    const FrameHotCase& c = GetParam();
    Use(sknSkin);
    form->Combo->SetHotTrack(c.hotTrack);
    const vcl::TRect button = form->Combo->GetDropDownButtonRect();
    if (c.focused) form->Combo->SetFocus();
    if (c.mouseIn) h.MoveTo(form->Combo, POINT{10, 10});
    if (c.overButton) h.MoveTo(form->Combo, POINT{button.Left + 3, button.Top + 3});
    if (c.dropped) form->Combo->SetDroppedDown(true);
    h.Pump();
    TRecordingSkin::Log().clear();
    form->Combo->InvalidateFrame();
    h.Pump();
    ASSERT_GE(TRecordingSkin::Count(skncEditFrame), 1);
    EXPECT_EQ(TRecordingSkin::Last(skncEditFrame).State, c.frame);
    if (c.dropped) {
        form->Combo->SetDroppedDown(false);
        return;
    }
    const bool lit = c.frame == sknsHotTrack;
    ASSERT_GE(TRecordingSkin::Count(skncEditButton), 1);
    const skins_test::TPaintRecord face = TRecordingSkin::Last(skncEditButton);
    EXPECT_EQ(face.State, lit || c.overButton ? sknsHotTrack : sknsNormal);
    EXPECT_EQ(face.Rect, lit ? vcl::TRect(button.Left, button.Top - 1, button.Right + 1, button.Bottom + 1) : button);
    EXPECT_TRUE(face.Body);
    EXPECT_TRUE(face.Borders);
    EXPECT_FALSE(face.Vertical);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComboFrameHot,
                         ::testing::Values(FrameHotCase{true, false, false, false, sknsNormal},
                                           FrameHotCase{true, true, false, false, sknsHotTrack},
                                           FrameHotCase{true, false, true, false, sknsHotTrack},
                                           FrameHotCase{false, true, false, false, sknsNormal},
                                           FrameHotCase{false, false, true, false, sknsNormal},
                                           FrameHotCase{false, false, false, true, sknsHotTrack},
                                           FrameHotCase{false, false, false, false, sknsNormal, true},
                                           FrameHotCase{true, false, false, false, sknsHotTrack, true}));

TEST_F(Combo, DropDownButtonIsInsetTwoUnderASkinAndOneOtherwise) {
    const int W = GetSystemMetrics(SM_CXVSCROLL);
    const int w = form->Combo->Width(), ht = form->Combo->Height();
    EXPECT_EQ(form->Combo->GetDropDownButtonRect(), vcl::TRect(w - W - 1, 1, w - 1, ht - 1));
    Use(sknSkin);
    EXPECT_EQ(form->Combo->GetDropDownButtonRect(), vcl::TRect(w - W - 2, 2, w - 2, ht - 2));
    form->Combo->SetStyle(vcl::csSimple);
    EXPECT_EQ(form->Combo->GetDropDownButtonRect(), vcl::TRect(w - 2, 2, w - 2, ht - 2));
}

TEST_F(Combo, AutoDropDownWidthFitsTheWidestItemAndNeverNarrows) {
    auto dropped = [&] { return int(SendMessageW(form->Combo->Handle(), CB_GETDROPPEDWIDTH, 0, 0)); };
    // A combo without a window yet is left alone (it is sized when its window comes).
    auto* unshown = new TSkComboBox(form);
    SetComboDropDownWidth(unshown, 8);
    EXPECT_FALSE(unshown->HandleAllocated());
    SetComboDropDownWidth(nullptr, 8);
    SetComboDropDownWidth(form->Combo, 8);
    EXPECT_EQ(dropped(), form->Combo->Width());   // short items: as wide as the combo
    // The items are drawn with their ampersands, so they are measured with them.
    const QString wide = QStringLiteral("A profile name & more, far wider than the combo box itself");
    form->Combo->Items()->Add(wide);
    form->Combo->SetAutoDropDownWidth(true);
    form->Combo->RecreateWnd();
    h.Pump();
    HDC dc = GetDC(form->Combo->Handle());
    SelectObject(dc, form->Combo->Font()->Handle());
    const int text = GetTextExtent(dc, wide, false).cx;
    ReleaseDC(form->Combo->Handle(), dc);
    EXPECT_EQ(dropped(), text + GetSystemMetrics(SM_CXVSCROLL) + 8);
}

TEST_F(Combo, HotLookGoesWithinOnePollAndAPollRunsAgainOnReturn) {
    h.MoveTo(form->Combo, POINT{10, 10});
    EXPECT_TRUE(form->Combo->MouseInControl());
    ASSERT_NE(form->Combo->MouseTimer(), nullptr);
    Away();
    EXPECT_TRUE(form->Combo->MouseInControl());   // no leave handling besides the poll
    h.Advance(125ms);
    EXPECT_FALSE(form->Combo->MouseInControl());
    EXPECT_EQ(form->Combo->MouseTimer(), nullptr);   // freed after its tick
    h.MoveTo(form->Combo, POINT{10, 10});
    ASSERT_NE(form->Combo->MouseTimer(), nullptr);
    Away();
    h.Advance(125ms);
    EXPECT_FALSE(form->Combo->MouseInControl());
}

// The pointer back before the stopped poll's timer is freed: that timer polls again and is kept.
TEST_F(Combo, ThePointerBackBeforeTheStoppedTimerIsFreedRevivesIt) {
    h.MoveTo(form->Combo, POINT{10, 10});
    vcl::TTimer* timer = form->Combo->MouseTimer();
    ASSERT_NE(timer, nullptr);
    Away();
    timer->OnTimer()(timer); // the poll finds the pointer out; the free message waits in the queue
    ASSERT_FALSE(form->Combo->MouseInControl());
    ASSERT_FALSE(timer->Enabled());
    form->Combo->Perform(vcl::CM_MOUSEENTER, WPARAM(0), LPARAM(0));
    h.Pump();
    EXPECT_EQ(form->Combo->MouseTimer(), timer);
    EXPECT_TRUE(timer->Enabled());
}

// A handler before the frame's painting can take it over; the one after is still offered it.
TEST_F(Combo, AFrameHandlerBeforeTakesThePaintingOverAndTheOneAfterIsStillOfferedIt) {
    Use(sknSkin);
    form->Combo->OnDrawBackground = TSkDrawEvent(
        [&](rtl::TObject*, vcl::TCanvas*, const vcl::TRect&, TSkPaintStage s, bool& d) {
            events.push_back({"frame", -1, s, d});
            if (s == pstPrePaint) d = false;
        });
    h.Pump();
    events.clear();
    TRecordingSkin::Log().clear();
    form->Combo->InvalidateFrame();
    h.Pump();
    EXPECT_EQ(TRecordingSkin::Count(skncEditFrame), 0);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(std::vector<DrawEvent>(events.begin(), events.begin() + 2),
              (std::vector<DrawEvent>{{"frame", -1, pstPrePaint, true}, {"frame", -1, pstPostPaint, true}}));
}

// The pointer coming in repaints a hot-tracking frame at once; the focus counts as the pointer being in,
// so a pointer entering a focused combo starts no poll.
TEST_F(Combo, ThePointerComingInLightsTheFrameAtOnceAndTheFocusCountsAsIn) {
    Use(sknSkin);
    form->Combo->SetHotTrack(true);
    h.Pump();
    TRecordingSkin::Log().clear();
    h.MoveTo(form->Combo, POINT{10, 10});
    h.Pump();
    ASSERT_GE(TRecordingSkin::Count(skncEditFrame), 1);
    EXPECT_EQ(TRecordingSkin::Last(skncEditFrame).State, sknsHotTrack);
    Away();
    h.Advance(125ms);
    ASSERT_FALSE(form->Combo->MouseInControl());
    ASSERT_EQ(form->Combo->MouseTimer(), nullptr);
    form->Combo->SetFocus();
    h.Pump();
    EXPECT_TRUE(form->Combo->MouseInControl());
    h.MoveTo(form->Combo, POINT{10, 10});
    EXPECT_EQ(form->Combo->MouseTimer(), nullptr);
}

// Every new font is measured again (a new window), however often it changes; an owner-drawn combo
// measures its items itself and keeps its window.
TEST_F(Combo, EachFontChangeRemeasuresTheEditPart) {
    for (const int size : {20, 9, 14}) {
        form->Combo->Font()->SetSize(size);
        h.Pump();
        const int font = GetFontTextHeight(form->Combo, form->Combo->Font());
        EXPECT_EQ(int(SendMessageW(form->Combo->Handle(), CB_GETITEMHEIGHT, WPARAM(-1), 0)), font + 2) << size;
    }
    form->Combo->SetStyle(vcl::csOwnerDrawVariable);
    h.Pump();
    const HWND wnd = form->Combo->Handle();
    form->Combo->Perform(CM_SKFONTCHANGED, WPARAM(0), LPARAM(0));
    EXPECT_EQ(form->Combo->Handle(), wnd);
}

TEST_F(Combo, DropDownListIsOwnerDrawnWithAnEditPartOfTheFontHeightPlusTwo) {
    form->Combo->SetStyle(vcl::csDropDownList);
    h.Pump();
    const LONG style = GetWindowLongW(form->Combo->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & CBS_OWNERDRAWFIXED);
    const int font = GetFontTextHeight(form->Combo, form->Combo->Font());
    EXPECT_EQ(int(SendMessageW(form->Combo->Handle(), CB_GETITEMHEIGHT, WPARAM(-1), 0)), font + 2);
    EXPECT_EQ(int(SendMessageW(form->Combo->Handle(), CB_GETITEMHEIGHT, 0, 0)), font);
    form->Combo->SetAutoItemHeight(false);
    form->Combo->SetItemHeight(30);
    EXPECT_EQ(form->Combo->ItemHeight(), 30);
    // The profile combo: owner-drawn variable with its own height.
    form->Combo->SetStyle(vcl::csOwnerDrawVariable);
    form->Combo->SetItemHeight(36);
    EXPECT_EQ(form->Combo->ItemHeight(), 36);
}

} // namespace
