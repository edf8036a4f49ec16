/*
 * Tests how Timestamp values are read, written, built from Unix time, shifted and compared.
 * from_str gives either a timestamp or a Validation error, whose message quotes the input and
 * names the first failure. The accepted and refused tables fix both the grammar and the order in
 * which values are checked. to_rfc3339 writes UTC with trailing fraction zeros dropped, and every
 * written form must read back equal. Times before year 0, which from_unix and
 * saturating_add_seconds can reach, are written as bare Unix seconds.
 */
#include <zedododor_avovodizi/time.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using orrincore_error::Validation;
using zedododor_avovodizi::time::Timestamp;

// Parses text that a case expects to be valid; on failure the test is marked failed and earliest()
// is returned so the case can go on. The streamed message calls error(), but it is only evaluated
// when the expectation fails, that is, when there is no value.
Timestamp read(std::string_view text) {
    const auto t = Timestamp::from_str(text);
    EXPECT_TRUE(t.has_value()) << text << ": " << t.error().message();
    return t.value_or(Timestamp::earliest());
}

// A case's name, which the test's name ends with.
constexpr auto case_name = [](const auto& info) { return info.param.name; };

struct GoodText {
    std::string name;
    std::string text;
    std::string written;
};

class ReadingAccepts : public testing::TestWithParam<GoodText> {};

