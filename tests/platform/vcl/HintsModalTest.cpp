// Hints and modal windows: a hint never stands above a modal window that its form's control opened.
#include "tests/support/windows/FormHarness.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

using namespace vcl;
using testing_support::FormHarness;

namespace {

class THintedForm : public TForm {
public:
    explicit THintedForm(TComponent* AOwner) : TForm(AOwner) {
        BeginLoading();
        SetBounds(50, 50, 300, 200);
        pad = new TPanel(this);
        pad->SetBounds(10, 10, 100, 50);
        pad->SetParent(this);
        pad->SetHint(u"Browse|Choose the folder"_qs);
        pad->SetShowHint(true);
        EndLoading();
    }
    TPanel* pad;
};

bool HintShown() {
    THintWindow* hint = Application->HintWindow();
    return hint && hint->HandleAllocated() && IsWindowVisible(hint->Handle());
}

} // namespace

// The form is disabled as the modal window opens (a dialog box, a modal form, a message box): a hint
// shown goes, and one due shows no more.
TEST(HintsModal, AHintGoesWhenAModalWindowDisablesItsForm) {
    FormHarness h;
    auto* form = h.Show<THintedForm>();
    Application->SetHintPause(500);
    Application->SetHintHidePause(10000);
    h.MoveTo(form->pad, POINT{5, 5});
    h.Advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(HintShown());
    EnableWindow(form->Handle(), FALSE);
    h.Pump();
    EXPECT_FALSE(HintShown());
    EnableWindow(form->Handle(), TRUE);

    h.MoveTo(form->pad, POINT{8, 8});
    h.Advance(std::chrono::milliseconds(100));
    EnableWindow(form->Handle(), FALSE);
    h.Advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(HintShown());
    EnableWindow(form->Handle(), TRUE);
}
