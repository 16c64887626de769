#pragma once
// Commands that change how the viewer shows the vessel without changing it: named views, display
// modes, camera reset, grid and the display rotation of the mesh. Each changes its state first,
// then awaits one viewer call whose failure ends the command (the state stays changed). What the
// viewer was last told successfully is tracked, so a value whose call failed is sent again with
// the next call that succeeds and the viewer catches up with the state.
#include "viewer_bridge/ViewerCalls.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora::Services {

namespace ViewNames {
// In the View menu's order.
inline constexpr std::array<std::string_view, 10> All = {"front", "back", "left", "right", "top",
                                                         "bottom", "front-left", "three-quarter", "back-right", "below"};
// The view picker's order: menu positions 8, 1, 7, 5, 3, 6, 10, 2, 9, 4.
inline constexpr std::array<std::string_view, 10> PickerOrder = {All[7], All[0], All[6], All[4], All[2],
                                                                 All[5], All[9], All[1], All[8], All[3]};
} // namespace ViewNames

namespace DisplayModes {
// The first is the solid display (the keyword an ASCII STL file begins with).
inline constexpr std::array<std::string_view, 3> All = {"solid", "wireframe", "xray"};
} // namespace DisplayModes

// What the viewport shows, as the window's regions draw it: the display mode, the grid, the
// dimension overlay with its anatomy markers and unit. The view commands and the dimension overlay
// keep it (in a record the window may hand in and then only reads).
struct ViewState {
    std::string displayMode = std::string(DisplayModes::All[0]);
    bool gridVisible = true;
    bool dimensionsShown = false, anatomyShown = false;
    std::string dimensionUnit = std::string(ViewerTexts::UnitMetric);
};

struct MeshRotation {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
    friend bool operator==(const MeshRotation&, const MeshRotation&) = default;
};

class ViewCommands {
public:
    // state: where the display mode and grid are kept; none: in the commands themselves.
    explicit ViewCommands(ViewerCalls& viewer, ViewState* state = nullptr) : viewer_(viewer), s_(state ? *state : own_) {}
    ViewCommands(const ViewCommands&) = delete;
    ViewCommands& operator=(const ViewCommands&) = delete;

    const std::string& DisplayMode() const { return s_.displayMode; }
    bool GridVisible() const { return s_.gridVisible; }
    const MeshRotation& Rotation() const { return rotation_; }

    Task<void> ApplyView(std::string name);
    Task<void> SetDisplayMode(std::string mode);
    Task<void> ResetCamera();
    Task<void> ToggleGrid();
    // A typed angle: whole degrees, clamped to [-180, 180]; text that does not parse changes and sends nothing.
    Task<void> OnMeshRotationChanged(char axis, std::string_view text);
    Task<void> NudgeMeshRotation(char axis, int32_t step);
    Task<void> ResetMeshRotation();
    Task<void> SyncMeshRotation();
    // The angles are zero again (new model, loaded project), and the caller resets the viewer itself.
    void ClearMeshRotation() { rotation_ = {}; }
    // The page was set up again: it shows its start state.
    void ForgetPageState();

    static int32_t WrapDeg(int32_t degrees);
    static double ToRadians(int32_t degrees);
    // Whole degrees with optional sign and surrounding white space; none otherwise.
    static std::optional<int32_t> ParseAngle(std::string_view text);

private:
    int32_t* Axis(char axis);
    // Sends whatever the viewer missed after an earlier failed call.
    Task<void> CatchUp();

    ViewerCalls& viewer_;
    ViewState own_;
    ViewState& s_;
    MeshRotation rotation_;
    // What the viewer shows; none when a call failed and it is not known.
    std::optional<std::string> pageDisplayMode_ = std::string(DisplayModes::All[0]);
    std::optional<bool> pageGrid_ = true;
    std::optional<MeshRotation> pageRotation_ = MeshRotation{};
};

} // namespace Kelmora::Services
