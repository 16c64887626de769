// Building editable graphs: the defined results of odd graphs, the failures of
// misshapen ones, and the caps on size, depth and work.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <pthread.h>

#include "GraphTestHelpers.h"
#include "model/TextureSettings.h"
#include "texture_graph/EditorGraphBuilder.h"
#include "texture_graph/GraphLimits.h"
#include "texture_graph/NodeTypeRegistry.h"

using namespace Kelmora;
using namespace Kelmora::Services;
using TextureGraphTest::Graph;
using TextureGraphTest::Node;

namespace {

using Id = std::optional<std::string>;

bool IsZeroConstant(const TextureNodePtr& node) {
    auto c = std::dynamic_pointer_cast<ConstantNode>(node);
    // The label is checked as well, because the zero that stands in for a missing input has none,
    // while built nodes such as a Mask Band carry their name and id. A null node or one of another
    // kind fails the cast and gives false.
    return c && c->Value == 0 && !c->Label;
}

template <class T>
std::shared_ptr<T> As(const TextureNodePtr& node) {
    // Gives null when the node is of another kind, so a check that reads through the result first
    // depends on the kind being right.
    return std::dynamic_pointer_cast<T>(node);
}

// A chain of Power nodes p0 <- p1 <- ... with the root at the top.
EditorGraph PowerChain(size_t length) {
    EditorGraph g;
    for (size_t i = 0; i < length; ++i) {
        EditorNode n = Node("p" + std::to_string(i), "Power");
        // p0 is left unwired and gets a zero constant as its input. That constant counts as a
        // level too, so a chain of MaxGraphDepth - 1 nodes is exactly at the cap and one of
        // MaxGraphDepth is over it. The length must be at least 1, or the root id below would wrap
        // around.
        if (i > 0) n.Inputs->Set("in", "p" + std::to_string(i - 1));
        g.Nodes->push_back(n);
    }
    g.RootNodeId = "p" + std::to_string(length - 1);
    return g;
}

}  // namespace

