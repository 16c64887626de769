#pragma once
// The editing side of the profile editor without the page: the mapping between the profile and
// the canvas, the path texts, and every edit of the profile list with its named history.
// The list belongs to the design; the history belongs to the list it was recorded on.
#include "model/CeramicModel.h"
#include "model/SnapshotHistory.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kelmora::Components {

using ProfileHistoryEntry = HistoryStep<std::vector<Models::ProfilePoint>>;

namespace ProfileCanvas {
inline constexpr double AxisX = 192;
inline constexpr double RadiusScale = 152;  // view units per unit of X
inline constexpr double Top = 16;
inline constexpr double Bottom = 328;
inline constexpr double HeightScale = 312;

std::pair<double, double> ToScreen(const Models::ProfilePoint& p);
double MirroredX(const Models::ProfilePoint& p);
// Profile coordinates of a canvas position, each within 0..1 (left of the axis is X = 0).
std::pair<double, double> FromScreen(double x, double y);

std::string CurvePath(const std::vector<Models::ProfilePoint>& points);
std::string MirroredCurvePath(const std::vector<Models::ProfilePoint>& points);
std::string SilhouettePath(const std::vector<Models::ProfilePoint>& points);
}  // namespace ProfileCanvas

class ProfileEditing {
public:
    static constexpr std::size_t HistoryLimit = 100;

    ProfileEditing();
    ProfileEditing(const ProfileEditing&) = delete;
    ProfileEditing& operator=(const ProfileEditing&) = delete;

    // The list being edited (the design's own). Handing over another list, or the same list
    // refilled from outside (a new or opened design lives in the same place), clears the history
    // and the selection: a step recorded on one design never lands in another. Returns true then.
    bool Attach(std::vector<Models::ProfilePoint>* list);
    // Records the list as this editor leaves it; every change of the editor's own ends with it.
    void MarkSeen();
    std::vector<Models::ProfilePoint>& Points() { return *points_; }
    const std::vector<Models::ProfilePoint>& Points() const { return *points_; }

    int SelectedIndex = -1;
    bool HasSelection() const { return SelectedIndex >= 0 && SelectedIndex < static_cast<int>(points_->size()); }
    bool IsIndex(int i) const { return i >= 0 && i < static_cast<int>(points_->size()); }

    const std::vector<ProfileHistoryEntry>& UndoList() const { return history_.UndoList(); }
    const std::vector<ProfileHistoryEntry>& RedoList() const { return history_.RedoList(); }

    void PushUndo(std::string label);
    bool Undo();
    bool Redo();
    // Undoes k + 1 steps (fewer when the history runs out).
    void RestoreFromHistory(int k);

    // Where InsertPointAt puts a point of height y.
    int InsertIndex(double y) const;
    void InsertPointAt(double x, double y);
    // The typed numbers of point i; nothing (and no step) when i is not a point.
    bool UpdatePoint(int i, std::optional<double> x, std::optional<double> y,
                     std::optional<Models::PointInterpolation> interpolation);
    // The interpolation chosen by its member name or number (defined members only).
    static std::optional<Models::PointInterpolation> ParseInterpolation(const std::string* text);
    bool SetSelectedInterpolation(Models::PointInterpolation value);
    bool RemoveSelected();
    void ResetProfile();
    void AddPointAtMid();

    // The point that the dimensions refer to: the selected one, else the widest.
    std::pair<double, double> DimensionReference() const;

    static std::string InterpolationName(Models::PointInterpolation v);

private:
    std::vector<Models::ProfilePoint> Snapshot() const;
    void ApplyState(const std::vector<Models::ProfilePoint>& state);

    std::vector<Models::ProfilePoint> own_;
    std::vector<Models::ProfilePoint>* points_;
    std::vector<Models::ProfilePoint> seen_;
    SnapshotHistory<std::vector<Models::ProfilePoint>> history_{HistoryLimit};
};

}  // namespace Kelmora::Components
