/*
 * Checks the import of foreign JSON design files into a CeramicModel, from fixture files and from
 * short inline texts. Import reads the general, profile, loft, printer and shapeDesign sections; a
 * problem it can work around becomes a warning beside the model, and one it cannot becomes a
 * failure. AdoptDesign then fills the imported model's gaps from the current design. The helpers
 * for numbers, indexed points, pattern numbers and comment removal are also tested directly, since
 * their rules decide what a section yields.
 */
#include "files/ForeignImport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "model/BuildPlate.h"
#include "model/Numeric.h"

using namespace Kelmora;
using namespace Kelmora::Models;
using namespace Kelmora::Services;
using Json = VantrelImportService::Json;

namespace {

// Reads in binary mode so the bytes reach the importer unchanged. It uses EXPECT because ASSERT
// returns without a value and cannot be used in a function that returns a string; a missing file
// therefore gives an empty text and a recorded failure.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(KELMORA_TEST_DATA_DIR) + "/vantrel/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

VantrelImportOutcome ImportText(const std::string& json, const std::string& file = "pot.vtrl") {
    return VantrelImportService::Import(json, file);
}

}  // namespace

TEST(ForeignImportTest, MinimalFileGivesANewDesignNamedAfterTheFile) {
    // The design's name is the last path component without its extension, while SourceFileName
    // keeps the text as it was passed.
    VantrelImportOutcome r = VantrelImportService::Import(Fixture("minimal.vtrl"), "/some/where/Garden Urn.vtrl");
    ASSERT_TRUE(r.Ok()) << r.Message();
    const CeramicModel& m = r->Model;
    // A default model to compare with: settings absent from the file should match it, but the Id
    // must differ.
    CeramicModel fresh;
    EXPECT_EQ(m.Name, "Garden Urn");
    EXPECT_EQ(r->SourceFileName, "/some/where/Garden Urn.vtrl");
    EXPECT_EQ(m.Mode, ModelingMode::Revolution);
    EXPECT_EQ(m.Height, 200);
    EXPECT_EQ(m.Diameter, 150);
    EXPECT_TRUE(m.RevolutionProfile.empty());
    EXPECT_FALSE(m.Texture);
    EXPECT_EQ(m.BuildPlate.PresetKey, fresh.BuildPlate.PresetKey);
    EXPECT_TRUE(r->Warnings.empty());
    EXPECT_NE(m.Id, fresh.Id);

    // An empty file name, or one that is nothing but the extension, leaves no name to use.
    EXPECT_EQ(ImportText("{}", "")->Model.Name, VantrelImportService::DefaultImportName);
    EXPECT_EQ(ImportText("{}", ".vtrl")->Model.Name, VantrelImportService::DefaultImportName);
}

