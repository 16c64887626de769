#pragma once
// Date and time values of the design document (CreatedAt, ModifiedAt, AnalyzedAt).
//
// A DateTime is an instant plus the kind of text it came from, so that a value
// read from a project file is written back in the same form:
//   Local        written with the local UTC offset, e.g. 2025-03-01T14:05:09.1234567+01:00
//   Utc          written with Z,                    e.g. 2025-03-01T13:05:09Z
//   Unspecified  written without offset,            e.g. 2025-03-01T14:05:09
// For Local and Utc, `Time` is the true instant. For Unspecified, `Time` holds the
// wall-clock fields as if they were UTC (there is no zone to convert with).
// Precision is 100 ns; the fraction is written with up to seven digits, trailing
// zeros dropped (none at all for whole seconds).
#include <chrono>
#include <compare>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Kelmora::Models {

enum class DateTimeKind : int { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
    using Clock = std::chrono::system_clock;
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;  // 100 ns
    using TimePoint = std::chrono::time_point<Clock, Ticks>;

    TimePoint Time{};
    DateTimeKind Kind = DateTimeKind::Unspecified;

    // The current time as a local value.
    static DateTime Now();
    static DateTime UtcNow();

    // ISO-8601 round-trip text as described above.
    std::string ToIsoString() const;

    // Accepts a date (YYYY-MM-DD), or a date and time (T or a blank between them)
    // with optional seconds and fraction, followed by nothing (Unspecified), Z (Utc)
    // or an offset +hh:mm / -hh:mm / +hhmm (read as Local). Nothing for other text.
    static std::optional<DateTime> Parse(std::string_view text);

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// JSON as the ISO text (found by argument-dependent lookup, for any nlohmann json
// type). Reading text that does not parse throws std::invalid_argument.
template <class BasicJsonType>
void to_json(BasicJsonType& j, const DateTime& d) {
    j = d.ToIsoString();
}
template <class BasicJsonType>
void from_json(const BasicJsonType& j, DateTime& d) {
    auto parsed = DateTime::Parse(j.template get<std::string>());
    if (!parsed) throw std::invalid_argument("not an ISO-8601 date and time");
    d = *parsed;
}

}  // namespace Kelmora::Models
