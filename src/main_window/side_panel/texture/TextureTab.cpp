/*
 * Draws the texture tab as a stack of cards: the dimension choice, the pattern picker for that
 * dimension, then the settings, graph and scope cards that suit the picked type. Picking,
 * restoring and adding, moving or removing bands go through Commands. Plain field edits are
 * written straight into the current settings and followed by Debounced. The render code reads the
 * settings through a pointer that BuildRenderTree has checked, while handlers look them up afresh,
 * since the record may have changed by the time they run.
 */
#include "main_window/side_panel/texture/TextureTab.h"
#include "printing/Printability.h"

#include "editors/FieldRows.h"
#include "main_window/common/DropdownTables.h"
#include "main_window/side_panel/texture/PatternPreview.h"
#include "texture_graph/TexturePresets.h"
#include "texturing/TextureService.h"
#include "workflow/GraphEditorCommands.h"
#include "workflow/MeshRefresh.h"
#include "workflow/PanelNumbers.h"
#include "workflow/ShapeCommands.h"

#include <string_view>

#include <cctype>

namespace Kelmora::Components {

using Models::Texture1DType;
using Models::Texture2DType;
using Models::TextureSettings;
using Platform::RenderTreeBuilder;
using namespace Fields;
namespace Limits = Services::PanelLimits;

// BuildRenderTree compares the stored choice with the Services constants, while the dropdown takes
// its items from the layout tables. If the two spellings drifted apart, a picked dimension could
// match neither branch and show no picker, so the build stops instead. Going through string_view
// compares the text, not the addresses.
static_assert(std::string_view(Layout::TableKeys::TextureTab1D) == Services::TextureChoice1D);
static_assert(std::string_view(Layout::TableKeys::TextureTab2D) == Services::TextureChoice2D);

namespace {

// Tells whether a label already contains "graph" in any letter case. The cast to unsigned char is
// needed because tolower is undefined for negative char values, which the bytes of non-ASCII
// labels can be.
bool NamesAGraph(const std::string& label) {
    std::string lower(label);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("graph") != std::string::npos;
}
template <class F>
Locate<double> Field(TextureTab* tab, Models::CeramicModel* const* model, F member) {
    (void)tab;
    // Captures the address of the tab's Model pointer, not the pointer's value, so the locator
    // follows the tab to another model. It gives null when there is no model or the model has no
    // texture. The tab must outlive the locator, because the address points into it.
    return [model, member]() -> double* {
        return *model && (*model)->Texture ? &((*(*model)->Texture).*member) : nullptr;
    };
}
}  // namespace

// Decides which optional sliders RenderCard2D draws for a type. The flags are positional and must
// stay in the order of Optional2D's members. Graph presets and types 4 to 7 turn on all four; type
// 8 gives the first two, type 21 only the third, and type 22 the first and third. The tests use
// the enum's numbers, so renumbering the enum changes the sliders shown.
TextureTab::Optional2D TextureTab::OptionalFieldsFor(Texture2DType type) {
    const int t = static_cast<int>(type);
    const bool graph = Services::TextureService::IsGraphPreset(type);
    const bool cell = t >= 4 && t <= 7;
    return {graph || cell || t == 8 || t == 22, graph || cell || t == 8, graph || cell || t == 21 || t == 22,
            graph || cell};
}

// Four types, picked out by enum number, have no direction row. Any other value shows it,
// including a type added later.
bool TextureTab::ShowsDirection(Texture1DType type) {
    const int t = static_cast<int>(type);
    return t != 2 && t != 8 && t != 9 && t != 11;
}

void TextureTab::BuildRenderTree(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("class", "texture-tab");
    b.AddAttribute("id", "texture-tab");
    // Only a notice: the cards below are still drawn and can be edited while the primitive loft is
    // active.
    if (Model && Model->Mode == Models::ModelingMode::Loft && Model->LoftingMode == Models::LoftingMode::Primitives) {
        b.OpenElement("p");
        b.AddAttribute("class", "panel-notice");
        b.AddContent("A primitive loft carries no texture: the settings below apply once you switch back.");
        b.CloseElement();
    }
    RenderDimensionCard(b);
    const TextureSettings* t = T();
    const std::string choice = DimensionChoice ? *DimensionChoice : std::string();
    bool active = false;
    if (choice == Services::TextureChoice1D) {
        RenderPicker1D(b);
        // This check is what allows RenderCard1D, and RenderCommonFields under it, to use T()
        // without testing it. With type None the picker stays, but no settings follow.
        if (t && t->Type1D != Texture1DType::None) {
            RenderCard1D(b);
            active = true;
        }
    } else if (choice == Services::TextureChoice2D) {
        RenderPicker2D(b);
        if (t && t->Type2D != Texture2DType::None) {
            RenderCard2D(b);
            // The graph card comes in addition to the ordinary 2D settings, not in their place.
            if (Services::TextureService::IsGraphPreset(t->Type2D)) RenderGraphCard(b);
            active = true;
        }
    }
    // One scope card serves both dimensions. The flag is set only where the settings exist and a
    // type other than None is chosen, so RenderScopeCard can rely on them too.
    if (active) RenderScopeCard(b);
    b.CloseElement();
}

void TextureTab::RenderDimensionCard(RenderTreeBuilder& b) {
    const Context c{this, Status};
    Card(b, "texture-section", "Texture", [&] {
        // The handler copies the Resets pointer as it is at render time; without one the button
        // gets an empty handler.
        Button(b, {.Id = "texture-reset", .Text = "\xE2\x86\xBA", .Title = "Remove the texture and start again",
                   .OnClick = Resets ? [r = Resets] { return r->ResetTextureDimension(); } : Fields::Then{}, .Class = "panel-head-button"});
    }, [&] {
        Choice<std::string>(b, c, {.Id = "texture-dimension", .Label = "Dimension",
                                   .Value = DimensionChoice ? *DimensionChoice : std::string(Services::TextureChoice1D),
                                   .Items = Layout::DropdownTables::Get().TextureTabItems,
                                   .Commit = [this](std::string v) {
                                       // Without a place to keep the choice or a command to act on
                                       // it, nothing is changed.
                                       if (!DimensionChoice || !Commands) return false;
                                       *DimensionChoice = v.empty() ? std::string(Services::TextureChoice1D) : v;
                                       // The choice is stored first, with an empty pick turned
                                       // into 1D, so the command and whatever it redraws see the
                                       // new dimension. The commit then answers false even on
                                       // success: the command has done the work, and this row has
                                       // no After step.
                                       Commands->OnTextureDimensionChanged(*DimensionChoice);
                                       return false;
                                   }});
    });
}

namespace {
// The tile that clears the texture, shared by both pickers. It stands apart from the listed types
// because it has a symbol in place of a preview. The caller supplies the click, since clearing 1D
// and clearing 2D are different commands.
void NoTextureTile(RenderTreeBuilder& b, std::string_view id, bool selected, std::function<Platform::Task<void>()> click) {
    b.OpenElement("button");
    b.AddAttribute("class", selected ? "pattern-tile active" : "pattern-tile");
    b.AddAttribute("id", id);
    b.OnClick(std::move(click));
    b.OpenElement("span");
    b.AddAttribute("class", "pattern-none");
    b.AddContent("\xE2\x88\x85");  // empty set
    b.CloseElement();
    b.AddContent(" ");
    b.AddContent("No texture");
    b.CloseElement();
}
}  // namespace

void TextureTab::RenderPicker1D(RenderTreeBuilder& b) {
    const TextureSettings* t = T();
    Card(b, "texture-picker-1d", "Pattern", nullptr, [&] {
        b.OpenElement("div");
        b.AddAttribute("class", "pattern-grid");
        // If there are no settings, t is null and no tile is marked active, this one included.
        NoTextureTile(b, "tex1d-0", t && t->Type1D == Texture1DType::None, [this]() -> Platform::Task<void> {
            if (Commands) co_await Commands->Set1DTexture(Texture1DType::None);
        });
        // Without a table the picker still offers the tile above, so a texture can be cleared.
        if (Textures1D)
            for (const auto& [type, label] : *Textures1D) {
                const int v = static_cast<int>(type);
                b.OpenElement("button");
                b.AddAttribute("class", t && t->Type1D == type ? "pattern-tile active" : "pattern-tile");
                b.AddAttribute("id", "tex1d-" + std::to_string(v));
                // The type is captured by value because the handler outlives this pass of the
                // loop. The click goes through the command instead of writing Type1D here.
                b.OnClick([this, type]() -> Platform::Task<void> {
                    if (Commands) co_await Commands->Set1DTexture(type);
                });
                // Setting only Type1D makes the preview draw a waveform. It shows three cells
                // where the component's default is four.
                b.AddComponent<PatternPreview>([type](PatternPreview& p) {
                    p.Type1D = type;
                    p.Cells = 3;
                }, "p1-" + std::to_string(v));
                b.AddContent(" ");
                b.OpenElement("span");
                b.AddAttribute("class", "pattern-label");
                b.AddContent(label);  // escaped as text
                b.CloseElement();
                b.CloseElement();
            }
        b.CloseElement();
    });
}

void TextureTab::RenderPicker2D(RenderTreeBuilder& b) {
    const TextureSettings* t = T();
    Card(b, "texture-picker-2d", "Pattern", nullptr, [&] {
        b.OpenElement("div");
        b.AddAttribute("class", "pattern-grid");
        NoTextureTile(b, "tex2d-0", t && t->Type2D == Texture2DType::None, [this]() -> Platform::Task<void> {
            if (Commands) co_await Commands->Set2DTexture(Texture2DType::None);
        });
        if (Textures2D)
            for (const auto& [type, label] : *Textures2D) {
                const int v = static_cast<int>(type);
                // Graph presets get an extra class, a longer tooltip and, where the label leaves
                // it unsaid, a badge.
                const bool graph = Services::TextureService::IsGraphPreset(type);
                std::string cls = t && t->Type2D == type ? "pattern-tile active" : "pattern-tile";
                if (graph) cls += " graph-tile";
                b.OpenElement("button");
                b.AddAttribute("class", cls);
                b.AddAttribute("id", "tex2d-" + std::to_string(v));
                b.AddAttribute("title", graph ? label + " (texture graph)" : label);
                b.OnClick([this, type]() -> Platform::Task<void> {
                    if (Commands) co_await Commands->Set2DTexture(type);
                });
                // Setting only Type2D selects the heightmap drawing, and Shaded keeps its default
                // of true.
                b.AddComponent<PatternPreview>([type](PatternPreview& p) {
                    p.Type2D = type;
                    p.Cells = 4;
                }, "p2-" + std::to_string(v));
                b.AddContent(" ");
                b.OpenElement("span");
                b.AddAttribute("class", "pattern-label");
                b.AddContent(label);
                b.CloseElement();
                // The badge would only repeat a label that already names a graph ("Custom Graph graph").
                if (graph && !NamesAGraph(label)) {
                    b.AddContent(" ");
                    b.OpenElement("span");
                    b.AddAttribute("class", "graph-badge");
                    b.AddContent("graph");
                    b.CloseElement();
                }
                b.CloseElement();
            }
        b.CloseElement();
    });
}

// Draws the two rows both settings cards begin with. The settings are used unchecked, so this may
// only be called from a card that BuildRenderTree has let through.
void TextureTab::RenderCommonFields(RenderTreeBuilder& b, bool twoD) {
    const Context c{this, Status};
    TextureSettings* t = T();
    Models::CeramicModel* const* m = &Model;
    auto after = [this] { Debounced(); };
    const char* p = twoD ? "tex2d" : "tex1d";
    // The prefix keeps the ids of the two cards apart: "amplitude" becomes "tex1d-amplitude" or
    // "tex2d-amplitude".
    auto id = [p](const char* name) { return std::string(p) + "-" + name; };
    std::string ampId = id("amplitude"), sparseId = id("sparse");
    // The amplitude row carries the printability badge for the texture field; the spacing row has
    // none.
    Stepper(b, c, {ampId, "Amplitude", FormatB(t->TextureAmplitude) + " mm", 0.1, 8, 0.05, "Relief depth", "mm"}, Field(this, m, &TextureSettings::TextureAmplitude), after, Badges.For(Services::PrintabilityFields::Texture));
    Stepper(b, c, {sparseId, twoD ? "Cell spacing" : "Pattern spacing", FormatB(t->PatternSparse), 0.25, 10, 0.05, "Space between repeats"}, Field(this, m, &TextureSettings::PatternSparse), after);
    // The stepper goes up to 10, so the upper half of its range brings the note. The test is
    // strict: 5 shows nothing, 5.05 does.
    if (t->PatternSparse > 5) {
        b.OpenElement("p");
        b.AddAttribute("class", "panel-note");
        b.AddAttribute("id", id("sparse-note"));
        b.AddContent("Wide spacing: few repeats fit around the vessel.");
        b.CloseElement();
    }
}

void TextureTab::RenderCard1D(RenderTreeBuilder& b) {
    const Context c{this, Status};
    TextureSettings* t = T();
    Models::CeramicModel* const* m = &Model;
    auto after = [this] { Debounced(); };
    Card(b, "texture-card-1d", "Pattern settings", [&] {
        // Restoring is a command of its own and does not pass through the Debounced step used by
        // the rows below.
        Button(b, {.Id = "tex1d-restore", .Text = "\xE2\x9F\xB2", .Title = "Restore this pattern's defaults",
                   .OnClick = [this]() -> Platform::Task<void> {
                       if (Commands) co_await Commands->RestoreDefault1D();
                   }, .Class = "panel-small-button"});
    }, [&] {
        // Hiding the row leaves the stored direction as it is; it shows again with a type that has
        // one.
        if (ShowsDirection(t->Type1D))
            Choice<Models::PatternDirection>(b, c, {.Id = "tex1d-direction", .Label = "Direction", .Value = t->Direction,
                                                    .Items = Layout::DropdownTables::Get().PatternDirectionItems,
                                                    .Commit = [this](Models::PatternDirection v) {
                                                        // Fetched again at the time of the event; t belongs
                                                        // to the render and may be stale by then. Returning
                                                        // false reports that nothing was stored.
                                                        TextureSettings* now = T();
                                                        if (!now) return false;
                                                        now->Direction = v;
                                                        return true;
                                                    }, .After = after});
        RenderCommonFields(b, false);
        // Builds the commit for a whole-number field from a member pointer. Number delivers a
        // double, and the cast drops any fraction, so 3.9 would be stored as 3. The limits given
        // with each row must therefore stay within the range of int32_t.
        auto intField = [this](int32_t TextureSettings::* member) {
            return [this, member](double v) {
                TextureSettings* now = T();
                if (!now) return false;
                now->*member = static_cast<int32_t>(v);
                return true;
            };
        };
        Number(b, c, {.Id = "tex1d-rotate-group", .Label = "Rotate group", .Limits = Limits::RotateGroup, .Value = static_cast<double>(t->RotateGroup), .Commit = intField(&TextureSettings::RotateGroup), .After = after, .Title = "Rows turned together"});
        Stepper(b, c, {"tex1d-rotate-angle", "Rotate angle", FormatC(t->RotateAngle) + "\xC2\xB0", 0, 180, 1, "Turn of each group", "\xC2\xB0"}, Field(this, m, &TextureSettings::RotateAngle), after);
        Number(b, c, {.Id = "tex1d-spacing-layer", .Label = "Spacing layers", .Limits = Limits::Layers, .Value = static_cast<double>(t->SpacingLayer), .Commit = intField(&TextureSettings::SpacingLayer), .After = after});
        Number(b, c, {.Id = "tex1d-texture-layer", .Label = "Texture layers", .Limits = Limits::Layers, .Value = static_cast<double>(t->TextureLayer), .Commit = intField(&TextureSettings::TextureLayer), .After = after});
        // Toggle takes its After as a task, so Debounced is wrapped in a coroutine that finishes
        // at once.
        Toggle(b, {.Id = "tex1d-symmetric", .Label = "Symmetric displacement", .Value = t->SymmetricDisplacement, .Commit = [this](bool on) {
            TextureSettings* now = T();
            if (!now) return false;
            now->SymmetricDisplacement = on;
            return true;
        }, .After = [this]() -> Platform::Task<void> { Debounced(); co_return; }, .Title = "Push out and in alike"});
        Stepper(b, c, {"tex1d-uv-scale", "Scale", FormatB(t->UvScale) + "\xC3\x97", 0.25, 4, 0.05, "Pattern scale", "\xC3\x97"}, Field(this, m, &TextureSettings::UvScale), after);
        // The 1D card offers only the shift around the vessel; the shift upward and the rotation
        // are on the 2D card.
        Stepper(b, c, {"tex1d-uv-u", "Offset", FormatB(t->UvOffsetU), -1, 1, 0.01, "Shift around"}, Field(this, m, &TextureSettings::UvOffsetU), after);
    });
}

void TextureTab::RenderCard2D(RenderTreeBuilder& b) {
    const Context c{this, Status};
    TextureSettings* t = T();
    Models::CeramicModel* const* m = &Model;
    auto after = [this] { Debounced(); };
    // Worked out from the type at render time, so the optional rows below match the pattern being
    // drawn.
    const Optional2D show = OptionalFieldsFor(t->Type2D);
    // Both helpers turn a member pointer into a commit that finds the settings again when the
    // event comes and returns false if they are gone. There is one for flags and one for doubles.
    auto check = [this](bool TextureSettings::* member) {
        return [this, member](bool on) {
            TextureSettings* now = T();
            if (!now) return false;
            now->*member = on;
            return true;
        };
    };
    auto doubleField = [this](double TextureSettings::* member) {
        return [this, member](double v) {
            TextureSettings* now = T();
            if (!now) return false;
            now->*member = v;
            return true;
        };
    };
    auto afterTask = [this]() -> Platform::Task<void> { Debounced(); co_return; };
    Card(b, "texture-card-2d", "Pattern settings", [&] {
        Button(b, {.Id = "tex2d-restore", .Text = "\xE2\x9F\xB2", .Title = "Restore this pattern's defaults",
                   .OnClick = [this]() -> Platform::Task<void> {
                       if (Commands) co_await Commands->RestoreDefault2D();
                   }, .Class = "panel-small-button"});
    }, [&] {
        RenderCommonFields(b, true);
        b.OpenElement("p");
        b.AddAttribute("class", "panel-note");
        b.AddAttribute("id", "tex2d-cells");
        b.AddContent("Cells: ");
        b.OpenElement("span");
        // These counts are computed from the whole model on each render and cannot be edited here.
        // Model must be set, since it is dereferenced directly.
        b.AddContent(FormatC(Services::ResolvedCellsAround(*Model)));
        b.AddContent(" around \xC3\x97 ");
        b.AddContent(FormatC(Services::ResolvedCellsTall(*Model)));
        b.AddContent(" tall");
        b.CloseElement();
        b.CloseElement();
        Number(b, c, {.Id = "tex2d-row-size", .Label = "Row size", .Limits = Limits::PatternSize, .Value = t->RowPatternSize, .Commit = doubleField(&TextureSettings::RowPatternSize), .After = after});
        // Row and column size share one set of limits, so a change to PatternSize moves the range
        // of both.
        Number(b, c, {.Id = "tex2d-column-size", .Label = "Column size", .Limits = Limits::PatternSize, .Value = t->ColumnPatternSize, .Commit = doubleField(&TextureSettings::ColumnPatternSize), .After = after});
        Toggle(b, {.Id = "tex2d-inverted", .Label = "Inverted", .Value = t->Inverted, .Commit = check(&TextureSettings::Inverted), .After = afterTask});
        Toggle(b, {.Id = "tex2d-cross", .Label = "Cross arrangement", .Value = t->CrossArrangement, .Commit = check(&TextureSettings::CrossArrangement), .After = afterTask});
        Toggle(b, {.Id = "tex2d-symmetric", .Label = "Symmetric displacement", .Value = t->SymmetricDisplacement, .Commit = check(&TextureSettings::SymmetricDisplacement), .After = afterTask, .Title = "Push out and in alike"});
        Stepper(b, c, {"tex2d-uv-scale", "Scale", FormatB(t->UvScale) + "\xC3\x97", 0.25, 4, 0.05, "Pattern scale", "\xC3\x97"}, Field(this, m, &TextureSettings::UvScale), after);
        Stepper(b, c, {"tex2d-uv-rotation", "Rotation", FormatC(t->UvRotationDeg) + "\xC2\xB0", -180, 180, 1, "Turn the pattern", "\xC2\xB0"}, Field(this, m, &TextureSettings::UvRotationDeg), after);
        Stepper(b, c, {"tex2d-uv-u", "Offset U", FormatB(t->UvOffsetU), -1, 1, 0.01, "Shift around"}, Field(this, m, &TextureSettings::UvOffsetU), after);
        Stepper(b, c, {"tex2d-uv-v", "Offset V", FormatB(t->UvOffsetV), -1, 1, 0.01, "Shift up"}, Field(this, m, &TextureSettings::UvOffsetV), after);
        // The four optional sliders are only left out, never reset: a value set under one type
        // stays in the settings while another type hides its row.
        if (show.Sharpness)
            Stepper(b, c, {"tex2d-sharpness", "Sharpness", FormatB(t->Sharpness), 0, 1, 0.05, "Edge sharpness"}, Field(this, m, &TextureSettings::Sharpness), after);
        if (show.Smoothing)
            Stepper(b, c, {"tex2d-smoothing", "Smoothing", FormatB(t->Smoothing), 0, 1, 0.05, "Soften the relief"}, Field(this, m, &TextureSettings::Smoothing), after);
        if (show.Jitter)
            Stepper(b, c, {"tex2d-jitter", "Jitter", FormatB(t->Jitter), 0, 1, 0.05, "Irregular cells"}, Field(this, m, &TextureSettings::Jitter), after);
        if (show.CellRotation)
            Stepper(b, c, {"tex2d-cell-rotation", "Cell rotation", FormatC(t->CellRotationDeg) + "\xC2\xB0", -180, 180, 1, "Turn each cell", "\xC2\xB0"}, Field(this, m, &TextureSettings::CellRotationDeg), after);
        Number(b, c, {.Id = "tex2d-spacing-x", .Label = "Spacing X", .Unit = "mm", .Limits = Limits::SpacingMm, .Value = t->SpacingMmX, .Commit = doubleField(&TextureSettings::SpacingMmX), .After = after, .Title = "Gap between cells around"});
        Number(b, c, {.Id = "tex2d-spacing-y", .Label = "Spacing Y", .Unit = "mm", .Limits = Limits::SpacingMm, .Value = t->SpacingMmY, .Commit = doubleField(&TextureSettings::SpacingMmY), .After = after, .Title = "Gap between rows"});
        // Kept as a percentage from 0 to 100, not as a fraction, unlike the 0 to 1 sliders above.
        Stepper(b, c, {"tex2d-rotate-effect", "Twist", FormatC(t->RotateEffect) + " %", 0, 100, 1, "Twist up the vessel", "%"}, Field(this, m, &TextureSettings::RotateEffect), after);
    });
}

void TextureTab::RenderGraphCard(RenderTreeBuilder& b) {
    const TextureSettings* t = T();
    // The open state lives with the owner, behind a pointer, so it is not lost when this card is
    // drawn anew. A null pointer counts as closed.
    const bool shown = GraphTreeShown && *GraphTreeShown;
    Card(b, "texture-graph-card", "Texture graph", [&] {
        // With no editor connected the button is still drawn, and its tooltip says why it does
        // nothing.
        Button(b, {.Id = "texture-graph-open", .Text = "\u270E Edit",
                   .Title = OpenGraphEditor ? "Edit this graph in the graph editor" : "The graph editor is not available",
                   .OnClick = OpenGraphEditor, .Class = "panel-small-button"});
        b.AddContent(" ");
        Button(b, {.Id = "texture-graph-toggle", .Text = shown ? "Hide nodes" : "Show nodes", .OnClick = [this] {
            // Flips the owner's flag; the card reads it again on its next render.
            if (GraphTreeShown) *GraphTreeShown = !*GraphTreeShown;
        }, .Class = "panel-small-button"});
    }, [&] {
        // Leaving here while closed also avoids building the graph and its text on each render.
        if (!shown) return;
        // Two lookups may fail: the type may have no key, and the key may have no preset. Either
        // way the card keeps its heading and an empty body.
        const auto key = Services::TextureService::GraphKeyFor(t->Type2D);
        const auto* factory = key ? Services::TexturePresets::Find(*key) : nullptr;
        if (!factory) return;
        // The preset is a factory, so this graph is a temporary made for this render. Only its
        // description and tree text are kept in the page.
        const Services::TextureGraph graph = (*factory)();
        b.OpenElement("p");
        b.AddAttribute("id", "texture-graph-description");
        b.AddContent(graph.Description);
        b.CloseElement();
        const std::string tree = Services::RenderGraphTree(graph);
        b.OpenElement("pre");
        b.AddAttribute("id", "texture-graph-tree");
        // The tree text depends on its spaces and line breaks; wrapping or collapsing them would
        // spoil its layout.
        b.AddAttribute("style", "white-space:pre;margin:0");
        b.AddContent(tree);
        b.CloseElement();
    });
}

// Draws the limits of the textured height, the extra bands and the fades. Its ids start with plain
// "tex-" because the same card follows either dimension.
void TextureTab::RenderScopeCard(RenderTreeBuilder& b) {
    const Context c{this, Status};
    TextureSettings* t = T();
    Models::CeramicModel* const* m = &Model;
    auto after = [this] { Debounced(); };
    auto afterTask = [this]() -> Platform::Task<void> { Debounced(); co_return; };
    Card(b, "texture-scope-card", "Where the texture goes", nullptr, [&] {
        Number(b, c, {.Id = "tex-contour-gap", .Label = "Contour gap", .Limits = Limits::ContourGap, .Value = t->ContourGap, .Commit = [this](double v) {
            TextureSettings* now = T();
            if (!now) return false;
            now->ContourGap = v;
            return true;
        }, .After = after});
        // Both ends are fractions of the height, in steps of 0.01: From 0.25 and To 0.75 select
        // the middle half.
        Stepper(b, c, {"tex-scope-start", "From", FormatB(t->TextureScopeStart), 0, 1, 0.01, "Lower end of the textured height"}, Field(this, m, &TextureSettings::TextureScopeStart), after);
        Stepper(b, c, {"tex-scope-end", "To", FormatB(t->TextureScopeEnd), 0, 1, 0.01, "Upper end of the textured height"}, Field(this, m, &TextureSettings::TextureScopeEnd), after);

        b.OpenElement("div");
        b.AddAttribute("class", "panel-bands");
        b.OpenElement("div");
        b.AddAttribute("class", "panel-card-head");
        b.AddContent("Extra bands");
        Button(b, {.Id = "tex-band-add", .Text = "+ Band", .OnClick = [this] {
            // The new band is made by the command, which also owns the band ids used below.
            if (Commands) Commands->AddExtraBand();
        }, .Class = "panel-small-button"});
        b.CloseElement();
        if (t->ExtraBands.empty()) {
            b.OpenElement("p");
            b.AddAttribute("class", "panel-note");
            b.AddAttribute("id", "tex-bands-empty");
            b.AddContent("No extra bands.");
            b.CloseElement();
        }
        for (size_t i = 0; i < t->ExtraBands.size(); ++i) {
            // This reference is good only during the render. Adding or removing a band can move
            // the vector's elements, so no handler may capture it.
            const Models::TextureBand& band = t->ExtraBands[i];
            // The index names the elements, while the id tells the handlers which band to edit. If
            // the first of two bands is removed, the second takes over the "tex-band-0" names, yet
            // a handler made earlier still asks for its band by id. The 0 used without Commands
            // reaches no lookup, because each handler checks Commands first.
            const uint32_t bandId = Commands ? Commands->BandId(i) : 0;
            const std::string base = "tex-band-" + std::to_string(i);
            b.OpenElement("div");
            b.AddAttribute("class", "panel-band");
            b.AddAttribute("data-band", static_cast<int64_t>(bandId));
            // Two passes draw the two sliders, start first; isStart picks the id, the value shown
            // and the end that SetBand changes.
            for (const bool isStart : {true, false}) {
                b.OpenElement("input");
                b.AddAttribute("id", base + (isStart ? "-start" : "-end"));
                b.AddAttribute("type", "range");
                b.AddAttribute("min", "0");
                b.AddAttribute("max", "1");
                b.AddAttribute("step", "0.01");
                b.AddAttribute("value", Platform::FormatNumber(isStart ? band.Start : band.End));
                // The raw text goes to SetBand, so reading and checking the number is left to the
                // command. Debounced is not called from here either.
                b.OnChange([this, bandId, isStart](const Platform::ChangeEventArgs& e) {
                    const std::string* text = e.Text();
                    if (Commands && text) Commands->SetBand(bandId, isStart, *text);
                });
                b.CloseElement();
            }
            // Removal goes by id as well, so it cannot hit a neighbour that has moved into this
            // index.
            Button(b, {.Id = base + "-remove", .Text = "\xC3\x97", .Title = "Remove this band", .OnClick = [this, bandId] {
                if (Commands) Commands->RemoveBand(bandId);
            }, .Class = "panel-small-button"});
            b.OpenElement("div");
            b.AddAttribute("class", "panel-note");
            b.AddAttribute("id", base + "-values");
            b.AddContent("From " + FormatB(band.Start) + " to " + FormatB(band.End));
            b.CloseElement();
            // The band flags are written directly, unlike the two ends, so they need the Debounced
            // step that afterTask adds. FindBand gives null for a band removed in the meantime,
            // and the commit then returns false.
            auto bandFlag = [this, bandId](bool Models::TextureBand::* member) {
                return [this, bandId, member](bool on) {
                    Models::TextureBand* now = Commands ? Commands->FindBand(bandId) : nullptr;
                    if (!now) return false;
                    now->*member = on;
                    return true;
                };
            };
            Toggle(b, {.Id = base + "-fade-start", .Label = "Fade in", .Value = band.FadeStart, .Commit = bandFlag(&Models::TextureBand::FadeStart), .After = afterTask});
            Toggle(b, {.Id = base + "-fade-end", .Label = "Fade out", .Value = band.FadeEnd, .Commit = bandFlag(&Models::TextureBand::FadeEnd), .After = afterTask});
            // One width serves both fades of a band, so the row appears as soon as either is on.
            // Turning both off hides it and keeps the number.
            if (band.FadeStart || band.FadeEnd)
                Number(b, c, {.Id = base + "-fade-mm", .Label = "Fade width", .Unit = "mm", .Limits = Limits::BandFadeMm, .Value = band.FadeMm, .Commit = [this, bandId](double v) {
                                Models::TextureBand* now = Commands ? Commands->FindBand(bandId) : nullptr;
                                if (!now) return false;
                                now->FadeMm = v;
                                return true;
                            }, .After = after});
            b.CloseElement();
        }
        b.CloseElement();

        // The same scheme as the flag helper in RenderCard2D, for the fades of the main scope.
        auto scopeFlag = [this](bool TextureSettings::* member) {
            return [this, member](bool on) {
                TextureSettings* now = T();
                if (!now) return false;
                now->*member = on;
                return true;
            };
        };
        Toggle(b, {.Id = "tex-fade-start", .Label = "Fade in at the start", .Value = t->ScopeFadeStart, .Commit = scopeFlag(&TextureSettings::ScopeFadeStart), .After = afterTask});
        Toggle(b, {.Id = "tex-fade-end", .Label = "Fade out at the end", .Value = t->ScopeFadeEnd, .Commit = scopeFlag(&TextureSettings::ScopeFadeEnd), .After = afterTask});
        // This width belongs to the main scope and is separate from each band's FadeMm. It too
        // appears only while a fade is on, and it is a length in millimetres although the scope's
        // ends are fractions.
        if (t->ScopeFadeStart || t->ScopeFadeEnd)
            Stepper(b, c, {"tex-fade-mm", "Fade width", FormatA(t->ScopeFadeMm) + " mm", 0.5, 200, 0.5, "Length of the fades", "mm"}, Field(this, m, &TextureSettings::ScopeFadeMm), after);
    });
}

}  // namespace Kelmora::Components
