/*
 * Handles the pointer, wires, node commands and layout of a node graph editor, with the graph
 * itself held in editing_ and pan and zoom in view_. Pointer positions are made relative to the
 * canvas by PointerToSvg, which relies on a rectangle that a gesture fetches from the page when it
 * starts. Commands look their node up again, apply the edit and send the graph out through
 * FireLivePreview only if something changed. Panning and moving nodes raise no preview.
 */
#include "editors/TextureGraphEditor.h"

#include "editors/GraphEditorIds.h"
#include "model/NumberFormat.h"
#include "model/Numeric.h"
#include "texture_graph/NodeTypeRegistry.h"
#include "viewer_bridge/PageCalls.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Kelmora::Components {

using namespace Platform;
namespace Ids = GraphEditorIds;

namespace {
// Page coordinates beyond this are no real screen; keeps positions and the graph text finite.
constexpr double CoordinateLimit = 1e6;

// NaN and infinities become 0, because clamp cannot bring a NaN into range; 2e6 becomes 1e6.
double Sane(double v) { return std::isfinite(v) ? std::clamp(v, -CoordinateLimit, CoordinateLimit) : 0.0; }
}  // namespace

// A fresh identifier for each instance keeps the canvas ids of two editors on one page apart.
TextureGraphEditor::TextureGraphEditor() : canvasId_(std::string(Ids::CanvasPrefix) + NewGuid()) {}

const std::array<std::string_view, 5>& TextureGraphEditor::Categories() {
    static const std::array<std::string_view, 5> list = {"Sources", "Math", "Shaping", "Masks", "Warps"};
    return list;
}

// The initial text is read once, so a later change of the parameter does not replace the graph
// being edited.
void TextureGraphEditor::OnInitialized() { editing_.Graph = GraphEditing::InitialGraph(InitialJson.Get()); }

void TextureGraphEditor::Dispose() {
    if (selfReference_) selfReference_->Release();
}

std::string TextureGraphEditor::OverlayClass() const {
    return std::string(mode_ == Mode::Split ? Ids::SplitClass : Ids::FullClass);
}

std::string TextureGraphEditor::OverlayStyle() const {
    if (mode_ != Mode::Split) return {};
    return std::string(Ids::SplitStylePrefix) + FormatShortest(splitPct_) + std::string(Ids::SplitStyleSuffix);
}

GraphCanvas::Point TextureGraphEditor::PointerToSvg(const MouseEventArgs& e) const {
    // With a known rectangle, ClientX 500 and a left edge of 120 give 380. Without one, the
    // offsets that came with the event are used.
    if (rectKnown_ && rectWidth_ > 0 && rectHeight_ > 0)
        return {Sane(e.ClientX - rectLeft_), Sane(e.ClientY - rectTop_)};
    return {Sane(e.OffsetX), Sane(e.OffsetY)};
}

Task<void> TextureGraphEditor::RefreshSvgRectAsync() {
    if (!canvasRef_.IsSet()) co_return;
    try {
        Services::PageCalls page(Js());
        auto rect = co_await page.GetElementRect(canvasRef_);
        if (!rect) co_return;
        const double vals[] = {rect->Left, rect->Top, rect->Width, rect->Height};
        // All four values are checked before the first is stored, so an unusable answer leaves the
        // previous rectangle whole.
        for (double v : vals)
            if (!std::isfinite(v) || std::fabs(v) > CoordinateLimit) co_return;
        rectLeft_ = rect->Left;
        rectTop_ = rect->Top;
        rectWidth_ = rect->Width;
        rectHeight_ = rect->Height;
        rectKnown_ = true;
    } catch (...) {
        // No answer: the last rectangle, or the event offsets, serve.
    }
}

Task<void> TextureGraphEditor::FireLivePreview() {
    if (!OnLivePreview.HasDelegate()) co_return;
    std::string json;
    try {
        json = editing_.Graph.ToJson();
    } catch (const std::exception&) {
        co_return;  // the editor keeps every number finite; a graph it cannot write is not sent
    }
    // Called outside the try block, so an exception from the parent's handler is not mistaken for
    // a graph that cannot be written.
    co_await OnLivePreview.InvokeAsync(std::move(json));
}

Task<void> TextureGraphEditor::FireLayoutChanged() {
    if (!OnLayoutChanged.HasDelegate()) co_return;
    co_await OnLayoutChanged.InvokeAsync(Layout{mode_ == Mode::Split, splitPct_});
}

// ---- canvas and pointer

