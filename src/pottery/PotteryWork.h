#pragma once
// The arithmetic of pottery mode, free of the window: profile pushes, surface marks with their
// stroke interpolation and merges, the mark cap, the undo history and press-and-hold growth.
// The main window's pottery commands are a thin layer over this.
#include "meshing/PotteryMarks.h"
#include "model/CeramicModel.h"
#include "model/SnapshotHistory.h"
#include "pottery/PotteryTool.h"
#include "pottery/StampPatterns.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Components::Pottery {

inline constexpr std::size_t MaxMarks = Services::PotteryMarks::MaxMarks;
inline constexpr std::size_t MaxUndoSnapshots = 50;
inline constexpr std::size_t MaxIntermediateMarks = 24;
inline constexpr std::size_t BatchStride = 9;
// Direction words of the press-and-hold controls (the viewer sends the same words).
inline constexpr std::string_view HoldHeight = "height";
inline constexpr std::string_view HoldDiameter = "diameter";

constexpr bool IsSurfaceTool(PotteryTool tool) {
    auto v = static_cast<int>(tool);
    return v >= 6 && v <= 10;
}

// The tool settings the hits read (the panel writes them, clamped).
struct ToolSettings {
    PotteryTool Tool = PotteryTool::Push;
    double ToolRadiusMm = 8;
    double Strength = 2;
    double MarkRadiusMm = 8;
    double Falloff = 0.5;
    double Size = 8;
    double Influence = 1;
    Models::PotteryToolShape Shape = Models::PotteryToolShape::Paddle;
    Models::BladeOrientation Orientation = Models::BladeOrientation::Normal;
    Models::PunchPattern Punch = Models::PunchPattern::Circle;
    StampPattern Stamp = StampPattern{};
    RollerPattern Roller = RollerPattern{};
    double RotationDeg = 0;
};

// Model height in millimetres as the tools see it: at least 1.
double HeightMmForUi(const Models::CeramicModel& model);

// Wheel rule: a turning wheel forbids punch and stamp, a standing one the roller; a forbidden
// tool becomes Press. Profile tools are always allowed.
PotteryTool AllowedTool(PotteryTool tool, bool wheelStopped);
bool IsWheelStopped(bool running, double speed);
// Rotation in [0, 360): -30 gives 330, 720 gives 0.
double NormalizeRotationDeg(double deg);
// Roller auto-spacing length: max(1, 0.55 x mark radius).
inline double AutoSpacingMm(double markRadiusMm) { return markRadiusMm * 0.55 > 1 ? markRadiusMm * 0.55 : 1.0; }

// Half-width of a profile push along the height, in height-ratio units.
double PushBand(double toolRadiusMm, double heightMm);
// One profile-tool hit at hr (clamped by the caller) with step S in profile units; inserts a
// point at hr when none lies within 0.04. Tools 6 to 10 change nothing.
void PushProfile(std::vector<Models::ProfilePoint>& profile, PotteryTool tool, double hr, double step, double band,
                 bool deepTrim);

// Mark radius scaled by the tool shape.
double EffectiveMarkRadiusMm(double markRadiusMm, Models::PotteryToolShape shape);
// The shape the surface tools place (and the preview shows): the pattern's for stamp and roller.
Models::PotteryToolShape MarkShapeFor(const ToolSettings& s);
Models::PotteryMarkType MarkTypeFor(PotteryTool tool);

// Where the previous surface hit of the stroke was; NaN: none.
struct StrokeState {
    double PrevTheta = std::numeric_limits<double>::quiet_NaN();
    double PrevHr = std::numeric_limits<double>::quiet_NaN();
    void Forget() { PrevTheta = PrevHr = std::numeric_limits<double>::quiet_NaN(); }
};

// Geometry of the model the marks are measured on.
struct MarkFrame {
    double RadiusBaseMm = 1;  // millimetres of radius per unit of profile X
    double HeightMm = 1;
    double WallThicknessMm = 2.5;
};
MarkFrame FrameOf(const Models::CeramicModel& model);

// Appends a mark, or deepens the last one when it nearly coincides; returns true on a merge.
bool AddMarkAt(std::vector<Models::PotteryMark>& marks, const ToolSettings& s, const MarkFrame& f, double theta,
               double heightRatio, Models::PotteryMarkType type, double depth, Models::PotteryToolShape shape);

// Keeps the newest `cap` marks; returns how many were dropped.
std::size_t CapMarks(std::vector<Models::PotteryMark>& marks, std::size_t cap = MaxMarks);

struct SurfaceHit {
    std::size_t Placed = 0;   // AddMarkAt calls (intermediate ones included)
    std::size_t Dropped = 0;  // oldest marks removed by the cap
    double Depth = 0;         // the hit's depth
};
// One surface-tool hit: intermediate marks to the previous hit (not for the roller), the hit's
// own mark, the stroke state and the cap. Appends 9 numbers per placed mark to `batch` unless the
// tool is Punch (which has no batch).
SurfaceHit ApplySurfaceHit(Models::CeramicModel& model, const ToolSettings& s, StrokeState& stroke, double hr,
                           double theta, bool boost, std::vector<double>& batch);

// Snapshots of marks and profile, oldest first, at most 50; there is no redo.
class UndoHistory {
public:
    void Push(const Models::CeramicModel& model);
    // Restores the newest snapshot; false when there is none.
    bool Undo(Models::CeramicModel& model);
    std::size_t Size() const { return snapshots_.UndoList().size(); }
    bool Empty() const { return snapshots_.UndoList().empty(); }

private:
    struct Snapshot {
        std::vector<Models::PotteryMark> Marks;
        std::vector<Models::ProfilePoint> Profile;
    };
    SnapshotHistory<Snapshot> snapshots_{MaxUndoSnapshots};
};

// Copies of X, Y and Interpolation, none selected.
std::vector<Models::ProfilePoint> CopyProfile(const std::vector<Models::ProfilePoint>& profile);

// Removes the marks and restores the entry profile (when there is one), pushing an undo snapshot
// first; false (nothing done) when there are neither marks nor history.
bool ClearMarks(Models::CeramicModel& model, UndoHistory& history,
                const std::optional<std::vector<Models::ProfilePoint>>& entryProfile);

// One tick of a held growth control: the new value, or none when it would not move.
std::optional<double> HoldTickValue(double current, double maxValue);

// The press-and-hold state of the growth controls.
struct ScaleHold {
    std::string Direction;
    bool UndoPushed = false;
    void Start(std::string_view direction) {
        Direction = std::string(direction);
        UndoPushed = false;
    }
    // Applies one tick to the model; true when it changed (the first change pushes a snapshot).
    bool Tick(Models::CeramicModel& model, UndoHistory& history, double maxHeight, double maxDiameter);
    void End() {
        Direction.clear();
        UndoPushed = false;
    }
};

}  // namespace Kelmora::Components::Pottery