TEST(ForeignImportTest, FullFile) {
    VantrelImportOutcome r = VantrelImportService::Import(Fixture("full.vtrl"), "full.vtrl");
    ASSERT_TRUE(r.Ok()) << r.Message();
    EXPECT_TRUE(r->Warnings.empty()) << r->Warnings.front();
    const CeramicModel& m = r->Model;
    EXPECT_EQ(m.Name, "full");
    EXPECT_EQ(m.Height, 300);
    // This file has usable loft layers, so the loft mode it asks for is kept.
    EXPECT_EQ(m.Mode, ModelingMode::Loft);

    // Profile: indices 0, 1, 3 (index 2 has no radius); R = 80.
    EXPECT_EQ(m.Diameter, 160);
    ASSERT_EQ(m.RevolutionProfile.size(), 3u);
    // X is the radius as a fraction of the largest radius R, so 0.625 stands for 0.625 * 80 = 50
    // mm. Y is the height as a fraction of the full height.
    const double xs[] = {0.625, 1, 0.5}, ys[] = {0, 0.5, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(m.RevolutionProfile[i].X, xs[i]);
        EXPECT_DOUBLE_EQ(m.RevolutionProfile[i].Y, ys[i]);
        EXPECT_EQ(m.RevolutionProfile[i].Interpolation, PointInterpolation::Smooth);
    }

    // Loft: layers 0 and 2 in number order, canvas centre (400, 300), half 400.
    ASSERT_EQ(m.DrawnLayers.size(), 2u);
    // Layers are spread evenly from bottom to top by their order, not by their numbers, so layer 2
    // lands at 1 here.
    EXPECT_EQ(m.DrawnLayers[0].HeightRatio, 0);
    EXPECT_EQ(m.DrawnLayers[1].HeightRatio, 1);
    EXPECT_EQ(m.DrawnLayers[0].Mode, DrawMode::Free);
    EXPECT_EQ(m.DrawnLayers[0].Style, DrawShapeStyle::Smooth);
    ASSERT_EQ(m.DrawnLayers[0].Points.size(), 4u);
    ASSERT_EQ(m.DrawnLayers[1].Points.size(), 3u);
    const auto& p = m.DrawnLayers[0].Points;
    // Canvas points are moved to the centre and divided by the half size: x = 800 gives (800 -
    // 400) / 400 = 1. Canvas y becomes Z, with the same divisor.
    EXPECT_EQ(p[0].X, 0);
    EXPECT_EQ(p[0].Z, 0);
    EXPECT_EQ(p[1].X, 1);
    EXPECT_EQ(p[2].Z, 1);
    EXPECT_EQ(p[3].X, -1);
    EXPECT_EQ(p[3].Z, -1);  // clamped

    // Printer: "Tower R200" matches the key tower-r200.
    const BuildPlatePreset* preset = BuildPlatePresets::Find("tower-r200");
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(m.BuildPlate.PresetKey, "tower-r200");
    EXPECT_EQ(m.BuildPlate.Shape, BuildPlateShape::Round);
    // For a known printer the plate sizes come from the preset table.
    EXPECT_EQ(m.BuildPlate.DiameterMm, preset->DiameterMm);
    EXPECT_EQ(m.BuildPlate.HeightMm, preset->HeightMm);

    ASSERT_TRUE(m.Texture);
    const TextureSettings& t = *m.Texture;
    EXPECT_EQ(t.Dimension, TextureDimension::TwoDimensional);
    // The enum value differs from the number in the file: 25 is what pattern number 19 maps to.
    EXPECT_EQ(static_cast<int>(t.Type2D), 25);
    // The pattern type of the dimension not in use stays None.
    EXPECT_EQ(t.Type1D, Texture1DType::None);
    EXPECT_DOUBLE_EQ(t.TextureScopeStart, 0.1);
    EXPECT_DOUBLE_EQ(t.TextureScopeEnd, 0.9);
    // The horizontal spacing is the circumference divided by the 12 patterns around it.
    EXPECT_DOUBLE_EQ(t.SpacingMmX, Pi * 160 / 12);
    // The vertical spacing is the height divided by the rows: 300 / 10 = 30.
    EXPECT_DOUBLE_EQ(t.SpacingMmY, 30);
    EXPECT_EQ(t.RowPatternSize, 2);
    EXPECT_EQ(t.ColumnPatternSize, 2);
    EXPECT_EQ(t.RotateGroup, 1);
    EXPECT_EQ(t.RotateAngle, 12.5);
    EXPECT_EQ(t.RotateEffect, 0.3);
    EXPECT_EQ(t.SpacingLayer, 2);  // 2.5 rounds half to even
    EXPECT_EQ(t.TextureLayer, 3);
    EXPECT_TRUE(t.Inverted);
    EXPECT_FALSE(t.DoubleDeck);
    EXPECT_TRUE(t.CrossArrangement);
}

