/*
 * Holds the table that describes every node type and turns one editable node into one evaluable
 * node. A caller finds an entry with Get and runs its Build function, which reads numbers through
 * N and texts through C, turns texts into enum values with the Parse functions, and fetches input
 * nodes through the socket resolver. Missing entries and unknown texts fall back to a usable
 * value, while a null map throws. The fallbacks in the Build functions are written separately from
 * the defaults in the table, so a change to one does not reach the other.
 */
#include "texture_graph/NodeTypeRegistry.h"

#include "model/Numeric.h"
#include "texture_graph/GraphKeys.h"
#include "texture_graph/GraphLimits.h"

namespace Kelmora::Services {

namespace {

namespace Key = GraphKeys;
namespace Option = GraphOptions;


// The list is copied into each choice that offers an axis. ParseAxis has its own list of texts, so
// a new axis option must be added in both places or it will read as Height.
const std::vector<std::string>& AxisOptions() {
    static const std::vector<std::string> options{Option::U, Option::V, Option::Around, Option::Height};
    return options;
}
const std::vector<std::string>& OffOn() {
    static const std::vector<std::string> options{Option::Off, Option::On};
    return options;
}

// Compares content, not pointers. A null text equals no option, so a choice stored as null behaves
// like an unknown text.
bool Is(const std::optional<std::string>& text, const char* option) { return text && *text == option; }

// The socket's node, or a new zero constant when it is unconnected.
TextureNodePtr ResolveOrZero(const SocketResolver& resolve, const char* socket) {
    // An empty pointer from the resolver means unconnected. Swapping in a constant here means the
    // nodes built through this helper get an input to evaluate even when nothing is wired.
    TextureNodePtr node = resolve(socket);
    return node ? node : MakeZeroConstant();
}

using R = NodeTypeRegistry;

// The order of the blocks is the order that All() shows. Each block names the type, its category
// and its sockets, then fills in the parameters and the Build function. The Build lambdas capture
// nothing and take all they need from their arguments, so they can be called any number of times
// for different nodes.
std::vector<NodeTypeDef> MakeTable() {
    std::vector<NodeTypeDef> all;

    {
        // The initialiser is positional: key, display name, category, description, sockets,
        // numbers, choices. Reordering the fields of NodeTypeDef would silently shift texts into
        // the wrong places, since several neighbours have the same type.
        NodeTypeDef t{Key::Constant, Key::Constant, "Sources", "A fixed value everywhere.", {}, {}, {}};
        // Parameters are positional too: key, label, default, minimum, maximum, step. Here the
        // default is 0.5 in a field running from -10 to 10 in steps of 0.05.
        t.Numbers = {{Key::Value, Key::Value, 0.5, -10, 10, 0.05}};
        t.Build = [](const EditorNode& n, const SocketResolver&) -> TextureNodePtr {
            auto node = std::make_shared<ConstantNode>();
            // The fallback is 0 while the table's default is 0.5, so a node stored without a value
            // builds as 0. Making them equal would change how such graphs look.
            node->Value = R::N(n, Key::Value, 0);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::Gradient, Key::Gradient, "Sources",
                      "Rises across a band of one coordinate along a chosen curve.", {}, {}, {}};
        t.Numbers = {{Key::Start, Key::Start, 0, 0, 1, 0.02}, {Key::End, Key::End, 1, 0, 1, 0.02}};
        // A choice lists its key, label, default and options. The default must be spelt as one of
        // the options.
        t.Choices = {{Key::Axis, Key::Axis, Option::Height, AxisOptions()},
                     {Key::Curve, Key::Curve, Option::Smooth, {Option::Linear, Option::Smooth, Option::Arch, Option::Tent}}};
        t.Build = [](const EditorNode& n, const SocketResolver&) -> TextureNodePtr {
            auto node = std::make_shared<GradientNode>();
            // A missing axis becomes "height" through the fallback; an unknown or null one becomes
            // Height inside ParseAxis.
            node->Axis = R::ParseAxis(R::C(n, Key::Axis, Option::Height));
            node->Start = R::N(n, Key::Start, 0);
            node->End = R::N(n, Key::End, 1);
            node->Curve = R::ParseCurve(R::C(n, Key::Curve, Option::Smooth));
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::Sine, Key::Sine, "Sources", "Waves along one coordinate.", {}, {}, {}};
        t.Numbers = {{Key::Frequency, Key::Frequency, 12, 0, 100, 1}, {Key::Phase, Key::Phase, 0, -6.28, 6.28, 0.1}};
        t.Choices = {{Key::Axis, Key::Axis, Option::Around, AxisOptions()},
                     {Key::WholePeriods, "Whole periods", Option::Off, OffOn()}};
        t.Build = [](const EditorNode& n, const SocketResolver&) -> TextureNodePtr {
            auto node = std::make_shared<SineNode>();
            // Here the two cases differ: a missing axis gives Around, but an unrecognised text
            // gives Height, because ParseAxis does not know the default of the node type.
            node->Axis = R::ParseAxis(R::C(n, Key::Axis, Option::Around));
            node->Frequency = R::N(n, Key::Frequency, 12);
            node->Phase = R::N(n, Key::Phase, 0);
            node->WholePeriods = Is(R::C(n, Key::WholePeriods, Option::Off), Option::On);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::BumpGrid, "Bump Grid", "Sources", "A grid of bumps in rows around the vessel.", {}, {}, {}};
        t.Numbers = {{Key::Cols, "Columns", 24, 2, 200, 1},     {Key::Rows, "Rows", 16, 2, 200, 1},
                     {Key::Size, "Size", 0.1, -0.3, 0.6, 0.02}, {Key::Scale, "Scale", 1, 0.5, 1.5, 0.05},
                     {Key::Sharpness, "Sharpness", -1, -1, 1, 0.05}, {Key::Sag, "Sag", 0, 0, 1, 0.05}};
        t.Choices = {{Key::Packing, Key::Packing, Option::Staggered, {Option::Square, Option::Staggered, Option::Alternate}},
                     {Key::Shape, Key::Shape, Option::Dome,
                      {Option::Dome, Option::Pointed, Option::SquareRing, Option::Pyramid, Option::Bead}}};
        t.Build = [](const EditorNode& n, const SocketResolver&) -> TextureNodePtr {
            auto node = std::make_shared<BumpGridNode>();
            // These fallbacks repeat the table's defaults above, so a node with empty maps builds
            // the same grid as one that stores every default.
            node->Cols = R::N(n, Key::Cols, 24);
            node->Rows = R::N(n, Key::Rows, 16);
            node->Packing = R::ParsePacking(R::C(n, Key::Packing, Option::Staggered));
            node->Shape = R::ParseShape(R::C(n, Key::Shape, Option::Dome));
            node->Size = R::N(n, Key::Size, 0.1);
            node->Scale = R::N(n, Key::Scale, 1);
            node->Sharpness = R::N(n, Key::Sharpness, -1);
            node->Sag = R::N(n, Key::Sag, 0);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::Noise, Key::Noise, "Sources", "Fractal value noise over the surface.", {}, {}, {}};
        t.Numbers = {{Key::Frequency, Key::Frequency, 4, 0.1, 50, 0.5},
                     {Key::Octaves, Key::Octaves, 3, 1, 6, 1},
                     {Key::Persistence, Key::Persistence, 0.5, 0, 1, 0.05},
                     {Key::Seed, Key::Seed, 1, 0, 999, 1}};
        t.Choices = {{Key::AxisU, "Axis U", Option::U, AxisOptions()},
                     {Key::AxisV, "Axis V", Option::V, AxisOptions()},
                     {Key::PeriodicU, "Periodic U", Option::On, OffOn()},
                     {Key::PeriodicV, "Periodic V", Option::Off, OffOn()}};
        t.Build = [](const EditorNode& n, const SocketResolver&) -> TextureNodePtr {
            auto node = std::make_shared<NoiseNode>();
            // The stored key is "frequency" but the node's field is Scale. The key "scale" belongs
            // to the bump grid, and reading it here would miss the stored number and give 4.
            node->Scale = R::N(n, Key::Frequency, 4);
            // Numbers are stored as doubles, so the octave count and the seed are converted to
            // whole numbers here. The editor's range of 1 to 6 octaves is not applied at this
            // point.
            node->Octaves = TruncToInt(R::N(n, Key::Octaves, 3));
            node->Persistence = R::N(n, Key::Persistence, 0.5);
            node->Seed = TruncToInt(R::N(n, Key::Seed, 1));
            node->AxisU = R::ParseAxis(R::C(n, Key::AxisU, Option::U));
            node->AxisV = R::ParseAxis(R::C(n, Key::AxisV, Option::V));
            // Periodic U is on when the entry is missing, but off when it is stored as null or as
            // any text other than "on". Periodic V is off in all of those cases.
            node->PeriodicU = Is(R::C(n, Key::PeriodicU, Option::On), Option::On);
            node->PeriodicV = Is(R::C(n, Key::PeriodicV, Option::Off), Option::On);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::Math, Key::Math, Key::Math, "Combines two inputs.", {Key::SocketA, Key::SocketB}, {}, {}};
        t.Numbers = {{Key::Mix, "Mix", 0.5, 0, 1, 0.05}};
        // The "min" and "max" operations reuse the parameter key constants, which hold the same
        // texts. ParseOp compares with the same constants.
        t.Choices = {{Key::Op, Key::Op, Option::Multiply,
                      {Option::Add, Option::Subtract, Option::Multiply, Key::Min, Key::Max, Option::Lerp}}};
        t.Build = [](const EditorNode& n, const SocketResolver& resolve) -> TextureNodePtr {
            auto node = std::make_shared<MathNode>();
            node->Op = R::ParseOp(R::C(n, Key::Op, Option::Multiply));
            node->A = ResolveOrZero(resolve, Key::SocketA);
            node->B = ResolveOrZero(resolve, Key::SocketB);
            // Mix is an input node rather than a number, so the stored value is wrapped in a
            // constant, whatever the operation. With both sockets unconnected, one editable Math
            // node becomes four built nodes: itself, two zeros and this constant. That is the
            // three added children which MaxGraphEvaluationNodes allows for, so another helper
            // node here would call for a larger cap.
            node->Mix = std::make_shared<ConstantNode>(R::N(n, Key::Mix, 0.5));
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::Power, Key::Power, "Shaping", "", {Key::SocketIn}, {}, {}};
        t.Numbers = {{Key::Exponent, Key::Exponent, 2, 0.1, 10, 0.1}};
        t.Build = [](const EditorNode& n, const SocketResolver& resolve) -> TextureNodePtr {
            auto node = std::make_shared<PowerNode>();
            // The input is resolved by socket name, so the text must match the one listed in the
            // entry's InputSockets.
            node->Input = ResolveOrZero(resolve, Key::SocketIn);
            node->Exponent = R::N(n, Key::Exponent, 2);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::Clamp, Key::Clamp, "Shaping", "", {Key::SocketIn}, {}, {}};
        // The two limits are read independently, and nothing here puts them in order: a stored
        // minimum of 2 and maximum of 1 reach the node as they are.
        t.Numbers = {{Key::Min, Key::Min, 0, -10, 10, 0.1}, {Key::Max, Key::Max, 1, -10, 10, 0.1}};
        t.Build = [](const EditorNode& n, const SocketResolver& resolve) -> TextureNodePtr {
            auto node = std::make_shared<ClampNode>();
            node->Input = ResolveOrZero(resolve, Key::SocketIn);
            node->Min = R::N(n, Key::Min, 0);
            node->Max = R::N(n, Key::Max, 1);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::Remap, Key::Remap, "Shaping", "", {Key::SocketIn}, {}, {}};
        // The defaults pair an input range of -1 to 1 with an output range of 0 to 1. All four
        // ends are passed on as stored, so equal or reversed ends are left to the node.
        t.Numbers = {{Key::InMin, "In min", -1, -10, 10, 0.1},
                     {Key::InMax, "In max", 1, -10, 10, 0.1},
                     {Key::OutMin, "Out min", 0, -10, 10, 0.1},
                     {Key::OutMax, "Out max", 1, -10, 10, 0.1}};
        t.Build = [](const EditorNode& n, const SocketResolver& resolve) -> TextureNodePtr {
            auto node = std::make_shared<RemapNode>();
            node->Input = ResolveOrZero(resolve, Key::SocketIn);
            node->InMin = R::N(n, Key::InMin, -1);
            node->InMax = R::N(n, Key::InMax, 1);
            node->OutMin = R::N(n, Key::OutMin, 0);
            node->OutMax = R::N(n, Key::OutMax, 1);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::Threshold, Key::Threshold, "Shaping", "", {Key::SocketIn}, {}, {}};
        // The level's field runs from -1 to 2, wider than 0 to 1, so a threshold can be set for
        // inputs that leave that range.
        t.Numbers = {{Key::Level, Key::Level, 0.5, -1, 2, 0.05}, {Key::Softness, Key::Softness, 0, 0, 1, 0.02}};
        t.Build = [](const EditorNode& n, const SocketResolver& resolve) -> TextureNodePtr {
            auto node = std::make_shared<ThresholdNode>();
            node->Input = ResolveOrZero(resolve, Key::SocketIn);
            node->Level = R::N(n, Key::Level, 0.5);
            node->Softness = R::N(n, Key::Softness, 0);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::PowerEnvelope, "Power Envelope", "Masks",
                      "Fades its input with a powered arch over a band.", {Key::SocketIn}, {}, {}};
        t.Numbers = {{Key::Start, Key::Start, 0, 0, 1, 0.02},
                     {Key::End, Key::End, 1, 0, 1, 0.02},
                     {Key::Power, Key::Power, 2, 0.5, 8, 0.1}};
        t.Choices = {{Key::Axis, Key::Axis, Option::Height, AxisOptions()}};
        t.Build = [](const EditorNode& n, const SocketResolver& resolve) -> TextureNodePtr {
            auto node = std::make_shared<PowerEnvelopeNode>();
            // Using ResolveOrZero here would hide the difference between no input and an input
            // that is zero, which the node can otherwise tell from the pointer.
            node->Input = resolve(Key::SocketIn);  // stays empty when unconnected
            node->Axis = R::ParseAxis(R::C(n, Key::Axis, Option::Height));
            node->Start = R::N(n, Key::Start, 0);
            node->End = R::N(n, Key::End, 1);
            // The exponent is read from "Power", the same text as the type key of the Power node.
            // Reading "exponent" instead would find nothing in stored envelopes and give 2.
            node->Power = R::N(n, Key::Power, 2);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::MaskBand, "Mask Band", "Masks", "Keeps its input within a height band, with soft edges.",
                      {Key::SocketIn}, {}, {}};
        // Start and end share their keys with Gradient and PowerEnvelope, but default to 0.1 and
        // 0.9 instead of 0 and 1. There is no axis choice, so the build sets no axis either.
        t.Numbers = {{Key::Start, Key::Start, 0.1, 0, 1, 0.02},
                     {Key::End, Key::End, 0.9, 0, 1, 0.02},
                     {Key::FadeLow, "Fade low", 0.05, 0, 0.5, 0.01},
                     {Key::FadeHigh, "Fade high", 0.05, 0, 0.5, 0.01}};
        t.Build = [](const EditorNode& n, const SocketResolver& resolve) -> TextureNodePtr {
            auto node = std::make_shared<MaskBandNode>();
            node->Input = ResolveOrZero(resolve, Key::SocketIn);
            node->Start = R::N(n, Key::Start, 0.1);
            node->End = R::N(n, Key::End, 0.9);
            node->FadeLow = R::N(n, Key::FadeLow, 0.05);
            node->FadeHigh = R::N(n, Key::FadeHigh, 0.05);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::TwistWarp, Key::TwistWarp, "Warps", "Twists its input around the vessel over the height.",
                      {Key::SocketIn}, {}, {}};
        // The field allows three full turns either way, as 3 * 360 = 1080. The angle is handed
        // over in degrees, without conversion.
        t.Numbers = {{Key::Degrees, "Degrees", 180, -1080, 1080, 10}};
        t.Build = [](const EditorNode& n, const SocketResolver& resolve) -> TextureNodePtr {
            auto node = std::make_shared<TwistWarpNode>();
            node->Input = ResolveOrZero(resolve, Key::SocketIn);
            node->Degrees = R::N(n, Key::Degrees, 180);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::SineWarp, "Sine Warp", "Warps", "Sways its input with a sine wave up the height.",
                      {Key::SocketIn}, {}, {}};
        t.Numbers = {{Key::Amount, "Amount", 20, 0, 180, 1},
                     {Key::Frequency, Key::Frequency, 2, 0.1, 12, 0.1},
                     {Key::Phase, Key::Phase, 0, -6.28, 6.28, 0.1}};
        t.Choices = {{Key::Mode, "Mode", Option::Around, {Option::Around, Option::Vertical}}};
        t.Build = [](const EditorNode& n, const SocketResolver& resolve) -> TextureNodePtr {
            auto node = std::make_shared<SineWarpNode>();
            node->Input = ResolveOrZero(resolve, Key::SocketIn);
            node->Amount = R::N(n, Key::Amount, 20);
            node->Frequency = R::N(n, Key::Frequency, 2);
            node->Phase = R::N(n, Key::Phase, 0);
            // Only "around" selects the angle mode. "vertical" is never compared: it gives false
            // like any unknown or null text, while a missing entry falls back to "around" and
            // gives true.
            node->AngleMode = Is(R::C(n, Key::Mode, Option::Around), Option::Around);
            return node;
        };
        all.push_back(std::move(t));
    }
    {
        NodeTypeDef t{Key::OffsetWarp, Key::OffsetWarp, "Warps", "", {Key::SocketIn}, {}, {}};
        t.Numbers = {{Key::AngleOffset, "Angle offset", 0, -3.14, 3.14, 0.1},
                     {Key::HeightOffset, "Height offset", 0, -1, 1, 0.05}};
        t.Build = [](const EditorNode& n, const SocketResolver& resolve) -> TextureNodePtr {
            auto node = std::make_shared<OffsetWarpNode>();
            node->Input = ResolveOrZero(resolve, Key::SocketIn);
            // Both offsets fall back to 0 and are passed on exactly as stored, without wrapping or
            // limiting.
            node->AngleOffset = R::N(n, Key::AngleOffset, 0);
            node->HeightOffset = R::N(n, Key::HeightOffset, 0);
            return node;
        };
        all.push_back(std::move(t));
    }
    return all;
}

// Position of the text among the options, or -1.
int IndexOf(const std::optional<std::string>& text, std::initializer_list<const char*> options) {
    // Null must give -1 and not 0, because 0 is the position of the first option. For the options
    // u, v, around, the text "v" gives 1 and "height" gives -1.
    if (!text) return -1;
    int i = 0;
    for (const char* option : options) {
        if (*text == option) return i;
        ++i;
    }
    return -1;
}

}  // namespace

// The table is made on the first call, and the language guarantees that this happens once even if
// several threads arrive together. As it is never changed afterwards, references and pointers into
// it stay valid until the program's static objects are destroyed.
const std::vector<NodeTypeDef>& NodeTypeRegistry::All() {
    static const std::vector<NodeTypeDef> table = MakeTable();
    return table;
}

// Scans the table from the start, which is cheap at fifteen entries. The result points into the
// table, so the caller must not delete it. Should two entries share a key, the first would win.
const NodeTypeDef* NodeTypeRegistry::Get(std::string_view key) {
    for (const NodeTypeDef& def : All())
        if (def.Key == key) return &def;
    return nullptr;
}

// A null key yields null without a search, so callers can pass a node's optional type straight in
// and handle absent and unknown types alike.
const NodeTypeDef* NodeTypeRegistry::Get(const std::optional<std::string>& key) {
    return key ? Get(std::string_view(*key)) : nullptr;
}

// Tells a null map, which is an error, from a map without the key, which is normal. The table's
// minimum and maximum are not applied: a stored octave count of 8 comes back as 8, although the
// editor's field ends at 6.
double NodeTypeRegistry::N(const EditorNode& node, std::string_view key, double fallback) {
    if (!node.Numbers) throw TextureGraphError("Texture graph: node " + node.Id.value_or("") + " has no number map");
    const double* value = node.Numbers->Find(key);
    return value ? *value : fallback;
}

std::optional<std::string> NodeTypeRegistry::C(const EditorNode& node, std::string_view key,
                                               std::optional<std::string> fallback) {
    if (!node.Choices) throw TextureGraphError("Texture graph: node " + node.Id.value_or("") + " has no choice map");
    const std::optional<std::string>* value = node.Choices->Find(key);
    // The pointer says whether an entry exists, and the optional it points to may itself be null.
    // A stored null is therefore returned as null and not replaced by the fallback, which leaves
    // the Parse functions or Is to settle it.
    return value ? *value : fallback;
}

// The cast needs the first three values of SurfaceAxis to be U, V and Around, numbered from 0 in
// that order: "around" is at position 2 and becomes the value 2. "height" is left out of the list
// on purpose of the same result, as it gives -1 and so Height, like null or unknown text.
SurfaceAxis NodeTypeRegistry::ParseAxis(const std::optional<std::string>& text) {
    int i = IndexOf(text, {Option::U, Option::V, Option::Around});
    return i < 0 ? SurfaceAxis::Height : static_cast<SurfaceAxis>(i);
}

// Smooth is not tested for, since it is also the answer for null and unknown texts. An option
// added to the table without a line here would quietly act as Smooth.
GradientCurve NodeTypeRegistry::ParseCurve(const std::optional<std::string>& text) {
    if (Is(text, Option::Linear)) return GradientCurve::Linear;
    if (Is(text, Option::Arch)) return GradientCurve::Arch;
    if (Is(text, Option::Tent)) return GradientCurve::Tent;
    return GradientCurve::Smooth;
}

// Staggered is the result for its own text and for anything unrecognised, which agrees with the
// default in the table.
BumpPacking NodeTypeRegistry::ParsePacking(const std::optional<std::string>& text) {
    if (Is(text, Option::Square)) return BumpPacking::Square;
    if (Is(text, Option::Alternate)) return BumpPacking::Alternate;
    return BumpPacking::Staggered;
}

// Two texts differ from their enum names: "bead" gives RoundAlt, and "dome" gives Round by
// reaching the last line, as null and unknown texts do.
BumpShape NodeTypeRegistry::ParseShape(const std::optional<std::string>& text) {
    if (Is(text, Option::Pointed)) return BumpShape::Pointed;
    if (Is(text, Option::SquareRing)) return BumpShape::SquareRing;
    if (Is(text, Option::Pyramid)) return BumpShape::Pyramid;
    if (Is(text, Option::Bead)) return BumpShape::RoundAlt;
    return BumpShape::Round;
}

// "lerp" gives MathOp::Mix, the operation named like the node's Mix input. "multiply" has no test
// of its own and shares the last line with null and unknown texts.
MathOp NodeTypeRegistry::ParseOp(const std::optional<std::string>& text) {
    if (Is(text, Option::Add)) return MathOp::Add;
    if (Is(text, Option::Subtract)) return MathOp::Subtract;
    if (Is(text, Key::Min)) return MathOp::Min;
    if (Is(text, Key::Max)) return MathOp::Max;
    if (Is(text, Option::Lerp)) return MathOp::Mix;
    return MathOp::Multiply;
}

}  // namespace Kelmora::Services
