/*
 * Lets the user tick which starter shapes are offered and hands the ticked set to a callback on
 * acceptance. The two Pick functions build the rows from a template list and the ticks from the
 * settings, and pass both to OpenPickShapes. While the dialog is open, RenderPickShapes draws it
 * and its check boxes change the staged set alone. Accept passes that set to the callback, Cancel
 * drops the callback; both close the dialog. The state and the settings object must outlive the
 * handlers that refer to them.
 */
#include "main_window/dialogs/PickShapesDialog.h"

#include "main_window/dialogs/DialogIds.h"
#include "main_window/dialogs/ModalFrame.h"
#include "app/settings/AppSettingsService.h"
#include "model/CrossSectionTemplates.h"
#include "model/ProfileTemplates.h"
#include "ports/DialogsPort.h"
#include "ports/TextsPort.h"

#include <utility>

namespace Kelmora::Components::Layout {

namespace Id = PickShapesIds;
using Platform::RenderTreeBuilder;

// Opening replaces the whole state, so ticks left from a cancelled round do not return. An earlier
// callback still held is dropped without being called.
void OpenPickShapes(PickShapesState& s, std::string title, std::vector<std::tuple<std::string, std::string, std::string>> items,
                    const std::set<std::string>& enabled, std::function<void(std::set<std::string>)> onConfirm) {
    s.title = std::move(title);
    s.items = std::move(items);
    s.staged = enabled;
    s.onConfirm = std::move(onConfirm);
    s.open = true;
}

void PickStarterShapes(PickShapesState& s, Services::AppSettingsService& settings, const Services::TextsPort& texts) {
    std::vector<std::tuple<std::string, std::string, std::string>> items;
    // The template's name serves as both key and label, so the staged set holds names and can go
    // to the settings unchanged.
    for (const auto& t : Services::ProfileTemplates::All()) items.emplace_back(t.Name, t.Glyph, t.Name);
    const auto enabled = settings.EnabledProfileTemplates();
    // Enabled names are staged even when no row shows them, and acceptance writes them back with
    // the rest. The names reach the settings in the set's sorted order, not in row order.
    OpenPickShapes(s, std::string(texts.Text("shapes.pickStarterTitle")), std::move(items), {enabled.begin(), enabled.end()},
                   [&settings](std::set<std::string> names) { settings.SetEnabledProfileTemplates({names.begin(), names.end()}); });
}

void PickCrossSectionShapes(PickShapesState& s, Services::AppSettingsService& settings, const Services::TextsPort& texts) {
    std::vector<std::tuple<std::string, std::string, std::string>> items;
    for (const auto& t : Services::CrossSectionTemplates::All()) items.emplace_back(t.Name, t.Glyph, t.Name);
    const auto enabled = settings.EnabledCrossSectionTemplates();
    OpenPickShapes(s, std::string(texts.Text("shapes.pickCrossTitle")), std::move(items), {enabled.begin(), enabled.end()},
                   [&settings](std::set<std::string> names) {
                       settings.SetEnabledCrossSectionTemplates({names.begin(), names.end()});
                   });
}

void StagePickShape(PickShapesState& s, const std::string& key, bool ticked) {
    if (ticked) s.staged.insert(key);
    else s.staged.erase(key);
}

void ConfirmPickShapes(PickShapesState& s) {
    // The exchange empties the callback before it runs, so a second acceptance finds none and
    // stores nothing. An empty staged set is passed on like any other.
    if (auto confirm = std::exchange(s.onConfirm, nullptr)) confirm(s.staged);
    s.open = false;
}

// The staged ticks stay in the state but have no effect: the callback is gone, and the next
// OpenPickShapes overwrites them.
void CancelPickShapes(PickShapesState& s) {
    s.open = false;
    s.onConfirm = nullptr;
}

void RenderPickShapes(RenderTreeBuilder& b, PickShapesState& s, std::string_view intro) {
    if (!s.open) return;
    PickShapesState* ps = &s;
    OpenModal(b, {Id::Dialog, s.title, [ps] { CancelPickShapes(*ps); }});
    b.Element("div", [&] {
        b.AddAttribute("class", "pick-body");
        b.Element("p", [&] { b.AddContent(intro); });
        b.Element("div", [&] {
            b.AddAttribute("id", Id::List);
            b.AddAttribute("class", PickListIds::ListClass);
            for (std::size_t i = 0; i < s.items.size(); ++i) {
                const auto& [key, glyph, name] = s.items[i];
                // A label: a click anywhere on the row toggles its box.
                b.Element("label", [&] {
                    b.AddAttribute("class", PickListIds::RowClass);
                    b.OpenElement("input");
                    b.AddAttribute("type", "checkbox");
                    b.AddAttribute("id", Id::Box(i));
                    // Ticks come from the staged set at each drawing, so a re-render keeps choices
                    // that are not yet accepted.
                    b.AddAttribute("checked", s.staged.count(key) > 0);
                    // The handler copies key because the binding refers into s.items, which the
                    // next OpenPickShapes replaces.
                    b.OnChange([ps, key = key](const Platform::ChangeEventArgs& e) {
                        const bool* v = e.Bool();
                        // A change event that carries no bool gives a null pointer and counts as
                        // unticked.
                        StagePickShape(*ps, key, v && *v);
                    });
                    b.CloseElement();
                    b.Element("span", [&] {
                        b.AddAttribute("class", PickListIds::GlyphClass);
                        // The name follows in the same label, so a screen reader skips the glyph.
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
        ModalButton(b, Id::Cancel, Services::DialogCaptions::Cancel, false, [ps] { CancelPickShapes(*ps); });
        ModalButton(b, Id::Accept, Services::DialogCaptions::Ok, true, [ps] { ConfirmPickShapes(*ps); });
    });
    CloseModal(b);
}

}  // namespace Kelmora::Components::Layout
