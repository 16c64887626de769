/*
 * Pins down how STL meshes are read and written and how numbers are parsed from text, on data
 * built in memory rather than files on disk. The reading tests pass crafted binary or text to the
 * format decision and the parsers. The writing tests look at the built bytes by fixed offset, and
 * a round trip feeds them back through the reader. Multi-byte fields are copied in the host's byte
 * order, so the host must be little-endian to match the STL layout.
 */
#include "files/InvariantNumbers.h"
#include "files/StlFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Kelmora;
using namespace Kelmora::Services;

namespace {

// The span borrows the string, so the string must outlive its use; a temporary argument lasts just
// until the end of the full expression, long enough for a parse call.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The caller must know that off + 4 lies within the buffer, which is why the tests assert the size
// first. Copying avoids any alignment need.
uint32_t U32At(const std::vector<uint8_t>& b, size_t off) {
    uint32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}
float F32At(const std::vector<uint8_t>& b, size_t off) { return std::bit_cast<float>(U32At(b, off)); }

// A binary STL with the given header start, count field and triangles.
std::string BinaryStl(const std::string& headerStart, uint32_t count, const std::vector<std::array<float, 9>>& tris) {
    // The header is padded with zeros to 80 bytes, which puts the count at offset 80 and the first
    // record at 84. A record takes 12 + 36 + 2 = 50 bytes.
    std::string s(80, '\0');
    std::memcpy(s.data(), headerStart.data(), std::min<size_t>(80, headerStart.size()));
    // The count is written as given and not taken from tris, so a test can claim more triangles
    // than it supplies.
    s.append(reinterpret_cast<const char*>(&count), 4);
    for (const auto& t : tris) {
        float normal[3] = {0, 0, 1};
        s.append(reinterpret_cast<const char*>(normal), 12);
        s.append(reinterpret_cast<const char*>(t.data()), 36);
        s.append(2, '\0');
    }
    return s;
}

}  // namespace

TEST(StlFormat, DecidesAsciiOrBinaryBySizeFirst) {
    struct Case { const char* what; std::string data; bool ascii; };
    std::string solid100 = "SOLID x" + std::string(93, ' ');  // count field reads as blanks, 84 != 100
    // With the count zeroed, a binary file would be 84 bytes long. This one has 100, so the size
    // does not settle it and the keyword decides.
    std::memset(solid100.data() + 80, 0, 4);
    const Case cases[] = {
        {"short text", "solid a\nendsolid a\n", true},
        {"100 bytes, count 0, keyword in capitals", solid100, true},
        {"84 bytes, count 0", BinaryStl("", 0, {}), false},
        {"134 bytes, count 1, header starts with solid", BinaryStl("solid fake", 1, {{0, 0, 0, 1, 0, 0, 0, 1, 0}}), false},
        {"longer than its count, no keyword", BinaryStl("binary", 1, {{0, 0, 0, 1, 0, 0, 0, 1, 0}}) + "xx", false},
        {"longer than its count, keyword", BinaryStl("solid", 1, {{0, 0, 0, 1, 0, 0, 0, 1, 0}}) + "xx", true},
    };
    // A size of exactly 84 + 50 * count means binary even when the header starts with solid, as in
    // the 134-byte case. Two extra bytes break that match, and then the keyword picks the format.
    for (const auto& c : cases) EXPECT_EQ(StlFile::LooksLikeAsciiStl(Bytes(c.data)), c.ascii) << c.what;
}

