// The editable graph's JSON text: exact writing, round trips and strict reading.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <string>

#include "texture_graph/EditorGraph.h"
#include "texture_graph/GraphLimits.h"

using namespace Kelmora::Services;

namespace {

// Sets the two texts and leaves the rest as construction made it. Callers write through n.Numbers,
// n.Choices and n.Inputs at once, so they rely on a new node having all three maps present.
EditorNode MakeNode(const std::string& id, const std::string& type) {
    EditorNode n;
    n.Id = id;
    n.TypeKey = type;
    return n;
}

// An unset id fails before it is dereferenced. regex_match must cover the whole text, so nine
// digits or an upper-case letter fail as well.
bool IsFreshId(const std::optional<std::string>& id) {
    return id && std::regex_match(*id, std::regex("[0-9a-f]{8}"));
}

// Refers into g, so g must outlive the result. A missing list, a count other than one or a null
// entry yields a shared default node instead, so a bad parse shows as failed expectations and not
// as a crash.
const EditorNode& OnlyNode(const EditorGraph& g) {
    static const EditorNode none;
    if (!g.Nodes || g.Nodes->size() != 1 || !(*g.Nodes)[0]) return none;
    return *(*g.Nodes)[0];
}

}  // namespace

// Fixes the text byte for byte: node members in the order Id, TypeKey, X, Y, then the three maps,
// with RootNodeId after the list and no blanks. A whole number such as 60 gets no decimal point.
TEST(EditorGraphJson, WritesCompactTextInDeclaredOrder) {
    EditorGraph g;
    EditorNode n = MakeNode("n1", "Sine");
    n.X = 60;
    n.Y = 200.5;
    n.Numbers->Set("frequency", 24);
    n.Numbers->Set("phase", 0.05);
    n.Numbers->Set("frequency", 12);  // replacing keeps the first position
    n.Choices->Set("axis", std::string("around"));
    // An unset value inside a map is still written, as null, because the key itself carries
    // information. An unset member of a node is dropped instead.
    n.Inputs->Set("in", std::nullopt);
    // The list takes a copy, so the node has to be complete by this point.
    g.Nodes->push_back(n);
    g.RootNodeId = "n1";
    EXPECT_EQ(g.ToJson(),
              R"({"Nodes":[{"Id":"n1","TypeKey":"Sine","X":60,"Y":200.5,"Numbers":{"frequency":12,"phase":0.05},)"
              R"("Choices":{"axis":"around"},"Inputs":{"in":null}}],"RootNodeId":"n1"})");
}

// X and Y are plain numbers with no null state, so they are written even when everything else is
// gone. A null entry in the list is written as null, which keeps the number and order of the
// entries.
TEST(EditorGraphJson, LeavesNullMembersOut) {
    EditorGraph g;
    EXPECT_EQ(g.ToJson(), R"({"Nodes":[]})");
    EditorNode n;
    n.Id.reset();
    n.TypeKey.reset();
    n.Numbers.reset();
    n.Choices.reset();
    n.Inputs.reset();
    g.Nodes->push_back(n);
    g.Nodes->push_back(std::nullopt);
    EXPECT_EQ(g.ToJson(), R"({"Nodes":[{"X":0,"Y":0},null]})");
    // With the list itself null and no root there is nothing left to write but the braces. An
    // empty list, as at the start of the test, still appears as [].
    g.Nodes.reset();
    EXPECT_EQ(g.ToJson(), "{}");
}

TEST(EditorGraphJson, EscapesEverythingOutsidePrintableAsciiAndHtmlCharacters) {
    EditorGraph g;
    g.RootNodeId = "a\"b<&>'+`\\/\xC3\xA9\n\t\x01\x7F\xF0\x9F\x98\x80";
    EXPECT_EQ(g.ToJson(),
              R"({"Nodes":[],"RootNodeId":"a\u0022b\u003C\u0026\u003E\u0027\u002B\u0060\\/\u00E9\n\t\u0001\u007F\uD83D\uDE00"})");
    // Reading must undo each of these escapes, including the joining of the surrogate pair into
    // one character.
    EditorGraph back = EditorGraph::FromJson(g.ToJson());
    EXPECT_EQ(back.RootNodeId, g.RootNodeId);
    // A byte that is not UTF-8 is written as the replacement character, keeping the text valid.
    g.RootNodeId = std::string("x\xFFy");
    // FF can never occur in UTF-8. Only that byte is replaced, and the letters on both sides
    // survive.
    EXPECT_EQ(g.ToJson(), R"({"Nodes":[],"RootNodeId":"x\uFFFDy"})");
}

