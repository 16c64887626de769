/*
 * Adds the main layout as the application root's only child component.
 */
#include "main_window/AppRoot.h"

#include "main_window/MainLayout.h"

namespace Kelmora::Components {

void App::BuildRenderTree(Platform::RenderTreeBuilder& b) { b.AddComponent<Layout::MainLayout>(); }

}  // namespace Kelmora::Components
