// The ready-made graphs, and the seed graphs that build to the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <thread>

#include "model/TextureSettings.h"
#include "texture_graph/CombiningNodes.h"
#include "texture_graph/EditorGraphBuilder.h"
#include "texture_graph/TexturePresets.h"

using namespace Kelmora;
using namespace Kelmora::Services;

namespace {

// The order is that of the catalog, which is compared with this list by index. A new preset needs
// an entry here and a change to the counts of 7 below.
const char* const kKeys[] = {"TwistedSpike", "HelixRibbon", "ScatteredKnobs", "OnionSpire",
                             "SoftFlutes",   "DrapedFolds", "WaveFlutes"};

// A grid over more than one turn and a little beyond both ends of the height.
template <class F>
void ForGrid(const Models::TextureSettings& settings, F&& visit) {
    // Visits 97 × 65 = 6305 points. The context holds the settings by pointer, so they must
    // outlive the visit.
    for (int i = 0; i <= 96; ++i)
        for (int j = 0; j <= 64; ++j) {
            SurfaceContext c;
            c.Settings = &settings;
            // Runs from -0.125 turns at i = 0 to 1.125 turns at i = 96, so the seam is crossed at
            // both ends.
            c.Theta = (i / 96.0 * 1.25 - 0.125) * TwoPi;
            // Runs from -0.05 to 1.05, so heights just outside the 0 to 1 range are evaluated as
            // well.
            c.HeightRatio = j / 64.0 * 1.1 - 0.05;
            c.RadiusMm = 40;
            c.HeightMm = 100;
            c.BaseRadiusMm = 40;
            visit(c);
        }
}

}  // namespace

TEST(TexturePresets, CatalogAndFactoriesShareTheKeys) {
    auto catalog = TexturePresets::Catalog();
    // Stops the test on a wrong size, because the loop indexes kKeys with the catalog's positions.
    ASSERT_EQ(catalog.size(), 7u);
    std::set<std::string> names;
    for (size_t i = 0; i < catalog.size(); ++i) {
        const auto& [key, name, summary] = catalog[i];
        EXPECT_EQ(key, kKeys[i]);
        EXPECT_FALSE(summary.empty());
        // A set drops duplicates, so the size of 7 checked after the loop proves that no two
        // presets share a display name.
        names.insert(name);
        const TexturePresets::Factory* factory = TexturePresets::Find(key);
        ASSERT_NE(factory, nullptr);
        TextureGraph graph = (*factory)();
        EXPECT_EQ(graph.Name, name);
        EXPECT_FALSE(graph.Description.empty());
    }
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(TexturePresets::Factories().size(), 7u);
    // Keys must match exactly: other letter case or a trailing space finds nothing.
    EXPECT_EQ(TexturePresets::Find("twistedspike"), nullptr);
    EXPECT_EQ(TexturePresets::Find("TwistedSpike "), nullptr);
    EXPECT_EQ(TexturePresets::Factories().count("WAVEFLUTES"), 0u);
}

TEST(TexturePresets, EachCallGivesANewGraph) {
    Models::TextureSettings settings;
    for (const char* key : kKeys) {
        SCOPED_TRACE(key);
        TextureGraph a = TexturePresets::Factories().at(key)();
        TextureGraph b = TexturePresets::Factories().at(key)();
        // The roots must be different objects, while the node count and the values at the grid
        // points must agree. Changing one returned graph's root therefore leaves the next call's
        // root alone.
        EXPECT_NE(a.Root, b.Root);
        EXPECT_EQ(a.Root->Walk(0).size(), b.Root->Walk(0).size());
        ForGrid(settings, [&](const SurfaceContext& c) { EXPECT_EQ(a.Evaluate(c), b.Evaluate(c)); });
    }
}