// The order follows the sections: profile, loft, printer, texture. Callers can rely on it, because
// ImportedStatus shows the first warning.
TEST(ForeignImportTest, WarningsInTheOrderTheyArise) {
    VantrelImportOutcome r = VantrelImportService::Import(Fixture("warnings.vtrl"), "w.vtrl");
    ASSERT_TRUE(r.Ok()) << r.Message();
    const auto& w = r->Warnings;
    ASSERT_EQ(w.size(), 4u);
    EXPECT_NE(w[0].find("profile"), std::string::npos);
    EXPECT_NE(w[1].find("loft"), std::string::npos);
    EXPECT_EQ(w[2], "Printer Mystery 9000 is not a known preset; its plate size is used.");
    EXPECT_EQ(w[3], "Unknown one-dimensional pattern number 42 (using Fine Sine instead).");
    const CeramicModel& m = r->Model;
    EXPECT_EQ(m.Height, 250);
    // The file's loft yields no layer, so the model falls back to a mode it can show.
    EXPECT_EQ(m.Mode, ModelingMode::Revolution);  // no usable loft layer
    EXPECT_TRUE(m.DrawnLayers.empty());
    // An unknown printer that states a plate size gets the generic plate with that size. It is
    // rectangular, so the diameter is 0, and its height is cut to the largest plate size.
    EXPECT_EQ(m.BuildPlate.PresetKey, GenericPlateKey);
    EXPECT_EQ(m.BuildPlate.WidthMm, 320);
    EXPECT_EQ(m.BuildPlate.DepthMm, 280);
    EXPECT_EQ(m.BuildPlate.DiameterMm, 0);
    EXPECT_EQ(m.BuildPlate.HeightMm, VantrelImportService::MaxPlateMm);
    ASSERT_TRUE(m.Texture);
    EXPECT_EQ(m.Texture->Dimension, TextureDimension::OneDimensional);
    // An unknown pattern number still gives a texture, with a substitute pattern.
    EXPECT_EQ(m.Texture->Type1D, Texture1DType::FineSine);
}

TEST(ForeignImportTest, FailuresKeepTheirKind) {
    // Each needle is a part of the message that tells the user what is wrong, such as the name of
    // the section with the wrong JSON type.
    struct Case {
        const char* file;
        VantrelImportFailure kind;
        const char* needle;
    } cases[] = {
        {"broken.vtrl", VantrelImportFailure::InvalidData, "The file is not valid JSON ("},
        {"array-root.vtrl", VantrelImportFailure::InvalidData, "root is not a JSON object"},
        {"general-array.vtrl", VantrelImportFailure::Other, "\"general\""},
        {"printer-text.vtrl", VantrelImportFailure::Other, "\"printer\""},
        {"shape-number.vtrl", VantrelImportFailure::Other, "\"shapeDesign\""},
    };
    for (const auto& c : cases) {
        VantrelImportOutcome r = VantrelImportService::Import(Fixture(c.file), c.file);
        EXPECT_FALSE(r.Ok()) << c.file;
        EXPECT_EQ(VantrelImportService::FailureOf(r), c.kind) << c.file;
        EXPECT_NE(r.Message().find(c.needle), std::string::npos) << c.file << ": " << r.Message();
    }
    // In turn: no text, a cut-off literal, nesting deeper than the limit of 64, a byte that is not
    // UTF-8, and a comment that is not closed. Each counts as invalid data.
    for (std::string text : {std::string(""), std::string("nul"), std::string(100, '[') + std::string(100, ']'),
                             std::string("{\"a\": \"\xFF\"}"), std::string("{/* open")}) {
        VantrelImportOutcome r = ImportText(text);
        EXPECT_FALSE(r.Ok()) << text;
        EXPECT_EQ(VantrelImportService::FailureOf(r), VantrelImportFailure::InvalidData) << text;
    }
    // A file over the limit is refused before it is read, and shown alone.
    VantrelImportOutcome big = ImportText(std::string(VantrelImportService::MaxFileBytes + 1, ' '));
    // The outcome's own kind tells an oversized file apart, while FailureOf folds it into
    // InvalidData.
    EXPECT_TRUE(big.Is(ErrorKind::TooLarge));
    EXPECT_EQ(VantrelImportService::FailureOf(big), VantrelImportFailure::InvalidData);
    EXPECT_TRUE(ImportText("[]").Is(ErrorKind::InvalidData));
    // Profile and loft sections of another kind are ignored, not errors.
    EXPECT_TRUE(ImportText(R"({"profile": [1, 2], "general": {"mode": 1}, "loft": 3})").Ok());
}

