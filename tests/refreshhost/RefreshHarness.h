#pragma once
// The refresh host's root (browser test and page benchmark of the mesh refresh): a viewport, a
// height field that edits the design and asks for a refresh as the size fields do, and a line
// that shows the status text and how many refreshes ran.
#include "platform/Ui.h"

#include <memory>

namespace Kelmora::Services {

class RefreshHarness : public Platform::Component {
public:
    RefreshHarness();
    ~RefreshHarness() override;

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;
    Platform::Task<void> OnAfterRenderAsync(bool firstRender) override;
    void Dispose() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace Kelmora::Services
