#pragma once
// The shape editors mounted on their own, for the browser tests: a design's profile and loft
// layers, the three editors wired to them, and a report of what the editors changed.
#include "editors/CrossSectionEditor.h"
#include "editors/MultiObjectLayerEditor.h"
#include "editors/ProfileEditor.h"
#include "model/CeramicModel.h"

namespace Kelmora::Testing {

class EditorHostRoot : public Platform::Component {
protected:
    void OnInitialized() override;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    std::string Report() const;

    std::vector<Models::ProfilePoint> profile_;
    std::vector<Models::ProfilePoint> otherProfile_;
    bool useOtherProfile_ = false;
    std::vector<Models::DrawnCrossSection> layers_;
    int crossLayer_ = 1;
    int primitiveLayer_ = 1;
    int profileChanges_ = 0, crossChanges_ = 0, primitiveChanges_ = 0;
    double physicalScale_ = 1;
};

}  // namespace Kelmora::Testing
