/*
 * Checks that a JSON parse with list caps shortens the capped lists and otherwise gives what the
 * plain nlohmann parser gives. One shared cap table drives the parses: Parse returns the value and
 * fills a list of what was cut, which DescribeTrimmedLists turns into the notice. Malformed text
 * must raise the plain parser's own message, and a list of millions must come back as its last
 * three elements.
 */
#include "files/JsonListCaps.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelmora::Services;
using Json = nlohmann::json;
using K = JsonListCap::Keep;

namespace {

// Spread keeps both ends and rounds the steps between: 4 of 5 elements gives 0, 1.33, 2.67, 4, so
// 0, 1, 3, 4. The "*" matches every layer, so the points cap counts anew in each.
const std::vector<JsonListCap> Caps = {
    {{"marks"}, 3, K::Newest, "marks"},
    {{"outline"}, 4, K::Spread, "outline points"},
    {{"layers"}, 2, K::Newest, "layers"},
    {{"layers", "*", "points"}, 2, K::Spread, "layer points"},
};

Json Parse(const std::string& text, std::vector<JsonTrimmedList>& trimmed) {
    return ParseJsonWithListCaps(text, Caps, trimmed);
}

std::string Numbers(int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(i);
    return s + "]";
}

}  // namespace

TEST(JsonListCaps, CutsOnlyTheCappedListsAndSaysSo) {
    struct Case { std::string text; std::string want; std::string notice; };
    const Case cases[] = {
        {R"({"marks": [1, 2, 3]})", R"({"marks":[1,2,3]})", ""},
        {R"({"marks": [1, {"a": [9, 9]}, 3, 4, [5]]})", R"({"marks":[3,4,[5]]})", "Kept the newest 3 of 5 marks."},
        {R"({"outline": )" + Numbers(10) + "}", R"({"outline":[0,3,6,9]})",
         "Kept 4 of 10 outline points, evenly spread."},
        {R"({"outline": )" + Numbers(5) + "}", R"({"outline":[0,1,3,4]})",
         "Kept 4 of 5 outline points, evenly spread."},
        // Nested lists are cut inside the kept elements only; uncapped lists stay.
        {R"({"layers": [{"points": [1,2,3]}, {"points": [1,2,3,4]}, {"points": [1,2,3,4,5], "x": [1,2,3,4,5]}]})",
         R"({"layers":[{"points":[1,4]},{"points":[1,5],"x":[1,2,3,4,5]}]})",
         "Kept the newest 2 of 3 layers. Kept 2 of 4 layer points, evenly spread. "
         "Kept 2 of 5 layer points, evenly spread."},
        // Only the member at the capped path is cut; the last of duplicate keys wins.
        {R"({"other": {"marks": [1,2,3,4]}, "marks": [1], "marks": [1,2,3,4]})",
         R"({"marks":[2,3,4],"other":{"marks":[1,2,3,4]}})", "Kept the newest 3 of 4 marks."},
        {R"([{"marks": [1,2,3,4]}])", R"([{"marks":[1,2,3,4]}])", ""},
        {"null", "null", ""},
        {R"({"marks": null, "outline": "text"})", R"({"marks":null,"outline":"text"})", ""},
    };
    for (const auto& c : cases) {
        std::vector<JsonTrimmedList> trimmed;
        Json j = Parse(c.text, trimmed);
        EXPECT_EQ(j.dump(), c.want) << c.text;
        EXPECT_EQ(DescribeTrimmedLists(trimmed), c.notice) << c.text;
        // With no notice the value must equal a plain parse, so nothing can be cut silently.
        if (c.notice.empty()) { EXPECT_EQ(j, Json::parse(c.text)) << c.text; }
    }
}

TEST(JsonListCaps, BadTextFailsAsTheParserDoes) {
    for (std::string text : {"", "{", R"({"marks": [1,,2]})", "{/* c */}", R"({"a": 1,})", "[1] 2", "\"\xFF\""}) {
        std::vector<JsonTrimmedList> trimmed;
        std::string want, got;
        // If the plain parser accepted a text, want would stay empty and match an empty got; the
        // check on want rules that out.
        try { Json j = Json::parse(text); } catch (const Json::exception& e) { want = e.what(); }
        try { (void)Parse(text, trimmed); } catch (const Json::exception& e) { got = e.what(); }
        EXPECT_FALSE(want.empty()) << text;
        EXPECT_EQ(got, want) << text;
    }
}

TEST(JsonListCaps, MillionsOfElementsTakeNoMemory) {
    // 3 million empty objects: the plain parser would hold every one of them.
    std::string text = R"({"marks": [)";
    const int n = 3'000'000;
    // Each "{}," takes 3 bytes; the 64 spare ones cover the opening, the longer last element and
    // the closing brackets.
    text.reserve(static_cast<size_t>(n) * 3 + 64);
    for (int i = 0; i < n; ++i) text += i + 1 < n ? "{}," : "{\"last\":true}";
    text += "]}";
    std::vector<JsonTrimmedList> trimmed;
    Json j = Parse(text, trimmed);
    ASSERT_EQ(j["marks"].size(), 3u);
    EXPECT_TRUE(j["marks"][2]["last"].get<bool>());
    ASSERT_EQ(trimmed.size(), 1u);
    EXPECT_EQ(trimmed[0].Total, static_cast<size_t>(n));
}