TEST(ForeignImportTest, NumbersPastTheDoubleRangeReadAsMissingWithAWarning) {
    // One overflowing number no longer refuses the file: its setting keeps its default.
    auto one = ImportText(R"({"general": {"height": 1e999, "mode": 0}, "profile": {"0x": 0, "0y": 40, "1x": 100, "1y": 50}})");
    ASSERT_TRUE(one.Ok()) << one.Message();
    EXPECT_EQ(one->Model.Height, 200);
    // The number lost in the general section does not disturb the profile; both pairs are read.
    EXPECT_EQ(one->Model.RevolutionProfile.size(), 2u);
    ASSERT_EQ(one->Warnings.size(), 1u);
    EXPECT_EQ(one->Warnings[0], "A number in the file is too large to read; its setting keeps its default.");

    // Several, in arrays and negative, with a huge integer literal among them: one warning that counts them.
    std::string huge = "1" + std::string(400, '0');
    auto several = ImportText(R"({"general": {"height": -1.5E+400}, "extra": [1e999, )" + huge + R"(, 0.5],
        "profile": {"0x": 0, "0y": 1e999, "1x": 10, "1y": 5, "2x": 20, "2y": 6}})");
    ASSERT_TRUE(several.Ok()) << several.Message();
    EXPECT_EQ(several->Model.Height, 200);
    EXPECT_EQ(several->Model.RevolutionProfile.size(), 2u);  // the pair with the lost radius is left out
    ASSERT_FALSE(several->Warnings.empty());
    // The four are the height, 1e999 and the long integer in the array, and the radius "0y".
    // Numbers are counted even in "extra", which the import does not use, and 0.5 is not counted.
    // This warning comes before those of the sections.
    EXPECT_EQ(several->Warnings[0], "4 numbers in the file are too large to read; their settings keep their defaults.");

    // Tiny numbers read as zero, as before, and need no warning; bad numbers still refuse the file.
    auto tiny = ImportText(R"({"general": {"height": 1e-999}, "x": [0.0000001e-400, 1000e-330]})");
    ASSERT_TRUE(tiny.Ok());
    // The height was read as 0 and then clamped to the smallest size. A number that is too large
    // counts as missing instead and would leave the default of 200.
    EXPECT_EQ(tiny->Model.Height, VantrelImportService::MinSizeMm);
    EXPECT_TRUE(tiny->Warnings.empty());
    EXPECT_FALSE(ImportText(R"({"general": {"height": 1e}})").Ok());
    // The text starts like an overflowing number but breaks the JSON grammar, so it must not be
    // accepted as 1e999.
    EXPECT_FALSE(ImportText(R"({"general": {"height": 1e999e5}})").Ok());
}

TEST(ForeignImportTest, PatternMaps) {
    // An output argument that is filled only when a number is unknown.
    std::optional<std::string> w;
    // The position in the array is the number in the file and the value is the expected enum
    // value. The two run apart near the end: 8 gives 10 and 9 gives 12.
    const int32_t known1D[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12};
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(VantrelImportService::MapDorvik1DPattern(n, w), known1D[n]);
        EXPECT_FALSE(w);
    }
    // Read the same way: 2 gives 4 because 3 is skipped, and 19 gives 25, out of sequence.
    const int32_t known2D[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 25, 23, 24};
    for (int n = 0; n < 22; ++n) {
        EXPECT_EQ(VantrelImportService::MapDorvik2DPattern(n, w), known2D[n]);
        EXPECT_FALSE(w);
    }
    // The first number past the table, a negative one and the largest int32 all fall back to
    // pattern 1.
    for (int32_t n : {10, -1, 2147483647}) {
        EXPECT_EQ(VantrelImportService::MapDorvik1DPattern(n, w), 1);
        ASSERT_TRUE(w);
        // The fixed part of the sentence has 66 characters, so for 10 the warning has 68.
        EXPECT_EQ(w->size(), 66 + std::to_string(n).size());
    }
    // The two-dimensional table ends at 21, and its fallback is pattern 2, the Hexagons.
    for (int32_t n : {22, -3}) {
        EXPECT_EQ(VantrelImportService::MapDorvik2DPattern(n, w), 2);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->size(), 69 + std::to_string(n).size());
        EXPECT_NE(w->find(std::to_string(n)), std::string::npos);
    }
    // The same fallback, seen through a whole import.
    auto r = ImportText(R"({"shapeDesign": {"textureKind": 2, "pattern2D": -3}})");
    ASSERT_EQ(r->Warnings.size(), 1u);
    EXPECT_EQ(r->Warnings[0], "Unknown two-dimensional pattern number -3 (using the Hexagons instead).");
    EXPECT_EQ(r->Model.Texture->Type2D, Texture2DType::Hexagons);
}

