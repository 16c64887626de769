/*
 * Hosts three shape editors on one page over shared sample data and prints the state of that data
 * as text. Initialisation fills two profiles and three layers, and each render hands the editors
 * pointers into those vectors together with callbacks that count changes. The two layer editors
 * work on the same layers, so an edit made in one is visible to the other. The report is built
 * during rendering, so it shows the state as of the latest render.
 */
#include "editorhost/EditorHostRoot.h"

#include "model/NumberFormat.h"

namespace Kelmora::Testing {

using namespace Platform;
using namespace Components;
using Models::DrawnCrossSection;
using Models::ProfilePoint;

namespace {
ProfilePoint P(double x, double y) {
    ProfilePoint p;
    p.X = x;
    p.Y = y;
    return p;
}
std::string Num(double v) { return FormatFixed(v, 0, 4); }
}  // namespace

void EditorHostRoot::OnInitialized() {
    // Four points against two, so swapping the profiles changes the length of the report's first
    // line.
    profile_ = {P(0.3, 0), P(0.6, 0.3), P(0.8, 0.6), P(0.5, 1)};
    otherProfile_ = {P(0.5, 0), P(0.5, 1)};
    // The editors later receive addresses of these elements, so the vector must keep its size once
    // rendering has begun.
    layers_.resize(3);
    for (int i = 0; i < 3; ++i) {
        layers_[i].HeightRatio = i * 0.5;
        Models::LoftPrimitive p;
        // The centres come out at -0.3, 0 and 0.3 and the height ratios at 0, 0.5 and 1, so each
        // layer can be told apart in the report.
        p.CenterX = -0.3 + 0.3 * i;
        p.Width = 0.3;
        p.Height = 0.2;
        layers_[i].Primitives.push_back(p);
    }
}

// Writes one line for the profile in use, one for each layer and a last one for the counters. Only
// the selected profile is listed, so the other one's points appear after a swap.
std::string EditorHostRoot::Report() const {
    std::string out = "profile:";
    for (const ProfilePoint& p : useOtherProfile_ ? otherProfile_ : profile_) out += " " + Num(p.X) + "," + Num(p.Y);
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const DrawnCrossSection& l = layers_[i];
        out += "\nlayer" + std::to_string(i) + ": mode " + std::to_string(static_cast<int>(l.Mode)) + " points";
        for (const auto& p : l.Points) out += " " + Num(p.X) + "," + Num(p.Z);
        out += " | primitives";
        for (const auto& p : l.Primitives)
            out += " " + Num(p.CenterX) + "," + Num(p.CenterZ) + "," + Num(p.Width) + "," + Num(p.Height);
    }
    out += "\nchanges: profile " + std::to_string(profileChanges_) + " cross " + std::to_string(crossChanges_) +
           " primitive " + std::to_string(primitiveChanges_) + " scale " + Num(physicalScale_);
    return out;
}

// Each opened element needs its matching close in reverse order, since the builder nests by call
// order; the outer div is closed last, after the report.
void EditorHostRoot::BuildRenderTree(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("id", "editor-host");
    b.AddAttribute("style", "display:flex;gap:24px;align-items:flex-start;padding:12px");

    b.OpenElement("section");
    b.AddAttribute("style", "width:360px;flex:none");
    b.AddComponent<ProfileEditor>([this](ProfileEditor& e) {
        // The address changes with the swap button, so the editor meets a different list of points
        // on the next render.
        e.Points = useOtherProfile_ ? &otherProfile_ : &profile_;
        e.ModelHeightMm = 120.0;
        e.ModelDiameterMm = 90.0;
        e.OnChanged = EventCallback<>(this, [this] { ++profileChanges_; });
    });
    b.OpenElement("button");
    b.AddAttribute("id", "swap-profile");
    b.OnClick([this] { useOtherProfile_ = !useOtherProfile_; });
    b.AddContent("Swap profile");
    b.CloseElement();
    b.CloseElement();

    // The field is taken by reference and must be a member, because the selection changes long
    // after this call has returned.
    auto layerPicker = [&](const char* id, int& field) {
        b.OpenElement("label");
        b.AddContent("Layer ");
        b.OpenElement("select");
        b.AddAttribute("id", id);
        b.BindValue(field);
        for (int i = 0; i < 3; ++i) {
            b.OpenElement("option");
            b.AddAttribute("value", i);
            b.AddContent(i);
            b.CloseElement();
        }
        b.CloseElement();
        b.CloseElement();
    };

    b.OpenElement("section");
    b.AddAttribute("style", "width:360px;flex:none");
    layerPicker("cross-layer", crossLayer_);
    // Keeps the index inside the three layers whatever the bound field holds. The result is a
    // local, so the lambda below copies it.
    int cl = std::clamp(crossLayer_, 0, 2);
    b.AddComponent<CrossSectionEditor>([this, cl](CrossSectionEditor& e) {
        e.Layer = &layers_[cl];
        // The end layers have a neighbour on one side only: layer 0 gets no previous layer and
        // layer 2 no next one.
        e.PreviousLayer = cl > 0 ? &layers_[cl - 1] : nullptr;
        e.NextLayer = cl < 2 ? &layers_[cl + 1] : nullptr;
        e.OnChanged = EventCallback<>(this, [this] { ++crossChanges_; });
        // Requests multiply up: two of 1.1 in a row turn a scale of 1 into 1.21.
        e.OnRequestPhysicalScale = EventCallback<double>(this, [this](double f) { physicalScale_ *= f; });
    });
    b.CloseElement();

    b.OpenElement("section");
    b.AddAttribute("style", "width:360px;flex:none");
    layerPicker("primitive-layer", primitiveLayer_);
    int pl = std::clamp(primitiveLayer_, 0, 2);
    b.AddComponent<MultiObjectLayerEditor>([this, pl](MultiObjectLayerEditor& e) {
        e.Layer = &layers_[pl];
        e.PreviousLayer = pl > 0 ? &layers_[pl - 1] : nullptr;
        e.NextLayer = pl < 2 ? &layers_[pl + 1] : nullptr;
        e.OnChanged = EventCallback<>(this, [this] { ++primitiveChanges_; });
    });
    b.CloseElement();

    b.OpenElement("pre");
    b.AddAttribute("id", "report");
    b.AddContent(Report());
    b.CloseElement();
    b.CloseElement();
}

}  // namespace Kelmora::Testing
