#pragma once
// The reference mesh shown beside the design: whether one is loaded and shown, how it is drawn,
// its name and size as read, and where the user placed it.
#include <cstdint>
#include <string>

namespace Kelmora::Services {

struct ReferenceState {
    bool loaded = false;
    bool visible = true;
    double opacity = 0.35;
    double scale = 1.0;
    std::string name;
    int32_t triangleCount = 0;
    double minX = 0, minY = 0, minZ = 0;
    double maxX = 0, maxY = 0, maxZ = 0;
    double offsetX = 0, offsetY = 0, offsetZ = 0;
    double rotationX = 0, rotationY = 0, rotationZ = 0;  // degrees
};

}  // namespace Kelmora::Services
