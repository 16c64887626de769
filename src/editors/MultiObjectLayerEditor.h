#pragma once
// The loft-primitive layer editor: up to eight ellipses and rectangles of one loft layer on the
// square canvas, with the neighbouring layers' primitives as ghosts. A primitive moves by dragging
// it and resizes by dragging a corner handle; a panel switches its shape and sets its rotation.
// The layer's primitive list is edited in place; every committed change raises OnChanged.
#include "editors/EditorCanvas.h"
#include "model/CeramicModel.h"
#include "model/TypedNumber.h"
#include "platform/Ui.h"

namespace Kelmora::Components {

// Parameters are plain fields: the editor renders with every render of its parent (see ProfileEditor).
class MultiObjectLayerEditor : public Platform::Component {
public:
    enum class ResizeCorner { RightTop = 0, LeftTop = 1, RightBottom = 2, LeftBottom = 3 };
    enum class DragKind { None, Move, Resize };

    static constexpr std::size_t MaxPrimitives = 8;
    static constexpr double LayerToCanvasScale = 180;

    MultiObjectLayerEditor();

    Models::DrawnCrossSection* Layer = nullptr;
    const Models::DrawnCrossSection* PreviousLayer = nullptr;
    const Models::DrawnCrossSection* NextLayer = nullptr;
    Platform::EventCallback<> OnChanged;

    int SelectedIndex = -1;
    DragKind CurrentDrag() const { return dragKind_; }
    int DragIndex() const { return dragIndex_; }
    const CanvasBridge& Canvas() const { return canvas_; }

    static std::pair<double, double> ToScreen(double x, double z);
    // Layer coordinates of a canvas position, each within -1.5..1.5.
    static std::pair<double, double> FromScreen(double sx, double sy);
    static std::pair<double, double> CornerHandlePosition(const Models::LoftPrimitive& p, ResizeCorner corner);
    // The drags' arithmetic: a move keeps the grab offset, a resize follows the pointer in the
    // primitive's own frame about its fixed centre.
    static void MoveTo(Models::LoftPrimitive& p, double x, double z, double offsetX, double offsetZ);
    static void ResizeTo(Models::LoftPrimitive& p, double x, double z);

    Platform::Task<void> AddPrimitive(Models::LoftPrimitiveShape shape);
    Platform::Task<void> RemoveSelected();
    Platform::Task<void> SetSelectedShape(Platform::ChangeEventArgs value);
    Platform::Task<void> NotifyChanged();
    Platform::Task<void> StartMoveDrag(int index, Platform::PointerEventArgs e);
    Platform::Task<void> StartResizeDrag(int index, ResizeCorner corner, Platform::PointerEventArgs e);
    Platform::Task<void> OnCanvasDown(Platform::PointerEventArgs e);
    void OnCanvasMove(const Platform::PointerEventArgs& e);
    Platform::Task<void> OnCanvasUp(Platform::PointerEventArgs e);

    // The rotation field: whole degrees round the turn.
    static constexpr NumberLimits RotationLimits{0, 359, 1, true, true};

protected:
    void OnParametersSet() override;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;
    Platform::Task<void> OnAfterRenderAsync(bool firstRender) override;

private:
    std::vector<Models::LoftPrimitive>& Primitives() { return layer_->Primitives; }
    bool IsIndex(int i) const { return i >= 0 && i < static_cast<int>(layer_->Primitives.size()); }
    std::optional<std::pair<double, double>> PointerToLayer(const Platform::PointerEventArgs& e) const;
    void RenderPrimitive(Platform::RenderTreeBuilder& b, const Models::LoftPrimitive& p, bool ghost, bool selected,
                         bool previousGhost);
    Platform::Task<void> BeginDrag(int index, DragKind kind, Platform::PointerEventArgs e);

    Models::DrawnCrossSection own_;
    Models::DrawnCrossSection* layer_ = &own_;
    CanvasBridge canvas_;
    int dragIndex_ = -1;
    DragKind dragKind_ = DragKind::None;
    // The layer the drag began on: a drag never moves a primitive of a layer handed over meanwhile.
    const Models::DrawnCrossSection* dragLayer_ = nullptr;
    double dragOffsetX_ = 0, dragOffsetZ_ = 0;
    std::uint64_t dragSerial_ = 0;
    std::uint64_t endingSerial_ = ~std::uint64_t(0);  // the drag whose release is under way
};

}  // namespace Kelmora::Components
