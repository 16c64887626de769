/*
 * Lets the user arrange the ellipses and rectangles of one loft layer on an SVG canvas, changing
 * the layer's list in place. BuildRenderTree draws the list and attaches the handlers, which turn
 * pointer positions into layer coordinates, change a shape and ask for a redraw. A drag runs from
 * BeginDrag through OnCanvasMove to OnCanvasUp, which share the drag fields. BeginDrag and
 * OnCanvasUp suspend while they talk to the browser, so dragSerial_ and endingSerial_ tell a
 * resumed step whether its drag is still the current one.
 */
#include "editors/MultiObjectLayerEditor.h"

#include "editors/FieldRows.h"
#include "files/InvariantNumbers.h"
#include "model/Numeric.h"
#include "model/TypedNumber.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Kelmora::Components {

using namespace Platform;
using Models::LoftPrimitive;
using Models::LoftPrimitiveShape;
namespace Ids = EditorIds;

namespace {
// Layer coordinates -1..1 fill the canvas, so a centre may lie up to a quarter of its size beyond
// an edge: ToScreen maps 1.5 to 1.25 sizes.
constexpr double CentreLimit = 1.5;
constexpr double MinHalfExtent = 0.05;
constexpr double MaxHalfExtent = 1.5;
// For drawing only: SVG does not draw an ellipse or rectangle of zero size, so a stored zero is
// shown as 0.001 * 180 = 0.18 units and stays zero in the layer.
constexpr double MinDrawnHalfExtent = 0.001;

const char* const Selection = "#d9632b";
const char* const Fill = "#6d8fb3";
const char* const Stroke = "#35536f";
const char* const GhostFill = "none";

std::string F(double v) { return CanvasNumber(v); }

std::pair<int, int> CornerSigns(MultiObjectLayerEditor::ResizeCorner c) {
    switch (c) {
        case MultiObjectLayerEditor::ResizeCorner::RightTop: return {1, 1};
        case MultiObjectLayerEditor::ResizeCorner::LeftTop: return {-1, 1};
        case MultiObjectLayerEditor::ResizeCorner::RightBottom: return {1, -1};
        case MultiObjectLayerEditor::ResizeCorner::LeftBottom: return {-1, -1};
    }
    return {1, 1};
}

bool IsEllipse(const LoftPrimitive& p) { return p.Shape == LoftPrimitiveShape::Ellipse; }
}  // namespace

MultiObjectLayerEditor::MultiObjectLayerEditor() : canvas_(Ids::PrimitiveCanvasPrefix) {}

// z is flipped because SVG y grows downwards. The point (0.5, 0.5) lands at three quarters of the
// width and one quarter of the height.
std::pair<double, double> MultiObjectLayerEditor::ToScreen(double x, double z) {
    return {(x + 1) * 0.5 * EditorViewSize, (1 - (z + 1) * 0.5) * EditorViewSize};
}

// Inverse of ToScreen, clamped because a captured pointer can report positions far outside the
// canvas. A quarter of the way across gives -0.5; two full widths give 3, cut to 1.5.
std::pair<double, double> MultiObjectLayerEditor::FromScreen(double sx, double sy) {
    return {std::clamp(sx / EditorViewSize * 2 - 1, -CentreLimit, CentreLimit),
            std::clamp(-(sy / EditorViewSize * 2 - 1), -CentreLimit, CentreLimit)};
}

// Width and Height reach from the centre to a side. The corner's offset is turned by RotationDeg
// about the centre: with Width 0.4, Height 0.2 and 90 degrees, RightTop's (0.4, 0.2) becomes
// (-0.2, 0.4).
std::pair<double, double> MultiObjectLayerEditor::CornerHandlePosition(const LoftPrimitive& p, ResizeCorner corner) {
    auto [sx, sz] = CornerSigns(corner);
    double a = p.RotationDeg * Pi / 180;
    double hx = sx * std::fabs(p.Width), hz = sz * std::fabs(p.Height);
    double ox = hx * std::cos(a) - hz * std::sin(a), oz = hx * std::sin(a) + hz * std::cos(a);
    return ToScreen(p.CenterX + ox, p.CenterZ + oz);
}

// The offset is the centre minus the grabbed point, so the shape does not jump to the pointer. A
// centre at 0.2 grabbed at 0.3 has offset -0.1; moving the pointer to 0.5 puts the centre at 0.4.
void MultiObjectLayerEditor::MoveTo(LoftPrimitive& p, double x, double z, double offsetX, double offsetZ) {
    p.CenterX = std::clamp(x + offsetX, -CentreLimit, CentreLimit);
    p.CenterZ = std::clamp(z + offsetZ, -CentreLimit, CentreLimit);
}