TEST(TexturePresets, SeedGraphsBuildToThePresetValues) {
    // Default settings, and settings under which whole-period sines round differently.
    Models::TextureSettings defaults;
    Models::TextureSettings scaled;
    scaled.UvScale = 1.7;
    scaled.RowPatternSize = 0.6;
    scaled.Sharpness = 0.9;
    for (const char* key : kKeys) {
        SCOPED_TRACE(key);
        TextureGraph preset = TexturePresets::Factories().at(key)();
        // Through the JSON text, as the texture code meets a user graph.
        EditorGraph seed = EditorGraph::FromJson(EditorGraphBuilder::FromPreset(key).ToJson());
        TextureGraph built = EditorGraphBuilder::Build(seed, "seed");
        // Counts points with a value other than 0 under both settings together, out of 12610.
        // Without it, two graphs that give 0 everywhere would pass as equal.
        size_t nonZero = 0;
        for (const auto* settings : {&defaults, &scaled})
            ForGrid(*settings, [&](const SurfaceContext& c) {
                double expected = preset.Evaluate(c);
                // No tolerance is allowed although one graph has gone through JSON. The text must
                // keep the numbers exactly, and the builder must arrive at the same arithmetic as
                // the preset.
                EXPECT_EQ(built.Evaluate(c), expected);
                if (expected != 0) ++nonZero;
            });
        EXPECT_GT(nonZero, 100u);
    }
}

TEST(TexturePresets, ValueRanges) {
    Models::TextureSettings settings;
    for (const char* key : kKeys) {
        SCOPED_TRACE(key);
        TextureGraph g = TexturePresets::Factories().at(key)();
        // SoftFlutes alone may go below the surface, down to -1. The other presets must stay
        // within 0 to 1, also at the grid points beyond the height range.
        double low = std::string(key) == "SoftFlutes" ? -1 : 0;
        ForGrid(settings, [&](const SurfaceContext& c) {
            double v = g.Evaluate(c);
            EXPECT_GE(v, low);
            EXPECT_LE(v, 1);
        });
    }
}

TEST(TexturePresets, TwistedSpikeIsZeroOutsideItsBand) {
    Models::TextureSettings settings;
    TextureGraph g = TexturePresets::TwistedSpike();
    // The heights 0.0999 and 0.9201 sit close to the band's edges, and -0.5 and 3.0 lie far
    // outside. The angles include a negative one and one beyond a full turn, as 7.5 is more than
    // 2π.
    for (double v : {-0.5, 0.0, 0.05, 0.0999, 0.9201, 0.95, 1.0, 3.0})
        for (double theta : {-1.0, 0.0, 0.4, 2.0, 7.5}) {
            SurfaceContext c;
            c.Settings = &settings;
            c.Theta = theta;
            c.HeightRatio = v;
            EXPECT_EQ(g.Evaluate(c), 0) << v << " " << theta;
        }
}

TEST(TexturePresets, ScatteredKnobsFollowTheirNoise) {
    Models::TextureSettings settings;
    TextureGraph g = TexturePresets::ScatteredKnobs();
    // The test relies on the shape of the graph: a Math root with the knobs at A and a threshold
    // over the noise at B. Rearranging the preset means changing these casts.
    auto root = std::dynamic_pointer_cast<MathNode>(g.Root);
    ASSERT_NE(root, nullptr);
    auto threshold = std::dynamic_pointer_cast<ThresholdNode>(root->B);
    ASSERT_NE(threshold, nullptr);
    // These references point into nodes owned by g, which therefore has to stay alive for the rest
    // of the test.
    const TextureNode& noise = *threshold->Input;
    const TextureNode& knobs = *root->A;
    // The counters show that both conditions occur on the grid. If neither did, the checks inside
    // the visit would not run and the test would prove nothing.
    size_t quiet = 0, between = 0;
    ForGrid(settings, [&](const SurfaceContext& c) {
        double n = noise.Evaluate(c);
        double value = g.Evaluate(c);
        if (n <= -0.15) {
            EXPECT_EQ(value, 0);
            ++quiet;
        }
        // The noise can weaken a knob but cannot raise the surface between knobs, so a 0 from the
        // knobs must remain 0.
        if (knobs.Evaluate(c) == 0) {
            EXPECT_EQ(value, 0);
            ++between;
        }
    });
    EXPECT_GT(quiet, 0u);
    EXPECT_GT(between, 0u);
    // Where the noise is exactly 0 the knob has half its height.
    ThresholdNode half;
    // The level and softness are copied but the input is left unset, which stands for a noise of
    // 0.
    half.Level = threshold->Level;
    half.Softness = threshold->Softness;
    EXPECT_EQ(half.Evaluate(SurfaceContext{}), 0.5);
}

