/*
 * Draws the cross-section editor and turns its presses, keys and field entries into calls on
 * editing_, which holds the layer, the selection and the history. An edit normally runs in three
 * steps: editing_ changes the layer, a false result ends the handler, and otherwise the parent is
 * told before the component renders again. A drag is the exception, because it writes the point on
 * each move and tells the parent once at the end. Drags suspend while the page answers, so
 * dragIndex_, dragSerial_ and endingSerial_ let a resumed handler see whether its drag is still
 * the current one. The canvas is registered and measured after the first render, and its rectangle
 * and the zoom then map pointer positions to layer coordinates.
 */
#include "editors/CrossSectionEditor.h"
#include "editors/FieldRows.h"
#include "editors/ShapeIcon.h"

#include "app/settings/AppSettingsService.h"
#include "files/InvariantNumbers.h"
#include "model/NumberFormat.h"
#include "model/Numeric.h"
#include "model/TypedNumber.h"

#include <algorithm>

namespace Kelmora::Components {

using namespace Platform;
using Models::DrawMode;
using Models::DrawnPoint;
using Models::DrawShapeStyle;
using Template = Services::CrossSectionTemplates::Template;
namespace Ids = EditorIds;
namespace View = CrossSectionView;

namespace {
std::string N(double v) { return CanvasNumber(v); }

// Opens and closes its own element, so a call leaves the nesting of the tree as it found it.
// Coordinates are in view units, not layer units.
void Line(RenderTreeBuilder& b, const char* cls, double x1, double y1, double x2, double y2) {
    b.OpenElement("line");
    b.AddAttribute("class", cls);
    b.AddAttribute("x1", N(x1));
    b.AddAttribute("y1", N(y1));
    b.AddAttribute("x2", N(x2));
    b.AddAttribute("y2", N(y2));
    b.CloseElement();
}

// Each symbol serves more than one button: plus enlarges and zooms in, minus shrinks, zooms out
// and removes a point, and the ring centres the shape and resets the zoom. The title and the aria
// label tell them apart.
constexpr const char* GrowSymbol = "+";
constexpr const char* ShrinkSymbol = "\u2212";
constexpr const char* CenterSymbol = "\u25CE";
}  // namespace

// The starter shapes offered when there is no settings service. The names are compared exactly
// with those of the template table, so a name missing from the table simply yields no button. The
// set is built on the first call and the reference stays valid afterwards.
const std::set<std::string>& DefaultCrossSectionTemplates() {
    static const std::set<std::string> names{"Circle", "Square", "Ellipse", "Polygon", "Diamond",
                                             "Star",   "Heart",  "Cross",   "Flower"};
    return names;
}

CrossSectionEditor::CrossSectionEditor() : canvas_(Ids::CrossSectionCanvasPrefix) {}

// Switches on the number so that a value outside 0 to 2 falls to the default and gets the
// free-mode icon. ModeName uses the same numbering, and the two must stay in step.
std::string CrossSectionEditor::ModeIcon(DrawMode m) {
    switch (static_cast<int>(m)) {
        case 0: return "\u2195";
        case 1: return "\u271A";
        case 2: return "\u2732";
        default: return "\u270E";
    }
}

std::string CrossSectionEditor::ModeName(DrawMode m) {
    switch (static_cast<int>(m)) {
        case 0: return "Mirror";
        case 1: return "Mirror 4";
        case 2: return "Rotate 4";
        default: return "Free";
    }
}

// The settings' choice, read at every render so a change in the settings shows at once. The
// stored names are matched to the table's without case, as the settings compare them.
std::set<std::string> CrossSectionEditor::EnabledTemplates() const {
    // The service is optional here: without it the default names apply. A service whose choice is
    // empty is different, as it gives an empty set and the grid shows no starter shapes.
    const auto* settings = TryService<Services::AppSettingsService>();
    if (!settings) return DefaultCrossSectionTemplates();
    const Services::SettingsTextSet chosen = settings->EnabledCrossSectionTemplates();
    std::set<std::string> names;
    // Walks the table rather than the stored names, so the result carries the table's spelling. A
    // stored "circle" comes out as "Circle", which the exact lookup in BuildRenderTree then finds,
    // and stored names unknown to the table drop out.
    for (const Template& t : Services::CrossSectionTemplates::All())
        if (chosen.count(t.Name)) names.insert(t.Name);
    return names;
}

// Attach reports true when the layer is another one or was refilled from outside, and a drag index
// from before would then point into the wrong list. Raising the serial as well makes a StartDrag
// or OnCanvasUp that is still waiting see that its drag is over.
void CrossSectionEditor::OnParametersSet() {
    if (editing_.Attach(Layer)) {
        dragIndex_ = -1;
        ++dragSerial_;
    }
}

// The common end of an edit. The parent is awaited first, so the render that follows shows
// whatever it changed in response. Without a listener the editor still renders.
Task<void> CrossSectionEditor::NotifyChanged() {
    if (OnChanged.HasDelegate()) co_await OnChanged.InvokeAsync();
    StateHasChanged();
}

// Rejects NaN, infinity, zero and negative factors, which would spoil the zoom for good since each
// step multiplies the last value. The buttons use 1.25 and 0.8, whose product is 1, so one step in
// and one out cancel unless a limit cut the step: from 7.5 a step in stops at 8 instead of 9.375,
// and a step out then gives 6.4.
void CrossSectionEditor::ZoomBy(double factor) {
    if (!std::isfinite(factor) || !(factor > 0)) return;
    zoom_ = std::clamp(zoom_ * factor, View::MinZoom, View::MaxZoom);
    StateHasChanged();
}

void CrossSectionEditor::ResetZoom() {
    zoom_ = 1;
    StateHasChanged();
}

// Maps in two stages: from the page to the view box at the current zoom, then from the view to the
// layer square. It relies on the rectangle last measured by RefreshRect, which is why presses
// refresh it first. Nothing is returned when the first stage fails, and callers then leave the
// layer alone. FromScreen keeps the result within -1..1, so a point dragged outside stays on the
// edge.
std::optional<std::pair<double, double>> CrossSectionEditor::PointerToLayer(const PointerEventArgs& e) const {
    auto [o, w] = View::ViewBox(zoom_);
    auto view = PointerToView(canvas_.Rect(), e, o, w);
    if (!view) return std::nullopt;
    return View::FromScreen(view->first, view->second);
}

// Also called by name from script through the reference made in OnAfterRenderAsync, so it must
// cope with an empty history itself and cannot count on the button being disabled.
Task<void> CrossSectionEditor::Undo() {
    if (!editing_.Undo()) co_return;
    if (OnChanged.HasDelegate()) co_await OnChanged.InvokeAsync();
    StateHasChanged();
}

Task<void> CrossSectionEditor::Redo() {
    if (!editing_.Redo()) co_return;
    if (OnChanged.HasDelegate()) co_await OnChanged.InvokeAsync();
    StateHasChanged();
}

Task<void> CrossSectionEditor::StartDrag(int index, PointerEventArgs e) {
    if (!editing_.IsIndex(index)) co_return;
    // Selection, undo step and drag index are all set before the first await. The same press can
    // also reach OnCanvasDown, which must already see dragIndex_ set or it would add a point on
    // top of the handle.
    editing_.SelectedIndex = index;
    // Recorded once, before the point moves, so undoing takes back the whole drag and not a single
    // move.
    editing_.PushUndo();
    dragIndex_ = index;
    // This drag's own number, kept to compare after the wait. If this is drag 5 and the button is
    // released meanwhile, endingSerial_ becomes 5 and dragSerial_ later 6; either one tells the
    // resumed code not to capture a pointer that is already up.
    std::uint64_t serial = ++dragSerial_;
    co_await canvas_.RefreshRect(Js());
    // Released (or handed another layer) while the rectangle was asked for: no capture.
    if (serial != dragSerial_ || endingSerial_ == serial || dragIndex_ < 0) co_return;
    co_await canvas_.Capture(Js(), e.PointerId);
}

Task<void> CrossSectionEditor::OnCanvasDown(PointerEventArgs e) {
    if (dragIndex_ >= 0) co_return;  // the press began on a handle
    co_await canvas_.RefreshRect(Js());
    // Checked again because a drag may have started while the rectangle was being measured, and
    // adding a point then would disturb it.
    if (dragIndex_ >= 0) co_return;
    auto at = PointerToLayer(e);
    if (!at) co_return;
    editing_.AddPoint(at->first, at->second);
    co_await NotifyChanged();
}

void CrossSectionEditor::OnCanvasMove(const PointerEventArgs& e) {
    // With no drag the index is -1, which IsIndex refuses, so plain hovering ends here. The check
    // also covers a list that became shorter during the drag.
    if (!editing_.IsIndex(dragIndex_)) return;
    auto at = PointerToLayer(e);
    if (!at) return;
    // Writes the layer directly, without another undo step, since StartDrag has recorded the state
    // before the drag. The parent hears of it only from OnCanvasUp.
    DrawnPoint& p = editing_.Layer().Points[dragIndex_];
    p.X = at->first;
    p.Z = at->second;
    // Without this the next Attach would take the moved point for a change from outside, clear the
    // history and end the drag.
    editing_.MarkSeen();
    StateHasChanged();
}

Task<void> CrossSectionEditor::OnCanvasUp(PointerEventArgs e) {
    // The release and the capture loss that follows it end one drag, which tells the parent once.
    if (dragIndex_ >= 0 && endingSerial_ == dragSerial_) co_return;  // the first end is under way
    // Kept in a local because dragIndex_ may be reset or belong to a new drag once the release has
    // been answered. A release without a drag changes no point, so it skips both the capture
    // release and the notice to the parent.
    bool dragging = dragIndex_ >= 0;
    std::uint64_t serial = dragSerial_;
    // Set before the await, since the capture loss can arrive while Release is still pending and
    // must find this drag marked as ending.
    if (dragging) endingSerial_ = serial;
    if (dragging) co_await canvas_.Release(Js(), e.PointerId);
    // A drag that started while the release was answered is not this one.
    if (serial == dragSerial_) {
        dragIndex_ = -1;
        ++dragSerial_;
    }
    if (dragging) co_await NotifyChanged();
}

Task<void> CrossSectionEditor::SetMode(DrawMode m) {
    if (!editing_.SetMode(m)) co_return;
    co_await NotifyChanged();
}

Task<void> CrossSectionEditor::SetStyle(DrawShapeStyle s) {
    if (!editing_.SetStyle(s)) co_return;
    co_await NotifyChanged();
}

// Unlike most edits this has no "nothing changed" result, so the parent is told on every load,
// even when the same shape is loaded again. The template is used only before the wait.
Task<void> CrossSectionEditor::LoadStarterShape(const Template& t) {
    editing_.LoadStarterShape(t);
    co_await NotifyChanged();
}

// The value is stored in either case, but the points are rebuilt only when this template is the
// active one. Otherwise the drawn layer is untouched and neither the parent nor the render needs
// to hear of it.
Task<void> CrossSectionEditor::SetShapeParam(const Template& t, int value) {
    if (editing_.SetShapeParam(t, value)) co_await LoadStarterShape(t);
}

Task<void> CrossSectionEditor::RotatePoints(double degrees) {
    if (!editing_.RotatePoints(degrees)) co_return;
    co_await NotifyChanged();
}

Task<void> CrossSectionEditor::ScalePoints(double factor) {
    // Passing whether anyone listens decides what happens at the edge of the square: with a
    // listener the growth that does not fit comes back as a factor for the parent.
    auto r = editing_.ScalePoints(factor, OnRequestPhysicalScale.HasDelegate());
    if (!r.Changed) co_return;
    // The physical size is requested before the change is announced, so a parent handling
    // OnChanged already has the matching scale.
    if (r.PhysicalRequest) co_await OnRequestPhysicalScale.InvokeAsync(*r.PhysicalRequest);
    co_await NotifyChanged();
}

Task<void> CrossSectionEditor::TranslatePoints(double dx, double dz) {
    if (!editing_.TranslatePoints(dx, dz)) co_return;
    co_await NotifyChanged();
}

Task<void> CrossSectionEditor::CenterPoints() {
    if (!editing_.CenterPoints()) co_return;
    co_await NotifyChanged();
}

Task<void> CrossSectionEditor::ResetCircle() {
    editing_.ResetCircle();
    co_await NotifyChanged();
}

Task<void> CrossSectionEditor::RemoveSelected() {
    if (!editing_.RemoveSelected()) co_return;
    co_await NotifyChanged();
}

// An absent coordinate means "leave it as it is", which lets the X and Z fields share this method
// while each changes only its own value.
Task<void> CrossSectionEditor::UpdateSelected(std::optional<double> x, std::optional<double> z) {
    if (!x && !z) co_return;  // nothing that parsed; the render shows the stored value again
    if (!editing_.UpdateSelected(x, z)) co_return;
    co_await NotifyChanged();
}

Task<void> CrossSectionEditor::OnAfterRenderAsync(bool firstRender) {
    // The canvas element exists only after a render, and it needs registering just once; later
    // renders have nothing to do here.
    if (!firstRender) co_return;
    if (!selfReference_)
        selfReference_ = Js().CreateReference(*this, {Method(std::string(Ids::UndoMethod), &CrossSectionEditor::Undo),
                                                       Method(std::string(Ids::RedoMethod), &CrossSectionEditor::Redo)});
    co_await canvas_.Register(Js(), selfReference_);
    // Measured now, so that the first moves of the first drag map through the real size.
    co_await canvas_.RefreshRect(Js());
}

// The script bridge is looked up as optional because it may already be gone at this point. The
// canvas is unregistered before the reference it was given is released, so script is not left
// holding a released one.
void CrossSectionEditor::Dispose() {
    canvas_.Unregister(TryService<ScriptBridge>());
    if (selfReference_) selfReference_->Release();
}

// Builds the tree from the current state without changing the layer. Each OpenElement needs its
// CloseElement in the same order, and the root opened here closes at the very end. Event handlers
// run after this call has returned, so they capture values and not references to locals.
void CrossSectionEditor::BuildRenderTree(RenderTreeBuilder& b) {
    const auto& layer = editing_.Layer();
    b.OpenElement("div");
    b.AddAttribute("class", "cross-editor");
    b.AddAttribute("data-testid", Ids::CrossRoot);

    // Header
    b.OpenElement("div");
    b.AddAttribute("class", Ids::ToolbarClass);
    b.Element("span", [&] {
        b.AddAttribute("class", "editor-title");
        b.AddContent("Cross-section");
    });
    Fields::Button(b, {.Text = "\u21B6", .Title = "Undo", .OnClick = [this] { return Undo(); }, .Class = "editor-action", .Disabled = editing_.UndoList().empty(), .TestId = Ids::CrossUndo, .AriaLabel = "Undo"});
    Fields::Button(b, {.Text = "\u21B7", .Title = "Redo", .OnClick = [this] { return Redo(); }, .Class = "editor-action", .Disabled = editing_.RedoList().empty(), .TestId = Ids::CrossRedo, .AriaLabel = "Redo"});
    b.CloseElement();

    // Modes
    b.OpenElement("div");
    b.AddAttribute("class", "editor-row cross-modes");
    b.AddAttribute("role", "group");
    b.AddAttribute("aria-label", "Symmetry");
    // Free comes first on screen although its number is 3. The numbers are the enum's values and
    // also end up in the test ids, so renumbering the enum changes both.
    for (int m : {3, 0, 1, 2}) {
        auto mode = static_cast<DrawMode>(m);
        bool active = static_cast<int>(layer.Mode) == m;
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("class", active ? "mode-btn active" : "mode-btn");
        b.AddAttribute("data-testid", std::string(Ids::CrossMode) + std::to_string(m));
        b.AddAttribute("title", ModeName(mode));
        b.AddAttribute("aria-pressed", active ? "true" : "false");
        b.OnClick([this, mode] { return SetMode(mode); });
        b.Element("span", [&] {
            b.AddAttribute("aria-hidden", "true");
            b.AddContent(ModeIcon(mode));
        });
        b.AddContent(" " + ModeName(mode));
        b.CloseElement();
    }
    b.CloseElement();

    // Transforms
    b.OpenElement("div");
    b.AddAttribute("class", "cross-transforms");
    b.Element("div", [&] {
        b.AddAttribute("class", "editor-subtitle");
        b.AddContent("Transform");
    });
    b.OpenElement("div");
    b.AddAttribute("class", "editor-row");
    b.Element("span", [&] { b.AddContent("Turn / size"); });
    // Positive degrees turn counter-clockwise, hence the minus sign here. At 15 degrees a press,
    // 24 presses make a full turn.
    Fields::Button(b, {.Text = "\u21BB", .Title = "Turn clockwise", .OnClick = [this] { return RotatePoints(-15); }, .Class = Ids::ToolButtonClass, .TestId = Ids::CrossRotateCw, .AriaLabel = "Turn clockwise"});
    Fields::Button(b, {.Text = "\u21BA", .Title = "Turn counter-clockwise", .OnClick = [this] { return RotatePoints(15); }, .Class = Ids::ToolButtonClass, .TestId = Ids::CrossRotateCcw, .AriaLabel = "Turn counter-clockwise"});
    b.Element("span", [&] { b.AddAttribute("class", "editor-sep"); });
    // Shrinking and enlarging are not exact opposites: 0.9 times 1.1 is 0.99, so one press of each
    // leaves the shape about one percent smaller.
    Fields::Button(b, {.Text = ShrinkSymbol, .Title = "Shrink", .OnClick = [this] { return ScalePoints(0.9); }, .Class = Ids::ToolButtonClass, .TestId = Ids::CrossShrink, .AriaLabel = "Shrink"});
    Fields::Button(b, {.Text = GrowSymbol, .Title = "Enlarge", .OnClick = [this] { return ScalePoints(1.1); }, .Class = Ids::ToolButtonClass, .TestId = Ids::CrossGrow, .AriaLabel = "Enlarge"});
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("class", "editor-row");
    b.Element("span", [&] { b.AddContent("Move"); });
    // A step is 0.05 in a square that runs from -1 to 1, so 40 presses cross it. Up is positive Z.
    Fields::Button(b, {.Text = "\u2190", .Title = "Move left", .OnClick = [this] { return TranslatePoints(-0.05, 0); }, .Class = Ids::ToolButtonClass, .TestId = Ids::CrossLeft, .AriaLabel = "Move left"});
    Fields::Button(b, {.Text = "\u2191", .Title = "Move up", .OnClick = [this] { return TranslatePoints(0, 0.05); }, .Class = Ids::ToolButtonClass, .TestId = Ids::CrossUp, .AriaLabel = "Move up"});
    Fields::Button(b, {.Text = "\u2193", .Title = "Move down", .OnClick = [this] { return TranslatePoints(0, -0.05); }, .Class = Ids::ToolButtonClass, .TestId = Ids::CrossDown, .AriaLabel = "Move down"});
    Fields::Button(b, {.Text = "\u2192", .Title = "Move right", .OnClick = [this] { return TranslatePoints(0.05, 0); }, .Class = Ids::ToolButtonClass, .TestId = Ids::CrossRight, .AriaLabel = "Move right"});
    b.Element("span", [&] { b.AddAttribute("class", "editor-sep"); });
    Fields::Button(b, {.Text = CenterSymbol, .Title = "Centre", .OnClick = [this] { return CenterPoints(); }, .Class = Ids::ToolButtonClass, .TestId = Ids::CrossCenter, .AriaLabel = "Centre"});
    b.CloseElement();
    b.CloseElement();

    // Template parameter
    if (const Template* t = editing_.ActiveParameterTemplate()) {
        b.OpenElement("div");
        b.AddAttribute("class", "cross-template-param");
        const std::string lead = t->Name + ":";
        Fields::Number(b, {this, {}}, {.Label = *t->ParameterLabel,
                                       .Limits = {static_cast<double>(std::min(t->MinValue, t->MaxValue)),
                                                  static_cast<double>(std::max(t->MinValue, t->MaxValue)), 1, true},
                                       .Value = static_cast<double>(editing_.GetShapeParam(*t)), .Live = true,
                                       .Lead = lead, .TestId = Ids::CrossParam,
                                       .Command = [this, name = t->Name](double v) -> Task<void> {
                                           for (const Template& tt : Services::CrossSectionTemplates::All())
                                               if (tt.Name == name) co_return co_await SetShapeParam(tt, static_cast<int>(v));
                                       }});
        b.CloseElement();
    }

    // Canvas and zoom
    b.OpenElement("div");
    b.AddAttribute("class", "cross-canvas-block");
    BuildCanvas(b);
    b.OpenElement("div");
    b.AddAttribute("class", "editor-row cross-zoom");
    Fields::Button(b, {.Text = GrowSymbol, .Title = "Zoom in", .OnClick = [this] { ZoomBy(1.25); }, .Class = "zoom-btn", .TestId = Ids::CrossZoomIn, .AriaLabel = "Zoom in"});
    Fields::Button(b, {.Text = ShrinkSymbol, .Title = "Zoom out", .OnClick = [this] { ZoomBy(0.8); }, .Class = "zoom-btn", .TestId = Ids::CrossZoomOut, .AriaLabel = "Zoom out"});
    Fields::Button(b, {.Text = CenterSymbol, .Title = "Reset zoom", .OnClick = [this] { ResetZoom(); }, .Class = "zoom-btn", .TestId = Ids::CrossZoomReset, .AriaLabel = "Reset zoom"});
    b.CloseElement();
    b.CloseElement();

    // Style
    b.OpenElement("div");
    b.AddAttribute("class", "editor-row cross-style");
    b.Element("span", [&] { b.AddContent("Outline"); });
    for (int s : {0, 1}) {
        auto style = static_cast<DrawShapeStyle>(s);
        bool active = static_cast<int>(layer.Style) == s;
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("class", active ? "style-btn active" : "style-btn");
        b.AddAttribute("data-testid", std::string(Ids::CrossStyle) + std::to_string(s));
        b.AddAttribute("aria-pressed", active ? "true" : "false");
        b.AddAttribute("title", s == 0 ? "Smooth outline" : "Straight segments");
        b.OnClick([this, style] { return SetStyle(style); });
        b.AddContent(s == 0 ? "Smooth" : "Straight");
        b.CloseElement();
    }
    b.Element("span", [&] { b.AddAttribute("class", "editor-sep"); });
    Fields::Button(b, {.Text = ShrinkSymbol, .Title = "Remove the selected point", .OnClick = [this] { return RemoveSelected(); }, .Class = "editor-action", .Disabled = editing_.SelectedIndex < 0, .TestId = Ids::CrossRemove, .AriaLabel = "Remove the selected point"});
    Fields::Button(b, {.Text = "\u25CB", .Title = "Reset to a circle", .OnClick = [this] { return ResetCircle(); }, .Class = "editor-action", .TestId = Ids::CrossResetCircle, .AriaLabel = "Reset to a circle"});
    b.CloseElement();

    // Starter shapes
    b.OpenElement("div");
    b.AddAttribute("class", "cross-templates");
    b.OpenElement("div");
    b.AddAttribute("class", "editor-row");
    b.Element("span", [&] {
        b.AddAttribute("class", "editor-subtitle");
        b.AddContent("Starter shapes");
    });
    // Choosing the shapes is the parent's business, so the button appears only when the parent
    // listens.
    if (OnRequestPickShapes.HasDelegate())
        Fields::Button(b, {.Text = "\u2026", .Title = "Choose the starter shapes", .OnClick = [this] { return OnRequestPickShapes.InvokeAsync(); }, .Class = "pick-btn", .TestId = Ids::CrossPickShapes, .AriaLabel = "Choose the starter shapes"});
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("class", "template-grid");
    std::set<std::string> enabled = EnabledTemplates();
    const auto& active = editing_.ActiveTemplateName();
    for (const Template& t : Services::CrossSectionTemplates::All()) {
        if (!enabled.count(t.Name)) continue;
        bool on = active && *active == t.Name;
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("class", on ? "template-btn active" : "template-btn");
        b.AddAttribute("data-testid", std::string(Ids::CrossTemplate) + t.Name);
        b.AddAttribute("title", "Load the " + t.Name + " shape");
        std::string name = t.Name;
        b.OnClick([this, name]() -> Task<void> {
            for (const Template& tt : Services::CrossSectionTemplates::All())
                if (tt.Name == name) {
                    co_await LoadStarterShape(tt);
                    co_return;
                }
        });
        // The icon is always built with the default parameter, so it stays the same when the user
        // changes the value of the active template.
        b.AddMarkupContent(MarkupString(OutlineIconSvg(t.Build(t.DefaultValue))));
        b.AddContent(" " + t.Name);
        b.CloseElement();
    }
    b.CloseElement();
    b.CloseElement();

    // Selected point
    if (editing_.HasSelection()) {
        const DrawnPoint& p = layer.Points[editing_.SelectedIndex];
        b.OpenElement("div");
        b.AddAttribute("class", "editor-point-panel");
        b.Element("div", [&] {
            b.AddAttribute("class", "editor-point-caption");
            b.AddContent("Point " + std::to_string(editing_.SelectedIndex + 1));
        });
        auto field = [&](std::string_view testId, const char* label, double value, bool isX) {
            Fields::Number(b, {this, {}}, {.Label = label, .Limits = {-100, 100, 1, true},
                                           .Value = static_cast<double>(RoundToInt(value * 100)), .TestId = testId,
                                           .Command = [this, isX](double v) {
                                               const double c = v / 100.0;
                                               return isX ? UpdateSelected(c, std::nullopt) : UpdateSelected(std::nullopt, c);
                                           }});
        };
        field(Ids::CrossX, "X", p.X, true);
        field(Ids::CrossZ, "Z", p.Z, false);
        b.CloseElement();
    }
    b.CloseElement();
}

// Later shapes paint over earlier ones, so the order matters: grid, axes and guides, the
// neighbours' ghosts, the outline, then the handles and the generated copies. OpenEditorCanvas
// leaves its element open, and the last CloseElement here ends it.
void CrossSectionEditor::BuildCanvas(RenderTreeBuilder& b) {
    const auto& layer = editing_.Layer();
    OpenEditorCanvas(
        b, canvas_, Ids::CrossCanvas, View::ViewBoxText(zoom_), "Cross-section drawing",
        [this](const PointerEventArgs& e) { return OnCanvasDown(e); },
        [this](const PointerEventArgs& e) { OnCanvasMove(e); }, [this](const PointerEventArgs& e) { return OnCanvasUp(e); });
    // Nine lines each way, 45 units apart, cover the square from 0 to 360. The fifth falls on 180,
    // where the axis is drawn over it.
    for (int i = 0; i <= 8; ++i) {
        Line(b, "grid", 0, 45 * i, 360, 45 * i);
        Line(b, "grid", 45 * i, 0, 45 * i, 360);
    }
    Line(b, "axis", 0, 180, 360, 180);
    Line(b, "axis", 180, 0, 180, 360);
    int mode = static_cast<int>(layer.Mode);
    // Mirror has one guide, the vertical one, and Mirror 4 adds the horizontal. The rotating and
    // free modes have no mirror line to show.
    if (mode == 0 || mode == 1) Line(b, "mirror-guide", 180, 0, 180, 360);
    if (mode == 1) Line(b, "mirror-guide", 0, 180, 360, 180);
    auto ghost = [&](const Models::DrawnCrossSection* n, const char* cls, std::string_view testId) {
        // A layer without a neighbour on that side has a null pointer here and simply gets no
        // ghost.
        if (!n) return;
        b.OpenElement("path");
        b.AddAttribute("class", cls);
        b.AddAttribute("data-testid", testId);
        b.AddAttribute("d", View::NeighborShapePath(layer, *n));
        b.CloseElement();
    };
    ghost(PreviousLayer, "ghost-prev", Ids::CrossGhostPrevious);
    ghost(NextLayer, "ghost-next", Ids::CrossGhostNext);
    std::string outline = View::FullShapePath(layer);
    // The same path is drawn twice so the under-stroke can be styled apart from the line on top.
    // Only the upper one carries the test id, which keeps that id unique.
    for (const char* cls : {"outline-under", "outline"}) {
        b.OpenElement("path");
        b.AddAttribute("class", cls);
        if (std::string_view(cls) == "outline") b.AddAttribute("data-testid", Ids::CrossOutline);
        b.AddAttribute("d", outline);
        b.CloseElement();
    }
    for (int i = 0; i < static_cast<int>(layer.Points.size()); ++i) {
        auto [sx, sy] = View::ToScreen(layer.Points[i].X, layer.Points[i].Z);
        b.OpenElement("g");
        b.OpenElement("circle");
        b.AddAttribute("class", i == editing_.SelectedIndex ? "handle selected" : "handle");
        b.AddAttribute("data-testid", std::string(Ids::CrossHandle) + std::to_string(i));
        b.AddAttribute("cx", N(sx));
        b.AddAttribute("cy", N(sy));
        b.AddAttribute("r", N(HandleRadius()));
        b.AddAttribute("tabindex", "0");
        b.AddAttribute("role", "button");
        b.AddAttribute("aria-label", "Point " + std::to_string(i + 1));
        b.OnPointerDown([this, i](const PointerEventArgs& e) { return StartDrag(i, e); }, {.PreventDefault = true});
        // Lets the keyboard select a point without starting a drag or recording an undo step,
        // since no coordinate changes. The index is checked because the list may have changed
        // since this handle was rendered.
        b.OnKeyDown([this, i](const KeyboardEventArgs& k) {
            if ((k.Key == "Enter" || k.Key == " ") && editing_.IsIndex(i)) editing_.SelectedIndex = i;
        });
        b.CloseElement();
        b.OpenElement("text");
        b.AddAttribute("class", "handle-label");
        b.AddAttribute("x", N(sx + HandleLabelOffsetX()));
        b.AddAttribute("y", N(sy - HandleLabelOffsetY()));
        b.AddAttribute("style", "font-size:" + N(HandleLabelFontSize()) + "px");
        b.AddContent(i + 1);
        b.CloseElement();
        b.CloseElement();
    }
    // Only the copies made by the symmetry are listed here; they are not stored points, so they
    // get no handle, number or handlers. In free mode the list is empty.
    for (const DrawnPoint& p : View::MirrorPreviewPoints(layer)) {
        auto [sx, sy] = View::ToScreen(p.X, p.Z);
        b.OpenElement("circle");
        b.AddAttribute("class", "preview");
        b.AddAttribute("data-testid", Ids::CrossPreview);
        b.AddAttribute("cx", N(sx));
        b.AddAttribute("cy", N(sy));
        b.AddAttribute("r", N(MirrorRadius()));
        // Lets a press pass through the copy to whatever lies below, so a copy that covers a
        // handle does not block dragging it.
        b.AddAttribute("pointer-events", "none");
        b.CloseElement();
    }
    b.CloseElement();
}

}  // namespace Kelmora::Components
