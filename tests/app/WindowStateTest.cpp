/*
 * Checks which window rectangles are remembered between runs and how the startup trace file is
 * written. The geometry tests share one rule set: the sanity bounds decide what may be stored and
 * what may be read back, and the minimised check keeps hidden windows out of the store. Each of
 * those tests builds its own in-memory preferences, so nothing carries over. The trace tests work
 * on real files below the fixture's home folder and read them back after logging.
 */
#include "app/StartupTrace.h"
#include "app/WindowState.h"
#include "app/AppTestHome.h"

#include <cmath>
#include <limits>

namespace Kelmora::Testing {
namespace {

using Services::MemoryPreferences;
// Ordered comparisons with NaN are false, so a bound written as "reject if below or above" would
// let it through; the cases below pin that it is refused.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The accepted corners are position -1000 to 10000, width 600 to 10000 and height 400 to 10000.
// The failing rows step just past one limit, such as x at -1000.5 or width at 599, or put in a
// value that is not finite.
TEST(WindowGeometry, SanityBoundsAreInclusive) {
    struct Case {
        double x, y, w, h;
        bool sane;
    } cases[] = {
        {100, 50, 1400, 900, true},   {-1000, -1000, 600, 400, true}, {10000, 10000, 10000, 10000, true},
        {-1000.5, 0, 800, 600, false}, {0, 0, 599, 900, false},      {0, 0, 1400, 399, false},
        {0, 0, 10000.1, 900, false},  {0, 10000.1, 1400, 900, false}, {NaN, 0, 1400, 900, false},
        {0, 0, Inf, 900, false},      {0, -Inf, 1400, 900, false},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowState::AreSane(c.x, c.y, c.w, c.h), c.sane) << c.x << " " << c.y << " " << c.w << " " << c.h;
}

TEST(WindowGeometry, MinimisedLooks) {
    // 150 wide or 199 high is small enough to count, and so is a position beyond -1000 on either
    // axis; exactly -1000 with a width of 300 does not.
    EXPECT_TRUE(WindowState::IsMinimized({0, 0, 150, 900}));
    EXPECT_TRUE(WindowState::IsMinimized({0, 0, 900, 199}));
    EXPECT_TRUE(WindowState::IsMinimized({-1001, 0, 900, 900}));
    EXPECT_TRUE(WindowState::IsMinimized({0, -32000, 900, 900}));
    EXPECT_FALSE(WindowState::IsMinimized({-1000, 0, 300, 900}));
    EXPECT_FALSE(WindowState::IsMinimized({NaN, NaN, NaN, NaN}));
}

TEST(WindowGeometry, RestoreAppliesSaneGeometryOrAllDefaults) {
    MemoryPreferences prefs;
    EXPECT_EQ(WindowState::Restore(prefs), (WindowGeometry{100, 50, 1400, 900}));
    prefs.SetDouble(WindowKeys::X, -1000);
    prefs.SetDouble(WindowKeys::Y, 20);
    prefs.SetDouble(WindowKeys::Width, 1000);
    prefs.SetDouble(WindowKeys::Height, 700);
    EXPECT_EQ(WindowState::Restore(prefs), (WindowGeometry{-1000, 20, 1000, 700}));
    prefs.SetDouble(WindowKeys::Width, 599);  // one bad value discards the other three
    EXPECT_EQ(WindowState::Restore(prefs), (WindowGeometry{}));
    prefs.SetDouble(WindowKeys::Width, 1000);
    // A stored NaN is present but not sane, so it discards all four values just as the width of
    // 599 did.
    prefs.SetDouble(WindowKeys::X, NaN);
    EXPECT_EQ(WindowState::Restore(prefs), (WindowGeometry{}));
    prefs.SetString(WindowKeys::X, "12");  // a value of another type reads as missing
    // Only X falls back to its default of 100, because the sanity check sees a complete, valid
    // rectangle; the stored 20, 1000 and 700 survive.
    EXPECT_EQ(WindowState::Restore(prefs), (WindowGeometry{100, 20, 1000, 700}));
}

TEST(WindowGeometry, SaveSkipsMinimisedAndInsaneWindows) {
    MemoryPreferences prefs;
    EXPECT_FALSE(WindowState::SaveNow(prefs, {0, 0, 150, 900}));
    // 300 wide is not minimised but is below the sane minimum of 600, so this save is refused by
    // the second rule alone.
    EXPECT_FALSE(WindowState::SaveNow(prefs, {0, 0, 300, 900}));
    EXPECT_FALSE(prefs.Contains(WindowKeys::Width));
    EXPECT_TRUE(WindowState::SaveNow(prefs, {-1000, 0, 800, 600}));
    EXPECT_EQ(prefs.GetDouble(WindowKeys::X, 0), -1000);
    EXPECT_FALSE(WindowState::SaveNow(prefs, {0, 0, 10001, 600}));
    EXPECT_EQ(prefs.GetDouble(WindowKeys::Width, 0), 800);  // the earlier values stay
}

class TraceTest : public AppHomeTest {};

TEST_F(TraceTest, LinesAppendAcrossRunsRotateWhenLargeAndHideTheToken) {
    StartupTrace::Log("first step");
    StartupTrace::Log("second step", "with detail");
    const auto path = StartupTrace::FilePath();
    EXPECT_EQ(path, home / "data" / "Kelmora" / StartupTrace::FileName);
    std::string text = Read(path);
    EXPECT_NE(text.find("] first step\n"), std::string::npos);
    EXPECT_NE(text.find("] second step | with detail\n"), std::string::npos);
    EXPECT_EQ(StartupTrace::FormatLine("t", "s", std::nullopt), "[t] s\n");
    // The token must be registered before the line that holds it is logged; from then on it is
    // written as three asterisks.
    StartupTrace::Redact("deadbeef42");
    StartupTrace::Log("page at http://127.0.0.1:1/?t=deadbeef42");
    text = Read(path);
    EXPECT_EQ(text.find("deadbeef42"), std::string::npos);
    EXPECT_NE(text.find("?t=***"), std::string::npos);
    // Past the cap the file starts again; the older lines move to the .1 file.
    std::string filler(1000, 'x');
    // About 300,000 characters in total, enough to pass the cap and force a rotation.
    for (int i = 0; i < 300; ++i) StartupTrace::Log(filler);
    EXPECT_LE(std::filesystem::file_size(path), StartupTrace::MaxBytes);
    auto rotated = path;
    // Appending with += extends the file name itself, whereas /= would add a folder level.
    rotated += ".1";
    EXPECT_TRUE(std::filesystem::exists(rotated));
}

TEST_F(TraceTest, WithoutAnApplicationDataFolderTheTraceGoesToThePrivateTemporaryFolder) {
    // A plain file occupies the name of the data folder, so the trace folder cannot be created
    // beneath it.
    Write(home / "data", "a file where the folder should be");
    StartupTrace::Log("step");
    auto path = StartupTrace::FilePath();
    EXPECT_NE(path.string().find("kelmora-"), std::string::npos);
    EXPECT_NE(Read(path).find("] step\n"), std::string::npos);
    auto perms = std::filesystem::status(path.parent_path()).permissions();
    // Masking with the group and others bits leaves the owner's rights out of the comparison.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
}

}  // namespace
}  // namespace Kelmora::Testing
