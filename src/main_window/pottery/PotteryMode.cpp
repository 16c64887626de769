/*
 * Runs pottery mode: it turns pointer hits from the page into changes of the model's profile or
 * marks, and keeps the viewer, mesh and status text in step. Entering registers page callbacks; a
 * stroke then arrives as a start, a number of hits and an end. Profile tools reshape the wall
 * through throttled rebuilds, while most surface marks are drawn over the mesh first and built in
 * when the stroke ends. The undo history, the stroke flags and marksDrawn_ are shared by strokes,
 * undo and clearing. Methods can interleave at each co_await, so the order of flag changes around
 * them matters.
 */
#include "main_window/pottery/PotteryMode.h"

#include "main_window/MainLayout.h"
#include "main_window/pottery/PatternLibraryCommands.h"

#include "app/settings/AppSettingsService.h"
#include "files/InvariantNumbers.h"
#include "model/Enums.h"
#include "model/Measures.h"
#include "model/TypedNumber.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"
#include "workflow/RefreshSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

namespace Kelmora::Components::Layout {

namespace {

using Models::EnumName;

// A page value: the one strict invariant reading ("0,5" is refused, never read as 5).
std::optional<double> ParseNumber(const std::optional<std::string>& text) {
    // Missing text and unreadable text both give no value, and the numeric handlers then leave
    // their setting as it was.
    return text ? ParseTypedNumber(*text) : std::nullopt;
}

std::string Num(double v) {
    std::ostringstream o;
    // The classic locale keeps the decimal point a dot whatever the user's locale is. Precision 4
    // counts significant digits, not decimals: 12.3456 prints as 12.35 and 0.5 as 0.5.
    o.imbue(std::locale::classic());
    o.precision(4);
    o << v;
    return o.str();
}

// The mark kind text the preview carries.
std::string KindText(PotteryTool tool) {
    // Stamp and roller report the same text as press, so the viewer gets only three mark kinds;
    // each remaining tool counts as a profile tool.
    switch (tool) {
    case PotteryTool::Punch: return PotteryToolLabel(PotteryTool::Punch);
    case PotteryTool::Raise: return PotteryToolLabel(PotteryTool::Raise);
    case PotteryTool::Press:
    case PotteryTool::Stamp:
    case PotteryTool::Roller: return PotteryToolLabel(PotteryTool::Press);
    default: return "Profile";
    }
}

// A texture or effect object may exist with its type set to None, so presence alone is not enough.
bool HasTextureOrEffect(const Models::CeramicModel& m) {
    bool texture = m.Texture && (m.Texture->Type1D != Models::Texture1DType::None || m.Texture->Type2D != Models::Texture2DType::None);
    bool effect = m.SurfaceEffect && m.SurfaceEffect->Type != Models::SurfaceEffectType::None;
    return texture || effect;
}

}  // namespace

PotteryMode::PotteryMode(MainLayout& main) : main_(main) {}
PotteryMode::~PotteryMode() { Dispose(); }

// May be called more than once: the reset after Release makes a later call, such as the
// destructor's, do nothing.
void PotteryMode::Dispose() {
    if (callbackRef_) callbackRef_->Release();
    callbackRef_.reset();
}

// Gathers a copy of the tool state, so code working from it is not affected by panel changes made
// in the meantime.
Pottery::ToolSettings PotteryMode::Settings() const {
    const auto& s = main_.State;
    Pottery::ToolSettings t;
    t.Tool = s.pottery.tool;
    t.ToolRadiusMm = s.pottery.toolRadiusMm;
    t.Strength = s.pottery.toolStrength;
    t.MarkRadiusMm = s.pottery.markRadiusMm;
    t.Falloff = s.pottery.markFalloff;
    t.Size = s.pottery.toolSizeMm;
    t.Influence = s.pottery.toolInfluence;
    t.Shape = s.pottery.toolShape;
    t.Orientation = s.pottery.bladeOrientation;
    t.Punch = s.pottery.punchPattern;
    t.Stamp = s.pottery.stampPattern;
    t.Roller = s.pottery.rollerPattern;
    t.RotationDeg = s.pottery.cutRotationDeg;
    return t;
}

// The limits follow the build plate but never drop below 20 mm, so a tiny or zero plate size still
// leaves a usable range.
double PotteryMode::MaxModelHeight() const { return std::max(main_.State.model.BuildPlate.HeightMm, 20.0); }
double PotteryMode::MaxModelDiameter() const {
    const auto& p = main_.State.model.BuildPlate;
    // On a plate that is not round the shorter side decides: 220 by 180 mm allows a diameter of
    // 180 mm.
    double d = p.Shape == Models::BuildPlateShape::Round ? p.DiameterMm : std::min(p.WidthMm, p.DepthMm);
    return std::max(d, 20.0);
}

// ---- mode ----------------------------------------------------------------------------------

Platform::Task<void> PotteryMode::TogglePotteryMode() {
    auto& s = main_.State;
    auto& viewer = main_.Viewer();
    // Only entering is refused. Leaving must work even when the model stopped being a revolution
    // while the mode was on.
    if (!s.pottery.modeOn && s.model.Mode != Models::ModelingMode::Revolution) {
        s.statusText = "Pottery mode needs a revolution model.";
        co_return;
    }
    s.pottery.modeOn = !s.pottery.modeOn;
    if (s.pottery.modeOn) {
        s.profileDockOpen = false;
        if (s.graphEditorOpen) s.graphEditorOpen = false;
        co_await viewer.NotifyLayoutChanged();
        // Kept as the starting shape that ClearAllMarks hands to ClearMarks. It is taken anew on
        // each entry, before any stroke can change the profile.
        entryProfile_ = Pottery::CopyProfile(s.model.RevolutionProfile);
        // Created on the first entry and used again on later ones; Dispose releases it. The page
        // calls back into this object through it, so the reference must not outlive the object.
        if (!callbackRef_) {
            callbackRef_ = main_.Js().CreateReference(
                *this, {Platform::Method(PotteryMethods::SurfaceHit, &PotteryMode::OnPotterySurfaceHit),
                        Platform::Method(PotteryMethods::SprayStart, &PotteryMode::OnPotterySprayStart),
                        Platform::Method(PotteryMethods::SprayEnd, &PotteryMode::OnPotterySprayEnd),
                        Platform::Method(PotteryMethods::HoldStart, &PotteryMode::OnPotteryScaleHoldStart),
                        Platform::Method(PotteryMethods::HoldTick, &PotteryMode::OnPotteryScaleHoldTick),
                        Platform::Method(PotteryMethods::HoldEnd, &PotteryMode::OnPotteryScaleHoldEnd)});
        }
        // Written as a negated comparison so that a NaN speed is replaced too, not just zero or a
        // negative one.
        if (!(s.pottery.wheelSpeed > 0)) s.pottery.wheelSpeed = 0.6;
        // The mode starts with the wheel at rest, so the SetWheelSpeed call below sends 0 while
        // the chosen speed is kept for later.
        s.pottery.wheelRunning = false;
        co_await main_.Doc().RefreshMesh();
        // One group: a failing call skips the rest.
        bool ok = co_await viewer.AttachPotteryInput(callbackRef_, PotteryEntryText);
        if (ok) ok = co_await viewer.SetSurfaceToolActive(false);
        if (ok) ok = co_await viewer.SetWheelSpeed(s.pottery.wheelRunning ? s.pottery.wheelSpeed : 0.0);
        if (ok) {
            co_await PushPotteryAutoSpaceToJs();
            ok = co_await viewer.SetPotteryTool(EnumName(s.pottery.toolShape));
        }
        if (ok) ok = co_await viewer.SetPotteryPerformance(s.pottery.performanceLevel);
        if (ok) ok = co_await main_.Page().SetDragState(true);
        // Read after the RefreshMesh above, so it describes the mesh just asked for. With no outer
        // vertices there is no geometry to tell the viewer about.
        int vertices = main_.Doc().LastOuterVertexCount();
        if (ok && vertices > 0) {
            co_await viewer.SetPotteryGeometry(vertices, Pottery::HeightMmForUi(s.model),
                                               Models::EffectiveRadiusBaseMm(s.model), s.model.WallThickness);
        }
        co_await RefreshToolPreview();
        s.statusText = "Pottery mode: drag on the vessel to shape it.";
    } else {
        // The same chain as on entry: a failing call skips the viewer calls after it. The state
        // resets below do not depend on it, so the panel and wheel flags are cleared either way.
        bool ok = co_await viewer.SetWheelSpeed(0);
        if (ok) ok = co_await viewer.SetSurfaceToolActive(false);
        if (ok) ok = co_await viewer.LeavePottery1();
        if (ok) ok = co_await viewer.SetPotteryTool("");
        if (ok) ok = co_await main_.Page().SetDragState(false);
        if (ok) ok = co_await viewer.LeavePottery2();
        if (ok) co_await viewer.LeavePottery3();
        s.pottery.panelExpanded = false;
        s.pottery.wheelRunning = false;
        s.statusText.clear();
        // Leaving took the drawn marks away: a mesh that lacks some of them is built again.
        const bool marksPending = std::exchange(marksDrawn_, false);
        if (HasTextureOrEffect(s.model) || marksPending) co_await main_.Doc().RefreshMesh();
    }
    co_await viewer.NotifyLayoutChanged();
}

Platform::Task<void> PotteryMode::TogglePotteryExpanded() {
    main_.State.pottery.panelExpanded = !main_.State.pottery.panelExpanded;
    co_await main_.Viewer().NotifyLayoutChanged();
}

// ---- wheel and settings --------------------------------------------------------------------

bool PotteryMode::IsWheelStopped() const { return Pottery::IsWheelStopped(main_.State.pottery.wheelRunning, main_.State.pottery.wheelSpeed); }

Platform::Task<void> PotteryMode::ToggleWheelRunning() {
    auto& s = main_.State;
    auto& viewer = main_.Viewer();
    s.pottery.wheelRunning = !s.pottery.wheelRunning;
    if (s.pottery.wheelRunning) {
        // A speed of 0.001 or less would leave a running wheel visibly still, so it is raised to
        // 0.6 first.
        if (!(s.pottery.wheelSpeed > 0.001)) s.pottery.wheelSpeed = 0.6;
        // Punch and stamp are not used on a turning wheel and the roller not on a stopped one.
        // Either way the tool falls back to press, here and in OnPotterySpeedChanged.
        if (s.pottery.tool == PotteryTool::Punch || s.pottery.tool == PotteryTool::Stamp) SetPotteryTool(PotteryTool::Press);
        bool ok = co_await viewer.SetSurfaceToolActive(false);
        if (ok) ok = co_await viewer.SetWheelSpeed(s.pottery.wheelSpeed);
        if (ok) ok = co_await viewer.SetPotteryTool(EnumName(s.pottery.toolShape));
        // Set only when each viewer call before it succeeded; otherwise the earlier status text
        // stays.
        if (ok) s.statusText = "The wheel turns at " + Num(s.pottery.wheelSpeed) + " (drag to shape).";
    } else {
        if (s.pottery.tool == PotteryTool::Roller) SetPotteryTool(PotteryTool::Press);
        bool surface = Pottery::IsSurfaceTool(s.pottery.tool);
        bool ok = co_await viewer.SetWheelSpeed(0);
        if (ok) ok = co_await viewer.SetSurfaceToolActive(!surface);
        if (ok) s.statusText = surface ? "Wheel stopped: press, punch, raise or stamp marks." : "Wheel stopped: the profile tools still shape the wall.";
    }
    main_.StateHasChanged();
}

Platform::Task<void> PotteryMode::OnPotterySpeedChanged(std::optional<std::string> text) {
    auto v = ParseNumber(text);
    if (!v) co_return;
    auto& s = main_.State;
    // Out-of-range input is pulled to the nearest limit, not refused: 5 becomes 3 and -1 becomes
    // 0. The value is stored before the checks below, so IsWheelStopped judges the new speed.
    s.pottery.wheelSpeed = std::clamp(*v, 0.0, 3.0);
    if (!IsWheelStopped() && (s.pottery.tool == PotteryTool::Punch || s.pottery.tool == PotteryTool::Stamp))
        SetPotteryTool(PotteryTool::Press);
    if (IsWheelStopped() && s.pottery.tool == PotteryTool::Roller) SetPotteryTool(PotteryTool::Press);
    co_await main_.Viewer().SetWheelSpeed(s.pottery.wheelSpeed);
}

void PotteryMode::SetPotteryTool(PotteryTool tool) {
    auto& s = main_.State;
    // Compared before the tool is overwritten; afterwards the old kind would be lost. Switching
    // between two tools of the same kind needs no follow-up.
    bool kindChanged = s.pottery.modeOn && Pottery::IsSurfaceTool(s.pottery.tool) != Pottery::IsSurfaceTool(tool);
    s.pottery.tool = tool;
    // This method is not a coroutine, so the viewer work is spawned and may finish after the
    // caller has moved on.
    main_.GetDispatcher().Spawn(RefreshToolPreview());
    main_.StateHasChanged();
    if (kindChanged) main_.GetDispatcher().Spawn(KindChangedFollowUp());
}

Platform::Task<void> PotteryMode::KindChangedFollowUp() {
    // Yields first and reads the state afterwards, so it acts on the tool and wheel as they stand
    // by then, not as they were when the follow-up was spawned.
    co_await Platform::Dispatcher::YieldOnce();
    auto& s = main_.State;
    // Skipped while the wheel turns, since ToggleWheelRunning has its own call for that case. The
    // mesh is rebuilt either way.
    if (!s.pottery.wheelRunning) co_await main_.Viewer().SetSurfaceToolActive(!Pottery::IsSurfaceTool(s.pottery.tool));
    co_await main_.Doc().RefreshMesh();
}

// The setters from here to the influence only store a clamped value; hits read it through the
// state, so nothing needs to be sent to the viewer.
void PotteryMode::OnPotteryRadiusChanged(std::optional<std::string> text) {
    if (auto v = ParseNumber(text)) main_.State.pottery.toolRadiusMm = std::clamp(*v, 0.5, 80.0);
}
void PotteryMode::OnPotteryStrengthChanged(std::optional<std::string> text) {
    if (auto v = ParseNumber(text)) main_.State.pottery.toolStrength = std::clamp(*v, 0.1, 30.0);
}
void PotteryMode::OnPotteryMarkRadiusChanged(std::optional<std::string> text) {
    if (auto v = ParseNumber(text)) main_.State.pottery.markRadiusMm = std::clamp(*v, 1.0, 100.0);
}
void PotteryMode::OnPotteryFalloffChanged(std::optional<std::string> text) {
    if (auto v = ParseNumber(text)) main_.State.pottery.markFalloff = std::clamp(*v, 0.0, 1.0);
}
void PotteryMode::OnPotteryInfluenceChanged(std::optional<std::string> text) {
    if (auto v = ParseNumber(text)) main_.State.pottery.toolInfluence = std::clamp(*v, 0.1, 3.0);
}
void PotteryMode::OnPotterySizeChanged(std::optional<std::string> text) {
    auto v = ParseNumber(text);
    if (!v) return;
    auto& s = main_.State;
    s.pottery.toolSizeMm = std::clamp(*v, 1.0, 40.0);
    // The one size slider overrides both radii, whatever was set for them separately. An input of
    // 60 is clamped to 40, and all three values become 40.
    s.pottery.toolRadiusMm = s.pottery.markRadiusMm = s.pottery.toolSizeMm;
    main_.GetDispatcher().Spawn(RefreshToolPreview());
    // The automatic spacing is worked out from the mark radius, which has just changed.
    main_.GetDispatcher().Spawn(PushPotteryAutoSpaceToJs());
}
void PotteryMode::OnPotteryPatternSpacingChanged(std::optional<std::string> text) {
    auto v = ParseNumber(text);
    if (!v) return;
    main_.State.pottery.patternSpacing = std::clamp(*v, 0.3, 3.0);
    main_.GetDispatcher().Spawn(PatternSpacingFollowUp());
}
Platform::Task<void> PotteryMode::PatternSpacingFollowUp() {
    // The spacing goes out before the automatic spacing; one coroutine awaits both so that they
    // cannot overtake each other.
    co_await main_.Viewer().SetPatternSpacing(main_.State.pottery.patternSpacing);
    co_await PushPotteryAutoSpaceToJs();
}
void PotteryMode::OnPotteryCutRotationChanged(std::optional<std::string> text) {
    auto v = ParseNumber(text);
    if (!v) return;
    auto& s = main_.State;
    s.pottery.cutRotationDeg = Pottery::NormalizeRotationDeg(*v);
    main_.GetDispatcher().Spawn(RefreshToolPreview());
    int shape = static_cast<int>(s.pottery.toolShape);
    // Chooses only the wording of the status text; the angle is stored in either case. 6 and 10
    // are raw values of the PotteryToolShape enum, so reordering that enum would silently change
    // which shapes get the longer text.
    bool oriented = shape == 6 || shape == 10 ||
                    (s.pottery.tool == PotteryTool::Punch && s.pottery.punchPattern == Models::PunchPattern::Circle);
    s.statusText = oriented ? "Marks turn by " + Num(s.pottery.cutRotationDeg) +
                                  " degrees: blades, loops and round punches follow the angle around their centre, so a "
                                  "row of marks can lean along the wall."
                            : "Rotation: " + Num(s.pottery.cutRotationDeg) + " deg";
}
void PotteryMode::OnPotteryRollerAutoSpaceChanged(bool value) {
    main_.State.pottery.rollerAutoSpace = value;
    main_.GetDispatcher().Spawn(AutoSpaceFollowUp());
}
Platform::Task<void> PotteryMode::AutoSpaceFollowUp() { co_await PushPotteryAutoSpaceToJs(); }

Platform::Task<void> PotteryMode::OnPotteryPerformanceLevelChanged(std::optional<std::string> value) {
    // Unlike the numeric handlers, missing or unknown input does not keep the old setting but
    // selects the second entry of PerformanceLevels. Only listed names can therefore reach the
    // state and the viewer.
    std::string level = value.value_or(PerformanceLevels[1]);
    if (std::find(std::begin(PerformanceLevels), std::end(PerformanceLevels), level) == std::end(PerformanceLevels))
        level = PerformanceLevels[1];
    main_.State.pottery.performanceLevel = level;
    co_await PushPotteryPerformanceLevel();
}

Platform::Task<void> PotteryMode::PushPotteryPerformanceLevel() {
    co_await main_.Viewer().SetPotteryPerformance(main_.State.pottery.performanceLevel);
}

// ---- preview -------------------------------------------------------------------------------

Platform::Task<void> PotteryMode::RefreshToolPreview() {
    const auto& s = main_.State;
    // Outside the mode this does nothing, so the setters can call it without checking first.
    if (!s.pottery.modeOn) co_return;
    auto settings = Settings();
    // The shape comes from MarkShapeFor, which looks at all the settings together, so a change of
    // tool or pattern can alter it even when toolShape stays the same.
    co_await main_.Viewer().ShowToolPreview(EnumName(Pottery::MarkShapeFor(settings)), s.pottery.toolSizeMm, s.pottery.markFalloff,
                                            KindText(s.pottery.tool), EnumName(s.pottery.bladeOrientation),
                                            EnumName(s.pottery.punchPattern), s.pottery.cutRotationDeg);
}

Platform::Task<void> PotteryMode::PushPotteryAutoSpaceToJs() {
    const auto& s = main_.State;
    co_await main_.Viewer().SetPatternAutoSpace(s.pottery.rollerAutoSpace, Pottery::AutoSpacingMm(s.pottery.markRadiusMm), 1.2);
}

Platform::Task<void> PotteryMode::SetPotteryToolShape(Models::PotteryToolShape shape) {
    main_.State.pottery.toolShape = shape;
    // The tool shape has to be sent to the viewer as well as to the preview; the pattern and
    // orientation setters below need only the preview.
    co_await main_.Viewer().SetPotteryTool(EnumName(shape));
    co_await RefreshToolPreview();
}
Platform::Task<void> PotteryMode::SetPotteryStampPattern(StampPattern pattern) {
    main_.State.pottery.stampPattern = pattern;
    co_await RefreshToolPreview();
}
Platform::Task<void> PotteryMode::SetPotteryRollerPattern(RollerPattern pattern) {
    main_.State.pottery.rollerPattern = pattern;
    co_await RefreshToolPreview();
}
Platform::Task<void> PotteryMode::SetPotteryBladeOrientation(Models::BladeOrientation orientation) {
    main_.State.pottery.bladeOrientation = orientation;
    co_await RefreshToolPreview();
}
Platform::Task<void> PotteryMode::SetPotteryPunchPattern(Models::PunchPattern pattern) {
    main_.State.pottery.punchPattern = pattern;
    co_await RefreshToolPreview();
}

// ---- hits and strokes ----------------------------------------------------------------------

void PotteryMode::OnPotterySprayStart() {
    // The next hit counts as the first of a new stroke and pushes its own undo step.
    strokeUndoPushed_ = false;
    stroke_.Forget();
}

Platform::Task<void> PotteryMode::OnPotterySurfaceHit(double heightRatio, double theta, bool boost, bool deepTrim) {
    auto& s = main_.State;
    if (!s.pottery.modeOn) {
        s.statusText = "Pottery hit ignored: pottery mode is off.";
        co_return;
    }
    if (s.model.Mode != Models::ModelingMode::Revolution || s.model.RevolutionProfile.size() < 2) {
        s.statusText = "Pottery hit ignored: the wheel works only on a revolution profile.";
        co_return;
    }
    // A clamp would not help here: NaN passes through std::clamp unchanged and would end up in the
    // profile or a mark.
    if (!std::isfinite(heightRatio) || !std::isfinite(theta)) co_return;  // nothing sound to apply
    // One snapshot per stroke, taken before the first change, so a single undo takes back the
    // whole drag. It comes after the guards, so a stroke whose hits are all ignored leaves no undo
    // step.
    if (!strokeUndoPushed_) {
        strokeUndoPushed_ = true;
        history_.Push(s.model);
        main_.StateHasChanged();
    }
    double hr = std::clamp(heightRatio, 0.0, 1.0);
    // Surface tools add marks at a height and angle. The profile tools below ignore theta, because
    // a change to the profile goes all the way round the vessel.
    if (Pottery::IsSurfaceTool(s.pottery.tool)) {
        co_await SurfaceHit(hr, theta, boost);
        co_return;
    }
    double gain = s.pottery.toolStrength * (boost ? 2.0 : 1.0) * s.pottery.toolInfluence;
    // Turns the push into a fraction of the base radius. Strength 2 with boost and influence 1.5
    // gives a gain of 6; on a radius of 60 mm the step is 0.1. The floor of 0.001 prevents a
    // division by zero.
    double step = gain / std::max(0.001, Models::EffectiveRadiusBaseMm(s.model));
    double band = Pottery::PushBand(s.pottery.toolRadiusMm, Pottery::HeightMmForUi(s.model));
    Pottery::PushProfile(s.model.RevolutionProfile, s.pottery.tool, hr, step, band, deepTrim);
    // The throttled refresh may pass over some hits; this flag makes OnPotterySprayEnd ask for the
    // catch-up that builds the final shape.
    profileChanged_ = true;
    co_await main_.Schedule().RefreshMeshThrottledWheel();
}

Platform::Task<void> PotteryMode::SurfaceHit(double hr, double theta, bool boost) {
    auto& s = main_.State;
    auto& viewer = main_.Viewer();
    // Copied because the user may pick another tool during the waits below; the branches after
    // them must still match the tool that made this mark.
    const PotteryTool tool = s.pottery.tool;
    std::vector<double> batch;
    if (tool != PotteryTool::Punch) batch.reserve(8 * Pottery::BatchStride);
    auto hit = Pottery::ApplySurfaceHit(s.model, Settings(), stroke_, hr, theta, boost, batch);
    if (tool != PotteryTool::Punch) {
        // The drawn marks stand in for the dents until the stroke's end builds them into the mesh.
        marksDrawn_ = true;
        // Counted before the wait, so a stroke end that runs while this batch is on its way
        // already includes it.
        ++batchesDrawn_;
        auto reply = co_await viewer.EvaluatePotteryPoints(std::move(batch));
        // The failure text starts with "mark" on purpose of the prefix test below: press and raise
        // strokes report only replies that begin that way, so ordinary replies do not overwrite
        // the status on each hit.
        std::string text = reply ? *reply : "mark batch failed: " + reply.Message();
        if (tool == PotteryTool::Stamp) {
            // The drawn stamp stays: taking the drawn marks away here hid it and every other mark.
            s.statusText = "Stamp " + StampPatternName(s.pottery.stampPattern) + ", radius " + Num(s.pottery.markRadiusMm) + " mm, depth " +
                           Num(hit.Depth) + " mm: " + text;
        } else if (tool == PotteryTool::Roller) {
            s.statusText = "Roller " + RollerPatternName(s.pottery.rollerPattern) + ", radius " + Num(s.pottery.markRadiusMm) + " mm: " + text;
        } else if (text.rfind("mark", 0) == 0) {
            s.statusText = "Viewer: " + text;
        }
        co_return;
    }
    co_await viewer.ClearPotteryOverlay();
    marksDrawn_ = false;  // the rebuild below carries every mark
    co_await viewer.SetPotteryBusy(true);
    // About one frame at 60 Hz passes between turning the busy state on and starting the rebuild.
    co_await main_.GetDispatcher().Delay(std::chrono::milliseconds(16));
    main_.Schedule().ClearSkipped();
    if (!s.model.ClosedSolid) {
        s.statusText = "Punched: the opening shows once the wall is a closed solid.";
    } else {
        // Counted after ApplySurfaceHit, over the whole model and not just this stroke. Marks of
        // other types and those without a positive radius are left out.
        std::size_t holes = std::count_if(s.model.PotteryMarks.begin(), s.model.PotteryMarks.end(), [](const auto& m) {
            return m.Type == Models::PotteryMarkType::Punched && m.Radius > 0;
        });
        s.statusText = "Punched " + EnumName(s.pottery.punchPattern) + " at angle " + Num(theta) + ", height " + Num(hr) +
                       ", size " + Num(s.pottery.toolSizeMm) + ", rotation " + Num(s.pottery.cutRotationDeg) + "; " +
                       std::to_string(holes) + " holes in all.";
    }
    auto done = co_await main_.Doc().RefreshMesh();
    // A failed rebuild is reported and the method carries on, so the busy state is still cleared.
    if (!done) ReportRefreshFailure(done, "Punch rebuild failed: ");
    co_await viewer.SetPotteryBusy(false);
}

Platform::Task<void> PotteryMode::OnPotterySprayEnd() {
    bool changed = profileChanged_;
    // Cleared before the wait, so a change made by a new stroke during the catch-up sets it again
    // and is not lost.
    profileChanged_ = false;
    const bool marks = marksDrawn_;
    // Remembers how many batches existed before the rebuild. If this is 7 and a new stroke draws
    // the eighth meanwhile, the counts differ, the drawings stay, and marksDrawn_ remains true for
    // the next stroke end.
    const std::uint64_t drawn = batchesDrawn_;
    // The panel's counts follow each stroke.
    main_.StateHasChanged();
    auto done = co_await main_.Schedule().CatchUpSkipped(changed || marks);
    // The mesh now carries the marks drawn so far, so their drawings go; marks drawn while it was
    // built keep theirs until a later mesh carries them too.
    if (marks && done && drawn == batchesDrawn_) {
        marksDrawn_ = false;
        co_await main_.Viewer().ClearPotteryOverlay();
    }
}

// ---- press and hold ------------------------------------------------------------------------

void PotteryMode::OnPotteryScaleHoldStart(std::string direction) {
    if (!main_.State.pottery.modeOn) return;
    hold_.Start(direction);
}

Platform::Task<void> PotteryMode::OnPotteryScaleHoldTick() {
    auto& s = main_.State;
    if (!s.pottery.modeOn) co_return;
    // Tick gets the history so that it can record an undo step, and the plate limits. When it
    // returns false there is nothing to show, so both the status and the refresh are skipped.
    if (!hold_.Tick(s.model, history_, MaxModelHeight(), MaxModelDiameter())) co_return;
    if (hold_.Direction == Pottery::HoldHeight)
        s.statusText = "Height " + Num(s.model.Height) + " mm (limit " + Num(MaxModelHeight()) + " mm)";
    else
        s.statusText = "Diameter " + Num(s.model.Diameter) + " mm (limit " + Num(MaxModelDiameter()) + " mm)";
    // Ticks come in quick succession, so they use the throttled refresh; the end of the hold runs
    // a full one.
    co_await main_.Schedule().RefreshMeshThrottled();
}

Platform::Task<void> PotteryMode::OnPotteryScaleHoldEnd() {
    auto& s = main_.State;
    if (!s.pottery.modeOn) co_return;
    // Read before End, so that it describes the hold that is finishing. A hold that never pushed
    // an undo step changed nothing and needs no rebuild.
    bool changed = hold_.UndoPushed;
    hold_.End();
    if (changed) {
        const auto widest = Models::MaxDiameter(s.model);
        // A vessel need not be equally wide both ways, so the larger extent is shown: 80 by 95 mm
        // reads as 95 mm across.
        s.statusText = "Vessel now " + Num(Models::VesselHeightMm(s.model)) + " mm high, " +
                       Num(std::max(widest.XMm, widest.ZMm)) + " mm across.";
        co_await main_.Doc().RefreshMesh();
    }
}

// ---- enabled patterns ----------------------------------------------------------------------

void PotteryMode::OpenPickPatternsModal(bool rollers) {
    // Ticks made in the dialog are staged through TogglePickedPattern and take effect only in
    // ConfirmPickPatterns.
    pickPatterns_.Open(*main_.AppSettings, rollers);
    main_.State.pickPatternsOpen = true;
}
void PotteryMode::CancelPickPatterns() {
    pickPatterns_.Cancel();
    main_.State.pickPatternsOpen = false;
}
void PotteryMode::ConfirmPickPatterns() {
    // Gets the current stamp and roller choice along with the settings, because the selected
    // pattern may be one that was just switched off. The preview is drawn again afterwards for the
    // same reason.
    pickPatterns_.Confirm(*main_.AppSettings, main_.State.pottery.stampPattern, main_.State.pottery.rollerPattern);
    main_.State.pickPatternsOpen = false;
    main_.GetDispatcher().Spawn(RefreshToolPreview());
}
void PotteryMode::TogglePickedPattern(const std::string& name, bool ticked) { pickPatterns_.ToggleStaged(name, ticked); }

PatternLibraryCommands& PotteryMode::Patterns() {
    // Built on first use and then kept, so each caller works with the same object and its dialog
    // state.
    if (!patterns_) patterns_ = std::make_unique<PatternLibraryCommands>(main_);
    return *patterns_;
}

// ---- undo and clear ------------------------------------------------------------------------

void PotteryMode::ReportRefreshFailure(const Kelmora::Status& st, const char* lead) {
    // The status line shows the kind of error and the message; stderr gets the lead and the
    // message without the kind.
    main_.State.statusText = std::string(lead) + std::string(Kelmora::ErrorKindName(st.Kind())) + ": " + st.Message();
    std::fprintf(stderr, "%s%s\n", lead, st.Message().c_str());
}

Platform::Task<void> PotteryMode::UndoLastMark() {
    if (history_.Empty()) co_return;
    // The drawings belong to marks that the undo may remove, so they go first; the rebuild below
    // shows those that remain.
    co_await main_.Viewer().ClearPotteryOverlay();
    marksDrawn_ = false;
    // The restore wins over whatever refresh is running or queued.
    strokeUndoPushed_ = false;
    stroke_.Forget();
    main_.Schedule().ClearSkipped();
    // Comes before the model is restored and the mesh requested, so that the refresh of the
    // restored model is the one being forced.
    main_.Doc().ForceNextRun();
    history_.Undo(main_.State.model);
    auto done = co_await main_.Doc().RefreshMesh();
    if (!done) ReportRefreshFailure(done, "Pottery undo failed: ");
}

Platform::Task<void> PotteryMode::ClearAllMarks() {
    auto& model = main_.State.model;
    // Both must be empty to stop here: profile strokes leave no marks but do fill the history, and
    // clearing applies to them too.
    if (model.PotteryMarks.empty() && history_.Empty()) co_return;
    co_await main_.Viewer().ClearPotteryOverlay();
    marksDrawn_ = false;
    strokeUndoPushed_ = false;
    stroke_.Forget();
    main_.Schedule().ClearSkipped();
    main_.Doc().ForceNextRun();
    // Gets the history and the profile from the last entry besides the model. When it returns
    // false no rebuild is requested.
    if (!Pottery::ClearMarks(model, history_, entryProfile_)) co_return;
    auto done = co_await main_.Doc().RefreshMesh();
    if (!done) ReportRefreshFailure(done, "Clearing the pottery marks failed: ");
}

}  // namespace Kelmora::Components::Layout