// Turns the pointer's distance from the centre back by the rotation, the reverse of
// CornerHandlePosition. At 90 degrees a pointer at (-0.2, 0.4) from the centre gives u = 0.4 and v
// = 0.2, which become Width and Height.
void MultiObjectLayerEditor::ResizeTo(LoftPrimitive& p, double x, double z) {
    double dx = x - p.CenterX, dz = z - p.CenterZ;
    double a = -p.RotationDeg * Pi / 180;
    double u = dx * std::cos(a) - dz * std::sin(a), v = dx * std::sin(a) + dz * std::cos(a);
    // A NaN would pass through std::clamp, whose comparisons with it are all false, and end up in
    // the stored size.
    if (!std::isfinite(u) || !std::isfinite(v)) return;
    p.Width = std::clamp(std::fabs(u), MinHalfExtent, MaxHalfExtent);
    p.Height = std::clamp(std::fabs(v), MinHalfExtent, MaxHalfExtent);
}

// layer_ is never null this way; without a Layer the editor works on a list of its own.
void MultiObjectLayerEditor::OnParametersSet() { layer_ = Layer ? Layer : &own_; }

Task<void> MultiObjectLayerEditor::NotifyChanged() {
    if (OnChanged.HasDelegate()) co_await OnChanged.InvokeAsync();
    StateHasChanged();
}

Task<void> MultiObjectLayerEditor::AddPrimitive(LoftPrimitiveShape shape) {
    // Checked here as well as on the buttons, since a click can arrive before the disabled state
    // has been rendered.
    if (Primitives().size() >= MaxPrimitives) co_return;
    LoftPrimitive p;
    p.Shape = shape;
    p.Width = 0.4;
    p.Height = 0.4;
    Primitives().push_back(p);
    SelectedIndex = static_cast<int>(Primitives().size()) - 1;
    co_await NotifyChanged();
}

Task<void> MultiObjectLayerEditor::RemoveSelected() {
    if (!IsIndex(SelectedIndex)) co_return;
    Primitives().erase(Primitives().begin() + SelectedIndex);
    // Removing the last of three shapes selects index 1, removing an earlier one selects the shape
    // that moved into its place, and emptying the list gives -1, no selection.
    SelectedIndex = std::min(SelectedIndex, static_cast<int>(Primitives().size()) - 1);
    co_await NotifyChanged();
}

Task<void> MultiObjectLayerEditor::SetSelectedShape(ChangeEventArgs value) {
    if (!IsIndex(SelectedIndex)) co_return;
    const std::string* t = value.Text();
    std::optional<LoftPrimitiveShape> shape;
    if (t && (*t == "Ellipse" || *t == "0")) shape = LoftPrimitiveShape::Ellipse;
    else if (t && (*t == "Rectangle" || *t == "1")) shape = LoftPrimitiveShape::Rectangle;
    if (!shape) co_return;
    Primitives()[SelectedIndex].Shape = *shape;
    co_await NotifyChanged();
}

std::optional<std::pair<double, double>> MultiObjectLayerEditor::PointerToLayer(const PointerEventArgs& e) const {
    auto view = PointerToView(canvas_.Rect(), e);
    if (!view) return std::nullopt;
    return FromScreen(view->first, view->second);
}

// The drag fields are set before the first co_await, so moves can act on them at once. The event
// is taken by value because it is needed again after the suspensions.
Task<void> MultiObjectLayerEditor::BeginDrag(int index, DragKind kind, PointerEventArgs e) {
    if (!IsIndex(index)) co_return;
    SelectedIndex = index;
    dragIndex_ = index;
    dragKind_ = kind;
    dragLayer_ = layer_;
    // Numbers this drag. Code after a co_await compares its copy with dragSerial_ to see whether
    // the drag has ended or another has replaced it.
    std::uint64_t serial = ++dragSerial_;
    auto grab = [&] {
        if (kind != DragKind::Move || dragLayer_ != layer_ || !IsIndex(index)) return;
        if (auto at = PointerToLayer(e)) {
            dragOffsetX_ = Primitives()[index].CenterX - at->first;
            dragOffsetZ_ = Primitives()[index].CenterZ - at->second;
        }
    };
    // Moves that arrive while the rectangle is asked for already use this drag's grab offset.
    dragOffsetX_ = dragOffsetZ_ = 0;
    grab();
    co_await canvas_.RefreshRect(Js());
    if (serial != dragSerial_ || endingSerial_ == serial) co_return;  // released meanwhile
    grab();
    co_await canvas_.Capture(Js(), e.PointerId);
    // Without this check, a drag released during the capture call would set the drag state after
    // OnCanvasUp had already set the idle one.
    if (serial != dragSerial_ || endingSerial_ == serial) co_return;
    co_await canvas_.SetInteractionState(Js(), Ids::InteractionDrag);
}