// Every odd or misshapen graph in one table: whether it builds, and what the
// built root looks like.
TEST(EditorGraphBuilder, EdgeCaseTable) {
    using Check = std::function<void(const TextureNodePtr& root)>;
    struct Case {
        const char* Name;
        std::function<EditorGraph()> Make;
        bool Builds;
        // Left null where building is all that matters, and for the graphs that must fail.
        Check Expect = nullptr;
    };
    auto zeroRoot = [](const TextureNodePtr& root) { EXPECT_TRUE(IsZeroConstant(root)); };
    const std::vector<Case> cases = {
        {"empty graph", [] { return EditorGraph{}; }, true, zeroRoot},
        {"missing root", [] { return Graph({Node("a", "Sine")}, std::nullopt); }, true, zeroRoot},
        {"empty root id", [] { return Graph({Node("a", "Sine")}, ""); }, true, zeroRoot},
        {"dangling root", [] { return Graph({Node("a", "Sine")}, "b"); }, true, zeroRoot},
        {"root of unknown type", [] { return Graph({Node("a", "Sparkle")}, "a"); }, true, zeroRoot},
        {"root type in other case", [] { return Graph({Node("a", "sine")}, "a"); }, true, zeroRoot},
        {"root with null type", [] {
             EditorNode n = Node("a", "Sine");
             n.TypeKey.reset();
             return Graph({n}, "a");
         },
         true, zeroRoot},
        {"unknown type inside", [] { return Graph({Node("a", "Power", {{"in", Id("b")}}), Node("b", "Sparkle")}, "a"); },
         true,
         [](const TextureNodePtr& root) {
             auto power = As<PowerNode>(root);
             ASSERT_NE(power, nullptr);
             EXPECT_TRUE(IsZeroConstant(power->Input));
         }},
        {"dangling input", [] { return Graph({Node("a", "Power", {{"in", Id("nowhere")}})}, "a"); }, true,
         [](const TextureNodePtr& root) { EXPECT_TRUE(IsZeroConstant(As<PowerNode>(root)->Input)); }},
        {"empty and null input ids are unconnected", [] {
             // An empty id and a null id both mean that no wire is there, so each socket gets its
             // own zero.
             return Graph({Node("m", "Math", {{"a", Id("")}, {"b", std::nullopt}})}, "m");
         },
         true,
         [](const TextureNodePtr& root) {
             auto math = As<MathNode>(root);
             EXPECT_TRUE(IsZeroConstant(math->A));
             EXPECT_TRUE(IsZeroConstant(math->B));
         }},
        {"unconnected envelope stays empty", [] { return Graph({Node("e", "PowerEnvelope", {{"in", Id("")}})}, "e"); },
         true, [](const TextureNodePtr& root) { EXPECT_EQ(As<PowerEnvelopeNode>(root)->Input, nullptr); }},
        {"node wired to itself", [] { return Graph({Node("p", "Power", {{"in", Id("p")}})}, "p"); }, true,
         [](const TextureNodePtr& root) {
             auto power = As<PowerNode>(root);
             ASSERT_NE(power, nullptr);
             EXPECT_TRUE(IsZeroConstant(power->Input));
         }},
        {"cycle is cut at the wire back", [] {
             return Graph({Node("a", "Power", {{"in", Id("b")}}), Node("b", "Clamp", {{"in", Id("a")}})}, "a");
         },
         true,
         [](const TextureNodePtr& root) {
             // Building a leads to b, and b asks for a, which is still being built. That wire back
             // is replaced by a zero, so the result is a Power over a Clamp over 0.
             auto clamp = As<ClampNode>(As<PowerNode>(root)->Input);
             ASSERT_NE(clamp, nullptr);
             EXPECT_TRUE(IsZeroConstant(clamp->Input));
         }},
        // Math root with a <- x and b <- y, x and y wired to each other: x sees y with
        // a zero in place of x, and b gets that same built y.
        {"cycle below both math sockets", [] {
             return Graph({Node("m", "Math", {{"a", Id("x")}, {"b", Id("y")}}), Node("x", "Power", {{"in", Id("y")}}),
                           Node("y", "Clamp", {{"in", Id("x")}})},
                          "m");
         },
         true,
         [](const TextureNodePtr& root) {
             auto math = As<MathNode>(root);
             auto x = As<PowerNode>(math->A);
             auto y = As<ClampNode>(math->B);
             ASSERT_TRUE(x && y);
             // Compares pointers, not contents: y was built while x was being built and is then
             // reused for b, including the zero it got in place of x.
             EXPECT_EQ(x->Input, math->B);
             EXPECT_TRUE(IsZeroConstant(y->Input));
         }},
        {"shared input is built once", [] {
             return Graph({Node("m", "Math", {{"a", Id("s")}, {"b", Id("s")}}), Node("s", "Sine")}, "m");
         },
         true,
         [](const TextureNodePtr& root) {
             auto math = As<MathNode>(root);
             ASSERT_NE(As<SineNode>(math->A), nullptr);
             // Both sockets hold the same object, so a shared node is not copied for each use.
             EXPECT_EQ(math->A, math->B);
         }},
        {"mix wire is not followed", [] {
             return Graph({Node("m", "Math", {{"mix", Id("s")}}, {{"mix", 0.75}}), Node("s", "Sine")}, "m");
         },
         true,
         [](const TextureNodePtr& root) {
             // The mix socket takes its value from the node's number, 0.75, even though a wire to
             // the sine is given.
             auto mix = As<ConstantNode>(As<MathNode>(root)->Mix);
             ASSERT_NE(mix, nullptr);
             EXPECT_EQ(mix->Value, 0.75);
         }},
        {"unreached nodes do not matter", [] {
             // This node has no numbers or inputs and is wired to itself, and k has an unknown
             // type. Neither can be reached from the root, so neither is built. Their ids still
             // count: the duplicate case below fails on unreached nodes.
             EditorNode junk = Node("j", "Power", {{"in", Id("j")}});
             junk.Numbers.reset();
             junk.Inputs.reset();
             return Graph({Node("c", "Constant", {}, {{"value", 0.25}}), junk, Node("k", "??")}, "c");
         },
         true, [](const TextureNodePtr& root) { EXPECT_EQ(As<ConstantNode>(root)->Value, 0.25); }},
        {"labels carry display name and id", [] {
             return Graph({Node("m1", "MaskBand", {{"in", Id("b7")}}), Node("b7", "BumpGrid")}, "m1");
         },
         true,
         [](const TextureNodePtr& root) {
             // The label uses the display name with its space, not the type key, followed by the
             // node's id in brackets.
             EXPECT_EQ(root->Label, std::string("Mask Band (m1)"));
             EXPECT_EQ(As<MaskBandNode>(root)->Input->Label, std::string("Bump Grid (b7)"));
         }},
        {"constant reads no choices", [] {
             EditorNode c = Node("c", "Constant");
             // A node needs only the parts its type reads. A constant builds without choices or
             // inputs, while a sine without choices is among the failures below.
             c.Choices.reset();
             c.Inputs.reset();
             return Graph({c}, "c");
         },
         true, [](const TextureNodePtr& root) { EXPECT_NE(As<ConstantNode>(root), nullptr); }},
        {"depth at the cap", [] { return PowerChain(MaxGraphDepth - 1); }, true, nullptr},

        {"duplicate ids", [] { return Graph({Node("a", "Sine"), Node("a", "Gradient")}, "a"); }, false},
        {"duplicate ids off the root's path", [] { return Graph({Node("c", "Constant"), Node("x", "?"), Node("x", "?")}, "c"); },
         false},
        {"null id", [] {
             EditorNode n = Node("a", "Sine");
             n.Id.reset();
             return Graph({n}, "a");
         },
         false},
        {"null node", [] {
             EditorGraph g = Graph({Node("a", "Sine")}, "a");
             // Nothing refers to the null entry and the root is sound, yet the whole graph is
             // refused.
             g.Nodes->push_back(std::nullopt);
             return g;
         },
         false},
        {"null node list", [] {
             EditorGraph g;
             g.Nodes.reset();
             return g;
         },
         false},
        {"null numbers of a built node", [] {
             EditorNode n = Node("a", "Sine");
             n.Numbers.reset();
             return Graph({n}, "a");
         },
         false},
        {"null choices of a built node", [] {
             EditorNode n = Node("a", "Sine");
             n.Choices.reset();
             return Graph({n}, "a");
         },
         false},
        {"null inputs of a built node", [] {
             EditorNode n = Node("a", "Power");
             n.Inputs.reset();
             return Graph({n}, "a");
         },
         false},
        {"one node over the node cap", [] {
             EditorGraph g;
             // The "<=" makes MaxGraphNodes + 1 nodes. Only n0 is reachable, which shows that the
             // cap counts the whole list and not just the nodes that would be built.
             for (size_t i = 0; i <= MaxGraphNodes; ++i) g.Nodes->push_back(Node("n" + std::to_string(i), "Constant"));
             g.RootNodeId = "n0";
             return g;
         },
         false},
        {"one node over the depth cap", [] { return PowerChain(MaxGraphDepth); }, false},
        {"a long chain", [] { return PowerChain(MaxGraphNodes); }, false},
        // 30 math nodes each taking the previous one twice: 2^30 evaluations per point.
        {"sharing that multiplies the work", [] {
             // The list holds only 30 nodes, but each use of a node is evaluated again. Leaving
             // the mix constants aside, m0 costs 1 visit, m1 costs 3, m2 costs 7 and m29 costs
             // 2^30 - 1.
             EditorGraph g = Graph({Node("m0", "Sine")}, "m29");
             for (int i = 1; i < 30; ++i) {
                 Id prev = "m" + std::to_string(i - 1);
                 g.Nodes->push_back(Node("m" + std::to_string(i), "Math", {{"a", prev}, {"b", prev}}));
             }
             return g;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditorGraph graph = c.Make();
        TextureGraphBuildResult result = EditorGraphBuilder::TryBuild(graph, "Mine");
        // A mismatch here ends the whole test, not just this case; the trace names the case and
        // the builder's error is printed with it.
        ASSERT_EQ(result.Graph.has_value(), c.Builds) << result.Error;
        if (c.Builds) {
            EXPECT_EQ(result.Graph->Name, "Mine");
            EXPECT_EQ(result.Graph->Description, "");
            ASSERT_NE(result.Graph->Root, nullptr);
            // An ASSERT inside a check returns only from that check, so the remaining cases still
            // run.
            if (c.Expect) c.Expect(result.Graph->Root);
        } else {
            EXPECT_FALSE(result.Error.empty());
            // Build and TryBuild must agree: what one reports as an error text, the other throws.
            EXPECT_THROW(EditorGraphBuilder::Build(graph, "Mine"), TextureGraphError);
        }
    }
}

TEST(EditorGraphBuilder, DeepestAllowedGraphEvaluatesOnASmallStack) {
    // A chain at the depth cap of the deepest-recursing node kind, evaluated on a
    // thread with a modest stack.
    EditorGraph g;
    // Makes MaxGraphDepth - 1 nodes, w0 up to w(MaxGraphDepth - 2). The zero constant below w0
    // takes the last level, so the graph is exactly at the cap.
    for (size_t i = 0; i + 1 < MaxGraphDepth; ++i) {
        EditorNode n = Node("w" + std::to_string(i), "OffsetWarp", {}, {{"heightOffset", 0.001}});
        if (i > 0) n.Inputs->Set("in", "w" + std::to_string(i - 1));
        g.Nodes->push_back(n);
    }
    g.RootNodeId = "w" + std::to_string(MaxGraphDepth - 2);
    TextureGraph built = EditorGraphBuilder::Build(g, "deep");
    Models::TextureSettings settings;
    // Carries the inputs to the thread and the result back. It lives on this function's stack and
    // holds plain pointers, so the thread has to be joined before the function returns.
    struct Job {
        const TextureGraph* Graph;
        const Models::TextureSettings* Settings;
        // Starts at a value the graph does not give, so the final check for 0 also proves that the
        // evaluation finished.
        double Value = -1;
    } job{&built, &settings};
    // Captures nothing, because only such a lambda converts to the plain function pointer that
    // pthread_create takes. Its data comes in through the argument.
    auto run = [](void* arg) -> void* {
        auto* j = static_cast<Job*>(arg);
        SurfaceContext c;
        c.Settings = j->Settings;
        c.HeightRatio = 0.5;
        j->Value = j->Graph->Evaluate(c);
        return nullptr;
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Half a megabyte for the whole recursion: a change that makes each level use more stack can
    // overflow it and crash the test program.
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
    // The result may be read only after the join, which also makes the thread's write visible
    // here.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.Value, 0);
}

TEST(EditorGraphBuilder, BuildsFromParsedText) {
    // The second node leaves out Numbers and Choices altogether. Absent parts take defaults and
    // still build, unlike the null ones refused in the table above.
    const char* text =
        R"({"Nodes":[{"Id":"s","TypeKey":"Sine","Numbers":{"frequency":1},"Choices":{"axis":"height"}},)"
        R"({"Id":"r","TypeKey":"Remap","Inputs":{"in":"s"}}],"RootNodeId":"r"})";
    TextureGraph g = EditorGraphBuilder::Build(EditorGraph::FromJson(text), "User");
    Models::TextureSettings settings;
    SurfaceContext c;
    c.Settings = &settings;
    c.HeightRatio = 0.25;
    EXPECT_NEAR(g.Evaluate(c), 1.0, 1e-12);  // sin(pi / 2) remapped from [-1, 1] to [0, 1]
    c.HeightRatio = 0.75;
    // Three quarters of the way up, the sine is sin(3 pi / 2) = -1, the low end of the range,
    // which remaps to 0.
    EXPECT_NEAR(g.Evaluate(c), 0.0, 1e-12);
}

TEST(EditorGraphBuilder, FromPresetMatchesKeysExactly) {
    // Differs from the real key only in its first letter. A key that is not found gives an empty
    // graph and no error.
    EXPECT_TRUE(EditorGraphBuilder::FromPreset("twistedSpike") == EditorGraph{});
    EXPECT_TRUE(EditorGraphBuilder::FromPreset("") == EditorGraph{});
    EXPECT_TRUE(EditorGraphBuilder::FromPreset("Nope") == EditorGraph{});
    EditorGraph first = EditorGraphBuilder::FromPreset("TwistedSpike");
    EditorGraph second = EditorGraphBuilder::FromPreset("TwistedSpike");
    ASSERT_EQ(first.Nodes->size(), 5u);
    EXPECT_NE(first.RootNodeId, second.RootNodeId);
    // Each call makes fresh ids, so two copies of one preset share none at the same position.
    for (size_t i = 0; i < first.Nodes->size(); ++i) EXPECT_NE((*first.Nodes)[i]->Id, (*second.Nodes)[i]->Id);
    // The root comes last in the list, after the nodes that feed it.
    EXPECT_EQ(first.RootNodeId, first.Nodes->back()->Id);

    TextureGraph built = EditorGraphBuilder::Build(first, "Seed");
    // The fresh root id also has to reach the built label, so the wires and the root were renamed
    // together.
    EXPECT_EQ(built.Root->Label, "Mask Band (" + *first.RootNodeId + ")");
}
