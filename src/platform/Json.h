/*
 * Writing and reading both pick one branch per C++ type at compile time, so a type without a
 * branch fails to build instead of failing at run time. Optionals, vectors and records recurse
 * into their contents, which covers nested data. Records take part through KelmoraVisitRecord: the
 * writer and the reader each pass it a lambda and receive the name and value of every listed
 * member in turn. Writing appends to one string owned by the caller, while reading throws through
 * ThrowConversion at the first value that does not fit.
 */
#pragma once
// JSON for the script bridge: arguments are written straight into the message text (records keep
// their declared member order, byte arrays become Base64 or binary frames), results are read from nlohmann::json
// (records matched by member name ignoring case, missing members keep their defaults).
#include "model/Base64.h"
#include "model/JsonString.h"
#include "platform/CallAttachments.h"
#include "platform/Errors.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Kelmora::Platform {

using Json = nlohmann::json;

// Bytes that travel as one Base64 text, or as a binary frame when large (CallAttachments).
using Bytes = std::vector<std::uint8_t>;


// Appends text as a JSON string; invalid UTF-8 becomes U+FFFD.
using Kelmora::AppendJsonString;
// Shortest text that reads back as the same double; non-finite values become null.
void AppendJsonNumber(std::string& out, double v);

// Declares the members of a record for the bridge, in their declared order:
//   KELMORA_BRIDGE_RECORD(ContourPoint, x, y)
// Use it in the record's namespace, after the record.
#define KELMORA_BRIDGE_RECORD(Type, ...)                                                        \
    [[maybe_unused]] inline void KelmoraVisitRecord(Type& kelmoraRecord, auto&& kelmoraVisit) { \
        KELMORA_FOR_EACH(KELMORA_VISIT_FIELD_, __VA_ARGS__)                                     \
    }                                                                                           \
    [[maybe_unused]] inline void KelmoraVisitRecord(const Type& kelmoraRecord, auto&& kelmoraVisit) { \
        KELMORA_FOR_EACH(KELMORA_VISIT_FIELD_, __VA_ARGS__)                                     \
    }
// The C++ member name itself becomes the JSON key, so renaming a member changes what the page
// sees.
#define KELMORA_VISIT_FIELD_(name) kelmoraVisit(#name, kelmoraRecord.name);
#define KELMORA_PARENS_ ()
// Each level rescans its arguments four times, giving 4 x 4 x 4 x 4 = 256 innermost passes.
// FOR_EACH needs a further pass for each further member, so this bounds how many members a record
// can list.
#define KELMORA_EXPAND_(...) KELMORA_EXPAND4_(KELMORA_EXPAND4_(KELMORA_EXPAND4_(KELMORA_EXPAND4_(__VA_ARGS__))))
#define KELMORA_EXPAND4_(...) KELMORA_EXPAND3_(KELMORA_EXPAND3_(KELMORA_EXPAND3_(KELMORA_EXPAND3_(__VA_ARGS__))))
#define KELMORA_EXPAND3_(...) KELMORA_EXPAND2_(KELMORA_EXPAND2_(KELMORA_EXPAND2_(KELMORA_EXPAND2_(__VA_ARGS__))))
#define KELMORA_EXPAND2_(...) KELMORA_EXPAND1_(KELMORA_EXPAND1_(KELMORA_EXPAND1_(KELMORA_EXPAND1_(__VA_ARGS__))))
#define KELMORA_EXPAND1_(...) __VA_ARGS__
#define KELMORA_FOR_EACH(macro, ...) __VA_OPT__(KELMORA_EXPAND_(KELMORA_FOR_EACH_HELPER_(macro, __VA_ARGS__)))
// A macro cannot expand itself directly. The AGAIN name is therefore kept apart from its
// parentheses and only becomes a call on the next rescan. For (x, y) the first pass emits the
// visit of x and a pending call for y; the next emits y, and the empty __VA_OPT__ then ends the
// chain.
#define KELMORA_FOR_EACH_HELPER_(macro, a1, ...) \
    macro(a1) __VA_OPT__(KELMORA_FOR_EACH_AGAIN_ KELMORA_PARENS_(macro, __VA_ARGS__))