Task<void> MultiObjectLayerEditor::OnAfterRenderAsync(bool firstRender) {
    // Measured now, so that the first moves of the first drag map through the real size.
    if (firstRender) co_await canvas_.RefreshRect(Js());
}

Task<void> MultiObjectLayerEditor::StartMoveDrag(int index, PointerEventArgs e) {
    return BeginDrag(index, DragKind::Move, std::move(e));
}

// The corner is not needed: ResizeTo uses absolute distances from the fixed centre, so all four
// handles act alike, even when the pointer crosses the centre.
Task<void> MultiObjectLayerEditor::StartResizeDrag(int index, ResizeCorner, PointerEventArgs e) {
    return BeginDrag(index, DragKind::Resize, std::move(e));
}

Task<void> MultiObjectLayerEditor::OnCanvasDown(PointerEventArgs) {
    // Pointer presses bubble up, so one on a shape can reach the canvas too; the dragIndex_ set by
    // BeginDrag then keeps the new selection from being cleared.
    if (dragIndex_ >= 0) co_return;
    SelectedIndex = -1;
    StateHasChanged();
}

void MultiObjectLayerEditor::OnCanvasMove(const PointerEventArgs& e) {
    if (dragIndex_ < 0 || dragKind_ == DragKind::None) return;
    // The layer or its list may have changed since the press, and the kept index could then name
    // another shape or none.
    if (dragLayer_ != layer_ || !IsIndex(dragIndex_)) return;
    auto at = PointerToLayer(e);
    if (!at) return;
    LoftPrimitive& p = Primitives()[dragIndex_];
    if (dragKind_ == DragKind::Move) MoveTo(p, at->first, at->second, dragOffsetX_, dragOffsetZ_);
    else ResizeTo(p, at->first, at->second);
    StateHasChanged();
}

Task<void> MultiObjectLayerEditor::OnCanvasUp(PointerEventArgs e) {
    // The release and the capture loss that follows it end one drag, which tells the parent once.
    if (dragIndex_ >= 0 && endingSerial_ == dragSerial_) co_return;  // the first end is under way
    bool dragging = dragIndex_ >= 0;
    std::uint64_t serial = dragSerial_;
    // Set before the first co_await, because releasing the capture can bring in a second end event
    // while this one waits; that call then returns at the top.
    if (dragging) endingSerial_ = serial;
    if (dragging) co_await canvas_.Release(Js(), e.PointerId);
    // A new drag may have begun during the wait, and its fields must not be wiped. The increment
    // makes a BeginDrag of the finished drag stop at its next check.
    if (serial == dragSerial_) {
        dragIndex_ = -1;
        dragKind_ = DragKind::None;
        dragLayer_ = nullptr;
        ++dragSerial_;
    }
    if (!dragging) co_return;
    co_await canvas_.SetInteractionState(Js(), Ids::InteractionIdle);
    // A press and release without any move ends here as well and raises OnChanged.
    if (OnChanged.HasDelegate()) co_await OnChanged.InvokeAsync();
}

