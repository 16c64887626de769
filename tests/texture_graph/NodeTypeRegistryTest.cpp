// The node type table, its readers and parsers, and what each build function makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GraphTestHelpers.h"
#include "model/TextureSettings.h"
#include "texture_graph/GraphLimits.h"
#include "texture_graph/NodeTypeRegistry.h"

using namespace Kelmora;
using namespace Kelmora::Services;
using TextureGraphTest::Node;

namespace {

// Looks the type up by the node's key and runs its Build function with a resolver that answers
// null for whatever id it is asked, so a wired socket ends up like an unwired one. The key has to
// be a registered one, since the lookup result is used straight after the check.
TextureNodePtr BuildOne(const EditorNode& node) {
    const NodeTypeDef* def = NodeTypeRegistry::Get(node.TypeKey);
    EXPECT_NE(def, nullptr);
    return def->Build(node, [](const std::string&) -> TextureNodePtr { return nullptr; });
}

// Builds through BuildOne and casts to the concrete class the test expects. A node of another
// class gives null here and records a failure, so a wrong class shows up under the name of the
// test that asked for it.
template <class T>
std::shared_ptr<T> BuildAs(const EditorNode& node) {
    auto built = std::dynamic_pointer_cast<T>(BuildOne(node));
    EXPECT_NE(built, nullptr);
    return built;
}

// Recognises the filler that stands in for a missing input: value exactly 0 and no label. A
// constant with a label fails the check even when its value is 0. A null pointer or another node
// class gives false too, because the cast yields null.
bool IsZeroConstant(const TextureNodePtr& node) {
    auto c = std::dynamic_pointer_cast<ConstantNode>(node);
    return c && c->Value == 0 && !c->Label;
}

// Puts a comma in front of a part once there is text before it, so an empty list gives an empty
// string. That is what the rows below hold for types without sockets, numbers or choices.
std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& p : parts) text += (text.empty() ? "" : ",") + p;
    return text;
}

}  // namespace

