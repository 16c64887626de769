#pragma once
// The viewer host's root (browser tests and the page benchmark): a viewport, and
// one command field that drives the viewer through the program's own calls and commands.
#include "meshing/ModelingService.h"
#include "model/CeramicModel.h"
#include "platform/Ui.h"
#include "viewer_bridge/DimensionOverlay.h"
#include "viewer_bridge/GravityView.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/RenderingCommands.h"
#include "viewer_bridge/ViewCommands.h"
#include "viewer_bridge/ViewerCalls.h"

#include <memory>
#include <optional>
#include <string>

namespace Kelmora::Services {

class ViewerHarness : public Platform::Component {
public:
    ViewerHarness();
    ~ViewerHarness() override;
    Platform::Task<void> OnProfileHandleDragged(int32_t index, double x, double y);
    Platform::Task<void> OnProfileHandleDragEnd(int32_t index);

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;
    Platform::Task<void> OnAfterRenderAsync(bool firstRender) override;
    void Dispose() override;

private:
    struct Parts;
    Platform::Task<void> Run(std::string command);
    Platform::Task<std::string> Execute(const std::string& verb, const std::string& arg);
    Platform::Task<std::string> SendMesh(Models::MeshQuality quality);
    Platform::Task<void> ShowPath();
    Platform::Task<void> ShowHandles();

    std::unique_ptr<Parts> parts_;
    Models::CeramicModel model_;
    MeshResult sent_;  // the last mesh sent, and its normals
    std::vector<double> sentNormals_;
    // Medium keeps the browser tests quick under software WebGL; the benchmark asks for the others.
    Models::MeshQuality quality_ = Models::MeshQuality::Medium;
    std::string output_;
    int seq_ = 0;
    Platform::ObjectReferencePtr ring_;
    int drags_ = 0;
};

} // namespace Kelmora::Services
