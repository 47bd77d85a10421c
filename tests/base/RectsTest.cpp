// tests/base/RectsTest.cpp: sizes and the point test with and without the far edges.
#include <gtest/gtest.h>

#include "base/Rects.h"

namespace {

TEST(Rects, EdgesAndInversions) {
    const RECT R{10, 20, 30, 60};
    EXPECT_EQ(base::RectWidth(R), 20);
    EXPECT_EQ(base::RectHeight(R), 40);
    EXPECT_EQ(base::RectWidth(RECT{30, 0, 10, 0}), -20);
    EXPECT_TRUE(base::PointInRectEx(POINT{30, 60}, R, true));
    EXPECT_FALSE(base::PointInRectEx(POINT{30, 60}, R, false));
    EXPECT_TRUE(base::PointInRectEx(POINT{10, 20}, R, false));
    EXPECT_FALSE(base::PointInRectEx(POINT{9, 20}, R, true));
}

// Points around each edge of {10, 20, 30, 60}: outside on one axis is outside, whatever the other says.
TEST(Rects, PointsAroundEachEdge) {
    struct Case {
        POINT Point;
        bool Open, Inclusive;
    };
    const Case Cases[] = {
        {{10, 20}, true, true},   {{29, 59}, true, true},   {{30, 40}, false, true}, {{20, 60}, false, true},
        {{30, 60}, false, true},  {{9, 40}, false, false},  {{20, 19}, false, false}, {{31, 40}, false, false},
        {{20, 61}, false, false}, {{31, 61}, false, false},
    };
    const RECT R{10, 20, 30, 60};
    for (const Case& C : Cases) {
        EXPECT_EQ(base::PointInRectEx(C.Point, R, false), C.Open) << C.Point.x << ',' << C.Point.y;
        EXPECT_EQ(base::PointInRectEx(C.Point, R, true), C.Inclusive) << C.Point.x << ',' << C.Point.y;
    }
    // An inverted rectangle holds no point.
    EXPECT_FALSE(base::PointInRectEx(POINT{20, 40}, RECT{30, 60, 10, 20}, true));
}

} // namespace
