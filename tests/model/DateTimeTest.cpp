/*
 * Checks that date texts are read and written without loss, and that whatever is written can be
 * read again. Local times depend on the zone of the process, so tests that expect a certain offset
 * first set TZ through a guard object and must parse and write while it is alive. The later tests
 * cover short forms, refused text, the current time and the ends of the calendar, where results
 * are held to years 1 through 9999.
 */
#include "model/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

using namespace Kelmora::Models;

namespace {

// Runs the body with TZ set to a fixed zone, restoring the previous zone.
class FixedZone {
public:
    explicit FixedZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // The old text is copied before setenv runs, because the pointer from getenv may not stay
        // valid once the variable changes.
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        // Makes the C library take up the new TZ at once.
        tzset();
    }
    // A variable that was not set is removed again rather than set to empty text, since the two
    // can select different zones.
    ~FixedZone() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

}  // namespace

TEST(DateTime, RoundTripsEachKind) {
    // This zone is one hour ahead of UTC in winter and two in summer, so the March text with
    // +01:00 and the July text with +02:00 come back unchanged.
    FixedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const char* texts[] = {
        "2025-03-01T13:05:09Z",
        "2025-03-01T13:05:09.1234567Z",
        "2025-03-01T14:05:09.5+01:00",
        "2025-07-01T14:05:09+02:00",
        "2025-03-01T14:05:09",
        "0001-01-01T00:00:00",
        "9999-12-31T23:59:59.9999999Z",
    };
    for (const char* t : texts) {
        auto d = DateTime::Parse(t);
        ASSERT_TRUE(d.has_value()) << t;
        EXPECT_EQ(d->ToIsoString(), t);
        EXPECT_EQ(DateTime::Parse(d->ToIsoString()), d);
    }
}

TEST(DateTime, OffsetsAreReadAsLocalInstants) {
    FixedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    auto a = DateTime::Parse("2025-03-01T08:05:09-05:00");
    auto b = DateTime::Parse("2025-03-01T13:05:09Z");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Kind, DateTimeKind::Local);
    EXPECT_EQ(a->Time, b->Time);
    // 08:05:09 at -05:00 is 13:05:09 UTC, which is 14:05:09 in this zone. The offset that was read
    // is not kept; only the instant is.
    EXPECT_EQ(a->ToIsoString(), "2025-03-01T14:05:09+01:00");
    EXPECT_EQ(DateTime::Parse("2025-03-01T08:05:09-0500"), a);
}

TEST(DateTime, AcceptedShortForms) {
    auto date = DateTime::Parse("2024-02-29");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->Kind, DateTimeKind::Unspecified);
    EXPECT_EQ(date->ToIsoString(), "2024-02-29T00:00:00");
    auto noSeconds = DateTime::Parse("2024-02-29T10:30");
    ASSERT_TRUE(noSeconds);
    EXPECT_EQ(noSeconds->ToIsoString(), "2024-02-29T10:30:00");
    auto longFraction = DateTime::Parse("2024-02-29T10:30:00.123456789Z");
    ASSERT_TRUE(longFraction);
    // Seven fraction digits are kept and the rest is cut off, not rounded: rounding would have
    // ended in 8.
    EXPECT_EQ(longFraction->ToIsoString(), "2024-02-29T10:30:00.1234567Z");
}

TEST(DateTime, RefusesMalformedText) {
    // Among these are a leap day in a common year, a fraction point without digits, a sign without
    // an offset, a trailing space and the year 0.
    const char* bad[] = {"", "2024", "2023-02-29", "2024-13-01", "2024-01-01T25:00:00", "2024-01-01T10:61",
                         "2024-01-01T10:00:00.", "2024-01-01T10:00:00+", "2024-01-01T10:00:00Q",
                         "2024-01-01T10:00:00Z ", "abcd-ef-gh", "0000-01-01"};
    for (const char* t : bad) EXPECT_FALSE(DateTime::Parse(t).has_value()) << t;
}

TEST(DateTime, NowIsLocalAndRoundTrips) {
    DateTime now = DateTime::Now();
    EXPECT_EQ(now.Kind, DateTimeKind::Local);
    EXPECT_EQ(DateTime::Parse(now.ToIsoString()), now);
    DateTime utc = DateTime::UtcNow();
    EXPECT_EQ(utc.Kind, DateTimeKind::Utc);
    EXPECT_EQ(utc.ToIsoString().back(), 'Z');
}

TEST(DateTime, EveryWrittenTextReadsBack) {
    // An offset can carry an instant read from year 1 or 9999 out of the years
    // the reader takes; the text written is held to them, in any zone.
    struct Case { const char* zone; const char* text; const char* written; };
    // In EST5, 03:00 UTC on the first day of year 1 would be 22:00 on the day before, in year 0,
    // so the first moment of year 1 is written. In JST-9, 20:00 UTC on the last day of 9999 would
    // fall in year 10000 and is held to the last tick.
    const Case cases[] = {
        {"UTC0", "0001-01-01T00:00:00+01:00", "0001-01-01T00:00:00+00:00"},
        {"UTC0", "9999-12-31T23:30:00-01:00", "9999-12-31T23:59:59.9999999+00:00"},
        {"EST5", "0001-01-01T03:00:00+00:00", "0001-01-01T00:00:00-05:00"},
        {"EST5", "0001-01-01T06:00:00+01:00", "0001-01-01T00:00:00-05:00"},
        {"JST-9", "9999-12-31T20:00:00+00:00", "9999-12-31T23:59:59.9999999+09:00"},
        {"JST-9", "9999-12-31T14:59:59+00:00", "9999-12-31T23:59:59+09:00"},  // in range: the same instant
        {"UTC0", "0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        FixedZone zone(c.zone);
        auto d = DateTime::Parse(c.text);
        ASSERT_TRUE(d) << c.text;
        const std::string written = d->ToIsoString();
        EXPECT_EQ(written, c.written) << c.zone << " " << c.text;
        EXPECT_TRUE(DateTime::Parse(written)) << c.zone << " " << written;
    }
    // Values made in code, far outside the calendar, also write readable text.
    for (int64_t ticks : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), int64_t{0}}) {
        for (auto kind : {DateTimeKind::Utc, DateTimeKind::Local, DateTimeKind::Unspecified}) {
            // The extreme tick counts also test that shifting to local time near the integer
            // limits still ends in readable text.
            DateTime d{DateTime::TimePoint(DateTime::Ticks(ticks)), kind};
            EXPECT_TRUE(DateTime::Parse(d.ToIsoString())) << d.ToIsoString();
        }
    }
}
