// tests/skins/SkItemFixture.h: skinned items in plain bar views (toolbar, menu bar, popup) whose
// selection, open item, mouse and capture a test sets directly, a canvas to paint them on, an image list
// with one picture, and switching between the skin types.
#pragma once
#include "skins/SkItem.h"
#include "skins/SkSkinsPaint.h"

#include "tests/skins/RecordingSkin.h"
#include "tests/support/windows/FormHarness.h"
#include "vcl/Themes.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Sizes compare by their sides in expectations.
inline bool operator==(const SIZE& A, const SIZE& B) { return A.cx == B.cx && A.cy == B.cy; }
inline std::ostream& operator<<(std::ostream& os, const SIZE& S) { return os << S.cx << 'x' << S.cy; }

namespace skins_test {

using namespace skins;
using bars::TBarCustomItem;
using bars::TBarItemViewer;
using bars::TBarView;

// Switches to a skin type: none, the Windows theme, or the shipped style Carbon (sknSkin is a test's
// own skin, set by the test). ResetSkinType goes back to none.
inline void UseSkinType(TSkSkinType Type) {
    // Skin, style and theme are reset before the new type is set, so the result doesn't depend on
    // what an earlier test left active.
    GetSkinManager()->SetToDefaultSkin();
    vcl::TStyleManager::SetStyle(vcl::TStyleManager::SystemStyle());
    TwSetThemeActive(Type == sknWindows);
    if (Type == sknDelphiStyle) {
        const QString styles = qEnvironmentVariable("TW_SOURCE_DIR") + QStringLiteral("/data/styles");
        // The style is looked up among those already registered first, so the file is read only
        // when a test asks for Carbon and it isn't loaded yet.
        auto* style = vcl::TStyleManager::Style(QStringLiteral("Carbon"));
        if (!style) style = vcl::TStyleManager::LoadFromFile(QDir(styles).filePath(QStringLiteral("Carbon.vsf")));
        ASSERT_NE(style, nullptr) << "the shipped style Carbon is missing under " << styles.toStdString();
        vcl::TStyleManager::SetStyle(style);
    }
    // A failed ASSERT leaves only this helper, which must return void for it to compile; the
    // calling test carries on after it.
    ASSERT_EQ(GetSkinManager()->GetSkinType(), Type);
}
inline void ResetSkinType() {
    GetSkinManager()->SetToDefaultSkin();
    TwSetThemeActive(FALSE);
    vcl::TStyleManager::SetStyle(vcl::TStyleManager::SystemStyle());
}

class TTestView : public TBarView {
public:
    TTestView(TBarCustomItem* ARoot, bool AIsToolbar)
        : TBarView(nullptr, nullptr, ARoot, nullptr, AIsToolbar, false, false) {}
    // Clears the pointers and flags set by a test, so the base destructor finds no selected or
    // open viewer and no capture.
    ~TTestView() override { Set(nullptr, nullptr, false, false); }
    // Writes the fields directly and nothing else: no item is opened, no mouse is captured and no
    // repaint is requested. A painter simply reads this state at the next paint.
    void Set(TBarItemViewer* Selected, TBarItemViewer* Open, bool MouseOver, bool Capture) {
        FSelected = Selected;
        FOpenViewer = Open;
        FMouseOverSelected = MouseOver;
        FCapture = Capture;
    }
};

struct ItemFixture : ::testing::Test {
    testing_support::FormHarness harness;   // the application and its windows
    // Owns the root, the image list and each item made by Add, and frees them when it is reset.
    std::unique_ptr<rtl::TComponent> owner = std::make_unique<rtl::TComponent>(nullptr);
    TSkRootItem* root = new TSkRootItem(owner.get());
    std::vector<std::unique_ptr<TTestView>> views;
    std::unique_ptr<vcl::TBitmap> bitmap;
    vcl::TImageList* images = nullptr;

    void SetUp() override {
        bitmap = std::make_unique<vcl::TBitmap>();
        bitmap->SetPixelFormat(vcl::pf32bit);
        bitmap->SetSize(300, 120);
        Clear();
        images = new vcl::TImageList(owner.get());
        images->SetSize(16, 16);
        vcl::TBitmap picture;
        picture.SetPixelFormat(vcl::pf24bit);
        picture.SetSize(16, 16);
        // The colour is stored as blue, green, red, so the picture has red 0x99, green 0x66 and
        // blue 0x33.
        picture.Canvas()->Brush()->SetColor(0x00336699);
        picture.Canvas()->FillRect(vcl::TRect(0, 0, 16, 16));
        images->Add(&picture, nullptr);
    }
    void TearDown() override {
        // The views were built on the root, so they go before the owner that frees it.
        views.clear();
        owner.reset();
        // Leaves the next test without a skin or theme, and with an empty record log.
        Use(sknNone);
    }
    void Clear(TColor Color = vcl::clWhite) {
        // Painting may have left another brush style behind, and only a solid brush covers the
        // whole bitmap.
        Canvas()->Brush()->SetStyle(vcl::bsSolid);
        Canvas()->Brush()->SetColor(Color);
        Canvas()->FillRect(vcl::TRect(0, 0, bitmap->Width(), bitmap->Height()));
    }
    vcl::TCanvas* Canvas() { return bitmap->Canvas(); }
    // System colours are resolved to plain RGB, so compare the result with an RGB value or one
    // passed through ColorToRGB.
    TColor At(int X, int Y) { return vcl::ColorToRGB(Canvas()->Pixels(X, Y)); }

    // Creates an item of class T and appends it to Parent, or to the root when none is given.
    // Submenu items therefore need their parent added first.
    template <class T = TSkItem> T* Add(const char16_t* Caption, TBarCustomItem* Parent = nullptr) {
        auto* item = new T(owner.get());
        item->SetCaption(rtl::String::fromUtf16(Caption));
        (Parent ? Parent : static_cast<TBarCustomItem*>(root))->Add(item);
        return item;
    }
    // The pointer stays valid when more views are added, because the vector moves only the
    // unique_ptrs, and it ends with TearDown.
    TTestView* View(bool Toolbar, bool MenuBar = false) {
        views.push_back(std::make_unique<TTestView>(root, Toolbar));
        if (MenuBar) views.back()->Style.Include(bars::vsMenuBar);
        return views.back().get();
    }
    // The cast is unchecked, so Item must be one whose viewer is a TSkItemViewer.
    static TSkItemViewer* Viewer(TBarView* V, TBarCustomItem* Item) { return static_cast<TSkItemViewer*>(V->Find(Item)); }

    // Handles none, the Windows theme and the recording skin. It has no branch for a style;
    // UseSkinType covers that. The log is cleared last, so a test sees only records of its own
    // painting.
    static void Use(TSkSkinType Type) {
        auto* manager = GetSkinManager();
        manager->SetToDefaultSkin();
        TwSetThemeActive(Type == sknWindows);
        if (Type == sknSkin) TRecordingSkin::Use();
        ASSERT_EQ(manager->GetSkinType(), Type);
        TRecordingSkin::Log().clear();
    }
};

} // namespace skins_test
