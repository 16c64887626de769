/*
 * Turns tool hits into changes of the model's profile points and surface marks. Profile tools go
 * through PushProfile, which weights the shift by distance from the hit height; surface tools go
 * through ApplySurfaceHit, which fills the gap since the previous hit and then caps the list.
 * StrokeState carries the last hit from call to call, so it has to be forgotten between strokes,
 * or marks would join the new stroke to the old one. UndoHistory restores copies of marks and
 * profile, so a snapshot must be pushed before they change.
 */
#include "pottery/PotteryWork.h"

#include "model/Numeric.h"
#include "model/Measures.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Components::Pottery {

using Models::PotteryMark;
using Models::PotteryMarkType;
using Models::PotteryToolShape;
using Models::ProfilePoint;

// A height that is not finite counts as 1 mm, so divisions by it and distances measured with it
// stay usable.
double HeightMmForUi(const Models::CeramicModel& model) {
    double h = model.Height * model.ScaleY * model.ScaleUniform;
    return std::isfinite(h) ? std::max(1.0, h) : 1.0;
}

// The negated comparison makes a NaN speed count as stopped.
bool IsWheelStopped(bool running, double speed) { return !running || !(speed > 0.001); }

PotteryTool AllowedTool(PotteryTool tool, bool wheelStopped) {
    if (wheelStopped) return tool == PotteryTool::Roller ? PotteryTool::Press : tool;
    return tool == PotteryTool::Punch || tool == PotteryTool::Stamp ? PotteryTool::Press : tool;
}

// The first fmod keeps the sign (-30 stays -30), adding 360 makes it positive (330), and the
// second fmod brings sums of 360 or more back into range (30 becomes 390, then 30).
double NormalizeRotationDeg(double deg) {
    double r = std::fmod(std::fmod(deg, 360.0) + 360.0, 360.0);
    return r >= 360.0 ? 0.0 : r;
}

// An 8 mm tool on a 160 mm pot gives 0.05. The lower limit also keeps the band above zero, which
// PushProfile divides by.
double PushBand(double toolRadiusMm, double heightMm) {
    return std::clamp(toolRadiusMm / std::max(1.0, heightMm), 0.005, 0.6);
}

// Expects the points in ascending Y, since the insertion at the end looks for the first point
// above hr.
void PushProfile(std::vector<ProfilePoint>& profile, PotteryTool tool, double hr, double step, double band,
                 bool deepTrim) {
    if (IsSurfaceTool(tool)) return;
    double sum = 0;
    int inBand = 0;
    for (const auto& p : profile)
        if (std::fabs(p.Y - hr) <= band) {
            sum += p.X;
            ++inBand;
        }
    // The mean is taken before any point moves, so Smooth draws all points of the band toward the
    // same target, whatever their order.
    double avg = inBand > 0 ? sum / inBand : 0.0;
    for (auto& p : profile) {
        double dist = std::fabs(p.Y - hr);
        if (dist > band) continue;
        double t = 1.0 - dist / band;
        // Smoothstep weight: 1 at the hit height, 0.5 halfway to the edge of the band and 0 at the
        // edge, so the push leaves no kink where it ends.
        double w = t * t * (3.0 - 2.0 * t);
        switch (tool) {
        case PotteryTool::Push: p.X = std::max(0.05, p.X - step * w); break;
        case PotteryTool::Pull: p.X = std::min(1.0, p.X + step * w); break;
        case PotteryTool::Flare: p.X = std::min(1.0, p.X + 0.7 * step * w); break;
        case PotteryTool::Pinch: p.X = std::max(0.05, p.X - 0.7 * step * w); break;
        case PotteryTool::Trim: p.X = std::max(0.05, p.X - step * w * (deepTrim ? 1.5 : 1.0)); break;
        // Moves at most half the way per hit: with a mean of 0.6, a point at 0.8 and full weight
        // goes to 0.7.
        case PotteryTool::Smooth: p.X = p.X + (avg - p.X) * 0.5 * w; break;
        default: break;
        }
    }
    bool nearby = std::any_of(profile.begin(), profile.end(), [&](const ProfilePoint& p) { return std::fabs(p.Y - hr) < 0.04; });
    if (nearby) return;
    // The new point goes before the first one above hr; if there is none, idx stays at count and
    // the point is appended.
    std::size_t count = profile.size();
    std::size_t idx = count;
    for (std::size_t i = 0; i < count; ++i)
        if (profile[i].Y > hr) {
            idx = i;
            break;
        }
    double x = 0.5;
    if (count >= 2) {
        // Below the first or above the last point, lo and hi meet and that end's X is copied.
        // Otherwise X is interpolated between the already pushed neighbours: (0.4, 0.2) and (0.8,
        // 0.6) as X, Y give 0.5 at hr 0.3.
        std::size_t hi = std::min(idx, count - 1);
        std::size_t lo = idx > 0 ? idx - 1 : 0;
        if (hi == lo) x = profile[lo].X;
        else x = profile[lo].X + (profile[hi].X - profile[lo].X) * (hr - profile[lo].Y) / std::max(0.001, profile[hi].Y - profile[lo].Y);
    }
    ProfilePoint fresh;
    fresh.X = x;
    fresh.Y = hr;
    fresh.Interpolation = Models::PointInterpolation::Smooth;
    profile.insert(profile.begin() + static_cast<std::ptrdiff_t>(idx), fresh);
}