TEST_P(ReadingAccepts, AndWritesBackWhatReadsAgain) {
    const auto& [name, text, written] = GetParam();
    const Timestamp t = read(text);
    EXPECT_EQ(t.to_rfc3339(), written);
    // The written form must read back to an equal timestamp, so writing loses nothing that reading
    // keeps.
    EXPECT_EQ(read(written), t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingAccepts,
    testing::Values(
        GoodText{"PositiveOffset", "2026-03-01T12:00:00+02:00", "2026-03-01T10:00:00Z"},
        GoodText{"LargestNegativeOffset", "2026-03-01T12:00:00-23:59", "2026-03-02T11:59:00Z"},
        GoodText{"LowerCaseTAndZ", "2026-03-01t12:00:00z", "2026-03-01T12:00:00Z"},
        GoodText{"BlankSeparator", "2026-03-01 12:00:00Z", "2026-03-01T12:00:00Z"},
        GoodText{"AnySeparatorByte", "2026-03-01x12:00:00Z", "2026-03-01T12:00:00Z"},
        GoodText{"OneFractionDigit", "2026-03-01T12:00:00.5Z", "2026-03-01T12:00:00.5Z"},
        GoodText{"FiveFractionDigits", "2026-03-01T12:00:00.12345Z", "2026-03-01T12:00:00.12345Z"},
        GoodText{"OneNanosecond", "2026-03-01T12:00:00.000000001Z", "2026-03-01T12:00:00.000000001Z"},
        GoodText{"ZeroFraction", "2026-03-01T12:00:00.000Z", "2026-03-01T12:00:00Z"},
        // Digits after the ninth are dropped, never rounded.
        GoodText{"TenthDigitDropped", "2026-03-01T12:00:00.1234567891Z", "2026-03-01T12:00:00.123456789Z"},
        GoodText{"FourteenNinesNotRounded", "2026-03-01T12:00:00.99999999999999Z", "2026-03-01T12:00:00.999999999Z"},
        GoodText{"LeapDay", "2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
        GoodText{"LeapDayOfYearZero", "0000-02-29T00:00:00Z", "0000-02-29T00:00:00Z"},
        GoodText{"LeapDayOf2000", "2000-02-29T00:00:00Z", "2000-02-29T00:00:00Z"},
        GoodText{"HalfSecondBeforeTheEpoch", "1969-12-31T23:59:59.5Z", "1969-12-31T23:59:59.5Z"},
        // A leap second is the last nanosecond of a UTC month; its fraction is replaced.
        GoodText{"LeapSecondInDecember", "2016-12-31T23:59:60Z", "2016-12-31T23:59:59.999999999Z"},
        GoodText{"LeapSecondInJuneWithAFraction", "2016-06-30T23:59:60.25Z", "2016-06-30T23:59:59.999999999Z"},
        GoodText{"LeapSecondWithAnOffset", "2017-01-01T00:59:60+01:00", "2016-12-31T23:59:59.999999999Z"},
        // The ends of what can be read.
        GoodText{"Earliest", "0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
        GoodText{"EarliestWithAnOffset", "0000-01-01T01:00:00+01:00", "0000-01-01T00:00:00Z"},
        GoodText{"LatestLeapSecond", "9999-12-31T23:59:60Z", "9999-12-31T23:59:59.999999999Z"},
        GoodText{"Latest", "9999-12-31T23:59:59.999999999Z", "9999-12-31T23:59:59.999999999Z"},
        GoodText{"LatestWithMinusZeroOffset", "9999-12-31T23:59:59.999999999-00:00", "9999-12-31T23:59:59.999999999Z"}),
    case_name);

struct BadText {
    std::string name;
    std::string text;
    std::string reason;
};

class ReadingRefuses : public testing::TestWithParam<BadText> {};

TEST_P(ReadingRefuses, WithTheFirstFailure) {
    const auto& [name, text, reason] = GetParam();
    const auto t = Timestamp::from_str(text);
    // to_rfc3339 in the message runs only when the assertion fails, which is exactly when a value
    // was read.
    ASSERT_FALSE(t.has_value()) << t->to_rfc3339();
    ASSERT_TRUE(t.error().is<Validation>());
    // Every refusal is a Validation error whose message quotes the whole input and then gives the
    // reason for the first failure.
    EXPECT_EQ(t.error().message(), "validation failed: invalid RFC 3339 timestamp \"" + text + "\": " + reason);
}

// The message for a part of the grammar that could not be read where it was expected.
std::string parse(std::string_view component) {
    return "the '" + std::string(component) + "' component could not be parsed";
}
// The message for a part that was read but whose value is out of range.
std::string range(std::string_view component) { return std::string(component) + " was not in range"; }
const std::string kLiteral = "a character literal was not valid";
const std::string trailing_characters = "unexpected trailing characters; the end of input was expected";

// Missing or malformed digits or literals are parse failures, and month 00 and offset hour 24 fail
// here as well. Offset minute 60, by contrast, is already a range failure, and it wins over the
// trailing text after it.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ReadingRefuses,
    testing::Values(BadText{"Empty", "", parse("year")}, BadText{"NegativeYear", "-001-01-01T00:00:00Z", parse("year")},
                    BadText{"SignedYear", "+2026-03-01T12:00:00Z", parse("year")},
                    BadText{"ThreeDigitYear", "202-03-01T12:00:00Z", parse("year")},
                    // How a time before year 0 is written.
                    BadText{"UnixSecondsBeforeYearZero", "-62167221000", parse("year")},
                    BadText{"SlashesInTheDate", "2026/03/01T12:00:00Z", kLiteral},
                    BadText{"OneDigitMonth", "2026-3-01T12:00:00Z", parse("month")},
                    BadText{"MonthZero", "2026-00-01T12:00:00Z", parse("month")},
                    BadText{"OneDigitDay", "2026-03-1T12:00:00Z", parse("day")},
                    BadText{"DateOnly", "2026-03-01", parse("separator")},
                    BadText{"NoTime", "2026-03-01T", parse("hour")},
                    BadText{"HyphenInTheTime", "2026-03-01T12-00:00Z", kLiteral},
                    BadText{"OneDigitMinute", "2026-03-01T12:0:00Z", parse("minute")},
                    BadText{"NoSeconds", "2026-03-01T12:00", kLiteral},
                    BadText{"OneDigitSecond", "2026-03-01T12:00:0Z", parse("second")},
                    BadText{"EmptyFraction", "2026-03-01T12:00:00.Z", parse("subsecond")},
                    BadText{"NoOffset", "2026-03-01T12:00:00", parse("offset hour")},
                    BadText{"BlankBeforeTheOffset", "2026-03-01T12:00:00 +01:00", parse("offset hour")},
                    BadText{"OneDigitOffsetHour", "2026-03-01T12:00:00+1:00", parse("offset hour")},
                    BadText{"OffsetHour24", "2026-03-01T12:00:00+24:00", parse("offset hour")},
                    BadText{"OffsetWithoutAColon", "2026-03-01T12:00:00+0200", kLiteral},
                    BadText{"NoOffsetMinute", "2026-03-01T12:00:00+02:", parse("offset minute")},
                    BadText{"OffsetMinute60", "2026-03-01T12:00:00+02:60", range("offset minute")},
                    BadText{"OffsetMinute60ThenText", "2026-03-01T12:00:00+02:60x", range("offset minute")},
                    BadText{"TextAfterZ", "2026-03-01T12:00:00Zx", trailing_characters},
                    BadText{"BlankAfterTheOffset", "2026-03-01T12:00:00+02:00 ", trailing_characters}),
    case_name);

// Once the whole grammar is read, values are checked, month before hour. The leap second rule is
// applied in UTC after the offset: 23:59:60 at +01:00 is 22:59:60 UTC and is refused. 1900 is not
// a leap year, but 2000 is. An offset that moves a valid local time outside years 0 to 9999 gives
// a year failure. 23:59:60 at -00:01 is 00:00:60 UTC and fails on the second first.
INSTANTIATE_TEST_SUITE_P(Values, ReadingRefuses,
                         testing::Values(
                             // The grammar is read to its end before any value is checked.
                             BadText{"February30WithoutAnOffset", "2026-02-30T12:00:00", parse("offset hour")},
                             BadText{"Month13ThenText", "2026-13-01T12:00:00Zx", trailing_characters},
                             BadText{"Month13BeforeHour24", "2026-13-01T24:00:00Z", range("month")},
                             BadText{"February30", "2026-02-30T12:00:00Z", range("day")},
                             BadText{"February29OfACommonYear", "2023-02-29T00:00:00Z", range("day")},
                             BadText{"February29Of1900", "1900-02-29T00:00:00Z", range("day")},
                             BadText{"April31", "2026-04-31T00:00:00Z", range("day")},
                             BadText{"DayZero", "2026-03-00T12:00:00Z", range("day")},
                             BadText{"Hour24", "2026-03-01T24:00:00Z", range("hour")},
                             BadText{"Minute60", "2026-03-01T12:60:00Z", range("minute")},
                             BadText{"Second61", "2026-03-01T12:00:61Z", range("second")},
                             BadText{"LeapSecondBeforeTheMonthEnds", "2016-12-30T23:59:60Z", range("second")},
                             BadText{"LeapSecondBeforeTheLastMinute", "2016-12-31T23:58:60Z", range("second")},
                             // The leap second is judged in UTC, after the offset.
                             BadText{"LeapSecondAtTheLocalMonthEnd", "2016-12-31T23:59:60+01:00", range("second")},
                             // Outside what can be written and read back.
                             BadText{"HalfAnHourBeforeYearZero", "0000-01-01T00:30:00+01:00", "year was not in range"},
                             BadText{"LastNanosecondBeforeYearZero", "0000-01-01T00:59:59.999999999+01:00",
                                     "year was not in range"},
                             BadText{"HalfAnHourAfterYear9999", "9999-12-31T23:30:00-01:00", "year was not in range"},
                             BadText{"LeapSecondAfterYear9999", "9999-12-31T23:59:60-00:01", range("second")}),
                         case_name);

// Quotes, tabs and backslashes in the input are escaped inside the quoted text of the message.
TEST(ReadingMessage, QuotesTheInput) {
    const auto t = Timestamp::from_str("say \"x\"\t\\");
    ASSERT_FALSE(t.has_value());
    EXPECT_EQ(t.error().message(),
              "validation failed: invalid RFC 3339 timestamp \"say \\\"x\\\"\\t\\\\\": " + parse("year"));
}

TEST(Writing, KeepsFlooredUnixSecondsBeforeYearZero) {
    struct Case {
        std::int64_t seconds;
        std::uint32_t nanos;
        std::string written;
    };
    // Within years 0 to 9999 the text is RFC 3339 in UTC; outside them it is the Unix seconds
    // alone. For example, -62167221000 is 1800 seconds before -62167219200, the start of year 0,
    // so it is written as the bare number and any nanoseconds are not shown.
    for (const auto& [seconds, nanos, written] : {
             Case{0, 0, "1970-01-01T00:00:00Z"},
             Case{-1, 500'000'000, "1969-12-31T23:59:59.5Z"},
             Case{-62'167'219'200, 0, "0000-01-01T00:00:00Z"},
             Case{-62'167'221'000, 0, "-62167221000"},            // -0001-12-31T23:30:00Z
             Case{-62'167'219'201, 999'999'999, "-62167219201"},  // the nanoseconds dropped
             Case{Timestamp::earliest_unix_seconds, 0, "-377705116800"},
             Case{Timestamp::latest_unix_seconds, 999'999'999, "9999-12-31T23:59:59.999999999Z"},
         }) {
        const auto t = Timestamp::from_unix(seconds, nanos);
        ASSERT_TRUE(t.has_value()) << seconds;
        EXPECT_EQ(t->to_rfc3339(), written);
        EXPECT_EQ(t->to_rfc3339(), written);
    }
    // Seconds are floored and nanoseconds count forward, so half a second before the epoch is -1
    // seconds plus 500000000 nanoseconds.
    EXPECT_EQ(read("1969-12-31T23:59:59.5Z").unix_seconds(), -1);
    EXPECT_EQ(read("1969-12-31T23:59:59.5Z").nanos(), 500'000'000u);
    // debug_form wraps the RFC 3339 text in the type name.
    EXPECT_EQ(read("1970-01-31T00:00:00Z").debug_form(), "Timestamp(1970-01-31T00:00:00Z)");
}

TEST(FromUnix, RefusesWhatNoTimestampHolds) {
    // Nanoseconds must stay below one second, and seconds must lie within earliest_unix_seconds
    // and latest_unix_seconds inclusive; earliest() is the first of these with zero nanoseconds.
    EXPECT_FALSE(Timestamp::from_unix(0, 1'000'000'000).has_value());
    EXPECT_FALSE(Timestamp::from_unix(Timestamp::earliest_unix_seconds - 1, 0).has_value());
    EXPECT_FALSE(Timestamp::from_unix(Timestamp::latest_unix_seconds + 1, 0).has_value());
    EXPECT_EQ(Timestamp::from_unix(Timestamp::earliest_unix_seconds, 0), Timestamp::earliest());
}

TEST(SaturatingAddSeconds, MovesOrClampsByTheSign) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        Timestamp start;
        std::int64_t seconds;
        Timestamp expected;
    };
    // The seconds are added and the result is clamped to earliest() or latest(), even for the
    // int64 extremes, which must not overflow. Nanoseconds are kept unless the result is clamped.
    // Below year 0 nothing is clamped until earliest(), so 0000-01-01T00:00:00.25Z minus one
    // second is -62167219201 seconds plus 250000000 nanoseconds.
    for (const auto& [start, seconds, expected] : {
             Case{read("2026-03-01T12:00:00.5Z"), 0, read("2026-03-01T12:00:00.5Z")},
             Case{read("2024-02-28T12:00:00.5Z"), 86'400, read("2024-02-29T12:00:00.5Z")},
             Case{read("2024-02-28T12:00:00Z"), 100'000LL * 86'400, read("2297-12-13T12:00:00Z")},
             Case{read("1970-01-01T00:00:00Z"), -1, read("1969-12-31T23:59:59Z")},
             Case{read("2026-03-01T12:00:00Z"), kMax, Timestamp::latest()},
             Case{read("2026-03-01T12:00:00Z"), kMin, Timestamp::earliest()},
             Case{read("9999-12-31T23:59:58Z"), 1, read("9999-12-31T23:59:59Z")},
             // Past the end the result is the latest instant, nanoseconds included.
             Case{read("9999-12-31T23:59:59Z"), 1, Timestamp::latest()},
             Case{Timestamp::latest(), 0, Timestamp::latest()},
             Case{Timestamp::earliest(), 0, Timestamp::earliest()},
             Case{Timestamp::earliest(), -1, Timestamp::earliest()},
             Case{Timestamp::earliest(), kMax, Timestamp::latest()},
             Case{Timestamp::latest(), kMin, Timestamp::earliest()},
             Case{read("0000-01-01T00:00:00.25Z"), -1, *Timestamp::from_unix(-62'167'219'201, 250'000'000)},
         }) {
        EXPECT_EQ(start.saturating_add_seconds(seconds), expected) << start.to_rfc3339() << " + " << seconds;
    }
}

// is_before and is_after are strict and compare nanoseconds, so instants 1 ns apart are ordered,
// and an instant is neither before nor after itself.
TEST(Comparison, IsStrictAndCountsNanoseconds) {
    const Timestamp a = read("2026-03-01T12:00:00.000000001Z");
    const Timestamp b = read("2026-03-01T12:00:00.000000002Z");
    EXPECT_TRUE(a.is_before(b));
    EXPECT_FALSE(a.is_after(b));
    EXPECT_TRUE(b.is_after(a));
    EXPECT_FALSE(b.is_before(a));
    EXPECT_FALSE(a.is_before(a));
    EXPECT_FALSE(a.is_after(a));
}

// Relies on the system clock being set after 2024 and not stepping back between the two calls.
TEST(Now, ReadsTheWallClock) {
    const Timestamp now = Timestamp::now();
    EXPECT_TRUE(now.is_after(read("2024-01-01T00:00:00Z")));
    EXPECT_LE(now.nanos(), Timestamp::max_nanos);
    EXPECT_FALSE(now.is_after(Timestamp::now()));
}

}  // namespace
