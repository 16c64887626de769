/*
 * Keeps the wanted view state apart from what the page last confirmed, and sends the difference. A
 * command stores the new value, clears the matching page record, awaits the viewer and fills the
 * record in again. If the call throws, the record stays empty. CatchUp, run at the end of a
 * successful command, compares both sides and resends what differs.
 */
#include "viewer_bridge/ViewCommands.h"

#include "files/FileNames.h"
#include "model/TypedNumber.h"

#include <algorithm>
#include <charconv>
#include <numbers>

namespace Kelmora::Services {

// Brings an angle into [-180, 180] by whole turns: 190 becomes -170, while 180 and -180 both stay
// as they are.
int32_t ViewCommands::WrapDeg(int32_t d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

double ViewCommands::ToRadians(int32_t degrees) { return static_cast<double>(degrees) * std::numbers::pi / 180; }

std::optional<int32_t> ViewCommands::ParseAngle(std::string_view text) { return ParseTypedInt32(text); }

// Points into rotation_, so writing through the result changes the stored angle; an unknown letter
// gives null, which callers must check.
int32_t* ViewCommands::Axis(char axis) {
    switch (axis) {
    case 'x': return &rotation_.X;
    case 'y': return &rotation_.Y;
    case 'z': return &rotation_.Z;
    default: return nullptr;
    }
}

// The wanted values are left alone, so whatever differs from the start state goes out with the
// next CatchUp.
void ViewCommands::ForgetPageState() {
    pageDisplayMode_ = std::string(DisplayModes::All[0]);
    pageGrid_ = true;
    pageRotation_ = MeshRotation{};
}

Task<void> ViewCommands::CatchUp() {
    // Each resend is best effort: a failure leaves it for the next successful call.
    if (pageGrid_ != s_.gridVisible) {
        // A copy, because the state may change while the call is awaited; the record must hold the
        // value that was sent. An empty record differs from any value and so leads here too.
        bool v = s_.gridVisible;
        bool ok = co_await Ignoring(viewer_.SetGrid(v));
        if (ok) pageGrid_ = v;
    }
    if (pageDisplayMode_ != s_.displayMode) {
        std::string m = s_.displayMode;
        bool ok = co_await Ignoring(viewer_.SetDisplayMode(m));
        if (ok) pageDisplayMode_ = m;
    }
    if (pageRotation_ != rotation_) {
        MeshRotation r = rotation_;
        bool ok = co_await Ignoring(viewer_.SetMeshRotation(ToRadians(r.X), ToRadians(r.Y), ToRadians(r.Z)));
        if (ok) pageRotation_ = r;
    }
}

Task<void> ViewCommands::ApplyView(std::string name) {
    co_await viewer_.SetView(name);
    co_await CatchUp();
}

Task<void> ViewCommands::SetDisplayMode(std::string mode) {
    s_.displayMode = mode;
    // Must come before the await: a throw skips the assignment below, and the empty record then
    // makes CatchUp resend the mode.
    pageDisplayMode_.reset();
    co_await viewer_.SetDisplayMode(mode);
    pageDisplayMode_ = mode;
    co_await CatchUp();
}

Task<void> ViewCommands::ResetCamera() {
    co_await viewer_.ResetCamera();
    co_await CatchUp();
}

Task<void> ViewCommands::ToggleGrid() {
    s_.gridVisible = !s_.gridVisible;
    bool v = s_.gridVisible;
    pageGrid_.reset();
    co_await viewer_.SetGrid(v);
    pageGrid_ = v;
    co_await CatchUp();
}

Task<void> ViewCommands::OnMeshRotationChanged(char axis, std::string_view text) {
    auto v = ParseAngle(text);
    if (!v) co_return;
    // A typed 270 becomes 180 here, whereas a nudge wraps round: 170 plus 20 gives -170.
    if (int32_t* a = Axis(axis)) *a = std::clamp(*v, -180, 180);
    co_await SyncMeshRotation();
}

Task<void> ViewCommands::NudgeMeshRotation(char axis, int32_t step) {
    if (int32_t* a = Axis(axis)) {
        // 32-bit wrapping sum, as the angle and step are whole 32-bit numbers.
        auto sum = static_cast<int32_t>(static_cast<uint32_t>(*a) + static_cast<uint32_t>(step));
        *a = WrapDeg(sum);
    }
    co_await SyncMeshRotation();
}

Task<void> ViewCommands::SyncMeshRotation() {
    MeshRotation r = rotation_;
    pageRotation_.reset();
    co_await viewer_.SetMeshRotation(ToRadians(r.X), ToRadians(r.Y), ToRadians(r.Z));
    pageRotation_ = r;
    co_await CatchUp();
}

Task<void> ViewCommands::ResetMeshRotation() {
    rotation_ = {};
    pageRotation_.reset();
    co_await viewer_.ResetMeshRotation();
    // Records zero, not rotation_, so an angle changed during the call is still seen as different
    // and sent by CatchUp.
    pageRotation_ = MeshRotation{};
    co_await CatchUp();
}

} // namespace Kelmora::Services
