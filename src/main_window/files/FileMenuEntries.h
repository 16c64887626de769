#pragma once
// The file commands as menu entries: their ids, text keys and the command each runs. The menu
// bar builds its File, Export and Import entries from FileMenuEntries(); until it is there the
// shell's own menu shows them as plain buttons (RenderFileEntries).
#include "platform/Dispatcher.h"
#include "platform/RenderTreeBuilder.h"

#include <functional>
#include <vector>

namespace Kelmora::Components::Layout {

class MainLayout;

struct FileMenuEntry {
    const char* Id;
    const char* TextKey;
    std::function<Platform::Task<void>(MainLayout&)> Run;
};

const std::vector<FileMenuEntry>& FileMenuEntries();
void RenderFileEntries(Platform::RenderTreeBuilder& b, MainLayout& main);

}  // namespace Kelmora::Components::Layout
