// TDateTime encoding, arithmetic, formatting, parsing, the clock and the time-zone conversions.
#include "rtl/DateUtils.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using rtl::String;
using rtl::TDateTime;

// Turns a UTF-16 literal into the library's string type; the text must end in a null character, as
// literals do.
String S(const char16_t* Text) {
    return QString::fromUtf16(Text);
}

// Pins the clock for one test.
class ClockScope {
public:
    explicit ClockScope(TDateTime Value) {
        rtl::SetClock([Value] { return Value; });
    }
    // An empty function brings back the system clock. An earlier injected clock is not remembered,
    // so an inner scope would end the outer one's effect too.
    ~ClockScope() { rtl::SetClock({}); }
};

// Pins the process time zone for one test (POSIX rules, so no zone database is needed).
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* Zone) {
        // The text is copied because the pointer from getenv may become invalid once setenv
        // changes the variable.
        if (const char* old = std::getenv("TZ")) FOld = old;
        setenv("TZ", Zone, 1);
        // Makes the C library take up the new value of TZ; the destructor does the same after
        // restoring it.
        tzset();
    }
    // A variable that was not set is removed again. Setting it to an empty text would leave a
    // different environment behind.
    ~TimeZoneScope() {
        if (FOld)
            setenv("TZ", FOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> FOld;
};

const rtl::TFormatSettings& English() {
    static const rtl::TFormatSettings f = rtl::TFormatSettings::Invariant();
    return f;
}

// Changes only the fields that matter for these tests. The "/" in the format stands for the date
// separator, so 5 March 2024 is written 05.03.2024.
rtl::TFormatSettings German() {
    rtl::TFormatSettings f = rtl::TFormatSettings::Invariant();
    f.DateSeparator = u'.';
    f.ShortDateFormat = S(u"dd/mm/yyyy");
    f.DecimalSeparator = u',';
    return f;
}

// ---- encoding -----------------------------------------------------------------------------------------

TEST(EncodeDate, CountsDaysFrom1899_12_30) {
    EXPECT_EQ(rtl::EncodeDate(1899, 12, 30), 0);
    // 31 December 1899 is day 1, so the first day of 1900 is day 2.
    EXPECT_EQ(rtl::EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(rtl::EncodeDate(1970, 1, 1), rtl::UnixDateDelta);
    EXPECT_EQ(rtl::EncodeDate(2000, 2, 29), 36585);
    EXPECT_EQ(rtl::EncodeDate(1899, 12, 29), -1);
    EXPECT_EQ(rtl::EncodeDate(1, 1, 1), -693593);
    EXPECT_DOUBLE_EQ(rtl::EncodeTime(18, 0, 0, 0), 0.75);
    TDateTime dt = 0;
    // The whole part is the day 36585, and 18 of 24 hours make the fraction 0.75.
    ASSERT_TRUE(rtl::TryEncodeDateTime(2000, 2, 29, 18, 0, 0, 0, dt));
    EXPECT_DOUBLE_EQ(dt, 36585.75);
}

TEST(EncodeDate, RejectsDaysThatDoNotExist) {
    TDateTime d = 123;
    EXPECT_FALSE(rtl::TryEncodeDate(2023, 2, 29, d));
    EXPECT_FALSE(rtl::TryEncodeDate(1900, 2, 29, d)); // century, not a leap year
    EXPECT_TRUE(rtl::TryEncodeDate(2000, 2, 29, d));  // 400-year rule
    EXPECT_FALSE(rtl::TryEncodeDate(2024, 4, 31, d));
    EXPECT_FALSE(rtl::TryEncodeDate(0, 1, 1, d));
    EXPECT_FALSE(rtl::TryEncodeDate(10000, 1, 1, d));
    EXPECT_FALSE(rtl::TryEncodeDate(2024, 13, 1, d));
    EXPECT_FALSE(rtl::TryEncodeTime(24, 0, 0, 0, d));
    EXPECT_FALSE(rtl::TryEncodeTime(0, 0, 60, 0, d));
    EXPECT_FALSE(rtl::TryEncodeDateTime(2023, 2, 29, 0, 0, 0, 0, d));
    EXPECT_FALSE(rtl::TryEncodeDateTime(2024, 2, 29, 24, 0, 0, 0, d));
    // A month outside 1 to 12 gives 0 days instead of an error.
    EXPECT_EQ(rtl::DaysInAMonth(2024, 0), 0);
    EXPECT_EQ(rtl::DaysInAMonth(2024, 13), 0);
    // The Encode functions raise an error where their Try counterparts return false.
    EXPECT_THROW(rtl::EncodeDate(2023, 2, 29), rtl::EConvertError);
    EXPECT_THROW(rtl::EncodeTime(0, 0, 0, 1000), rtl::EConvertError);
}

TEST(EncodeDate, RoundTripsEveryDayOfSelectedYears) {
    // Covers both ends of the year range, the years around day zero, leap centuries (1600, 2000)
    // and ordinary ones (1900, 2100).
    for (int year : {1, 1600, 1899, 1900, 1970, 2000, 2023, 2024, 2100, 9999}) {
        // Starts one day before 1 January so that the first comparison below holds; after that
        // each day must be exactly one more than the one before.
        TDateTime previous = rtl::EncodeDate(year, 1, 1) - 1;
        for (int month = 1; month <= 12; ++month) {
            ASSERT_EQ(rtl::DaysInAMonth(year, month),
                      month == 2 ? (rtl::IsLeapYear(year) ? 29 : 28)
                                 : (month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31));
            for (int day = 1; day <= rtl::DaysInAMonth(year, month); ++day) {
                const TDateTime d = rtl::EncodeDateTime(year, month, day, 13, 45, 30, 250);
                int y, m, dd, h, n, s, z;
                rtl::DecodeDateTime(d, y, m, dd, h, n, s, z);
                ASSERT_EQ((std::vector<int>{y, m, dd, h, n, s, z}),
                          (std::vector<int>{year, month, day, 13, 45, 30, 250}))
                    << year << "-" << month << "-" << day;
                // The date part must be cut towards zero for this to hold before 1899-12-30: -1.25
                // belongs to day -1, not -2.
                ASSERT_EQ(rtl::DateOf(d), previous + 1); // consecutive days, across month ends
                previous = rtl::DateOf(d);
            }
        }
    }
}

TEST(EncodeDate, AgreesWithQtsGregorianCalendar) {
    // Qt counts Julian days, so the Julian number of day zero is subtracted to bring both onto the
    // same scale.
    const qint64 zero = QDate(1899, 12, 30).toJulianDay();
    // Steps of 37 years meet changing positions in the leap-year cycle, and the months tried are
    // 1, 6 and 11, each with its last day.
    for (int year = 1; year <= 9999; year += 37) {
        for (int month = 1; month <= 12; month += 5) {
            const int day = rtl::DaysInAMonth(year, month);
            ASSERT_EQ(day, QDate(year, month, 1).daysInMonth());
            ASSERT_EQ(rtl::EncodeDate(year, month, day), double(QDate(year, month, day).toJulianDay() - zero))
                << year << "-" << month;
        }
    }
}

TEST(DecodeDate, ReadsDatesBefore1899AsTheClassLibraryDoes) {
    // -1.25 is 1899-12-29 06:00: the day counts back, the fraction is the time.
    int y, m, d, h, n, s, z;
    rtl::DecodeDateTime(-1.25, y, m, d, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{1899, 12, 29, 6}));
    // For a negative day the time is subtracted: day -1 with 0.25 for six o'clock gives -1.25, not
    // -0.75.
    EXPECT_DOUBLE_EQ(rtl::EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

TEST(DecodeTime, RoundsToTheMillisecond) {
    int h, n, s, z;
    rtl::DecodeTime(rtl::EncodeTime(23, 59, 59, 999), h, n, s, z);
    EXPECT_EQ((std::vector<int>{h, n, s, z}), (std::vector<int>{23, 59, 59, 999}));
    int y, m, d;
    // The value lies about 0.0009 milliseconds before midnight, so rounding carries it into 29
    // February of a leap year.
    rtl::DecodeDateTime(rtl::EncodeDate(2024, 2, 28) + 0.99999999999, y, m, d, h, n, s,
                        z); // rounds into the next day
    EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{2024, 2, 29, 0}));
}

TEST(DayOfWeek, CountsFromSunday) {
    EXPECT_EQ(rtl::DayOfWeek(rtl::EncodeDate(2024, 1, 7)), 1); // Sunday
    EXPECT_EQ(rtl::DayOfWeek(rtl::EncodeDate(2024, 1, 1)), 2); // Monday
    EXPECT_EQ(rtl::DayOfWeek(0), 7);                           // 1899-12-30, a Saturday
    // The day number is negative here, so the remainder has to be brought back into 1 to 7.
    EXPECT_EQ(rtl::DayOfWeek(rtl::EncodeDate(1601, 1, 1)), 2);
    // This count starts on Monday, so the same Sunday that is 1 for DayOfWeek is 7 here.
    EXPECT_EQ(rtl::DayOfTheWeek(rtl::EncodeDate(2024, 1, 7)), 7);
    EXPECT_EQ(rtl::DayOfTheWeek(rtl::EncodeDate(2024, 1, 1)), 1);
}

// ---- arithmetic ---------------------------------------------------------------------------------------

struct IncMonthCase {
    // A start date, the months to add, and the expected year, month and day.
    int y, m, d, months, ey, em, ed;
};

class IncMonthTable : public ::testing::TestWithParam<IncMonthCase> {};

TEST_P(IncMonthTable, KeepsTheDayOrTakesTheLastDay) {
    const auto& c = GetParam();
    // A time of day is included because moving the month must leave it as it is.
    const TDateTime r = rtl::IncMonth(rtl::EncodeDateTime(c.y, c.m, c.d, 10, 30, 0, 0), c.months);
    int y, m, d, h, n, s, z;
    rtl::DecodeDateTime(r, y, m, d, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n}), (std::vector<int>{c.ey, c.em, c.ed, 10, 30}));
}

