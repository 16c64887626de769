#pragma once
// Arguments of the page events that components handle.
#include "platform/Json.h"

#include <cstdint>
#include <string>
#include <variant>

namespace Kelmora::Platform {

struct MouseEventArgs {
    std::string Type;
    double ClientX = 0, ClientY = 0;
    double OffsetX = 0, OffsetY = 0;
    double PageX = 0, PageY = 0;
    double ScreenX = 0, ScreenY = 0;
    double MovementX = 0, MovementY = 0;
    std::int64_t Button = 0;
    std::int64_t Buttons = 0;
    std::int64_t Detail = 0;
    bool CtrlKey = false, ShiftKey = false, AltKey = false, MetaKey = false;
};

struct WheelEventArgs : MouseEventArgs {
    double DeltaX = 0, DeltaY = 0, DeltaZ = 0;
    std::int64_t DeltaMode = 0;
};

struct PointerEventArgs : MouseEventArgs {
    std::int64_t PointerId = 0;
    double Width = 0, Height = 0, Pressure = 0;
    double TiltX = 0, TiltY = 0;
    std::string PointerType;
    bool IsPrimary = false;
};

struct KeyboardEventArgs {
    std::string Type;
    std::string Key;
    std::string Code;
    double Location = 0;
    bool Repeat = false;
    bool CtrlKey = false, ShiftKey = false, AltKey = false, MetaKey = false;
    // The key belongs to an input-method composition (the text is not typed yet).
    bool IsComposing = false;
};

// Value of an input or change event: the field's text, a check box's state, or nothing.
struct ChangeEventArgs {
    std::string Type;
    std::variant<std::monostate, std::string, bool> Value;

    bool IsNull() const { return std::holds_alternative<std::monostate>(Value); }
    const std::string* Text() const { return std::get_if<std::string>(&Value); }
    const bool* Bool() const { return std::get_if<bool>(&Value); }
};

// Readers from the page's event JSON; unknown or ill-typed members keep their defaults.
MouseEventArgs ParseMouseEvent(const Json& j);
WheelEventArgs ParseWheelEvent(const Json& j);
PointerEventArgs ParsePointerEvent(const Json& j);
KeyboardEventArgs ParseKeyboardEvent(const Json& j);
ChangeEventArgs ParseChangeEvent(const Json& j);

template <class A>
A ParseEventArgs(const Json& j) {
    if constexpr (std::is_same_v<A, PointerEventArgs>) return ParsePointerEvent(j);
    else if constexpr (std::is_same_v<A, WheelEventArgs>) return ParseWheelEvent(j);
    else if constexpr (std::is_same_v<A, MouseEventArgs>) return ParseMouseEvent(j);
    else if constexpr (std::is_same_v<A, KeyboardEventArgs>) return ParseKeyboardEvent(j);
    else if constexpr (std::is_same_v<A, ChangeEventArgs>) return ParseChangeEvent(j);
    else static_assert(sizeof(A) == 0, "not an event argument type");
}

} // namespace Kelmora::Platform
