#include "main_window/side_panel/texture/TextureTab.h"
#include "printing/Printability.h"

#include "editors/CustomDropdown.h"
#include "main_window/DropdownTables.h"
#include "main_window/side_panel/texture/PanelRows.h"
#include "main_window/side_panel/texture/PatternPreview.h"
#include "texture_graph/TexturePresets.h"
#include "workflow/GraphEditorCommands.h"
#include "texturing/TextureService.h"

#include <string_view>

#include <cctype>

namespace Kelmora::Components {

using Models::Texture1DType;
using Models::Texture2DType;
using Models::TextureSettings;
using Platform::RenderTreeBuilder;
using namespace SidePanel;
namespace Limits = Services::PanelLimits;

static_assert(std::string_view(Layout::TableKeys::TextureTab1D) == Services::TextureChoice1D);
static_assert(std::string_view(Layout::TableKeys::TextureTab2D) == Services::TextureChoice2D);

namespace {

bool NamesAGraph(const std::string& label) {
    std::string lower(label);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("graph") != std::string::npos;
}
template <class F>
Locate<double> Field(TextureTab* tab, Models::CeramicModel* const* model, F member) {
    (void)tab;
    return [model, member]() -> double* {
        return *model && (*model)->Texture ? &((*(*model)->Texture).*member) : nullptr;
    };
}
}  // namespace

TextureTab::Optional2D TextureTab::OptionalFieldsFor(Texture2DType type) {
    const int t = static_cast<int>(type);
    const bool graph = Services::TextureService::IsGraphPreset(type);
    const bool cell = t >= 4 && t <= 7;
    return {graph || cell || t == 8 || t == 22, graph || cell || t == 8, graph || cell || t == 21 || t == 22,
            graph || cell};
}

bool TextureTab::ShowsDirection(Texture1DType type) {
    const int t = static_cast<int>(type);
    return t != 2 && t != 8 && t != 9 && t != 11;
}

void TextureTab::BuildRenderTree(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("class", "texture-tab");
    b.AddAttribute("id", "texture-tab");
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
        if (t && t->Type1D != Texture1DType::None) {
            RenderCard1D(b);
            active = true;
        }
    } else if (choice == Services::TextureChoice2D) {
        RenderPicker2D(b);
        if (t && t->Type2D != Texture2DType::None) {
            RenderCard2D(b);
            if (Services::TextureService::IsGraphPreset(t->Type2D)) RenderGraphCard(b);
            active = true;
        }
    }
    if (active) RenderScopeCard(b);
    b.CloseElement();
}

void TextureTab::RenderDimensionCard(RenderTreeBuilder& b) {
    Card(b, "texture-section", "Texture", [&] {
        b.OpenElement("button");
        b.AddAttribute("class", "panel-head-button");
        b.AddAttribute("id", "texture-reset");
        b.AddAttribute("title", "Remove the texture and start again");
        b.AddAttribute("disabled", !ResetTexture);
        b.OnClick([this]() -> Platform::Task<void> {
            if (ResetTexture) co_await ResetTexture();
        });
        b.AddContent("\xE2\x86\xBA");  // anticlockwise arrow
        b.CloseElement();
    }, [&] {
        b.AddComponent<CustomDropdown<std::string>>([&](CustomDropdown<std::string>& d) {
            d.Value = DimensionChoice ? *DimensionChoice : std::string(Services::TextureChoice1D);
            d.Items = Layout::DropdownTables::Get().TextureTabItems;
            d.Id = std::string("texture-dimension");
            d.ValueChanged = Platform::EventCallback<std::string>(this, [this](std::string v) {
                if (!DimensionChoice || !Commands) return;
                *DimensionChoice = v.empty() ? std::string(Services::TextureChoice1D) : v;
                Commands->OnTextureDimensionChanged(*DimensionChoice);
            });
        });
    });
}

