#pragma once
// Texture, surface effect and pottery marks each keep their own inward move within the wall, but
// on one spot they add up and could carve through it, and on a revolution stretched across one
// axis the wall there is thinner than each of them assumes. The mesh builds keep the outer wall's
// positions from before the first of them and bring every vertex back to at most the one carve
// limit (times the wall's share there) inside where it stood.
#include <span>

#include "model/CeramicModel.h"
#include "model/WallRules.h"

namespace Kelmora::Services {

// More than one inward stage touches the outer wall and the wall has a carve limit. The
// distance-field loft takes no texture or effect.
bool StacksInwardCarves(const Models::CeramicModel& model, bool distanceField);

// The builds limit the carve afterwards: stacked stages, or any stage on a wall whose share of
// the limit is not the same all round.
bool LimitsInwardCarve(const Models::CeramicModel& model, bool distanceField);

// vertices: the displaced mesh; undisplaced: its first undisplaced.size() / 3 vertices as they
// were before displacement. Moves are measured and undone across the vertical axis, the way
// every stage moves the wall. share, when given, scales the limit at each undisplaced vertex.
void LimitStackedCarve(std::span<double> vertices, std::span<const double> undisplaced, double maxInwardMm,
                       const Models::CarveShare* share = nullptr);

}  // namespace Kelmora::Services
