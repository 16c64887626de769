/*
 * Checks that the mobile and the desktop answer are each worked out from a single platform query
 * and then kept, and that a query that throws counts as false.
 */
#include "main_window/PlatformChecks.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Kelmora::Components::Layout {
namespace {

using Platform::DevicePlatform;

TEST(PlatformChecksTest, EachPlatformGivesItsAnswersFromOneQueryPerCheck) {
    struct Case {
        DevicePlatform platform;
        bool mobile, desktop;
    };
    // Browser, WinUI and Unknown answer false to both questions, so neither answer may be derived
    // by negating the other.
    for (const Case& c : {Case{DevicePlatform::iOS, true, false}, Case{DevicePlatform::Android, true, false},
                          Case{DevicePlatform::Gtk, false, true}, Case{DevicePlatform::MacCatalyst, false, true},
                          Case{DevicePlatform::Browser, false, false}, Case{DevicePlatform::WinUI, false, false},
                          Case{DevicePlatform::Unknown, false, false}}) {
        int asked = 0;
        PlatformChecks checks([&] {
            ++asked;
            return c.platform;
        });
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(checks.IsMobilePlatform(), c.mobile) << static_cast<int>(c.platform);
            EXPECT_EQ(checks.IsDesktopPlatform(), c.desktop) << static_cast<int>(c.platform);
        }
        // Six calls but two queries: each of the two checks asks once and remembers its own
        // answer.
        EXPECT_EQ(asked, 2);
    }
}

TEST(PlatformChecksTest, AFailingQueryIsFalseForTheRestOfTheRun) {
    bool fail = true;
    PlatformChecks checks([&] {
        if (fail) throw std::runtime_error("no device information");
        return DevicePlatform::iOS;
    });
    EXPECT_FALSE(checks.IsMobilePlatform());
    fail = false;
    // The query would now say iOS, yet the false from the failure was kept.
    EXPECT_FALSE(checks.IsMobilePlatform());
    EXPECT_EQ(checks.Queries(), 1);
    // An empty function gives false too, and no exception gets out.
    EXPECT_FALSE(PlatformChecks(nullptr).IsDesktopPlatform());
}

}  // namespace
}  // namespace Kelmora::Components::Layout