// The text must be as short as possible and still read back as the very same double: 0.05 stays
// 0.05, while 0.1 + 0.2 needs 17 digits to be told apart from 0.3. The last two rows are the
// smallest and the largest positive double.
TEST(EditorGraphJson, NumbersUseTheShortestRoundTripForm) {
    struct Case {
        double Value;
        const char* Text;
    };
    for (const Case& c : std::initializer_list<Case>{{60, "60"},
                                                     {0.05, "0.05"},
                                                     {-0.0, "-0.0"},
                                                     {-2.5, "-2.5"},
                                                     {0.1 + 0.2, "0.30000000000000004"},
                                                     {1e21, "1e+21"},
                                                     {5e-324, "5e-324"},
                                                     {1.7976931348623157e308, "1.7976931348623157e+308"}}) {
        EditorGraph g;
        EditorNode n = MakeNode("a", "Constant");
        n.X = c.Value;
        g.Nodes->push_back(n);
        std::string text = g.ToJson();
        // The comma belongs to the search: without it "60" would also be found in "60.5". It is
        // there in each case because Y follows X.
        EXPECT_NE(text.find(std::string("\"X\":") + c.Text + ","), std::string::npos) << text;
        EditorGraph back = EditorGraph::FromJson(text);
        // The sign needs its own check, since -0.0 == 0.0 holds and the comparison below would
        // miss a lost minus.
        EXPECT_EQ(std::signbit(OnlyNode(back).X), std::signbit(c.Value));
        EXPECT_EQ(OnlyNode(back).X, c.Value);
    }
}

// JSON has no spelling for NaN or infinity, so the writer has to throw rather than produce text
// that the reader would refuse.
TEST(EditorGraphJson, NonFiniteNumbersCannotBeWritten) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EditorGraph g;
        EditorNode n = MakeNode("a", "Constant");
        n.Numbers->Set("value", bad);
        g.Nodes->push_back(n);
        EXPECT_THROW(g.ToJson(), TextureGraphError);
    }
}

// The map keys are deliberately not in alphabetical order, so a map that sorted its keys would
// fail here.
TEST(EditorGraphJson, RoundTripKeepsIdsOrderPositionsMapsAndRoot) {
    EditorGraph g;
    EditorNode a = MakeNode("a1b2c3d4", "Math");
    a.X = 360;
    a.Y = -12.75;
    a.Numbers->Set("mix", 0.5);
    a.Numbers->Set("zeta", -1e-7);
    a.Numbers->Set("alpha", 3);
    a.Choices->Set("op", std::string("lerp"));
    a.Choices->Set("odd", std::nullopt);
    a.Inputs->Set("b", std::string("n2"));
    // An empty input id is a value of its own and must not turn into null, which the next entry
    // holds.
    a.Inputs->Set("a", std::string(""));
    a.Inputs->Set("mix", std::nullopt);
    // The type key is plain text to reader and writer: a name that no node type has, with
    // characters that need escaping, comes back unchanged.
    EditorNode b = MakeNode("n2", "unknown <type> & \"more\"");
    b.Numbers.reset();
    g.Nodes->push_back(a);
    g.Nodes->push_back(b);
    g.Nodes->push_back(std::nullopt);
    g.RootNodeId = "a1b2c3d4";
    EditorGraph back = EditorGraph::FromJson(g.ToJson());
    // A null map comes back as an empty one; everything else as it was.
    b.Numbers = NumberMap{};
    (*g.Nodes)[1] = b;
    EXPECT_EQ(back, g);
    // Comparing the texts as well checks the order of keys directly, whatever the equality
    // operator takes into account.
    EXPECT_EQ(back.ToJson(), g.ToJson());
}

