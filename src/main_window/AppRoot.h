#pragma once
// The root component: shows the main component and nothing else.
#include "platform/Ui.h"

namespace Kelmora::Components {

class App : public Platform::Component {
protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;
};

}  // namespace Kelmora::Components
