/*
 * Pins what the OBJ reader accepts and what the OBJ writer produces, mostly by exact comparison.
 * Reader tests turn short texts into flat lists, three coordinates to a vertex and three indices
 * to a triangle. Writer tests compare the built text itself or feed it back through the reader, so
 * the two halves are also checked against each other. The text counts vertices from one and the
 * lists count from zero, so an expected index is one less than the number in the text.
 */
#include "files/ObjFile.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

using namespace Kelmora;
using namespace Kelmora::Services;

namespace {

// The span points into text and copies nothing, so text must outlive the call; a temporary does,
// as it lives to the end of the full expression. The cap counts triangles, not faces.
MeshReadResult Parse(const std::string& text, size_t cap = NoTriangleCap) {
    return ObjFile::ParseObj({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, cap);
}

const std::string FourVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

}  // namespace

// A corner that names no vertex read so far is left out, and the fan is built from the corners
// that remain. In "f 1.5 2 3 4" the first corner is no whole number, so 2 3 4 gives 1, 2, 3; "f 0
// 1 2 3" loses its 0 in the same way. With three vertices read, -3 means 3 - 3 = index 0.
TEST(ObjRead, FaceReferenceRules) {
    struct Case { const char* what; std::string text; std::vector<uint32_t> indices; };
    const Case cases[] = {
        {"quad fans", FourVertices + "f 1 2 3 4\n", {0, 1, 2, 0, 2, 3}},
        {"pentagon fans", FourVertices + "v 0 2 0\nf 1 2 3 4 5\n", {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"negative references", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", {0, 1, 2}},
        {"texture and normal references", FourVertices + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/2/2 3/3/3\nf 1//1 2//1 4//1\n",
         {0, 1, 2, 0, 1, 3}},
        {"out of range corners dropped", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9 3\nf 0 1 2 3\n", {0, 1, 2, 0, 1, 2}},
        {"forward reference dropped", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n", {}},
        {"slash-first token does not parse", FourVertices + "f /1 1 2 3\n", {0, 1, 2}},
        {"too few corners", FourVertices + "f 1 2\n", {}},
        {"tabs, runs of blanks, CR", "v\t0  0   0\r\nv 1\t0 0\r\nv 0 1 0\r\nf\t1  2\t3\r\n", {0, 1, 2}},
        {"whole numbers with zero fraction", FourVertices + "f 1.0 2.00 3\nf 1.5 2 3 4\n", {0, 1, 2, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        MeshReadResult r = Parse(c.text);
        ASSERT_TRUE(r.Ok()) << c.what;
        EXPECT_EQ(r->Indices, c.indices) << c.what;
    }
}

// The currency sign and the 4 after it stand in separate literals because a hex escape takes in
// every hex digit that follows it.
TEST(ObjRead, VertexRecordRules) {
    // Normals, texture coordinates and "v1 ..." add no vertex; a two-coordinate
    // vertex is skipped so later numbers count only accepted vertices.
    const std::string text =
        "# comment\n"
        "o thing\n"
        "vn 0 0 1\n"
        "vt 0.5 0.5\n"
        "v1 2 3\n"
        "v 1 2\n"
        "v 1,5 (2) 3- 1.0\n"   // comma is a thousands separator; parentheses and a trailing sign negate; w ignored
        "v \xC2\xA4" "4 5e1 +6\n"
        "v 7 8 9\n"
        "f 1 2 3\n";
    MeshReadResult r = Parse(text);
    ASSERT_TRUE(r.Ok());
    // "1,5" reads as 15, "(2)" as -2 and "3-" as -3; the currency sign before the 4 is dropped.
    // Had "v 1 2" been given a number, "f 1 2 3" would name other vertices.
    EXPECT_EQ(r->Positions, (std::vector<double>{15, -2, -3, 4, 50, 6, 7, 8, 9}));
    EXPECT_EQ(r->Indices, (std::vector<uint32_t>{0, 1, 2}));
}

// Lines close to the written form but not quite it: the quick reading of
// written lines must hand them on, not misread them.
TEST(ObjRead, NearlyPlainLinesReadLikeAnyOther) {
    struct Case { const char* what; std::string text; std::vector<double> positions; std::vector<uint32_t> indices; };
    const std::vector<double> tri = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::string v3 = "v 1 2 3\nv 4 5 6\nv 7 8 9\n";
    // In "f 1 2 3- 3" the third corner is -3, which with three vertices is index 0. The corners
    // are then 0 1 0 2 and the fan is (0,1,0), (0,0,2): triangles with a repeated corner are kept.
    // 2147483648 is one past the largest 32-bit signed integer, so that corner goes and the other
    // three still form a triangle.
    const Case cases[] = {
        {"fourth coordinate", "v 1 2 3 1\nv 4 5 6 0.5\nv 7 8 9\nf 1 2 3\n", tri, {0, 1, 2}},
        {"trailing blank and CR", "v 1 2 3 \nv 4 5 6\r\nv 7 8 9\t\nf 1 2 3 \n", tri, {0, 1, 2}},
        {"comment after the numbers", "v 1 2 3 # a\nv 4 5 6\nv 7 8 9\nf 1 2 3 # b\n", tri, {0, 1, 2}},
        {"plus sign and bare points", "v +1 2. 3\nv 4 5 6\nv 7 8 .9e1\nf 1 2 3\n", tri, {0, 1, 2}},
        {"no final line feed", v3 + "f 1 2 3", tri, {0, 1, 2}},
        {"ten-digit reference", v3 + "f 0000000001 2 3\n", tri, {0, 1, 2}},
        {"reference past 32 bits skipped", v3 + "f 2147483648 1 2 3\n", tri, {0, 1, 2}},
        {"empty and partial slashes", v3 + "f 1/ 2/5 3//\n", tri, {0, 1, 2}},
        {"minus zero is out of range", v3 + "f -0 1 2 3\n", tri, {0, 1, 2}},
        {"trailing sign: -3, relative", v3 + "f 1 2 3- 3\n", tri, {0, 1, 0, 0, 0, 2}},
        {"keyword alone", v3 + "v\nf\nf 1 2 3\n", tri, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        MeshReadResult r = Parse(c.text);
        ASSERT_TRUE(r.Ok()) << c.what;
        EXPECT_EQ(r->Positions, c.positions) << c.what;
        EXPECT_EQ(r->Indices, c.indices) << c.what;
    }
}

// Unlike a vertex with two coordinates, a non-finite one uses up a number. File numbers 1, 3 and 5
// therefore become indices 0, 1 and 2, and "f 2 4 5" is left with one corner and adds nothing.
TEST(ObjRead, NonFiniteVerticesAreLeftOutButKeepTheirNumber) {
    const std::string text = "v 0 0 0\nv NaN 0 0\nv 1 0 0\nv 0 1e999 0\nv 0 1 0\nf 1 2 3 5\nf 2 4 5\n";
    MeshReadResult r = Parse(text);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r->Positions, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(r->Indices, (std::vector<uint32_t>{0, 1, 2}));  // corners 2 and 4 dropped
    for (double v : r->Positions) EXPECT_TRUE(std::isfinite(v));
}

// A quad is two triangles, so it fills a cap of 2 exactly and passes. The third triangle fails the
// whole read instead of returning a shortened mesh.
TEST(ObjRead, FanStopsAtTheCap) {
    std::string text = FourVertices + "f 1 2 3 4\n";
    EXPECT_TRUE(Parse(text, 2).Ok());
    MeshReadResult capped = Parse(text + "f 1 2 3\n", 2);
    EXPECT_FALSE(capped.Ok());
    EXPECT_TRUE(capped.Is(ErrorKind::TooLarge));
}

// A vertex (x, y, z) is written as x, -z, y. Negating a z of 0 gives -0, which shows up in the
// text as "-0".
TEST(ObjWrite, SingleTriangleWorkedExample) {
    TextResult r = ObjFile::BuildObjAscii({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, "cup");
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(*r, std::string(ObjFile::HeaderPrefix) + "cup\nv 0 -0 0\nv 1 -0 0\nv 0 -0 1\nf 1 2 3\n");
}

TEST(ObjWrite, NumbersRoundTripAndNamesStayOnOneLine) {
    const std::vector<double> pos = {0.1, 1e-7, -123456.789, 1.0 / 3.0, 2e20, 5};
    TextResult r = ObjFile::BuildObjAscii(pos, {0, 1, 1, 7}, "evil\nname\r");
    ASSERT_TRUE(r.Ok());
    // A line break kept in the name would end the header line and leave "name" as a line of its
    // own.
    EXPECT_EQ(r->substr(0, r->find('\n')), std::string(ObjFile::HeaderPrefix) + "evilname");
    // The reader drops commas inside numbers, so a decimal comma would come back as a different
    // value.
    EXPECT_EQ(r->find(','), std::string::npos);
    EXPECT_NE(r->find("f 1 2 2\n"), std::string::npos);  // indices written as given, trailing one ignored
    MeshReadResult back = Parse(*r);
    ASSERT_TRUE(back.Ok());
    // Reading gives the turned frame (x, -z, y) exactly.
    EXPECT_EQ(back->Positions, (std::vector<double>{0.1, 123456.789, 1e-7, 1.0 / 3.0, -5, 2e20}));
    TextResult broken = ObjFile::BuildObjAscii({1, 2}, {}, "x");
    EXPECT_FALSE(broken.Ok());
    EXPECT_TRUE(broken.Is(ErrorKind::InvalidData));
    EXPECT_EQ(broken.Message(), StlFile::NotTriplesMessage);
}

TEST(ObjWrite, CoincidentPositionsAreWrittenOnce) {
    // A square of two triangles whose shared corners are twin vertices (one at -0),
    // and a vertex no triangle uses.
    const std::vector<double> pos = {0, 0, 0, 1, 0, 0, 1, 0, 1,   // 0 1 2
                                     -0.0, 0, 0, 1, 0, 1, 0, 0, 1,  // 3 (= 0) 4 (= 2) 5
                                     9, 9, 9};                      // 6, unused
    // Vertices 0, 1, 2 and 5 are written as numbers 1 to 4. The second triangle 3, 4, 5 then
    // becomes 1 3 4, since -0 equals 0 for welding.
    TextResult r = ObjFile::BuildObjAscii(pos, {0, 1, 2, 3, 4, 5}, "sq");
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(*r, std::string(ObjFile::HeaderPrefix) +
                          "sq\nv 0 -0 0\nv 1 -0 0\nv 1 -1 0\nv 0 -1 0\nf 1 2 3\nf 1 3 4\n");
    // An index naming no vertex: written as given, nothing welded.
    TextResult raw = ObjFile::BuildObjAscii({0, 0, 0, 0, 0, 0}, {0, 1, 5}, "x");
    ASSERT_TRUE(raw.Ok());
    // Vertices 0 and 1 coincide here, yet they keep their own numbers 1 and 2.
    EXPECT_NE(raw->find("f 1 2 6\n"), std::string::npos);
}

TEST(ObjWrite, RepeatedCoordinatesKeepTheirOwnText) {
    // Columns that repeat a value, switch between 0 and -0, and hold the
    // longest texts: every line as the number texts of its own values, welded
    // (all finite) or not (a NaN among them).
    auto text = [](double v) {
        // The longest text among the values, -1.2345678901234567e-300, takes 24 characters, so 32
        // are enough. to_chars adds no terminator, hence the end pointer.
        char b[32];
        return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
    };
    for (const double last : {7.25, std::nan("")}) {
        const double values[] = {0.0, -0.0, 1.5, -1.2345678901234567e-300, 1e21, 123456789.125, 0.1, last};
        std::vector<double> pos;
        std::vector<uint32_t> indices;
        for (uint32_t i = 0; i < 64; ++i) {
            // The first column holds a value for eight rows, the second changes on every row, and
            // i as the third keeps all 64 positions distinct so that welding merges none.
            pos.insert(pos.end(), {values[i / 8], values[i % 8], static_cast<double>(i)});
            indices.push_back(i);
        }
        indices.resize(63);  // the last vertex is written only when nothing is welded
        TextResult r = ObjFile::BuildObjAscii(pos, indices, "cols");
        ASSERT_TRUE(r.Ok());
        std::string expected = std::string(ObjFile::HeaderPrefix) + "cols\n";
        const uint32_t written = std::isnan(last) ? 64 : 63;
        for (uint32_t i = 0; i < written; ++i)
            expected += "v " + text(pos[3 * i]) + " " + text(-pos[3 * i + 2]) + " " + text(pos[3 * i + 1]) + "\n";
        // The two extra characters prove that the faces start right after the last expected
        // vertex, with no further vertex line between.
        EXPECT_EQ(r->substr(0, expected.size() + 2), expected + "f ") << last;
    }
}

// A fraction is accepted when it is all zeros, a value beyond 32 bits is refused instead of
// wrapped, and two signs are refused.
TEST(ObjNumbers, LenientIntegerTable) {
    struct Case { const char* text; bool ok; int32_t value; };
    const Case cases[] = {{"7", true, 7}, {"-1", true, -1}, {"1-", true, -1}, {"(3)", true, -3}, {"2.000", true, 2},
                          {"2.5", false, 0}, {"1,000", true, 1000}, {"x", false, 0}, {"", false, 0},
                          {"3000000000", false, 0}, {"NaN", false, 0}, {"+-1", false, 0}};
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(ParseLenientInt(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
}