// The writer leaves null members out, and the reader gives an absent member its construction
// value: a new id, an empty type key, an empty map. So null does not survive a round trip,
// although an explicit null in the text is read as null.
TEST(EditorGraphJson, NullMembersComeBackWithConstructionValues) {
    EditorGraph g;
    EditorNode n;
    n.Id.reset();
    n.TypeKey.reset();
    n.Choices.reset();
    g.Nodes->push_back(n);
    EditorGraph back = EditorGraph::FromJson(g.ToJson());
    const EditorNode& m = OnlyNode(back);
    EXPECT_TRUE(IsFreshId(m.Id));
    EXPECT_EQ(m.TypeKey, std::string());
    ASSERT_TRUE(m.Choices.has_value());
    EXPECT_TRUE(m.Choices->empty());
    // For the root the construction value is itself null, so here absent and null come to the
    // same.
    EXPECT_FALSE(back.RootNodeId.has_value());
}

// A node without an Id gets a newly made one on each read, so code that needs stable ids has to
// write them out.
TEST(EditorGraphJson, FreshIdsDifferOnEveryParse) {
    const char* text = R"({"Nodes":[{"TypeKey":"Sine"}]})";
    EditorGraph first = EditorGraph::FromJson(text);
    EditorGraph second = EditorGraph::FromJson(text);
    EXPECT_TRUE(IsFreshId(OnlyNode(first).Id));
    EXPECT_TRUE(IsFreshId(OnlyNode(second).Id));
    EXPECT_NE(OnlyNode(first).Id, OnlyNode(second).Id);
    // A plain constructed node already carries such an id, which is why a node read without one
    // has it too.
    EXPECT_TRUE(IsFreshId(EditorNode().Id));
}

