#pragma once
// The cross-section editor without the page: the layer square on the zoomable canvas, the
// symmetry expansion (the loft mesher's own, so the outline shown is the outline lofted), the
// outline texts, and every edit of a drawn layer with its undo history. The history belongs to
// the layer it was recorded on.
#include "model/CeramicModel.h"
#include "model/CrossSectionTemplates.h"
#include "model/SnapshotHistory.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kelmora::Components {

namespace CrossSectionView {
inline constexpr double MinZoom = 0.5;
inline constexpr double MaxZoom = 8;

std::pair<double, double> ToScreen(double x, double z);
// Layer coordinates of a view position, each within -1..1.
std::pair<double, double> FromScreen(double sx, double sy);
// Origin and size of the view box at a zoom.
std::pair<double, double> ViewBox(double zoom);
std::string ViewBoxText(double zoom);

// The drawn points followed by the copies the layer's mode generates.
std::vector<Models::DrawnPoint> ExpandedPoints(const Models::DrawnCrossSection& layer);
std::vector<Models::DrawnPoint> Mirror(const std::vector<Models::DrawnPoint>& points, bool flipX, bool flipZ);
std::vector<Models::DrawnPoint> MirrorQuad(const std::vector<Models::DrawnPoint>& points);
std::vector<Models::DrawnPoint> Windmill(const std::vector<Models::DrawnPoint>& points);
// Only the generated copies (nothing in free mode).
std::vector<Models::DrawnPoint> MirrorPreviewPoints(const Models::DrawnCrossSection& layer);

std::string FullShapePath(const Models::DrawnCrossSection& layer);
// A neighbour's outline, drawn at its physical size relative to the edited layer.
std::string NeighborShapePath(const Models::DrawnCrossSection& layer, const Models::DrawnCrossSection& neighbor);
}  // namespace CrossSectionView

class CrossSectionEditing {
public:
    static constexpr std::size_t HistoryLimit = 100;

    struct Snapshot {
        std::vector<Models::DrawnPoint> Points;
        Models::DrawMode Mode = Models::DrawMode::Free;
        Models::DrawShapeStyle Style = Models::DrawShapeStyle::Smooth;
    };

    CrossSectionEditing();
    CrossSectionEditing(const CrossSectionEditing&) = delete;
    CrossSectionEditing& operator=(const CrossSectionEditing&) = delete;

    // Handing over another layer, or the same layer refilled from outside (layers live in a list
    // of the design), clears the history, the selection, the active template and the rotation
    // budget; the stored template parameters stay. Returns true then.
    bool Attach(Models::DrawnCrossSection* layer);
    // Records the layer as this editor leaves it; every change of the editor's own ends with it.
    void MarkSeen() { seen_ = TakeSnapshot(); }
    Models::DrawnCrossSection& Layer() { return *layer_; }
    const Models::DrawnCrossSection& Layer() const { return *layer_; }

    int SelectedIndex = -1;
    bool IsIndex(int i) const { return i >= 0 && i < static_cast<int>(layer_->Points.size()); }
    bool HasSelection() const { return IsIndex(SelectedIndex); }

    const std::vector<HistoryStep<Snapshot>>& UndoList() const { return history_.UndoList(); }
    const std::vector<HistoryStep<Snapshot>>& RedoList() const { return history_.RedoList(); }
    const std::optional<std::string>& ActiveTemplateName() const { return activeTemplate_; }
    double CumulativeRotation() const { return cumulativeRotation_; }

    Snapshot TakeSnapshot() const;
    void PushUndo();
    void RestoreFrom(const Snapshot& s);
    bool Undo();
    bool Redo();

    // A point added by a press on the canvas (at the end of the list, selected).
    void AddPoint(double x, double z);
    bool SetMode(Models::DrawMode m);
    bool SetStyle(Models::DrawShapeStyle s);

    int GetShapeParam(const Services::CrossSectionTemplates::Template& t) const;
    // Stores the value; true when the template is the active one and must be loaded again.
    bool SetShapeParam(const Services::CrossSectionTemplates::Template& t, int value);
    void LoadStarterShape(const Services::CrossSectionTemplates::Template& t);
    // The active template when it has a parameter.
    const Services::CrossSectionTemplates::Template* ActiveParameterTemplate() const;

    bool RotatePoints(double degrees);
    // Grows or shrinks about the centroid. With a listener, growth stops at the square's edge and
    // the factor left over is returned for the parent's physical scale (nothing when none is left).
    struct ScaleResult {
        bool Changed = false;
        std::optional<double> PhysicalRequest;
    };
    ScaleResult ScalePoints(double factor, bool hasListener);
    bool TranslatePoints(double dx, double dz);
    bool CenterPoints();
    void ResetCircle();
    bool RemoveSelected();
    bool UpdateSelected(std::optional<double> x, std::optional<double> z);

private:
    std::pair<double, double> Centroid() const;

    Models::DrawnCrossSection own_;
    Models::DrawnCrossSection* layer_;
    Snapshot seen_;
    SnapshotHistory<Snapshot> history_{HistoryLimit};
    std::optional<std::string> activeTemplate_;
    std::map<std::string, int> shapeParams_;
    double cumulativeRotation_ = 0;
};

}  // namespace Kelmora::Components
