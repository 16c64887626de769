#pragma once
// The cross-section editor: one drawn layer of a loft on a zoomable square canvas, with the copies
// its symmetry mode generates, ghosts of the neighbouring layers, starter shapes, transforms of the
// whole outline and an undo history. Edits change the given layer in place and raise OnChanged.
#include "editors/CrossSectionEditing.h"
#include "editors/EditorCanvas.h"
#include "platform/Ui.h"

#include <set>

namespace Kelmora::Components {

// The starter templates offered where no settings store is registered.
const std::set<std::string>& DefaultCrossSectionTemplates();

// Parameters are plain fields: the editor renders with every render of its parent (see ProfileEditor).
class CrossSectionEditor : public Platform::Component {
public:
    CrossSectionEditor();

    // The layer edited in place; null edits a layer of the editor's own.
    Models::DrawnCrossSection* Layer = nullptr;
    const Models::DrawnCrossSection* PreviousLayer = nullptr;
    const Models::DrawnCrossSection* NextLayer = nullptr;
    Platform::EventCallback<> OnChanged;
    Platform::EventCallback<double> OnRequestPhysicalScale;
    Platform::EventCallback<> OnRequestPickShapes;
    bool CompactHandles = false;

    int SelectedIndex() const { return editing_.SelectedIndex; }
    const CrossSectionEditing& Editing() const { return editing_; }
    const CanvasBridge& Canvas() const { return canvas_; }
    double Zoom() const { return zoom_; }

    double HandleRadius() const { return CompactHandles ? 4 : 9; }
    double MirrorRadius() const { return CompactHandles ? 2 : 4; }
    double HandleLabelOffsetX() const { return CompactHandles ? 12 : 18; }
    double HandleLabelOffsetY() const { return CompactHandles ? 4 : 8; }
    double HandleLabelFontSize() const { return CompactHandles ? 8 : 11; }

    void ZoomBy(double factor);
    void ResetZoom();
    Platform::Task<void> Undo();
    Platform::Task<void> Redo();
    Platform::Task<void> StartDrag(int index, Platform::PointerEventArgs e);
    Platform::Task<void> OnCanvasDown(Platform::PointerEventArgs e);
    void OnCanvasMove(const Platform::PointerEventArgs& e);
    Platform::Task<void> OnCanvasUp(Platform::PointerEventArgs e);
    Platform::Task<void> SetMode(Models::DrawMode m);
    Platform::Task<void> SetStyle(Models::DrawShapeStyle s);
    Platform::Task<void> LoadStarterShape(const Services::CrossSectionTemplates::Template& t);
    Platform::Task<void> SetShapeParam(const Services::CrossSectionTemplates::Template& t, int value);
    Platform::Task<void> RotatePoints(double degrees);
    Platform::Task<void> ScalePoints(double factor);
    Platform::Task<void> TranslatePoints(double dx, double dz);
    Platform::Task<void> CenterPoints();
    Platform::Task<void> ResetCircle();
    Platform::Task<void> RemoveSelected();
    Platform::Task<void> UpdateSelected(std::optional<double> x, std::optional<double> z);
    Platform::Task<void> NotifyChanged();

    static std::string ModeIcon(Models::DrawMode m);
    static std::string ModeName(Models::DrawMode m);

protected:
    void OnParametersSet() override;
    Platform::Task<void> OnAfterRenderAsync(bool firstRender) override;
    void Dispose() override;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    std::optional<std::pair<double, double>> PointerToLayer(const Platform::PointerEventArgs& e) const;
    void BuildCanvas(Platform::RenderTreeBuilder& b);
    std::set<std::string> EnabledTemplates() const;

    CrossSectionEditing editing_;
    CanvasBridge canvas_;
    double zoom_ = 1;
    int dragIndex_ = -1;
    std::uint64_t dragSerial_ = 0;
    std::uint64_t endingSerial_ = ~std::uint64_t(0);  // the drag whose release is under way
    Platform::ObjectReferencePtr selfReference_;
};

}  // namespace Kelmora::Components
