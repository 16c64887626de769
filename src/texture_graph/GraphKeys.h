/*
 * Gives each stored text of a texture graph one C++ name, so that the node registry and the code
 * that writes graphs spell it the same way. The constants are plain C strings, and the registry
 * compares them by content with strings read from a node. A misspelt parameter key raises no error
 * there: the look-up finds nothing and the fallback value is used. Keys and options sit in
 * separate namespaces, though a few texts serve in both roles.
 */
#pragma once
// Key texts of texture graphs: type keys, socket names, parameter keys and
// option texts of the node registry, and the preset keys. They are stored in
// project files, so once chosen they stay fixed.

namespace Kelmora::Services {

namespace GraphKeys {
// Type keys are matched exactly, case included, by NodeTypeRegistry::Get. Several also serve as
// the display name in the registry table, so a changed text would show in the editor as well.
inline constexpr const char* Constant = "Constant";
inline constexpr const char* Gradient = "Gradient";
inline constexpr const char* Sine = "Sine";
inline constexpr const char* BumpGrid = "BumpGrid";
inline constexpr const char* Noise = "Noise";
inline constexpr const char* Math = "Math";
inline constexpr const char* Power = "Power";  // also the envelope's exponent key
inline constexpr const char* Clamp = "Clamp";
inline constexpr const char* Remap = "Remap";
inline constexpr const char* Threshold = "Threshold";
inline constexpr const char* PowerEnvelope = "PowerEnvelope";
inline constexpr const char* MaskBand = "MaskBand";
inline constexpr const char* TwistWarp = "TwistWarp";
inline constexpr const char* SineWarp = "SineWarp";
inline constexpr const char* OffsetWarp = "OffsetWarp";

// Math reads its inputs from "a" and "b"; the types with a single input read "in". The registry
// hands these names to the socket resolver.
inline constexpr const char* SocketA = "a";
inline constexpr const char* SocketB = "b";
inline constexpr const char* SocketIn = "in";

inline constexpr const char* Value = "value";
// Gradient, PowerEnvelope and MaskBand all use start and end. Look-ups go through one node's own
// map, so shared keys do not clash, and defaults may differ by type.
inline constexpr const char* Start = "start";
inline constexpr const char* End = "end";
inline constexpr const char* Frequency = "frequency";
inline constexpr const char* Phase = "phase";
inline constexpr const char* Cols = "cols";
inline constexpr const char* Rows = "rows";
inline constexpr const char* Size = "size";
inline constexpr const char* Scale = "scale";
inline constexpr const char* Sharpness = "sharpness";
inline constexpr const char* Sag = "sag";
inline constexpr const char* Octaves = "octaves";
inline constexpr const char* Persistence = "persistence";
inline constexpr const char* Seed = "seed";
inline constexpr const char* Mix = "mix";
// The exponent of the Power node. The envelope stores its exponent under "Power" with a capital P,
// so the two are not interchangeable.
inline constexpr const char* Exponent = "exponent";
inline constexpr const char* Min = "min";  // also the "min" operation
inline constexpr const char* Max = "max";  // also the "max" operation
inline constexpr const char* InMin = "inMin";
inline constexpr const char* InMax = "inMax";
inline constexpr const char* OutMin = "outMin";
inline constexpr const char* OutMax = "outMax";
inline constexpr const char* Level = "level";
inline constexpr const char* Softness = "softness";
inline constexpr const char* FadeLow = "fadeLow";
inline constexpr const char* FadeHigh = "fadeHigh";
inline constexpr const char* Degrees = "degrees";
inline constexpr const char* Amount = "amount";
inline constexpr const char* AngleOffset = "angleOffset";
inline constexpr const char* HeightOffset = "heightOffset";

// The keys from here on name text choices, which are read from a node's Choices map; those from
// "value" to "heightOffset" name numbers, read from its Numbers map.
inline constexpr const char* Axis = "axis";
inline constexpr const char* Curve = "curve";
inline constexpr const char* WholePeriods = "wholePeriods";
inline constexpr const char* Packing = "packing";
inline constexpr const char* Shape = "shape";
inline constexpr const char* AxisU = "axisU";
inline constexpr const char* AxisV = "axisV";
inline constexpr const char* PeriodicU = "periodicU";
inline constexpr const char* PeriodicV = "periodicV";
inline constexpr const char* Op = "op";
inline constexpr const char* Mode = "mode";
}  // namespace GraphKeys

namespace GraphOptions {
// ParseAxis relies on the order u, v, around when it turns a text into a SurfaceAxis.
inline constexpr const char* U = "u";
inline constexpr const char* V = "v";
inline constexpr const char* Around = "around";  // also the first sine-warp mode
inline constexpr const char* Height = "height";
inline constexpr const char* Linear = "linear";
inline constexpr const char* Smooth = "smooth";
inline constexpr const char* Arch = "arch";
inline constexpr const char* Tent = "tent";
// Flags are stored as these texts, not as booleans. The registry tests for "on", so any other
// stored text counts as off.
inline constexpr const char* Off = "off";
inline constexpr const char* On = "on";
inline constexpr const char* Square = "square";
inline constexpr const char* Staggered = "staggered";
inline constexpr const char* Alternate = "alternate";
inline constexpr const char* Dome = "dome";
inline constexpr const char* Pointed = "pointed";
inline constexpr const char* SquareRing = "squareRing";
inline constexpr const char* Pyramid = "pyramid";
inline constexpr const char* Bead = "bead";
inline constexpr const char* Add = "add";
inline constexpr const char* Subtract = "subtract";
inline constexpr const char* Multiply = "multiply";
inline constexpr const char* Lerp = "lerp";
inline constexpr const char* Vertical = "vertical";
}  // namespace GraphOptions

namespace PresetKeys {
// Each key matches the name of a Seed function in EditorGraphBuilder after its prefix, except
// "ScatteredKnobs", whose function is SeedScattered.
inline constexpr const char* TwistedSpike = "TwistedSpike";
inline constexpr const char* HelixRibbon = "HelixRibbon";
inline constexpr const char* ScatteredKnobs = "ScatteredKnobs";
inline constexpr const char* OnionSpire = "OnionSpire";
inline constexpr const char* SoftFlutes = "SoftFlutes";
inline constexpr const char* DrapedFolds = "DrapedFolds";
inline constexpr const char* WaveFlutes = "WaveFlutes";
}  // namespace PresetKeys

}  // namespace Kelmora::Services
