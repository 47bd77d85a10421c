// The encoder-panel model's value rules: a combo's selection within its items, the volume bar's range,
// the audio-track items keeping a selection that still names a stream, and what counts as a whole number.
#include "app/engine/EncoderPanel.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/QtPrint.h"

namespace {

TEST(ComboModel, AnIndexOutsideTheItemsSelectsNothing) {
    engine::TComboModel combo({QStringLiteral("a"), QStringLiteral("b")}, 1);
    EXPECT_EQ(combo.Text(), "b");
    // With two items the valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int outside : {2, -1, 7}) {
        // Each pass starts from a valid selection again; otherwise the -1 left by the previous
        // pass would hide a setter that ignores a bad index.
        combo.SetItemIndex(1);
        combo.SetItemIndex(outside);
        EXPECT_EQ(combo.ItemIndex(), -1) << outside;
        EXPECT_EQ(combo.Text(), "") << outside;
    }
    combo.SetItemIndex(0);
    EXPECT_EQ(combo.Text(), "a");
}

TEST(TrackBarModel, KeepsThePositionWithinItsRange) {
    engine::TTrackBarModel bar;
    // Both limits, 1 and 300, are tried along with values just past them: 301 comes back as 300,
    // while 0 and -5 come back as 1.
    const std::pair<double, double> cases[] = {{0, 1}, {1, 1}, {150, 150}, {300, 300}, {301, 300}, {-5, 1}};
    for (const auto& [set, expected] : cases) {
        bar.SetPosition(set);
        EXPECT_EQ(bar.Position, expected) << set;
    }
}

TEST(EncoderPanel, TheAudioTrackStaysSelectedWhileItNamesAStream) {
    engine::TEncoderPanel panel;
    panel.SetAudioTrackItems({QStringLiteral("1: eng"), QStringLiteral("2: ger")});
    // Item 0 is the automatic choice, so index 2 is the second stream, "2: ger".
    panel.cbAudioTrackNo.SetItemIndex(2);
    panel.SetAudioTrackItems({QStringLiteral("1: fra"), QStringLiteral("2: ita"), QStringLiteral("3: spa")});
    // The selection survives by position, not by text: index 2 now reads "2: ita".
    EXPECT_EQ(panel.cbAudioTrackNo.ItemIndex(), 2);
    EXPECT_EQ(panel.cbAudioTrackNo.Text(), "2: ita");
    // A file with one stream fewer than the selected one: back to the automatic choice.
    panel.SetAudioTrackItems({QStringLiteral("1: eng")});
    // Only indexes 0 and 1 remain, so 2 no longer fits. The panel falls back to 0, unlike a plain
    // combo, which would end at -1.
    EXPECT_EQ(panel.cbAudioTrackNo.ItemIndex(), 0);
    EXPECT_EQ(panel.cbAudioTrackNo.Text(), "Auto (first audio track)");
}

TEST(EncoderPanel, TheDefaultsConvertTheWholeFile) {
    engine::TEncoderPanel panel;
    // Everything checked below is first moved off its default, so the test can't pass merely
    // because a new panel starts out that way.
    panel.chTimeStart = panel.chTimeEnd = true;
    panel.spedTimeStartS.Value = 30;
    panel.spedTimeEndM.Value = 2;
    panel.SetDefaultParams();
    EXPECT_FALSE(panel.chTimeStart);
    EXPECT_FALSE(panel.chTimeEnd);
    EXPECT_EQ(panel.spedTimeStartS.Value, 0);
    EXPECT_EQ(panel.spedTimeEndM.Value, 0);
}

struct WholeNumberCase {
    const char* text;
    // Empty when the text must be refused.
    std::optional<int> expected;
};

class WholeNumber : public ::testing::TestWithParam<WholeNumberCase> {};

TEST_P(WholeNumber, TakesDecimalDigitsWithAnOptionalMinus) {
    const auto& c = GetParam();
    // No case expects -77, so finding it afterwards shows that a refused text left the output
    // untouched.
    int value = -77;
    EXPECT_EQ(engine::TryWholeNumber(QString::fromUtf8(c.text), value), c.expected.has_value()) << c.text;
    EXPECT_EQ(value, c.expected.value_or(-77)) << c.text;
}

// 2147483647 is the largest 32-bit int, and one more must be refused rather than wrapped. Spaces
// around the number are accepted but not inside it, and trailing characters reject the whole text:
// "12a" does not yield 12.
INSTANTIATE_TEST_SUITE_P(Cases, WholeNumber,
                         ::testing::Values(WholeNumberCase{"128", 128}, WholeNumberCase{" 44100 ", 44100},
                                           WholeNumberCase{"-5", -5}, WholeNumberCase{"0", 0},
                                           WholeNumberCase{"2147483647", 2147483647},
                                           WholeNumberCase{"2147483648", std::nullopt},
                                           WholeNumberCase{"+5", std::nullopt}, WholeNumberCase{"12a", std::nullopt},
                                           WholeNumberCase{"1 2", std::nullopt}, WholeNumberCase{"0x10", std::nullopt},
                                           WholeNumberCase{"-", std::nullopt}, WholeNumberCase{"", std::nullopt},
                                           WholeNumberCase{"--5", std::nullopt}));

} // namespace
