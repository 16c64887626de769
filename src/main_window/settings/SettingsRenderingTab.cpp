// The rendering tab: a field-by-field editor of the viewer's rendering settings. Every control
// stores its converted value and sends the whole rendering payload at once; text that does not
// convert stores and sends nothing. The last section copies, resets and pastes the settings as JSON.
#include "editors/CustomDropdown.h"
#include "editors/FieldRows.h"
#include "main_window/common/DropdownTables.h"
#include "main_window/settings/SettingsDialog.h"
#include "main_window/settings/SettingsIds.h"
#include "main_window/settings/SettingsParts.h"
#include "model/NumberFormat.h"
#include "viewer_bridge/RenderingCommands.h"

#include <string>

namespace Kelmora::Components::Layout {

namespace Ids = SettingsIds;
using Platform::RenderTreeBuilder;
using Services::RenderingCommands;

namespace {

// Slider limits; controls of one kind share them.
struct Limits {
    // Kept as text because Slider writes the three values into the range input unchanged; nothing
    // here does arithmetic on them.
    const char *Min, *Max, *Step;
};
constexpr Limits Unit{"0", "1", "0.01"};          // roughness, metalness, clearcoat, sheen
constexpr Limits Ambient{"0", "3", "0.01"};       // ambient and hemisphere intensity
constexpr Limits Position{"-20", "20", "0.1"};    // light positions
constexpr Limits Intensity{"0", "10", "0.05"};
constexpr Limits Exposure{"0", "3", "0.01"};
constexpr Limits Fov{"10", "120", "1"};
constexpr Limits EnvIntensity{"0", "3", "0.01"};
constexpr Limits Emissive{"0", "5", "0.01"};
constexpr Limits Ior{"1", "2.33", "0.01"};
// The step is 0.0001, which is why Light asks for four decimals in this slider's caption: at two,
// a bias of 0.0004 would read 0.00.
constexpr Limits Bias{"-0.01", "0.01", "0.0001"};
constexpr Limits NormalBias{"0", "0.2", "0.001"};
// The upper end and the step are shared by the general shadow map size and the one of each light.
// The lower end differs, 256 for the general one and 0 for a light, so it is passed at the call.
constexpr const char* MapSizeMax = "8192";
constexpr const char* MapSizeStep = "256";

// Lives on the stack of RenderRenderingTab for one render, while the handlers it creates run
// later, when the user changes something. A handler must therefore never capture the Tab itself;
// the ones below copy the address of a settings field or of the commands object, and both have to
// outlive the markup.
struct Tab {
    RenderTreeBuilder& b;
    Platform::Component& receiver;
    RenderingCommands& r;
    // Handed on by Number together with the receiver; the other controls have no use for it.
    std::function<void(std::string)> status;

    // Makes the callback that runs after a control has stored its value. The reference is first
    // turned into a local pointer, because capturing r directly would capture this, and the Tab is
    // gone by the time the callback runs.
    auto Apply() {
        RenderingCommands* rp = &r;
        return [rp] { return rp->ApplyRenderingSettings(); };
    }

    // Puts the tab's common prefix before a short name, so a light's "key-x" cannot clash with an
    // equal id elsewhere in the dialog. The same string serves as the control's id and as the
    // target of its label.
    static std::string Id(std::string_view name) { return std::string(Ids::RenderPrefix) + std::string(name); }

    template <class F>
    void Section(std::string_view heading, F body) {
        SettingsSection(b, heading, body);
    }
    template <class F>
    void Group(F body) {
        b.Element("div", [&] {
            b.AddAttribute("class", "settings-group");
            body();
        });
    }
    template <class F>
    void Row(const std::string& id, const std::string& label, F control) {
        SettingsRow(b, id, label, control);
    }

