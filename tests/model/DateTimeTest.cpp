#include "model/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace Kelmora::Models;

namespace {

// Runs the body with TZ set to a fixed zone, restoring the previous zone.
class FixedZone {
public:
    explicit FixedZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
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
    EXPECT_EQ(longFraction->ToIsoString(), "2024-02-29T10:30:00.1234567Z");
}

TEST(DateTime, RefusesMalformedText) {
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
