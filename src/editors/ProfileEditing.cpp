/*
 * Edits a profile's point list in place and maps it to and from the canvas. An edit first calls
 * PushUndo, which stores the list as it is at that moment, then changes the list and ends with
 * MarkSeen. Undo and Redo bring back a stored list through ApplyState, which calls MarkSeen too.
 * Attach compares the list with that last seen copy, so an edit without MarkSeen would pass for a
 * change from outside and clear the history.
 */
#include "editors/ProfileEditing.h"

#include "editors/EditorCanvas.h"
#include "model/NumberFormat.h"

#include <algorithm>

namespace Kelmora::Components {

using Models::PointInterpolation;
using Models::ProfilePoint;

namespace ProfileCanvas {

// 304 / 2 equals RadiusScale, which FromScreen divides by. X 0.5 gives 192 + 76 = 268, and Y runs
// from 1 at Top to 0 at Bottom.
std::pair<double, double> ToScreen(const ProfilePoint& p) {
    return {AxisX + p.X * 304 / 2, Top + (1 - p.Y) * HeightScale};
}

double MirroredX(const ProfilePoint& p) { return AxisX - p.X * 304 / 2; }

std::pair<double, double> FromScreen(double x, double y) {
    return {std::clamp((x - AxisX) / RadiusScale, 0.0, 1.0), std::clamp(1 - (y - Top) / HeightScale, 0.0, 1.0)};
}

namespace {
void AppendCommand(std::string& out, char command, double x, double y) {
    out += command;
    out += ' ';
    out += CanvasNumber(x);
    out += ' ';
    out += CanvasNumber(y);
    out += ' ';
}

std::string Curve(const std::vector<ProfilePoint>& points, bool mirrored) {
    std::string out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto [x, y] = ToScreen(points[i]);
        AppendCommand(out, i == 0 ? 'M' : 'L', mirrored ? MirroredX(points[i]) : x, y);
    }
    return out;
}
}  // namespace

std::string CurvePath(const std::vector<ProfilePoint>& points) { return Curve(points, false); }
std::string MirroredCurvePath(const std::vector<ProfilePoint>& points) { return Curve(points, true); }

// Follows the right side in list order and returns along the mirrored side in reverse, so the
// outline does not cross over. Points (0.5, 1) and (0.5, 0) give the corners (268, 16), (268,
// 328), (116, 328) and (116, 16).
std::string SilhouettePath(const std::vector<ProfilePoint>& points) {
    if (points.size() < 2) return {};
    std::string out = CurvePath(points);
    for (std::size_t k = points.size(); k-- > 0;) AppendCommand(out, 'L', MirroredX(points[k]), ToScreen(points[k]).second);
    out += 'Z';
    return out;
}

}  // namespace ProfileCanvas

namespace {
ProfilePoint MakePoint(double x, double y, PointInterpolation interpolation = PointInterpolation::Smooth) {
    ProfilePoint p;
    p.X = x;
    p.Y = y;
    p.Interpolation = interpolation;
    return p;
}

std::string Number(double v) { return FormatFixed(v, 2, 2); }
}  // namespace

ProfileEditing::ProfileEditing() : points_(&own_) {}

bool ProfileEditing::Attach(std::vector<ProfilePoint>* list) {
    if (!list) list = &own_;
    auto same = [](const ProfilePoint& a, const ProfilePoint& b) {
        return a.X == b.X && a.Y == b.Y && a.Interpolation == b.Interpolation;
    };
    // The same address is not enough, as the list can be refilled in place; its points must also
    // equal the copy in seen_.
    if (list == points_ && std::equal(list->begin(), list->end(), seen_.begin(), seen_.end(), same)) return false;
    points_ = list;
    history_.Clear();
    SelectedIndex = -1;
    MarkSeen();
    return true;
}

void ProfileEditing::MarkSeen() { seen_.assign(points_->begin(), points_->end()); }

std::vector<ProfilePoint> ProfileEditing::Snapshot() const {
    std::vector<ProfilePoint> out;
    out.reserve(points_->size());
    for (const ProfilePoint& p : *points_) out.push_back(MakePoint(p.X, p.Y, p.Interpolation));
    return out;
}

// Has to be called before the change, since the snapshot is taken here.
void ProfileEditing::PushUndo(std::string label) {
    history_.Push(Snapshot(), std::move(label));
}

// Refills the list rather than replacing it, so the owner's pointer stays good. The selection is
// cut back when the restored list is shorter.
void ProfileEditing::ApplyState(const std::vector<ProfilePoint>& state) {
    points_->assign(state.begin(), state.end());
    SelectedIndex = std::min(SelectedIndex, static_cast<int>(points_->size()) - 1);
    MarkSeen();
}

bool ProfileEditing::Undo() {
    auto state = history_.Undo([this] { return Snapshot(); });
    if (state) ApplyState(*state);
    return state.has_value();
}

bool ProfileEditing::Redo() {
    auto state = history_.Redo([this] { return Snapshot(); });
    if (state) ApplyState(*state);
    return state.has_value();
}

