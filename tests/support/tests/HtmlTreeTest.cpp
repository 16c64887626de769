/*
 * Feeds short HTML strings to ParseHtml and checks the tree that comes back: first well-formed
 * markup, then text that must pass through undecoded, then markup that must throw. The returned
 * document is a holder whose Children are the top-level nodes, so the checks start from there.
 */
#include "support/HtmlTree.h"

#include <gtest/gtest.h>

using namespace Kelmora::Testing;

TEST(HtmlTree, ReadsElementsAttributesAndText) {
    auto doc = ParseHtml(R"(<div id="a" class="x y" hidden><p data-testid="t">A &lt;b&gt; &amp; &quot;c&quot; &#39;d&#39; &#x263A;</p>)"
                         R"(<input value="v&amp;w" disabled><br><svg><circle r="2"/><rect x="1"></rect></svg><!-- note -->tail</div>)");
    ASSERT_EQ(doc->Children.size(), 1u);
    const HtmlNode& div = *doc->Children[0];
    EXPECT_EQ(div.Tag, "div");
    EXPECT_EQ(*div.Attribute("class"), "x y");
    // An attribute written without a value reads as an empty string, while an absent one gives a
    // null pointer.
    EXPECT_EQ(*div.Attribute("hidden"), "");
    EXPECT_EQ(div.Attribute("title"), nullptr);
    ASSERT_EQ(div.Children.size(), 5u);  // p, input, br, svg, the text (the comment is dropped)
    EXPECT_EQ(div.Children[0]->TextContent(), "A <b> & \"c\" 'd' \xE2\x98\xBA");
    EXPECT_EQ(*div.Children[1]->Attribute("value"), "v&w");
    EXPECT_TRUE(div.Children[1]->Children.empty());  // void: what follows is its sibling
    const HtmlNode& svg = *div.Children[3];
    // The self-closed circle takes no children, so the rect is its sibling.
    ASSERT_EQ(svg.Children.size(), 2u);
    EXPECT_EQ(svg.Children[0]->Tag, "circle");
    EXPECT_EQ(svg.Children[1]->Tag, "rect");
    EXPECT_TRUE(div.Children[4]->IsText());
    EXPECT_EQ(div.TextContent(), "A <b> & \"c\" 'd' \xE2\x98\xBAtail");
}

TEST(HtmlTree, KeepsUnknownReferencesAndStyleTextAsTheyStand) {
    auto doc = ParseHtml("<p>a &unknown; b & c &#xZZ;</p><style>p > a { color: red }</style>");
    EXPECT_EQ(doc->Children[0]->TextContent(), "a &unknown; b & c &#xZZ;");
    EXPECT_EQ(doc->Children[1]->TextContent(), "p > a { color: red }");
}

TEST(HtmlTree, RefusesBrokenMarkup) {
    // The cases are an unfinished tag, an unfinished quote, a stray end tag, a crossed end tag and
    // an unfinished comment.
    for (const char* bad : {"<div", "<div class=\"x>", "</span>", "<p></div>", "<!-- open"})
        EXPECT_THROW(ParseHtml(bad), std::runtime_error) << bad;
}
