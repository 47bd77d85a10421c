// Rounding, MulDiv, clamping and the shared generator.
#include "rtl/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Holds the results expected from both Round and Trunc for one input, so a single row shows where
// they part: 2.7 gives 3 and 2.
struct RoundCase {
    double value;
    int64_t rounded;
    int64_t truncated;
};

class RoundTable : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTable, RoundsHalvesToEvenAndTruncatesTowardZero) {
    EXPECT_EQ(rtl::Round(GetParam().value), GetParam().rounded) << GetParam().value;
    EXPECT_EQ(rtl::Trunc(GetParam().value), GetParam().truncated) << GetParam().value;
}

// Halves go to the even neighbour: 2.5 to 2, but 3.5 to 4. Two rows catch rounding done by adding
// 0.5 and cutting: 0.49999999999999994 plus 0.5 becomes 1.0 in a double, and at 4503599627370497
// doubles lie a whole unit apart, so the sum would land on 4503599627370498.
INSTANTIATE_TEST_SUITE_P(Cases, RoundTable,
                         ::testing::Values(RoundCase{60.5, 60, 60}, RoundCase{2.5, 2, 2},
                                           RoundCase{3.5, 4, 3}, RoundCase{1.5, 2, 1}, RoundCase{2.7, 3, 2},
                                           RoundCase{-2.5, -2, -2}, RoundCase{-0.5, 0, 0},
                                           RoundCase{-2.7, -3, -2}, RoundCase{0.49999999999999994, 0, 0},
                                           RoundCase{4503599627370497.0, 4503599627370497, 4503599627370497},
                                           RoundCase{-9.2e18, -9200000000000000000, -9200000000000000000}));

// NaN and infinity have no integer value, and 1e19 passes the int64_t maximum of about 9.22e18.
// 3e9 would fit int64_t, but Floor is held to the int range.
TEST(Round, RaisesInvalidOpOutsideInt64) {
    EXPECT_THROW(rtl::Round(std::numeric_limits<double>::quiet_NaN()), rtl::EInvalidOp);
    EXPECT_THROW(rtl::Round(std::numeric_limits<double>::infinity()), rtl::EInvalidOp);
    EXPECT_THROW(rtl::Trunc(1e19), rtl::EInvalidOp);
    EXPECT_THROW(rtl::Floor(3e9), rtl::EInvalidOp);
}

TEST(FloorCeil, RoundTowardTheirInfinity) {
    EXPECT_EQ(rtl::Floor(-1.5), -2);
    EXPECT_EQ(rtl::Ceil(-1.5), -1);
    EXPECT_EQ(rtl::Floor(2.0), 2);
    EXPECT_EQ(rtl::Ceil(2.0000001), 3);
    // The fraction keeps the sign of its input: -2.25 less its truncated part -2 leaves -0.25.
    EXPECT_DOUBLE_EQ(rtl::Frac(-2.25), -0.25);
    // The whole int range, and no further.
    EXPECT_EQ(rtl::Ceil(2147483646.5), 2147483647);
    // The range applies to the rounded result, not to the input: 2147483647.5 lies above the
    // largest int, yet its floor fits.
    EXPECT_EQ(rtl::Floor(2147483647.5), 2147483647);
    EXPECT_EQ(rtl::Floor(-2147483648.0), -2147483647 - 1);
    EXPECT_EQ(rtl::Ceil(-2147483648.5), -2147483647 - 1);
    // Rounding up gives 2147483648, one more than an int holds; the next line goes one below the
    // smallest.
    EXPECT_THROW(rtl::Ceil(2147483647.5), rtl::EInvalidOp);
    EXPECT_THROW(rtl::Floor(-2147483648.5), rtl::EInvalidOp);
}

struct MulDivCase {
    int number, numerator, denominator, expected;
};

