/*
 * Pins the member order, the pick dialog and the display texts of the stamp and roller patterns.
 * The order counts because the numbers lead to tool shapes and decide which pattern is the lowest
 * enabled one. An empty stored set enables every pattern, and both the enabled checks and the
 * dialog build on that rule. The dialog copies the stored set into a staged one on opening, takes
 * toggles there, and writes back on confirm but not on cancel. Stored sets hold names, while
 * labels, hints and icons are for display and may differ from them.
 */
#include "pottery/StampPatterns.h"

#include <gtest/gtest.h>

#include <set>

using namespace Kelmora::Components;
using namespace Kelmora::Models;
using Kelmora::Services::MemoryLibrarySettings;
using Kelmora::Services::SettingsTextSet;

// The two enums hold the same nine names in a different order, so a stamp cannot simply be cast to
// a roller: 3 is Dot as a stamp but Circle as a roller. The two arrays spell out each order, and
// the loop checks number, name and shape against it.
TEST(StampPatternsTest, MembersAndShapes) {
    const char* stamps[] = {"Circle", "Star", "Heart", "Dot", "Diamond", "Zigzag", "Triangle", "Square", "Hexagon"};
    const char* rollers[] = {"Dot", "Diamond", "Zigzag", "Circle", "Star", "Heart", "Triangle", "Square", "Hexagon"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(AllStampPatterns()[i], static_cast<StampPattern>(i));
        EXPECT_EQ(AllRollerPatterns()[i], static_cast<RollerPattern>(i));
        EXPECT_EQ(StampPatternName(AllStampPatterns()[i]), stamps[i]);
        EXPECT_EQ(RollerPatternName(AllRollerPatterns()[i]), rollers[i]);
        // Stamp shapes take 11 to 19 and roller shapes follow at 20 to 28. Star, stamp 1 and
        // roller 4, thus becomes shape 12 and shape 24, and a pattern inserted in the middle would
        // shift the ones after it.
        EXPECT_EQ(static_cast<int>(StampPatternToShape(AllStampPatterns()[i])), 11 + i);
        EXPECT_EQ(static_cast<int>(RollerPatternToShape(AllRollerPatterns()[i])), 20 + i);
        // The tool shape's member name ends with the pattern's own name.
        EXPECT_EQ(EnumName(StampPatternToShape(AllStampPatterns()[i])), std::string("Stamp") + stamps[i]);
        EXPECT_EQ(EnumName(RollerPatternToShape(AllRollerPatterns()[i])), std::string("Roller") + rollers[i]);
    }
    // Values without a member, just outside the range and far outside it, fall back to the first
    // shape of their own kind, are no polygons, and show their number as the name, so 9 reads "9".
    for (int bad : {-1, 9, 1000}) {
        EXPECT_EQ(StampPatternToShape(static_cast<StampPattern>(bad)), PotteryToolShape::StampCircle);
        EXPECT_EQ(RollerPatternToShape(static_cast<RollerPattern>(bad)), PotteryToolShape::RollerDot);
        EXPECT_FALSE(IsPolygonStampPattern(static_cast<StampPattern>(bad)));
        EXPECT_EQ(StampPatternName(static_cast<StampPattern>(bad)), std::to_string(bad));
    }
    std::set<StampPattern> polygons;
    for (auto p : AllStampPatterns())
        if (IsPolygonStampPattern(p)) polygons.insert(p);
    EXPECT_EQ(polygons, (std::set<StampPattern>{StampPattern::Star, StampPattern::Heart, StampPattern::Diamond,
                                                StampPattern::Triangle, StampPattern::Square, StampPattern::Hexagon}));
}

TEST(StampPatternsTest, EnabledSets) {
    MemoryLibrarySettings settings;
    for (auto p : AllStampPatterns()) EXPECT_TRUE(IsStampPatternEnabled(settings, p));
    // The stored text is split at commas, blanks around a name are dropped, and the blank entry
    // between two commas counts for nothing. What stays is Star and Heart, so Circle is off now
    // that the set has members.
    settings.SetStoredStampPatterns(" star , ,Heart");  // the settings' comparer ignores case
    EXPECT_TRUE(IsStampPatternEnabled(settings, StampPattern::Star));
    EXPECT_TRUE(IsStampPatternEnabled(settings, StampPattern::Heart));
    EXPECT_FALSE(IsStampPatternEnabled(settings, StampPattern::Circle));
    for (auto p : AllRollerPatterns()) EXPECT_TRUE(IsRollerPatternEnabled(settings, p));
}