TEST(StlBinaryRead, ReadsTrianglesAndDropsNonFinite) {
    const float nan = std::nanf("");
    std::string data = BinaryStl("h", 3,
                                 {{0, 0, 0, 1, 0, 0, 0, 1, 0},
                                  {nan, 0, 0, 1, 0, 0, 0, 1, 0},
                                  {0.1f, 2, 3, 4, 5, 6, 7, 8, 9}});
    MeshReadResult r = StlFile::ParseStl(Bytes(data));
    ASSERT_TRUE(r.Ok()) << r.Message();
    ASSERT_EQ(r->Positions.size(), 18u);
    // Indices run on without a gap after the dropped triangle, because kept triangles are numbered
    // by output position and not by record number.
    EXPECT_EQ(r->Indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    // Position 9 is the first coordinate of the third record, which follows the first directly.
    // The expected value is the float 0.1f widened, which differs from the double 0.1.
    EXPECT_EQ(r->Positions[9], static_cast<double>(0.1f));  // widened exactly
    EXPECT_EQ(r->Positions[17], 9.0);

    MeshReadResult empty = StlFile::ParseStl(Bytes(BinaryStl("", 0, {})));
    ASSERT_TRUE(empty.Ok());
    EXPECT_TRUE(empty->Positions.empty());
    EXPECT_TRUE(empty->Indices.empty());
}

TEST(StlBinaryRead, RefusesTruncatedAndLyingFiles) {
    struct Case { const char* what; std::string data; std::string_view message; };
    // In 32-bit arithmetic the needed size, 84 + 50 * (2^32 - 1), would wrap to 34, and these 134
    // bytes would seem enough.
    std::string lying = BinaryStl("x", 0xFFFFFFFFu, {{0, 0, 0, 1, 0, 0, 0, 1, 0}});  // 84 + 50 * 2^32 overflows 32 bits
    const Case cases[] = {
        {"count 2, one record", BinaryStl("x", 2, {{0, 0, 0, 1, 0, 0, 0, 1, 0}}), StlFile::TruncatedMessage},
        {"count 2^32-1", lying, StlFile::TruncatedMessage},
        {"under 84 bytes", std::string(83, 'b'), StlFile::TooShortMessage},
    };
    for (const auto& c : cases) {
        // Calls the binary parser directly, so the format decision has no say in which error comes
        // back.
        MeshReadResult r = StlFile::ParseBinaryStl(Bytes(c.data));
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_EQ(r.Message(), c.message) << c.what;
        EXPECT_TRUE(r.Is(ErrorKind::InvalidData)) << c.what;
    }
    // Through the format decision: a lying binary file is binary and fails the same way.
    MeshReadResult viaParse = StlFile::ParseStl(Bytes(lying));
    EXPECT_FALSE(viaParse.Ok());
    EXPECT_EQ(viaParse.Message(), StlFile::TruncatedMessage);
}

TEST(StlBinaryRead, StopsAtTheCallersCap) {
    std::vector<std::array<float, 9>> tris(5, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    std::string data = BinaryStl("x", 5, tris);
    EXPECT_TRUE(StlFile::ParseStl(Bytes(data), 5).Ok());
    // The cap is inclusive: five triangles pass a cap of 5, while a cap of 4 gives an error and
    // not a shortened mesh.
    MeshReadResult capped = StlFile::ParseStl(Bytes(data), 4);
    EXPECT_FALSE(capped.Ok());
    EXPECT_TRUE(capped.Is(ErrorKind::TooLarge));
    // Non-finite triangles do not count against the cap.
    tris[0][0] = std::numeric_limits<float>::infinity();
    // The count field still says 5 but four triangles remain after the drop, so the cap has to be
    // compared with kept triangles and not with the count.
    EXPECT_TRUE(StlFile::ParseStl(Bytes(BinaryStl("x", 5, tris)), 4).Ok());
}

TEST(StlAsciiRead, ReadsVertexLinesOnly) {
    const std::string text =
        "solid test\n"
        "  facet normal 0 0 1\n"
        "    outer loop\n"
        "\tVERTEX 1 2 3\r\n"
        "      vertex 4 5\n"                // two numbers: skipped, counter does not move
        "      Vertex +4.5 -5 6e0 extra\n"
        "      vertex 1.5e2 0 0\r\n"
        "    endloop\n"
        "  endfacet\n"
        "vertex 1 1 1\nvertex 2 2 2\nvertex x 3 3\nvertex 3 3 3\n"
        "vertex 9 9 9\n"                    // seventh corner: dropped at the end
        "endsolid test\n";
    MeshReadResult r = StlFile::ParseStl(Bytes(text));
    ASSERT_TRUE(r.Ok());
    // Corners are grouped in threes in the order of the valid vertex lines, whatever facet or loop
    // surrounds them. The skipped lines take no place, so 1 2 3, 4.5 -5 6 and 150 0 0 form the
    // first triangle, and the three bare corners 1, 2 and 3 the second.
    const std::vector<double> expected = {1, 2, 3, 4.5, -5, 6, 150, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    EXPECT_EQ(r->Positions, expected);
    EXPECT_EQ(r->Indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(StlAsciiRead, DropsNonFiniteTrianglesAndHonoursCap) {
    // NaN and the overflowing 1e400 still count as corners, so the first three lines are dropped
    // as one triangle. If those two lines were skipped instead, 1 2 3 would be joined with the
    // next two corners and shift the grouping.
    const std::string text = "vertex 1 2 3\nvertex NaN 0 0\nvertex 0 0 1e400\n"
                             "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";
    MeshReadResult r = StlFile::ParseAsciiStl(text);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r->Positions, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(r->Indices, (std::vector<uint32_t>{0, 1, 2}));
    // One kept triangle is already over a cap of 0, whereas text without vertices succeeds with
    // nothing to cap.
    EXPECT_TRUE(StlFile::ParseAsciiStl(text, 0).Is(ErrorKind::TooLarge));
    EXPECT_TRUE(StlFile::ParseAsciiStl("no vertices here\n").Ok());
}

TEST(StlWrite, SingleTriangleWorkedExample) {
    const std::vector<double> pos = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    BytesResult r = StlFile::BuildStlBinary(pos, {0, 1, 2}, "v");
    ASSERT_TRUE(r.Ok()) << r.Message();
    const auto& b = *r;
    ASSERT_EQ(b.size(), 134u);
    const std::string header(reinterpret_cast<const char*>(b.data()), 80);
    EXPECT_EQ(header.substr(0, StlFile::HeaderPrefix.size() + 1), std::string(StlFile::HeaderPrefix) + "v");
    EXPECT_EQ(header.find_first_not_of('\0', StlFile::HeaderPrefix.size() + 1), std::string::npos);
    EXPECT_EQ(U32At(b, 80), 1u);
    // Normal (0, -1, 0).
    EXPECT_EQ(F32At(b, 84), 0.0f);
    // The normal belongs to the turned triangle: its edges (1,0,0) and (0,0,1) have the cross
    // product (0,-1,0).
    EXPECT_EQ(F32At(b, 88), -1.0f);
    EXPECT_EQ(F32At(b, 92), 0.0f);
    // Turned vertices (0,-0,0), (1,-0,0), (0,-0,1), the negative zero written as 0:
    // readers that match corners by their bytes would split points on the axis.
    const float expected[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        // Vertices start at 96, after the 84 bytes of header and count and the 12-byte normal.
        float f = F32At(b, 96 + 4 * i);
        EXPECT_EQ(f, expected[i]) << i;
        // Comparing with == treats -0 and 0 as equal, so the sign bit needs its own check.
        EXPECT_EQ(std::signbit(f), std::signbit(expected[i])) << i;
    }
    EXPECT_EQ(b[132], 0);
    EXPECT_EQ(b[133], 0);
}

TEST(StlWrite, LayoutHeaderAndRoundTrip) {
    // Two triangles sharing vertices; a trailing index is ignored.
    const std::vector<double> pos = {0, 0, 0, 10, 0, 0, 10, 5, 0, 0, 5, 2.5};
    BytesResult r = StlFile::BuildStlBinary(pos, {0, 1, 2, 0, 2, 3, 1}, std::string(200, 'n') + "\xC3\xA9");
    ASSERT_TRUE(r.Ok());
    ASSERT_EQ(r->size(), 84u + 50u * 2u);
    EXPECT_EQ(U32At(*r, 80), 2u);
    // Offset 79 is the last header byte; the count right behind it, checked above, shows that the
    // name did not run over it.
    EXPECT_EQ((*r)[79], 'n');  // a long name fills the 80 header bytes and no more
    // Reading it back gives the turned coordinates (x, -z, y).
    MeshReadResult back = StlFile::ParseStl(*r);
    ASSERT_TRUE(back.Ok());
    ASSERT_EQ(back->Positions.size(), 18u);
    // Positions 15 to 17 are the last corner of the second triangle, index 3: (0, 5, 2.5) turned
    // to (0, -2.5, 5). Shared vertices come back as separate points, hence 18 values.
    EXPECT_EQ(back->Positions[15], 0.0);
    EXPECT_EQ(back->Positions[16], -2.5);
    EXPECT_EQ(back->Positions[17], 5.0);
    // Non-ASCII name characters become one byte each.
    BytesResult named = StlFile::BuildStlBinary(pos, {0, 1, 2}, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(named->data()) + StlFile::HeaderPrefix.size(), 3), "?t?");
}

TEST(StlWrite, RefusesBrokenMeshes) {
    // The indices are all valid here, so the four coordinates alone cause the refusal.
    BytesResult notTriples = StlFile::BuildStlBinary({0, 0, 0, 1}, {0, 0, 0}, "x");
    EXPECT_FALSE(notTriples.Ok());
    EXPECT_EQ(notTriples.Message(), StlFile::NotTriplesMessage);
    // Six coordinates make two points, so index 2 is the first one out of range.
    BytesResult badIndex = StlFile::BuildStlBinary({0, 0, 0, 1, 0, 0}, {0, 1, 2}, "x");
    EXPECT_FALSE(badIndex.Ok());
    EXPECT_TRUE(badIndex.Is(ErrorKind::InvalidData));
    EXPECT_FALSE(badIndex.Message().empty());
}

TEST(StlWrite, RotateForExport) {
    const std::vector<double> in = {1, 2, 3};
    EXPECT_EQ(StlFile::RotateForExport(in), (std::vector<double>{1, -3, 2}));
    EXPECT_EQ(in, (std::vector<double>{1, 2, 3}));
    std::vector<double> back = StlFile::RotateForExport({1, 2, 3, -4, 5, -6});
    // This turn works in place and maps (x, y, z) to (x, z, -y), so (1, -3, 2) becomes (1, 2, 3)
    // again.
    StlFile::TurnToYUp(back);
    EXPECT_EQ(back, (std::vector<double>{1, 2, 3, -4, 5, -6})) << "turning up undoes the export's turn";
}

TEST(InvariantNumbers, ParseTable) {
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {
        {"1.5", true, 1.5}, {" -2 ", true, -2}, {"+3e2", true, 300}, {".5", true, 0.5}, {"5.", true, 5},
        {"1,5", false, 0}, {"0x10", false, 0}, {"1e", false, 0}, {"--1", false, 0}, {"", false, 0},
        {"inf", false, 0}, {"1e-400", true, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1, a value no row expects, exposes a parser that reports success without
        // storing a result.
        double v = -1;
        EXPECT_EQ(ParseInvariantDouble(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
    double v = 0;
    EXPECT_TRUE(ParseInvariantDouble("Infinity", v));
    EXPECT_TRUE(std::isinf(v));
    // Overflow succeeds with infinity here, just as 1e-400 succeeds with 0; callers that need a
    // finite value must check for it or use ParseFiniteInvariant.
    EXPECT_TRUE(ParseInvariantDouble("1e400", v));
    EXPECT_TRUE(std::isinf(v));
}

TEST(InvariantNumbers, PlainFastPathTakesOnlyWhatWritersProduce) {
    struct Case { const char* text; bool ok; double value; };
    // Stricter than ParseInvariantDouble: a leading plus, surrounding blanks and overflow are
    // refused, so a false result does not mean the text is no number.
    const Case cases[] = {
        {"1.5", true, 1.5}, {"-2e3", true, -2000}, {".25", true, 0.25}, {"-0", true, -0.0},
        {"+1", false, 0}, {" 1", false, 0}, {"1 ", false, 0}, {"inf", false, 0}, {"nan", false, 0},
        {"1e400", false, 0}, {"", false, 0}, {"-", false, 0},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(ParsePlainDouble(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
}

TEST(InvariantNumbers, FiniteAndInt32Table) {
    struct Case { const char* text; bool ok; double value; };
    // Surrounding whitespace is trimmed, including vertical tab and form feed. Overflow is refused
    // but underflow to 0 is accepted.
    const Case doubles[] = {
        {" \t1.5\r\n", true, 1.5}, {"\v-2e1\f", true, -20}, {"+.5", true, 0.5}, {"1e-400", true, 0},
        {"1e400", false, 0}, {"Infinity", false, 0}, {"NaN", false, 0}, {"1,5", false, 0}, {" ", false, 0},
    };
    for (const auto& c : doubles) {
        double v = -1;
        EXPECT_EQ(ParseFiniteInvariant(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
    struct IntCase { const char* text; bool ok; int32_t value; };
    // Both ends of the range parse, and 2147483648, one past the top, is refused instead of
    // wrapping to a negative number.
    const IntCase ints[] = {
        {"\t42\n", true, 42}, {"-2147483648", true, INT32_MIN}, {"+2147483647", true, INT32_MAX},
        {"2147483648", false, 0}, {"1.0", false, 0}, {"", false, 0}, {"- 1", false, 0},
    };
    for (const auto& c : ints) {
        int32_t v = -1;
        EXPECT_EQ(ParseInvariantInt32(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
}
