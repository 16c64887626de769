/*
 * Draws the reference-mesh panel from ReferenceState and wires its controls to ReferenceCommands.
 * The steppers write straight into the state and then push it to the viewer, while the buttons
 * leave the whole change to a command. Handlers run after the render has ended, so they hold plain
 * pointers to the state and the commands, and both objects must outlive the drawn panel.
 */
#include "main_window/reference/ReferencePanel.h"

#include "editors/FieldRows.h"
#include "platform/Component.h"
#include "workflow/ReferenceCommands.h"

#include <cmath>
#include <cstdio>

namespace Kelmora::Components::Layout {

namespace {

// The precision comes from the argument, so 12.34 with one decimal gives "12.3". Text longer than
// 63 characters is cut, since snprintf never writes past the buffer.
std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A stepper over a field of the reference state; its change is pushed to the viewer.
void Stepper(Platform::RenderTreeBuilder& b, const ReferencePanelContext& c, const std::string& id, const std::string& label,
             double& field, double min, double max, double step, const std::string& readout, std::string_view unit = {}) {
    // The setter runs later, when the reference parameter is gone, so it keeps the field's
    // address. That address must lie in the long-lived state, never in a local of the render.
    double* target = &field;
    Fields::Stepper(b, {c.Receiver, c.Status}, {id, label, readout, min, max, step, label, unit}, field,
                    [target](double v) { *target = v; }, [cmd = c.Commands] { return cmd->PushTemplateState(); });
}

}  // namespace

void RenderReferencePanel(Platform::RenderTreeBuilder& b, const ReferencePanelContext& c) {
    Services::ReferenceCommands& m = *c.Commands;
    Services::ReferenceCommands* cmd = c.Commands;
    Services::ReferenceState& r = *c.State;
    // Leaving before the first OpenElement keeps opened and closed elements in balance.
    if (!r.loaded) return;
    b.OpenElement("section");
    b.AddAttribute("class", "reference-panel-body");
    b.AddAttribute("aria-label", m.T("files.refTitle"));
    b.OpenElement("header");
    b.AddAttribute("class", "ref-header");
    b.Element("strong", [&] { b.AddContent(m.T("files.refTitle")); });
    b.AddContent(" ");
    b.Element("span", [&] {
        b.AddAttribute("id", ReferenceIds::Name);
        b.AddAttribute("class", "ref-name");
        b.AddAttribute("title", r.name);
        b.AddContent(r.name);
    });
    // The glyph shows the present state, while the tooltip names what a click will do: a visible
    // mesh has the tick and the "hide" text.
    Fields::Button(b, {.Id = ReferenceIds::Toggle, .Text = r.visible ? "✓" : "○", .Title = m.T(r.visible ? "files.refHide" : "files.refShow"), .OnClick = [cmd]() { return cmd->ToggleTemplateVisible(); }, .Class = "ref-button"});
    Fields::Button(b, {.Id = ReferenceIds::Remove, .Text = "×", .Title = m.T("files.refRemove"), .OnClick = [cmd]() { return cmd->ClearTemplate(); }, .Class = "ref-button"});
    b.CloseElement();
    b.Element("div", [&] {
        b.AddAttribute("id", ReferenceIds::Triangles);
        b.AddAttribute("class", "ref-info");
        b.AddContent(m.Format("files.refTriangles", {std::to_string(r.triangleCount)}));
    });
    // The small addition makes up for binary rounding: 0.29 * 100 comes to just under 29 and would
    // otherwise be floored to 28%.
    Stepper(b, c, ReferenceIds::Opacity, m.T("files.refOpacity"), r.opacity, 0.05, 1, 0.05,
            std::to_string(int(std::floor(r.opacity * 100 + 1e-9))) + "%");
    b.Element("div", [&] {
        b.AddAttribute("class", "ref-caption");
        b.AddContent(m.T("files.refOffset"));
    });
    // The three arrays run in parallel, so index 1 gives the id "ref-offset-y", the label "Y" and
    // the field offsetY. A change of order must be made in all of them.
    const char* axes[] = {"x", "y", "z"};
    double* offsets[] = {&r.offsetX, &r.offsetY, &r.offsetZ};
    double* rotations[] = {&r.rotationX, &r.rotationY, &r.rotationZ};
    for (int a = 0; a < 3; ++a)
        Stepper(b, c, std::string(ReferenceIds::OffsetPrefix) + axes[a], std::string(1, char('X' + a)), *offsets[a], -200, 200, 0.5,
                Fixed(*offsets[a], 1), "mm");
    b.Element("div", [&] {
        b.AddAttribute("class", "ref-caption");
        b.AddContent(m.T("files.refRotation"));
    });
    for (int a = 0; a < 3; ++a)
        Stepper(b, c, std::string(ReferenceIds::RotationPrefix) + axes[a], std::string(1, char('X' + a)), *rotations[a], -180, 180, 1,
                Fixed(*rotations[a], 0) + "°", "°");
    Stepper(b, c, ReferenceIds::Scale, m.T("files.refScale"), r.scale, 0.1, 5, 0.05, Fixed(r.scale, 2) + "×", "×");
    b.OpenElement("div");
    b.AddAttribute("class", "ref-actions");
    Fields::Button(b, {.Id = ReferenceIds::Center, .Text = m.T("files.refCenter"), .Title = m.T("files.refCenter"), .OnClick = [cmd]() { return cmd->TemplateCenter(); }, .Class = "ref-button"});
    Fields::Button(b, {.Id = ReferenceIds::Floor, .Text = m.T("files.refFloor"), .Title = m.T("files.refFloor"), .OnClick = [cmd]() { return cmd->TemplateSnapToFloor(); }, .Class = "ref-button"});
    Fields::Button(b, {.Id = ReferenceIds::Reset, .Text = m.T("files.refReset"), .Title = m.T("files.refReset"), .OnClick = [cmd]() { return cmd->ResetTemplateTransformAndPush(); }, .Class = "ref-button"});
    // The first close ends the row of action buttons, the second the section opened at the top.
    b.CloseElement();
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
