#pragma once
// The texture graph editor: node cards joined by wires on a pannable, zoomable SVG canvas, a
// palette of the node types, an inspector of the selected node, a preset list and its commands.
// It edits its own copy of the graph and hands the whole graph as JSON text to its owner after
// every change (the live preview), on apply, and reports its layout (split beside the viewport,
// or full). Its view is in TextureGraphEditorView.cpp; the graph edits in GraphEditing.
#include "editors/GraphCanvas.h"
#include "editors/GraphEditing.h"
#include "platform/Ui.h"
#include "viewer_bridge/PageRules.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace Kelmora::Components {

class TextureGraphEditor : public Platform::Component {
public:
    enum class Mode { Split = 0, Full = 1 };
    // (the layout is split, the split width in percent)
    using Layout = std::pair<bool, double>;

    static constexpr double DefaultSplitPct = 55.0;
    static constexpr double MinSplitPct = Services::PageRules::MinSplitPct;
    static constexpr double MaxSplitPct = Services::PageRules::MaxSplitPct;

    TextureGraphEditor();

    // Read once, when the editor initialises; a later value is ignored.
    Platform::Parameter<std::optional<std::string>> InitialJson;
    Platform::EventCallback<std::string> OnComplete;
    Platform::EventCallback<> OnCanceled;
    Platform::EventCallback<std::string> OnLivePreview;
    Platform::EventCallback<Layout> OnLayoutChanged;
    // The interface language's decimal separator, for the value texts and the zoom readout.
    Platform::Parameter<char> DecimalSeparator = '.';

    // The five node categories in palette order.
    static const std::array<std::string_view, 5>& Categories();

    // State, for the view and the tests.
    const GraphEditing& Editing() const { return editing_; }
    const Services::EditorGraph& Graph() const { return editing_.Graph; }
    const GraphCanvas::View& View() const { return view_; }
    Mode LayoutMode() const { return mode_; }
    double SplitWidthPct() const { return splitPct_; }
    const std::string& CanvasId() const { return canvasId_; }
    bool Panning() const { return panning_; }
    bool DraggingNode() const { return draggingNode_; }
    const std::string& PresetChoice() const { return presetChoice_; }
    GraphCanvas::Point LastPointer() const { return {lastPointerX_, lastPointerY_}; }

    std::string OverlayClass() const;
    std::string OverlayStyle() const;
    std::string CanvasTransform() const { return GraphCanvas::CanvasTransform(view_.PanX, view_.PanY, view_.Zoom); }

    // Canvas and pointer.
    Platform::Task<void> OnCanvasMouseDown(Platform::MouseEventArgs e);
    void OnMouseMove(const Platform::MouseEventArgs& e);
    void OnMouseUp(const Platform::MouseEventArgs& e);
    Platform::Task<void> OnCanvasWheel(Platform::WheelEventArgs e);
    void OnZoomIn() { view_.ZoomIn(); }
    void OnZoomOut() { view_.ZoomOut(); }
    void OnZoomReset() { view_.Reset(); }
    // Nodes by their place in the list and their id as drawn (see GraphEditing).
    Platform::Task<void> StartDragNode(std::size_t index, std::string id, Platform::MouseEventArgs e);
    // Enter or space on a focused header band: the node becomes the selected one.
    void SelectNode(std::size_t index, const std::string& id);
    void OnOutputSocketClick(std::size_t index, const std::string& id);
    Platform::Task<void> OnInputSocketClick(std::size_t index, std::string id, std::string socket);
    Platform::Task<void> DisconnectWire(std::size_t index, std::string id, std::string socket);
    Platform::Task<void> SetParam(std::size_t index, std::string id, std::string key, std::optional<std::string> text);
    Platform::Task<void> SetChoice(std::size_t index, std::string id, std::string key, std::optional<std::string> text);
    Platform::Task<void> AddNode(std::string typeKey);
    Platform::Task<void> DeleteNode(std::string id);
    Platform::Task<void> SetAsRoot(std::string id);
    // The preset list's new value, then its load.
    Platform::Task<void> ChoosePreset(std::string choice);
    Platform::Task<void> OnLoadPreset();
    Platform::Task<void> OnClearAll();
    Platform::Task<void> OnApply();
    Platform::Task<void> OnCancel();
    Platform::Task<void> SetMode(Mode mode);
    Platform::Task<void> OnResizerDown();
    // Called by the page through the editor's reference while the divider is dragged.
    Platform::Task<void> SetSplitWidthPct(double percent);

protected:
    void OnInitialized() override;
    void Dispose() override;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    GraphCanvas::Point PointerToSvg(const Platform::MouseEventArgs& e) const;
    Platform::Task<void> RefreshSvgRectAsync();
    Platform::Task<void> FireLivePreview();
    Platform::Task<void> FireLayoutChanged();

    void BuildTopBar(Platform::RenderTreeBuilder& b);
    void BuildPalette(Platform::RenderTreeBuilder& b);
    void BuildCanvasColumn(Platform::RenderTreeBuilder& b);
    void BuildWires(Platform::RenderTreeBuilder& b);
    void BuildNode(Platform::RenderTreeBuilder& b, std::size_t index, const Services::EditorNode& node);
    void BuildInspector(Platform::RenderTreeBuilder& b);
    std::string ValueText(double v, int decimals) const;

    GraphEditing editing_;
    GraphCanvas::View view_;
    std::string presetChoice_;
    std::string canvasId_;
    Platform::ElementReference canvasRef_;
    Platform::ObjectReferencePtr selfReference_;

    std::optional<std::string> dragNodeId_;
    bool draggingNode_ = false;
    double dragOffsetX_ = 0, dragOffsetY_ = 0;
    double lastPointerX_ = 0, lastPointerY_ = 0;
    double rectLeft_ = 0, rectTop_ = 0, rectWidth_ = 0, rectHeight_ = 0;
    bool rectKnown_ = false;
    bool panning_ = false, panMoved_ = false;
    double panStartX_ = 0, panStartY_ = 0, panOriginX_ = 0, panOriginY_ = 0;
    Mode mode_ = Mode::Split;
    double splitPct_ = DefaultSplitPct;
};

}  // namespace Kelmora::Components
