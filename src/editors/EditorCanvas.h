#pragma once
// What the three shape editors share: the square canvas of 360 by 360 view units, its number
// format, the cached bounds of the canvas element and the mapping of pointer events into view
// units, pointer capture, and the registration with the page for the undo keys. Every page call
// here swallows its failure: the editor carries on without the page's help.
#include "platform/Ui.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kelmora::Components {

inline constexpr double EditorViewSize = 360.0;

// The canvas number format: invariant, a dot as separator, at most three decimals, no exponent.
std::string CanvasNumber(double v);

// The canvas element's bounds on the page, as the page last reported them. Kept between drags: the
// last known bounds map the moves that arrive while a drag start asks for fresh ones far better than
// the event offsets, which are relative to whatever element the pointer is over.
struct CanvasRect {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool Valid = false;

    // Takes an answer of the page when it is exactly four finite numbers with a positive width
    // and height (of a sane size); anything else leaves the rectangle as it was.
    bool Accept(const std::vector<double>& answer);
};

// A pointer event in view units of a view box from (origin, origin) of the given size: through the
// cached rectangle when it is valid, otherwise from the event's offsets (an element drawn 360 pixels
// wide). Nothing when the event's numbers are not finite; the result is kept within a sane range.
std::optional<std::pair<double, double>> PointerToView(const CanvasRect& rect, const Platform::PointerEventArgs& e,
                                                       double origin = 0, double size = EditorViewSize);

// The page side of one editor's canvas.
class CanvasBridge {
public:
    explicit CanvasBridge(std::string_view prefix);

    const std::string& CanvasId() const { return id_; }
    CanvasRect& Rect() { return rect_; }
    const CanvasRect& Rect() const { return rect_; }

    Platform::Task<void> RefreshRect(Platform::ScriptBridge& js);
    Platform::Task<void> Capture(Platform::ScriptBridge& js, std::int64_t pointerId);
    Platform::Task<void> Release(Platform::ScriptBridge& js, std::int64_t pointerId);
    Platform::Task<void> SetInteractionState(Platform::ScriptBridge& js, std::string_view state);
    // Registers the editor for the undo keys under its canvas id; unregistering names the same id,
    // so a late unregister of a disposed editor never removes the one that replaced it.
    Platform::Task<void> Register(Platform::ScriptBridge& js, const Platform::ObjectReferencePtr& ref);
    void Unregister(Platform::ScriptBridge* js);

private:
    std::string id_;
    CanvasRect rect_;
};

// The canvas's start tag and pointer wiring; the caller adds the content and closes the element.
// onUp is bound to the release and the two other events that end a drag.
template <class Down, class Move, class Up>
void OpenEditorCanvas(Platform::RenderTreeBuilder& b, const CanvasBridge& bridge, std::string_view testId,
                      std::string_view viewBox, std::string_view ariaLabel, Down onDown, Move onMove, Up onUp);

}  // namespace Kelmora::Components

#include "editors/EditorIds.h"

namespace Kelmora::Components {

template <class Down, class Move, class Up>
void OpenEditorCanvas(Platform::RenderTreeBuilder& b, const CanvasBridge& bridge, std::string_view testId,
                      std::string_view viewBox, std::string_view ariaLabel, Down onDown, Move onMove, Up onUp) {
    b.OpenElement("svg");
    b.AddAttribute("id", bridge.CanvasId());
    b.AddAttribute("class", EditorIds::CanvasClass);
    b.AddAttribute("viewBox", viewBox);
    b.AddAttribute(EditorIds::CanvasAttribute, EditorIds::CanvasAttributeValue);
    b.AddAttribute("data-testid", testId);
    b.AddAttribute("role", "application");
    b.AddAttribute("aria-label", ariaLabel);
    b.OnPointerDown(std::move(onDown), {.PreventDefault = true});
    b.OnPointerMove(std::move(onMove));
    b.OnPointerUp(onUp);
    b.OnPointerCancel(onUp);
    b.OnLostPointerCapture(onUp);
}

}  // namespace Kelmora::Components
