#pragma once
// The one reading of a number typed into the page (every field, stepper, editor and dialog):
// space, tab, CR or LF around it, at most one sign, decimal digits with at most one point and an
// optional exponent, and a finite value. Nothing else reads as a number: "+-5", "0x10", "12,5",
// "1e999", "inf", "" and a vertical tab or form feed before or after are all refused. A value
// too small to hold reads as zero.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora {

std::optional<double> ParseTypedNumber(std::string_view text);
// The same reading for whole numbers: digits only, within 64 bits.
std::optional<std::int64_t> ParseTypedWhole(std::string_view text);
// A whole number within 32 bits.
std::optional<std::int32_t> ParseTypedInt32(std::string_view text);

// The range and step of a number field; an integer field takes whole numbers only. A wrapping
// field is a turn (an angle): a value past one end comes round from the other, Max + Step being
// Min again (0 to 359 in whole degrees: -30 is 330, 360 is 0).
struct NumberLimits {
    double Min;
    double Max;
    double Step;
    bool Integer = false;
    bool Wraps = false;
};

// Where a typed value ended up: as typed, or kept at one end of its range.
enum class KeptAt { Typed, Min, Max };
struct TypedValue {
    double Value;
    KeptAt Kept = KeptAt::Typed;
};

// The value to store for a typed text, brought into the limits (round them when they wrap, said
// nothing of); nothing when the text is no
// number (or, for an integer field, no whole number).
std::optional<TypedValue> ReadTypedValue(std::string_view text, const NumberLimits& limits);
TypedValue KeepInLimits(double v, const NumberLimits& limits);
inline std::optional<double> ConvertNumberInput(std::string_view text, const NumberLimits& limits) {
    const auto v = ReadTypedValue(text, limits);
    return v ? std::optional<double>(v->Value) : std::nullopt;
}

// How the status text names a field and says why a value was kept:
// "Height kept at 10 mm: the smallest size is 10 mm".
struct KeptWording {
    std::string_view Name;
    std::string_view Unit;  // "mm", "%", "°", ...; empty for a plain number
    std::string_view AtMin = "the smallest is";
    std::string_view AtMax = "the largest is";
};
// The value with its unit as the status text writes it ("12 mm", "45°").
std::string ValueWithUnit(double v, std::string_view unit);
// Empty for a value taken as typed.
std::string KeptText(const KeptWording& w, const TypedValue& v);

}  // namespace Kelmora