TEST(ForeignImportTest, MemberReaders) {
    // One member for each kind of value a hand-edited or loosely written file may hold.
    Json o = Json::parse(R"({"n": 2.5, "i": 7, "t": " -3.5e1 ", "g": "1,000", "b": true, "f": false, "s": "3",
        "z": null, "a": [1], "big": 1e20, "neg": -1e20, "half": 3.5, "inf": "Infinity", "hex": "0x10",
        "ws": "  42 ", "sign": "+7"})");
    // ReadDouble takes numbers and plain numeric text, with blanks around it allowed: " -3.5e1 "
    // gives -35. Grouped digits, "Infinity", booleans, null, arrays and missing keys give the
    // fallback, here -1.
    struct D {
        const char* key;
        double value;
    } doubles[] = {{"n", 2.5}, {"i", 7}, {"t", -35}, {"g", -1}, {"b", -1}, {"z", -1}, {"a", -1},
                   {"inf", -1}, {"missing", -1}, {"s", 3}};
    for (const auto& d : doubles) EXPECT_EQ(*VantrelImportService::ReadDouble(o, d.key, -1), d.value) << d.key;
    // ReadInt also takes booleans, as 1 and 0, and rounds halves to even: 2.5 gives 2 and 3.5
    // gives 4. Numbers outside int32 are clamped to its ends. Text must be a whole decimal number,
    // so "-3.5e1" and "0x10" give the fallback. The smallest int is written as a subtraction
    // because 2147483648 does not fit an int.
    struct I {
        const char* key;
        int32_t value;
    } ints[] = {{"n", 2}, {"half", 4}, {"i", 7}, {"b", 1}, {"f", 0}, {"s", 3}, {"t", -1}, {"z", -1},
                {"a", -1}, {"big", 2147483647}, {"neg", -2147483647 - 1}, {"hex", -1}, {"ws", 42}, {"sign", 7}};
    for (const auto& i : ints) EXPECT_EQ(*VantrelImportService::ReadInt(o, i.key, -1), i.value) << i.key;
    // When the container is not an object there is no result at all, not even the fallback, so the
    // caller can report the wrong type.
    EXPECT_FALSE(VantrelImportService::ReadDouble(Json::array(), "n", 0));
    EXPECT_FALSE(VantrelImportService::ReadInt(Json(3), "n", 0));
}

TEST(ForeignImportTest, IndexedPairs) {
    Json o = Json::parse(R"({"2x": 5, "2y": 6, "0X": 1, "0Y": 2, "1x": 9, "x": 1, "ax": 2, "3y": "7", "3x": 7,
        " 4x": 8, "4y": 9, "0x": 3, "-1x": -1, "-1y": -2, "5x": 1, "5y": null})");
    // Keys are an index with x or y in either case, and the pairs come out sorted by index. "0x"
    // replaces the value of "0X", giving (3, 2). Index 1 has no y, index 5 has a null, and index 3
    // has its y as text, so those pairs are dropped. Blanks before an index are accepted, as in "
    // 4x", but "x" and "ax" have no index.
    auto pairs = VantrelImportService::ExtractIndexedXY(o);
    using P = std::vector<std::pair<double, double>>;
    // The extra parentheses stop the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(pairs, (P{{-1, -2}, {3, 2}, {5, 6}, {8, 9}}));
}