#define KELMORA_FOR_EACH_AGAIN_() KELMORA_FOR_EACH_HELPER_

// The unqualified call is resolved by argument-dependent lookup at instantiation, which is why the
// visitor has to live in the record's own namespace.
template <class T>
concept BridgeRecord = requires(T& r) { KelmoraVisitRecord(r, [](const char*, auto&) {}); };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Things with their own JSON form (object and element references) provide AppendJson(out, value).
template <class T>
concept HasOwnJson = requires(std::string& out, const T& v) { v.AppendJson(out); };

// Declared ahead of the implementation, because that calls it for the contents of optionals,
// pointers, vectors and records.
template <class T>
void AppendJson(std::string& out, const T& v);

namespace detail {
// The order of the branches matters, since the first match wins. bool is also an integral type and
// would otherwise print as 1 or 0, and byte vectors would otherwise be written as arrays of
// numbers by the general vector branch.
template <class T>
void AppendJsonImpl(std::string& out, const T& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, std::nullptr_t>) {
        out += "null";
    } else if constexpr (std::is_same_v<D, bool>) {
        out += v ? "true" : "false";
    } else if constexpr (std::is_same_v<D, std::vector<bool>>) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ',';
            out += v[i] ? "true" : "false";
        }
        out += ']';
    } else if constexpr (std::is_integral_v<D>) {
        out += std::to_string(v);
    } else if constexpr (std::is_floating_point_v<D>) {
        AppendJsonNumber(out, static_cast<double>(v));
    } else if constexpr (std::is_enum_v<D>) {
        // Enums travel as their numeric value, so renumbering the enumerators changes the
        // messages.
        out += std::to_string(static_cast<std::underlying_type_t<D>>(v));
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        AppendJsonString(out, std::string_view(v));
    } else if constexpr (std::is_same_v<D, Bytes> || std::is_same_v<D, std::vector<std::int8_t>>) {
        // Large arrays (downloads, saved files) go as a binary frame when the page takes one; the
        // page functions that take bytes read either form.
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(v.data()), v.size());
        // The first callback copies the bytes into the frame it is handed, the second writes them
        // as quoted Base64. AppendBytesOrText decides between the two forms.
        AppendBytesOrText(
            out, bytes.size(), [&](std::span<std::byte> frame) { std::memcpy(frame.data(), bytes.data(), frame.size()); },
            [&] {
                out += '"';
                Kelmora::AppendBase64(out, bytes);
                out += '"';
            });
    } else if constexpr (std::is_same_v<D, std::span<const std::uint8_t>>) {
        // Unlike the byte vectors above, a span is written as Base64 text whatever its size.
        out += '"';
        Kelmora::AppendBase64(out, v);
        out += '"';
    } else if constexpr (std::is_same_v<D, Json> || std::is_same_v<D, nlohmann::ordered_json>) {
        // The replace handler keeps dump from throwing on invalid UTF-8; the indent of -1 gives
        // compact output on one line.
        out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else if constexpr (HasOwnJson<D>) {
        v.AppendJson(out);
    } else if constexpr (IsOptional<D>::value) {
        if (v) AppendJson(out, *v);
        else out += "null";
    } else if constexpr (requires { v.get(); *v; }) { // smart pointers: null or the object
        if (v) AppendJson(out, *v);
        else out += "null";
    } else if constexpr (IsVector<D>::value) {
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (!first) out += ',';
            first = false;
            AppendJson(out, e);
        }
        out += ']';
    } else if constexpr (BridgeRecord<D>) {
        out += '{';
        bool first = true;
        // A record with x = 1 and y = 2 gives {"x":1,"y":2}: the flag puts a comma before each
        // member but the first.
        KelmoraVisitRecord(v, [&](const char* name, const auto& member) {
            if (!first) out += ',';
            first = false;
            AppendJsonString(out, name);
            out += ':';
            AppendJson(out, member);
        });
        out += '}';
    } else {
        static_assert(sizeof(D) == 0, "this type has no JSON form for the script bridge");
    }
}
} // namespace detail

template <class T>
void AppendJson(std::string& out, const T& v) {
    detail::AppendJsonImpl(out, v);
}

