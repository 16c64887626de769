#pragma once
// The last row of the work area: the design's name (with an unsaved marker), height, scale,
// modelling mode, display mode and the commands' status message.
#include "model/Enums.h"
#include "model/NumberFormat.h"
#include "platform/Ui.h"

#include <string>

namespace Kelmora::Components::Layout {

class StatusBar : public Platform::Component {
public:
    Platform::Parameter<std::string> Name;
    // The vessel's height in mm and its scale along each axis, the uniform scale included.
    Platform::Parameter<double> Height = 0.0;
    Platform::Parameter<double> ScaleX = 1.0, ScaleY = 1.0, ScaleZ = 1.0;
    Platform::Parameter<Models::ModelingMode> Mode = Models::ModelingMode::Revolution;
    Platform::Parameter<bool> Dirty = false;
    Platform::Parameter<std::string> DisplayMode;
    Platform::Parameter<std::string> StatusText;
    // Numbers follow the interface language.
    Platform::Parameter<char> DecimalSeparator = '.';

    // The display-mode key with its first character upper-cased.
    static std::string DisplayModeText(const std::string& key);
    // The modelling mode as the mode picker names it.
    static std::string ModeText(Models::ModelingMode mode);

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;
};

}  // namespace Kelmora::Components::Layout