namespace {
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
        NoTextureTile(b, "tex1d-0", t && t->Type1D == Texture1DType::None, [this]() -> Platform::Task<void> {
            if (Commands) co_await Commands->Set1DTexture(Texture1DType::None);
        });
        if (Textures1D)
            for (const auto& [type, label] : *Textures1D) {
                const int v = static_cast<int>(type);
                b.OpenElement("button");
                b.AddAttribute("class", t && t->Type1D == type ? "pattern-tile active" : "pattern-tile");
                b.AddAttribute("id", "tex1d-" + std::to_string(v));
                b.OnClick([this, type]() -> Platform::Task<void> {
                    if (Commands) co_await Commands->Set1DTexture(type);
                });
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

void TextureTab::RenderCommonFields(RenderTreeBuilder& b, bool twoD) {
    TextureSettings* t = T();
    Models::CeramicModel* const* m = &Model;
    auto after = [this] { Debounced(); };
    const char* p = twoD ? "tex2d" : "tex1d";
    auto id = [p](const char* name) { return std::string(p) + "-" + name; };
    std::string ampId = id("amplitude"), sparseId = id("sparse");
    StepperField(b, this, {ampId, "Amplitude", FormatB(t->TextureAmplitude) + " mm", 0.1, 8, 0.05, "Relief depth"},
                 Field(this, m, &TextureSettings::TextureAmplitude), after,
                 Badge ? Badge(Services::PrintabilityFields::Texture) : CaptionBadge{});
    StepperField(b, this,
                 {sparseId, twoD ? "Cell spacing" : "Pattern spacing", FormatB(t->PatternSparse), 0.25, 10, 0.05,
                  "Space between repeats"},
                 Field(this, m, &TextureSettings::PatternSparse), after);
    if (t->PatternSparse > 5) {
        b.OpenElement("p");
        b.AddAttribute("class", "panel-note");
        b.AddAttribute("id", id("sparse-note"));
        b.AddContent("Wide spacing: few repeats fit around the vessel.");
        b.CloseElement();
    }
}

void TextureTab::RenderCard1D(RenderTreeBuilder& b) {
    TextureSettings* t = T();
    Models::CeramicModel* const* m = &Model;
    auto after = [this] { Debounced(); };
    Card(b, "texture-card-1d", "Pattern settings", [&] {
        b.OpenElement("button");
        b.AddAttribute("class", "panel-small-button");
        b.AddAttribute("id", "tex1d-restore");
        b.AddAttribute("title", "Restore this pattern's defaults");
        b.OnClick([this]() -> Platform::Task<void> {
            if (Commands) co_await Commands->RestoreDefault1D();
        });
        b.AddContent("\xE2\x9F\xB2");
        b.CloseElement();
    }, [&] {
        if (ShowsDirection(t->Type1D)) {
            b.OpenElement("div");
            b.AddAttribute("class", "panel-field");
            b.OpenElement("label");
            b.AddContent("Direction");
            b.CloseElement();
            b.AddComponent<CustomDropdown<Models::PatternDirection>>([&](CustomDropdown<Models::PatternDirection>& d) {
                d.Value = t->Direction;
                d.Items = Layout::DropdownTables::Get().PatternDirectionItems;
                d.Id = std::string("tex1d-direction");
                d.ValueChanged = Platform::EventCallback<Models::PatternDirection>(this, [this](Models::PatternDirection v) {
                    if (TextureSettings* now = T()) {
                        now->Direction = v;
                        Debounced();
                    }
                });
            });
            b.CloseElement();
        }
        RenderCommonFields(b, false);
        auto intField = [this](int32_t TextureSettings::* member) {
            return [this, member](double v) {
                TextureSettings* now = T();
                if (!now) return false;
                now->*member = static_cast<int32_t>(v);
                return true;
            };
        };
        NumberField(b, "tex1d-rotate-group", "Rotate group", t->RotateGroup, Limits::RotateGroup,
                    intField(&TextureSettings::RotateGroup), after, "Rows turned together");
        StepperField(b, this, {"tex1d-rotate-angle", "Rotate angle", FormatC(t->RotateAngle) + "\xC2\xB0", 0, 180, 1, "Turn of each group"},
                     Field(this, m, &TextureSettings::RotateAngle), after);
        NumberField(b, "tex1d-spacing-layer", "Spacing layers", t->SpacingLayer, Limits::Layers,
                    intField(&TextureSettings::SpacingLayer), after);
        NumberField(b, "tex1d-texture-layer", "Texture layers", t->TextureLayer, Limits::Layers,
                    intField(&TextureSettings::TextureLayer), after);
        CheckField(b, "tex1d-symmetric", "Symmetric displacement", t->SymmetricDisplacement, [this](bool on) {
            TextureSettings* now = T();
            if (!now) return false;
            now->SymmetricDisplacement = on;
            return true;
        }, [this]() -> Platform::Task<void> { Debounced(); co_return; }, "Push out and in alike");
        StepperField(b, this, {"tex1d-uv-scale", "Scale", FormatB(t->UvScale) + "\xC3\x97", 0.25, 4, 0.05, "Pattern scale"},
                     Field(this, m, &TextureSettings::UvScale), after);
        StepperField(b, this, {"tex1d-uv-u", "Offset", FormatB(t->UvOffsetU), -1, 1, 0.01, "Shift around"},
                     Field(this, m, &TextureSettings::UvOffsetU), after);
    });
}

void TextureTab::RenderCard2D(RenderTreeBuilder& b) {
    TextureSettings* t = T();
    Models::CeramicModel* const* m = &Model;
    auto after = [this] { Debounced(); };
    const Optional2D show = OptionalFieldsFor(t->Type2D);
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
        b.OpenElement("button");
        b.AddAttribute("class", "panel-small-button");
        b.AddAttribute("id", "tex2d-restore");
        b.AddAttribute("title", "Restore this pattern's defaults");
        b.OnClick([this]() -> Platform::Task<void> {
            if (Commands) co_await Commands->RestoreDefault2D();
        });
        b.AddContent("\xE2\x9F\xB2");
        b.CloseElement();
    }, [&] {
        RenderCommonFields(b, true);
        b.OpenElement("p");
        b.AddAttribute("class", "panel-note");
        b.AddAttribute("id", "tex2d-cells");
        b.AddContent("Cells: ");
        b.OpenElement("span");
        b.AddContent(FormatC(CellsAround ? CellsAround() : 0));
        b.AddContent(" around \xC3\x97 ");
        b.AddContent(FormatC(CellsTall ? CellsTall() : 0));
        b.AddContent(" tall");
        b.CloseElement();
        b.CloseElement();
        NumberField(b, "tex2d-row-size", "Row size", t->RowPatternSize, Limits::PatternSize,
                    doubleField(&TextureSettings::RowPatternSize), after);
        NumberField(b, "tex2d-column-size", "Column size", t->ColumnPatternSize, Limits::PatternSize,
                    doubleField(&TextureSettings::ColumnPatternSize), after);
        CheckField(b, "tex2d-inverted", "Inverted", t->Inverted, check(&TextureSettings::Inverted), afterTask);
        CheckField(b, "tex2d-cross", "Cross arrangement", t->CrossArrangement, check(&TextureSettings::CrossArrangement), afterTask);
        CheckField(b, "tex2d-symmetric", "Symmetric displacement", t->SymmetricDisplacement,
                   check(&TextureSettings::SymmetricDisplacement), afterTask, "Push out and in alike");
        StepperField(b, this, {"tex2d-uv-scale", "Scale", FormatB(t->UvScale) + "\xC3\x97", 0.25, 4, 0.05, "Pattern scale"},
                     Field(this, m, &TextureSettings::UvScale), after);
        StepperField(b, this, {"tex2d-uv-rotation", "Rotation", FormatC(t->UvRotationDeg) + "\xC2\xB0", -180, 180, 1, "Turn the pattern"},
                     Field(this, m, &TextureSettings::UvRotationDeg), after);
        StepperField(b, this, {"tex2d-uv-u", "Offset U", FormatB(t->UvOffsetU), -1, 1, 0.01, "Shift around"},
                     Field(this, m, &TextureSettings::UvOffsetU), after);
        StepperField(b, this, {"tex2d-uv-v", "Offset V", FormatB(t->UvOffsetV), -1, 1, 0.01, "Shift up"},
                     Field(this, m, &TextureSettings::UvOffsetV), after);
        if (show.Sharpness)
            StepperField(b, this, {"tex2d-sharpness", "Sharpness", FormatB(t->Sharpness), 0, 1, 0.05, "Edge sharpness"},
                         Field(this, m, &TextureSettings::Sharpness), after);
        if (show.Smoothing)
            StepperField(b, this, {"tex2d-smoothing", "Smoothing", FormatB(t->Smoothing), 0, 1, 0.05, "Soften the relief"},
                         Field(this, m, &TextureSettings::Smoothing), after);
        if (show.Jitter)
            StepperField(b, this, {"tex2d-jitter", "Jitter", FormatB(t->Jitter), 0, 1, 0.05, "Irregular cells"},
                         Field(this, m, &TextureSettings::Jitter), after);
        if (show.CellRotation)
            StepperField(b, this, {"tex2d-cell-rotation", "Cell rotation", FormatC(t->CellRotationDeg) + "\xC2\xB0", -180, 180, 1, "Turn each cell"},
                         Field(this, m, &TextureSettings::CellRotationDeg), after);
        NumberField(b, "tex2d-spacing-x", "Spacing X (mm)", t->SpacingMmX, Limits::SpacingMm,
                    doubleField(&TextureSettings::SpacingMmX), after, "Gap between cells around");
        NumberField(b, "tex2d-spacing-y", "Spacing Y (mm)", t->SpacingMmY, Limits::SpacingMm,
                    doubleField(&TextureSettings::SpacingMmY), after, "Gap between rows");
        StepperField(b, this, {"tex2d-rotate-effect", "Twist", FormatC(t->RotateEffect) + " %", 0, 100, 1, "Twist up the vessel"},
                     Field(this, m, &TextureSettings::RotateEffect), after);
    });
}

