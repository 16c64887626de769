/*
 * Copies the members of a page event from JSON into plain argument structs. Each parser first
 * passes its input through Obj, so that the small readers Num, Int, Flag and Text can call find on
 * an object. Those readers return zero, false or empty text for a missing or ill-typed member, so
 * a malformed event yields default fields rather than an exception. The mouse, wheel and pointer
 * parsers share FillMouse.
 */
#include "platform/Events.h"

#include <cmath>
#include <limits>

namespace Kelmora::Platform {

namespace {
double Num(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return 0;
    double v = it->get<double>();
    return std::isfinite(v) ? v : 0;
}
std::int64_t Int(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return 0;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned()) {
            auto u = it->get<std::uint64_t>();
            // Integers above the int64 range are held unsigned, so 18446744073709551615 becomes
            // the int64 maximum here instead of wrapping to -1.
            return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                                            : static_cast<std::int64_t>(u);
        }
        return it->get<std::int64_t>();
    }
    double d = it->get<double>();
    if (!std::isfinite(d)) return 0;
    // The bounds lie just inside the int64 limits of about 9.223e18, because casting a double
    // outside that range is undefined: 1e19 gives the maximum, while 2.7 reaches the cast and
    // gives 2.
    if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}
bool Flag(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}
std::string Text(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
const Json& Obj(const Json& j) {
    // Static, so that the returned reference outlives the call. For an object the reference is to
    // the caller's own JSON, which must stay alive while it is read.
    static const Json empty = Json::object();
    return j.is_object() ? j : empty;
}
void FillMouse(const Json& j, MouseEventArgs& e) {
    e.Type = Text(j, "type");
    e.ClientX = Num(j, "clientX");
    e.ClientY = Num(j, "clientY");
    e.OffsetX = Num(j, "offsetX");
    e.OffsetY = Num(j, "offsetY");
    e.PageX = Num(j, "pageX");
    e.PageY = Num(j, "pageY");
    e.ScreenX = Num(j, "screenX");
    e.ScreenY = Num(j, "screenY");
    e.MovementX = Num(j, "movementX");
    e.MovementY = Num(j, "movementY");
    e.Button = Int(j, "button");
    e.Buttons = Int(j, "buttons");
    e.Detail = Int(j, "detail");
    e.CtrlKey = Flag(j, "ctrlKey");
    e.ShiftKey = Flag(j, "shiftKey");
    e.AltKey = Flag(j, "altKey");
    e.MetaKey = Flag(j, "metaKey");
}
} // namespace

MouseEventArgs ParseMouseEvent(const Json& in) {
    MouseEventArgs e;
    FillMouse(Obj(in), e);
    return e;
}

WheelEventArgs ParseWheelEvent(const Json& in) {
    const Json& j = Obj(in);
    WheelEventArgs e;
    // FillMouse takes the base class by reference, so it fills the inherited part in place and
    // leaves the wheel members to the lines below.
    FillMouse(j, e);
    e.DeltaX = Num(j, "deltaX");
    e.DeltaY = Num(j, "deltaY");
    e.DeltaZ = Num(j, "deltaZ");
    e.DeltaMode = Int(j, "deltaMode");
    return e;
}

PointerEventArgs ParsePointerEvent(const Json& in) {
    const Json& j = Obj(in);
    PointerEventArgs e;
    FillMouse(j, e);
    e.PointerId = Int(j, "pointerId");
    e.Width = Num(j, "width");
    e.Height = Num(j, "height");
    e.Pressure = Num(j, "pressure");
    e.TiltX = Num(j, "tiltX");
    e.TiltY = Num(j, "tiltY");
    e.PointerType = Text(j, "pointerType");
    e.IsPrimary = Flag(j, "isPrimary");
    return e;
}

KeyboardEventArgs ParseKeyboardEvent(const Json& in) {
    const Json& j = Obj(in);
    KeyboardEventArgs e;
    e.Type = Text(j, "type");
    e.Key = Text(j, "key");
    e.Code = Text(j, "code");
    e.Location = Num(j, "location");
    e.Repeat = Flag(j, "repeat");
    e.CtrlKey = Flag(j, "ctrlKey");
    e.ShiftKey = Flag(j, "shiftKey");
    e.AltKey = Flag(j, "altKey");
    e.MetaKey = Flag(j, "metaKey");
    e.IsComposing = Flag(j, "isComposing");
    return e;
}

ChangeEventArgs ParseChangeEvent(const Json& in) {
    const Json& j = Obj(in);
    ChangeEventArgs e;
    e.Type = Text(j, "type");
    // The text "true" and the boolean true stay distinct in the variant. A number, null or missing
    // value leaves it in the monostate, for which IsNull returns true.
    auto it = j.find("value");
    if (it != j.end()) {
        if (it->is_string()) e.Value = it->get<std::string>();
        else if (it->is_boolean()) e.Value = it->get<bool>();
    }
    return e;
}

} // namespace Kelmora::Platform
