// The settings dialog's frame, general tab and experimental tab. Every control writes through a
// setter of the settings store, which persists at once and raises Changed; the main component
// re-renders on Changed, so each control shows the stored (clamped) value.
#include "main_window/settings/SettingsDialog.h"

#include "app/settings/AppSettingsService.h"
#include "editors/CustomDropdown.h"
#include "editors/FieldRows.h"
#include "main_window/common/DropdownTables.h"
#include "main_window/settings/SettingsIds.h"
#include "main_window/settings/SettingsParts.h"
#include "model/NumberFormat.h"
#include "workflow/SettingsCommands.h"

#include <functional>

namespace Kelmora::Components::Layout {

namespace Ids = SettingsIds;
using Platform::ChangeEventArgs;
using Platform::RenderTreeBuilder;

namespace {

// Passing another class gives a paragraph that isn't styled as a hint.
void Paragraph(RenderTreeBuilder& b, std::string_view text, std::string_view cls = "settings-hint") {
    b.Element("p", [&] {
        b.AddAttribute("class", cls);
        b.AddContent(text);
    });
}

// A check box for a setting, stored at once.
void CheckRow(RenderTreeBuilder& b, std::string_view id, std::string_view label, bool on, std::function<void(bool)> set) {
    // The commit runs after this function has returned, so it owns a copy of the setter rather
    // than a reference to the parameter.
    Fields::Toggle(b, {.Id = id, .Label = label, .Value = on, .Commit = [set](bool v) {
        set(v);
        return true;
    }});
}

// Each section reads its values from the store while drawing. Some controls write back with a
// store setter and others through a settings command, so check which one a row uses before
// changing what its edit does.
void RenderGeneralTab(RenderTreeBuilder& b, const SettingsDialogContext& c) {
    Services::SettingsCommands& m = *c.Commands;
    // Handlers capture this pointer and the one to the store by value, because they run long after
    // the locals of this render are gone. The objects behind them must outlive the dialog's
    // elements.
    Services::SettingsCommands* pm = c.Commands;
    Services::AppSettingsService* s = c.Settings;
    const auto& tables = DropdownTables::Get();
    // Shared by the number and choice rows, so that they report to the same receiver and status
    // callback.
    const Fields::Context fc{c.Receiver, c.Status};

    SettingsSection(b, m.T("settings.textSizeHeading"), [&] {
        Paragraph(b, m.T("settings.textSizeHint"));
        SettingsRow(b, Ids::TextScaleSlider, m.T("settings.textSizeLabel"), [&] {
            b.Element("span", [&] {
                b.AddAttribute("id", Ids::TextScaleValue);
                b.AddAttribute("class", "settings-value");
                // The store keeps a factor and the user sees a percentage: 1.15 is shown as "115
                // %".
                b.AddContent(FormatFixed(s->UiTextScale() * 100, 0, 0) + " %");
            });
            b.OpenElement("input");
            b.AddAttribute("type", "range");
            b.AddAttribute("id", Ids::TextScaleSlider);
            // A range input only rests on its minimum plus whole steps. All presets below lie on
            // that grid: 1.0 is 3 steps above 0.85, 1.15 is 6, 1.3 is 9 and 1.5 is 13, the
            // maximum. A preset off the grid or outside the range would leave the thumb at a
            // different value from the one stored.
            b.AddAttribute("min", "0.85");
            b.AddAttribute("max", "1.5");
            b.AddAttribute("step", "0.05");
            b.AddAttribute("value", FormatFixed(s->UiTextScale(), 0, 2));
            b.OnChange([pm](const ChangeEventArgs& e) { return pm->OnUiTextScaleChanged(e); });
            b.CloseElement();
        });
        b.Element("div", [&] {
            b.AddAttribute("class", "settings-button-group");
            for (double preset : {1.0, 1.15, 1.3, 1.5}) {
                // In binary, 1.15 * 100 comes to slightly less than 115, so it has to be rounded
                // to a whole number, not truncated. The same text serves as the label and the end
                // of the id, as in "settings-text-scale-115".
                const std::string percent = FormatFixed(preset * 100, 0, 0);
                Fields::Button(b, {.Id = std::string(Ids::TextScalePresetPrefix) + percent, .Text = percent + " %",
                                   .OnClick = [pm, preset] { return pm->SetUiTextScalePreset(preset); },
                                   .Class = "plain-button"});
            }
        });
    });

    SettingsSection(b, m.T("settings.defaultsHeading"), [&] {
        Paragraph(b, m.T("settings.defaultsHint"));
        namespace L = Services::SettingsLimits;
        // Draws one millimetre field. The outer lambda may capture by reference because it's
        // called only during this render. The commit inside it runs later and therefore holds just
        // its own copy of the setter.
        auto number = [&](std::string_view id, const std::string& label, const NumberLimits& limits, double value,
                          std::function<void(double)> set) {
            Fields::Number(b, fc, {.Id = id, .Label = label, .Unit = "mm", .Limits = limits, .Value = value,
                                   .Commit = [set](double v) {
                                       set(v);
                                       return true;
                                   }});
        };
        // Limits, getter and setter must belong to the same setting, and nothing but the argument
        // list ties them together. A mixed-up row would still compile, since all four settings are
        // doubles.
        number(Ids::Height, m.T("settings.height"), L::DefaultHeightMm, s->DefaultHeightMm(),
               [s](double v) { s->SetDefaultHeightMm(v); });
        number(Ids::Diameter, m.T("settings.diameter"), L::DefaultDiameterMm, s->DefaultDiameterMm(),
               [s](double v) { s->SetDefaultDiameterMm(v); });
        number(Ids::Wall, m.T("settings.wall"), L::DefaultWallThicknessMm, s->DefaultWallThicknessMm(),
               [s](double v) { s->SetDefaultWallThicknessMm(v); });
        number(Ids::Bottom, m.T("settings.bottom"), L::DefaultBottomThicknessMm, s->DefaultBottomThicknessMm(),
               [s](double v) { s->SetDefaultBottomThicknessMm(v); });
        // The two check boxes are stored independently here, so neither setter call touches the
        // other's value.
        CheckRow(b, Ids::ClosedSolid, m.T("settings.closedSolid"), s->DefaultClosedSolid(),
                 [s](bool on) { s->SetDefaultClosedSolid(on); });
        CheckRow(b, Ids::OpenTop, m.T("settings.openTop"), s->DefaultOpenTop(), [s](bool on) { s->SetDefaultOpenTop(on); });
    });

    SettingsSection(b, m.T("settings.libraryHeading"), [&] {
        Paragraph(b, m.T("settings.libraryHint"));
        SettingsRow(b, Ids::LibraryFolder, m.T("settings.libraryFolder"), [&] {
            b.OpenElement("input");
            b.AddAttribute("type", "text");
            b.AddAttribute("id", Ids::LibraryFolder);
            b.AddAttribute("class", "settings-text");
            b.AddAttribute("spellcheck", "false");
            b.AddAttribute("value", s->LibraryFolderPath());
            b.OnChange([pm](const ChangeEventArgs& e) {
                // An event without text is passed on as no value, while an emptied field arrives
                // as an empty string. The text is copied because it belongs to the event, and then
                // moved into the command.
                std::optional<std::string> text;
                if (const std::string* t = e.Text()) text = *t;
                return pm->OnLibraryFolderChanged(std::move(text));
            });
            b.CloseElement();
        });
        b.Element("div", [&] {
            b.AddAttribute("class", "settings-button-group");
            Fields::Button(b, {.Id = Ids::LibraryBrowse, .Text = m.T("settings.browse"), .Title = m.BrowseTitle(),
                               .OnClick = [pm] { return pm->BrowseLibraryFolder(); }, .Class = "secondary-button"});
            // The button shows only a symbol, so the same text is used for the tooltip and for the
            // name that screen readers speak.
            const std::string reset = m.T("settings.resetFolder");
            Fields::Button(b, {.Id = Ids::LibraryReset, .Text = "\xE2\x86\xBA", .Title = reset,  // ↺
                               .OnClick = [pm] { return pm->ResetLibraryFolderToDefault(); }, .Class = "secondary-button",
                               .AriaLabel = reset});
        });
    });

    SettingsSection(b, m.T("settings.qualityHeading"), [&] {
        // Both quality rows offer the same item list but hold separate settings. This one is
        // written by the store's setter, the export quality below by a command.
        Fields::Choice<Models::MeshQuality>(b, fc, {.Id = Ids::MeshQuality, .Label = m.T("settings.defaultMeshQuality"),
                                                    .Value = s->DefaultMeshQuality(), .Items = tables.MeshQualityItems,
                                                    .Commit = [s](Models::MeshQuality q) {
                                                        s->SetDefaultMeshQuality(q);
                                                        return true;
                                                    }});
        Fields::Choice<Models::MeshQuality>(b, fc, {.Id = Ids::ExportQuality, .Label = m.T("settings.exportQuality"),
                                                    .Value = s->DefaultExportQuality(), .Items = tables.MeshQualityItems,
                                                    .Commit = [pm](Models::MeshQuality q) {
                                                        pm->OnExportQualityChanged(q);
                                                        return true;
                                                    }});
    });

    SettingsSection(b, m.T("settings.printerHeading"), [&] {
        // This row uses Command, which hands back what the printer command returns, where the
        // quality rows use Commit and simply report true.
        Fields::Choice<std::string>(b, fc, {.Id = Ids::Printer, .Label = m.T("settings.printer"),
                                            .Value = s->DefaultPrinterPreset(), .Items = tables.DefaultPrinterItems,
                                            .Command = [pm](std::string key) { return pm->OnDefaultPrinterChanged(std::move(key)); }});
        Paragraph(b, m.T("settings.printerHint"));
    });

    SettingsSection(b, m.T("settings.colorHeading"), [&] {
        b.Element("div", [&] {
            b.AddAttribute("class", "settings-row");
            b.OpenElement("input");
            b.AddAttribute("type", "color");
            b.AddAttribute("id", Ids::SurfaceColor);
            // The row has no label element of its own, so the section's heading text names the
            // colour input for screen readers.
            b.AddAttribute("aria-label", m.T("settings.colorHeading"));
            b.AddAttribute("value", s->DefaultSurfaceColorHex());
            b.OnChange([s](const ChangeEventArgs& e) {
                const std::string* t = e.Text();
                // An event without text writes the stored colour back, which leaves the setting as
                // it was.
                s->SetDefaultSurfaceColorHex(t ? *t : s->DefaultSurfaceColorHex());
            });
            b.CloseElement();
            b.Element("span", [&] {
                b.AddAttribute("id", Ids::SurfaceColorText);
                b.AddAttribute("class", "settings-value");
                // Spells out the stored colour beside the swatch, so the exact value can be read
                // without opening the picker.
                b.AddContent(s->DefaultSurfaceColorHex());
            });
        });
        Paragraph(b, m.T("settings.colorHint"));
    });

    SettingsSection(b, m.T("settings.fileHeading"), [&] {
        Paragraph(b, m.T("settings.fileHint"));
        b.Element("div", [&] {
            b.AddAttribute("id", Ids::FilePath);
            b.AddAttribute("class", "settings-path");
            // Plain text and not an input: the path can be read here but not changed.
            b.AddContent(s->GetSettingsFilePathDisplay());
        });
    });
}

// Draws a warning and then one check box with a hint for every entry of a local table. A new
// switch needs an id, its texts, the store's getter and a command in that table, while the loop
// stays as it is.
void RenderExperimentalTab(RenderTreeBuilder& b, const SettingsDialogContext& c) {
    Services::SettingsCommands& m = *c.Commands;
    Services::SettingsCommands* pm = c.Commands;
    Services::AppSettingsService* s = c.Settings;
    SettingsSection(b, m.T("settings.experimentalHeading"), [&] {
        b.Element("div", [&] {
            b.AddAttribute("class", "settings-warning");
            b.AddAttribute("role", "note");
            b.AddContent("\xE2\x9A\xA0 " + m.T("settings.experimentalWarning"));  // ⚠
        });
        // One row of the table. The name and hint are owned strings, so they stay valid however
        // the text lookup returns them; the id can be a view because it points to a constant.
        struct Switch {
            std::string_view Id;
            std::string Name, Hint;
            bool On;
            std::function<void(const ChangeEventArgs&)> Changed;
        };
        // The On values are read from the store when the table is built, so a switch shows a new
        // state only after the next render.
        const Switch switches[] = {
            {Ids::ExpPottery, m.T("settings.expPottery"), m.T("settings.expPotteryHint"), s->ExperimentalPotteryWheel(),
             [pm](const ChangeEventArgs& e) { pm->OnExperimentalPotteryChanged(e); }},
            {Ids::ExpPrinterSim, m.T("settings.expPrinterSim"), m.T("settings.expPrinterSimHint"),
             s->ExperimentalPrinterSimulation(), [pm](const ChangeEventArgs& e) { pm->OnExperimentalPrinterSimChanged(e); }},
            {Ids::ExpMultiLoft, m.T("settings.expMultiLoft"), m.T("settings.expMultiLoftHint"),
             s->ExperimentalMultiObjectLoft(), [pm](const ChangeEventArgs& e) { pm->OnExperimentalMultiLoftChanged(e); }},
            {Ids::ExpForeignImport, "Foreign project import",
             "Opens projects saved by another design program. Only some of their settings carry over.",
             s->ExperimentalVantrelImport(), [pm](const ChangeEventArgs& e) { pm->OnExperimentalVantrelImportChanged(e); }},
        };
        for (const Switch& sw : switches) {
            // The check box reports a bool but the commands take a change event, so the value is
            // wrapped in one. The callback is copied into the handler because the table is gone
            // once the tab is drawn.
            CheckRow(b, sw.Id, sw.Name, sw.On, [changed = sw.Changed](bool on) { changed(ChangeEventArgs{"change", on}); });
            Paragraph(b, sw.Hint);
        }
    });
}

}  // namespace

// Draws the frame around the active tab: header, tab bar, content and footer. The state's section
// decides which tab is marked and drawn, and a click on a tab changes that section for the next
// render. It doesn't check whether the dialog is open, so the caller must do that.
void RenderSettingsDialog(RenderTreeBuilder& b, const SettingsDialogContext& c) {
    Services::SettingsCommands& m = *c.Commands;
    Services::SettingsCommands* pm = c.Commands;
    Services::SettingsDialogState* st = c.State;
    // A reference to the live state. Only click handlers write to it, after the render, so the tab
    // bar and the content agree on the active tab.
    const std::string& tab = st->section;
    b.OpenElement("div");
    b.AddAttribute("id", Ids::Panel);
    b.AddAttribute("class", "settings-panel");
    b.AddAttribute("role", "dialog");
    b.AddAttribute("aria-labelledby", Ids::Title);
    // A click that reaches the panel closes open menus, such as a drop-down left open in a tab.
    b.OnClick([pm] { pm->CloseMenus(); });

    b.Element("div", [&] {
        b.AddAttribute("class", "settings-header");
        b.Element("span", [&] {
            b.AddAttribute("id", Ids::Title);
            b.AddAttribute("class", "settings-title");
            b.AddContent("\xE2\x9A\x99 " + m.T("settings.title"));  // ⚙
        });
        // As with the folder reset, a symbol alone says nothing to a screen reader, so the text is
        // used twice.
        const std::string close = m.T("settings.close");
        Fields::Button(b, {.Id = Ids::Close, .Text = "\xC3\x97", .Title = close, .OnClick = [pm] { return pm->Close(); },
                           .Class = "icon-button", .AriaLabel = close});  // ×
    });

    b.Element("div", [&] {
        b.AddAttribute("class", "tab-bar");
        b.AddAttribute("role", "tablist");
        // Pairs a tab's key with the key of its title. A tab added here also needs a branch in the
        // content below, or it opens empty.
        const std::pair<std::string_view, const char*> tabs[] = {{Ids::TabGeneral, "settings.tabGeneral"},
                                                                 {Ids::TabRendering, "settings.tabRendering"},
                                                                 {Ids::TabExperimental, "settings.tabExperimental"}};
        for (const auto& [key, title] : tabs) {
            // One flag sets both the visible class and aria-selected, so what is seen and what a
            // screen reader says can't differ.
            const bool active = tab == key;
            b.OpenElement("button");
            b.AddAttribute("type", "button");
            b.AddAttribute("role", "tab");
            b.AddAttribute("id", std::string(Ids::TabPrefix) + std::string(key));
            b.AddAttribute("class", active ? "tab active" : "tab");
            b.AddAttribute("aria-selected", active ? "true" : "false");
            // The handler owns its copy of the key and only stores it.
            b.OnClick([st, k = std::string(key)] { st->section = k; });
            b.AddContent(m.T(title));
            b.CloseElement();
        }
    });

    b.Element("div", [&] {
        b.AddAttribute("id", Ids::Content);
        b.AddAttribute("class", "settings-content");
        // Only the active tab is drawn, so the controls of the others don't exist meanwhile. A
        // section that matches no key leaves the content empty. The rendering tab takes
        // references, so the receiver and the rendering commands must not be null.
        if (tab == Ids::TabGeneral) RenderGeneralTab(b, c);
        else if (tab == Ids::TabRendering) RenderRenderingTab(b, *c.Receiver, *c.Rendering, m.T("settings.renderingIntro"), c.Status);
        else if (tab == Ids::TabExperimental) RenderExperimentalTab(b, c);
    });

    b.Element("div", [&] {
        b.AddAttribute("class", "settings-footer");
        // A missing and an empty message are treated alike: no element is drawn, so no blank
        // status box appears.
        if (st->message && !st->message->empty()) {
            b.Element("span", [&] {
                b.AddAttribute("id", Ids::Message);
                b.AddAttribute("class", st->messageIsError ? "settings-status settings-status-error"
                                                                       : "settings-status settings-status-ok");
                // The status role lets screen readers announce the message without moving the
                // focus.
                b.AddAttribute("role", "status");
                b.AddContent(*st->message);
            });
        }
        Fields::Button(b, {.Id = Ids::SaveToFile, .Text = m.T("settings.saveToFile"),
                           .Title = m.T("settings.saveToFileTooltip"), .OnClick = [pm] { pm->SaveToFile(); },
                           .Class = "plain-button"});
        // Runs the same Close as the header's button but has its own id, because an id may occur
        // only once in a page.
        Fields::Button(b, {.Id = Ids::CloseFooter, .Text = m.T("settings.close"), .OnClick = [pm] { return pm->Close(); },
                           .Class = "primary-button"});
    });
    // Ends the panel, which was opened with OpenElement and so isn't closed by a lambda's end. An
    // early return added above would have to close it too.
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
