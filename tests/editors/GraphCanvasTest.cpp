// Geometry of the graph editor's canvas: card sizes, socket positions, wire and transform texts.
#include "editors/GraphCanvas.h"
#include "texture_graph/GraphKeys.h"

#include <gtest/gtest.h>

namespace Kelmora::Components::GraphCanvas {
namespace {

Services::EditorNode NodeOf(const char* type, double x, double y) {
    Services::EditorNode n;
    n.TypeKey = type;
    n.X = x;
    n.Y = y;
    return n;
}

TEST(GraphCanvas, CardsAndSocketsFollowTheirInputCount) {
    struct Case {
        const char* type;
        Point out;
        Point inA, inB;
    } cases[] = {
        {"Sine", {290, 65}, {10, 66}, {10, 66}},          // no input: 90 high
        {"Clamp", {290, 65}, {10, 66}, {10, 66}},         // one input
        {"Math", {290, 73}, {10, 66}, {10, 92}},          // two inputs: 106 high
        {"NoSuchType", {290, 65}, {10, 66}, {10, 66}},    // unknown: one socket, output at +45
    };
    for (const auto& c : cases) {
        const auto n = NodeOf(c.type, 10, 20);
        EXPECT_EQ(OutputSocketPos(n), c.out) << c.type;
        EXPECT_EQ(InputSocketPos(n, Services::GraphKeys::SocketA), c.inA) << c.type;
        EXPECT_EQ(InputSocketPos(n, Services::GraphKeys::SocketB), c.inB) << c.type;
    }
    EXPECT_EQ(InputSocketPos(NodeOf("Math", 0, 0), "nope"), (Point{0, 46}));  // not a socket: position 0
}

TEST(GraphCanvas, PathAndTransformTextsAreInvariantAndShortest) {
    EXPECT_EQ(WirePath(0, 0, 100, 50), "M0,0 C50,0 50,50 100,50");
    EXPECT_EQ(WirePath(0, 0, 10, 0), "M0,0 C40,0 -30,0 10,0");  // d never under 40
    EXPECT_EQ(WirePath(0.5, 0, 200.5, -3), "M0.5,0 C100.5,0 100.5,-3 200.5,-3");
    EXPECT_EQ(CanvasTransform(12.5, -3, 1.12), "translate(12.5,-3) scale(1.12)");
}

TEST(GraphCanvas, AddedNodesCascadeInEights) {
    EXPECT_EQ(CascadePosition({400, 300}, 0), (Point{260, 255}));
    EXPECT_EQ(CascadePosition({400, 300}, 7), (Point{400, 367}));
    EXPECT_EQ(CascadePosition({400, 300}, 8), (Point{260, 255}));
}

}  // namespace
}  // namespace Kelmora::Components::GraphCanvas