// The steps share one settings object, one dialog and one pair of current patterns, so their order
// matters: a step starts from what earlier ones stored.
TEST(StampPatternsTest, PickDialog) {
    MemoryLibrarySettings settings;
    StampPattern stamp = StampPattern::Circle;
    RollerPattern roller = RollerPattern::Dot;
    PatternPickDialog dialog;

    // Never set: every box ticked; ticking all stores the empty set.
    dialog.Open(settings, false);
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_FALSE(dialog.ForRoller());
    EXPECT_EQ(dialog.Staged().size(), 9u);
    dialog.Confirm(settings, stamp, roller);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(settings.StoredStampPatterns(), "");

    // Unticking everything also stores the empty set.
    dialog.Open(settings, false);
    // Since the empty set enables every pattern, a user cannot end up without a stamp to pick; the
    // next opening shows nine ticks again.
    for (auto p : AllStampPatterns()) dialog.ToggleStaged(StampPatternName(p), false);
    dialog.Confirm(settings, stamp, roller);
    EXPECT_TRUE(settings.EnabledStampPatterns().empty());

    // Dropping the current stamp moves it to the lowest enabled one; the roller is left alone.
    settings.SetEnabledRollerPatterns(SettingsTextSet{"Star"});
    dialog.Open(settings, false);
    dialog.ToggleStaged("Circle", false);
    dialog.ToggleStaged("Star", false);
    dialog.Confirm(settings, stamp, roller);
    // Lowest goes by enum number, not by alphabet. Circle at 0 and Star at 1 are dropped, so Heart
    // at 2 is next, although Diamond would come first by name.
    EXPECT_EQ(stamp, StampPattern::Heart);
    // Dot is not in the roller set, which holds just Star, so a confirm that looked at both kinds
    // would have moved it.
    EXPECT_EQ(roller, RollerPattern::Dot);
    EXPECT_EQ(settings.EnabledStampPatterns().size(), 7u);

    // Cancel leaves the stored set; the next opening starts from it again.
    const std::string before = settings.StoredStampPatterns();
    dialog.Open(settings, false);
    dialog.ToggleStaged("Heart", false);
    dialog.ToggleStaged("Circle", true);
    dialog.Cancel();
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_TRUE(dialog.Staged().empty());
    EXPECT_EQ(settings.StoredStampPatterns(), before);
    dialog.Open(settings, false);
    EXPECT_FALSE(dialog.IsTicked("Circle"));
    EXPECT_TRUE(dialog.IsTicked("Heart"));
    dialog.Cancel();

    // Names that are no members survive a confirm with every member ticked.
    settings.SetEnabledRollerPatterns(SettingsTextSet{"Legacy", "Dot"});
    dialog.Open(settings, true);
    EXPECT_TRUE(dialog.ForRoller());
    for (auto p : AllRollerPatterns()) dialog.ToggleStaged(RollerPatternName(p), true);
    dialog.Confirm(settings, stamp, roller);
    // Ten is the nine members and Legacy. Storing the empty set, as in the first step, would lose
    // Legacy, so that form is kept for a staged set of the nine members and nothing else.
    EXPECT_EQ(settings.EnabledRollerPatterns().size(), 10u);
    EXPECT_TRUE(settings.EnabledRollerPatterns().contains("Legacy"));

    // The roller dialog moves only the roller pattern.
    stamp = StampPattern::Circle;  // not enabled at the moment
    roller = RollerPattern::Dot;
    dialog.Open(settings, true);
    dialog.ToggleStaged("Dot", false);
    dialog.ToggleStaged("Diamond", false);
    dialog.Confirm(settings, stamp, roller);
    EXPECT_EQ(roller, RollerPattern::Zigzag);
    EXPECT_EQ(stamp, StampPattern::Circle);
}