// 31 January plus one month ends on the 29th or 28th of February, depending on the year. The step
// of -3588 months is 299 years back, from 1899 to 1600.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncMonthTable,
    ::testing::Values(IncMonthCase{2024, 1, 31, 1, 2024, 2, 29}, IncMonthCase{2023, 1, 31, 1, 2023, 2, 28},
                      IncMonthCase{2024, 3, 31, -1, 2024, 2, 29}, IncMonthCase{2024, 12, 15, 1, 2025, 1, 15},
                      IncMonthCase{2024, 1, 15, -1, 2023, 12, 15}, IncMonthCase{2024, 2, 29, 12, 2025, 2, 28},
                      IncMonthCase{1899, 12, 30, -3588, 1600, 12, 30}, // across the zero date
                      IncMonthCase{2000, 5, 31, 0, 2000, 5, 31}));

TEST(IncTime, MovesForwardAcrossTheZeroDate) {
    // Plain arithmetic on the double would go the wrong way before 1899-12-30; these count milliseconds.
    const TDateTime before = rtl::EncodeDateTime(1899, 12, 29, 18, 0, 0, 0);
    int y, m, d, h, n, s, z;
    // The start is stored as -1.75. Adding 0.5 directly would give -1.25, which reads as 06:00 on
    // the 29th, earlier than the start.
    rtl::DecodeDateTime(rtl::IncHour(before, 12), y, m, d, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{1899, 12, 30, 6}));
    rtl::DecodeDateTime(rtl::IncHour(rtl::EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), -12), y, m, d, h, n, s,
                        z);
    EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{1899, 12, 29, 18}));
    rtl::DecodeDateTime(rtl::IncMilliSecond(rtl::EncodeDate(1601, 1, 1), 1500), y, m, d, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, s, z}), (std::vector<int>{1601, 1, 1, 1, 500}));
    EXPECT_DOUBLE_EQ(rtl::IncDay(rtl::EncodeDate(2024, 2, 28), 2), rtl::EncodeDate(2024, 3, 1));
    // The later time is given first and the result is still positive.
    EXPECT_EQ(rtl::SecondsBetween(rtl::EncodeTime(1, 0, 0, 0), rtl::EncodeTime(0, 59, 0, 0)), 60);
    // So many hours do not fit into 64 bits as milliseconds, and the call must raise an error.
    EXPECT_THROW(rtl::IncHour(0, INT64_MAX / 2), rtl::EConvertError); // no silent wrap-around
    EXPECT_THROW(rtl::DecodeDate(1e300, y, m, d), rtl::EConvertError);
}