TEST(ForeignImportTest, EdgeCases) {
    // Radii all below 0.01 mm: R counts as 1, fractions clamp to 1; negative radii give 0.
    auto r = ImportText(R"({"general": {"height": 100}, "profile": {"0x": 0, "0y": 0.001, "1x": 50, "1y": -0.005,
        "2x": 200, "2y": 0.002}})");
    ASSERT_TRUE(r.Ok());
    const auto& prof = r->Model.RevolutionProfile;
    ASSERT_EQ(prof.size(), 3u);
    EXPECT_EQ(prof[0].X, 0.001);
    EXPECT_EQ(prof[1].X, 0);
    // 200 mm in a vessel 100 mm high would be a fraction of 2, which is clamped to the rim.
    EXPECT_EQ(prof[2].Y, 1);
    EXPECT_EQ(r->Model.Diameter, VantrelImportService::MinSizeMm);  // 2 mm clamped to the smallest size

    // Heights are clamped to sane sizes.
    EXPECT_EQ(ImportText(R"({"general": {"height": -5}})")->Model.Height, VantrelImportService::MinSizeMm);
    EXPECT_EQ(ImportText(R"({"general": {"height": 1e300}})")->Model.Height, VantrelImportService::MaxSizeMm);
    // As text, "1e999" does not read as a number, so the default height stays; the number 1e300
    // above is readable and is clamped.
    EXPECT_EQ(ImportText(R"({"general": {"height": "1e999"}})")->Model.Height, 200);

    // Mode 1 without a loft section keeps mode 1 and no warning.
    r = ImportText(R"({"general": {"mode": 1}})");
    EXPECT_EQ(r->Model.Mode, ModelingMode::Loft);
    EXPECT_TRUE(r->Warnings.empty());
    // A single loft section becomes one layer at 0.5.
    r = ImportText(R"({"general": {"mode": 1}, "loft": {"LAYER 7": {"points": {"0x": 0, "0y": 0, "1x": 1, "1y": 0,
        "2x": 0, "2y": 1}}}})");
    // "LAYER 7" counts as a layer despite its capitals and blank. With one layer there is no range
    // to spread over, so it sits in the middle.
    ASSERT_EQ(r->Model.DrawnLayers.size(), 1u);
    EXPECT_EQ(r->Model.DrawnLayers[0].HeightRatio, 0.5);
    // Loft sections are not read in mode 0.
    r = ImportText(R"({"loft": {"layer0": {"points": {"0x": 0, "0y": 0, "1x": 1, "1y": 0, "2x": 0, "2y": 1}}}})");
    EXPECT_TRUE(r->Model.DrawnLayers.empty());

    // Printers: case and separators; blank names never match or warn; unknown without size warns.
    // "180 x 180 plate" is the model text of cube-180 and, later in the table, of rail-180.
    for (std::string name : {"180 X 180 PLATE", "180x180 plate", " 1 8 0 x 180plate "}) {
        r = ImportText(R"({"printer": {"p": {"name": ")" + name + R"("}}})");
        // Both presets carry this model text, so the first one in the table must win.
        EXPECT_EQ(r->Model.BuildPlate.PresetKey, "cube-180") << name;
        EXPECT_TRUE(r->Warnings.empty()) << name;
    }
    r = ImportText(R"({"printer": {"p": {"name": "RAIL 360"}}})");  // the key without its hyphen
    EXPECT_EQ(r->Model.BuildPlate.PresetKey, "rail-360");
    r = ImportText(R"({"printer": {"p": {"name": "  ", "plateWidth": 100, "plateDepth": 100}}})");
    EXPECT_TRUE(r->Warnings.empty());
    // A blank name is no reason to drop the plate size given beside it.
    EXPECT_EQ(r->Model.BuildPlate.WidthMm, 100);
    // Only the first printer counts. "Tower R200" in second place is a known preset, yet it is not
    // used.
    r = ImportText(R"({"printer": {"p": {"name": "Nowhere"}, "q": {"name": "Tower R200"}}})");
    ASSERT_EQ(r->Warnings.size(), 1u);
    EXPECT_EQ(r->Warnings[0], "Printer Nowhere is not a known preset; the build plate is unchanged.");
    EXPECT_EQ(r->Model.BuildPlate.PresetKey, CeramicModel{}.BuildPlate.PresetKey);
    // The raw string passes the escape on to the JSON parser, so the name really holds a line
    // break, which must not reach the one-line warning.
    r = ImportText(R"({"printer": {"p": {"name": "Line\nbreak"}}})");
    EXPECT_EQ(r->Warnings[0].find('\n'), std::string::npos);

    // Texture: kind 1 without a 1D number maps the 2D number and keeps dimension 0;
    // kind 7 gives dimension 1 with only Type1D set.
    r = ImportText(R"({"shapeDesign": {"textureKind": 1, "pattern2D": 3}})");
    EXPECT_EQ(r->Model.Texture->Dimension, TextureDimension::OneDimensional);
    // Two-dimensional pattern number 3 maps to enum value 5.
    EXPECT_EQ(static_cast<int>(r->Model.Texture->Type2D), 5);
    EXPECT_EQ(r->Model.Texture->Type1D, Texture1DType::None);
    r = ImportText(R"({"shapeDesign": {"textureKind": 7, "pattern1D": 2, "pattern2D": 3}})");
    EXPECT_EQ(r->Model.Texture->Dimension, TextureDimension::TwoDimensional);
    // One-dimensional pattern number 2 maps to enum value 3, though this texture counts as
    // two-dimensional.
    EXPECT_EQ(static_cast<int>(r->Model.Texture->Type1D), 3);
    EXPECT_EQ(r->Model.Texture->Type2D, Texture2DType::None);
    // Scope end 0 gives a band of 0.05 above the start; sizes 1 and 16 clamp the factor.
    r = ImportText(R"({"shapeDesign": {"textureKind": 1, "pattern1D": 1, "scopeStart": 190, "patternSize": 1}})");
    // The scope is given in millimetres and divided by the default height: 190 / 200 = 0.95, and
    // the band of 0.05 then ends exactly at the rim.
    EXPECT_DOUBLE_EQ(r->Model.Texture->TextureScopeStart, 0.95);
    EXPECT_DOUBLE_EQ(r->Model.Texture->TextureScopeEnd, 1.0);
    EXPECT_EQ(r->Model.Texture->RowPatternSize, 0.25);
    r = ImportText(R"({"shapeDesign": {"textureKind": 1, "pattern1D": 1, "scopeStart": 20, "patternSize": 16}})");
    // 20 / 200 = 0.1, plus the band of 0.05.
    EXPECT_DOUBLE_EQ(r->Model.Texture->TextureScopeEnd, 0.15);
    EXPECT_EQ(r->Model.Texture->ColumnPatternSize, 4);
    // Kind 0 makes no texture; texts and booleans count as numbers.
    EXPECT_FALSE(ImportText(R"({"shapeDesign": {"textureKind": 0, "pattern1D": 4}})")->Model.Texture);
    r = ImportText(R"({"shapeDesign": {"textureKind": true, "pattern1D": "3", "patternRows": 2.5}})");
    // true counts as texture kind 1, and the text "3" is pattern number 3, which maps to 4.
    EXPECT_EQ(static_cast<int>(r->Model.Texture->Type1D), 4);
    // 2.5 rows round to 2, and the default height of 200 / 2 = 100.
    EXPECT_DOUBLE_EQ(r->Model.Texture->SpacingMmY, 100);  // 2.5 counts 2
    // One pattern around the widest vessel the import allows: the spacing follows the clamped diameter.
    r = ImportText(R"({"profile": {"0x": 0, "0y": 5000, "1x": 100, "1y": 5000},
                       "shapeDesign": {"textureKind": 1, "pattern1D": 1, "patternsAround": 1}})");
    // A radius of 5000 mm asks for a diameter of 10000 mm, which is cut to the largest size.
    EXPECT_EQ(r->Model.Diameter, VantrelImportService::MaxSizeMm);
    EXPECT_DOUBLE_EQ(r->Model.Texture->SpacingMmX, Pi * VantrelImportService::MaxSizeMm);
}