// The ghost style takes precedence over the selected one. Ghosts of the previous layer are
// outlined in the selection colour, those of the next in the fill colour, and both let pointer
// presses through.
void MultiObjectLayerEditor::RenderPrimitive(RenderTreeBuilder& b, const LoftPrimitive& p, bool ghost, bool selected,
                                             bool previousGhost) {
    auto [cx, cy] = ToScreen(p.CenterX, p.CenterZ);
    double rx = std::max(std::fabs(p.Width), MinDrawnHalfExtent) * LayerToCanvasScale;
    double ry = std::max(std::fabs(p.Height), MinDrawnHalfExtent) * LayerToCanvasScale;
    std::string transform;
    // SVG turns clockwise for positive angles, CornerHandlePosition counter-clockwise as seen on
    // the canvas; the minus sign keeps the outline and its handles together.
    if (std::fabs(p.RotationDeg) > 0.000001)
        transform = "rotate(" + F(-p.RotationDeg) + " " + F(cx) + " " + F(cy) + ")";
    std::string style;
    if (ghost)
        style = std::string("fill:") + GhostFill + ";fill-opacity:0;stroke:" + (previousGhost ? Selection : Fill) +
                ";stroke-width:1;stroke-dasharray:4 3;pointer-events:none";
    else if (selected)
        style = std::string("fill:") + Selection + ";fill-opacity:0.3;stroke:" + Selection + ";stroke-width:2.5;pointer-events:all";
    else
        style = std::string("fill:") + Fill + ";fill-opacity:0.2;stroke:" + Stroke + ";stroke-width:1.5;pointer-events:all";
    if (IsEllipse(p)) {
        b.OpenElement("ellipse");
        b.AddAttribute("cx", F(cx));
        b.AddAttribute("cy", F(cy));
        b.AddAttribute("rx", F(rx));
        b.AddAttribute("ry", F(ry));
    } else {
        b.OpenElement("rect");
        b.AddAttribute("x", F(cx - rx));
        b.AddAttribute("y", F(cy - ry));
        b.AddAttribute("width", F(2 * rx));
        b.AddAttribute("height", F(2 * ry));
    }
    if (!transform.empty()) b.AddAttribute("transform", transform);
    b.AddAttribute("style", style);
    b.CloseElement();
}