// The stored texts: type keys, sockets, parameter keys and option texts end up in
// project files, so they are pinned here.
TEST(NodeTypeRegistry, StoredTextsAreFixed) {
    // One type flattened to plain text. Sockets and Numbers are comma lists of keys, and Choices
    // is a comma list of "key=option|option", so one string comparison covers the names as well as
    // their order.
    struct Row {
        const char* Key;
        const char* Category;
        const char* Sockets;
        const char* Numbers;
        const char* Choices;
    };
    // The rows are matched with the registry by index, so the order of the types is pinned too. A
    // type inserted in the middle shifts the rows after it and fails them until its own row is
    // added at the same place.
    const std::vector<Row> expected = {
        {"Constant", "Sources", "", "value", ""},
        {"Gradient", "Sources", "", "start,end", "axis=u|v|around|height,curve=linear|smooth|arch|tent"},
        {"Sine", "Sources", "", "frequency,phase", "axis=u|v|around|height,wholePeriods=off|on"},
        {"BumpGrid", "Sources", "", "cols,rows,size,scale,sharpness,sag",
         "packing=square|staggered|alternate,shape=dome|pointed|squareRing|pyramid|bead"},
        {"Noise", "Sources", "", "frequency,octaves,persistence,seed",
         "axisU=u|v|around|height,axisV=u|v|around|height,periodicU=off|on,periodicV=off|on"},
        {"Math", "Math", "a,b", "mix", "op=add|subtract|multiply|min|max|lerp"},
        {"Power", "Shaping", "in", "exponent", ""},
        {"Clamp", "Shaping", "in", "min,max", ""},
        {"Remap", "Shaping", "in", "inMin,inMax,outMin,outMax", ""},
        {"Threshold", "Shaping", "in", "level,softness", ""},
        {"PowerEnvelope", "Masks", "in", "start,end,Power", "axis=u|v|around|height"},
        {"MaskBand", "Masks", "in", "start,end,fadeLow,fadeHigh", ""},
        {"TwistWarp", "Warps", "in", "degrees", ""},
        {"SineWarp", "Warps", "in", "amount,frequency,phase", "mode=around|vertical"},
        {"OffsetWarp", "Warps", "in", "angleOffset,heightOffset", ""},
    };
    const auto& all = NodeTypeRegistry::All();
    // The size check must stop the test when it fails, because the loop reads expected at the
    // registry's indexes.
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const NodeTypeDef& def = all[i];
        SCOPED_TRACE(def.Key);
        EXPECT_EQ(def.Key, expected[i].Key);
        EXPECT_EQ(def.Category, expected[i].Category);
        EXPECT_EQ(Join(def.InputSockets), expected[i].Sockets);
        std::vector<std::string> numbers, choices;
        for (const NodeParam& p : def.Numbers) {
            numbers.push_back(p.Key);
            // The default has to lie inside its own range, ends included, and the step must be
            // above 0. These values are checked for consistency and not pinned to fixed numbers.
            EXPECT_LE(p.Min, p.Default);
            EXPECT_LE(p.Default, p.Max);
            EXPECT_GT(p.Step, 0);
            EXPECT_FALSE(p.Label.empty());
        }
        for (const NodeChoice& c : def.Choices) {
            std::string options;
            // Options are joined with a bar, so the two options "off" and "on" of "wholePeriods"
            // become "wholePeriods=off|on". Swapping them would change the text and fail the row.
            for (const auto& o : c.Options) options += (options.empty() ? "" : "|") + o;
            choices.push_back(c.Key + "=" + options);
            // A choice whose default is missing from its own options would start out with a text
            // that its list does not offer.
            EXPECT_NE(std::find(c.Options.begin(), c.Options.end(), c.Default), c.Options.end());
        }
        EXPECT_EQ(Join(numbers), expected[i].Numbers);
        EXPECT_EQ(Join(choices), expected[i].Choices);
    }
    // The types whose display name differs from the stored key. For the others the two texts must
    // be the same.
    const std::vector<std::string> ownNames = {"BumpGrid", "PowerEnvelope", "MaskBand", "SineWarp"};
    for (const NodeTypeDef& def : all) {
        bool own = std::find(ownNames.begin(), ownNames.end(), def.Key) != ownNames.end();
        // Comparing the two conditions checks both directions: a listed type must have a differing
        // display name, and an unlisted type must not.
        EXPECT_EQ(def.DisplayName == def.Key, !own) << def.Key;
    }
}

// A key matches in full or not at all. Other letter case, a leading space, the empty text and an
// absent text give null, so callers must check the result before they use it.
TEST(NodeTypeRegistry, LookUpIsExact) {
    EXPECT_NE(NodeTypeRegistry::Get("Sine"), nullptr);
    EXPECT_EQ(NodeTypeRegistry::Get("sine"), nullptr);
    EXPECT_EQ(NodeTypeRegistry::Get("SINE"), nullptr);
    EXPECT_EQ(NodeTypeRegistry::Get(" Sine"), nullptr);
    EXPECT_EQ(NodeTypeRegistry::Get(""), nullptr);
    EXPECT_EQ(NodeTypeRegistry::Get(std::optional<std::string>()), nullptr);
    EXPECT_EQ(NodeTypeRegistry::Get("Math")->Key, "Math");
    EXPECT_EQ(&NodeTypeRegistry::All(), &NodeTypeRegistry::All());  // one table
}

TEST(NodeTypeRegistry, ReadersTakeStoredValuesOrFallbacks) {
    // The node carries a case for each reader path: a stored number, a stored choice text, and the
    // choice "odd", whose key is present but holds no text.
    EditorNode n = Node("a", "Sine", {}, {{"frequency", 3}}, {{"axis", std::string("v")}, {"odd", std::nullopt}});
    EXPECT_EQ(NodeTypeRegistry::N(n, "frequency", 12), 3);
    // Parameter keys are case-sensitive, so "Frequency" is not found and the fallback 12 comes
    // back instead of the stored 3.
    EXPECT_EQ(NodeTypeRegistry::N(n, "Frequency", 12), 12);
    EXPECT_EQ(NodeTypeRegistry::C(n, "axis", "around"), std::string("v"));
    EXPECT_EQ(NodeTypeRegistry::C(n, "missing", "around"), std::string("around"));
    // The fallback is for a missing key, not for a missing text. "odd" exists, so its absent value
    // is handed on, and the parser or comparison that receives it decides what it means.
    EXPECT_EQ(NodeTypeRegistry::C(n, "odd", "around"), std::nullopt);
    // An empty map and no map at all are different cases. Once the maps themselves are gone, the
    // readers throw and do not use the fallback.
    n.Numbers.reset();
    n.Choices.reset();
    EXPECT_THROW(NodeTypeRegistry::N(n, "frequency", 12), TextureGraphError);
    EXPECT_THROW(NodeTypeRegistry::C(n, "axis", "around"), TextureGraphError);
}