// ---- clock, Unix time, time zones --------------------------------------------------------------------

TEST(Clock, NowDateAndTimeReadTheInjectedClock) {
    const TDateTime at = rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    {
        ClockScope clock(at);
        EXPECT_DOUBLE_EQ(rtl::Now(), at);
        EXPECT_DOUBLE_EQ(rtl::Date(), rtl::EncodeDate(2024, 3, 5));
        // Compared with a tolerance of about 0.09 milliseconds, because splitting the fraction off
        // a day number above 45000 loses some of its last digits.
        EXPECT_NEAR(rtl::Time(), rtl::EncodeTime(14, 7, 9, 45), 1e-9);
    }
    EXPECT_GT(rtl::Now(), rtl::EncodeDate(2024, 1, 1)); // the system clock again
}

TEST(UnixTime, ConvertsBothWays) {
    EXPECT_EQ(rtl::DateTimeToUnix(rtl::EncodeDate(1970, 1, 1)), 0);
    EXPECT_EQ(rtl::DateTimeToUnix(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)), 1709647629);
    // One second before the epoch must be -1; seconds before 1970 count down from zero.
    EXPECT_EQ(rtl::DateTimeToUnix(rtl::EncodeDateTime(1969, 12, 31, 23, 59, 59, 0)), -1);
    EXPECT_DOUBLE_EQ(rtl::UnixToDateTime(86400), rtl::EncodeDate(1970, 1, 2));
    EXPECT_EQ(rtl::DateTimeToUnix(rtl::UnixToDateTime(-11644473600)), -11644473600); // 1601-01-01
}

