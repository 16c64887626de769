/*
 * Checks how SVG text becomes a pattern outline and how the library keeps such patterns as files
 * in a folder. The outline tests follow the data through its stages: number lists and path
 * commands become points, one element of the SVG supplies them, and the result is scaled into a
 * box from -1 to 1. The library tests then import, list, find and delete patterns on a real folder
 * under a temporary home, whose place follows the library setting. Several of them change files
 * directly on disk to show when the service looks at the folder and when it relies on the list it
 * has already read.
 */
#include "files/LibrarySettings.h"
#include "files/ModelLibrary.h"
#include "files/PatternLibrary.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kelmora::Models;
using namespace Kelmora::Services;
namespace fs = std::filesystem;

namespace {

std::string Svg(std::string body) { return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>"; }
// Three points are the fewest an import accepts, so this serves wherever the shape itself does not
// matter.
const std::string Triangle = Svg("<polygon points=\"0,0 10,0 5,10\"/>");

}  // namespace

// The service is built from settings, and members are initialised in the order they are declared,
// so settings has to stay above patterns.
class PatternLibraryTest : public TempHomeTest {
protected:
    MemoryLibrarySettings settings;
    PatternLibraryService patterns{settings};
    // Asks the service each time, so the result moves with the library setting. A test that
    // changes the setting must save the earlier path first if it still needs it.
    fs::path Folder() { return patterns.PatternsFolderPath(); }
};

// Values are paired by position before they are checked, so a bad one takes its partner with it.
// "1 2 x 4 5 6" is (1,2), (x,4), (5,6), and the 4 is lost along with the x.
TEST(PatternOutline, PointLists) {
    using P = OutlinePoints;
    struct Case {
        std::string text;
        P points;
    } cases[] = {
        {"0,0 10,0 5,10", {{0, 0}, {10, 0}, {5, 10}}},
        {"  1 2,,3\t4 5", {{1, 2}, {3, 4}}},              // a last lone number is ignored
        {"1 2 x 4 5 6", {{1, 2}, {5, 6}}},                 // a pair with a non-number is skipped
        {"+1.5e1 -2 .5 5.", {{15, -2}, {0.5, 5}}},
        {"1 Infinity 2 NaN 3 4 1e999 5", {{3, 4}}},  // no non-finite numbers
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(PatternLibraryService::ReadPointList(c.text), c.points) << c.text;
}

// Numbers before the first command are ignored, and a repeated number after H or V makes a further
// step: "H5 7" gives (5,0) and (7,0). Two relative steps of 1e308 add up to 2e308, above the
// double limit of about 1.8e308; the whole outline is then given up, even if an absolute command
// follows.
TEST(PatternOutline, PathData) {
    using P = OutlinePoints;
    struct Case {
        std::string d;
        P points;
    } cases[] = {
        {"M0 0 L10 0 L10 10 L0 10 Z", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"M 1 1 2 2 3 3", {{1, 1}, {2, 2}, {3, 3}}},                 // pairs after M add points like L
        {"m1 1 l1 0 0 1", {{1, 1}, {2, 1}, {2, 2}}},
        {"M0 0 H5 7 V3 h-1 v-1", {{0, 0}, {5, 0}, {7, 0}, {7, 3}, {6, 3}, {6, 2}}},
        {"M0 0 C1 1 2 2 3 3 L4 0 Q9 9 9 9 L0 4 A1 1 0 0 1 9 9 z", {{0, 0}, {4, 0}, {0, 4}}},  // curves add nothing
        {"M0 0 M5 5 L6 6", {{0, 0}, {5, 5}, {6, 6}}},                // one outline across moves
        {"1e2 3 M1e1 2 L-1E-1,4", {{10, 2}, {-0.1, 4}}},             // exponents are no commands
        // Relative steps that add up past the double range leave no outline.
        {"m1e308 0 l1e308 0 l0 1 l0 1", {}},
        {"M0 0 h1e308 h1e308 v1", {}},
        {"M0 0 v-1.7e308 v-1.7e308 L1 1", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(PatternLibraryService::ReadPathData(c.d), c.points) << c.d;
}

TEST(PatternOutline, FirstUsableElement) {
    using S = PatternLibraryService;
    // Element and attribute names are matched without regard to case, and either kind of quote may
    // enclose a value.
    EXPECT_EQ(S::ExtractOutlinePoints(Svg("<g><POLYGON class='a' Points='1 1 2 2 3 1'/></g>")).size(), 3u);
    // The first polygon with points counts, even when a path follows.
    EXPECT_EQ(S::ExtractOutlinePoints(Svg("<polygon points='1 1 2 2'/><path d='M0 0 L1 0 L1 1'/>")).size(), 2u);
    // The id attribute comes first on purpose: a search for d= that ignored where names begin
    // would stop inside it.
    EXPECT_EQ(S::ExtractOutlinePoints(Svg("<path id='p' d='M0 0 L1 0 L1 1'/>")).size(), 3u);
    // A polyline gives no outline, and pathway must not be taken for path just because it starts
    // with the same letters.
    EXPECT_EQ(S::ExtractOutlinePoints(Svg("<polyline points='0 0 1 1 2 0'/><pathway d='M0 0 1 1 2 2'/>")).size(), 0u);
    // The name data-points ends in points but is another attribute, so the four pairs count and
    // not its three. The tag is also left unclosed, which does not stop it from being read.
    EXPECT_EQ(S::ExtractOutlinePoints(Svg("<polygon data-points='1 1 2 2 3 3' points=\"0 0 4 0 4 4 0 4\">")).size(),
              4u);
    EXPECT_EQ(S::ExtractOutlinePoints("<polygon points='1 1 2 2 3 3"), OutlinePoints{});  // unclosed value
    // Markup inside an attribute value of an earlier tag is no tag.
    EXPECT_EQ(S::ExtractOutlinePoints(Svg("<polygon class=\"<polygon points='1 1 2 2 3 3'>\"/>"
                                          "<polygon points='0 0 4 0 4 4 0 4'/>")).size(), 4u);
    EXPECT_EQ(S::ExtractOutlinePoints(Svg("<path class=\"<path d='M0 0 L1 0 L1 1'>\"/><path d='M0 0 1 0 1 1 0 1'/>"))
                  .size(), 4u);
    EXPECT_EQ(S::ExtractOutlinePoints("no markup"), OutlinePoints{});
    // Read as XML: comments and character data hold no shapes, references in
    // values are expanded, and a document type's entities are never expanded.
    EXPECT_EQ(S::ExtractOutlinePoints(Svg("<!-- <polygon points='1 1 2 2 3 1 4 4'/> -->"
                                          "<![CDATA[<polygon points='1 1'/>]]><polygon points='0 0 4 0 4 4'/>")).size(),
              3u);
    // Once expanded, the value is "0 0 4 0 4,4 &": three pairs and a lone last token, which is
    // ignored.
    EXPECT_EQ(S::ExtractOutlinePoints(Svg("<polygon points='0&#32;0 4&#x20;0 4,4 &amp;'/>")),
              (OutlinePoints{{0, 0}, {4, 0}, {4, 4}}));
    std::string bomb = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'x y '>";
    // Each of the ten entities from b to k repeats the one before it four times, so expanding k
    // once would give 4^10, about a million, copies of a.
    for (char c = 'b'; c <= 'k'; ++c)
        bomb += std::string("<!ENTITY ") + c + " '&" + static_cast<char>(c - 1) + ";&" + static_cast<char>(c - 1) +
                ";&" + static_cast<char>(c - 1) + ";&" + static_cast<char>(c - 1) + ";'>";
    bomb += "]>" + Svg("<polygon points='&k; &k; 0 0 1 0 1 1'/>");  // left as text
    // The two unexpanded references form one pair of non-numbers, which is skipped, and three real
    // points remain.
    EXPECT_EQ(S::ExtractOutlinePoints(bomb).size(), 3u);
    EXPECT_EQ(S::ExtractOutlinePoints(Svg("<path d='M0 0 l1e308 0 l1e308 0 l0 1'/>")), OutlinePoints{});
}

// Both axes are divided by half the longer side, which keeps the proportions. For the 200 by 100
// box the centre is (100, 50) and the divisor 100, so (0,0) becomes (-1, 0.5). On the vertical
// line the centre is 5 and the divisor 5, so y = 4 becomes 0.2.
TEST(PatternOutline, UnitBox) {
    using S = PatternLibraryService;
    using P = OutlinePoints;
    // 200 wide, 100 high: 2 by 1, centred, y turned up, order and closing point kept.
    EXPECT_EQ(S::NormaliseToUnitBox({{0, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 0}}),
              (P{{-1, 0.5}, {1, 0.5}, {1, -0.5}, {-1, -0.5}, {-1, 0.5}}));
    // All on one vertical line: x is 0 and y spans -1..1.
    EXPECT_EQ(S::NormaliseToUnitBox({{5, 0}, {5, 10}, {5, 4}}), (P{{0, 1}, {0, -1}, {0, 0.2}}));
    EXPECT_TRUE(S::NormaliseToUnitBox({}).empty());
    // A small outline far from the origin fills the box exactly and stays in it.
    const P far = S::NormaliseToUnitBox({{1e9, 1e9}, {1e9 + 3e-6, 1e9}, {1e9 + 3e-6, 1e9 + 1e-6}, {1e9 + 1e-6, 1e9}});
    double lo = 0, hi = 0;
    // Doubles near 1e9 lie about 1.2e-7 apart, so the 3e-6 width is some 25 steps. A centre
    // rounded to the nearest double would be off by a noticeable part of the width and could push
    // a point past 1.
    for (auto [x, y] : far) {
        EXPECT_LE(std::fabs(x), 1.0);
        EXPECT_LE(std::fabs(y), 1.0);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 1);
    // Extremes of the double range still fill the box instead of collapsing to a point.
    const P extreme = S::NormaliseToUnitBox({{-1.7e308, 0}, {1.7e308, 1}, {0, -1.7e308}});
    // The width, 3.4e308, is more than a double can hold, so a plain subtraction would be
    // infinite. The height is half the width, which puts y at -0.5 and 0.5; the 1 in the second
    // point vanishes beside 1.7e308.
    const P expected = {{-1, -0.5}, {1, -0.5}, {0, 0.5}};
    ASSERT_EQ(extreme.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(extreme[i].first, expected[i].first, 1e-12) << i;
        EXPECT_NEAR(extreme[i].second, expected[i].second, 1e-12) << i;
    }
}

// A run of characters other than letters and digits becomes one hyphen, and hyphens at either end
// are removed. The space and the two bytes of the umlaut therefore give a single hyphen. The name
// with a zero byte is built with its length, as it would otherwise end after the a.
TEST(PatternSlug, Slugs) {
    struct Case {
        std::string name, slug;
    } cases[] = {
        {"  My Star  ", "my-star"},
        {"Fleur-de-Lis!", "fleur-de-lis"},
        {"../../etc/passwd", "etc-passwd"},
        {"C:\\Windows\\System32", "c-windows-system32"},
        {"Blume \xC3\xBC" "ber", "blume-ber"},
        {"***", ""},
        {"   ", ""},
        {"", ""},
        {std::string("a\0b", 3), "a-b"},
    };
    for (const auto& c : cases) EXPECT_EQ(PatternLibraryService::MakeSlug(c.name), c.slug) << c.name;
    // The space turns into a hyphen at position 64, and the cut must not leave it at the end, so
    // 63 letters remain.
    std::string longSlug = PatternLibraryService::MakeSlug(std::string(63, 'a') + " b" + std::string(50, 'c'));
    EXPECT_EQ(longSlug, std::string(63, 'a'));  // cut, no trailing hyphen
}

TEST_F(PatternLibraryTest, ImportListFindDelete) {
    int changes = 0;
    // The callback refers to a local variable while the service belongs to the fixture, so no
    // change may be raised after the test body ends.
    patterns.SubscribeChanged([&] { ++changes; });
    // Listing a folder that does not exist gives an empty list and does not create the folder.
    EXPECT_TRUE(patterns.All().empty());
    EXPECT_FALSE(fs::exists(Folder()));

    std::string error;
    auto star = patterns.Import("  Zebra Star ", Triangle, error);
    ASSERT_TRUE(star) << error;
    EXPECT_EQ(star->Id, "zebra-star");
    EXPECT_EQ(star->DisplayName, "Zebra Star");
    EXPECT_EQ(fs::path(star->SourcePath), Folder() / "zebra-star.svg");
    EXPECT_EQ(ReadAll(star->SourcePath), Triangle);  // the text as imported
    ASSERT_EQ(star->Polygon.size(), 3u);

    // The name differs in case but has the same slug. The first pattern keeps its file, and the
    // suffixes start at 2.
    auto again = patterns.Import("Zebra star", Triangle, error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Id, "zebra-star-2");
    // A name without a usable character falls back to "pattern" for both the id and the display
    // name.
    auto plain = patterns.Import("", Triangle, error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Id, "pattern");
    EXPECT_EQ(plain->DisplayName, "pattern");
    auto apple = patterns.Import("apple", Triangle, error);
    ASSERT_TRUE(apple);
    EXPECT_EQ(changes, 4);

    // Sorted by display name, case ignored.
    std::vector<std::string> names;
    for (const auto& p : patterns.All()) names.push_back(p.DisplayName);
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "pattern", "Zebra Star", "Zebra star"}));

    ASSERT_NE(patterns.FindById("ZEBRA-STAR"), nullptr);
    EXPECT_EQ(patterns.FindById("ZEBRA-STAR")->Id, "zebra-star");
    EXPECT_EQ(patterns.FindById("nope"), nullptr);

    EXPECT_TRUE(patterns.Delete("Zebra-Star"));
    EXPECT_FALSE(fs::exists(Folder() / "zebra-star.svg"));
    EXPECT_FALSE(patterns.Delete("zebra-star"));
    // One more than before: the successful delete is announced, the one that found nothing is not.
    EXPECT_EQ(changes, 5);

    // A file removed behind the library's back still leaves the list.
    fs::remove(Folder() / "apple.svg");
    EXPECT_TRUE(patterns.Delete("apple"));
    EXPECT_EQ(patterns.All().size(), 2u);

    // A new service reads the folder: display names are the stems now.
    PatternLibraryService fresh(settings);
    names.clear();
    for (const auto& p : fresh.All()) names.push_back(p.DisplayName);
    // The files hold just the imported SVG text, so the names typed at import do not survive:
    // "Zebra star" is now listed as "zebra-star-2".
    EXPECT_EQ(names, (std::vector<std::string>{"pattern", "zebra-star-2"}));
}

TEST_F(PatternLibraryTest, RefusedImportsLeaveNoFile) {
    std::string error;
    EXPECT_FALSE(patterns.Import("two points", Svg("<polygon points='0 0 1 1'/>"), error));
    EXPECT_EQ(error, PatternLibraryService::NoOutlineError);
    EXPECT_FALSE(fs::exists(Folder() / "two-points.svg"));
    // The first polygon decides, even with a usable path after it.
    EXPECT_FALSE(patterns.Import("x", Svg("<polygon points='0 0 1 1'/><path d='M0 0 L1 0 L1 1'/>"), error));
    EXPECT_FALSE(patterns.Import("big", std::string(PatternLibraryService::MaxSvgBytes + 1, ' '), error));
    EXPECT_EQ(error, PatternLibraryService::TooLargeError);
    EXPECT_TRUE(patterns.All().empty());
    std::error_code ec;
    // The folder may be missing or empty, depending on how far the import got. On a missing folder
    // is_empty sets ec and returns false, and the second half then decides.
    EXPECT_TRUE(fs::is_empty(Folder(), ec) || !fs::exists(Folder()));
}

TEST_F(PatternLibraryTest, NoFreeName) {
    fs::create_directories(Folder());
    WriteAll(Folder() / "dot.svg", Triangle);
    // The numbered files hold no SVG at all. A stem counts as taken because a file of that name
    // exists, not because a pattern was loaded from it.
    for (int n = 2; n <= PatternLibraryService::LastStemNumber; ++n)
        WriteAll(Folder() / ("dot-" + std::to_string(n) + ".svg"), "x");
    std::string error;
    EXPECT_FALSE(patterns.Import("Dot", Triangle, error));
    EXPECT_EQ(error, PatternLibraryService::NoFreeNameError);
}

// Import has to succeed for these names, with the path parts flattened by the slug, rather than
// refuse them.
TEST_F(PatternLibraryTest, HostileNamesStayInTheFolder) {
    std::string error;
    for (std::string name : {"../../outside", "/etc/passwd", "..", "a/../../b", "con:evil", "\\..\\..\\x"}) {
        auto p = patterns.Import(name, Triangle, error);
        ASSERT_TRUE(p) << name << ": " << error;
        EXPECT_EQ(fs::path(p->SourcePath).parent_path(), Folder()) << name;
        // With no dots, slashes, backslashes or colons in it, an id cannot lead out of the folder
        // when it is used as a file name.
        for (char c : p->Id) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') << p->Id;
    }
    EXPECT_FALSE(fs::exists(home / "outside.svg"));
    // Ids that look like paths delete nothing outside.
    WriteAll(home / "keep.svg", Triangle);
    EXPECT_FALSE(patterns.Delete("../../keep"));
    EXPECT_TRUE(fs::exists(home / "keep.svg"));
    // The library folder follows the setting; a relative setting falls back to the default.
    settings.SetStoredLibraryFolder("relative");
    EXPECT_EQ(patterns.PatternsFolderPath(),
              (fs::path(LibrarySettings::DefaultLibraryFolderPath()) / "Patterns").lexically_normal());
}

// Two services work out the same folder from one setting, and they have to agree on empty,
// relative and malformed values too. PatternsFolderPath returns a normalised path, so the other
// side is normalised before comparing.
TEST_F(PatternLibraryTest, PatternsFolderLiesInTheModelLibraryFolder) {
    LibraryService models(settings);
    for (const std::string& stored : {std::string(""), std::string("relative"), std::string("a\0b", 3),
                                      (home / "Shelf").string(), (home / "Shelf" / ".." / "Other").string()}) {
        settings.SetStoredLibraryFolder(stored);
        EXPECT_EQ(patterns.PatternsFolderPath(), (models.FolderPath() / "Patterns").lexically_normal()) << stored;
    }
}

// The text file and the file in the subfolder are neither loaded nor reported as skipped: just the
// .svg files directly in the folder are considered.
TEST_F(PatternLibraryTest, LoadingSkipsBrokenAndOversizedFiles) {
    fs::create_directories(Folder() / "sub");
    WriteAll(Folder() / "good.svg", Svg("<path d='M0 0 L2 0 L2 1'/>"));
    WriteAll(Folder() / "empty.svg", "");
    WriteAll(Folder() / "noshape.svg", Svg("<circle r='3'/>"));
    WriteAll(Folder() / "notes.txt", Triangle);
    WriteAll(Folder() / "sub" / "inner.svg", Triangle);
    std::ofstream(Folder() / "huge.svg").close();
    // Growing an empty file sets its size to one byte past the limit without having to write the
    // content.
    fs::resize_file(Folder() / "huge.svg", PatternLibraryService::MaxSvgBytes + 1);

    ASSERT_EQ(patterns.All().size(), 1u);
    const UserPattern& good = patterns.All()[0];
    EXPECT_EQ(good.Id, "good");
    // The points (0,0), (2,0), (2,1) have the centre (1, 0.5) and half the longer side is 1, so
    // (0,0) becomes (-1, 0.5).
    EXPECT_EQ(good.Polygon, (OutlinePoints{{-1, 0.5}, {1, 0.5}, {1, -0.5}}));
    std::set<std::string> skipped;
    // Collected into a set because a directory listing comes in no fixed order.
    for (const auto& s : patterns.Skipped()) skipped.insert(s.FileName);
    EXPECT_EQ(skipped, (std::set<std::string>{"empty.svg", "noshape.svg", "huge.svg"}));
}

TEST_F(PatternLibraryTest, AMovedLibraryFolderIsReadAgain) {
    // Saved before the setting changes, because Folder() gives the new place from then on.
    const fs::path first = Folder();
    fs::create_directories(first);
    WriteAll(first / "old.svg", Triangle);
    ASSERT_EQ(patterns.All().size(), 1u);

    const fs::path shelf = home / "Shelf";
    fs::create_directories(shelf / "Patterns");
    WriteAll(shelf / "Patterns" / "new.svg", Triangle);
    WriteAll(shelf / "Patterns" / "broken.svg", "");
    settings.SetStoredLibraryFolder(shelf.string());
    // Nothing tells the service about the move; this call itself notices that the folder differs
    // from the one it read.
    ASSERT_EQ(patterns.All().size(), 1u);
    EXPECT_EQ(patterns.All()[0].Id, "new");
    EXPECT_EQ(patterns.FindById("old"), nullptr);
    ASSERT_EQ(patterns.Skipped().size(), 1u);  // only the new folder's files
    EXPECT_EQ(patterns.Skipped()[0].FileName, "broken.svg");

    // The same folder is not read again: a file added behind the service's back waits for a move.
    WriteAll(shelf / "Patterns" / "later.svg", Triangle);
    EXPECT_EQ(patterns.All().size(), 1u);
    // An empty setting means the default folder again, which is another move and so causes another
    // read.
    settings.SetStoredLibraryFolder("");
    ASSERT_EQ(patterns.All().size(), 1u);
    EXPECT_EQ(patterns.All()[0].Id, "old");
}
