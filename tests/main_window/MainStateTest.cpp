/*
 * Pins the values a newly built MainState has before a window, service or stored setting touches
 * it, so that a changed default shows up here and not as odd behaviour at start-up.
 */
#include "main_window/common/MainState.h"

#include <gtest/gtest.h>

namespace Kelmora::Components::Layout {
namespace {

TEST(MainStateTest, ANewWindowShowsTheSplashAndGridWithNothingOpenOrPending) {
    MainState s;
    EXPECT_TRUE(s.overlays.splashVisible);
    EXPECT_FALSE(s.overlays.splashFading);
    EXPECT_FALSE(s.overlays.eulaVisible);
    EXPECT_TRUE(s.view.gridVisible);
    EXPECT_EQ(s.activeSidePanelTab, StateKeys::FirstSideTab);
    // -1 lies before the first valid index, so no layer counts as selected; 0 would already name
    // one.
    EXPECT_EQ(s.selectedLayerIndex, -1);
    EXPECT_EQ(s.exportQuality, Models::MeshQuality::High);
    EXPECT_FALSE(s.dialogs.confirmPromise || s.dialogs.triPromise || s.dialogs.promptPromise);
    EXPECT_FALSE(s.dialogs.confirmVisible || s.dialogs.triVisible || s.dialogs.promptVisible || s.dialogs.infoVisible);
    EXPECT_FALSE(s.fileMenuOpen || s.editMenuOpen || s.viewMenuOpen || s.toolsMenuOpen || s.helpMenuOpen || s.viewPickerOpen);
    // Shared captions: one accepting, one cancelling text for the three dialogs.
    EXPECT_EQ(s.dialogs.confirmOkLabel, s.dialogs.triFirstLabel);
    EXPECT_EQ(s.dialogs.confirmOkLabel, s.dialogs.promptOkLabel);
    EXPECT_EQ(s.dialogs.confirmCancelLabel, s.dialogs.triCancelLabel);
    EXPECT_EQ(s.dialogs.confirmCancelLabel, s.dialogs.promptCancelLabel);
    // The second button needs a caption of its own, or two different answers would look the same.
    EXPECT_NE(s.dialogs.triSecondLabel, s.dialogs.triFirstLabel);
    // Defaults that are one of their choices.
    EXPECT_EQ(s.textureTab, (*DropdownTables::Get().TextureTabItems)[0].Value);
    EXPECT_EQ(s.pottery.performanceLevel, (*DropdownTables::Get().PerformanceLevelItems)[1].Value);
    EXPECT_EQ(s.view.displayMode, Services::DisplayModes::All[0]);
}

}  // namespace
}  // namespace Kelmora::Components::Layout
