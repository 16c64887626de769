#include "main_window/dialogs/PickShapesDialog.h"

#include "main_window/MainLayout.h"
#include "main_window/dialogs/DialogIds.h"
#include "main_window/dialogs/ModalFrame.h"
#include "ports/DialogsPort.h"

namespace Kelmora::Components::Layout {

namespace Id = PickShapesIds;
using Platform::RenderTreeBuilder;

void RenderPickShapes(RenderTreeBuilder& b, MainLayout& m) {
    auto& s = m.State;
    if (!s.pickShapesOpen) return;
    OpenModal(b, {Id::Dialog, s.pickShapesTitle, [&m] { m.CancelPickShapesModal(); }});
    b.Element("div", [&] {
        b.AddAttribute("class", "pick-body");
        b.Element("p", [&] { b.AddContent(m.T("shapes.pickIntro")); });
        b.Element("div", [&] {
            b.AddAttribute("id", Id::List);
            b.AddAttribute("class", PickListIds::ListClass);
            for (std::size_t i = 0; i < s.pickShapesItems.size(); ++i) {
                const auto& [key, glyph, name] = s.pickShapesItems[i];
                // A label: a click anywhere on the row toggles its box.
                b.Element("label", [&] {
                    b.AddAttribute("class", PickListIds::RowClass);
                    b.OpenElement("input");
                    b.AddAttribute("type", "checkbox");
                    b.AddAttribute("id", Id::Box(i));
                    b.AddAttribute("checked", s.pickShapesStaged.count(key) > 0);
                    b.OnChange([&m, key = key](const Platform::ChangeEventArgs& e) {
                        const bool* v = e.Bool();
                        m.TogglePickShapesStaged(key, v && *v);
                    });
                    b.CloseElement();
                    b.Element("span", [&] {
                        b.AddAttribute("class", PickListIds::GlyphClass);
                        b.AddAttribute("aria-hidden", "true");
                        b.AddContent(glyph);
                    });
                    b.Element("span", [&] { b.AddContent(name); });
                });
            }
        });
    });
    b.Element("div", [&] {
        b.AddAttribute("class", DialogIds::FooterClass);
        ModalButton(b, Id::Cancel, Services::DialogCaptions::Cancel, false, [&m] { m.CancelPickShapesModal(); });
        ModalButton(b, Id::Accept, Services::DialogCaptions::Ok, true, [&m] { m.ConfirmPickShapesModal(); });
    });
    CloseModal(b);
}

}  // namespace Kelmora::Components::Layout