TEST(TimeZone, LocalAndUtcFollowTheZoneRules) {
    // In the POSIX form the sign counts west of Greenwich, so "CET-1" is one hour ahead of UTC.
    // Summer time runs from the last Sunday of March to the last Sunday of October, when it ends
    // at 3:00.
    TimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const TDateTime winterUtc = rtl::EncodeDateTime(2024, 1, 15, 12, 0, 0, 0);
    const TDateTime summerUtc = rtl::EncodeDateTime(2024, 7, 15, 12, 0, 0, 0);
    EXPECT_EQ(rtl::LocalUtcOffsetMinutes(winterUtc), 60);
    EXPECT_EQ(rtl::LocalUtcOffsetMinutes(summerUtc), 120);
    EXPECT_DOUBLE_EQ(rtl::UTCToLocal(summerUtc), rtl::EncodeDateTime(2024, 7, 15, 14, 0, 0, 0));
    // The offset is taken off in full while the half second is kept.
    EXPECT_NEAR(rtl::LocalToUTC(rtl::EncodeDateTime(2024, 1, 15, 13, 0, 0, 500)),
                rtl::EncodeDateTime(2024, 1, 15, 12, 0, 0, 500), 1e-9);
}

TEST(FileDate, IsUnixTimeWithEvenSeconds) {
    // With local time equal to UTC, the file date can be compared directly with Unix time.
    TimeZoneScope zone("UTC0");
    const TDateTime local = rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 700);
    const int64_t fileDate = rtl::DateTimeToFileDate(local);
    // 14:07:09.700 is second 1709647629. The fraction is dropped and the odd second goes down to
    // the even one, so reading it back gives 14:07:08.
    EXPECT_EQ(fileDate, 1709647628);
    EXPECT_DOUBLE_EQ(rtl::FileDateToDateTime(fileDate), rtl::EncodeDateTime(2024, 3, 5, 14, 7, 8, 0));
}

// ---- formatting -----------------------------------------------------------------------------------------

struct FormatDateCase {
    const char16_t* format;
    const char16_t* expected;
};

class FormatDateTimeTable : public ::testing::TestWithParam<FormatDateCase> {};