void TextureTab::RenderGraphCard(RenderTreeBuilder& b) {
    const TextureSettings* t = T();
    const bool shown = GraphTreeShown && *GraphTreeShown;
    Card(b, "texture-graph-card", "Texture graph", [&] {
        b.OpenElement("button");
        b.AddAttribute("class", "panel-small-button");
        b.AddAttribute("id", "texture-graph-open");
        b.AddAttribute("style", "margin-right:4px");
        b.AddAttribute("title", OpenGraphEditor ? "Edit this graph in the graph editor" : "The graph editor is not available");
        b.AddAttribute("disabled", !OpenGraphEditor);
        if (OpenGraphEditor) b.OnClick([open = OpenGraphEditor] { return open(); });
        b.AddContent("\u270E Edit");
        b.CloseElement();
        b.AddContent(" ");
        b.OpenElement("button");
        b.AddAttribute("class", "panel-small-button");
        b.AddAttribute("id", "texture-graph-toggle");
        b.OnClick([this] {
            if (GraphTreeShown) *GraphTreeShown = !*GraphTreeShown;
        });
        b.AddContent(shown ? "Hide nodes" : "Show nodes");
        b.CloseElement();
    }, [&] {
        if (!shown) return;
        const auto key = Services::TextureService::GraphKeyFor(t->Type2D);
        const auto* factory = key ? Services::TexturePresets::Find(*key) : nullptr;
        if (!factory) return;
        const Services::TextureGraph graph = (*factory)();
        b.OpenElement("p");
        b.AddAttribute("id", "texture-graph-description");
        b.AddContent(graph.Description);
        b.CloseElement();
        const std::string tree = Services::RenderGraphTree(graph);
        b.OpenElement("pre");
        b.AddAttribute("id", "texture-graph-tree");
        b.AddAttribute("style", "white-space:pre;margin:0");
        b.AddContent(tree);
        b.CloseElement();
    });
}