    // The caption carries the current value, so it is text made at render time. A range input
    // raises "change" when the thumb is released, not while it moves, so one drag sends the
    // payload once and the number in the caption stays as it was until the next render.
    void Slider(std::string_view name, std::string_view label, double& field, Limits l, int decimals) {
        const std::string id = Id(name);
        Row(id, std::string(label) + ": " + FormatFixed(field, decimals, decimals), [&] {
            b.OpenElement("input");
            b.AddAttribute("type", "range");
            b.AddAttribute("id", id);
            b.AddAttribute("min", l.Min);
            b.AddAttribute("max", l.Max);
            b.AddAttribute("step", l.Step);
            // Binds the settings field itself, not a copy: the new value lands in the field first,
            // and Apply then sends a payload that already contains it.
            b.BindValue(field, "change", Apply());
            b.CloseElement();
        });
    }
    template <class T>
    void Number(std::string_view name, std::string_view label, T& field, const char* min, const char* max,
                const char* step) {
        const std::string id = Id(name);
        // The limits come in as literals and are parsed here. One that did not parse would quietly
        // become 0, or 1 for the step, so keep them plain numbers. The last value is true for
        // integer fields.
        const NumberLimits limits{ParseTypedNumber(min).value_or(0), ParseTypedNumber(max).value_or(0),
                                  ParseTypedNumber(step).value_or(1), std::is_integral_v<T>};
        T* target = &field;
        // The field editor works in double whatever T is, so the value is widened on the way in
        // and cast on the way back. For an integer T the cast drops the fraction: 512.7 would be
        // stored as 512.
        Fields::Number(b, {&receiver, status}, {.Id = id, .Label = label, .Limits = limits,
                                                .Value = static_cast<double>(field), .Commit = [target](double v) {
                                                    *target = static_cast<T>(v);
                                                    // Nothing is refused at this point, since the range
                                                    // has already been given to the editor as Limits.
                                                    // The After callback then sends the settings.
                                                    return true;
                                                }, .After = Apply()});
    }
    // The colour stays text all the way; a browser's colour input reports it as # and six hex
    // digits, and that string is what the field receives.
    void Color(std::string_view name, std::string_view label, std::string& field) {
        const std::string id = Id(name);
        Row(id, std::string(label), [&] {
            b.OpenElement("input");
            b.AddAttribute("type", "color");
            b.AddAttribute("id", id);
            b.BindValue(field, "change", Apply());
            b.CloseElement();
        });
    }
    // Built by hand instead of through Row because the box comes before its label here. The label
    // still names the box by id, so a click on the words toggles it too.
    void Check(std::string_view name, std::string_view label, bool& field) {
        const std::string id = Id(name);
        b.Element("div", [&] {
            b.AddAttribute("class", "settings-check-row");
            b.OpenElement("input");
            b.AddAttribute("type", "checkbox");
            b.AddAttribute("id", id);
            b.BindChecked(field, "change", Apply());
            b.CloseElement();
            b.Element("label", [&] {
                b.AddAttribute("for", id);
                b.AddContent(label);
            });
        });
    }
    void Choice(std::string_view name, std::string_view label, std::string& field,
                const DropdownItems<std::string>& items) {
        const std::string id = Id(name);
        // The dropdown reports its choice after this method has returned, so its handler gets
        // plain pointers to the settings field and the commands instead of the parameters.
        std::string* target = &field;
        RenderingCommands* rp = &r;
        Row(id, std::string(label), [&] {
            b.AddComponent<CustomDropdown<std::string>>([&](CustomDropdown<std::string>& d) {
                d.Id = id;
                d.Value = field;
                d.Items = items;
                d.AriaLabel = std::string(label);
                d.ValueChanged = Platform::EventCallback<std::string>(&receiver, [target, rp](std::string v) {
                    if (!v.empty()) *target = std::move(v);  // no value keeps the current one, and still sends
                    return rp->ApplyRenderingSettings();
                });
            });
        });
    }
    // Draws one light as its own section. The key goes in front of every id, so "rim" gives
    // "rim-x" and "rim-color"; two lights drawn with the same key would share ids, and their
    // labels would then point at the wrong controls.
    void Light(std::string_view key, Models::LightSettings& l) {
        // A string_view cannot be joined to a literal with +, so the key is copied into a string
        // once for all the ids below.
        const std::string k(key);
        b.Element("section", [&] {
            b.AddAttribute("class", "settings-section settings-light");
            b.Element("h3", [&] {
                b.AddAttribute("class", "settings-heading");
                b.AddContent(l.Name + " light");  // the name is text from a paste: written as text, never markup
            });
            b.Element("div", [&] {
                b.AddAttribute("class", "settings-body");
                Slider(k + "-intensity", "Intensity", l.Intensity, Intensity, 2);
                Group([&] {
                    Slider(k + "-x", "X", l.X, Position, 1);
                    Slider(k + "-y", "Y", l.Y, Position, 1);
                    Slider(k + "-z", "Z", l.Z, Position, 1);
                });
                Group([&] {
                    Color(k + "-color", "Colour", l.Color);
                    Check(k + "-cast-shadow", "Casts shadow", l.CastShadow);
                });
                // The shadow controls exist only while the light casts a shadow. Hiding them does
                // not touch their values: bias, normal bias and map size stay in the settings and
                // show up again when the box is ticked.
                if (l.CastShadow) {
                    Group([&] {
                        Slider(k + "-shadow-bias", "Shadow bias", l.ShadowBias, Bias, 4);
                        Slider(k + "-shadow-normal-bias", "Shadow normal bias", l.ShadowNormalBias, NormalBias, 3);
                    });
                    // Starting at 0 with a step of 256, the maximum of 8192 is reached after
                    // exactly 32 steps.
                    Number(k + "-shadow-map-size", "Shadow map size", l.ShadowMapSize, "0", MapSizeMax, MapSizeStep);
                }
            });
        });
    }
};

}  // namespace

void RenderRenderingTab(RenderTreeBuilder& b, Platform::Component& receiver, RenderingCommands& rendering,
                        std::string_view intro, std::function<void(std::string)> status) {
    // Has to be a reference. The controls write straight into this object, and a copy would take
    // the edits and vanish at the end of the render.
    Models::RenderingSettings& s = rendering.Settings();
    const auto& t = DropdownTables::Get();
    // The status callback is moved in, so the parameter must not be used below this line.
    Tab tab{b, receiver, rendering, std::move(status)};

    b.Element("p", [&] {
        b.AddAttribute("class", "settings-hint");
        b.AddContent(intro);
    });
    tab.Section("Output", [&] {
        tab.Group([&] {
            tab.Choice("tone-mapping", "Tone mapping", s.ToneMapping, t.ToneMappingItems);
            tab.Choice("output-color-space", "Colour space", s.OutputColorSpace, t.OutputColorSpaceItems);
        });
        tab.Slider("exposure", "Exposure", s.ToneMappingExposure, Exposure, 2);
        tab.Group([&] {
            tab.Choice("shadow-type", "Shadows", s.ShadowType, t.ShadowTypeItems);
            // Shares its short name with the size in each light section, but those carry the
            // light's key in front, as in "key-shadow-map-size", so the ids stay distinct.
            tab.Number("shadow-map-size", "Shadow map size", s.ShadowMapSize, "256", MapSizeMax, MapSizeStep);
        });
        tab.Group([&] {
            tab.Choice("background-mode", "Background", s.BackgroundMode, t.BackgroundModeItems);
            tab.Color("background-color", "Background colour", s.BackgroundColor);
        });
    });
    tab.Section("Camera", [&] {
        // No decimals, to match the step of 1: the caption reads "Field of view (°): 45".
        tab.Slider("camera-fov", "Field of view (°)", s.CameraFov, Fov, 0);
        tab.Group([&] {
            tab.Number("camera-near", "Near plane", s.CameraNear, "0.001", "100", "0.01");
            tab.Number("camera-far", "Far plane", s.CameraFar, "10", "100000", "10");
        });
    });
    tab.Section("Material", [&] {
        tab.Slider("roughness", "Roughness", s.Roughness, Unit, 2);
        tab.Slider("metalness", "Metalness", s.Metalness, Unit, 2);
        tab.Slider("env-map-intensity", "Environment intensity", s.EnvMapIntensity, EnvIntensity, 2);
        tab.Group([&] {
            tab.Choice("material-side", "Sides drawn", s.MaterialSide, t.MaterialSideItems);
            tab.Check("flat-shading", "Flat shading", s.FlatShading);
        });
        tab.Check("wireframe", "Wireframe", s.Wireframe);
    });
    tab.Section("Emissive", [&] {
        tab.Group([&] {
            tab.Color("emissive-color", "Glow colour", s.EmissiveColor);
            tab.Slider("emissive-intensity", "Glow intensity", s.EmissiveIntensity, Emissive, 2);
        });
    });
    tab.Section("Physical material", [&] {
        b.Element("p", [&] {
            b.AddAttribute("class", "settings-hint");
            b.AddContent("Glaze-like coating and soft sheen on top of the base material.");
        });
        tab.Group([&] {
            tab.Slider("clearcoat", "Clear coat", s.Clearcoat, Unit, 2);
            tab.Slider("clearcoat-roughness", "Clear coat roughness", s.ClearcoatRoughness, Unit, 2);
        });
        tab.Slider("ior", "Index of refraction", s.IOR, Ior, 2);
        tab.Group([&] {
            tab.Slider("sheen", "Sheen", s.Sheen, Unit, 2);
            tab.Slider("sheen-roughness", "Sheen roughness", s.SheenRoughness, Unit, 2);
        });
        tab.Color("sheen-color", "Sheen colour", s.SheenColor);
    });
    tab.Section("Environment", [&] {
        tab.Group([&] {
            tab.Color("env-sky-color", "Sky", s.EnvSkyColor);
            tab.Color("env-mid-color", "Middle", s.EnvMidColor);
        });
        tab.Group([&] {
            tab.Color("env-horizon-color", "Horizon", s.EnvHorizonColor);
            tab.Color("env-ground-color", "Ground", s.EnvGroundColor);
        });
    });
    tab.Section("Ambient light", [&] {
        tab.Group([&] {
            tab.Slider("ambient-intensity", "Intensity", s.AmbientIntensity, Ambient, 2);
            tab.Color("ambient-color", "Colour", s.AmbientColor);
        });
        b.Element("p", [&] {
            b.AddAttribute("class", "settings-hint");
            b.AddContent("Lights every side evenly; keep it low so the form still shows.");
        });
    });
    tab.Section("Sky and ground light", [&] {
        tab.Slider("hemi-intensity", "Intensity", s.HemiIntensity, Ambient, 2);
        tab.Group([&] {
            tab.Color("hemi-sky-color", "Sky colour", s.HemiSkyColor);
            tab.Color("hemi-ground-color", "Ground colour", s.HemiGroundColor);
        });
    });
    // Element ids use fixed keys, never the (pasted) light names.
    tab.Light("key", s.Key);
    tab.Light("side", s.Side);
    tab.Light("fill", s.Fill);
    tab.Light("rim", s.Rim);
    tab.Light("bounce", s.Bounce);

    tab.Section("Settings as JSON", [&] {
        // The three buttons copy this pointer, since their clicks arrive after the render has
        // ended.
        RenderingCommands* rp = &rendering;
        b.Element("div", [&] {
            b.AddAttribute("class", "settings-button-group");
            Fields::Button(b, {.Id = Ids::RenderCopy, .Text = "Copy as JSON", .OnClick = [rp] { return rp->CopyRenderingJson(); }, .Class = "primary-button"});
            Fields::Button(b, {.Id = Ids::RenderReset, .Text = "Reset to defaults", .OnClick = [rp] { return rp->ResetRenderingDefaults(); }, .Class = "plain-button"});
        });
        b.Element("div", [&] {
            b.AddAttribute("class", "settings-row");
            b.Element("label", [&] {
                b.AddAttribute("class", "settings-label");
                b.AddAttribute("for", Ids::RenderPaste);
                b.AddContent("Paste JSON here");
            });
            b.OpenElement("textarea");
            b.AddAttribute("id", Ids::RenderPaste);
            b.AddAttribute("rows", "6");
            b.AddAttribute("spellcheck", "false");
            // Bound without a callback, unlike the controls above: the text is only kept, and the
            // settings stay as they are until the button below is pressed. A textarea raises
            // "change" when it loses focus, which happens before the click on that button is
            // delivered, so the handler, which is given no text, finds the pasted text already
            // stored.
            b.BindValue(rendering.JsonText(), "change");
            b.CloseElement();
        });
        Fields::Button(b, {.Id = Ids::RenderApply, .Text = "Apply pasted JSON", .OnClick = [rp] { return rp->ApplyPastedRenderingJson(); }, .Class = "primary-button"});
        // The element is left out altogether while there is no message. Its role makes it a polite
        // live region, so a screen reader can announce the outcome of a copy, reset or paste
        // without moving the focus.
        if (!rendering.Status().empty()) {
            b.Element("div", [&] {
                b.AddAttribute("id", Ids::RenderStatus);
                b.AddAttribute("class", "settings-status");
                b.AddAttribute("role", "status");
                b.AddContent(rendering.Status());
            });
        }
    });
}

}  // namespace Kelmora::Components::Layout
