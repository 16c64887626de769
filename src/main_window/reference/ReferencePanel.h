#pragma once
// The reference-mesh panel in the viewport area: name and triangle count, visibility, removal,
// opacity, offset, rotation and scale, centring, floor and reset. Drawn only while a mesh is loaded.
#include "platform/RenderTreeBuilder.h"

#include <functional>
#include <string>

namespace Kelmora::Platform {
class Component;
}
namespace Kelmora::Services {
class ReferenceCommands;
struct ReferenceState;
}  // namespace Kelmora::Services

namespace Kelmora::Components::Layout {

namespace ReferenceIds {
inline constexpr const char* Name = "ref-name";
inline constexpr const char* Triangles = "ref-triangles";
inline constexpr const char* Toggle = "ref-toggle";
inline constexpr const char* Remove = "ref-remove";
inline constexpr const char* Opacity = "ref-opacity";
inline constexpr const char* Scale = "ref-scale";
inline constexpr const char* OffsetPrefix = "ref-offset-";      // x, y, z
inline constexpr const char* RotationPrefix = "ref-rotation-";  // x, y, z
inline constexpr const char* Center = "ref-center";
inline constexpr const char* Floor = "ref-floor";
inline constexpr const char* Reset = "ref-reset";
}  // namespace ReferenceIds

// What the panel draws from and calls (all must be set). The steppers write into State and then
// push it to the viewer.
struct ReferencePanelContext {
    Platform::Component* Receiver = nullptr;  // renders again after a stepper's change
    Services::ReferenceState* State = nullptr;
    Services::ReferenceCommands* Commands = nullptr;
    std::function<void(std::string)> Status;  // what a typed value kept in range says
};

void RenderReferencePanel(Platform::RenderTreeBuilder& b, const ReferencePanelContext& c);

}  // namespace Kelmora::Components::Layout
