/*
 * Draws the docked editor that fits the current design and wires it to the document.
 * DockedEditorFor picks the kind, RenderEditorDock writes the header with its undock button and
 * adds the matching editor component. The editors receive pointers into the model and change it in
 * place; their OnChanged callback then has the document refresh the mesh. Owner, Doc and the
 * callbacks come from DockProps, and the handlers copy what they need because the props may be
 * gone when an event arrives.
 */
#include "main_window/dock/EditorDock.h"

#include "editors/CrossSectionEditor.h"
#include "editors/MultiObjectLayerEditor.h"
#include "editors/ProfileEditor.h"
#include "main_window/menu/MenuBar.h"
#include "main_window/viewport_bar/ViewportBar.h"
#include "model/Measures.h"
#include "workflow/DocumentPort.h"

namespace Kelmora::Components::Layout {

using namespace Platform;

// The modeling mode is tested before the lofting mode, so a revolution design gets the profile
// editor even if its LoftingMode is Primitives. A lofting mode other than Primitives falls to the
// cross-section editor.
DockedEditor DockedEditorFor(const MainState& s) {
    if (!IsProfileDockVisible(s)) return DockedEditor::None;
    if (s.model.Mode == Models::ModelingMode::Revolution) return DockedEditor::Profile;
    return s.model.LoftingMode == Models::LoftingMode::Primitives ? DockedEditor::PrimitiveLayer : DockedEditor::CrossSection;
}

// When WholePercent yields 50, the title is the dock.layerAt text, then 50%, then the suffix.
// Nothing is put between the parts, so spaces have to come from the texts.
std::string DockLayerTitle(const DockProps& p, double heightRatio, DockedEditor kind) {
    return p.T("dock.layerAt") + std::to_string(WholePercent(heightRatio)) + "%" +
           p.T(kind == DockedEditor::PrimitiveLayer ? "dock.primitiveSuffix" : "dock.crossSectionSuffix");
}

namespace {
void Header(RenderTreeBuilder& b, const DockProps& p, const std::string& title, std::string_view tooltipKey) {
    b.OpenElement("div");
    b.AddAttribute("class", "dock-header");
    b.Element("span", [&] {
        b.AddAttribute("id", DockIds::Title);
        b.AddAttribute("class", "dock-title");
        b.AddContent(title);
    });
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", DockIds::Undock);
    b.AddAttribute("class", "small-button");
    b.AddAttribute("title", p.T(tooltipKey));
    b.AddAttribute("aria-label", p.T(tooltipKey));
    // Without Commands the button is still drawn but does nothing.
    if (p.Commands) b.OnClick(CommandHandler(p.Commands, MenuCommand::ProfileDock));
    RenderMenuIcon(b, "undock");
    b.CloseElement();
    b.CloseElement();
}

EventCallback<> Callback(Component* owner, const std::function<Task<void>()>& fn) {
    // An empty function becomes an empty callback; wrapping it would give a callback that throws
    // when invoked.
    if (!fn) return {};
    return EventCallback<>(owner, [fn]() { return fn(); });
}

// An edit in a docked editor: the mesh follows (the document marks the design and reports failures).
EventCallback<> Refresh(const DockProps& p) {
    if (!p.Doc) return {};
    return EventCallback<>(p.Owner, [doc = p.Doc]() -> Task<void> { co_await doc->RefreshMesh(); });
}
}  // namespace

void RenderEditorDock(RenderTreeBuilder& b, const DockProps& p) {
    // State is required and dereferenced without a test, unlike Doc, Commands and the layer
    // lookups, which may be absent.
    MainState& s = *p.State;
    auto& m = s.model;
    const DockedEditor kind = DockedEditorFor(s);
    if (kind == DockedEditor::None) return;
    b.OpenElement("div");
    b.AddAttribute("id", DockIds::Panel);
    b.AddAttribute("class", "dock-panel");
    if (kind == DockedEditor::Profile) {
        Header(b, p, p.T("dock.profileTitle"), "dock.undockProfile");
        b.AddComponent<ProfileEditor>([&](ProfileEditor& e) {
            e.Points = &m.RevolutionProfile;
            e.OnChanged = Refresh(p);
            // The editor gets the finished size with the scales applied: Height 100, ScaleY 1.5
            // and ScaleUniform 2 give 300.
            e.ModelHeightMm = m.Height * m.ScaleY * m.ScaleUniform;
            // The radius is doubled to a diameter and scaled across, not along the height: radius
            // 40, ScaleX 1 and ScaleUniform 2 give 160.
            e.ModelDiameterMm = 2 * Models::EffectiveRadiusBaseMm(m) * m.ScaleX * m.ScaleUniform;
            e.CompactHandles = true;
        });
    } else {
        // The index is used as it stands, so a visible dock on a loft design relies on a layer
        // being selected; -1 would turn into a huge index.
        const int index = s.selectedLayerIndex;
        Models::DrawnCrossSection& layer = m.DrawnLayers[static_cast<std::size_t>(index)];
        Header(b, p, DockLayerTitle(p, layer.HeightRatio, kind),
               kind == DockedEditor::PrimitiveLayer ? "dock.undockPrimitive" : "dock.undockCrossSection");
        if (kind == DockedEditor::PrimitiveLayer) {
            b.AddComponent<MultiObjectLayerEditor>([&](MultiObjectLayerEditor& e) {
                e.Layer = &layer;
                // The offset counts from the edited layer: with index 3, -1 asks for layer 2 and 1
                // for layer 4.
                e.PreviousLayer = p.ResolveAdjacentLayer ? p.ResolveAdjacentLayer(index, -1) : nullptr;
                e.NextLayer = p.ResolveAdjacentLayer ? p.ResolveAdjacentLayer(index, 1) : nullptr;
                e.OnChanged = Refresh(p);
            });
        } else {
            b.AddComponent<CrossSectionEditor>([&](CrossSectionEditor& e) {
                e.Layer = &layer;
                // This lookup takes a direction instead of an index: true asks for the layer
                // below, which becomes the previous one.
                e.PreviousLayer = p.GetAdjacentLayer ? p.GetAdjacentLayer(true) : nullptr;
                e.NextLayer = p.GetAdjacentLayer ? p.GetAdjacentLayer(false) : nullptr;
                e.OnChanged = Refresh(p);
                if (auto scale = p.OnPhysicalScale)
                    e.OnRequestPhysicalScale = EventCallback<double>(p.Owner, [scale](double f) { return scale(f); });
                else
                    e.OnRequestPhysicalScale = {};
                e.OnRequestPickShapes = Callback(p.Owner, p.OnPickShapes);
                e.CompactHandles = true;
            });
        }
    }
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