TEST(TexturePresets, LabelsAsDesigned) {
    // Lists, in the order of Walk, whether a node has a label. The expected vectors below depend
    // on that order and on the number of nodes, so moving a node in a preset can change them.
    auto labelled = [](const TextureGraph& g) {
        std::vector<bool> marks;
        for (const auto& [depth, node] : g.Root->Walk(0)) marks.push_back(node->Label.has_value());
        return marks;
    };
    for (bool l : labelled(TexturePresets::HelixRibbon())) EXPECT_FALSE(l);
    for (bool l : labelled(TexturePresets::ScatteredKnobs())) EXPECT_FALSE(l);
    for (bool l : labelled(TexturePresets::TwistedSpike())) EXPECT_TRUE(l);
    EXPECT_EQ(labelled(TexturePresets::SoftFlutes()), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(labelled(TexturePresets::DrapedFolds()), (std::vector<bool>{true, true, true, true, true, false, true}));

    // Gives the label of the first gradient that Walk reaches, or no label if there is no
    // gradient.
    auto gradientLabel = [](const TextureGraph& g) {
        for (const auto& [depth, node] : g.Root->Walk(0))
            if (dynamic_cast<const GradientNode*>(node)) return node->Label;
        // The type is spelled out because both return statements of the lambda must deduce the
        // same type.
        return std::optional<std::string>();
    };
    // Two absent labels would compare equal, so the presence of a label is checked before the two
    // presets are compared.
    EXPECT_TRUE(gradientLabel(TexturePresets::SoftFlutes()).has_value());
    EXPECT_EQ(gradientLabel(TexturePresets::SoftFlutes()), gradientLabel(TexturePresets::DrapedFolds()));
}

TEST(TexturePresets, FactoriesAndEvaluationFromSeveralThreads) {
    Models::TextureSettings settings;
    auto sumOf = [&](const TextureGraph& g) {
        double sum = 0;
        ForGrid(settings, [&](const SurfaceContext& c) { sum += g.Evaluate(c); });
        return sum;
    };
    TextureGraph shared = TexturePresets::DrapedFolds();
    // Taken before the threads start, so it is a reference from one thread alone.
    const double sharedAlone = sumOf(shared);
    // Each thread writes to its own index and the vectors are not resized while the threads run,
    // so no lock is needed.
    std::vector<double> sharedSums(4, 0.0), ownSums(4, 0.0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < sharedSums.size(); ++t)
        threads.emplace_back([&, t] {
            // Made inside the thread, so the factory table is read by several threads at once.
            // With four threads the first four keys are used.
            TextureGraph own = TexturePresets::Factories().at(kKeys[t % 7])();
            ForGrid(settings, [&](const SurfaceContext& c) {
                // The points are added in the same order as in sumOf. Floating-point sums depend
                // on the order, so the exact comparison below would not hold for another one.
                sharedSums[t] += shared.Evaluate(c);
                ownSums[t] += own.Evaluate(c);
            });
        });
    // The joins must come before the sums are read, and before shared and settings go out of
    // scope.
    for (auto& th : threads) th.join();
    // Each thread sees exactly the single-threaded values, for the shared graph and its own.
    for (size_t t = 0; t < sharedSums.size(); ++t) {
        EXPECT_EQ(sharedSums[t], sharedAlone) << t;
        EXPECT_EQ(ownSums[t], sumOf(TexturePresets::Factories().at(kKeys[t % 7])())) << kKeys[t % 7];
    }
}