TEST_P(FormatDateTimeTable, RendersEveryLetter) {
    const TDateTime at = rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    EXPECT_EQ(rtl::FormatDateTime(S(GetParam().format), at, English()), S(GetParam().expected))
        << QString::fromUtf16(GetParam().format).toStdString();
}

// Letters work in either case and quoted text is copied as it is. Before an am/pm mark the hour
// runs on the twelve-hour clock, so 14 becomes 2. An empty format gives the same as "c", the short
// date with the time.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDateTimeTable,
    ::testing::Values(FormatDateCase{u"yyyy-mm-dd hh:nn:ss.zzz", u"2024-03-05 14:07:09.045"},
                      FormatDateCase{u"d/m/yy", u"5/3/24"}, FormatDateCase{u"YYYY/MM/DD", u"2024/03/05"},
                      FormatDateCase{u"mmm mmmm ddd dddd", u"Mar March Tue Tuesday"},
                      FormatDateCase{u"hh:mm", u"14:07"}, // m right after h is the minute
                      FormatDateCase{u"h:m:s z", u"14:7:9 45"}, FormatDateCase{u"h:nn am/pm", u"2:07 pm"},
                      FormatDateCase{u"hh:nn AM/PM", u"02:07 PM"}, FormatDateCase{u"h a/p", u"2 p"},
                      FormatDateCase{u"h ampm", u"2 PM"},
                      FormatDateCase{u"'Today is' dddd", u"Today is Tuesday"},
                      FormatDateCase{u"\"y\" yyyy", u"y 2024"}, FormatDateCase{u"ddddd", u"03/05/2024"},
                      FormatDateCase{u"c", u"03/05/2024 14:07:09"},
                      FormatDateCase{u"t|tt", u"14:07|14:07:09"},
                      FormatDateCase{u"", u"03/05/2024 14:07:09"}));

TEST(FormatDateTime, UsesTheSettingsSeparatorsAndNames) {
    const TDateTime at = rtl::EncodeDateTime(2024, 3, 5, 0, 0, 0, 0);
    EXPECT_EQ(rtl::FormatDateTime(S(u"dd/mm/yyyy"), at, German()), S(u"05.03.2024"));
    // Midnight is hour 12 on the twelve-hour clock, not 0.
    EXPECT_EQ(rtl::FormatDateTime(S(u"h:nn am/pm"), at, English()), S(u"12:00 am"));
    EXPECT_EQ(rtl::FormatDateTime(S(u"yyyy-mm-dd"), rtl::EncodeDate(1601, 1, 1), English()),
              S(u"1601-01-01"));
}

TEST(DateTimeToStr, LeavesOutTheTimeAtExactlyMidnight) {
    EXPECT_EQ(rtl::DateTimeToStr(rtl::EncodeDate(2024, 3, 5), English()), S(u"03/05/2024"));
    // One second past midnight is enough to bring the time back into the text.
    EXPECT_EQ(rtl::DateTimeToStr(rtl::EncodeDateTime(2024, 3, 5, 0, 0, 1, 0), English()),
              S(u"03/05/2024 00:00:01"));
    EXPECT_EQ(rtl::DateToStr(rtl::EncodeDate(2024, 3, 5), German()), S(u"05.03.2024"));
    EXPECT_EQ(rtl::TimeToStr(rtl::EncodeTime(9, 5, 3, 0), English()), S(u"09:05:03"));
}

// ---- parsing ---------------------------------------------------------------------------------------------

struct ParseCase {
    const char16_t* text;
    bool german;
    // No value means that the text must be refused.
    std::optional<TDateTime> expected;
};

class StrToDateTimeTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrToDateTimeTable, ReadsDatesInShortDateOrder) {
    // A text without a year takes the current one, and two-digit years are placed by it, so the
    // results would change with the real clock.
    ClockScope clock(rtl::EncodeDate(2024, 6, 1));
    const auto& c = GetParam();
    TDateTime value = -7;
    EXPECT_EQ(rtl::TryStrToDateTime(S(c.text), value, c.german ? German() : English()),
              c.expected.has_value())
        << QString::fromUtf16(c.text).toStdString();
    if (c.expected) {
        // The value is checked only for accepted texts; for refused ones this test looks at the
        // return value alone.
        EXPECT_NEAR(value, *c.expected, 1e-9) << QString::fromUtf16(c.text).toStdString();
    }
}

