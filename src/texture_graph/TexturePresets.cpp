/*
 * Builds the ready-made texture graphs by wiring source, combining and warp nodes together in
 * code. Small helpers each create one node, set its fields and hand it back, so a preset reads
 * from the innermost source outwards to the root. A preset starts from NewGraph, which fills in
 * the texts, and then replaces the placeholder root. Keys link the text table to the factory map:
 * Catalog reads the first, Find the second, so a new preset needs an entry in both.
 */
#include "texture_graph/TexturePresets.h"

#include "texture_graph/CombiningNodes.h"
#include "texture_graph/GraphKeys.h"

namespace Kelmora::Services {

namespace {

// Points at constant text and owns nothing. NewGraph uses the name and description, Catalog the
// key, name and summary.
struct PresetTexts {
    const char* Key;
    const char* DisplayName;
    const char* Summary;
    const char* Description;
};

// In catalogue order, which is also the order of the texture types that select them.
const PresetTexts kPresets[] = {
    {PresetKeys::TwistedSpike, "Twisted Spike", "Pointed spikes twisted around the vessel",
     "Staggered rows of pointed spikes, twisted one and a half turns over the height, tallest at mid-height "
     "and fading towards both ends of the band."},
    {PresetKeys::HelixRibbon, "Helix Ribbon", "Eight helical ribbons",
     "Eight ribbons winding three quarters of a turn up the vessel."},
    {PresetKeys::ScatteredKnobs, "Scattered Knobs", "Round knobs in scattered patches",
     "Round knobs on a staggered grid, present only where a noise field is positive."},
    {PresetKeys::OnionSpire, "Onion Spire", "Thirty-two ribs, tallest at mid-height",
     "Thirty-two soft ribs around the vessel that swell towards mid-height."},
    {PresetKeys::SoftFlutes, "Soft Flutes", "Six soft flutes around",
     "Six soft flutes around the vessel, strongest at mid-height."},
    {PresetKeys::DrapedFolds, "Draped Folds", "Seven folds bulging towards mid-height",
     "Seven folds that bulge towards mid-height, slightly twisted."},
    {PresetKeys::WaveFlutes, "Wave Flutes", "Twenty-four swaying flutes",
     "Twenty-four flutes that sway sideways once over the height."},
};

// The label shared by the arch gradients of two presets.
constexpr const char* HeightArchLabel = "Height arch";

// Starts a graph with the texts of the given key. An unlisted key leaves the default name and an
// empty description, and until a preset sets Root the graph evaluates to 0.
TextureGraph NewGraph(const char* key) {
    TextureGraph graph;
    for (const PresetTexts& p : kPresets)
        if (std::string_view(p.Key) == key) {
            // Keys are matched by content, not by pointer, so equal text at another address also
            // matches.
            graph.Name = p.DisplayName;
            graph.Description = p.Description;
        }
    return graph;
}

// Creates a node with its type's default fields, so a preset needs to set only what differs. A
// null label leaves Label unset rather than empty.
template <class T>
std::shared_ptr<T> Make(const char* label = nullptr) {
    auto node = std::make_shared<T>();
    if (label) node->Label = label;
    return node;
}

// A half sine over the height that is 0 at start, 1 halfway and 0 again at end, and 0 outside.
// From 0.1 to 0.92 the peak is at 0.51.
std::shared_ptr<GradientNode> Arch(double start, double end, const char* label) {
    auto g = Make<GradientNode>(label);
    g->Axis = SurfaceAxis::Height;
    g->Start = start;
    g->End = end;
    g->Curve = GradientCurve::Arch;
    return g;
}

std::shared_ptr<MaskBandNode> Band(double start, double end, double fadeLow, double fadeHigh, TextureNodePtr input,
                                   const char* label) {
    auto m = Make<MaskBandNode>(label);
    m->Start = start;
    m->End = end;
    m->FadeLow = fadeLow;
    m->FadeHigh = fadeHigh;
    // The input is taken by value and moved in, which passes the shared ownership on without
    // another reference count change.
    m->Input = std::move(input);
    return m;
}

// With wholePeriods set, the texture settings can change the count given here; without it the
// frequency stays exact.
std::shared_ptr<SineNode> AroundSine(double frequency, bool wholePeriods, const char* label) {
    auto s = Make<SineNode>(label);
    s->Axis = SurfaceAxis::Around;
    s->Frequency = frequency;
    s->WholePeriods = wholePeriods;
    return s;
}

std::shared_ptr<MathNode> Multiply(TextureNodePtr a, TextureNodePtr b, const char* label) {
    auto m = Make<MathNode>(label);
    m->Op = MathOp::Multiply;
    m->A = std::move(a);
    m->B = std::move(b);
    return m;
}

std::shared_ptr<ThresholdNode> Step(double level, double softness, TextureNodePtr input, const char* label) {
    auto t = Make<ThresholdNode>(label);
    t->Level = level;
    t->Softness = softness;
    t->Input = std::move(input);
    return t;
}

// Maps a sine's -1..1 onto 0..1, so a trough becomes 0, the zero crossing 0.5 and a crest 1.
std::shared_ptr<RemapNode> UnitRemap(TextureNodePtr input, const char* label) {
    auto r = Make<RemapNode>(label);
    r->InMin = -1;
    r->InMax = 1;
    r->OutMin = 0;
    r->OutMax = 1;
    r->Clamped = true;
    r->Input = std::move(input);
    return r;
}

}  // namespace

TextureGraph TexturePresets::TwistedSpike() {
    TextureGraph graph = NewGraph(PresetKeys::TwistedSpike);
    auto spikes = Make<BumpGridNode>("Pointed spikes");
    // Matches the warp's Fold below; change the two together.
    spikes->Cols = 18;
    spikes->Rows = 22;
    spikes->Packing = BumpPacking::Staggered;
    spikes->Shape = BumpShape::Pointed;
    spikes->Size = 0.08;
    // An explicit value keeps the spikes independent of the settings' sharpness. For Pointed the
    // exponent becomes 0.4 + 3.6 * 0.85 = 3.46, so halfway out the height is already down to about
    // 0.09.
    spikes->Sharpness = 0.85;
    auto twist = Make<TwistWarpNode>("Twist");
    // One and a half turns, as the description says; the text has to follow when this changes.
    twist->Degrees = 540;
    twist->Fold = 18;
    // The height arch sits inside the twist together with the spikes, and the band outside it.
    twist->Input = Multiply(spikes, Arch(0.1, 0.92, "Spike height"), "Spikes by height");
    graph.Root = Band(0.1, 0.92, 0.06, 0.1, twist, "Band");
    return graph;
}

TextureGraph TexturePresets::HelixRibbon() {
    TextureGraph graph = NewGraph(PresetKeys::HelixRibbon);
    auto twist = Make<TwistWarpNode>();
    twist->Degrees = 270;
    twist->Fold = 8;
    // The sine is moved to 0..1 first, so the level of 0.55 lies just above its midpoint. The
    // count of eight is exact because whole periods are off, and it equals Fold.
    twist->Input = Step(0.55, 0.35, UnitRemap(AroundSine(8, false, nullptr), nullptr), nullptr);
    graph.Root = Band(0, 1, 0.04, 0.04, twist, nullptr);
    return graph;
}

TextureGraph TexturePresets::ScatteredKnobs() {
    TextureGraph graph = NewGraph(PresetKeys::ScatteredKnobs);
    auto knobs = Make<BumpGridNode>();
    knobs->Cols = 22;
    knobs->Rows = 26;
    knobs->Packing = BumpPacking::Staggered;
    knobs->Shape = BumpShape::Round;
    // No extra reach: a knob ends half a cell from its centre.
    knobs->Size = 0;
    knobs->Sharpness = 0.45;
    auto noise = Make<NoiseNode>();
    // Four noise cells per turn. PeriodicU keeps its default of true, so the patches meet at the
    // seam.
    noise->Scale = 4;
    noise->Octaves = 2;
    noise->Persistence = 0.5;
    noise->Seed = 7;
    noise->AxisU = SurfaceAxis::U;
    noise->AxisV = SurfaceAxis::V;
    // The noise is centred on 0, so a level of 0 splits it near the middle. The product can be
    // non-zero only where both the knob and the stepped noise are.
    graph.Root = Multiply(knobs, Step(0, 0.3, noise, nullptr), nullptr);
    return graph;
}

TextureGraph TexturePresets::OnionSpire() {
    TextureGraph graph = NewGraph(PresetKeys::OnionSpire);
    auto ribs = Step(0, 0.4, AroundSine(32, true, "Ribs"), "Rib shape");
    // The swell peaks at 0.475 of the height and is 0 above 0.95.
    auto body = Multiply(ribs, Arch(0, 0.95, "Swell"), "Ribs by swell");
    graph.Root = Band(0, 1, 0.04, 0.08, body, "Band");
    return graph;
}

TextureGraph TexturePresets::SoftFlutes() {
    TextureGraph graph = NewGraph(PresetKeys::SoftFlutes);
    // The sine goes in unstepped, so its negative half stays in the product and values below 0 are
    // possible.
    auto body = Multiply(AroundSine(6, true, "Flutes"), Arch(0.04, 0.94, HeightArchLabel), "Flutes by height");
    graph.Root = Band(0.04, 0.94, 0.08, 0.1, body, nullptr);
    return graph;
}

TextureGraph TexturePresets::DrapedFolds() {
    TextureGraph graph = NewGraph(PresetKeys::DrapedFolds);
    auto envelope = Make<PowerEnvelopeNode>("Fold bulge");
    envelope->Axis = SurfaceAxis::Height;
    envelope->Start = 0.04;
    envelope->End = 0.94;
    envelope->Power = 2.5;
    // The envelope is applied to the raw sine, before the step that shapes the folds.
    envelope->Input = AroundSine(7, true, nullptr);
    auto folds = Step(0, 0.3, envelope, "Fold shape");
    auto twist = Make<TwistWarpNode>("Drape twist");
    // Fold is not set here, so the node's default applies.
    twist->Degrees = 18;
    twist->Input = Multiply(folds, Arch(0.04, 0.94, HeightArchLabel), "Folds by height");
    graph.Root = Band(0.04, 0.94, 0.08, 0.1, twist, "Band");
    return graph;
}

TextureGraph TexturePresets::WaveFlutes() {
    TextureGraph graph = NewGraph(PresetKeys::WaveFlutes);
    auto sway = Make<SineWarpNode>("Sway");
    sway->Amount = 30;
    sway->Frequency = 1;
    sway->Phase = 0;
    sway->AngleMode = true;
    // The flutes are moved to 0..1 before the sway, so the warp displaces a shape without negative
    // parts.
    sway->Input = UnitRemap(AroundSine(24, true, "Flutes"), "Flute shape");
    graph.Root = Band(0.02, 0.98, 0.04, 0.04, sway, "Band");
    return graph;
}

// The map is ordered by key text, not in catalogue order; use Catalog for display order.
const std::map<std::string, TexturePresets::Factory, std::less<>>& TexturePresets::Factories() {
    static const std::map<std::string, Factory, std::less<>> table{
        {PresetKeys::TwistedSpike, &TexturePresets::TwistedSpike},
        {PresetKeys::HelixRibbon, &TexturePresets::HelixRibbon},
        {PresetKeys::ScatteredKnobs, &TexturePresets::ScatteredKnobs},
        {PresetKeys::OnionSpire, &TexturePresets::OnionSpire},
        {PresetKeys::SoftFlutes, &TexturePresets::SoftFlutes},
        {PresetKeys::DrapedFolds, &TexturePresets::DrapedFolds},
        {PresetKeys::WaveFlutes, &TexturePresets::WaveFlutes},
    };
    return table;
}

// The pointer refers into the static table, so it stays valid and must not be deleted.
const TexturePresets::Factory* TexturePresets::Find(std::string_view key) {
    const auto& table = Factories();
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

std::vector<TexturePresetEntry> TexturePresets::Catalog() {
    std::vector<TexturePresetEntry> catalog;
    for (const PresetTexts& p : kPresets) catalog.emplace_back(p.Key, p.DisplayName, p.Summary);
    return catalog;
}

}  // namespace Kelmora::Services