TEST(ForeignImportTest, RepeatedKeysAndLargeObjects) {
    // A repeated key keeps its first place in document order and takes its last value.
    auto r = ImportText(R"({"general": {"height": 100}, "printer": {"p": {"name": "Dup A"}, "q": {"name": "Q"},
                                                        "p": {"name": "Dup B"}}, "general": {"height": 300}})");
    ASSERT_TRUE(r.Ok()) << r.Message();
    EXPECT_EQ(r->Model.Height, 300);
    // Only "p" is reported: it keeps its place ahead of "q" but holds the later value, "Dup B".
    ASSERT_EQ(r->Warnings.size(), 1u);
    EXPECT_EQ(r->Warnings[0], "Printer Dup B is not a known preset; the build plate is unchanged.");
    // One layer of very many points (an object of 60000 members) reads whole.
    std::string points;
    // Each round adds a pair such as "7x": 1, "7y": 2, with a comma before each pair except the
    // first.
    for (int i = 0; i < 30000; ++i)
        points += (i ? "," : "") + ("\"" + std::to_string(i) + "x\": 1, \"" + std::to_string(i) + "y\": 2");
    r = ImportText(R"({"general": {"mode": 1}, "loft": {"layer0": {"points": {)" + points + "}}}}");
    ASSERT_TRUE(r.Ok()) << r.Message();
    ASSERT_EQ(r->Model.DrawnLayers.size(), 1u);
    // The points all have the same coordinates, so this also shows that equal points are not
    // merged.
    EXPECT_EQ(r->Model.DrawnLayers[0].Points.size(), 30000u);
    // Broken JSON still reports the parser's message.
    r = ImportText(R"({"a": 1,, "b": 2})");
    EXPECT_EQ(VantrelImportService::FailureOf(r), VantrelImportFailure::InvalidData);
    // The bracket opens the parser's own text, which is passed on inside the message.
    EXPECT_NE(r.Message().find("The file is not valid JSON (["), std::string::npos) << r.Message();
}