// With the clock in 2024 the two-digit years 24 and 80 become 2024 and 1980, since 2080 would be
// more than 50 years ahead. The digits after the seconds are a decimal fraction, so ".5" means 500
// milliseconds. A lone number, trailing text, and 13 with PM are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToDateTimeTable,
    ::testing::Values(ParseCase{u"03/05/2024", false, rtl::EncodeDate(2024, 3, 5)},
                      ParseCase{u"05.03.2024", true, rtl::EncodeDate(2024, 3, 5)},
                      ParseCase{u"5.3.2024 14:07:09", true, rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)},
                      ParseCase{u"3/5/2024 2:07 PM", false, rtl::EncodeDateTime(2024, 3, 5, 14, 7, 0, 0)},
                      ParseCase{u"3/5/2024 12:00:00 am", false, rtl::EncodeDate(2024, 3, 5)},
                      ParseCase{u"3/5/2024 10:00:00.5", false,
                                rtl::EncodeDateTime(2024, 3, 5, 10, 0, 0, 500)},
                      ParseCase{u"3/5", false, rtl::EncodeDate(2024, 3, 5)}, // this year
                      ParseCase{u"3/5/24", false, rtl::EncodeDate(2024, 3, 5)},
                      ParseCase{u"3/5/80", false, rtl::EncodeDate(1980, 3, 5)}, // 50-year window
                      ParseCase{u"14:07", false, rtl::EncodeTime(14, 7, 0, 0)},
                      ParseCase{u"31.02.2024", true, std::nullopt},
                      ParseCase{u"03/05/2024 25:00", false, std::nullopt},
                      ParseCase{u"3/5/2024 10:00:00.1234", false, std::nullopt}, // past the millisecond
                      ParseCase{u"13:00 PM", false, std::nullopt}, ParseCase{u"2024", false, std::nullopt},
                      ParseCase{u"", false, std::nullopt}, ParseCase{u"03/05/2024 x", false, std::nullopt}));

TEST(StrToDate, RaisesConvertErrorWithTheText) {
    try {
        rtl::StrToDate(S(u"31.02.2024"), German());
        // Reached only if StrToDate returns without raising an error.
        FAIL() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), S(u"'31.02.2024' is not a valid date"));
    }
    EXPECT_THROW(rtl::StrToDateTime(S(u"x"), English()), rtl::EConvertError);
    // The Def variant returns the given default for a text it cannot read.
    EXPECT_DOUBLE_EQ(rtl::StrToDateTimeDef(S(u"x"), 0), 0);
}

TEST(StrToTime, ReadsATimeAloneAndNothingElse) {
    TDateTime t = -7;
    EXPECT_TRUE(rtl::TryStrToTime(S(u"18:00"), t, English()));
    EXPECT_DOUBLE_EQ(t, 0.75);
    for (const char16_t* bad : {u"x", u"18", u"18:00 x", u"03/05/2024"}) {
        // Set again for each text, so the last check proves that a failed call leaves the output
        // variable alone.
        t = -7;
        EXPECT_FALSE(rtl::TryStrToTime(S(bad), t, English())) << QString::fromUtf16(bad).toStdString();
        EXPECT_EQ(t, -7);
    }
}

TEST(StrToDateTime, ReadsBackWhatDateTimeToStrWrote) {
    // The written text has no milliseconds, so the samples have none either. They include a plain
    // midnight, written as a date only, and a time in 1800, where the day number is negative.
    for (const TDateTime at : {rtl::EncodeDateTime(2024, 12, 31, 23, 59, 59, 0), rtl::EncodeDate(1999, 1, 1),
                               rtl::EncodeDateTime(1800, 6, 15, 6, 30, 0, 0)}) {
        for (const auto& settings : {English(), German()})
            EXPECT_NEAR(rtl::StrToDateTime(rtl::DateTimeToStr(at, settings), settings), at, 1e-9);
    }
}

} // namespace
