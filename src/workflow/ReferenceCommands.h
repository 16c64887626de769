#pragma once
// The reference mesh: an STL or OBJ file shown see-through beside the design, never part of it.
// Picking and reading it (bounded in bytes and triangles), showing, placing and removing it.
#include "platform/Dispatcher.h"
#include "workflow/ReferenceState.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Kelmora::Services {

class LocalizationService;
class PageCalls;
class ViewerCalls;

using Platform::Task;

// The window's fields these commands work on (all must be set).
struct ReferenceFields {
    ReferenceState* Reference = nullptr;
    std::string* StatusText = nullptr;
};

// What the commands ask of the window. Empty members do nothing.
struct ReferenceLinks {
    std::function<void()> CloseMenus;
    std::function<void()> Changed;  // render again
};

class ReferenceCommands {
public:
    ReferenceCommands(ViewerCalls& viewer, PageCalls& page, const LocalizationService* loc, ReferenceFields fields,
                      ReferenceLinks links);

    const ReferenceState& State() const { return *f_.Reference; }
    // A text in the interface language; Format fills {0}, {1}, ...
    std::string T(std::string_view key) const;
    std::string Format(std::string_view key, std::initializer_list<std::string_view> args) const;

    Task<void> PickMeshFile();
    Task<void> ProcessPickedMesh(std::string name, std::string contentBase64, int64_t size);
    // Sends visibility, opacity and placement to the viewer.
    Task<void> PushTemplateState();
    Task<void> ToggleTemplateVisible();
    Task<void> TemplateCenter();
    Task<void> TemplateSnapToFloor();
    Task<void> ResetTemplateTransformAndPush();
    Task<void> ClearTemplate();
    void ResetTemplateTransform();

private:
    void SetStatus(std::string text);
    // Formatting outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
    template <class... A>
    std::string F(std::string_view key, const A&... args) const {
        return Format(key, {std::string_view(args)...});
    }

    ViewerCalls& viewer_;
    PageCalls& page_;
    const LocalizationService* loc_;
    ReferenceFields f_;
    ReferenceLinks links_;
};

}  // namespace Kelmora::Services