Task<void> TextureGraphEditor::OnCanvasMouseDown(MouseEventArgs e) {
    // Accepts the left, middle and right buttons, numbered 0 to 2; all three pan.
    if (e.Button < 0 || e.Button > 2) co_return;
    co_await RefreshSvgRectAsync();
    const auto p = PointerToSvg(e);
    panning_ = true;
    panMoved_ = false;
    panStartX_ = p.first;
    panStartY_ = p.second;
    // The pan at the press is kept, and each move is measured from it. Adding up small steps
    // instead would also add up their rounding.
    panOriginX_ = view_.PanX;
    panOriginY_ = view_.PanY;
}

void TextureGraphEditor::OnMouseMove(const MouseEventArgs& e) {
    const auto p = PointerToSvg(e);
    lastPointerX_ = p.first;
    lastPointerY_ = p.second;
    if (panning_) {
        const double dx = p.first - panStartX_, dy = p.second - panStartY_;
        // Once set, this stays set until the release, so returning to the starting spot does not
        // turn a pan back into a click.
        if (std::fabs(dx) + std::fabs(dy) > GraphCanvas::ClickSlop) panMoved_ = true;
        view_.PanX = Sane(panOriginX_ + dx);
        view_.PanY = Sane(panOriginY_ + dy);
        return;
    }
    if (draggingNode_ && dragNodeId_) {
        // The node is looked up on each move because it may have been deleted during the drag.
        if (auto* node = editing_.Find(*dragNodeId_)) {
            const auto c = view_.ToCanvas(p.first, p.second);
            node->X = Sane(c.first - dragOffsetX_);
            node->Y = Sane(c.second - dragOffsetY_);
        }
    }
}

void TextureGraphEditor::OnMouseUp(const MouseEventArgs&) {
    // A press that stayed within the slop counts as a click on empty canvas.
    if (panning_ && !panMoved_) editing_.ClearSelection();
    draggingNode_ = false;
    dragNodeId_.reset();
    panning_ = false;
    panMoved_ = false;
    // The rectangle is trusted for one gesture only, since the page may scroll or change its
    // layout before the next one.
    rectKnown_ = false;
}

Task<void> TextureGraphEditor::OnCanvasWheel(WheelEventArgs e) {
    co_await RefreshSvgRectAsync();
    const auto p = PointerToSvg(e);
    view_.WheelZoom(e.DeltaY, p);
    // Zooming around the pointer can shift the pan, so it is brought back within the limits
    // afterwards.
    view_.PanX = Sane(view_.PanX);
    view_.PanY = Sane(view_.PanY);
}

// The id and event are taken by value because the coroutine uses them after its wait.
Task<void> TextureGraphEditor::StartDragNode(std::size_t index, std::string id, MouseEventArgs e) {
    co_await RefreshSvgRectAsync();
    const auto p = PointerToSvg(e);
    const auto* node = editing_.At(index, id);
    if (!node) co_return;  // gone while the page answered
    draggingNode_ = true;
    dragNodeId_ = id;
    const auto c = view_.ToCanvas(p.first, p.second);
    // With the pointer at 130 and the node at 100 the offset is 30, so moving to 150 puts the node
    // at 120 without a jump.
    dragOffsetX_ = c.first - node->X;
    dragOffsetY_ = c.second - node->Y;
    editing_.SelectedNodeId = id;
    editing_.PendingWireFromId.reset();
}

// ---- wires, numbers and choices

void TextureGraphEditor::SelectNode(std::size_t index, const std::string& id) {
    if (!editing_.At(index, id)) return;
    editing_.SelectedNodeId = id;
    editing_.PendingWireFromId.reset();
}

void TextureGraphEditor::OnOutputSocketClick(std::size_t index, const std::string& id) {
    if (const auto* node = editing_.At(index, id)) editing_.ClickOutput(*node);
}

Task<void> TextureGraphEditor::OnInputSocketClick(std::size_t index, std::string id, std::string socket) {
    auto* node = editing_.At(index, id);
    if (!node || !editing_.ClickInput(*node, socket)) co_return;
    co_await FireLivePreview();
}

Task<void> TextureGraphEditor::DisconnectWire(std::size_t index, std::string id, std::string socket) {
    auto* node = editing_.At(index, id);
    if (!node || !editing_.Disconnect(*node, socket)) co_return;
    co_await FireLivePreview();
}

