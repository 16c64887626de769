/*
 * Renders an SVG drawing of a profile with its toolbar, point panel and history rows, and turns
 * pointer, keyboard and button input into edits on editing_. A typical command changes editing_,
 * stops if that reports nothing done, and otherwise goes through NotifyChanged, which tells the
 * parent and asks for a new render. A handle drag runs from StartDrag through OnCanvasMove to
 * OnCanvasUp and shares dragIndex_, dragStarting_ and dragSerial_. StartDrag has to wait for the
 * page to measure the canvas, so those fields also tell a drag still starting from one that is
 * running or already over.
 */
#include "editors/ProfileEditor.h"
#include "editors/FieldRows.h"

#include "files/InvariantNumbers.h"
#include "model/NumberFormat.h"
#include "model/TypedNumber.h"

#include <algorithm>

namespace Kelmora::Components {

using namespace Platform;
using Models::PointInterpolation;
using Models::ProfilePoint;
namespace Ids = EditorIds;

namespace {
std::string Mm(double v) { return FormatFixed(v, 0, 1) + " mm"; }

// Plain whole-number coordinates of the fixed drawing.
std::string N(double v) { return FormatShortest(v); }

// Coordinates arrive as finished text, so a caller can mix literals with values formatted by N or
// CanvasNumber.
void Line(RenderTreeBuilder& b, const char* cls, const std::string& x1, const std::string& y1, const std::string& x2,
          const std::string& y2) {
    b.OpenElement("line");
    b.AddAttribute("class", cls);
    b.AddAttribute("x1", x1);
    b.AddAttribute("y1", y1);
    b.AddAttribute("x2", x2);
    b.AddAttribute("y2", y2);
    b.CloseElement();
}

// The label serves as both tooltip and accessible name, because the visible text is often a bare
// symbol that a screen reader could not announce usefully.
void ToolButton(RenderTreeBuilder& b, std::string_view testId, std::string_view cls, std::string_view label,
                std::string_view text, bool disabled, std::function<Task<void>()> onClick) {
    b.OpenElement("button");
    // Without an explicit type, a button inside a form would submit that form.
    b.AddAttribute("type", "button");
    b.AddAttribute("class", cls);
    b.AddAttribute("data-testid", testId);
    b.AddAttribute("title", label);
    b.AddAttribute("aria-label", label);
    b.AddAttribute("disabled", disabled);
    b.OnClick(std::move(onClick));
    b.AddContent(text);
    b.CloseElement();
}
}  // namespace

ProfileEditor::ProfileEditor() : canvas_(Ids::ProfileCanvasPrefix) {}

void ProfileEditor::OnParametersSet() {
    // A drag in progress holds an index into the list it began on. When Attach returns true the
    // drag is dropped without raising OnChanged, so that index is not applied to other data.
    if (editing_.Attach(Points)) EndDragState();
}

void ProfileEditor::EndDragState() {
    dragIndex_ = -1;
    dragStarting_ = false;
    // Raising the serial stops a StartDrag still waiting for its measurement. If the press took
    // serial 5 and a release makes it 6, the resumed StartDrag compares 5 with 6 and returns
    // before it sets dragIndex_.
    ++dragSerial_;
}

Task<void> ProfileEditor::NotifyChanged() {
    if (OnChanged.HasDelegate()) co_await OnChanged.InvokeAsync();
    // Runs after the parent's handler has finished, so the render also shows whatever that handler
    // changed in the list. It is requested even when no handler is bound.
    StateHasChanged();
}

Task<void> ProfileEditor::StartDrag(int index, PointerEventArgs e) {
    if (!editing_.IsIndex(index)) co_return;
    editing_.SelectedIndex = index;
    // Recorded at the press, before a move can alter the coordinates, so one entry covers the
    // whole drag. The label counts from one, like the numbers on the handles.
    editing_.PushUndo("Move point " + std::to_string(index + 1));
    std::uint64_t serial = ++dragSerial_;
    // While the canvas is being measured no index is set, so OnCanvasMove ignores moves.
    // dragStarting_ still lets a release or a press on the canvas recognise the drag and end it.
    dragIndex_ = -1;
    dragStarting_ = true;
    co_await canvas_.RefreshRect(Js());
    // A release, a press on the canvas or a new list during the wait ended this drag.
    if (serial != dragSerial_ || !editing_.IsIndex(index)) co_return;
    dragStarting_ = false;
    // The offset keeps the point from jumping to the pointer when a handle is grabbed off centre.
    // A point at X 0.50 grabbed at 0.48 gives an offset of 0.02, so a later move to 0.60 puts it
    // at 0.62.
    if (auto view = PointerToView(canvas_.Rect(), e)) {
        auto [fx, fy] = ProfileCanvas::FromScreen(view->first, view->second);
        dragOffsetX_ = editing_.Points()[index].X - fx;
        dragOffsetY_ = editing_.Points()[index].Y - fy;
    } else {
        // Without a usable mapping the point simply follows the pointer. Clearing both values also
        // keeps the offset of an earlier drag from being applied here.
        dragOffsetX_ = dragOffsetY_ = 0;
    }
    // From here on moves take effect. The index is set only once the offsets belong to this drag,
    // otherwise a move could use the previous ones.
    dragIndex_ = index;
    // Capturing the pointer keeps its moves and its release coming to the canvas when it leaves
    // the drawing area.
    co_await canvas_.Capture(Js(), e.PointerId);
}

// Maps through the rectangle already held by canvas_ instead of measuring again, so a move needs
// no wait and is applied at once.
void ProfileEditor::OnCanvasMove(const PointerEventArgs& e) {
    // Covers both the idle state, where the index is -1, and a list that has become shorter since
    // the drag began.
    if (!editing_.IsIndex(dragIndex_)) return;
    auto view = PointerToView(canvas_.Rect(), e);
    if (!view) return;
    auto [fx, fy] = ProfileCanvas::FromScreen(view->first, view->second);
    ProfilePoint& p = editing_.Points()[dragIndex_];
    // The offset can carry a point past the edge although the pointer is still inside: 0.99 plus
    // 0.02 is 1.01, which is kept at 1.0.
    p.X = std::clamp(fx + dragOffsetX_, 0.0, 1.0);
    p.Y = std::clamp(fy + dragOffsetY_, 0.0, 1.0);
    editing_.MarkSeen();
    StateHasChanged();
}

Task<void> ProfileEditor::OnCanvasUp(PointerEventArgs e) {
    // A release during the starting phase counts as well, otherwise StartDrag would resume and
    // attach the point to a pointer that is no longer down.
    if (dragIndex_ >= 0 || dragStarting_) {
        // The state is cleared before the first wait, so moves that arrive while the capture is
        // released no longer shift the point.
        EndDragState();
        co_await canvas_.Release(Js(), e.PointerId);
        co_await NotifyChanged();
        co_return;
    }
}

Task<void> ProfileEditor::OnCanvasDown(PointerEventArgs e) {
    // A press that finds a drag still open finishes that drag and is used up by it: it neither
    // clears the selection nor adds a point.
    if (dragIndex_ >= 0 || dragStarting_) {
        EndDragState();
        co_await canvas_.Release(Js(), e.PointerId);
        co_await NotifyChanged();
        co_return;
    }
    if (!addMode_) {
        // Outside add mode a press on the bare canvas clears the selection. Nothing is rendered
        // when nothing was selected, and OnChanged is not raised, since the selection is not part
        // of the profile.
        if (editing_.SelectedIndex != -1) {
            editing_.SelectedIndex = -1;
            StateHasChanged();
        }
        co_return;
    }
    co_await canvas_.RefreshRect(Js());
    auto view = PointerToView(canvas_.Rect(), e);
    // Add mode is checked again because it may have been switched off during the wait. Of two
    // quick presses, the first to resume clears the flag and the second returns here, so only one
    // point is added.
    if (!view || !addMode_) co_return;
    auto [fx, fy] = ProfileCanvas::FromScreen(view->first, view->second);
    addMode_ = false;
    co_await InsertPointAt(fx, fy);
}

void ProfileEditor::ToggleAddMode() {
    addMode_ = !addMode_;
    StateHasChanged();
}

Task<void> ProfileEditor::InsertPointAt(double x, double y) {
    // The canvas has margins around the plot, so a press there maps outside 0 to 1. A press giving
    // x 1.08 is stored as 1.0.
    editing_.InsertPointAt(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
    co_await NotifyChanged();
}

// An empty optional leaves that part of the point alone, so the X field, the Y field or a curve
// choice can each be sent on its own.
Task<void> ProfileEditor::UpdatePoint(int index, std::optional<double> x, std::optional<double> y,
                                      std::optional<PointInterpolation> interpolation) {
    if (!x && !y && !interpolation) {
        StateHasChanged();  // an entry that did not parse: show the stored value again
        co_return;
    }
    if (!editing_.UpdatePoint(index, x, y, interpolation)) co_return;
    co_await NotifyChanged();
}

Task<void> ProfileEditor::OnInterpChanged(ChangeEventArgs e) {
    // Text that names no known interpolation leaves the point unchanged and raises nothing, the
    // same as a setter that returns false.
    auto v = ProfileEditing::ParseInterpolation(e.Text());
    if (!v || !editing_.SetSelectedInterpolation(*v)) co_return;
    co_await NotifyChanged();
}

Task<void> ProfileEditor::RemoveSelected() {
    if (!editing_.RemoveSelected()) co_return;
    co_await NotifyChanged();
}

// Unlike RemoveSelected, Undo and Redo, this command has no result to test and reports a change
// each time it is called. AddPointAtMid and RestoreFromHistory do the same.
Task<void> ProfileEditor::ResetProfile() {
    editing_.ResetProfile();
    co_await NotifyChanged();
}

Task<void> ProfileEditor::AddPointAtMid() {
    editing_.AddPointAtMid();
    co_await NotifyChanged();
}

// The page script can call this through selfReference_ as well as the toolbar button. The script
// does not see the button's disabled state, so the check for an empty history has to be here.
Task<void> ProfileEditor::Undo() {
    if (!editing_.Undo()) co_return;
    co_await NotifyChanged();
}

Task<void> ProfileEditor::Redo() {
    if (!editing_.Redo()) co_return;
    co_await NotifyChanged();
}

// Here k counts back from the newest undo entry, as the rows of BuildHistoryPanel do: 0 is the
// latest step.
Task<void> ProfileEditor::RestoreFromHistory(int k) {
    editing_.RestoreFromHistory(k);
    co_await NotifyChanged();
}

Task<void> ProfileEditor::OnAfterRenderAsync(bool firstRender) {
    // The canvas element exists in the page only after the first render, and registering it once
    // is enough for the life of the component.
    if (!firstRender) co_return;
    if (!selfReference_)
        selfReference_ = Js().CreateReference(*this, {Method(std::string(Ids::UndoMethod), &ProfileEditor::Undo),
                                                       Method(std::string(Ids::RedoMethod), &ProfileEditor::Redo)});
    co_await canvas_.Register(Js(), selfReference_);
    // Measured now, so that the first moves of the first drag map through the real size.
    co_await canvas_.RefreshRect(Js());
}

void ProfileEditor::Dispose() {
    // The canvas is unregistered before the reference it was registered with is released, so the
    // page is not left holding a canvas tied to a released reference.
    canvas_.Unregister(TryService<ScriptBridge>());
    if (selfReference_) selfReference_->Release();
}

// The root element stays open across the three Build calls below, so each of them must close
// exactly the elements it opens, on early returns too.
void ProfileEditor::BuildRenderTree(RenderTreeBuilder& b) {
    std::string rootClass = "profile-editor";
    if (Expanded) rootClass += " expanded";
    rootClass += " ";
    if (addMode_) rootClass += "add-mode";
    b.OpenElement("div");
    b.AddAttribute("class", rootClass);
    b.AddAttribute("data-testid", Ids::ProfileRoot);

    const auto& pts = editing_.Points();
    b.OpenElement("div");
    b.AddAttribute("class", Ids::ToolbarClass);
    b.Element("span", [&] {
        b.AddAttribute("class", "editor-title");
        b.AddContent(addMode_ ? "Click on the canvas to add a point" : "Profile");
    });
    // Written out instead of using ToolButton because it is a toggle and needs aria-pressed, which
    // ToolButton does not offer.
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("class", addMode_ ? "editor-mode-btn active" : "editor-mode-btn");
    b.AddAttribute("data-testid", Ids::ProfileAdd);
    b.AddAttribute("title", "Add a point with the next click on the canvas");
    b.AddAttribute("aria-pressed", addMode_ ? "true" : "false");
    b.OnClick([this] { ToggleAddMode(); });
    b.AddContent("+ Point");
    b.CloseElement();
    // Removal is disabled below three points, so this button can take a profile from three points
    // to two but no further.
    ToolButton(b, Ids::ProfileRemove, Ids::ToolButtonClass, "Remove the selected point", "\u2212",
               !editing_.HasSelection() || pts.size() < 3, [this] { return RemoveSelected(); });
    ToolButton(b, Ids::ProfileReset, Ids::ToolButtonClass, "Reset the profile", "\u21BA", false,
               [this] { return ResetProfile(); });
    ToolButton(b, Ids::ProfileUndo, Ids::ToolButtonClass, "Undo", "\u21B6", editing_.UndoList().empty(),
               [this] { return Undo(); });
    ToolButton(b, Ids::ProfileRedo, Ids::ToolButtonClass, "Redo", "\u21B7", editing_.RedoList().empty(),
               [this] { return Redo(); });
    // ToolButton expects a callback that returns a task, so the plain toggle is wrapped in a
    // coroutine. It changes only the view and therefore does not raise OnChanged.
    ToolButton(b, Ids::ProfileHistoryToggle, Ids::ToolButtonClass, "Show the history",
               showHistory_ ? "Hide history" : "History", false, [this]() -> Task<void> {
                   ToggleHistory();
                   co_return;
               });
    ToolButton(b, Ids::ProfileExpand, Ids::ToolButtonClass, "Enlarge the editor", Expanded ? "Smaller" : "Larger",
               false, [this]() -> Task<void> {
                   ToggleExpanded();
                   co_return;
               });
    b.CloseElement();

    BuildCanvas(b);
    BuildSelectedPanel(b);
    BuildHistoryPanel(b);
    b.CloseElement();
}

// The drawing uses a fixed 360 by 360 view box. The plot spans x 40 to 344 and y 16 to 328, with
// the axis of revolution at x 192. These numbers are written out here and must stay in step with
// the mapping in ProfileCanvas.
void ProfileEditor::BuildCanvas(RenderTreeBuilder& b) {
    const auto& pts = editing_.Points();
    OpenEditorCanvas(
        b, canvas_, Ids::ProfileCanvas, "0 0 360 360", "Side profile",
        [this](const PointerEventArgs& e) { return OnCanvasDown(e); },
        [this](const PointerEventArgs& e) { OnCanvasMove(e); }, [this](const PointerEventArgs& e) { return OnCanvasUp(e); });

    for (int i = 0; i <= 4; ++i) {
        // Five lines each way make cells of 76 by 78. For i = 4 they fall on x 344 and y 328, the
        // far edges of the plot, and for i = 2 the vertical one falls on the axis.
        double y = 16 + 78 * i, x = 40 + 76 * i;
        Line(b, "grid", "40", N(y), "344", N(y));
        Line(b, "grid", N(x), "16", N(x), "328");
    }
    Line(b, "axis", "192", "16", "192", "328");
    // SVG paints in document order, so the silhouette comes first and both curves lie over it.
    for (auto [cls, text] : {std::pair{"silhouette", ProfileCanvas::SilhouettePath(pts)},
                             std::pair{"curve", ProfileCanvas::CurvePath(pts)},
                             std::pair{"curve-mirror", ProfileCanvas::MirroredCurvePath(pts)}}) {
        b.OpenElement("path");
        b.AddAttribute("class", cls);
        // Comparing through string_view compares the characters; comparing cls with a literal
        // directly would compare addresses.
        if (std::string_view(cls) == "silhouette") b.AddAttribute("data-testid", Ids::ProfileSilhouette);
        b.AddAttribute("d", text);
        b.CloseElement();
    }
    // Horizontal lines join the first and last points to the axis. front and back are undefined on
    // an empty list, hence the check.
    if (!pts.empty()) {
        auto first = ProfileCanvas::ToScreen(pts.front());
        auto last = ProfileCanvas::ToScreen(pts.back());
        Line(b, "rim", N(first.first), N(first.second), "192", N(first.second));
        Line(b, "rim", N(last.first), N(last.second), "192", N(last.second));
    }
    // Handles come after the curves so that they are painted on top and receive the pointer. Each
    // one captures its position in the list by value.
    for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
        auto [x, y] = ProfileCanvas::ToScreen(pts[i]);
        b.OpenElement("g");
        b.OpenElement("circle");
        b.AddAttribute("class", i == editing_.SelectedIndex ? "handle selected" : "handle");
        b.AddAttribute("data-testid", std::string(Ids::ProfileHandle) + std::to_string(i));
        b.AddAttribute("cx", N(x));
        b.AddAttribute("cy", N(y));
        b.AddAttribute("r", CanvasNumber(HandleRadius()));
        b.AddAttribute("tabindex", "0");
        b.AddAttribute("role", "button");
        b.AddAttribute("aria-label", "Point " + std::to_string(i + 1));
        // Stopping propagation keeps this press from also reaching OnCanvasDown, which would end
        // the drag just started or clear the selection just made.
        b.OnPointerDown([this, i](const PointerEventArgs& e) { return StartDrag(i, e); },
                        {.StopPropagation = true, .PreventDefault = true});
        // Gives the keyboard the selecting half of a press, as the button role promises. The index
        // is checked again because the list may have changed since this render.
        b.OnKeyDown([this, i](const KeyboardEventArgs& k) {
            if ((k.Key == "Enter" || k.Key == " ") && editing_.IsIndex(i)) editing_.SelectedIndex = i;
        });
        b.CloseElement();
        b.OpenElement("text");
        b.AddAttribute("class", "handle-label");
        // The label sits up and to the right, clear of the circle. For a handle at 200, 100 it
        // goes to 218, 92 at the normal size and to 212, 96 at the compact one.
        b.AddAttribute("x", CanvasNumber(x + HandleLabelOffsetX()));
        b.AddAttribute("y", CanvasNumber(y - HandleLabelOffsetY()));
        b.AddAttribute("style", "font-size:" + CanvasNumber(HandleLabelFontSize()) + "px");
        b.AddContent(i + 1);
        b.CloseElement();
        b.CloseElement();
    }
    b.Element("text", [&] {
        b.AddAttribute("class", "caption");
        b.AddAttribute("x", "192");
        b.AddAttribute("y", "350");
        b.AddContent("axis");
    });
    // The height's value runs along its dimension line inside the canvas: nothing to clip it or lie over it.
    b.Element("text", [&] {
        b.AddAttribute("class", "caption");
        b.AddAttribute("data-testid", Ids::ProfileHeightLabel);
        b.AddAttribute("x", "12");
        b.AddAttribute("y", "172");
        // The rotation centre repeats the text's own x and y, so the text turns in place; moving
        // one means moving the other. The 172 is the middle of the plot, (16 + 328) / 2.
        b.AddAttribute("transform", "rotate(-90 12 172)");
        b.AddContent("height " + Mm(ModelHeightMm));
    });

    // The height line spans the whole plot, not the extent of the points, because Y from 0 to 1
    // stands for the full model height.
    Line(b, "dim", "28", "16", "28", "328");
    Line(b, "dim", "24", "16", "32", "16");
    Line(b, "dim", "24", "328", "32", "328");
    // The text is an HTML block inside the SVG, and visible overflow keeps a value wider than w
    // from being cut off.
    auto label = [&](const std::string& x, const std::string& y, const char* w, const std::string& text) {
        b.OpenElement("foreignObject");
        b.AddAttribute("x", x);
        b.AddAttribute("y", y);
        b.AddAttribute("width", w);
        b.AddAttribute("height", "18");
        b.AddAttribute("style", "overflow:visible");
        b.Element("div", [&] {
            b.AddAttribute("class", "dim-label");
            b.AddContent(text);
        });
        b.CloseElement();
    };
    auto [xref, yref] = editing_.DimensionReference();
    // At 0.05 the line would reach only 7.6 units to each side of the axis, so narrower references
    // get no dimension.
    if (xref > 0.05) {
        // With xref 0.5 and yref 0.75, ry is 16 + 0.25 * 312 = 94 and the line runs from 116 to
        // 268. Y is turned over because screen y grows downwards.
        double ry = 16 + (1 - yref) * 312, xr = 192 + xref * 304 / 2, xl = 192 - xref * 304 / 2;
        Line(b, "dim", CanvasNumber(xl), N(ry), CanvasNumber(xr), N(ry));
        Line(b, "dim", CanvasNumber(xl), N(ry - 4), CanvasNumber(xl), N(ry + 4));
        Line(b, "dim", CanvasNumber(xr), N(ry - 4), CanvasNumber(xr), N(ry + 4));
        // X is a share of the radius, so xref 0.5 on an 80 mm model gives 2 * 0.5 * 40 = 40 mm.
        // The box is 100 wide from x 142, which centres it on the axis, and its 18 units of height
        // end at the line.
        label(CanvasNumber(142), CanvasNumber(ry - 18), "100", "\u2300 " + Mm(2 * xref * (ModelDiameterMm * 0.5)));
    }
    b.CloseElement();  // svg
}

void ProfileEditor::BuildSelectedPanel(RenderTreeBuilder& b) {
    if (!editing_.HasSelection()) return;
    const int i = editing_.SelectedIndex;
    const ProfilePoint& p = editing_.Points()[i];
    b.OpenElement("div");
    b.AddAttribute("class", "editor-point-panel");
    b.Element("div", [&] {
        b.AddAttribute("class", "editor-point-caption");
        b.AddContent("Point " + std::to_string(i + 1));
    });
    auto field = [&](std::string_view testId, const char* label, double value, bool isX) {
        // The limits repeat the 0 to 1 range that dragging and inserting clamp to.
        Fields::Number(b, {this, {}}, {.Label = label, .Limits = {0, 1, 0.01}, .Value = value,
                                       .TestId = testId, .Command = [this, isX](double v) {
                                           // The selection is read when the edit arrives, not when
                                           // the panel was built, so the value goes to the point
                                           // selected at that time.
                                           const int at = editing_.SelectedIndex;
                                           return isX ? UpdatePoint(at, v, std::nullopt, std::nullopt)
                                                      : UpdatePoint(at, std::nullopt, v, std::nullopt);
                                       }});
    };
    field(Ids::ProfileX, "X", p.X, true);
    field(Ids::ProfileY, "Y", p.Y, false);
    b.OpenElement("label");
    b.AddContent("Curve");
    b.OpenElement("select");
    b.AddAttribute("data-testid", Ids::ProfileInterpolation);
    b.OnChange([this](const ChangeEventArgs& e) { return OnInterpChanged(e); });
    for (auto v : {PointInterpolation::Smooth, PointInterpolation::Linear, PointInterpolation::Sharp}) {
        std::string name = ProfileEditing::InterpolationName(v);
        b.OpenElement("option");
        // The option's value is the name that OnInterpChanged later parses back, so
        // InterpolationName and ParseInterpolation must agree on it.
        b.AddAttribute("value", name);
        b.AddAttribute("selected", v == p.Interpolation);
        b.AddContent(name);
        b.CloseElement();
    }
    b.CloseElement();
    b.CloseElement();
    b.CloseElement();
}

void ProfileEditor::BuildHistoryPanel(RenderTreeBuilder& b) {
    const auto& undo = editing_.UndoList();
    // With only redo entries left the panel still opens, so that it can show the note at its end.
    if (!showHistory_ || (undo.empty() && editing_.RedoList().empty())) return;
    b.OpenElement("div");
    b.AddAttribute("class", "editor-history");
    b.Element("div", [&] {
        b.AddAttribute("class", "editor-history-title");
        b.AddContent("History");
    });
    // Only the newest 20 steps get a row; older ones stay in the undo list.
    int rows = std::min<int>(20, static_cast<int>(undo.size()));
    for (int k = 0; k < rows; ++k) {
        // The newest entry is at the back of the list. With 25 entries, row 0 shows undo[24] and
        // row 19 shows undo[5]. Since k stays below the size, the unsigned subtraction cannot
        // wrap.
        const ProfileHistoryEntry& entry = undo[undo.size() - 1 - k];
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("class", "history-row");
        b.AddAttribute("data-testid", std::string(Ids::ProfileHistoryRow) + std::to_string(k));
        b.AddAttribute("title", "Go back to before this step");
        b.OnClick([this, k] { return RestoreFromHistory(k); });
        b.AddContent(entry.Label);
        if (k == 0) b.Element("span", [&] {
            b.AddAttribute("class", "history-current");
            b.AddContent(" (last)");
        });
        b.CloseElement();
    }
    // The early return above has ruled out both lists being empty, so redo has at least one entry
    // here.
    if (undo.empty()) b.Element("div", [&] {
        b.AddAttribute("class", "history-note");
        b.AddContent("Everything is undone; redo brings it back.");
    });
    b.CloseElement();
}

}  // namespace Kelmora::Components
