#pragma once
// Geometry of the texture graph editor's canvas: node cards and their sockets in canvas units,
// the wire paths, the canvas transform and the zoom steps. Element pixels = pan + zoom x canvas.
#include "texture_graph/EditorGraph.h"
#include "texture_graph/NodeTypeRegistry.h"

#include <string>
#include <string_view>
#include <utility>

namespace Kelmora::Components::GraphCanvas {

using Point = std::pair<double, double>;

inline constexpr int CardWidth = 280;
inline constexpr int HeaderHeight = 32;
inline constexpr int FirstSocketY = 46;  // header band + 14
inline constexpr int SocketPitch = 26;
inline constexpr int InputRadius = 8;
inline constexpr int OutputRadius = 9;
inline constexpr int MinCardHeight = 90;

inline constexpr double MinZoom = 0.25;
inline constexpr double MaxZoom = 4.0;
inline constexpr double WheelFactor = 1.12;
inline constexpr double ButtonFactor = 1.25;
// A press that moved more than this (|dx| + |dy|, element pixels) is a pan, not a click.
inline constexpr double ClickSlop = 3.0;
// Where a new node goes without a known canvas size (element pixels), and its cascade.
inline constexpr double FallbackCentreX = 600, FallbackCentreY = 360;
inline constexpr int CascadeLength = 8;
inline constexpr double CascadeStepX = 20, CascadeStepY = 16;

// Card height of a type with k input sockets: max(90, 44 + 26 x max(1, k) + 10).
int CardHeight(const Services::NodeTypeDef* def);
Point OutputSocketPos(const Services::EditorNode& node);
Point InputSocketPos(const Services::EditorNode& node, std::string_view socket);
// Position of socket i of a card, relative to the card.
inline int InputSocketY(int i) { return FirstSocketY + SocketPitch * i; }

// A move to (x1, y1) and one cubic segment to (x2, y2), the control points d = max(40, |dx| / 2)
// to the right of the start and to the left of the end.
std::string WirePath(double x1, double y1, double x2, double y2);
// translate(panX,panY) scale(zoom).
std::string CanvasTransform(double panX, double panY, double zoom);
std::string Translate(double x, double y);

double ClampZoom(double z);

// The pan and zoom of the canvas.
struct View {
    double Zoom = 1.0;
    double PanX = 0, PanY = 0;

    Point ToCanvas(double x, double y) const { return {(x - PanX) / Zoom, (y - PanY) / Zoom}; }
    // One wheel step about the element point p (the canvas point under it stays put); false at a limit.
    bool WheelZoom(double deltaY, Point p);
    void ZoomIn() { Zoom = ClampZoom(Zoom * ButtonFactor); }
    void ZoomOut() { Zoom = ClampZoom(Zoom / ButtonFactor); }
    void Reset() { *this = View{}; }
};

// The position of the n-th added node about the given canvas point (the minimum card centred).
Point CascadePosition(Point centre, std::size_t existingNodes);

}  // namespace Kelmora::Components::GraphCanvas