// SVG paints in document order, so the grid, the ghosts and the layer's shapes are written in that
// sequence for the shapes to lie on top.
void MultiObjectLayerEditor::BuildRenderTree(RenderTreeBuilder& b) {
    auto& prims = layer_->Primitives;
    const int count = static_cast<int>(prims.size());
    b.OpenElement("div");
    b.AddAttribute("class", "primitive-editor");
    b.AddAttribute("data-testid", Ids::PrimitiveRoot);

    b.OpenElement("div");
    b.AddAttribute("class", Ids::ToolbarClass);
    b.AddMarkupContent(MarkupString("<span class=\"editor-title\">Shapes</span>"));
    auto button = [&](std::string_view testId, const char* label, bool disabled, auto onClick) {
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("class", Ids::ToolButtonClass);
        b.AddAttribute("data-testid", testId);
        b.AddAttribute("disabled", disabled);
        b.OnClick(std::move(onClick));
        b.AddContent(label);
        b.CloseElement();
    };
    bool full = prims.size() >= MaxPrimitives;
    button(Ids::PrimitiveAddEllipse, "+ Ellipse", full, [this] { return AddPrimitive(LoftPrimitiveShape::Ellipse); });
    button(Ids::PrimitiveAddRectangle, "+ Rectangle", full, [this] { return AddPrimitive(LoftPrimitiveShape::Rectangle); });
    button(Ids::PrimitiveRemove, "Remove", SelectedIndex < 0, [this] { return RemoveSelected(); });
    b.Element("span", [&] {
        b.AddAttribute("class", "primitive-count");
        b.AddAttribute("data-testid", Ids::PrimitiveCount);
        b.AddAttribute("style", "margin-left:auto");
        b.AddContent(std::to_string(count) + " / " + std::to_string(MaxPrimitives));
    });
    b.CloseElement();

    OpenEditorCanvas(
        b, canvas_, Ids::PrimitiveCanvas, "0 0 360 360", "Layer shapes",
        [this](const PointerEventArgs& e) { return OnCanvasDown(e); },
        [this](const PointerEventArgs& e) { OnCanvasMove(e); }, [this](const PointerEventArgs& e) { return OnCanvasUp(e); });
    // Nine lines each way, 45 units or a quarter of a layer unit apart.
    for (int i = 0; i <= 8; ++i) {
        double at = i * 360.0 / 8;
        for (auto [x1, y1, x2, y2] : {std::array{0.0, at, 360.0, at}, std::array{at, 0.0, at, 360.0}}) {
            b.OpenElement("line");
            b.AddAttribute("class", "grid");
            b.AddAttribute("x1", F(x1));
            b.AddAttribute("y1", F(y1));
            b.AddAttribute("x2", F(x2));
            b.AddAttribute("y2", F(y2));
            b.CloseElement();
        }
    }
    for (auto [x1, y1, x2, y2] : {std::array{0, 180, 360, 180}, std::array{180, 0, 180, 360}}) {
        b.OpenElement("line");
        b.AddAttribute("class", "axis");
        b.AddAttribute("x1", x1);
        b.AddAttribute("y1", y1);
        b.AddAttribute("x2", x2);
        b.AddAttribute("y2", y2);
        b.CloseElement();
    }
    if (const auto* prev = PreviousLayer)
        for (const LoftPrimitive& p : prev->Primitives) RenderPrimitive(b, p, true, false, true);
    if (const auto* next = NextLayer)
        for (const LoftPrimitive& p : next->Primitives) RenderPrimitive(b, p, true, false, false);
    for (int i = 0; i < count; ++i) {
        const LoftPrimitive& p = prims[i];
        auto [cx, cy] = ToScreen(p.CenterX, p.CenterZ);
        b.OpenElement("g");
        b.AddAttribute("data-testid", std::string(Ids::PrimitiveItem) + std::to_string(i));
        // touch-action:none stops the browser from taking a finger drag for scrolling, which would
        // cancel the pointer.
        b.AddAttribute("style", std::string("cursor:") + (i == dragIndex_ ? "grabbing" : "grab") + ";touch-action:none");
        b.OnPointerDown([this, i](const PointerEventArgs& e) { return StartMoveDrag(i, e); }, {.PreventDefault = true});
        RenderPrimitive(b, p, false, i == SelectedIndex, false);
        b.OpenElement("text");
        b.AddAttribute("class", "primitive-label");
        b.AddAttribute("x", F(cx));
        // y is the baseline of the text; 4 units lower brings the 11px digits to about the middle
        // of the shape.
        b.AddAttribute("y", F(cy + 4));
        b.AddAttribute("style", "text-anchor:middle;font-size:11px;pointer-events:none");
        b.AddContent(i + 1);
        b.CloseElement();
        b.CloseElement();
        // The handles come after the shape's g element has been closed, not inside it. Within it,
        // a press on a handle would bubble to the g and start a move drag as well.
        if (i == SelectedIndex) {
            for (int c = 0; c < 4; ++c) {
                auto corner = static_cast<ResizeCorner>(c);
                auto [hx, hy] = CornerHandlePosition(p, corner);
                b.OpenElement("circle");
                b.AddAttribute("class", "corner-handle");
                b.AddAttribute("data-testid", std::string(Ids::PrimitiveCorner) + std::to_string(c));
                b.AddAttribute("cx", F(hx));
                b.AddAttribute("cy", F(hy));
                b.AddAttribute("r", "6");
                b.AddAttribute("style", "cursor:nwse-resize");
                b.OnPointerDown([this, i, corner](const PointerEventArgs& e) { return StartResizeDrag(i, corner, e); },
                                {.PreventDefault = true});
                b.CloseElement();
            }
        }
    }
    b.CloseElement();  // svg

    if (IsIndex(SelectedIndex)) {
        const LoftPrimitive& p = prims[SelectedIndex];
        bool ellipse = IsEllipse(p);
        b.OpenElement("div");
        b.AddAttribute("class", "primitive-panel");
        b.OpenElement("div");
        b.AddAttribute("class", "primitive-panel-inner");
        b.Element("div", [&] {
            b.AddAttribute("class", "editor-point-caption");
            b.AddContent(std::string(ellipse ? "Ellipse" : "Rectangle") + " #" + std::to_string(SelectedIndex + 1));
        });
        b.OpenElement("label");
        b.AddContent("Shape ");
        b.OpenElement("select");
        b.AddAttribute("data-testid", Ids::PrimitiveShapeChoice);
        b.OnChange([this](const ChangeEventArgs& e) { return SetSelectedShape(e); });
        for (auto [value, name] : {std::pair{"0", "Ellipse"}, std::pair{"1", "Rectangle"}}) {
            b.OpenElement("option");
            b.AddAttribute("value", value);
            // True when the option and the shape agree: for a rectangle, "0" gives true == false
            // and "1" gives false == false, so the second is selected.
            b.AddAttribute("selected", (std::string_view(value) == "0") == ellipse);
            b.AddContent(name);
            b.CloseElement();
        }
        b.CloseElement();
        b.CloseElement();
        Fields::Number(b, {this, {}}, {.Label = "Rotation", .Limits = RotationLimits, .Value = p.RotationDeg,
                                       .Commit = [this](double v) {
                                           // Runs after the render is over, when the selection or
                                           // the list may have changed. It therefore looks the
                                           // shape up again by index instead of keeping p, a
                                           // reference into the list.
                                           if (!IsIndex(SelectedIndex)) return false;
                                           Primitives()[SelectedIndex].RotationDeg = v;
                                           return true;
                                       },
                                       .After = [this] { return NotifyChanged(); }, .TestId = Ids::PrimitiveRotation});
        b.CloseElement();
        b.CloseElement();
    }
    b.CloseElement();
}

}  // namespace Kelmora::Components
