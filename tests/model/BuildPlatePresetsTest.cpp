/*
 * Pins the table of build plate presets and the lookups built on it. The table checks come first
 * and fix counts, keys and sampled sizes; the later tests then compare lookups by key or maker
 * against rows taken by position, so that a failure in the table shows up before failures that
 * follow from it. Inserting, removing or moving a row shifts these positions and needs the row
 * numbers here updated.
 */
#include "model/BuildPlate.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

using namespace Kelmora::Models;

namespace {
// Rows are counted from 1 as in the case lists below; at() throws for a number outside the table
// instead of reading past it.
const BuildPlatePreset& Row(int oneBased) { return BuildPlatePresets::All().at(static_cast<size_t>(oneBased - 1)); }
}  // namespace

TEST(BuildPlatePresets, TableShape) {
    const auto& all = BuildPlatePresets::All();
    ASSERT_EQ(all.size(), 36u);
    // Comparing addresses shows that both calls return the same table, not a fresh copy.
    EXPECT_EQ(&all, &BuildPlatePresets::All());

    std::set<std::string> keys;
    for (const auto& p : all) {
        EXPECT_FALSE(p.Key.empty());
        EXPECT_FALSE(p.Model.empty());
        EXPECT_TRUE(keys.insert(p.Key).second) << "duplicate key " << p.Key;
    }
    EXPECT_EQ(Row(1).Key, DefaultPlateKey);
    EXPECT_EQ(Row(36).Key, GenericPlateKey);
    EXPECT_EQ(Row(36).Manufacturer, Row(36).Key);
    EXPECT_EQ(Row(34).Model, Row(15).Manufacturer);

    // A sample of rows: (row, shape, width, depth, diameter, height, family).
    struct Case { int row; int shape; double w, d, dia, h; int family; };
    // Rectangular rows carry a zero diameter and round rows a zero width and depth. Row 36 is the
    // exception: it is rectangular, yet has all three set to 400.
    const Case cases[] = {{1, 0, 256, 256, 0, 256, 0},  {6, 0, 350, 320, 0, 325, 0},  {8, 0, 250, 210, 0, 220, 0},
                          {12, 0, 225, 225, 0, 265, 0}, {15, 1, 0, 0, 200, 400, 1},   {16, 1, 0, 0, 270, 600, 1},
                          {25, 0, 700, 700, 0, 1000, 1}, {28, 1, 0, 0, 600, 1000, 1}, {30, 1, 0, 0, 400, 460, 1},
                          {33, 0, 150, 150, 0, 180, 1}, {35, 0, 310, 310, 0, 400, 1}, {36, 0, 400, 400, 400, 400, 3}};
    for (const auto& c : cases) {
        const auto& p = Row(c.row);
        EXPECT_EQ(static_cast<int>(p.Shape), c.shape) << c.row;
        EXPECT_EQ(p.WidthMm, c.w) << c.row;
        EXPECT_EQ(p.DepthMm, c.d) << c.row;
        EXPECT_EQ(p.DiameterMm, c.dia) << c.row;
        EXPECT_EQ(p.HeightMm, c.h) << c.row;
        EXPECT_EQ(static_cast<int>(p.Family), c.family) << c.row;
    }
}

TEST(BuildPlatePresets, FamilyFor) {
    EXPECT_EQ(BuildPlatePresets::FamilyFor(Row(1).Key), PrinterFamily::SmallNozzle);
    EXPECT_EQ(BuildPlatePresets::FamilyFor(Row(15).Key), PrinterFamily::Clay);
    // Row 36 stores family 3 and row 15 stores 1, yet both answer Clay, so the result is not
    // simply the stored field.
    EXPECT_EQ(BuildPlatePresets::FamilyFor(Row(36).Key), PrinterFamily::Clay);
    EXPECT_EQ(BuildPlatePresets::FamilyFor("no such plate"), PrinterFamily::Clay);
    EXPECT_EQ(BuildPlatePresets::FamilyFor(""), PrinterFamily::Clay);
}

TEST(BuildPlatePresets, Find) {
    EXPECT_EQ(BuildPlatePresets::Find("no such plate"), nullptr);
    EXPECT_EQ(BuildPlatePresets::Find(""), nullptr);
    ASSERT_NE(BuildPlatePresets::Find(GenericPlateKey), nullptr);
    EXPECT_EQ(*BuildPlatePresets::Find(GenericPlateKey), Row(36));
    std::string upper(Row(2).Key);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(BuildPlatePresets::Find(upper), nullptr);  // exact, case-sensitive
}

TEST(BuildPlatePresets, Manufacturers) {
    auto makers = BuildPlatePresets::Manufacturers();
    ASSERT_EQ(makers.size(), 9u);
    EXPECT_EQ(makers.front(), Row(1).Manufacturer);
    EXPECT_EQ(makers.back(), GenericPlateKey);
    EXPECT_EQ(std::set<std::string>(makers.begin(), makers.end()).size(), 9u);
    // Rows that the table groups under one maker share its text.
    const int firstRowOfMaker[] = {1, 8, 12, 15, 26, 29, 32, 34, 36};
    // Makers come in order of first appearance, so each entry must equal the maker of the row
    // where its group begins.
    for (int m = 0; m < 9; ++m) EXPECT_EQ(makers[static_cast<size_t>(m)], Row(firstRowOfMaker[m]).Manufacturer);
}

TEST(BuildPlatePresets, ByManufacturer) {
    auto tower = BuildPlatePresets::ByManufacturer(Row(15).Manufacturer);
    // The group runs from row 15 to row 25, since the next maker starts at row 26.
    ASSERT_EQ(tower.size(), 11u);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(tower[static_cast<size_t>(i)], Row(15 + i));
    EXPECT_TRUE(BuildPlatePresets::ByManufacturer("Nobody").empty());
    EXPECT_EQ(BuildPlatePresets::ByManufacturer(GenericPlateKey).size(), 1u);
}

TEST(BuildPlatePresets, ApplyToCopiesEverySizeAndKeepsVisibility) {
    BuildPlate plate;
    BuildPlatePresets::ApplyTo(plate, Row(15));
    EXPECT_EQ(plate.PresetKey, Row(15).Key);
    EXPECT_EQ(plate.Shape, BuildPlateShape::Round);
    EXPECT_EQ(plate.WidthMm, 0);
    EXPECT_EQ(plate.DepthMm, 0);
    EXPECT_EQ(plate.DiameterMm, 200);
    EXPECT_EQ(plate.HeightMm, 400);
    EXPECT_TRUE(plate.Visible);

    // Going from a round plate to a rectangular one shows that the old diameter of 200 is
    // overwritten with 0, not left behind, while a hidden plate stays hidden.
    plate.Visible = false;
    BuildPlatePresets::ApplyTo(plate, Row(6));
    EXPECT_EQ(plate.DiameterMm, 0);
    EXPECT_EQ(plate.WidthMm, 350);
    EXPECT_FALSE(plate.Visible);
}

TEST(BuildPlatePresets, ValueEquality) {
    BuildPlatePreset a = Row(3);
    BuildPlatePreset b = a;
    EXPECT_EQ(a, b);
    b.HeightMm += 1;
    EXPECT_NE(a, b);
}
