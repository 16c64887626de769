/*
 * Checks the texture commands of a panel: which default set a type gets, what a set writes, and
 * how type choices, dimension switches, restores and band edits change the model's texture record.
 * The tests drive a shared command object from the fixture and read the outcome back through T(),
 * which needs a record in model.Texture first. Commands passed through Run are counted in awaited,
 * while the directly called ones are counted in started, so a test can tell a refused edit from an
 * accepted one. The last two tests call the text parsers and compare the stored number, or its
 * absence.
 */
#include "PanelCommandsFixture.h"

#include "model/Enums.h"
#include "workflow/PanelNumbers.h"

#include <cmath>
#include <set>

namespace Kelmora::Services::Testing {
namespace {

using Models::Texture1DType;
using Models::Texture2DType;
using Models::TextureDimension;

using TextureCommandsTest = PanelCommandsFixture;

TEST_F(TextureCommandsTest, EveryDefaultSetIsUsedAndTheNamedTypesHaveOne) {
    std::set<DefaultSet1D> used1;
    // The numbers are cast straight to the enum, so renumbering its values changes what these
    // loops cover.
    for (int v = 1; v <= 9; ++v) used1.insert(DefaultSetFor(static_cast<Texture1DType>(v)));
    EXPECT_TRUE(used1.count(DefaultSet1D::Set1) && used1.count(DefaultSet1D::Set2));
    EXPECT_NE(DefaultSetFor(Texture1DType::FineSine), DefaultSet1D::None);
    EXPECT_NE(DefaultSetFor(Texture1DType::FlutedSwell), DefaultSet1D::None);
    for (int v = 10; v <= 21; ++v) EXPECT_EQ(DefaultSetFor(static_cast<Texture1DType>(v)), DefaultSet1D::None) << v;

    std::set<DefaultSet2D> used2;
    for (int v : {1, 2, 3, 4, 5, 6, 7, 8, 30, 31, 32, 33, 34, 35, 36, 37})
        used2.insert(DefaultSetFor(static_cast<Texture2DType>(v)));
    // None is dropped so that only real sets count. Sixteen types must still yield fourteen
    // different sets, which leaves room for at most two that share a set or have none.
    used2.erase(DefaultSet2D::None);
    EXPECT_EQ(used2.size(), 14u);
    for (int v : {1, 8, 30, 37}) EXPECT_NE(DefaultSetFor(static_cast<Texture2DType>(v)), DefaultSet2D::None) << v;
    for (int v = 9; v <= 29; ++v) EXPECT_EQ(DefaultSetFor(static_cast<Texture2DType>(v)), DefaultSet2D::None) << v;
}

TEST_F(TextureCommandsTest, DefaultSetsWriteTheirFieldsOnly) {
    Models::TextureSettings t;
    // A value given beforehand shows that applying a set leaves fields outside it alone instead of
    // resetting the record.
    t.RotateAngle = 33;
    ApplyDefaultSet(t, DefaultSet1D::Set1);
    EXPECT_EQ(t.TextureAmplitude, 4);
    EXPECT_EQ(t.RowPatternSize, 1.5);
    EXPECT_EQ(t.TextureScopeEnd, 0.95);
    EXPECT_EQ(t.RotateAngle, 33);  // not in the set

    Models::TextureSettings g;
    g.PatternSparse = 1.4;
    ApplyDefaultSet(g, DefaultSet2D::Set10);
    EXPECT_EQ(g.TextureAmplitude, 3.5);
    EXPECT_EQ(g.PatternSparse, 1);
    EXPECT_TRUE(g.SymmetricDisplacement);

    // Set 14 raises a small amplitude only.
    Models::TextureSettings low, high;
    // The two values sit on either side of the limit: 1.9 is lifted to 4, while exactly 2 stays.
    low.TextureAmplitude = 1.9;
    high.TextureAmplitude = 2;
    ApplyDefaultSet(low, DefaultSet2D::Set14);
    ApplyDefaultSet(high, DefaultSet2D::Set14);
    EXPECT_EQ(low.TextureAmplitude, 4);
    EXPECT_EQ(high.TextureAmplitude, 2);
}

TEST_F(TextureCommandsTest, TypeChoiceCreatesTheRecordSetsDimensionAndRefreshesOnce) {
    ASSERT_FALSE(model.Texture);
    EXPECT_TRUE(Run([&] { return texture.Set2DTexture(Texture2DType::Diamond); }));
    ASSERT_TRUE(model.Texture);
    EXPECT_EQ(T().Dimension, TextureDimension::TwoDimensional);
    EXPECT_EQ(T().Type2D, Texture2DType::Diamond);
    EXPECT_EQ(T().TextureAmplitude, 4);  // its set
    EXPECT_EQ(awaited, 1);

    // Both layers are made nonzero first, otherwise the zeros expected after the switch to one
    // dimension would prove nothing.
    T().SpacingLayer = 3;
    T().TextureLayer = 2;
    Run([&] { return texture.Set1DTexture(Texture1DType::Sine); });
    EXPECT_EQ(T().Dimension, TextureDimension::OneDimensional);
    EXPECT_EQ(T().Type2D, Texture2DType::Diamond);  // each dimension keeps its type
    EXPECT_EQ(T().SpacingLayer, 0);
    EXPECT_EQ(T().TextureLayer, 0);
    EXPECT_EQ(awaited, 2);
}

// A value outside the range becomes 1, not the nearest bound. The upper limit depends on the
// dimension: 2 is reset in two dimensions but kept in one, where 10 still passes and 10.5 does
// not. At the low end 0.25 passes and 0.2 is reset in both.
TEST_F(TextureCommandsTest, PatternSparseIsBroughtBackPerDimension) {
    struct Case {
        bool twoD;
        double before, after;
    };
    // Type 12 / 13 have no default set, so only the range check acts.
    for (const Case& c : {Case{true, 2, 1}, Case{false, 2, 2}, Case{true, 0.25, 0.25}, Case{true, 1.5, 1.5},
                          Case{false, 10, 10}, Case{false, 10.5, 1}, Case{false, 0.2, 1}, Case{true, 0.2, 1}}) {
        // A fresh record for each case keeps one result from leaking into the next.
        model.Texture.emplace();
        T().PatternSparse = c.before;
        if (c.twoD) Run([&] { return texture.Set2DTexture(Texture2DType::Knurl); });
        else Run([&] { return texture.Set1DTexture(Texture1DType::Pleated); });
        EXPECT_EQ(T().PatternSparse, c.after) << c.twoD << " " << c.before;
    }
    model.Texture.emplace();
    // NaN compares false with both limits, so a check for "too low or too high" lets it through.
    // The result needs isnan because NaN never equals itself.
    T().PatternSparse = std::nan("");
    Run([&] { return texture.Set2DTexture(Texture2DType::Knurl); });
    EXPECT_TRUE(std::isnan(T().PatternSparse));
}

TEST_F(TextureCommandsTest, DimensionSwitchKeepsTypesAndParameters) {
    Run([&] { return texture.Set1DTexture(Texture1DType::Sine); });
    // Set after the type choice, since choosing a type can apply a default set that overwrites the
    // amplitude.
    T().TextureAmplitude = 6.5;
    texture.OnTextureDimensionChanged(TextureChoice2D);
    EXPECT_EQ(T().Dimension, TextureDimension::TwoDimensional);
    texture.OnTextureDimensionChanged(TextureChoice1D);
    EXPECT_EQ(T().Dimension, TextureDimension::OneDimensional);
    EXPECT_EQ(T().Type1D, Texture1DType::Sine);
    EXPECT_EQ(T().TextureAmplitude, 6.5);
    EXPECT_EQ(started, 2);

    // With no record present, the dimension event has to create one rather than do nothing.
    model.Texture.reset();
    texture.OnTextureDimensionChanged("neither");  // any other text is the second dimension
    ASSERT_TRUE(model.Texture);
    EXPECT_EQ(T().Dimension, TextureDimension::TwoDimensional);
}

// The two restores are not symmetric: the one-dimensional one keeps Type1D and Direction but
// clears Type2D to None, while the two-dimensional one keeps Type2D and puts Direction back to
// Around.
TEST_F(TextureCommandsTest, RestoresKeepTypeAndOnlyTheOneDimensionalKeepsDirection) {
    model.Texture.emplace();
    T().Type1D = Texture1DType::Square;
    T().Type2D = Texture2DType::RoundDots;
    T().Direction = Models::PatternDirection::AlongHeight;
    T().UserGraphJson = "{}";
    T().TextureAmplitude = 7;
    texture.AddExtraBand();
    Run([&] { return texture.RestoreDefault1D(); });
    EXPECT_EQ(T().Type1D, Texture1DType::Square);
    EXPECT_EQ(T().Direction, Models::PatternDirection::AlongHeight);
    EXPECT_TRUE(T().ExtraBands.empty());
    EXPECT_FALSE(T().UserGraphJson);
    EXPECT_EQ(T().TextureAmplitude, Models::TextureSettings{}.TextureAmplitude);
    EXPECT_EQ(T().Type2D, Texture2DType::None);

    // The restore above cleared this type, so it is chosen again. Direction is still AlongHeight
    // here, which makes the later Around a real change.
    T().Type2D = Texture2DType::RoundDots;
    Run([&] { return texture.RestoreDefault2D(); });
    EXPECT_EQ(T().Dimension, TextureDimension::TwoDimensional);
    EXPECT_EQ(T().Type2D, Texture2DType::RoundDots);
    EXPECT_EQ(T().Direction, Models::PatternDirection::Around);
    EXPECT_EQ(T().Sharpness, 0.85);  // its set

    model.Texture.reset();
    Run([&] { return texture.RestoreDefault2D(); });  // creates a record
    EXPECT_TRUE(model.Texture);
}

TEST_F(TextureCommandsTest, BandCommandsNeedARecordAndFindBandsById) {
    // Id 0 means "no band": it is returned when there is no record to add to, and no refresh
    // starts.
    EXPECT_EQ(texture.AddExtraBand(), 0u);
    EXPECT_EQ(started, 0);
    model.Texture.emplace();
    const uint32_t a = texture.AddExtraBand();
    const uint32_t b = texture.AddExtraBand();
    ASSERT_NE(a, b);
    EXPECT_EQ(T().ExtraBands[0].Start, 0.2);
    EXPECT_EQ(T().ExtraBands[0].End, 0.4);
    EXPECT_EQ(started, 2);

    // An event for the removed first band does not land on the band that moved into its place.
    EXPECT_TRUE(texture.RemoveBand(a));
    // The flag picks the edge: true writes Start, false writes End. Band b now sits at index 0, so
    // an edit by position would have changed its Start to 0.9.
    EXPECT_FALSE(texture.SetBand(a, true, "0.9"));
    EXPECT_FALSE(texture.RemoveBand(a));
    EXPECT_FALSE(texture.RemoveBand(0));
    ASSERT_EQ(T().ExtraBands.size(), 1u);
    EXPECT_EQ(T().ExtraBands[0].Start, 0.2);
    EXPECT_TRUE(texture.SetBand(b, false, "0.7"));
    EXPECT_EQ(T().ExtraBands[0].End, 0.7);
    // Two adds, one removal and one edit make four; the refused calls add nothing.
    EXPECT_EQ(started, 4);

    EXPECT_EQ(texture.BandId(0), b);
    // An index past the end of the list gives 0 too.
    EXPECT_EQ(texture.BandId(1), 0u);

    // Another design's list gets fresh ids: an event for a band of the old one finds nothing.
    model.Id = "another design";
    model.Texture.emplace();
    // The band is pushed directly into the list, bypassing AddExtraBand, so its id has to be
    // assigned when it is looked up.
    T().ExtraBands.push_back({});
    EXPECT_FALSE(texture.SetBand(b, true, "0.5"));
    const uint32_t c = texture.BandId(0);
    EXPECT_NE(c, 0u);
    EXPECT_NE(c, b);
    // Asking again must return the same id, or an event carrying the earlier one would miss its
    // band.
    EXPECT_EQ(texture.BandId(0), c);
    EXPECT_TRUE(texture.SetBand(c, true, "0.5"));
    EXPECT_EQ(T().ExtraBands[0].Start, 0.5);
}

TEST_F(TextureCommandsTest, BandTextsAreStrictInvariantNumbersClampedToTheHeight) {
    struct Case {
        const char* text;
        std::optional<double> stored;
    };
    // Finite numbers are clamped to 0 through 1, so 1.5 becomes 1 and -0.2 becomes 0. Text that is
    // no plain number is refused instead, and so is 1e999, which is too large for a double. A
    // comma is never accepted, neither as decimal mark nor as group separator.
    for (const Case& c : {Case{"0.5", 0.5}, Case{" 0.25 ", 0.25}, Case{"1.5", 1.0}, Case{"-0.2", 0.0},
                          Case{"+0.3", 0.3}, Case{"5e-1", 0.5}, Case{"0,5", std::nullopt}, Case{"", std::nullopt},
                          Case{"abc", std::nullopt}, Case{"1e999", std::nullopt}, Case{"NaN", std::nullopt},
                          Case{"Infinity", std::nullopt}, Case{"1,000", std::nullopt}, Case{"$1", std::nullopt}}) {
        EXPECT_EQ(ParseBandValue(c.text), c.stored) << c.text;
    }
    model.Texture.emplace();
    const uint32_t id = texture.AddExtraBand();
    // Adding the band already counted one start, so the counter is cleared to isolate the refused
    // edit.
    started = 0;
    EXPECT_FALSE(texture.SetBand(id, true, "0,5"));
    EXPECT_EQ(T().ExtraBands[0].Start, 0.2);
    EXPECT_EQ(started, 0);
}

TEST_F(TextureCommandsTest, NumberInputsStoreClampedValuesAndRefuseOtherTexts) {
    struct Case {
        // Only labels a failing case; the limits alone decide the result.
        const char* control;
        NumberLimits limits;
        const char* text;
        std::optional<double> stored;  // nothing: the field stays and no refresh follows
    };
    // Clamping and refusing are separate steps. 1e9 is a finite number and lands on the limit of
    // 100, while 1e400 overflows a double and stores nothing. Limits for whole numbers refuse a
    // fraction rather than round it, as with 1.5 for the rotate group and 4.2 for the seed.
    const Case cases[] = {
        {"rotate group", PanelLimits::RotateGroup, "12", 12},
        {"rotate group", PanelLimits::RotateGroup, "1.5", std::nullopt},
        {"rotate group", PanelLimits::RotateGroup, "abc", std::nullopt},
        {"rotate group", PanelLimits::RotateGroup, "100000", 360},
        {"texture layer", PanelLimits::Layers, "-3", 0},
        {"row pattern size", PanelLimits::PatternSize, "2.5", 2.5},
        {"row pattern size", PanelLimits::PatternSize, "2,5", std::nullopt},
        {"row pattern size", PanelLimits::PatternSize, "0", 0.1},
        {"spacing mm", PanelLimits::SpacingMm, "1e9", 100},
        {"contour gap", PanelLimits::ContourGap, " 1.25 ", 1.25},
        {"band fade", PanelLimits::BandFadeMm, "250", 200},
        {"random seed", PanelLimits::RandomSeed, "42", 42},
        {"random seed", PanelLimits::RandomSeed, "4.2", std::nullopt},
        {"strip width", PanelLimits::StripSize, "0.01", 0.5},
        {"strip gap", PanelLimits::StripSize, "1e400", std::nullopt},
        {"facet segments", PanelLimits::FacetSegments, "100000", 256},
        {"facet rings", PanelLimits::FacetRings, "0", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertNumberInput(c.text, c.limits), c.stored) << c.control << " " << c.text;
}

}  // namespace
}  // namespace Kelmora::Services::Testing