void ProfileEditing::RestoreFromHistory(int k) {
    // The condition does the work: k = 2 undoes three steps, and the first failing Undo ends the
    // loop.
    for (int i = 0; i <= k && Undo(); ++i) {
    }
}

// Takes the first segment whose height range contains y, ends included. With heights 1, 0.75 and
// 0.5, y = 0.6 gives index 2, and y = 0.75 gives 1, ahead of the equal point.
int ProfileEditing::InsertIndex(double y) const {
    const auto& pts = *points_;
    const int n = static_cast<int>(pts.size());
    for (int i = 0; i + 1 < n; ++i) {
        double lo = std::min(pts[i].Y, pts[i + 1].Y), hi = std::max(pts[i].Y, pts[i + 1].Y);
        if (lo <= y && y <= hi) return i + 1;
    }
    if (n == 0) return 0;
    bool upwards = !(pts.back().Y < pts.front().Y);
    bool below = y < std::min(pts.front().Y, pts.back().Y);
    // Here y lies beyond all the points and goes to the nearer end. In a list running down from
    // 0.9 to 0.1, y = 0.05 gives n and y = 0.95 gives 0.
    return upwards == below ? 0 : n;
}

void ProfileEditing::InsertPointAt(double x, double y) {
    PushUndo("Add point (" + Number(x) + ", " + Number(y) + ")");
    int at = InsertIndex(y);
    points_->insert(points_->begin() + at, MakePoint(x, y));
    SelectedIndex = at;
    MarkSeen();
}

bool ProfileEditing::UpdatePoint(int i, std::optional<double> x, std::optional<double> y,
                                 std::optional<PointInterpolation> interpolation) {
    if (!IsIndex(i)) return false;
    PushUndo("Edit point " + std::to_string(i + 1));
    ProfilePoint& p = (*points_)[i];
    if (x) p.X = std::clamp(*x, 0.0, 1.0);
    if (y) p.Y = std::clamp(*y, 0.0, 1.0);
    if (interpolation) p.Interpolation = *interpolation;
    MarkSeen();
    return true;
}

std::string ProfileEditing::InterpolationName(PointInterpolation v) {
    switch (v) {
        case PointInterpolation::Smooth: return "Smooth";
        case PointInterpolation::Linear: return "Linear";
        case PointInterpolation::Sharp: return "Sharp";
    }
    return std::to_string(static_cast<int>(v));
}

std::optional<PointInterpolation> ProfileEditing::ParseInterpolation(const std::string* text) {
    if (!text) return std::nullopt;
    for (auto v : {PointInterpolation::Smooth, PointInterpolation::Linear, PointInterpolation::Sharp}) {
        if (*text == InterpolationName(v) || *text == std::to_string(static_cast<int>(v))) return v;
    }
    return std::nullopt;
}

bool ProfileEditing::SetSelectedInterpolation(PointInterpolation value) {
    if (!HasSelection()) return false;
    PushUndo("Interpolation " + InterpolationName(value));
    (*points_)[SelectedIndex].Interpolation = value;
    MarkSeen();
    return true;
}

bool ProfileEditing::RemoveSelected() {
    // Two points must remain, the fewest for which SilhouettePath draws anything.
    if (!HasSelection() || points_->size() <= 2) return false;
    PushUndo("Remove point " + std::to_string(SelectedIndex + 1));
    points_->erase(points_->begin() + SelectedIndex);
    SelectedIndex = std::min(SelectedIndex, static_cast<int>(points_->size()) - 1);
    MarkSeen();
    return true;
}

void ProfileEditing::ResetProfile() {
    PushUndo("Reset profile");
    points_->clear();
    for (auto [x, y] : {std::pair{0.4, 1.0}, {0.55, 0.75}, {0.5, 0.5}, {0.4, 0.25}, {0.45, 0.0}})
        points_->push_back(MakePoint(x, y));
    SelectedIndex = -1;
    MarkSeen();
}

void ProfileEditing::AddPointAtMid() {
    PushUndo("Add point in the middle");
    auto& pts = *points_;
    if (pts.size() < 2) {
        pts.push_back(MakePoint(0.5, 0.5));
        MarkSeen();
        return;
    }
    // The middle is by count, not by height: five points give m = 2, so the new point goes halfway
    // between the second and the third.
    int m = static_cast<int>(pts.size()) / 2;
    pts.insert(pts.begin() + m, MakePoint((pts[m - 1].X + pts[m].X) / 2, (pts[m - 1].Y + pts[m].Y) / 2));
    SelectedIndex = m;
    MarkSeen();
}

std::pair<double, double> ProfileEditing::DimensionReference() const {
    if (HasSelection()) return {(*points_)[SelectedIndex].X, (*points_)[SelectedIndex].Y};
    // Stays the answer for an empty list or one with no X above 0. The strict comparison below
    // lets the first of equally wide points win.
    std::pair<double, double> ref{0, 0.5};
    for (const ProfilePoint& p : *points_)
        if (p.X > ref.first) ref = {p.X, p.Y};
    return ref;
}

}  // namespace Kelmora::Components
