/*
 * Turns graph nodes and the view's pan and zoom into coordinates and SVG text. Socket positions
 * start from a node's stored corner and its registered type, and can serve as the ends that the
 * wire path joins. The view keeps pan and zoom together, so a wheel step changes both at once,
 * while the text builders only format the numbers they are given.
 */
#include "editors/GraphCanvas.h"

#include "model/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Components::GraphCanvas {

namespace {
// An infinity or NaN is written as 0, so neither can get into a path or transform.
std::string Num(double v) { return std::isfinite(v) ? FormatShortest(v) : std::string("0"); }

// An unknown socket name gives index 0, so its wire ends at the first socket's height.
int SocketIndex(const Services::NodeTypeDef& def, std::string_view socket) {
    const auto& list = def.InputSockets;
    auto it = std::find(list.begin(), list.end(), socket);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}
}  // namespace

int CardHeight(const Services::NodeTypeDef* def) {
    const int k = def ? static_cast<int>(def->InputSockets.size()) : 1;
    // With two inputs this is 44 + 52 + 10 = 106. With one input, none or no known type the sum is
    // 80, and the minimum of 90 wins.
    return std::max(MinCardHeight, 44 + SocketPitch * std::max(1, k) + 10);
}

Point OutputSocketPos(const Services::EditorNode& node) {
    const auto* def = Services::NodeTypeRegistry::Get(node.TypeKey);
    return {node.X + CardWidth, node.Y + CardHeight(def) / 2};
}

Point InputSocketPos(const Services::EditorNode& node, std::string_view socket) {
    const auto* def = Services::NodeTypeRegistry::Get(node.TypeKey);
    return {node.X, node.Y + InputSocketY(def ? SocketIndex(*def, socket) : 0)};
}

std::string WirePath(double x1, double y1, double x2, double y2) {
    const double d = std::max(40.0, std::fabs(x2 - x1) * 0.5);
    std::string s = "M" + Num(x1) + "," + Num(y1) + " C" + Num(x1 + d) + "," + Num(y1) + " " + Num(x2 - d) + "," +
                    Num(y2) + " " + Num(x2) + "," + Num(y2);
    return s;
}

std::string CanvasTransform(double panX, double panY, double zoom) {
    return "translate(" + Num(panX) + "," + Num(panY) + ") scale(" + Num(zoom) + ")";
}

std::string Translate(double x, double y) { return "translate(" + Num(x) + "," + Num(y) + ")"; }

double ClampZoom(double z) {
    if (!std::isfinite(z)) return 1.0;
    return std::clamp(z, MinZoom, MaxZoom);
}

bool View::WheelZoom(double deltaY, Point p) {
    const double old = Zoom;
    const double factor = deltaY < 0 ? WheelFactor : 1.0 / WheelFactor;
    const double next = ClampZoom(old * factor);
    if (std::fabs(next - old) < 0.0001) return false;
    // The canvas point must be taken while Zoom and the pan still hold their old values; the new
    // pan then puts that same point back under p.
    const Point c = ToCanvas(p.first, p.second);
    PanX = p.first - c.first * next;
    PanY = p.second - c.second * next;
    Zoom = next;
    return true;
}

Point CascadePosition(Point centre, std::size_t existingNodes) {
    // The steps wrap after eight nodes: with 9 already there the step is 1, a shift of 20 across
    // and 16 down.
    const double step = static_cast<double>(existingNodes % CascadeLength);
    return {centre.first - CardWidth / 2.0 + step * CascadeStepX, centre.second - 45 + step * CascadeStepY};
}

}  // namespace Kelmora::Components::GraphCanvas