TEST(NodeTypeRegistry, ParsersMapTextsByPositionAndElseTheFallback) {
    using O = std::optional<std::string>;
    EXPECT_EQ(NodeTypeRegistry::ParseAxis(O("u")), SurfaceAxis::U);
    EXPECT_EQ(NodeTypeRegistry::ParseAxis(O("v")), SurfaceAxis::V);
    EXPECT_EQ(NodeTypeRegistry::ParseAxis(O("around")), SurfaceAxis::Around);
    EXPECT_EQ(NodeTypeRegistry::ParseAxis(O("height")), SurfaceAxis::Height);
    // Matching is case-sensitive, so "Around" is an unknown text and gives the parser's fallback
    // Height, as does an absent text. The other parsers fall back to Smooth, Staggered, Round and
    // Multiply.
    EXPECT_EQ(NodeTypeRegistry::ParseAxis(O("Around")), SurfaceAxis::Height);
    EXPECT_EQ(NodeTypeRegistry::ParseAxis(O()), SurfaceAxis::Height);
    EXPECT_EQ(NodeTypeRegistry::ParseCurve(O("linear")), GradientCurve::Linear);
    EXPECT_EQ(NodeTypeRegistry::ParseCurve(O("arch")), GradientCurve::Arch);
    EXPECT_EQ(NodeTypeRegistry::ParseCurve(O("tent")), GradientCurve::Tent);
    EXPECT_EQ(NodeTypeRegistry::ParseCurve(O("curvy")), GradientCurve::Smooth);
    EXPECT_EQ(NodeTypeRegistry::ParsePacking(O("square")), BumpPacking::Square);
    EXPECT_EQ(NodeTypeRegistry::ParsePacking(O("alternate")), BumpPacking::Alternate);
    EXPECT_EQ(NodeTypeRegistry::ParsePacking(O()), BumpPacking::Staggered);
    EXPECT_EQ(NodeTypeRegistry::ParseShape(O("pointed")), BumpShape::Pointed);
    EXPECT_EQ(NodeTypeRegistry::ParseShape(O("squareRing")), BumpShape::SquareRing);
    EXPECT_EQ(NodeTypeRegistry::ParseShape(O("pyramid")), BumpShape::Pyramid);
    // The stored text and the enum name need not agree: "bead" gives RoundAlt and "dome" gives
    // Round. Renaming an enum value is therefore harmless to saved projects, but changing the text
    // is not.
    EXPECT_EQ(NodeTypeRegistry::ParseShape(O("bead")), BumpShape::RoundAlt);
    EXPECT_EQ(NodeTypeRegistry::ParseShape(O("dome")), BumpShape::Round);
    EXPECT_EQ(NodeTypeRegistry::ParseShape(O("squarering")), BumpShape::Round);
    EXPECT_EQ(NodeTypeRegistry::ParseOp(O("add")), MathOp::Add);
    EXPECT_EQ(NodeTypeRegistry::ParseOp(O("subtract")), MathOp::Subtract);
    EXPECT_EQ(NodeTypeRegistry::ParseOp(O("min")), MathOp::Min);
    EXPECT_EQ(NodeTypeRegistry::ParseOp(O("max")), MathOp::Max);
    EXPECT_EQ(NodeTypeRegistry::ParseOp(O("lerp")), MathOp::Mix);
    // The stored text for MathOp::Mix is "lerp". The word "mix" is not an option of "op", so it
    // ends in the fallback Multiply.
    EXPECT_EQ(NodeTypeRegistry::ParseOp(O("mix")), MathOp::Multiply);
}

