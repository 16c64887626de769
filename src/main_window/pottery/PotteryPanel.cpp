/*
 * Draws the pottery panel, and the dialog that picks which built-in stamps and rollers the panel
 * offers, as render tree elements built from the current state. A render reads state, model and
 * settings through one context, then writes controls whose handlers pass the user's input to the
 * PotteryMode commands. Two controls write a value themselves first: the snap slider stores into
 * the model and schedules a mesh refresh, and the performance dropdown stores into the pottery
 * state before it calls its command. Handlers run after the render function has returned, so the
 * objects they point to must outlive the rendered elements.
 */
#include "main_window/pottery/PotteryPanel.h"

#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "editors/CustomDropdown.h"
#include "main_window/common/DropdownTables.h"
#include "main_window/dialogs/DialogIds.h"
#include "main_window/dialogs/ModalFrame.h"
#include "model/Enums.h"
#include "ports/DialogsPort.h"
#include "pottery/PatternPreviews.h"
#include "workflow/PanelNumbers.h"
#include "workflow/PotteryMode.h"
#include "workflow/RefreshSchedule.h"

#include <charconv>
#include <string>

namespace Kelmora::Components::Layout {

namespace {

namespace Id = PotteryPanelIds;
using Platform::RenderTreeBuilder;
using Services::PerformanceLevels;
using Services::PotteryMode;

// A text in the interface language.
std::string Text(const Services::LocalizationService* loc, std::string_view key) {
    // Without a localization service the key itself is shown, so the panel still renders with
    // readable placeholders. The result is an owned copy, which callers can keep or join to other
    // text.
    return loc ? std::string(loc->Text(key)) : std::string(key);
}
using Platform::Task;

// The stamp snap strength: a share from none to full.
constexpr NumberLimits SnapLimits{0, 1, 0.05};

// Slider values and read-outs always carry a point: the window's C locale may be the user's.
std::string Fixed(double v, int decimals) {
    // The buffer bounds the length of the fixed notation. A value too long for 48 characters makes
    // to_chars report an error, and the text becomes "0" instead of a cut-off number.
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}
// A: plain values and millimetres; B: degrees; C: multipliers and snapping.
std::string FormatA(double v) { return Fixed(v, 1); }
// No decimals, so degrees are rounded to whole numbers: 44.6 gives "45".
std::string FormatB(double v) { return Fixed(v, 0); }
// Two decimals match the finest slider step of 0.05, so a multiplier of 1.15 reads "1.15" and not
// a rounded neighbour.
std::string FormatC(double v) { return Fixed(v, 2); }

// Profile tools show their member name.
std::string ToolName(PotteryTool tool) {
    // The array is indexed by the enum's numeric value, so its order must follow PotteryTool from
    // 0 to 5. The range check below keeps larger values, the surface tools, from reading past the
    // end; they get their label instead.
    static const char* const names[] = {"Push", "Pull", "Flare", "Pinch", "Trim", "Smooth"};
    int v = static_cast<int>(tool);
    return v >= 0 && v <= 5 ? names[v] : PotteryToolLabel(tool);
}

// Copies the text out of the event, and gives nullopt when the event carries none, so that the
// command decides what a missing value means. The commands take the optional by value, so they
// don't depend on the event object staying alive.
std::optional<std::string> TextOf(const Platform::ChangeEventArgs& e) {
    if (const auto* t = e.Text()) return *t;
    return std::nullopt;
}

// A grid button with an icon and a label, marked active when chosen.
template <class F>
void ChoiceButton(RenderTreeBuilder& b, const std::string& id, bool active, const std::string& hint,
                  const std::string& icon, const std::string& label, F onClick) {
    // OpenElement must be matched by the CloseElement at the end of this function, while Element
    // closes itself after its callback. The attributes are added before the child spans because
    // they belong to the button that was just opened.
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", id);
    b.AddAttribute("class", active ? "pottery-btn active" : "pottery-btn");
    // An empty hint leaves the attribute out altogether. The stamp and roller buttons rely on
    // this, as they pass "".
    if (!hint.empty()) b.AddAttribute("title", hint);
    // Repeats the active state for assistive technology, which can't see the class. The two must
    // be derived from the same flag.
    b.AddAttribute("aria-pressed", active ? "true" : "false");
    b.OnClick(std::move(onClick));
    b.Element("span", [&] {
        b.AddAttribute("class", "pottery-icon");
        // The icon is hidden from screen readers because the label next to it already names the
        // button.
        b.AddAttribute("aria-hidden", "true");
        b.AddContent(icon);
    });
    b.Element("span", [&] {
        b.AddAttribute("class", "pottery-label");
        b.AddContent(label);
    });
    b.CloseElement();
}

// A heading above a group of buttons. It is a plain div, so it does not label the group for
// assistive technology.
void Caption(RenderTreeBuilder& b, const std::string& text) {
    b.Element("div", [&] {
        b.AddAttribute("class", "pottery-caption");
        b.AddContent(text);
    });
}

template <class F>
void Slider(RenderTreeBuilder& b, const char* field, const std::string& label, const std::string& hint, const char* min,
            const char* max, const char* step, double value, const std::string& readOut, F onInput) {
    // The input sits inside its label, so the caption names the slider without a separate "for"
    // attribute. The field name completes the element id, so it has to be unique within the panel.
    b.Element("label", [&] {
        b.AddAttribute("class", "pottery-row");
        if (!hint.empty()) b.AddAttribute("title", hint);
        b.Element("span", [&] { b.AddContent(label); });
        b.OpenElement("input");
        b.AddAttribute("type", "range");
        b.AddAttribute("id", std::string(Id::SliderPrefix) + field);
        b.AddAttribute("min", min);
        b.AddAttribute("max", max);
        b.AddAttribute("step", step);
        // The value is written with two decimals whatever the read-out uses. With one decimal, a
        // value of 1.15 on a 0.05 step would be sent back rounded, and the thumb would jump off
        // its stop on the next render.
        b.AddAttribute("value", FormatC(value));
        // Input events fire while the thumb is being dragged, not just on release, so a handler
        // may run many times for one gesture and should stay cheap or debounce its work.
        b.OnInput(std::move(onInput));
        b.CloseElement();
        b.Element("span", [&] {
            b.AddAttribute("class", "pottery-value");
            b.AddContent(readOut);
        });
    });
}

}  // namespace

void RenderPotteryPanel(RenderTreeBuilder& b, const PotteryPanelContext& c) {
    // Short names for the two objects read most. Both pointers are dereferenced before the mode
    // check, so State and Model must be set even while pottery mode is off; Commands is needed
    // only past that check. The struct is local, so handlers must not capture it.
    struct {
        Services::PotteryState& pottery;
        Models::CeramicModel& model;
    } s{*c.State, *c.Model};
    if (!s.pottery.modeOn) return;
    PotteryMode& p = *c.Commands;
    auto T = [loc = c.Loc](std::string_view key) { return Text(loc, key); };
    // Asked once per render, so that the list of surface tools and the hint at the bottom agree on
    // whether the wheel turns.
    const bool stopped = p.IsWheelStopped();
    const bool surface = Pottery::IsSurfaceTool(s.pottery.settings.Tool);

    b.OpenElement("div");
    b.AddAttribute("class", s.pottery.panelExpanded ? "pottery-body pottery-body-expanded" : "pottery-body");
    b.AddAttribute("role", "group");
    b.AddAttribute("aria-label", T("pottery.title"));

    // Header.
    b.Element("div", [&] {
        b.AddAttribute("class", "pottery-header");
        b.Element("span", [&] {
            b.AddAttribute("class", "pottery-title");
            b.AddContent(T("pottery.title"));
        });
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", Id::Wheel);
        // The highlight is on while the wheel is stopped, the reverse of the other buttons, where
        // it marks the chosen item.
        b.AddAttribute("class", s.pottery.wheelRunning ? "pottery-btn" : "pottery-btn active");
        // The minimum width keeps the header from shifting when the caption changes between start
        // and stop.
        b.AddAttribute("style", "min-width:6em");
        b.AddAttribute("title", T(s.pottery.wheelRunning ? "pottery.wheelStopHint" : "pottery.wheelStartHint"));
        b.OnClick([&p]() -> Task<void> { co_await p.ToggleWheelRunning(); });
        b.AddContent(T(s.pottery.wheelRunning ? "pottery.wheelStop" : "pottery.wheelStart"));
        b.CloseElement();
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", Id::Expand);
        b.AddAttribute("class", "pottery-btn");
        b.AddAttribute("title", T(s.pottery.panelExpanded ? "pottery.collapseHint" : "pottery.expandHint"));
        b.OnClick([&p]() -> Task<void> { co_await p.TogglePotteryExpanded(); });
        b.AddContent(T(s.pottery.panelExpanded ? "pottery.collapse" : "pottery.expand"));
        b.CloseElement();
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", Id::Close);
        b.AddAttribute("class", "pottery-btn pottery-close");
        b.AddAttribute("title", T("pottery.close"));
        b.AddAttribute("aria-label", T("pottery.close"));
        b.OnClick([&p]() -> Task<void> { co_await p.TogglePotteryMode(); });
        b.AddContent("×");
        b.CloseElement();
    });

    // Tools.
    Caption(b, T("pottery.profileTools"));
    b.Element("div", [&] {
        b.AddAttribute("class", "pottery-grid");
        // The profile tools are the enum values 0 to 5, the same range ToolName has names for.
        // Both must change together if a tool is added.
        for (int v = 0; v <= 5; ++v) {
            auto tool = static_cast<PotteryTool>(v);
            std::string name = ToolName(tool);
            ChoiceButton(b, Id::ToolPrefix + std::to_string(v), s.pottery.settings.Tool == tool, name, PotteryToolIcon(tool), name,
                         [&p, tool] { p.SetPotteryTool(tool); });
        }
    });
    Caption(b, T("pottery.surfaceTools"));
    b.Element("div", [&] {
        b.AddAttribute("class", "pottery-grid");
        // Tools 6 and 8 are offered in both states, 7 and 9 only with the wheel stopped, and 10
        // only while it turns. This picks the buttons and does not change the chosen tool: if that
        // tool is not in the list, no button here is marked, yet the choices and sliders below
        // still follow it.
        const std::vector<int> tools = stopped ? std::vector<int>{6, 7, 8, 9} : std::vector<int>{6, 8, 10};
        for (int v : tools) {
            auto tool = static_cast<PotteryTool>(v);
            ChoiceButton(b, Id::ToolPrefix + std::to_string(v), s.pottery.settings.Tool == tool, PotteryToolHint(tool),
                         PotteryToolIcon(tool), PotteryToolLabel(tool), [&p, tool] { p.SetPotteryTool(tool); });
        }
    });

    // The chosen tool's own choices.
    auto choiceId = [](const char* group, int v) { return std::string(Id::ChoicePrefix) + group + "-" + std::to_string(v); };
    // The order of these branches matters. Punch, stamp and roller are tested before the general
    // surface case, so the tip and blade grids appear just for the remaining surface tools, and a
    // profile tool gets no choices at all.
    if (s.pottery.settings.Tool == PotteryTool::Punch) {
        Caption(b, T("pottery.punchPatterns"));
        b.Element("div", [&] {
            b.AddAttribute("class", "pottery-grid");
            for (int v = 0; v <= 4; ++v) {
                auto pat = static_cast<Models::PunchPattern>(v);
                ChoiceButton(b, choiceId("punch", v), s.pottery.settings.Punch == pat, PunchPatternHint(pat), PunchPatternIcon(pat),
                             PunchPatternLabel(pat), [&p, pat]() -> Task<void> { co_await p.SetPotteryPunchPattern(pat); });
            }
        });
    } else if (s.pottery.settings.Tool == PotteryTool::Stamp || s.pottery.settings.Tool == PotteryTool::Roller) {
        const bool roller = s.pottery.settings.Tool == PotteryTool::Roller;
        b.Element("div", [&] {
            b.AddAttribute("class", "pottery-caption pottery-caption-row");
            b.Element("span", [&] { b.AddContent(T(roller ? "pottery.rollers" : "pottery.stamps")); });
            b.OpenElement("button");
            b.AddAttribute("type", "button");
            b.AddAttribute("id", roller ? Id::PickRollers : Id::PickStamps);
            b.AddAttribute("class", "pottery-btn");
            b.AddAttribute("title", T("pottery.choosePatterns"));
            b.AddAttribute("aria-label", T("pottery.choosePatterns"));
            // The flag is captured by value because it is a local that is gone when the click
            // arrives.
            b.OnClick([&p, roller] { p.OpenPickPatternsModal(roller); });
            b.AddContent("⚙");
            b.CloseElement();
        });
        b.Element("div", [&] {
            b.AddAttribute("class", "pottery-grid");
            if (!roller) {
                for (auto pat : AllStampPatterns()) {
                    // Patterns switched off in the settings get no button. A pattern that is
                    // chosen but switched off stays in the tool settings, and then no button in
                    // the grid is marked.
                    if (!IsStampPatternEnabled(*c.Settings, pat)) continue;
                    ChoiceButton(b, choiceId("stamp", static_cast<int>(pat)), s.pottery.settings.Stamp == pat, "", StampPatternIcon(pat),
                                 StampPatternLabel(pat), [&p, pat]() -> Task<void> { co_await p.SetPotteryStampPattern(pat); });
                }
            } else {
                for (auto pat : AllRollerPatterns()) {
                    if (!IsRollerPatternEnabled(*c.Settings, pat)) continue;
                    ChoiceButton(b, choiceId("roller", static_cast<int>(pat)), s.pottery.settings.Roller == pat, "", RollerPatternIcon(pat),
                                 RollerPatternLabel(pat), [&p, pat]() -> Task<void> { co_await p.SetPotteryRollerPattern(pat); });
                }
            }
        });
    } else if (surface) {
        Caption(b, T("pottery.tips"));
        b.Element("div", [&] {
            b.AddAttribute("class", "pottery-grid");
            // The shapes on offer are listed one by one because their values are not consecutive;
            // a counting loop would also offer the values between them.
            for (int v : {0, 2, 4, 6, 8, 10}) {
                auto shape = static_cast<Models::PotteryToolShape>(v);
                ChoiceButton(b, choiceId("tip", v), s.pottery.settings.Shape == shape, PotteryShapeHint(shape), PotteryShapeIcon(shape),
                             PotteryShapeLabel(shape), [&p, shape]() -> Task<void> { co_await p.SetPotteryToolShape(shape); });
            }
        });
        Caption(b, T("pottery.blades"));
        b.Element("div", [&] {
            b.AddAttribute("class", "pottery-grid");
            for (int v = 0; v <= 2; ++v) {
                auto o = static_cast<Models::BladeOrientation>(v);
                ChoiceButton(b, choiceId("blade", v), s.pottery.settings.Orientation == o, BladeOrientationHint(o), BladeOrientationIcon(o),
                             BladeOrientationLabel(o), [&p, o]() -> Task<void> { co_await p.SetPotteryBladeOrientation(o); });
            }
        });
    }

    // Sliders.
    Slider(b, "speed", T("pottery.speed"), "", "0", "3", "0.05", s.pottery.wheelSpeed, FormatA(s.pottery.wheelSpeed),
           [&p](const Platform::ChangeEventArgs& e) -> Task<void> { co_await p.OnPotterySpeedChanged(TextOf(e)); });
    // The limits are texts for the browser's slider. The command still receives raw text, so it
    // can't take from this line that the number is in range.
    Slider(b, "size", T("pottery.size"), T("pottery.sizeHint"), "1", "40", "0.5", s.pottery.settings.Size, FormatA(s.pottery.settings.Size) + " mm",
           [&p](const Platform::ChangeEventArgs& e) { p.OnPotterySizeChanged(TextOf(e)); });
    Slider(b, "strength", T("pottery.strength"), T(surface ? "pottery.strengthSurfaceHint" : "pottery.strengthProfileHint"),
           "0.1", "30", "0.1", s.pottery.settings.Strength, FormatA(s.pottery.settings.Strength) + " mm",
           [&p](const Platform::ChangeEventArgs& e) { p.OnPotteryStrengthChanged(TextOf(e)); });
    Slider(b, "influence", T("pottery.influence"), T("pottery.influenceHint"), "0.1", "3", "0.05", s.pottery.settings.Influence,
           FormatC(s.pottery.settings.Influence) + "×", [&p](const Platform::ChangeEventArgs& e) { p.OnPotteryInfluenceChanged(TextOf(e)); });
    // Rotation is shown for surface tools only. The slider ends at 359 because 360 degrees would
    // be the same angle as 0.
    if (surface)
        Slider(b, "rotation", T("pottery.rotation"), T("pottery.rotationHint"), "0", "359", "1", s.pottery.settings.RotationDeg,
               FormatB(s.pottery.settings.RotationDeg) + "°", [&p](const Platform::ChangeEventArgs& e) { p.OnPotteryCutRotationChanged(TextOf(e)); });
    // Spacing and automatic spacing belong to the roller, so both disappear with any other tool
    // while their values stay in the pottery state.
    if (s.pottery.settings.Tool == PotteryTool::Roller) {
        Slider(b, "spacing", T("pottery.spacing"), T("pottery.spacingHint"), "0.3", "3", "0.05", s.pottery.patternSpacing,
               FormatA(s.pottery.patternSpacing) + "×", [&p](const Platform::ChangeEventArgs& e) { p.OnPotteryPatternSpacingChanged(TextOf(e)); });
        b.Element("label", [&] {
            b.AddAttribute("class", "pottery-row");
            b.AddAttribute("title", T("pottery.autoSpaceHint"));
            b.Element("span", [&] { b.AddContent(T("pottery.autoSpace")); });
            b.OpenElement("input");
            b.AddAttribute("type", "checkbox");
            b.AddAttribute("id", Id::AutoSpace);
            // In HTML the mere presence of "checked" ticks the box, so the attribute is left out
            // when the option is off and not set to "false".
            if (s.pottery.rollerAutoSpace) b.AddAttribute("checked", "checked");
            b.OnChange([&p](const Platform::ChangeEventArgs& e) {
                // An event without a boolean counts as unticked.
                const bool* v = e.Bool();
                p.OnPotteryRollerAutoSpaceChanged(v && *v);
            });
            b.CloseElement();
            b.Element("span", [&] { b.AddContent(T(s.pottery.rollerAutoSpace ? "pottery.on" : "pottery.off")); });
        });
    }
    // Snapping is offered only for polygon stamps. The slider's "0", "1" and "0.05" repeat
    // SnapLimits, which the handler uses to convert the text, so both places must be changed
    // together.
    if (s.pottery.settings.Tool == PotteryTool::Stamp && IsPolygonStampPattern(s.pottery.settings.Stamp)) {
        Slider(b, "snap", T("pottery.snap"), T("pottery.snapHint"), "0", "1", "0.05", s.model.PotteryStampSnapStrength,
               FormatC(s.model.PotteryStampSnapStrength), [model = c.Model, schedule = c.Schedule](const Platform::ChangeEventArgs& e) {
                   const auto* t = e.Text();
                   auto v = t ? ConvertNumberInput(*t, SnapLimits) : std::nullopt;
                   // Missing text or a failed conversion leaves the model as it was and starts no
                   // refresh.
                   if (!v) return;
                   model->PotteryStampSnapStrength = *v;
                   // The value is stored first, so the refresh builds with it. Debouncing keeps a
                   // drag, which sends many input events, from asking for a mesh at each step.
                   schedule->RefreshMeshDebounced();
               });
    }

    // Performance.
    b.Element("div", [&] {
        b.AddAttribute("class", "pottery-row");
        b.AddAttribute("title", T("pottery.performanceHint"));
        b.Element("span", [&] { b.AddContent(T("pottery.performance")); });
        b.AddComponent<CustomDropdown<std::string>>([&](CustomDropdown<std::string>& d) {
            d.Id = std::string(Id::Performance);
            d.Value = s.pottery.performanceLevel;
            d.Items = DropdownTables::Get().PerformanceLevelItems;
            d.AriaLabel = T("pottery.performance");
            d.ValueChanged = Platform::EventCallback<std::string>(c.Receiver, [st = c.State, &p](std::string v) -> Task<void> {
                // An empty choice falls back to the second level. The push takes no argument, so
                // the state has to hold the new level before it is called.
                st->performanceLevel = v.empty() ? std::string(PerformanceLevels[1]) : v;
                co_await p.PushPotteryPerformanceLevel();
            });
        });
    });

    // Counters and actions.
    const std::size_t marks = s.model.PotteryMarks.size();
    // Both counts are read once, so the numbers shown and the disabled buttons below match within
    // a render.
    const std::size_t undo = p.UndoDepth();
    b.Element("div", [&] {
        b.AddAttribute("class", "pottery-row pottery-counts");
        b.Element("span", [&] {
            b.AddContent(T("pottery.marks") + " ");
            b.Element("strong", [&] {
                b.AddAttribute("id", Id::MarkCount);
                b.AddContent(std::to_string(marks));
            });
            b.AddContent(" · " + T("pottery.undoSteps") + " ");
            b.Element("strong", [&] {
                b.AddAttribute("id", Id::UndoCount);
                b.AddContent(std::to_string(undo));
            });
        });
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", Id::Undo);
        b.AddAttribute("class", "pottery-btn");
        b.AddAttribute("title", T("pottery.undo"));
        b.AddAttribute("aria-label", T("pottery.undo"));
        // Undo depends on the history alone. The number of marks does not matter, as a step need
        // not leave a mark behind.
        if (undo == 0) b.AddAttribute("disabled", "disabled");
        b.OnClick([&p]() -> Task<void> { co_await p.UndoLastMark(); });
        b.AddContent("↶");
        b.CloseElement();
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", Id::Clear);
        b.AddAttribute("class", "pottery-btn");
        b.AddAttribute("title", T("pottery.clearHint"));
        // Clear is disabled only when there is nothing of either kind. With 0 marks and 2 undo
        // steps, for example, it stays usable.
        if (undo == 0 && marks == 0) b.AddAttribute("disabled", "disabled");
        b.OnClick([&p]() -> Task<void> { co_await p.ClearAllMarks(); });
        b.AddContent(T("pottery.clear"));
        b.CloseElement();
    });

    // Hint.
    b.Element("div", [&] {
        b.AddAttribute("id", Id::Hint);
        b.AddAttribute("class", "pottery-hint");
        if (stopped) {
            b.Element("p", [&] { b.AddContent(T("pottery.hintStopped1")); });
            b.Element("p", [&] { b.AddContent(T("pottery.hintStopped2")); });
        } else {
            // The turning hint is one sentence in three parts: lead text, tool name in emphasis,
            // tail text. The spaces are added here, so the translations need none at the joins.
            b.AddContent(T("pottery.hintTurning1") + " ");
            b.Element("em", [&] { b.AddContent(surface ? PotteryToolLabel(s.pottery.settings.Tool) : ToolName(s.pottery.settings.Tool)); });
            b.AddContent(" " + T(surface ? "pottery.hintTurningSurface" : "pottery.hintTurningProfile"));
        }
    });
    // Closes the outer div opened before the header. An early return anywhere in between would
    // leave it open and unbalance the tree.
    b.CloseElement();
}

void RenderPickPatterns(RenderTreeBuilder& b, const PotteryPanelContext& c) {
    // Only this flag gates the dialog; pottery mode itself is not checked here.
    if (!c.PickPatternsOpen) return;
    PotteryMode& p = *c.Commands;
    // The dialog's own state says which kind it was opened for, and that one flag picks both the
    // title and the list.
    const bool rollers = p.PickPatterns().ForRoller();
    const std::string title = Text(c.Loc, rollers ? "pottery.pickRollersTitle" : "pottery.pickStampsTitle");
    // Dismissing the frame runs the same command as the Cancel button. OpenModal and the
    // CloseModal at the end form a pair around the content.
    OpenModal(b, {Id::PickDialog, title, [&p] { p.CancelPickPatterns(); }});
    b.Element("p", [&] { b.AddContent(Text(c.Loc, "pottery.pickIntro")); });
    b.Element("div", [&] {
        b.AddAttribute("style", "display:flex;flex-direction:column;gap:4px");
        // One row per pattern. The name is the key that ties the element id, the tick lookup and
        // the toggle command together, so it must be the same for all three and unique within the
        // list.
        auto row = [&](const std::string& name, const std::string& preview, const std::string& label) {
            b.Element("label", [&] {
                b.AddAttribute("class", "pottery-pick-row");
                b.AddAttribute("style", "display:flex;align-items:center;gap:8px");
                b.OpenElement("input");
                b.AddAttribute("type", "checkbox");
                b.AddAttribute("id", std::string(Id::PickRowPrefix) + name);
                if (p.PickPatterns().IsTicked(name)) b.AddAttribute("checked", "checked");
                // The name is copied into the handler because the row's arguments are temporaries
                // that are gone once the list is built.
                b.OnChange([&p, name](const Platform::ChangeEventArgs& e) {
                    const bool* v = e.Bool();
                    p.TogglePickedPattern(name, v && *v);
                });
                b.CloseElement();
                b.Element("span", [&] {
                    b.AddAttribute("class", "pottery-pick-preview");
                    // The preview is markup and is inserted as such; AddContent would show its
                    // tags as text. The label beside it is plain text.
                    b.AddMarkupContent(Platform::MarkupString(preview));
                });
                b.Element("span", [&] { b.AddContent(label); });
            });
        };
        if (rollers) {
            // Unlike the grid in the panel, the list includes patterns that are switched off,
            // since this is where they can be ticked again.
            for (auto pat : AllRollerPatterns()) row(RollerPatternName(pat), RollerPatternPreview(pat), RollerPatternLabel(pat));
        } else {
            for (auto pat : AllStampPatterns()) row(StampPatternName(pat), StampPatternPreview(pat), StampPatternLabel(pat));
        }
    });
    b.Element("div", [&] {
        b.AddAttribute("class", DialogIds::FooterClass);
        ModalButton(b, Id::PickCancel, Services::DialogCaptions::Cancel, false, [&p] { p.CancelPickPatterns(); });
        ModalButton(b, Id::PickAccept, Services::DialogCaptions::Ok, true, [&p] { p.ConfirmPickPatterns(); });
    });
    CloseModal(b);
}

}  // namespace Kelmora::Components::Layout