template <class T>
std::string ToJsonText(const T& v) {
    std::string out;
    AppendJson(out, v);
    return out;
}

template <class T>
T FromJson(const Json& j);

namespace detail {
[[noreturn]] void ThrowConversion(const Json& j, const char* wanted);
const Json* FindMemberIgnoreCase(const Json& object, std::string_view name);

// Writes into an existing object instead of returning a new one, so that record members absent
// from the JSON keep the values they already have.
template <class T>
void FromJsonInto(const Json& j, T& out) {
    using D = T;
    if constexpr (std::is_same_v<D, Json>) {
        out = j;
    } else if constexpr (std::is_same_v<D, bool>) {
        if (!j.is_boolean()) ThrowConversion(j, "a boolean");
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<D>) {
        if (j.is_number_integer()) {
            if (j.is_number_unsigned()) {
                auto u = j.get<std::uint64_t>();
                // The limit is widened to 64 bits before the comparison, so 300 read into a
                // uint8_t throws instead of becoming 44.
                if (u > static_cast<std::uint64_t>(std::numeric_limits<D>::max())) ThrowConversion(j, "an integer in range");
                out = static_cast<D>(u);
            } else {
                auto s = j.get<std::int64_t>();
                // The upper limit is compared as unsigned, because the maximum of a uint64_t would
                // turn into -1 as an int64_t and refuse every positive value. For unsigned targets
                // the minimum is 0, so negative numbers throw.
                if (s < static_cast<std::int64_t>(std::numeric_limits<D>::min()) ||
                    (s > 0 && static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(std::numeric_limits<D>::max())))
                    ThrowConversion(j, "an integer in range");
                out = static_cast<D>(s);
            }
        } else if (j.is_number_float()) {
            double d = j.get<double>();
            // A float is accepted for an integer only when it has no fraction: 3.0 gives 3, while
            // 3.5 throws.
            if (d != static_cast<double>(static_cast<std::int64_t>(d)) || d < static_cast<double>(std::numeric_limits<D>::min()) ||
                d > static_cast<double>(std::numeric_limits<D>::max()))
                ThrowConversion(j, "an integer");
            out = static_cast<D>(d);
        } else {
            ThrowConversion(j, "an integer");
        }
    } else if constexpr (std::is_floating_point_v<D>) {
        if (!j.is_number()) ThrowConversion(j, "a number");
        out = static_cast<D>(j.get<double>());
    } else if constexpr (std::is_same_v<D, std::string>) {
        // Null is read as empty text, so a caller that must tell the two apart needs an optional
        // string.
        if (j.is_null()) out.clear();
        else if (j.is_string()) out = j.get_ref<const std::string&>();
        else ThrowConversion(j, "a text");
    } else if constexpr (IsOptional<D>::value) {
        if (j.is_null()) out.reset();
        else {
            typename D::value_type v{};
            FromJsonInto(j, v);
            out = std::move(v);
        }
    } else if constexpr (IsVector<D>::value) {
        if (!j.is_array()) ThrowConversion(j, "an array");
        out.clear();
        out.reserve(j.size());
        for (const auto& e : j) {
            // Every element starts from a fresh default value, so members missing in one record do
            // not inherit those of the record before it.
            typename D::value_type v{};
            FromJsonInto(e, v);
            out.push_back(std::move(v));
        }
    } else if constexpr (BridgeRecord<D>) {
        if (!j.is_object()) ThrowConversion(j, "an object");
        KelmoraVisitRecord(out, [&](const char* name, auto& member) {
            // A null member counts as missing. For members x and y, {"X":null,"y":2} leaves x at
            // its default and sets y to 2.
            if (const Json* m = FindMemberIgnoreCase(j, name); m && !m->is_null()) FromJsonInto(*m, member);
        });
    } else {
        static_assert(sizeof(D) == 0, "this type cannot be read from the page's JSON");
    }
}
} // namespace detail

// Converts the page's JSON to T; throws ScriptResultException when it does not fit.
template <class T>
T FromJson(const Json& j) {
    // Value-initialized, so that numbers without a default of their own start at zero.
    T out{};
    detail::FromJsonInto(j, out);
    return out;
}

} // namespace Kelmora::Platform