TEST(NodeTypeRegistry, BuildFunctionEdgeCases) {
    // A Constant without its value builds 0, though the editor gives a new one 0.5.
    EXPECT_EQ(BuildAs<ConstantNode>(Node("c", "Constant"))->Value, 0);
    EXPECT_EQ(NodeTypeRegistry::Get("Constant")->Numbers[0].Default, 0.5);

    // A misspelt axis reads as the height for every axis choice, whatever its default.
    auto bad = std::optional<std::string>("arround");
    EXPECT_EQ(BuildAs<SineNode>(Node("s", "Sine", {}, {}, {{"axis", bad}}))->Axis, SurfaceAxis::Height);
    EXPECT_EQ(BuildAs<GradientNode>(Node("g", "Gradient", {}, {}, {{"axis", bad}}))->Axis, SurfaceAxis::Height);
    EXPECT_EQ(BuildAs<PowerEnvelopeNode>(Node("p", "PowerEnvelope", {}, {}, {{"axis", bad}}))->Axis,
              SurfaceAxis::Height);
    EXPECT_EQ(BuildAs<NoiseNode>(Node("n", "Noise", {}, {}, {{"axisU", bad}}))->AxisU, SurfaceAxis::Height);
    // A missing axis differs from a misspelt one. Without an entry the reader supplies "around",
    // which parses to Around, while a wrong text reaches the parser and becomes Height.
    EXPECT_EQ(BuildAs<SineNode>(Node("s", "Sine"))->Axis, SurfaceAxis::Around);

    // Whole parts toward zero.
    auto noise = BuildAs<NoiseNode>(Node("n", "Noise", {}, {{"octaves", 3.9}, {"seed", -2.5}}));
    EXPECT_EQ(noise->Octaves, 3);
    // -2.5 becomes -2 here, where rounding down would give -3.
    EXPECT_EQ(noise->Seed, -2);
    // The node has no entry for the scale or the two periodic flags, so these are the builder's
    // own fallbacks: periodic along U but not along V.
    EXPECT_EQ(noise->Scale, 4);
    EXPECT_TRUE(noise->PeriodicU);
    EXPECT_FALSE(noise->PeriodicV);
    auto huge = BuildAs<NoiseNode>(Node("n", "Noise", {}, {{"octaves", 1e300}, {"seed", -1e300}}));
    // Values beyond the int range stop at its ends: 1e300 gives the largest int and -1e300 the
    // smallest. A plain cast of such doubles would be undefined in C++.
    EXPECT_EQ(huge->Octaves, 2147483647);
    // Written as a subtraction because the literal 2147483648 does not fit in an int.
    EXPECT_EQ(huge->Seed, -2147483647 - 1);

    // Math with nothing wired: two separate zero constants; its mix is always a constant.
    EditorNode mathNode = Node("m", "Math", {{"mix", std::string("m")}}, {{"mix", 0.25}});
    auto math = BuildAs<MathNode>(mathNode);
    EXPECT_TRUE(IsZeroConstant(math->A));
    EXPECT_TRUE(IsZeroConstant(math->B));
    // This compares pointers, not values, so A and B must be two objects although both hold 0.
    EXPECT_NE(math->A, math->B);
    auto mix = std::dynamic_pointer_cast<ConstantNode>(math->Mix);
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->Value, 0.25);
    EXPECT_EQ(std::dynamic_pointer_cast<ConstantNode>(BuildAs<MathNode>(Node("m", "Math"))->Mix)->Value, 0.5);
    EXPECT_EQ(math->Op, MathOp::Multiply);

    // The envelope alone keeps an empty input; every other one-input type gets a zero constant.
    EXPECT_EQ(BuildAs<PowerEnvelopeNode>(Node("p", "PowerEnvelope"))->Input, nullptr);
    for (const char* type : {"Power", "Clamp", "Remap", "Threshold", "MaskBand", "TwistWarp", "SineWarp", "OffsetWarp"}) {
        // The eight types have different concrete classes, so the check goes through their common
        // base SingleInputNode, which holds the input.
        auto single = std::dynamic_pointer_cast<SingleInputNode>(BuildOne(Node("x", type)));
        ASSERT_NE(single, nullptr) << type;
        EXPECT_TRUE(IsZeroConstant(single->Input)) << type;
    }

    // Jitter and seed are not read; Remap always clamps; fold is not read.
    auto grid = BuildAs<BumpGridNode>(Node("b", "BumpGrid", {}, {{"jitter", 1}, {"seed", 5}, {"cols", 7.5}}));
    EXPECT_EQ(grid->Jitter, 0);
    EXPECT_EQ(grid->Seed, 0);
    EXPECT_EQ(grid->Cols, 7.5);
    EXPECT_TRUE(BuildAs<RemapNode>(Node("r", "Remap", {}, {{"clamped", 0}}))->Clamped);
    EXPECT_EQ(BuildAs<TwistWarpNode>(Node("t", "TwistWarp", {}, {{"fold", 6}}))->Fold, 0);

    // Two-way choices are true only for their one text.
    EXPECT_TRUE(BuildAs<SineNode>(Node("s", "Sine", {}, {}, {{"wholePeriods", std::string("on")}}))->WholePeriods);
    EXPECT_FALSE(BuildAs<SineNode>(Node("s", "Sine", {}, {}, {{"wholePeriods", std::string("On")}}))->WholePeriods);
    EXPECT_FALSE(BuildAs<SineNode>(Node("s", "Sine", {}, {}, {{"wholePeriods", std::nullopt}}))->WholePeriods);
    EXPECT_TRUE(BuildAs<SineWarpNode>(Node("w", "SineWarp"))->AngleMode);
    EXPECT_FALSE(BuildAs<SineWarpNode>(Node("w", "SineWarp", {}, {}, {{"mode", std::string("vertical")}}))->AngleMode);
    // Leaving the mode out gives the fallback "around" and so true. An entry without text bypasses
    // the fallback, does not equal "around" and gives false.
    EXPECT_FALSE(BuildAs<SineWarpNode>(Node("w", "SineWarp", {}, {}, {{"mode", std::nullopt}}))->AngleMode);
}