Task<void> TextureGraphEditor::SetParam(std::size_t index, std::string id, std::string key, std::optional<std::string> text) {
    auto* node = editing_.At(index, id);
    // An absent text is passed on as a null pointer. Otherwise the pointer refers to this
    // coroutine's own copy.
    if (!node || !editing_.SetParam(*node, key, text ? &*text : nullptr)) co_return;
    co_await FireLivePreview();
}

Task<void> TextureGraphEditor::SetChoice(std::size_t index, std::string id, std::string key, std::optional<std::string> text) {
    auto* node = editing_.At(index, id);
    if (!node || !editing_.SetChoice(*node, key, text ? &*text : nullptr)) co_return;
    co_await FireLivePreview();
}

// ---- nodes, presets and commands

Task<void> TextureGraphEditor::AddNode(std::string typeKey) {
    // An unknown type is turned away before the page is asked for anything.
    if (!Services::NodeTypeRegistry::Get(typeKey)) co_return;
    co_await RefreshSvgRectAsync();
    // A new node goes to the middle of what is visible: a canvas of 800 by 600 gives 400, 300,
    // which ToCanvas then converts for the current pan and zoom.
    const GraphCanvas::Point centre = rectKnown_ ? GraphCanvas::Point{rectWidth_ / 2, rectHeight_ / 2}
                                                 : GraphCanvas::Point{GraphCanvas::FallbackCentreX, GraphCanvas::FallbackCentreY};
    const auto c = view_.ToCanvas(centre.first, centre.second);
    if (!editing_.AddNode(typeKey, {Sane(c.first), Sane(c.second)})) co_return;
    co_await FireLivePreview();
}

Task<void> TextureGraphEditor::DeleteNode(std::string id) {
    if (!editing_.DeleteNode(id)) co_return;
    co_await FireLivePreview();
}

Task<void> TextureGraphEditor::SetAsRoot(std::string id) {
    if (!editing_.SetAsRoot(id)) co_return;
    co_await FireLivePreview();
}

Task<void> TextureGraphEditor::ChoosePreset(std::string choice) {
    presetChoice_ = std::move(choice);
    co_await OnLoadPreset();
}

Task<void> TextureGraphEditor::OnLoadPreset() {
    const std::string choice = presetChoice_;
    if (!editing_.LoadPreset(choice)) co_return;
    // Cleared only after a successful load; a preset that fails to load leaves the choice as it
    // was.
    presetChoice_.clear();
    co_await FireLivePreview();
}

Task<void> TextureGraphEditor::OnClearAll() {
    editing_.ClearAll();
    co_await FireLivePreview();
}

Task<void> TextureGraphEditor::OnApply() {
    // The preview goes out first, so a live listener has the final graph before OnComplete is
    // raised. If the graph cannot be written, OnComplete is not raised.
    co_await FireLivePreview();
    if (!OnComplete.HasDelegate()) co_return;
    std::string json;
    try {
        json = editing_.Graph.ToJson();
    } catch (const std::exception&) {
        co_return;
    }
    co_await OnComplete.InvokeAsync(std::move(json));
}

Task<void> TextureGraphEditor::OnCancel() {
    if (OnCanceled.HasDelegate()) co_await OnCanceled.InvokeAsync();
}

// ---- layout

Task<void> TextureGraphEditor::SetMode(Mode mode) {
    mode_ = mode;
    co_await FireLayoutChanged();
}

Task<void> TextureGraphEditor::OnResizerDown() {
    // Created at the first resize and reused for later ones; Dispose releases it.
    if (!selfReference_)
        selfReference_ = Js().CreateReference(
            *this, {Platform::Method(std::string(Ids::SplitWidthMethod), &TextureGraphEditor::SetSplitWidthPct)});
    Services::PageCalls page(Js());
    co_await page.StartSplitResize(selfReference_, std::string(Ids::SplitWidthMethod));
}

Task<void> TextureGraphEditor::SetSplitWidthPct(double percent) {
    if (!std::isfinite(percent)) co_return;  // outside input: a share that is no number changes nothing
    // Split widths from the page are held within the limits, so neither side can be dragged away
    // entirely.
    splitPct_ = std::clamp(percent, MinSplitPct, MaxSplitPct);
    // The call comes from page script rather than from an event of this component, so the render
    // is requested explicitly.
    StateHasChanged();
    co_await FireLayoutChanged();
}

std::string TextureGraphEditor::ValueText(double v, int decimals) const {
    NumberCulture c;
    c.DecimalSeparator = DecimalSeparator.Get();
    return FormatFixed(v, 0, decimals, c);
}

}  // namespace Kelmora::Components