// A value without a text of its own shows its member name, and one without a member shows its
// number. Icons have a single fallback, the default glyph. Many checks compare one lookup with
// another, so texts that are shared must stay shared.
TEST(StampPatternsTest, DisplayTexts) {
    using PT = PotteryTool;
    // Tools: 6 to 10 have texts of their own, the others show the member name.
    const char* names[] = {"Push", "Pull", "Flare", "Pinch", "Trim", "Smooth"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(PotteryToolLabel(static_cast<PT>(i)), names[i]);
        EXPECT_EQ(PotteryToolHint(static_cast<PT>(i)), names[i]);
    }
    std::set<std::string> toolLabels, toolIcons;
    for (int i = 6; i <= 10; ++i) toolLabels.insert(PotteryToolLabel(static_cast<PT>(i)));
    EXPECT_EQ(toolLabels.size(), 5u);
    for (int i = 0; i <= 8; ++i) toolIcons.insert(PotteryToolIcon(static_cast<PT>(i)));
    EXPECT_EQ(toolIcons.size(), 9u);
    const std::string defaultGlyph = PotteryToolIcon(PT::Stamp);
    EXPECT_EQ(PotteryToolIcon(PT::Roller), defaultGlyph);
    EXPECT_EQ(PotteryToolIcon(static_cast<PT>(99)), defaultGlyph);
    EXPECT_EQ(PotteryToolLabel(static_cast<PT>(99)), "99");
    EXPECT_EQ(PotteryToolIcon(PT::Raise), StampPatternIcon(StampPattern::Triangle));

    // Shapes.
    EXPECT_EQ(PotteryShapeLabel(PotteryToolShape::Ball), PotteryShapeLabel(PotteryToolShape::Paddle));
    EXPECT_EQ(PotteryShapeLabel(PotteryToolShape::Chisel), "Square");
    EXPECT_EQ(PotteryShapeLabel(PotteryToolShape::StampStar), "StampStar");
    EXPECT_EQ(PotteryShapeIcon(PotteryToolShape::Dome), PotteryToolIcon(PT::Flare));
    EXPECT_EQ(PotteryShapeIcon(PotteryToolShape::Blade), BladeOrientationIcon(BladeOrientation::Wide));
    EXPECT_EQ(PotteryShapeIcon(PotteryToolShape::Loop), defaultGlyph);
    std::set<std::string> hints;
    for (int i = 0; i <= 10; ++i) hints.insert(PotteryShapeHint(static_cast<PotteryToolShape>(i)));
    EXPECT_EQ(hints.size(), 11u);
    EXPECT_EQ(PotteryShapeHint(PotteryToolShape::RollerDot), "RollerDot");

    // Blades and punches.
    EXPECT_EQ(BladeOrientationLabel(static_cast<BladeOrientation>(5)), "5");
    EXPECT_EQ(BladeOrientationIcon(static_cast<BladeOrientation>(5)), defaultGlyph);
    EXPECT_EQ(PunchPatternLabel(PunchPattern::Diamond), StampPatternLabel(StampPattern::Diamond));
    EXPECT_EQ(PunchPatternLabel(PunchPattern::Square), "Square");
    EXPECT_EQ(PunchPatternLabel(PunchPattern::Triangle), "Triangle");
    EXPECT_EQ(PunchPatternIcon(PunchPattern::Circle), StampPatternIcon(StampPattern::Circle));
    EXPECT_EQ(PunchPatternIcon(PunchPattern::Diamond), RollerPatternIcon(RollerPattern::Diamond));
    EXPECT_EQ(PunchPatternIcon(PunchPattern::Square), StampPatternIcon(StampPattern::Square));
    EXPECT_EQ(PunchPatternIcon(PunchPattern::Triangle), StampPatternIcon(StampPattern::Triangle));
    EXPECT_EQ(PunchPatternHint(static_cast<PunchPattern>(7)), "7");

    // Stamp and roller labels: member names except the listed ones, every roller label of its own.
    for (auto p : {StampPattern::Circle, StampPattern::Star, StampPattern::Heart, StampPattern::Dot,
                   StampPattern::Triangle, StampPattern::Square, StampPattern::Hexagon})
        EXPECT_EQ(StampPatternLabel(p), StampPatternName(p));
    EXPECT_EQ(RollerPatternLabel(RollerPattern::Dot), "Dot");
    EXPECT_EQ(RollerPatternLabel(RollerPattern::Diamond), "Diamond");
    EXPECT_EQ(StampPatternLabel(StampPattern::Zigzag), RollerPatternLabel(RollerPattern::Zigzag));
    EXPECT_NE(StampPatternLabel(StampPattern::Zigzag), "Zigzag");
    std::set<std::string> all;
    for (auto p : AllStampPatterns()) all.insert(StampPatternLabel(p));
    for (auto p : AllRollerPatterns()) all.insert(RollerPatternLabel(p));
    for (int i = 0; i < 5; ++i) all.insert(PunchPatternLabel(static_cast<PunchPattern>(i)));
    // Dot and Zigzag are not in this list because a stamp carries the same label.
    for (auto p : {RollerPattern::Circle, RollerPattern::Star, RollerPattern::Heart, RollerPattern::Triangle,
                   RollerPattern::Square, RollerPattern::Hexagon}) {
        const std::string label = RollerPatternLabel(p);
        // Counts the label over stamps, rollers and punches. The roller finds itself once, so 1
        // means unique and 2 would mean that another pattern reads the same.
        int same = 0;
        for (auto q : AllStampPatterns()) same += StampPatternLabel(q) == label;
        for (auto q : AllRollerPatterns()) same += RollerPatternLabel(q) == label;
        for (int i = 0; i < 5; ++i) same += PunchPatternLabel(static_cast<PunchPattern>(i)) == label;
        EXPECT_EQ(same, 1) << label;
    }

    // Icons: one glyph per kind, shared by stamp and roller; the two dots differ.
    for (auto s : AllStampPatterns()) {
        for (auto r : AllRollerPatterns()) {
            // Pairs are found by name since the numbers differ, Star being 1 as a stamp and 4 as a
            // roller. Dot is left out because its stamp shows the default glyph and its roller
            // does not.
            if (StampPatternName(s) == RollerPatternName(r) && s != StampPattern::Dot) {
                EXPECT_EQ(StampPatternIcon(s), RollerPatternIcon(r)) << StampPatternName(s);
            }
        }
    }
    EXPECT_EQ(StampPatternIcon(StampPattern::Dot), defaultGlyph);
    EXPECT_NE(RollerPatternIcon(RollerPattern::Dot), defaultGlyph);
    std::set<std::string> kinds;
    for (auto s : AllStampPatterns()) kinds.insert(StampPatternIcon(s));
    EXPECT_EQ(kinds.size(), 9u);  // eight kinds and the default glyph
    EXPECT_EQ(StampPatternIcon(static_cast<StampPattern>(40)), defaultGlyph);
}
