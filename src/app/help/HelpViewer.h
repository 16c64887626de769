#pragma once
// The help viewer: the chapter list beside the selected chapter, over the window. The owner keeps
// it in its tree and passes Visible; closing asks the owner through OnClosed. The page follows
// links between chapters by calling NavigateToChapter through the viewer's reference.
#include "platform/Ui.h"

#include <optional>
#include <string>

namespace Kelmora::Services {
class DocumentationService;
class LocalizationService;
}  // namespace Kelmora::Services

namespace Kelmora::Components {

class HelpViewer : public Platform::Component {
public:
    Platform::Parameter<bool> Visible = false;
    Platform::EventCallback<> OnClosed;

    Platform::Task<void> SelectChapter(std::string slug);
    Platform::Task<void> NavigateToChapter(std::string slug);
    Platform::Task<void> Close();
    Platform::Task<void> OnBackdropClick();

    const std::string& CurrentSlug() const { return slug_; }
    bool Loading() const { return loading_; }
    bool HasChapter() const { return html_.has_value(); }

    // Chapter markup that could run script is not shown.
    static bool LooksSafe(std::string_view html);

protected:
    void OnInitialized() override;
    Platform::Task<void> OnParametersSetAsync() override;
    Platform::Task<void> OnAfterRenderAsync(bool firstRender) override;
    void Dispose() override;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    std::string T(std::string_view key) const;
    Services::DocumentationService* docs_ = nullptr;
    Services::LocalizationService* loc_ = nullptr;
    std::string slug_;
    std::optional<std::string> html_;
    bool loading_ = false;
    std::uint64_t loadSeq_ = 0;
    bool wasVisible_ = false;
    int automaticLoads_ = 0;  // loads started by the viewer itself during this opening
    Platform::ObjectReferencePtr ref_;
};

}  // namespace Kelmora::Components
