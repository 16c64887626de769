/*
 * Turns pointer input on a revolution vessel into model changes, and keeps the viewer, mesh and
 * status line in step with them. On entry it registers page callbacks. A stroke then runs start,
 * hits, end, and a hit either reshapes the profile or leaves a surface mark. Throttled refreshes
 * and marks drawn by the viewer stand in during a stroke, and its end catches the mesh up, while a
 * punch rebuilds at once. Strokes and press-and-hold resizing share one undo history. The methods
 * are coroutines on shared window state, so fields can change across each co_await, and several
 * flags are set or copied before one for that reason.
 */
#include "workflow/PotteryMode.h"

#include "app/settings/AppSettingsService.h"
#include "files/InvariantNumbers.h"
#include "model/Enums.h"
#include "model/Measures.h"
#include "model/TypedNumber.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"
#include "workflow/RefreshSchedule.h"
#include "workflow/SizeCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

namespace Kelmora::Services {

namespace {

using Models::EnumName;

// A page value: the one strict invariant reading ("0,5" is refused, never read as 5).
std::optional<double> ParseNumber(const std::optional<std::string>& text) {
    // Missing text and refused text both come back empty, and the handlers below then keep the old
    // setting.
    return text ? ParseTypedNumber(*text) : std::nullopt;
}

// Four significant digits with a point as decimal mark whatever the global locale: 12.3456 gives
// "12.35", 0.6 gives "0.6". From five integer digits on it turns to exponent form, so 12346 gives
// "1.235e+04".
std::string Num(double v) {
    std::ostringstream o;
    o.imbue(std::locale::classic());
    o.precision(4);
    o << v;
    return o.str();
}

// The mark kind text the preview carries.
std::string KindText(PotteryTool tool) {
    // Stamp and Roller share Press's label, so the preview can't tell these three apart by this
    // text. Tools without a case here count as "Profile".
    switch (tool) {
    case PotteryTool::Punch: return PotteryToolLabel(PotteryTool::Punch);
    case PotteryTool::Raise: return PotteryToolLabel(PotteryTool::Raise);
    case PotteryTool::Press:
    case PotteryTool::Stamp:
    case PotteryTool::Roller: return PotteryToolLabel(PotteryTool::Press);
    default: return "Profile";
    }
}

// Texture and SurfaceEffect may both be absent, so each is tested before its type is read. Leaving
// pottery mode uses the answer to decide on a rebuild.
bool HasTextureOrEffect(const Models::CeramicModel& m) {
    bool texture = m.Texture && (m.Texture->Type1D != Models::Texture1DType::None || m.Texture->Type2D != Models::Texture2DType::None);
    bool effect = m.SurfaceEffect && m.SurfaceEffect->Type != Models::SurfaceEffectType::None;
    return texture || effect;
}

}  // namespace

// The field pointers are dereferenced here and kept as references, so each must be non-null and
// must outlive this object.
PotteryMode::PotteryMode(PotteryServices services, PotteryFields f)
    : sv_(std::move(services)),
      s_{*f.Pottery, *f.Model, *f.StatusText, *f.ProfileDockOpen, *f.GraphEditorOpen, *f.PickPatternsOpen} {}

// An empty std::function throws when called, hence the test.
void PotteryMode::Changed() {
    if (sv_.Changed) sv_.Changed();
}
// Dispose may already have run, and a second run finds no reference and does nothing.
PotteryMode::~PotteryMode() { Dispose(); }

// Release comes before reset because reset gives up the pointer needed to call it.
void PotteryMode::Dispose() {
    if (callbackRef_) callbackRef_->Release();
    callbackRef_.reset();
}

// ---- mode ----------------------------------------------------------------------------------

Task<void> PotteryMode::TogglePotteryMode() {
    auto& s = s_;
    auto& viewer = *sv_.Viewer;
    // Only entering is refused. Leaving must work even if the model stopped being a revolution in
    // the meantime.
    if (!s.pottery.modeOn && s.model.Mode != Models::ModelingMode::Revolution) {
        s.statusText = "Pottery mode needs a revolution model.";
        co_return;
    }
    // Flipped before the first co_await: RefreshToolPreview and the page callbacks test this flag,
    // and the preview sent during entry would be skipped if it were still false.
    s.pottery.modeOn = !s.pottery.modeOn;
    if (s.pottery.modeOn) {
        s.profileDockOpen = false;
        if (s.graphEditorOpen) s.graphEditorOpen = false;
        co_await viewer.NotifyLayoutChanged();
        // The profile as it was on entry, which ClearAllMarks later hands to Pottery::ClearMarks.
        // Each new entry replaces it.
        entryProfile_ = Pottery::CopyProfile(s.model.RevolutionProfile);
        // Made once and kept when the mode is left, so entering again reuses it. Only Dispose
        // drops it.
        if (!callbackRef_) {
            callbackRef_ = sv_.Js->CreateReference(
                *this, {Platform::Method(PotteryMethods::SurfaceHit, &PotteryMode::OnPotterySurfaceHit),
                        Platform::Method(PotteryMethods::SprayStart, &PotteryMode::OnPotterySprayStart),
                        Platform::Method(PotteryMethods::SprayEnd, &PotteryMode::OnPotterySprayEnd),
                        Platform::Method(PotteryMethods::HoldStart, &PotteryMode::OnPotteryScaleHoldStart),
                        Platform::Method(PotteryMethods::HoldTick, &PotteryMode::OnPotteryScaleHoldTick),
                        Platform::Method(PotteryMethods::HoldEnd, &PotteryMode::OnPotteryScaleHoldEnd)});
        }
        // Written as a negated test so that NaN falls back to 0.6 as well as zero and negative
        // speeds.
        if (!(s.pottery.wheelSpeed > 0)) s.pottery.wheelSpeed = 0.6;
        // Entry begins with a still wheel, so the SetWheelSpeed call below sends 0 while the
        // chosen speed stays stored for ToggleWheelRunning.
        s.pottery.wheelRunning = false;
        co_await sv_.Doc->RefreshMesh();
        // One group: a failing call skips the rest.
        bool ok = co_await viewer.AttachPotteryInput(callbackRef_, PotteryEntryText);
        if (ok) ok = co_await viewer.SetSurfaceToolActive(false);
        if (ok) ok = co_await viewer.SetWheelSpeed(s.pottery.wheelRunning ? s.pottery.wheelSpeed : 0.0);
        if (ok) {
            // Returns no status, so it can't end the group; only the calls assigned to ok do.
            co_await PushPotteryAutoSpaceToJs();
            ok = co_await viewer.SetPotteryTool(EnumName(s.pottery.settings.Shape));
        }
        if (ok) ok = co_await viewer.SetPotteryPerformance(s.pottery.performanceLevel);
        if (ok) ok = co_await sv_.Page->SetDragState(true);
        int vertices = sv_.Doc->LastOuterVertexCount();
        // Geometry is sent only after the whole group succeeded and when the mesh has outer
        // vertices to describe.
        if (ok && vertices > 0) {
            co_await viewer.SetPotteryGeometry(vertices, Pottery::HeightMmForUi(s.model),
                                               Models::EffectiveRadiusBaseMm(s.model), s.model.WallThickness);
        }
        co_await RefreshToolPreview();
        s.statusText = "Pottery mode: drag on the vessel to shape it.";
    } else {
        // The same chaining as on entry: the first failing call skips the remaining viewer calls,
        // but the local state below is reset either way.
        bool ok = co_await viewer.SetWheelSpeed(0);
        if (ok) ok = co_await viewer.SetSurfaceToolActive(false);
        if (ok) ok = co_await viewer.LeavePottery1();
        if (ok) ok = co_await viewer.SetPotteryTool("");
        if (ok) ok = co_await sv_.Page->SetDragState(false);
        if (ok) ok = co_await viewer.LeavePottery2();
        if (ok) co_await viewer.LeavePottery3();
        s.pottery.panelExpanded = false;
        s.pottery.wheelRunning = false;
        s.statusText.clear();
        // Leaving took the drawn marks away: a mesh that lacks some of them is built again.
        const bool marksPending = std::exchange(marksDrawn_, false);
        // A textured or effect-bearing model is rebuilt even with no marks pending. The pending
        // flag was taken and cleared beforehand, so the test works on a copy that the await can't
        // change.
        if (HasTextureOrEffect(s.model) || marksPending) co_await sv_.Doc->RefreshMesh();
    }
    co_await viewer.NotifyLayoutChanged();
}

Task<void> PotteryMode::TogglePotteryExpanded() {
    s_.pottery.panelExpanded = !s_.pottery.panelExpanded;
    co_await sv_.Viewer->NotifyLayoutChanged();
}

// ---- wheel and settings --------------------------------------------------------------------

bool PotteryMode::IsWheelStopped() const { return Pottery::IsWheelStopped(s_.pottery.wheelRunning, s_.pottery.wheelSpeed); }

// Some tools belong to one wheel state: Punch and Stamp to a still wheel, Roller to a turning one.
// Each branch first swaps an unsuitable tool for Press, then tells the viewer.
Task<void> PotteryMode::ToggleWheelRunning() {
    auto& s = s_;
    auto& viewer = *sv_.Viewer;
    s.pottery.wheelRunning = !s.pottery.wheelRunning;
    if (s.pottery.wheelRunning) {
        // A speed of 0.001 or less would leave the wheel practically still while marked as
        // running, so 0.6 replaces it.
        if (!(s.pottery.wheelSpeed > 0.001)) s.pottery.wheelSpeed = 0.6;
        if (s.pottery.settings.Tool == PotteryTool::Punch || s.pottery.settings.Tool == PotteryTool::Stamp) SetPotteryTool(PotteryTool::Press);
        bool ok = co_await viewer.SetSurfaceToolActive(false);
        if (ok) ok = co_await viewer.SetWheelSpeed(s.pottery.wheelSpeed);
        if (ok) ok = co_await viewer.SetPotteryTool(EnumName(s.pottery.settings.Shape));
        if (ok) s.statusText = "The wheel turns at " + Num(s.pottery.wheelSpeed) + " (drag to shape).";
    } else {
        if (s.pottery.settings.Tool == PotteryTool::Roller) SetPotteryTool(PotteryTool::Press);
        // Read after the possible swap from Roller to Press, so that it describes the tool now in
        // use. The viewer gets the negated value, as in KindChangedFollowUp; keep the two in step.
        bool surface = Pottery::IsSurfaceTool(s.pottery.settings.Tool);
        bool ok = co_await viewer.SetWheelSpeed(0);
        if (ok) ok = co_await viewer.SetSurfaceToolActive(!surface);
        if (ok) s.statusText = surface ? "Wheel stopped: press, punch, raise or stamp marks." : "Wheel stopped: the profile tools still shape the wall.";
    }
    // Runs even when a viewer call failed, because wheelRunning and perhaps the tool have changed
    // already.
    Changed();
}

Task<void> PotteryMode::OnPotterySpeedChanged(std::optional<std::string> text) {
    auto v = ParseNumber(text);
    if (!v) co_return;
    auto& s = s_;
    // Stored before the tool checks because IsWheelStopped reads it. "5" becomes 3 and "-1"
    // becomes 0.
    s.pottery.wheelSpeed = std::clamp(*v, 0.0, 3.0);
    if (!IsWheelStopped() && (s.pottery.settings.Tool == PotteryTool::Punch || s.pottery.settings.Tool == PotteryTool::Stamp))
        SetPotteryTool(PotteryTool::Press);
    if (IsWheelStopped() && s.pottery.settings.Tool == PotteryTool::Roller) SetPotteryTool(PotteryTool::Press);
    co_await sv_.Viewer->SetWheelSpeed(s.pottery.wheelSpeed);
}

// Stays synchronous so that plain handlers can call it: the viewer work is spawned on the
// dispatcher, not awaited.
void PotteryMode::SetPotteryTool(PotteryTool tool) {
    auto& s = s_;
    // Must be computed before the new tool is stored, or both sides would compare the same tool.
    // Outside pottery mode it is false, so no follow-up is spawned.
    bool kindChanged = s.pottery.modeOn && Pottery::IsSurfaceTool(s.pottery.settings.Tool) != Pottery::IsSurfaceTool(tool);
    s.pottery.settings.Tool = tool;
    sv_.Dispatcher->Spawn(RefreshToolPreview());
    Changed();
    if (kindChanged) sv_.Dispatcher->Spawn(KindChangedFollowUp());
}

Task<void> PotteryMode::KindChangedFollowUp() {
    // After the yield, tool and wheel are read afresh, so the follow-up acts on the state at that
    // moment and not on the one at the call.
    co_await Platform::Dispatcher::YieldOnce();
    auto& s = s_;
    // With the wheel running the flag is left alone, since ToggleWheelRunning sets it to false on
    // starting. The mesh is refreshed in both cases.
    if (!s.pottery.wheelRunning) co_await sv_.Viewer->SetSurfaceToolActive(!Pottery::IsSurfaceTool(s.pottery.settings.Tool));
    co_await sv_.Doc->RefreshMesh();
}

// Only stored; the next profile hit reads it. "100" becomes 80. No preview is sent, as the preview
// is drawn from Size and not from this radius.
void PotteryMode::OnPotteryRadiusChanged(std::optional<std::string> text) {
    if (auto v = ParseNumber(text)) s_.pottery.settings.ToolRadiusMm = std::clamp(*v, 0.5, 80.0);
}
void PotteryMode::OnPotteryStrengthChanged(std::optional<std::string> text) {
    if (auto v = ParseNumber(text)) s_.pottery.settings.Strength = std::clamp(*v, 0.1, 30.0);
}
// Reaches up to 100, beyond the 40 that OnPotterySizeChanged allows, but a later size change
// overwrites it.
void PotteryMode::OnPotteryMarkRadiusChanged(std::optional<std::string> text) {
    if (auto v = ParseNumber(text)) s_.pottery.settings.MarkRadiusMm = std::clamp(*v, 1.0, 100.0);
}
void PotteryMode::OnPotteryFalloffChanged(std::optional<std::string> text) {
    if (auto v = ParseNumber(text)) s_.pottery.settings.Falloff = std::clamp(*v, 0.0, 1.0);
}
// A factor on Strength: 1 leaves the push as it is, 0.5 halves it.
void PotteryMode::OnPotteryInfluenceChanged(std::optional<std::string> text) {
    if (auto v = ParseNumber(text)) s_.pottery.settings.Influence = std::clamp(*v, 0.1, 3.0);
}
// One size drives both radii, replacing values set separately: "25" sets all three to 25, "60"
// sets them to 40. The preview depends on the size and the automatic spacing on the mark radius,
// so both are sent again.
void PotteryMode::OnPotterySizeChanged(std::optional<std::string> text) {
    auto v = ParseNumber(text);
    if (!v) return;
    auto& s = s_;
    s.pottery.settings.Size = std::clamp(*v, 1.0, 40.0);
    s.pottery.settings.ToolRadiusMm = s.pottery.settings.MarkRadiusMm = s.pottery.settings.Size;
    sv_.Dispatcher->Spawn(RefreshToolPreview());
    sv_.Dispatcher->Spawn(PushPotteryAutoSpaceToJs());
}
void PotteryMode::OnPotteryPatternSpacingChanged(std::optional<std::string> text) {
    auto v = ParseNumber(text);
    if (!v) return;
    s_.pottery.patternSpacing = std::clamp(*v, 0.3, 3.0);
    sv_.Dispatcher->Spawn(PatternSpacingFollowUp());
}
// Reads the spacing when it runs, so of several quick changes the latest value is sent. The two
// viewer calls go out in order.
Task<void> PotteryMode::PatternSpacingFollowUp() {
    co_await sv_.Viewer->SetPatternSpacing(s_.pottery.patternSpacing);
    co_await PushPotteryAutoSpaceToJs();
}
void PotteryMode::OnPotteryCutRotationChanged(std::optional<std::string> text) {
    auto v = ParseNumber(text);
    if (!v) return;
    auto& s = s_;
    s.pottery.settings.RotationDeg = Pottery::NormalizeRotationDeg(*v);
    sv_.Dispatcher->Spawn(RefreshToolPreview());
    // Compared by number, so reordering PotteryToolShape would change which shapes get the longer
    // text. The result affects only the status line; the rotation is stored and previewed for
    // every shape.
    int shape = static_cast<int>(s.pottery.settings.Shape);
    bool oriented = shape == 6 || shape == 10 ||
                    (s.pottery.settings.Tool == PotteryTool::Punch && s.pottery.settings.Punch == Models::PunchPattern::Circle);
    s.statusText = oriented ? "Marks turn by " + Num(s.pottery.settings.RotationDeg) +
                                  " degrees: blades, loops and round punches follow the angle around their centre, so a "
                                  "row of marks can lean along the wall."
                            : "Rotation: " + Num(s.pottery.settings.RotationDeg) + " deg";
}
// Stored before the spawn because the follow-up reads the field and takes no argument.
void PotteryMode::OnPotteryRollerAutoSpaceChanged(bool value) {
    s_.pottery.rollerAutoSpace = value;
    sv_.Dispatcher->Spawn(AutoSpaceFollowUp());
}
Task<void> PotteryMode::AutoSpaceFollowUp() { co_await PushPotteryAutoSpaceToJs(); }

Task<void> PotteryMode::OnPotteryPerformanceLevelChanged(std::optional<std::string> value) {
    // A missing value and a name outside PerformanceLevels both end as the second entry, so the
    // viewer is sent only listed names.
    std::string level = value.value_or(PerformanceLevels[1]);
    if (std::find(std::begin(PerformanceLevels), std::end(PerformanceLevels), level) == std::end(PerformanceLevels))
        level = PerformanceLevels[1];
    s_.pottery.performanceLevel = level;
    co_await PushPotteryPerformanceLevel();
}

Task<void> PotteryMode::PushPotteryPerformanceLevel() {
    co_await sv_.Viewer->SetPotteryPerformance(s_.pottery.performanceLevel);
}

// ---- preview -------------------------------------------------------------------------------

Task<void> PotteryMode::RefreshToolPreview() {
    const auto& s = s_;
    // Does nothing outside pottery mode, which lets the setters call it without checking first.
    if (!s.pottery.modeOn) co_return;
    const auto& t = s.pottery.settings;
    co_await sv_.Viewer->ShowToolPreview(EnumName(Pottery::MarkShapeFor(t)), t.Size, t.Falloff, KindText(t.Tool),
                                         EnumName(t.Orientation), EnumName(t.Punch), t.RotationDeg);
}

Task<void> PotteryMode::PushPotteryAutoSpaceToJs() {
    // The distance is derived from the mark radius, so it has to be sent again when the radius
    // changes as well as when the switch does. Unlike the preview, it goes out whether or not the
    // mode is on.
    const auto& s = s_;
    co_await sv_.Viewer->SetPatternAutoSpace(s.pottery.rollerAutoSpace, Pottery::AutoSpacingMm(s.pottery.settings.MarkRadiusMm), 1.2);
}

// The setting is stored first because RefreshToolPreview takes no arguments and reads the stored
// settings. The four setters after this one rely on the same order.
Task<void> PotteryMode::SetPotteryToolShape(Models::PotteryToolShape shape) {
    s_.pottery.settings.Shape = shape;
    co_await sv_.Viewer->SetPotteryTool(EnumName(shape));
    co_await RefreshToolPreview();
}
Task<void> PotteryMode::SetPotteryStampPattern(StampPattern pattern) {
    s_.pottery.settings.Stamp = pattern;
    co_await RefreshToolPreview();
}
Task<void> PotteryMode::SetPotteryRollerPattern(RollerPattern pattern) {
    s_.pottery.settings.Roller = pattern;
    co_await RefreshToolPreview();
}
Task<void> PotteryMode::SetPotteryBladeOrientation(Models::BladeOrientation orientation) {
    s_.pottery.settings.Orientation = orientation;
    co_await RefreshToolPreview();
}
Task<void> PotteryMode::SetPotteryPunchPattern(Models::PunchPattern pattern) {
    s_.pottery.settings.Punch = pattern;
    co_await RefreshToolPreview();
}

// ---- hits and strokes ----------------------------------------------------------------------

void PotteryMode::OnPotterySprayStart() {
    // Re-arms the undo entry without pushing one: the first accepted hit does that, so a stroke
    // that never hits the vessel leaves the history alone.
    strokeUndoPushed_ = false;
    stroke_.Forget();
}

// Refused hits return before the undo push, so they cost no history entry. An accepted one goes to
// SurfaceHit for a surface tool, otherwise it pushes the profile here.
Task<void> PotteryMode::OnPotterySurfaceHit(double heightRatio, double theta, bool boost, bool deepTrim) {
    auto& s = s_;
    if (!s.pottery.modeOn) {
        s.statusText = "Pottery hit ignored: pottery mode is off.";
        co_return;
    }
    if (s.model.Mode != Models::ModelingMode::Revolution || s.model.RevolutionProfile.size() < 2) {
        s.statusText = "Pottery hit ignored: the wheel works only on a revolution profile.";
        co_return;
    }
    if (!std::isfinite(heightRatio) || !std::isfinite(theta)) co_return;  // nothing sound to apply
    // The model is saved before the stroke's first change and only once: a stroke of 50 hits is
    // undone in one step. The flag is set ahead of any await, so a hit arriving meanwhile doesn't
    // push again.
    if (!strokeUndoPushed_) {
        strokeUndoPushed_ = true;
        history_.Push(s.model);
        Changed();
    }
    // The finite check above is needed first, since std::clamp passes NaN through. Here 1.2
    // becomes 1 and -0.1 becomes 0.
    double hr = std::clamp(heightRatio, 0.0, 1.0);
    if (Pottery::IsSurfaceTool(s.pottery.settings.Tool)) {
        co_await SurfaceHit(hr, theta, boost);
        co_return;
    }
    double gain = s.pottery.settings.Strength * (boost ? 2.0 : 1.0) * s.pottery.settings.Influence;
    // The push as a fraction of the base radius: strength 10, boosted, influence 0.5 gives a gain
    // of 10, and on a 50 mm radius a step of 0.2. The floor of 0.001 prevents division by zero.
    double step = gain / std::max(0.001, Models::EffectiveRadiusBaseMm(s.model));
    double band = Pottery::PushBand(s.pottery.settings.ToolRadiusMm, Pottery::HeightMmForUi(s.model));
    Pottery::PushProfile(s.model.RevolutionProfile, s.pottery.settings.Tool, hr, step, band, deepTrim);
    // Tells OnPotterySprayEnd that the profile moved, since the throttled refresh need not have
    // built this last change.
    profileChanged_ = true;
    co_await sv_.Schedule->RefreshMeshThrottledWheel();
}

// Expects a height ratio already clamped and an undo entry already pushed by the caller. Punch
// rebuilds the mesh at once; the other tools only draw a batch of marks and leave the mesh to the
// end of the stroke.
Task<void> PotteryMode::SurfaceHit(double hr, double theta, bool boost) {
    auto& s = s_;
    auto& viewer = *sv_.Viewer;
    const PotteryTool tool = s.pottery.settings.Tool;
    std::vector<double> batch;
    if (tool != PotteryTool::Punch) batch.reserve(8 * Pottery::BatchStride);
    // Runs for every tool, as it is what applies the hit to the model. The batch is used only on
    // the drawing path.
    auto hit = Pottery::ApplySurfaceHit(s.model, s.pottery.settings, stroke_, hr, theta, boost, batch);
    if (tool != PotteryTool::Punch) {
        // The drawn marks stand in for the dents until the stroke's end builds them into the mesh.
        marksDrawn_ = true;
        // Counted before the await, so a stroke end whose rebuild is under way sees that another
        // batch has been sent.
        ++batchesDrawn_;
        auto reply = co_await viewer.EvaluatePotteryPoints(std::move(batch));
        // The failure text begins with "mark" on purpose of the test further down: for tools other
        // than Stamp and Roller, only replies starting with that word reach the status line.
        std::string text = reply ? *reply : "mark batch failed: " + reply.Message();
        if (tool == PotteryTool::Stamp) {
            // The drawn stamp stays: taking the drawn marks away here hid it and every other mark.
            s.statusText = "Stamp " + StampPatternName(s.pottery.settings.Stamp) + ", radius " + Num(s.pottery.settings.MarkRadiusMm) + " mm, depth " +
                           Num(hit.Depth) + " mm: " + text;
        } else if (tool == PotteryTool::Roller) {
            s.statusText = "Roller " + RollerPatternName(s.pottery.settings.Roller) + ", radius " + Num(s.pottery.settings.MarkRadiusMm) + " mm: " + text;
        } else if (text.rfind("mark", 0) == 0) {
            s.statusText = "Viewer: " + text;
        }
        co_return;
    }
    // The drawn marks go first because the rebuilt mesh will hold them, and both together would
    // show them twice.
    co_await viewer.ClearPotteryOverlay();
    marksDrawn_ = false;  // the rebuild below carries every mark
    co_await viewer.SetPotteryBusy(true);
    // About one frame at 60 Hz, giving the busy state a chance to appear before the rebuild
    // starts.
    co_await sv_.Dispatcher->Delay(std::chrono::milliseconds(16));
    sv_.Schedule->ClearSkipped();
    // The text is set before the rebuild so that a failure reported afterwards replaces it.
    if (!s.model.ClosedSolid) {
        s.statusText = "Punched: the opening shows once the wall is a closed solid.";
    } else {
        // Counts across the whole model, this hit and earlier strokes included. Punched marks with
        // zero radius are left out.
        std::size_t holes = std::count_if(s.model.PotteryMarks.begin(), s.model.PotteryMarks.end(), [](const auto& m) {
            return m.Type == Models::PotteryMarkType::Punched && m.Radius > 0;
        });
        s.statusText = "Punched " + EnumName(s.pottery.settings.Punch) + " at angle " + Num(theta) + ", height " + Num(hr) +
                       ", size " + Num(s.pottery.settings.Size) + ", rotation " + Num(s.pottery.settings.RotationDeg) + "; " +
                       std::to_string(holes) + " holes in all.";
    }
    auto done = co_await sv_.Doc->RefreshMesh();
    if (!done) ReportRefreshFailure(done, "Punch rebuild failed: ");
    // Reached after a failed rebuild too, since the failure is only reported; otherwise the viewer
    // would stay busy.
    co_await viewer.SetPotteryBusy(false);
}

Task<void> PotteryMode::OnPotterySprayEnd() {
    bool changed = profileChanged_;
    // Taken and cleared before the await, so a hit landing during the rebuild sets it again for
    // its own stroke end.
    profileChanged_ = false;
    const bool marks = marksDrawn_;
    // Example: 5 batches at this point and 6 after the rebuild means one was drawn meanwhile, so
    // the drawings stay. They also stay when the rebuild fails, as no mesh shows them yet.
    const std::uint64_t drawn = batchesDrawn_;
    // The panel's counts follow each stroke.
    Changed();
    auto done = co_await sv_.Schedule->CatchUpSkipped(changed || marks);
    // The mesh now carries the marks drawn so far, so their drawings go; marks drawn while it was
    // built keep theirs until a later mesh carries them too.
    if (marks && done && drawn == batchesDrawn_) {
        marksDrawn_ = false;
        co_await sv_.Viewer->ClearPotteryOverlay();
    }
}

// ---- press and hold ------------------------------------------------------------------------

void PotteryMode::OnPotteryScaleHoldStart(std::string direction) {
    if (!s_.pottery.modeOn) return;
    hold_.Start(direction);
}

// The limits are worked out anew on each tick because the model they depend on is being resized.
// When Tick returns false, neither status nor mesh is touched.
Task<void> PotteryMode::OnPotteryScaleHoldTick() {
    auto& s = s_;
    if (!s.pottery.modeOn) co_return;
    if (!hold_.Tick(s.model, history_, SizeCommands::MaxModelHeight(s_.model), SizeCommands::MaxModelDiameter(s_.model))) co_return;
    // Any direction other than HoldHeight is reported as a diameter change.
    if (hold_.Direction == Pottery::HoldHeight)
        s.statusText = "Height " + Num(s.model.Height) + " mm (limit " + Num(SizeCommands::MaxModelHeight(s_.model)) + " mm)";
    else
        s.statusText = "Diameter " + Num(s.model.Diameter) + " mm (limit " + Num(SizeCommands::MaxModelDiameter(s_.model)) + " mm)";
    // Throttled because ticks repeat while the button is held; OnPotteryScaleHoldEnd does the full
    // refresh.
    co_await sv_.Schedule->RefreshMeshThrottled();
}

Task<void> PotteryMode::OnPotteryScaleHoldEnd() {
    auto& s = s_;
    if (!s.pottery.modeOn) co_return;
    // Read before End finishes the hold. An undo entry means the hold really resized the vessel,
    // so a press without effect skips the rebuild.
    bool changed = hold_.UndoPushed;
    hold_.End();
    if (changed) {
        const auto widest = Models::MaxDiameter(s.model);
        // The width is the larger of the two horizontal extents: 80 by 95 mm reads as 95 mm
        // across.
        s.statusText = "Vessel now " + Num(Models::VesselHeightMm(s.model)) + " mm high, " +
                       Num(std::max(widest.XMm, widest.ZMm)) + " mm across.";
        co_await sv_.Doc->RefreshMesh();
    }
}

// ---- enabled patterns ----------------------------------------------------------------------

void PotteryMode::OpenPickPatternsModal(bool rollers) {
    // The dialog works on staged ticks taken from the settings, so Cancel can drop them and only
    // Confirm is given the settings to write to.
    pickPatterns_.Open(*sv_.Settings, rollers);
    s_.pickPatternsOpen = true;
}
void PotteryMode::CancelPickPatterns() {
    pickPatterns_.Cancel();
    s_.pickPatternsOpen = false;
}
void PotteryMode::ConfirmPickPatterns() {
    // The selected stamp and roller are handed over too, as the choice of offered patterns bears
    // on them. The preview is therefore sent again afterwards.
    pickPatterns_.Confirm(*sv_.Settings, s_.pottery.settings.Stamp, s_.pottery.settings.Roller);
    s_.pickPatternsOpen = false;
    sv_.Dispatcher->Spawn(RefreshToolPreview());
}
void PotteryMode::TogglePickedPattern(const std::string& name, bool ticked) { pickPatterns_.ToggleStaged(name, ticked); }


// ---- undo and clear ------------------------------------------------------------------------

void PotteryMode::ReportRefreshFailure(const Kelmora::Status& st, const char* lead) {
    // The lead brings its own colon and space. The status line also names the error kind, which
    // stderr omits. The message is printed through "%s", so percent signs in it stay harmless.
    s_.statusText = std::string(lead) + std::string(Kelmora::ErrorKindName(st.Kind())) + ": " + st.Message();
    std::fprintf(stderr, "%s%s\n", lead, st.Message().c_str());
}

// Despite its name it undoes the last history entry of whatever kind: a surface stroke, a profile
// stroke or a press-and-hold resize.
Task<void> PotteryMode::UndoLastMark() {
    if (history_.Empty()) co_return;
    co_await sv_.Viewer->ClearPotteryOverlay();
    marksDrawn_ = false;
    // The restore wins over whatever refresh is running or queued.
    strokeUndoPushed_ = false;
    // With the stroke state forgotten and the flag above cleared, a hit that follows in the same
    // stroke pushes a fresh undo entry and starts anew.
    stroke_.Forget();
    sv_.Schedule->ClearSkipped();
    sv_.Doc->ForceNextRun();
    // The model is restored before the refresh, so the forced run builds the restored state.
    history_.Undo(s_.model);
    auto done = co_await sv_.Doc->RefreshMesh();
    if (!done) ReportRefreshFailure(done, "Pottery undo failed: ");
}

Task<void> PotteryMode::ClearAllMarks() {
    auto& model = s_.model;
    // An empty mark list alone isn't enough to stop: profile strokes leave no marks but do leave
    // history.
    if (model.PotteryMarks.empty() && history_.Empty()) co_return;
    co_await sv_.Viewer->ClearPotteryOverlay();
    marksDrawn_ = false;
    strokeUndoPushed_ = false;
    stroke_.Forget();
    sv_.Schedule->ClearSkipped();
    sv_.Doc->ForceNextRun();
    // Gets the entry profile along with the history, as strokes may have reshaped the wall as well
    // as marked it. When it returns false there is nothing to rebuild.
    if (!Pottery::ClearMarks(model, history_, entryProfile_)) co_return;
    auto done = co_await sv_.Doc->RefreshMesh();
    if (!done) ReportRefreshFailure(done, "Clearing the pottery marks failed: ");
}

}  // namespace Kelmora::Services
