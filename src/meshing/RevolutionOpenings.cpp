#include "meshing/RevolutionOpenings.h"

namespace Kelmora::Services {

// No opening is made yet: the mask stays absent and the wall stays whole.

void RevolutionOpenings::MarkQuads(const Models::CeramicModel&, RevolutionLayout&) {}

size_t RevolutionOpenings::SideWallIndexCount(const RevolutionLayout&) const { return 0; }

void RevolutionOpenings::AddSideWalls(const RevolutionLayout&, std::vector<uint32_t>&) const {}

void RevolutionOpenings::ShapeEdges(const RevolutionLayout&, std::vector<double>&, bool) {}

}  // namespace Kelmora::Services
