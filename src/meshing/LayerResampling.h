#pragma once
// Turns a drawn loft layer into a closed outline of a fixed number of points:
// the symmetry expansion of the drawn points, then a smooth (Catmull-Rom) or
// polygonal resampling. Pure functions; the layer is never changed.
#include <utility>
#include <vector>

#include "model/CeramicModel.h"

namespace Kelmora::Services::LayerResampling {

// n points (x, z) once round the closed outline, in the normalised units of
// the drawn points. A layer without points gives the unit circle; n <= 0 gives
// an empty list.
std::vector<std::pair<double, double>> ResampleLayer(const Models::DrawnCrossSection& layer, int n);

// The outline the viewer draws round the selected layer of a loft design: x, y, z triples in
// millimetres, 64 points, turned with the contour rotation at the layer's height. Empty when there
// is nothing to highlight (not a loft, no valid selection, a single layer, fewer than 3 points).
std::vector<double> LayerHighlightOutline(const Models::CeramicModel& model, int index);

// The drawn points expanded by the layer's drawing mode (a new list).
std::vector<Models::DrawnPoint> ExpandLayerPoints(const Models::DrawnCrossSection& layer);
std::vector<Models::DrawnPoint> MirrorAlongZ(const std::vector<Models::DrawnPoint>& points);
std::vector<Models::DrawnPoint> MirrorBoth(const std::vector<Models::DrawnPoint>& points);
// count copies turned counter-clockwise (from +X towards +Z) by whole fractions of a turn.
std::vector<Models::DrawnPoint> RotateCopies(const std::vector<Models::DrawnPoint>& points, int count);

}  // namespace Kelmora::Services::LayerResampling
