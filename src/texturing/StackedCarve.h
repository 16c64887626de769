#pragma once
// Texture, surface effect and pottery marks each keep their own inward move within the wall, but
// on one spot they add up and could carve through it. The mesh builds keep the outer wall's
// positions from before the first of them and bring every vertex back to at most the one carve
// limit inside where it stood.
#include <span>

#include "model/CeramicModel.h"

namespace Kelmora::Services {

// More than one inward stage touches the outer wall and the wall has a carve limit. The
// distance-field loft takes no texture or effect.
bool StacksInwardCarves(const Models::CeramicModel& model, bool distanceField);

// vertices: the displaced mesh; undisplaced: its first undisplaced.size() / 3 vertices as they
// were before displacement. Moves are measured and undone across the vertical axis, the way
// every stage moves the wall.
void LimitStackedCarve(std::span<double> vertices, std::span<const double> undisplaced, double maxInwardMm);

}  // namespace Kelmora::Services
