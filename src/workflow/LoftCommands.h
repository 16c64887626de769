#pragma once
// The loft layer list and the primitives of a layer: selection, adding, duplicating, moving and
// deleting layers, the bottom and top layers of a new loft, the neighbours that the layer editors
// draw as ghosts, and the primitive edits. Plain functions over the design and the selected
// position; each returns true when the design changed and the mesh needs a refresh.
//
// Positions are places in DrawnLayers (never sorted here). The selection is stored as given;
// every reader goes through SelectedLayer, which treats an out-of-range number as no selection.
#include "model/CeramicModel.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora::Services::LoftCommands {

inline constexpr int MaxPrimitivesPerLayer = 8;

// The selected layer, or null when the number is no position in the list.
Models::DrawnCrossSection* SelectedLayer(Models::CeramicModel& m, int selected);
const Models::DrawnCrossSection* SelectedLayer(const Models::CeramicModel& m, int selected);

// A whole percentage 0..100 from the height field's text; no value when it is no whole number.
std::optional<int> ParseLayerHeight(std::string_view text);
// A layer with the 16-point circle seed (radius 0.7, from the +X axis) at exactly this height.
Models::DrawnCrossSection SeedCircleLayer(double heightRatio);

// Appends a circle layer halfway between the top layer and 1 (1 when the top is at 0.95 or
// above, or the list is empty) and selects it.
bool AddLayer(Models::CeramicModel& m, int& selected);
// Appends a copy of the selected layer (points, mode, style, scale; no primitives) halfway to the
// next layer above, and selects it. No selection: nothing.
bool DuplicateActiveLayer(Models::CeramicModel& m, int& selected);
// The layer's height = percent / 100, clamped to [0, 1]; it keeps its place in the list.
bool MoveLayer(Models::CeramicModel& m, int index, int heightPercent);
// Removes the layer; a selection past the new end moves to the last layer (-1 when empty).
bool DeleteLayer(Models::CeramicModel& m, int& selected, int index);
// A loft design with fewer than two layers gets a bottom (below 0.05) and a top (above 0.95)
// circle layer where it has none; an empty selection becomes the first layer.
void EnsureLoftLayers(Models::CeramicModel& m, int& selected);
// The nearest layer strictly below / above the selected one (loft designs only).
const Models::DrawnCrossSection* GetAdjacentLayer(const Models::CeramicModel& m, int selected, bool below);
// The layer offset places from the one at index, in height order (equal heights count).
const Models::DrawnCrossSection* ResolveAdjacentLayer(const Models::CeramicModel& m, int index, int offset);
// 0 when the design has layers, else -1 (after a load).
int SelectionForLoadedModel(const Models::CeramicModel& m);

// ---- layer list display -------------------------------------------------------------------
// Positions ordered by height, highest first; equal heights by position.
std::vector<int> LayersHighestFirst(const Models::CeramicModel& m);
// The height as a whole percent, halves to the even neighbour.
int HeightPercent(double heightRatio);

// ---- lofting mode and primitives -----------------------------------------------------------
// Member name or number of a defined member; anything else gives no value.
std::optional<Models::LoftingMode> ParseLoftingMode(std::string_view text);
std::optional<Models::LoftPrimitiveShape> ParsePrimitiveShape(std::string_view text);
// A whole number (white space, sign, digits); no value for anything else.
std::optional<long long> ParseWholeNumber(std::string_view text);
// An invariant decimal number (sign, point, exponent, white space around); finite values only.
std::optional<double> ParseInvariantNumber(std::string_view text);
// Smoothness from the slider's text, clamped to [0, 1].
bool SetLoftSmoothness(Models::CeramicModel& m, std::string_view text);

bool AddPrimitive(Models::CeramicModel& m, int selected, Models::LoftPrimitiveShape shape);
bool RemovePrimitive(Models::CeramicModel& m, int selected, int index);
bool SetPrimitiveShape(Models::CeramicModel& m, int selected, int index, std::string_view text);
bool UpdatePrimitive(Models::CeramicModel& m, int selected, int index,
                     const std::function<void(Models::LoftPrimitive&)>& edit);

// The cross-section editor asks to grow the selected layer by factor. Returns the status text
// (empty: nothing to say) and whether the layer grew.
struct PhysicalScaleOutcome {
    bool Grew = false;
    std::string Status;
};
PhysicalScaleOutcome GrowSelectedLayer(Models::CeramicModel& m, int selected, double factor, double maxModelDiameter);

}  // namespace Kelmora::Services::LoftCommands
