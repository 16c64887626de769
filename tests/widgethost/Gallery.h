#pragma once
// A page of the window's widgets and dialogs for the browser tests: a range stepper, a typed
// drop-down and buttons that ask each kind of question, with what each reported. Not shipped.
#include "main_window/dialogs/Dialogs.h"
#include "model/Enums.h"
#include "platform/Ui.h"

#include <memory>
#include <string>

namespace Kelmora::Testing {

class Gallery : public Platform::Component {
protected:
    void OnInitialized() override;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    Platform::Task<void> Ask(std::string kind);

    Components::Layout::DialogState dialogState_;
    std::unique_ptr<Components::Layout::Dialogs> dialogs_;
    double value_ = 2;
    int afterChanges_ = 0;
    Models::SurfaceEffectType effect_ = Models::SurfaceEffectType::None;
    std::string answer_ = "none";
};

}  // namespace Kelmora::Testing
