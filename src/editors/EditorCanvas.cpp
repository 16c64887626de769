/*
 * Maps pointer events into view units and carries an editor's calls to the page. RefreshRect asks
 * for the element's bounds and hands the answer to CanvasRect::Accept; PointerToView then scales
 * by that rectangle. The page calls name the canvas by the id made in the constructor, except the
 * interaction state, which carries none.
 */
#include "editors/EditorCanvas.h"

#include "model/NumberFormat.h"
#include "model/Numeric.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Components {

using namespace Platform;

namespace {
// Page coordinates beyond this are not a real screen; keeps every later sum finite.
constexpr double ViewLimit = 1e6;
constexpr double RectLimit = 1e6;

bool Finite(double v) { return std::isfinite(v); }
}  // namespace

std::string CanvasNumber(double v) {
    if (!std::isfinite(v)) return "0";
    return FormatFixed(v, 0, 3);
}

// Checks all four numbers before writing one, so a refused answer cannot leave a half-updated
// rectangle. Zero sizes are refused because PointerToView divides by them.
bool CanvasRect::Accept(const std::vector<double>& a) {
    if (a.size() != 4) return false;
    for (double v : a)
        if (!Finite(v) || std::fabs(v) > RectLimit) return false;
    if (!(a[2] > 0) || !(a[3] > 0)) return false;
    Left = a[0];
    Top = a[1];
    Width = a[2];
    Height = a[3];
    Valid = true;
    return true;
}

std::optional<std::pair<double, double>> PointerToView(const CanvasRect& rect, const PointerEventArgs& e, double origin,
                                                       double size) {
    double x = 0, y = 0;
    if (rect.Valid && rect.Width > 0 && rect.Height > 0) {
        if (!Finite(e.ClientX) || !Finite(e.ClientY)) return std::nullopt;
        // With Left 100, Width 720, origin 0 and size 360, ClientX 460 gives (460 - 100) / 720 *
        // 360 = 180.
        x = origin + (e.ClientX - rect.Left) / rect.Width * size;
        y = origin + (e.ClientY - rect.Top) / rect.Height * size;
    } else {
        if (!Finite(e.OffsetX) || !Finite(e.OffsetY)) return std::nullopt;
        x = origin + e.OffsetX * size / EditorViewSize;
        y = origin + e.OffsetY * size / EditorViewSize;
    }
    // Finite inputs can still overflow. Test before clamping: the clamp would turn an infinity
    // into a plausible edge and let NaN through.
    if (!Finite(x) || !Finite(y)) return std::nullopt;
    return std::pair{std::clamp(x, -ViewLimit, ViewLimit), std::clamp(y, -ViewLimit, ViewLimit)};
}

CanvasBridge::CanvasBridge(std::string_view prefix) : id_(std::string(prefix) + NewGuid()) {}

Task<void> CanvasBridge::RefreshRect(ScriptBridge& js) {
    try {
        auto answer = co_await js.InvokeAsync<std::vector<double>>(EditorIds::GetElementRect, id_);
        rect_.Accept(answer);
    } catch (...) {
        // No answer: the old rectangle (or the event offsets) serve.
    }
}

Task<void> CanvasBridge::Capture(ScriptBridge& js, std::int64_t pointerId) {
    try {
        co_await js.InvokeVoidAsync(EditorIds::CapturePointer, id_, pointerId);
    } catch (...) {
    }
}

Task<void> CanvasBridge::Release(ScriptBridge& js, std::int64_t pointerId) {
    try {
        co_await js.InvokeVoidAsync(EditorIds::ReleasePointer, id_, pointerId);
    } catch (...) {
    }
}

Task<void> CanvasBridge::SetInteractionState(ScriptBridge& js, std::string_view state) {
    try {
        // An owned copy in the coroutine frame keeps the text alive while the call is awaited.
        std::string text(state);
        co_await js.InvokeVoidAsync(EditorIds::SetInteractionState, text);
    } catch (...) {
    }
}

Task<void> CanvasBridge::Register(ScriptBridge& js, const ObjectReferencePtr& ref) {
    try {
        std::string undo(EditorIds::UndoMethod), redo(EditorIds::RedoMethod);
        co_await js.InvokeVoidAsync(EditorIds::RegisterEditor, ref, undo, redo, id_);
    } catch (...) {
    }
}

// Waits for no reply, so callers that cannot await may use it.
void CanvasBridge::Unregister(ScriptBridge* js) {
    if (!js) return;
    try {
        js->InvokeFireAndForget(EditorIds::UnregisterEditor, id_);
    } catch (...) {
    }
}

}  // namespace Kelmora::Components
