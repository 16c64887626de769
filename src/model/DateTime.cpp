/*
 * Turns a count of 100 ns ticks into ISO-8601 text and back. Writing splits the ticks into whole
 * seconds and a fraction, adds the local offset for a Local value, clamps the result and breaks it
 * into calendar fields. Reading moves one cursor through the text and subtracts the offset to
 * reach the instant. The offset read is not kept, so a Local value is written with this machine's
 * offset for that instant.
 */
#include "model/DateTime.h"

#include <cstdio>
#include <ctime>

namespace Kelmora::Models {

namespace {

using std::chrono::floor;
using Seconds = std::chrono::seconds;

constexpr int64_t TicksPerSecond = 10'000'000;

// The written fields span years 1 to 9999, the range Parse reads.
constexpr int64_t FirstWritableSecond =
    std::chrono::sys_days(std::chrono::year(1) / 1 / 1).time_since_epoch().count() * int64_t{86400};
constexpr int64_t LastWritableSecond =
    std::chrono::sys_days(std::chrono::year(9999) / 12 / 31).time_since_epoch().count() * int64_t{86400} + 86399;

// Offset of local time from UTC at an instant, in seconds.
long LocalOffsetSeconds(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // A failed conversion counts as offset 0, which a Local value then shows as +00:00.
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_gmtoff;
}

struct Fields {
    int Year, Month, Day, Hour, Minute, Second;
};

// Rounding down, not toward zero, keeps the time of day non-negative before 1970: second -1
// becomes day -1 at 23:59:59.
Fields FieldsOf(int64_t secondsAsUtc) {
    auto tp = std::chrono::sys_seconds(Seconds(secondsAsUtc));
    auto days = floor<std::chrono::days>(tp);
    std::chrono::year_month_day ymd(days);
    std::chrono::hh_mm_ss<Seconds> hms(tp - days);
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
}

// Reads exactly count ASCII digits at pos, with no sign or blank; on failure, running past the end
// included, out keeps its old value.
bool Digits(std::string_view s, size_t pos, size_t count, int& out) {
    if (pos + count > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

// The clock may tick finer than 100 ns, so the time is rounded down to a whole tick; Now and
// UtcNow differ only in the kind.
DateTime DateTime::Now() { return {floor<Ticks>(Clock::now()), DateTimeKind::Local}; }

DateTime DateTime::UtcNow() { return {floor<Ticks>(Clock::now()), DateTimeKind::Utc}; }

std::string DateTime::ToIsoString() const {
    int64_t ticks = Time.time_since_epoch().count();
    int64_t secs = ticks / TicksPerSecond;
    int64_t frac = ticks % TicksPerSecond;
    // Division rounds toward zero, so an instant before 1970 can leave a negative fraction; one
    // second is borrowed. Tick -1 becomes second -1 with fraction 9999999.
    if (frac < 0) {
        frac += TicksPerSecond;
        secs -= 1;
    }
    long offset = Kind == DateTimeKind::Local ? LocalOffsetSeconds(secs) : 0;
    // An offset can carry an instant read from year 1 or 9999 into year 0 or
    // 10000, and a value made in code may lie anywhere: the fields written are
    // held to the readable range, so every text written reads back.
    int64_t fieldSeconds = secs + offset;
    if (fieldSeconds < FirstWritableSecond) {
        fieldSeconds = FirstWritableSecond;
        frac = 0;
    } else if (fieldSeconds > LastWritableSecond) {
        fieldSeconds = LastWritableSecond;
        frac = TicksPerSecond - 1;
    }
    Fields f = FieldsOf(fieldSeconds);

    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", f.Year, f.Month, f.Day, f.Hour,
                          f.Minute, f.Second);
    std::string out(buf, static_cast<size_t>(n));
    // A non-zero fraction has a non-zero digit, which stops the trimming before the point: 5000000
    // gives .5000000, then .5.
    if (frac != 0) {
        char fb[16];
        std::snprintf(fb, sizeof fb, ".%07lld", static_cast<long long>(frac));
        std::string fs(fb);
        while (fs.back() == '0') fs.pop_back();
        out += fs;
    }
    if (Kind == DateTimeKind::Utc) {
        out += 'Z';
    } else if (Kind == DateTimeKind::Local) {
        long a = offset < 0 ? -offset : offset;
        std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", offset < 0 ? '-' : '+', a / 3600, (a / 60) % 60);
        out += buf;
    }
    return out;
}

std::optional<DateTime> DateTime::Parse(std::string_view s) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
        !Digits(s, 8, 2, d))
        return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                    std::chrono::day(static_cast<unsigned>(d))};
    // ok() refuses days the month lacks, such as 02-30; year 0 is valid to chrono and needs its
    // own test.
    if (y < 1 || !ymd.ok()) return std::nullopt;

    size_t pos = 10;
    int64_t fracTicks = 0;
    if (pos < s.size() && (s[pos] == 'T' || s[pos] == 't' || s[pos] == ' ')) {
        ++pos;
        if (!Digits(s, pos, 2, h) || pos + 2 >= s.size() || s[pos + 2] != ':' || !Digits(s, pos + 3, 2, mi))
            return std::nullopt;
        pos += 5;
        if (pos < s.size() && s[pos] == ':') {
            if (!Digits(s, pos + 1, 2, sec)) return std::nullopt;
            pos += 3;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                size_t start = pos;
                // The first digit is worth 1000000 ticks, so .25 gives 2500000; after the seventh
                // digit integer division has brought the scale to 0.
                int64_t scale = TicksPerSecond / 10;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    fracTicks += (s[pos] - '0') * scale;  // digits past the seventh are dropped
                    scale /= 10;
                    ++pos;
                }
                if (pos == start) return std::nullopt;
            }
        }
        if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
    }

    DateTimeKind kind = DateTimeKind::Unspecified;
    long offset = 0;
    if (pos < s.size()) {
        char c = s[pos];
        if (c == 'Z' || c == 'z') {
            kind = DateTimeKind::Utc;
            ++pos;
        } else if (c == '+' || c == '-') {
            int oh = 0, om = 0;
            if (!Digits(s, pos + 1, 2, oh)) return std::nullopt;
            size_t p = pos + 3;
            // The colon is optional, and so are the minutes: +01, +0100 and +01:00 all give 3600.
            if (p < s.size() && s[p] == ':') ++p;
            if (p < s.size()) {
                if (!Digits(s, p, 2, om)) return std::nullopt;
                p += 2;
            }
            if (oh > 14 || om > 59) return std::nullopt;
            offset = (oh * 3600L + om * 60L) * (c == '-' ? -1 : 1);
            kind = DateTimeKind::Local;
            pos = p;
        }
    }
    // Anything left over, such as a trailing blank, refuses the whole text.
    if (pos != s.size()) return std::nullopt;

    int64_t days = std::chrono::sys_days(ymd).time_since_epoch().count();
    // Fields minus their offset give UTC: 14:05 at +01:00 becomes 13:05. Without a zone the offset
    // is 0, so the fields are stored as they stand.
    int64_t secs = days * 86400 + h * 3600 + mi * 60 + sec - offset;
    return DateTime{TimePoint(Ticks(secs * TicksPerSecond + fracTicks)), kind};
}

}  // namespace Kelmora::Models
