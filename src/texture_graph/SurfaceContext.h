#pragma once
// The surface point at which a texture graph is evaluated.
#include "model/Numeric.h"

namespace Kelmora::Models {
struct TextureSettings;
}

namespace Kelmora::Services {

struct SurfaceContext {
    // The model's texture settings; not owned. Every caller sets it.
    const Models::TextureSettings* Settings = nullptr;
    // Radians around the vessel's axis, not confined to one turn. Callers of
    // the texture code know the same field as Angle; both names are one value.
    union {
        double Theta = 0;
        double Angle;
    };
    // Height fraction: 0 at the bottom, 1 at the top.
    double HeightRatio = 0;
    // Carried and copied; no node reads them.
    double RadiusMm = 0;
    double HeightMm = 0;
    double BaseRadiusMm = 0;

    // A fraction of a turn.
    double U() const { return Theta / TwoPi; }
    double V() const { return HeightRatio; }

    // Field-by-field copy; Settings is shared.
    SurfaceContext Clone() const { return *this; }
};

}  // namespace Kelmora::Services
