/*
 * Holds the parts of the JSON bridge that need no template: number output, the conversion error
 * and member lookup.
 */
#include "platform/Json.h"

#include "model/AsciiCase.h"

#include <charconv>
#include <cmath>

namespace Kelmora::Platform {

void AppendJsonNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // The shortest form of a double needs at most 24 characters, so to_chars cannot run out of
    // room.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

namespace detail {
[[noreturn]] void ThrowConversion(const Json& j, const char* wanted) {
    throw ScriptResultException(std::string("The page answered ") + j.type_name() + " where " + wanted + " was expected.");
}

const Json* FindMemberIgnoreCase(const Json& object, std::string_view name) {
    // An exact match wins: with members "X" and "x", the name "x" finds the second.
    auto exact = object.find(name);
    if (exact != object.end()) return &*exact;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (EqualsIgnoreCase(it.key(), name)) return &*it;
    return nullptr;
}
} // namespace detail

} // namespace Kelmora::Platform