// Apart from the Constant value, a node without entries builds like one that
// carries every registry default.
TEST(NodeTypeRegistry, BuilderFallbacksEqualRegistryDefaults) {
    Models::TextureSettings settings;
    // Both builds get one resolver with one shared input node, so a difference in the results can
    // come only from the entries.
    auto input = std::make_shared<GradientNode>();
    for (const NodeTypeDef& def : NodeTypeRegistry::All()) {
        if (def.Key == "Constant") continue;
        SCOPED_TRACE(def.Key);
        EditorNode bare = Node("x", def.Key);
        EditorNode full = Node("x", def.Key);
        // Filling the node from the registry's own defaults means a changed default is compared
        // with the builder's fallback without an edit here. If only one side is changed, this test
        // fails.
        for (const NodeParam& p : def.Numbers) full.Numbers->Set(p.Key, p.Default);
        for (const NodeChoice& c : def.Choices) full.Choices->Set(c.Key, c.Default);
        auto resolve = [&](const std::string&) -> TextureNodePtr { return input; };
        TextureNodePtr a = def.Build(bare, resolve);
        TextureNodePtr b = def.Build(full, resolve);
        // The angles include one before the start of the turn and the heights include both ends,
        // which gives 25 points per type.
        for (double u : {-0.3, 0.0, 0.11, 0.5, 0.93})
            for (double v : {0.0, 0.07, 0.5, 0.8, 1.0}) {
                SurfaceContext c;
                c.Settings = &settings;
                c.Theta = u * TwoPi;
                c.HeightRatio = v;
                // Exact equality is intended: both nodes should hold the same parameters and so
                // run the same arithmetic, which leaves no rounding to allow for.
                EXPECT_EQ(a->Evaluate(c), b->Evaluate(c));
            }
    }
}