// Cases are the numeric shape values. An 8 mm mark becomes 4.4 mm for shape 0 and 13.6 mm for
// shape 1; values from 5 up, pattern shapes included, keep the radius as it is.
double EffectiveMarkRadiusMm(double markRadiusMm, PotteryToolShape shape) {
    switch (static_cast<int>(shape)) {
    case 0: return markRadiusMm * 0.55;
    case 1: return markRadiusMm * 1.7;
    case 2: return markRadiusMm * 0.85;
    case 3: return markRadiusMm * 1.0;
    case 4: return markRadiusMm * 0.3;
    default: return markRadiusMm;
    }
}

PotteryToolShape MarkShapeFor(const ToolSettings& s) {
    if (s.Tool == PotteryTool::Stamp) return StampPatternToShape(s.Stamp);
    if (s.Tool == PotteryTool::Roller) return RollerPatternToShape(s.Roller);
    return s.Shape;
}

PotteryMarkType MarkTypeFor(PotteryTool tool) {
    if (tool == PotteryTool::Punch) return PotteryMarkType::Punched;
    if (tool == PotteryTool::Raise) return PotteryMarkType::Raised;
    return PotteryMarkType::Pressed;
}

MarkFrame FrameOf(const Models::CeramicModel& model) {
    return {Models::EffectiveRadiusBaseMm(model), HeightMmForUi(model), model.WallThickness};
}

bool AddMarkAt(std::vector<PotteryMark>& marks, const ToolSettings& s, const MarkFrame& f, double theta,
               double heightRatio, PotteryMarkType type, double depth, PotteryToolShape shape) {
    double h = std::clamp(heightRatio, 0.0, 1.0);
    // A punched mark stores no depth, so merging punches adds nothing either.
    double stored = type == PotteryMarkType::Punched ? 0.0 : depth;
    if (!marks.empty()) {
        PotteryMark& last = marks.back();
        // Merge distance is a tenth of the effective radius, but at least 0.3 mm. Angle and height
        // differences are turned into millimetres and tested against it separately.
        double m = std::max(0.3, 0.1 * EffectiveMarkRadiusMm(s.MarkRadiusMm, s.Shape));
        bool merge = last.Type == type && last.Shape == s.Shape && std::fabs(last.Radius - s.MarkRadiusMm) < 0.01 &&
                     std::fabs(NormalizeAngle(last.Theta - theta)) * std::max(f.RadiusBaseMm, 0.001) < m &&
                     std::fabs(last.HeightRatio - h) * f.HeightMm < m;
        if (merge) {
            // Repeated hits deepen the mark only up to 80 percent of the wall, and never to a
            // limit below 0.5 mm: a 2.5 mm wall stops at 2 mm.
            last.Depth = std::min(std::max(0.5, 0.8 * f.WallThicknessMm), last.Depth + stored);
            return true;
        }
    }
    PotteryMark mark;
    mark.Type = type;
    mark.Theta = theta;
    mark.HeightRatio = h;
    mark.Radius = s.MarkRadiusMm;
    mark.Depth = stored;
    mark.Falloff = s.Falloff;
    mark.Shape = shape;
    mark.Orientation = s.Orientation;
    mark.Punch = s.Punch;
    mark.RotationDeg = s.RotationDeg;
    marks.push_back(std::move(mark));
    return false;
}

std::size_t CapMarks(std::vector<PotteryMark>& marks, std::size_t cap) {
    if (marks.size() <= cap) return 0;
    std::size_t drop = marks.size() - cap;
    // New marks are appended, so the oldest ones sit at the front.
    marks.erase(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(drop));
    return drop;
}

namespace {
// The order of these nine values is the batch layout and their count must equal BatchStride. The
// radius is the unscaled setting.
void AppendBatch(std::vector<double>& batch, const ToolSettings& s, PotteryMarkType type, double theta, double hr,
                 double depth, PotteryToolShape shape) {
    batch.insert(batch.end(), {type == PotteryMarkType::Raised ? 1.0 : 0.0, theta, std::clamp(hr, 0.0, 1.0),
                               s.MarkRadiusMm, depth, s.Falloff, static_cast<double>(static_cast<int>(shape)),
                               static_cast<double>(static_cast<int>(s.Orientation)), s.RotationDeg});
}
}  // namespace