TEST(ForeignImportTest, CommentsAndTrailingCommas) {
    // The string value holds both a comma before a brace and two slashes. The scan must know when
    // it is inside quotes, or it would damage the text.
    auto s = VantrelImportService::StripCommentsAndTrailingCommas(
        "{ \"a\": \"x, } // not a comment\", // c\n \"b\": [1, 2, /* c */ ], }");
    ASSERT_TRUE(s);
    Json j = Json::parse(*s);
    EXPECT_EQ(j["a"], "x, } // not a comment");
    // The comma after 2 is removed even though a comment stands between it and the bracket.
    EXPECT_EQ(j["b"].size(), 2u);
    // A comment before a comma must not take the comma with it.
    EXPECT_TRUE(Json::parse(*VantrelImportService::StripCommentsAndTrailingCommas("[1/**/,2]")).is_array());
    // Nesting is limited to 64 levels and checked here, before the parser runs. Brackets left open
    // are not this step's concern, so 64 of them pass.
    EXPECT_FALSE(VantrelImportService::StripCommentsAndTrailingCommas(std::string(65, '[')));
    EXPECT_TRUE(VantrelImportService::StripCommentsAndTrailingCommas(std::string(64, '[')));
    // Only a comma right before a closing bracket is forgiven; two in a row remain an error.
    EXPECT_FALSE(ImportText("[1,,2]").Ok());
}

// Adopting keeps what the import supplies and takes the rest from the current design.
// ImportedStatus then builds the line shown to the user.
TEST(ForeignImportTest, AdoptingAndStatus) {
    CeramicModel current;
    current.PrintSimulation.LayerHeight = 2.5;
    current.SurfaceEffect = SurfaceEffectSettings{};
    current.SurfaceEffect->Depth = 4;
    // The profile to use when the import brings none.
    std::vector<ProfilePoint> vase = {{0.5, 0, false, {}}, {0.8, 0.5, false, {}}, {0.6, 1, false, {}}};

    auto r = ImportText("{}", "bare.vtrl");
    CeramicModel design = VantrelImportService::AdoptDesign(*r, current, vase);
    EXPECT_EQ(design.Name, "bare");
    // The file format carries no print simulation or surface effect here, so both come from the
    // current design.
    EXPECT_EQ(design.PrintSimulation.LayerHeight, 2.5);
    ASSERT_TRUE(design.SurfaceEffect);
    EXPECT_EQ(design.SurfaceEffect->Depth, 4);
    // The empty file has no profile, so the three points of the vase are used.
    EXPECT_EQ(design.RevolutionProfile.size(), 3u);
    ASSERT_TRUE(design.Texture);
    // A design without a texture receives settings that are present but switched off.
    EXPECT_FALSE(IsTextureActive(*design.Texture));
    design.SurfaceEffect->Depth = 9;  // the designs share nothing
    EXPECT_EQ(current.SurfaceEffect->Depth, 4);

    // No warnings end the sentence with a full stop, one is appended after a colon, and several
    // give their count and only the first text.
    EXPECT_EQ(VantrelImportService::ImportedStatus("a.vtrl", {}), "Imported from a.vtrl.");
    EXPECT_EQ(VantrelImportService::ImportedStatus("a.vtrl", {"W1"}), "Imported from a.vtrl: W1");
    EXPECT_EQ(VantrelImportService::ImportedStatus("a.vtrl", {"W1", "W2", "W3"}),
              "Imported from a.vtrl (3 warnings): W1");
    // Control characters in the file name are deleted so that the status stays on one line.
    EXPECT_EQ(VantrelImportService::ImportedStatus("x\ny", {}), "Imported from xy.");
}
