// The About window's text opens its links itself when they are clicked (the program's pages).
#include "app/shell/FormAbout.h"

#include <gtest/gtest.h>

#include "tests/support/windows/FormHarness.h"

namespace {

TEST(AboutLinks, TheTextOpensItsLinks) {
    testing_support::FormHarness h;
    h.Create<vcl::TForm>(); // the main window
    auto* about = h.Create<shell::TFormAbout>();
    EXPECT_TRUE(about->htt->AutoOpenLink());
}

} // namespace