SurfaceHit ApplySurfaceHit(Models::CeramicModel& model, const ToolSettings& s, StrokeState& stroke, double hr,
                           double theta, bool boost, std::vector<double>& batch) {
    SurfaceHit out;
    const PotteryMarkType type = MarkTypeFor(s.Tool);
    const PotteryToolShape shape = MarkShapeFor(s);
    const bool withBatch = s.Tool != PotteryTool::Punch;
    out.Depth = s.Strength * (boost ? 2.0 : 1.0) * s.Influence;
    const MarkFrame f = FrameOf(model);
    const double r = EffectiveMarkRadiusMm(s.MarkRadiusMm, s.Shape);
    // A merged hit still counts as placed and still enters the batch, with its own depth rather
    // than the merged total.
    auto place = [&](double th, double h) {
        AddMarkAt(model.PotteryMarks, s, f, th, h, type, out.Depth, shape);
        if (withBatch) AppendBatch(batch, s, type, th, h, out.Depth, shape);
        ++out.Placed;
    };
    if (!std::isnan(stroke.PrevTheta) && s.Tool != PotteryTool::Roller) {
        // Travel along the surface uses the pot's radius at the height midway between both hits,
        // so the spacing follows the actual shape.
        double rmm = f.RadiusBaseMm * std::max(0.05, Models::SampleProfileXAtHr(model, (stroke.PrevHr + hr) / 2));
        double dTheta = NormalizeAngle(theta - stroke.PrevTheta);
        double dh = hr - stroke.PrevHr;
        double along = std::fabs(dTheta) * rmm, up = std::fabs(dh) * f.HeightMm;
        double distance = std::sqrt(along * along + up * up);
        double spacing = std::max(0.3, 0.6 * r);
        // Number of marks strictly between the hits: 20 mm of travel at 2.64 mm spacing gives
        // ceil(7.58) - 1 = 7, set at eighths of the way.
        double steps = std::ceil(distance / spacing) - 1;
        // The finite check comes before the cast, because converting NaN or infinity to an integer
        // is undefined. Above the maximum, the marks simply spread further apart.
        std::size_t n = std::isfinite(steps) && steps > 0
                            ? static_cast<std::size_t>(std::min<double>(MaxIntermediateMarks, steps))
                            : 0;
        for (std::size_t i = 1; i <= n; ++i) {
            double frac = static_cast<double>(i) / static_cast<double>(n + 1);
            place(stroke.PrevTheta + dTheta * frac, stroke.PrevHr + dh * frac);
        }
    }
    // Placed last so that it ends the list, where AddMarkAt compares the next hit with it.
    place(theta, hr);
    stroke.PrevTheta = theta;
    stroke.PrevHr = hr;
    out.Dropped = CapMarks(model.PotteryMarks);
    return out;
}

std::vector<ProfilePoint> CopyProfile(const std::vector<ProfilePoint>& profile) {
    std::vector<ProfilePoint> copy;
    copy.reserve(profile.size());
    for (const auto& p : profile) {
        ProfilePoint c;
        c.X = p.X;
        c.Y = p.Y;
        c.Interpolation = p.Interpolation;
        copy.push_back(c);
    }
    return copy;
}

void UndoHistory::Push(const Models::CeramicModel& model) {
    snapshots_.Push({model.PotteryMarks, CopyProfile(model.RevolutionProfile)});
}

bool UndoHistory::Undo(Models::CeramicModel& model) {
    // The snapshot leaves the history here, so its vectors can be moved into the model.
    auto last = snapshots_.Drop();
    if (!last) return false;
    model.PotteryMarks = std::move(last->Marks);
    model.RevolutionProfile = std::move(last->Profile);
    return true;
}

bool ClearMarks(Models::CeramicModel& model, UndoHistory& history,
                const std::optional<std::vector<ProfilePoint>>& entryProfile) {
    // With no marks but some history the call goes on, since the profile may still differ from the
    // entry profile.
    if (model.PotteryMarks.empty() && history.Empty()) return false;
    history.Push(model);
    model.PotteryMarks.clear();
    if (entryProfile) model.RevolutionProfile = CopyProfile(*entryProfile);
    return true;
}

std::optional<double> HoldTickValue(double current, double maxValue) {
    // Grows by 1 within the limits: 4 jumps to 10, and 120 with a limit of 120 yields no value. A
    // NaN passes through clamp and is caught by the finite check.
    double next = std::clamp(current + 1.0, 10.0, std::max(10.0, maxValue));
    if (!std::isfinite(next) || std::fabs(next - current) < 0.05) return std::nullopt;
    return next;
}

bool ScaleHold::Tick(Models::CeramicModel& model, UndoHistory& history, double maxHeight, double maxDiameter) {
    double* field = nullptr;
    double limit = 0;
    if (Direction == HoldHeight) {
        field = &model.Height;
        limit = maxHeight;
    } else if (Direction == HoldDiameter) {
        field = &model.Diameter;
        limit = maxDiameter;
    } else {
        return false;
    }
    auto next = HoldTickValue(*field, limit);
    if (!next) return false;
    // Reached only when the value will move, so a hold that starts at the limit adds no snapshot,
    // and a long hold adds just one.
    if (!UndoPushed) {
        UndoPushed = true;
        history.Push(model);
    }
    *field = *next;
    return true;
}

}  // namespace Kelmora::Components::Pottery