void TextureTab::RenderScopeCard(RenderTreeBuilder& b) {
    TextureSettings* t = T();
    Models::CeramicModel* const* m = &Model;
    auto after = [this] { Debounced(); };
    auto afterTask = [this]() -> Platform::Task<void> { Debounced(); co_return; };
    Card(b, "texture-scope-card", "Where the texture goes", nullptr, [&] {
        NumberField(b, "tex-contour-gap", "Contour gap", t->ContourGap, Limits::ContourGap, [this](double v) {
            TextureSettings* now = T();
            if (!now) return false;
            now->ContourGap = v;
            return true;
        }, after);
        StepperField(b, this, {"tex-scope-start", "From", FormatB(t->TextureScopeStart), 0, 1, 0.01, "Lower end of the textured height"},
                     Field(this, m, &TextureSettings::TextureScopeStart), after);
        StepperField(b, this, {"tex-scope-end", "To", FormatB(t->TextureScopeEnd), 0, 1, 0.01, "Upper end of the textured height"},
                     Field(this, m, &TextureSettings::TextureScopeEnd), after);

        b.OpenElement("div");
        b.AddAttribute("class", "panel-bands");
        b.OpenElement("div");
        b.AddAttribute("class", "panel-card-head");
        b.AddContent("Extra bands");
        b.OpenElement("button");
        b.AddAttribute("class", "panel-small-button");
        b.AddAttribute("id", "tex-band-add");
        b.OnClick([this] {
            if (Commands) Commands->AddExtraBand();
        });
        b.AddContent("+ Band");
        b.CloseElement();
        b.CloseElement();
        if (t->ExtraBands.empty()) {
            b.OpenElement("p");
            b.AddAttribute("class", "panel-note");
            b.AddAttribute("id", "tex-bands-empty");
            b.AddContent("No extra bands.");
            b.CloseElement();
        }
        for (size_t i = 0; i < t->ExtraBands.size(); ++i) {
            const Models::TextureBand& band = t->ExtraBands[i];
            const uint32_t bandId = Commands ? Commands->BandId(i) : 0;
            const std::string base = "tex-band-" + std::to_string(i);
            b.OpenElement("div");
            b.AddAttribute("class", "panel-band");
            b.AddAttribute("data-band", static_cast<int64_t>(bandId));
            for (const bool isStart : {true, false}) {
                b.OpenElement("input");
                b.AddAttribute("id", base + (isStart ? "-start" : "-end"));
                b.AddAttribute("type", "range");
                b.AddAttribute("min", "0");
                b.AddAttribute("max", "1");
                b.AddAttribute("step", "0.01");
                b.AddAttribute("value", Platform::FormatNumber(isStart ? band.Start : band.End));
                b.OnChange([this, bandId, isStart](const Platform::ChangeEventArgs& e) {
                    const std::string* text = e.Text();
                    if (Commands && text) Commands->SetBand(bandId, isStart, *text);
                });
                b.CloseElement();
            }
            b.OpenElement("button");
            b.AddAttribute("class", "panel-small-button");
            b.AddAttribute("id", base + "-remove");
            b.AddAttribute("title", "Remove this band");
            b.OnClick([this, bandId] {
                if (Commands) Commands->RemoveBand(bandId);
            });
            b.AddContent("\xC3\x97");
            b.CloseElement();
            b.OpenElement("div");
            b.AddAttribute("class", "panel-note");
            b.AddAttribute("id", base + "-values");
            b.AddContent("From " + FormatB(band.Start) + " to " + FormatB(band.End));
            b.CloseElement();
            auto bandFlag = [this, bandId](bool Models::TextureBand::* member) {
                return [this, bandId, member](bool on) {
                    Models::TextureBand* now = Commands ? Commands->FindBand(bandId) : nullptr;
                    if (!now) return false;
                    now->*member = on;
                    return true;
                };
            };
            CheckField(b, base + "-fade-start", "Fade in", band.FadeStart, bandFlag(&Models::TextureBand::FadeStart), afterTask);
            CheckField(b, base + "-fade-end", "Fade out", band.FadeEnd, bandFlag(&Models::TextureBand::FadeEnd), afterTask);
            if (band.FadeStart || band.FadeEnd)
                NumberField(b, base + "-fade-mm", "Fade width (mm)", band.FadeMm, Limits::BandFadeMm,
                            [this, bandId](double v) {
                                Models::TextureBand* now = Commands ? Commands->FindBand(bandId) : nullptr;
                                if (!now) return false;
                                now->FadeMm = v;
                                return true;
                            }, after);
            b.CloseElement();
        }
        b.CloseElement();

        auto scopeFlag = [this](bool TextureSettings::* member) {
            return [this, member](bool on) {
                TextureSettings* now = T();
                if (!now) return false;
                now->*member = on;
                return true;
            };
        };
        CheckField(b, "tex-fade-start", "Fade in at the start", t->ScopeFadeStart, scopeFlag(&TextureSettings::ScopeFadeStart), afterTask);
        CheckField(b, "tex-fade-end", "Fade out at the end", t->ScopeFadeEnd, scopeFlag(&TextureSettings::ScopeFadeEnd), afterTask);
        if (t->ScopeFadeStart || t->ScopeFadeEnd)
            StepperField(b, this, {"tex-fade-mm", "Fade width", FormatA(t->ScopeFadeMm) + " mm", 0.5, 200, 0.5, "Length of the fades"},
                         Field(this, m, &TextureSettings::ScopeFadeMm), after);
    });
}

}  // namespace Kelmora::Components