// Every reading case in one table: the text, whether it reads, and what it reads as.
TEST(EditorGraphJson, ReadingTable) {
    // nest(64) is the object plus 63 arrays. Levels must be at least 2, because with 1 the Skip
    // member would have no value and the text would be broken for another reason.
    auto nest = [](int levels) {
        // The graph object is one level; the skipped member adds the rest.
        return std::string(R"({"Skip":)") + std::string(static_cast<size_t>(levels - 1), '[') +
               std::string(static_cast<size_t>(levels - 1), ']') + "}";
    };
    // The comma goes before each node but the first, so manyNodes(2) gives {"Nodes":[{},{}]}.
    auto manyNodes = [](size_t count) {
        std::string text = R"({"Nodes":[)";
        for (size_t i = 0; i < count; ++i) text += i ? ",{}" : "{}";
        return text + "]}";
    };
    auto manyMembers = [](size_t count) {
        std::string text = R"({"Nodes":[{"Numbers":{)";
        // The numbered keys k0, k1 and so on are all different; repeated keys would collapse into
        // one member and the map would never reach the cap. The brackets around the choice keep
        // the number and the value from joining only its second branch.
        for (size_t i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
        return text + "}}]}";
    };
    using Check = std::function<void(const EditorGraph&)>;
    // What a new graph looks like: a list that is present but empty, and no root. ASSERT_TRUE
    // leaves only this lambda, before the list is dereferenced.
    auto empty = [](const EditorGraph& g) {
        ASSERT_TRUE(g.Nodes.has_value());
        EXPECT_TRUE(g.Nodes->empty());
        EXPECT_FALSE(g.RootNodeId.has_value());
    };
    // Rows that must be refused give no Expect, as there is no graph to look at.
    struct Case {
        const char* Name;
        std::string Text;
        bool Reads;
        Check Expect = nullptr;
    };
    // Accepted texts come first, refused ones after. Null is allowed for members, list entries,
    // choices and inputs, but not for X, Y or a value in Numbers, which are plain doubles. A
    // number beyond double range such as 1e400 is refused, not read as infinity. Each limit is
    // tried at its last allowed value and one above it, and the 100000 open brackets must end in
    // an ordinary error rather than use up the stack.
    const std::vector<Case> cases = {
        {"null text", "null", true, empty},
        {"null with blanks", " \n null \t", true, empty},
        {"empty object", "{}", true, empty},
        {"other-case names are skipped", R"({"nodes":[{}],"rootNodeId":"x","ROOTNODEID":"y"})", true, empty},
        {"other-case node members", R"({"Nodes":[{"id":"abc","typeKey":"Sine","x":3}]})", true,
         [](const EditorGraph& g) {
             // Names match by exact case, so id, typeKey and x are passed over like unknown
             // members and the node keeps its construction values: X stays 0, not 3.
             const EditorNode& n = OnlyNode(g);
             EXPECT_TRUE(IsFreshId(n.Id));
             EXPECT_EQ(n.TypeKey, std::string());
             EXPECT_EQ(n.X, 0);
         }},
        {"members in any order", R"({"RootNodeId":"a","Skip":{"x":[1,true,null]},"Nodes":[{"Y":2,"Id":"a","X":-1}]})",
         true,
         [](const EditorGraph& g) {
             EXPECT_EQ(g.RootNodeId, std::string("a"));
             EXPECT_EQ(OnlyNode(g).Id, std::string("a"));
             EXPECT_EQ(OnlyNode(g).X, -1);
             EXPECT_EQ(OnlyNode(g).Y, 2);
         }},
        {"null members are null", R"({"Nodes":[{"Id":null,"TypeKey":null,"Numbers":null,"Choices":null,"Inputs":null}]})",
         true,
         [](const EditorGraph& g) {
             // A null written in the text wins over the construction value. One expectation covers
             // all five, since a single member with a value makes the whole expression true.
             const EditorNode& n = OnlyNode(g);
             EXPECT_FALSE(n.Id || n.TypeKey || n.Numbers || n.Choices || n.Inputs);
         }},
        {"null node list", R"({"Nodes":null,"RootNodeId":null})", true,
         [](const EditorGraph& g) { EXPECT_FALSE(g.Nodes || g.RootNodeId); }},
        {"null node entry", R"({"Nodes":[null]})", true,
         [](const EditorGraph& g) {
             // The entry is read directly because OnlyNode would answer a null entry with its
             // default node. The size check protects the index.
             ASSERT_EQ(g.Nodes->size(), 1u);
             EXPECT_FALSE((*g.Nodes)[0].has_value());
         }},
        {"null input and choice entries", R"({"Nodes":[{"Choices":{"axis":null},"Inputs":{"in":null,"a":"x"}}]})", true,
         [](const EditorGraph& g) {
             const EditorNode& n = OnlyNode(g);
             // Find has two kinds of nothing: a null pointer means that the key is absent, an
             // unset value behind a valid pointer means that the key is there with null.
             ASSERT_NE(n.Inputs->Find("in"), nullptr);
             EXPECT_FALSE(n.Inputs->Find("in")->has_value());
             EXPECT_EQ(*n.Inputs->Find("a"), std::string("x"));
             EXPECT_FALSE(n.Choices->Find("axis")->has_value());
         }},
        {"map keys keep their order", R"({"Nodes":[{"Numbers":{"z":1,"a":2,"m":3}}]})", true,
         [](const EditorGraph& g) {
             // Joining the keys in iteration order shows the order in one text; sorted keys would
             // give "amz".
             std::string keys;
             for (const auto& [key, value] : *OnlyNode(g).Numbers) keys += key;
             EXPECT_EQ(keys, "zam");
         }},
        {"a repeated key keeps its first place and its last value", R"({"Nodes":[{"Numbers":{"a":1,"b":2,"a":3}}]})",
         true,
         [](const EditorGraph& g) {
             const auto& numbers = *OnlyNode(g).Numbers;
             ASSERT_EQ(numbers.size(), 2u);
             EXPECT_EQ(numbers.begin()->first, "a");
             EXPECT_EQ(*numbers.Find("a"), 3);
         }},
        {"escaped strings", R"({"RootNodeId":"\u00e9\ud83d\ude00\n\/"})", true,
         [](const EditorGraph& g) { EXPECT_EQ(g.RootNodeId, std::string("\xC3\xA9\xF0\x9F\x98\x80\n/")); }},
        {"integers and exponents", R"({"Nodes":[{"X":60,"Y":-2E2,"Numbers":{"a":1e-3,"b":18446744073709551615}}]})",
         true,
         [](const EditorGraph& g) {
             // Whole numbers become doubles too. 18446744073709551615 is 2^64 - 1, which no double
             // holds, so text and literal both round to 2^64.
             EXPECT_EQ(OnlyNode(g).X, 60);
             EXPECT_EQ(OnlyNode(g).Y, -200);
             EXPECT_EQ(*OnlyNode(g).Numbers->Find("a"), 0.001);
             EXPECT_EQ(*OnlyNode(g).Numbers->Find("b"), 18446744073709551615.0);
         }},
        {"nesting of 64 levels", nest(64), true, empty},
        {"exactly the node cap", manyNodes(MaxGraphNodes), true,
         [](const EditorGraph& g) { EXPECT_EQ(g.Nodes->size(), MaxGraphNodes); }},
        {"exactly the member cap", manyMembers(MaxGraphJsonMembers), true,
         [](const EditorGraph& g) { EXPECT_EQ(OnlyNode(g).Numbers->size(), MaxGraphJsonMembers); }},

        {"empty text", "", false},
        {"blank text", "  \n\t ", false},
        {"not JSON", "graph", false},
        {"trailing comma", R"({"Nodes":[],})", false},
        {"trailing comma in array", R"({"Nodes":[{},]})", false},
        {"line comment", "{\"Nodes\":[]} // note", false},
        {"block comment", "/* note */ {}", false},
        {"trailing text", "{} {}", false},
        {"truncated", R"({"Nodes":[{"Id":"a")", false},
        {"single quotes", "{'Nodes':[]}", false},
        {"top level array", "[]", false},
        {"top level number", "5", false},
        {"top level string", "\"{}\"", false},
        {"node list of wrong type", R"({"Nodes":{}})", false},
        {"node of wrong type", R"({"Nodes":[5]})", false},
        {"root id of wrong type", R"({"RootNodeId":5})", false},
        {"id of wrong type", R"({"Nodes":[{"Id":1}]})", false},
        {"type key of wrong type", R"({"Nodes":[{"TypeKey":false}]})", false},
        {"position as text", R"({"Nodes":[{"X":"1"}]})", false},
        {"position null", R"({"Nodes":[{"Y":null}]})", false},
        {"position out of range", R"({"Nodes":[{"X":1e400}]})", false},
        {"number as text", R"({"Nodes":[{"Numbers":{"a":"1"}}]})", false},
        {"number null", R"({"Nodes":[{"Numbers":{"a":null}}]})", false},
        {"numbers as array", R"({"Nodes":[{"Numbers":[1]}]})", false},
        {"choice as number", R"({"Nodes":[{"Choices":{"a":1}}]})", false},
        {"input as boolean", R"({"Nodes":[{"Inputs":{"a":true}}]})", false},
        {"input map as text", R"({"Nodes":[{"Inputs":"a"}]})", false},
        {"NaN literal", R"({"Nodes":[{"X":NaN}]})", false},
        {"bad UTF-8", "{\"RootNodeId\":\"\xFF\"}", false},
        {"lone surrogate", R"({"RootNodeId":"\ud800"})", false},
        {"nesting of 65 levels", nest(65), false},
        {"deep nesting", std::string(100000, '['), false},
        {"one node over the cap", manyNodes(MaxGraphNodes + 1), false},
        {"one member over the cap", manyMembers(MaxGraphJsonMembers + 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The reader has two entrances, one that returns an error and one that throws. Refused
        // texts go through both, so the two must agree.
        EditorGraphParseResult result = TryParseEditorGraph(c.Text);
        EXPECT_EQ(result.Graph.has_value(), c.Reads) << result.Error;
        if (c.Reads) {
            EXPECT_TRUE(result.Error.empty());
            // A failed EXPECT does not end the row, so the graph is tested again before it is
            // dereferenced.
            if (result.Graph && c.Expect) c.Expect(*result.Graph);
        } else {
            // A refusal without a message counts as a failure too.
            EXPECT_FALSE(result.Error.empty());
            EXPECT_THROW(EditorGraph::FromJson(c.Text), TextureGraphError);
        }
    }
}