class MulDivTable : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTable, IsExactAndRoundsHalvesAwayFromZero) {
    const auto& c = GetParam();
    EXPECT_EQ(rtl::MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << "*" << c.numerator << "/" << c.denominator;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MulDivTable,
    ::testing::Values(MulDivCase{10, 3, 2, 15}, MulDivCase{5, 1, 2, 3}, MulDivCase{-5, 1, 2, -3},
                      MulDivCase{5, -1, 2, -3}, MulDivCase{5, 1, -2, -3}, MulDivCase{-5, -1, 2, 3},
                      MulDivCase{7, 1, 3, 2}, MulDivCase{8, 1, 3, 3}, MulDivCase{-7, 1, 3, -2},
                      MulDivCase{96, 120, 96, 120}, MulDivCase{12, 144, 96, 18},
                      MulDivCase{2147483647, 2147483647, 2147483647, 2147483647}, // needs 64 bits inside
                      MulDivCase{-2147483647 - 1, 1, 1, -2147483647 - 1}, MulDivCase{1, 1, 0, -1},
                      MulDivCase{0, 5, 0, -1}, MulDivCase{2147483647, 2, 1, -1}, // overflow
                      MulDivCase{-2147483647, 3, 2, -1}));

TEST(RoundTo, RoundsToPowersOfTenWithHalvesToEven) {
    EXPECT_DOUBLE_EQ(rtl::RoundTo(1234.5678, -2), 1234.57);
    EXPECT_DOUBLE_EQ(rtl::RoundTo(1250, 2), 1200);
    EXPECT_DOUBLE_EQ(rtl::RoundTo(1350, 2), 1400);
    EXPECT_DOUBLE_EQ(rtl::RoundTo(2.5, 0), 2);
    EXPECT_THROW(rtl::RoundTo(1, 21), rtl::ERangeError);
    EXPECT_THROW(rtl::RoundTo(1, -21), rtl::ERangeError);
}

// The same 1250 that RoundTo takes down to 1200 goes up to 1300 here. 1.25 is exact in binary, so
// it is a true half.
TEST(SimpleRoundTo, HalvesAwayFromZeroOnEitherSideOfThePoint) {
    EXPECT_DOUBLE_EQ(rtl::SimpleRoundTo(1.25, -1), 1.3);
    EXPECT_DOUBLE_EQ(rtl::SimpleRoundTo(-1.25, -1), -1.3);
    EXPECT_DOUBLE_EQ(rtl::SimpleRoundTo(1250, 2), 1300);
    EXPECT_DOUBLE_EQ(rtl::SimpleRoundTo(2.5, 0), 3);
}

TEST(Clamp, EnsureRangeMinMaxSign) {
    EXPECT_EQ(rtl::EnsureRange(5, 12, 50), 12);
    EXPECT_EQ(rtl::EnsureRange(60, 12, 50), 50);
    EXPECT_EQ(rtl::EnsureRange(20, 12, 50), 20);
    // The lower bound itself counts as inside.
    EXPECT_TRUE(rtl::InRange(6, 6, 20));
    EXPECT_FALSE(rtl::InRange(21, 6, 20));
    EXPECT_EQ(rtl::Min(3, -4), -4);
    EXPECT_DOUBLE_EQ(rtl::Max(1.5, 2.5), 2.5);
    EXPECT_EQ(rtl::Sign(-0.1), -1);
    EXPECT_EQ(rtl::Sign(0), 0);
    EXPECT_EQ(rtl::IfThen(true, 4, 5), 4);
}

TEST(Power, RaisesOnlyWhereNoRealResultExists) {
    EXPECT_NEAR(rtl::Power(0.5, 1 / 2.2), std::pow(0.5, 1 / 2.2), 1e-15);
    EXPECT_DOUBLE_EQ(rtl::Power(-2, 3), -8);
    EXPECT_DOUBLE_EQ(rtl::Power(0, 0), 1);
    // A negative base has a real power for the whole exponent 3, but 0.5 would ask for the square
    // root of -2.
    EXPECT_THROW(rtl::Power(-2, 0.5), rtl::EInvalidOp);
}

TEST(Random, SameSeedGivesTheSameSequenceWithinRange) {
    // The seed is global state, so each draw sets it first and no sequence depends on what ran
    // before.
    auto draw = [](int32_t seed) {
        rtl::RandSeed = seed;
        std::vector<int> values;
        for (int i = 0; i < 200; ++i) values.push_back(rtl::Random(255));
        return values;
    };
    const auto a = draw(1234), b = draw(1234), c = draw(1235);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (int v : a) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 255);
    }
    rtl::RandSeed = 0;
    // A range of 1 leaves only 0 to return, and an empty range gives 0 too.
    EXPECT_EQ(rtl::Random(1), 0);
    EXPECT_EQ(rtl::Random(0), 0);
    const double f = rtl::Random();
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1.0);
    rtl::RandSeed = 7;
    // The bounds may come in either order; the lower one can be drawn, the upper one cannot.
    const int r = rtl::RandomRange(10, 5);
    EXPECT_GE(r, 5);
    EXPECT_LT(r, 10);
}

TEST(Random, SpreadsOverTheWholeRange) {
    rtl::RandSeed = 42;
    std::vector<int> seen(10, 0);
    // The draw is used as an index, so a value outside 0 to 9 would leave the vector. An even
    // spread gives about 1000 a slot; the floor of 800 leaves room for chance, and the fixed seed
    // makes each run alike.
    for (int i = 0; i < 10000; ++i) ++seen[size_t(rtl::Random(10))];
    for (int count : seen) EXPECT_GT(count, 800);
}

} // namespace
