#pragma once
// The side panel's print tab: the build plate (visibility, maker and preset, shape, sizes, whether
// the design fits) and the print path (preview switch, simulation settings, clay colour, gravity
// view, the last simulated path). It keeps no state; every handler reaches the design through
// Model at the time of the event.
#include "model/CeramicModel.h"
#include "model/PrinterConfig.h"
#include "platform/Ui.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Kelmora::Services {
class PrintCommands;
class PathPreview;
class DocumentPort;
}  // namespace Kelmora::Services

namespace Kelmora::Components {

class PrintTab : public Platform::Component {
public:
    Models::CeramicModel* Model = nullptr;
    Services::PrintCommands* Print = nullptr;
    // The print path, with its clay colour and the gravity view.
    Services::PathPreview* Path = nullptr;
    // A simulation setting changed: the design is edited (no mesh to rebuild).
    Services::DocumentPort* Doc = nullptr;
    // The printer configurations G-code can be written for, and the one in use.
    const std::vector<Models::PrinterConfig>* PrinterConfigs = nullptr;
    const Models::PrinterConfig* Printer = nullptr;
    // What the G-code leaves out of the design, and where it centres when that is not the plate's
    // middle (empty: nothing to say).
    std::string GCodeLeftOut, GCodeCentre;
    const std::optional<Models::PathSimulationResult>* LastPath = nullptr;
    // The status text: what a number kept in its range says.
    std::function<void(std::string)> Status;

    // The six clay swatches: colour and name.
    struct Swatch {
        const char* Color;
        const char* Name;
    };
    static const Swatch Swatches[6];

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    void RenderPlate(Platform::RenderTreeBuilder& b);
    void RenderPath(Platform::RenderTreeBuilder& b);
    void RenderSettings(Platform::RenderTreeBuilder& b);
    void RenderLastPath(Platform::RenderTreeBuilder& b, const Models::PathSimulationResult& r);
    // Marks the design edited and regenerates the preview when it is shown.
    void SimulationChanged();
    Platform::Task<void> SimulationChangedAsync();
};

}  // namespace Kelmora::Components
