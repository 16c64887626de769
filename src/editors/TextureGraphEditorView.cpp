// The texture graph editor's view: the element tree it draws on every render from its state.
#include "editors/GraphEditorIds.h"
#include "editors/FieldRows.h"
#include "editors/TextureGraphEditor.h"
#include "model/NumberFormat.h"
#include "texture_graph/NodeTypeRegistry.h"
#include "texture_graph/TexturePresets.h"
#include "ports/DialogsPort.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Components {

using namespace Platform;
namespace Ids = GraphEditorIds;
namespace Canvas = GraphCanvas;
using Services::EditorNode;
using Services::NodeTypeDef;
using Services::NodeTypeRegistry;

namespace {
// Keeps an event from bubbling to the elements around its target. On panels this holds clicks
// inside the editor; on the socket circles it keeps a press from also reaching the mouse-down
// handler of the canvas.
constexpr EventOptions Stops{.StopPropagation = true};
// For right clicks this also suppresses the browser's own context menu; for a press on a header
// band it suppresses the browser's default press action, such as starting a text selection.
constexpr EventOptions StopsAndPrevents{.StopPropagation = true, .PreventDefault = true};
constexpr std::string_view SelectedStroke = "#d9632b";
constexpr int HeaderRadius = 8;
// The label box is centred on its socket by subtracting half of this height, so a change of the
// height needs the matching offset changed in BuildNode.
constexpr int SocketLabelX = 14, SocketLabelWidth = 120, SocketLabelHeight = 20;

// Text for the attributes of a range input, which the browser reads with a decimal point in every
// interface language; DecimalSeparator therefore plays no part here. NaN and infinity are not
// valid attribute numbers and become "0".
std::string Num(double v) { return std::isfinite(v) ? FormatShortest(v) : std::string("0"); }

// A task with no work, so that both arms of the conditional in the key handler have the type
// Task<void>.
Task<void> Nothing() { co_return; }

// The Enter that confirms an input method's composition is not an activation, hence the
// IsComposing test. The space bar reports its key as a single space character.
bool Activates(const KeyboardEventArgs& e) { return !e.IsComposing && (e.Key == "Enter" || e.Key == " "); }

// A drawn part that the keyboard reaches: in the tab order, named, Enter or space runs it.
template <class F>
void KeyboardReachable(RenderTreeBuilder& b, std::string_view label, F run) {
    // Call this while the shape's element is still open. The handler stores a copy of run and
    // calls it long after this render, so run must hold its data by value and return Task<void>.
    // Stopping the key there keeps Enter and space from also reaching handlers further out.
    b.AddAttribute("tabindex", "0");
    b.AddAttribute("role", "button");
    b.AddAttribute("aria-label", label);
    // Not a coroutine itself: the handler may be replaced by a render while run() waits.
    b.OnKeyDown([run](const KeyboardEventArgs& e) { return Activates(e) ? run() : Nothing(); }, {.StopPropagation = true});
}

// A title child of an SVG shape is shown by the browser as its tooltip. Because it opens a child
// element, the callers add it after the shape's attributes and handlers and before closing the
// shape.
void Title(RenderTreeBuilder& b, std::string_view text) {
    b.OpenElement("title");
    b.AddContent(text);
    b.CloseElement();
}
}  // namespace

// Each Build method called here opens and closes its own elements, so the tree stays balanced
// whatever the state. Handlers set up during a render run later, which is why they capture this
// and copies of values, never references to locals.
void TextureGraphEditor::BuildRenderTree(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("id", Ids::Root);
    b.AddAttribute("data-testid", Ids::Root);
    b.AddAttribute("class", OverlayClass());
    b.AddAttribute("style", OverlayStyle());
    b.AddAttribute("role", "region");
    b.AddAttribute("aria-label", "Texture graph editor");

    b.OpenElement("div");
    b.AddAttribute("id", Ids::Divider);
    b.AddAttribute("class", Ids::Divider);
    b.AddAttribute("title", "Drag to change the editor's width");
    b.AddAttribute("role", "separator");
    b.AddAttribute("aria-orientation", "vertical");
    // Only the start of the drag is handled here; the page follows the pointer and reports the
    // width through SetSplitWidthPct. Preventing the default stops the drag from selecting text.
    b.OnMouseDown([this] { return OnResizerDown(); }, {.PreventDefault = true});
    b.SetEventOptions("click", Stops);
    b.CloseElement();

    BuildTopBar(b);

    b.OpenElement("div");
    b.AddAttribute("class", "graph-body");
    BuildPalette(b);
    BuildCanvasColumn(b);
    BuildInspector(b);
    b.CloseElement();

    b.CloseElement();
}

// The bar reads the node count, layout mode and preset choice afresh on each render, so the
// commands it starts need only change that state for the bar to follow.
void TextureGraphEditor::BuildTopBar(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("class", Ids::TopBar);
    b.SetEventOptions("click", Stops);
    b.Element("span", [&] {
        b.AddAttribute("class", "graph-title");
        b.AddContent("Texture graph");
    });
    b.OpenElement("span");
    b.AddAttribute("class", "graph-count");
    b.OpenElement("span");
    b.AddAttribute("id", Ids::NodeCount);
    b.AddAttribute("style", "font-weight:600");
    b.AddContent(static_cast<std::int64_t>(editing_.NodeCount()));
    b.CloseElement();
    b.AddContent(" nodes");
    b.CloseElement();
    b.Element("span", [&] { b.AddAttribute("class", "graph-spacer"); });

    b.OpenElement("div");
    b.AddAttribute("class", "graph-mode-switch");
    b.AddAttribute("role", "group");
    b.AddAttribute("aria-label", "Layout");
    b.SetEventOptions("click", Stops);
    // The lambda uses the builder by reference because it runs at once, while the click handler
    // inside it copies the mode, since it outlives this call. The active class and the pressed
    // state come from the same comparison with mode_, so the look and what assistive software
    // reports agree.
    auto modeButton = [&](Mode m, std::string_view id, std::string_view title, std::string_view face) {
        std::string cls(Ids::ModeButtonClass);
        if (mode_ == m) cls += Ids::ActiveSuffix;
        Fields::Button(b, {.Id = id, .Text = face, .Title = title, .OnClick = [this, m] { return SetMode(m); }, .Class = cls,
                           .Pressed = mode_ == m});
    };
    modeButton(Mode::Split, Ids::ModeSplit, "Show the editor beside the vessel", "Split");
    modeButton(Mode::Full, Ids::ModeFull, "Use the whole window for the editor", "Full");
    b.CloseElement();

    b.OpenElement("select");
    b.AddAttribute("id", Ids::Preset);
    b.AddAttribute("class", "graph-preset");
    b.AddAttribute("aria-label", "Load a preset graph");
    // OnLoadPreset takes no argument: it works from presetChoice_, which the binding sets to the
    // new value before the callback runs.
    b.BindValue(presetChoice_, "change", [this]() { return OnLoadPreset(); });
    b.Element("option", [&] {
        b.AddAttribute("value", "");
        b.AddContent("Load a preset\u2026");
    });
    for (const auto& [key, name, summary] : Services::TexturePresets::Catalog())
        b.Element("option", [&] {
            b.AddAttribute("value", key);
            b.AddContent(name);
        });
    // The empty graph is not a catalogue entry, so it is added by hand with a value of its own
    // that must not equal a preset's key.
    b.Element("option", [&] {
        b.AddAttribute("value", Ids::EmptyGraphChoice);
        b.AddContent("Empty graph");
    });
    b.CloseElement();

    Fields::Button(b, {.Id = Ids::Clear, .Text = "Clear all", .Title = "Remove every node",
                       .OnClick = [this] { return OnClearAll(); }, .Class = Ids::ButtonClass});
    // Closing here runs OnCancel, so it takes the cancel path and not the apply path.
    Fields::Button(b, {.Id = Ids::Close, .Text = Services::DialogCaptions::Close, .Title = Services::DialogCaptions::Close,
                       .OnClick = [this] { return OnCancel(); }, .Class = Ids::ButtonClass});
    Fields::Button(b, {.Id = Ids::Apply, .Text = "Apply", .Title = "Keep this graph as the vessel's texture",
                       .OnClick = [this] { return OnApply(); }, .Class = Ids::ChoiceButtonClass});
    b.CloseElement();
}

// The outer loop fixes the order of the headings and the inner one scans the whole registry, so
// types keep their registry order within a category. A type whose category is not in Categories()
// gets no button, and a category without types still gets its heading.
void TextureGraphEditor::BuildPalette(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("class", Ids::Palette);
    b.AddAttribute("id", Ids::Palette);
    b.AddAttribute("aria-label", "Node types");
    b.SetEventOptions("click", Stops);
    for (std::string_view category : Categories()) {
        b.Element("div", [&] {
            b.AddAttribute("class", "graph-palette-heading");
            b.AddContent(category);
        });
        for (const NodeTypeDef& def : NodeTypeRegistry::All()) {
            if (def.Category != category) continue;
            // The type key serves twice: it makes the button's id distinct and, copied into the
            // handler, tells AddNode what to create.
            Fields::Button(b, {.Id = std::string(Ids::PaletteAdd) + def.Key, .Text = "+ " + def.DisplayName,
                               .Title = def.Description, .OnClick = [this, key = def.Key] { return AddNode(key); },
                               .Class = "graph-palette-item"});
        }
    }
    b.CloseElement();
}

// The toolbar and hint sit outside the svg, so panning and zooming leave them in place.
void TextureGraphEditor::BuildCanvasColumn(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("class", "graph-canvas-column");
    b.SetEventOptions("click", Stops);

    b.OpenElement("div");
    b.AddAttribute("class", "graph-canvas-toolbar");
    b.SetEventOptions("click", Stops);
    Fields::Button(b, {.Id = Ids::ZoomIn, .Text = "+", .Title = "Zoom in", .OnClick = [this] { OnZoomIn(); },
                       .Class = Ids::ButtonClass, .AriaLabel = "Zoom in"});
    Fields::Button(b, {.Id = Ids::ZoomOut, .Text = "\u2212", .Title = "Zoom out", .OnClick = [this] { OnZoomOut(); },
                       .Class = Ids::ButtonClass, .AriaLabel = "Zoom out"});
    Fields::Button(b, {.Id = Ids::ZoomReset, .Text = "Reset", .Title = "Back to 100 % and the origin",
                       .OnClick = [this] { OnZoomReset(); }, .Class = Ids::ButtonClass});
    b.Element("span", [&] {
        b.AddAttribute("id", Ids::ZoomReadout);
        b.AddAttribute("class", "graph-zoom");
        // The zoom is a factor and the readout a percentage without decimals: a zoom of 1.25 gives
        // 125 and shows as "125%".
        b.AddContent(ValueText(view_.Zoom * 100, 0) + "%");
    });
    b.CloseElement();

    b.OpenElement("div");
    b.AddAttribute("class", "graph-hint");
    b.SetEventOptions("click", Stops);
    b.AddMarkupContent(MarkupString(
        "<span>Add nodes from the list on the left.</span> "
        "<span>Click an output dot, then an input dot, to wire them.</span> "
        "<span>Drag a node by its title; drag the background to pan, use the wheel to zoom.</span> "
        "<span>Click a wire to remove it.</span>"));
    b.CloseElement();

    // The suffix marks the canvas while a pan is in progress, so the stylesheet can give it a
    // different look.
    std::string cls(Ids::CanvasClass);
    if (panning_) cls += Ids::PanningSuffix;
    b.OpenElement("svg");
    b.AddAttribute("id", canvasId_);
    b.AddAttribute("data-testid", Ids::Canvas);
    b.AddAttribute("class", cls);
    b.AddAttribute("role", "application");
    b.AddAttribute("aria-label", "Graph canvas");
    b.AddElementReferenceCapture(canvasRef_);
    // Move and release are handled on the svg and not on the header band where a drag starts, so a
    // node drag continues when the pointer outruns the card. Events over cards and wires bubble up
    // to here too.
    b.OnMouseMove([this](const MouseEventArgs& e) { OnMouseMove(e); });
    b.OnMouseUp([this](const MouseEventArgs& e) { OnMouseUp(e); });
    // This receives presses on the background and also on parts that do not stop them, such as a
    // card's body or a wire. Header bands and sockets stop theirs, so they do not reach it.
    b.OnMouseDown([this](const MouseEventArgs& e) { return OnCanvasMouseDown(e); }, {.PreventDefault = true});
    b.SetEventOptions("contextmenu", {.PreventDefault = true});
    // Preventing the default keeps the page from scrolling while the wheel zooms the canvas.
    b.OnWheel([this](const WheelEventArgs& e) { return OnCanvasWheel(e); }, {.PreventDefault = true});

    b.OpenElement("g");
    b.AddAttribute("data-testid", Ids::CanvasGroup);
    // Pan and zoom are applied once, on this group. Everything inside is placed in graph
    // coordinates and needs no conversion of its own.
    b.AddAttribute("transform", CanvasTransform());
    // SVG paints in document order, so wires drawn first lie beneath the cards.
    BuildWires(b);
    const auto& nodes = editing_.Nodes();
    // The index counts skipped entries as well, because handlers address nodes by their place in
    // the full list: with a node, an empty entry and another node, the last is drawn with index 2.
    // The type check also meets BuildNode's precondition.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] && NodeTypeRegistry::Get(nodes[i]->TypeKey)) BuildNode(b, i, *nodes[i]);
    b.CloseElement();

    b.CloseElement();  // svg
    b.CloseElement();  // column
}

// Wires are stored at their receiving end, as a source id under each input socket. Walking the
// inputs of every node therefore finds each wire once, and an output that feeds several inputs
// gets several wires.
void TextureGraphEditor::BuildWires(RenderTreeBuilder& b) {
    b.OpenElement("g");
    const auto& nodes = editing_.Nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A node without an id is passed over, since the wire's attributes and handlers need one.
        if (!nodes[i] || !nodes[i]->Id) continue;
        const EditorNode& node = *nodes[i];
        const NodeTypeDef* def = NodeTypeRegistry::Get(node.TypeKey);
        if (!def || !node.Inputs) continue;
        for (const std::string& socket : def->InputSockets) {
            const auto* source = node.Inputs->Find(socket);
            // An input counts as unwired in three cases: no entry for the socket, an entry without
            // a value, or an empty id.
            if (!source || !*source || (*source)->empty()) continue;
            const EditorNode* from = editing_.Find(**source);
            // A source id that matches no node in the graph draws nothing; the stored entry is
            // left as it is.
            if (!from) continue;
            // Both ends are computed from the nodes' positions on each render, so the wires follow
            // a dragged card without any stored geometry.
            const auto a = Canvas::OutputSocketPos(*from);
            const auto z = Canvas::InputSocketPos(node, socket);
            const std::string d = Canvas::WirePath(a.first, a.second, z.first, z.second);
            // Two paths share one curve. This first one carries the handlers, the tooltip and the
            // keyboard access; the second is the visible line and has no handlers.
            b.OpenElement("path");
            b.AddAttribute("class", Ids::WireHit);
            b.AddAttribute("data-testid", Ids::WireHit);
            b.AddAttribute(Ids::NodeIdAttribute, *node.Id);
            b.AddAttribute(Ids::SocketAttribute, socket);
            b.AddAttribute("d", d);
            // The place and the id travel together, so that the edit can be checked against the
            // node as it was drawn if the list has changed since this render. Click, right click
            // and keyboard all lead to the same DisconnectWire call.
            b.OnClick([this, i, id = *node.Id, socket] { return DisconnectWire(i, id, socket); }, Stops);
            b.OnContextMenu([this, i, id = *node.Id, socket] { return DisconnectWire(i, id, socket); }, StopsAndPrevents);
            KeyboardReachable(b, "Remove the wire into " + socket,
                              [this, i, id = *node.Id, socket] { return DisconnectWire(i, id, socket); });
            Title(b, "Click to remove this wire");
            b.CloseElement();
            b.OpenElement("path");
            b.AddAttribute("class", Ids::Wire);
            b.AddAttribute("data-testid", Ids::Wire);
            b.AddAttribute("d", d);
            b.CloseElement();
        }
    }
    // While an output waits for its input, a loose wire runs from it to the pointer. If the
    // waiting node is no longer in the graph, Find returns null and no wire is drawn.
    if (editing_.PendingWireFromId)
        if (const EditorNode* from = editing_.Find(*editing_.PendingWireFromId)) {
            const auto a = Canvas::OutputSocketPos(*from);
            // The stored pointer is in the svg's own coordinates. It must be converted because
            // this path lies inside the panned and zoomed group, whose transform would otherwise
            // be applied to a point that is already on screen.
            const auto z = view_.ToCanvas(lastPointerX_, lastPointerY_);
            b.OpenElement("path");
            b.AddAttribute("class", Ids::PendingWire);
            b.AddAttribute("data-testid", Ids::PendingWire);
            b.AddAttribute("d", Canvas::WirePath(a.first, a.second, z.first, z.second));
            b.CloseElement();
        }
    b.CloseElement();
}

// The type must be registered, because the result of Get is dereferenced without a test;
// BuildCanvasColumn checks this before the call.
void TextureGraphEditor::BuildNode(RenderTreeBuilder& b, std::size_t index, const EditorNode& node) {
    const NodeTypeDef& def = *NodeTypeRegistry::Get(node.TypeKey);
    // A node without an id is still drawn, with an empty id in its attributes and handlers.
    const std::string id = node.Id.value_or(std::string());
    const int h = Canvas::CardHeight(&def);
    // Both optionals are tested before their values are compared. Comparing the optionals directly
    // would make a node without an id look selected whenever nothing is selected; the root test
    // below follows the same rule.
    const bool selected = editing_.SelectedNodeId && node.Id && *editing_.SelectedNodeId == *node.Id;
    const bool isRoot = editing_.Graph.RootNodeId && node.Id && *editing_.Graph.RootNodeId == *node.Id;

    b.OpenElement("g");
    b.AddAttribute("data-testid", Ids::Node);
    b.AddAttribute(Ids::NodeIdAttribute, id);
    // The group moves the card to the node's position, so all parts below use card coordinates
    // with the origin at the top left corner.
    b.AddAttribute("transform", Canvas::Translate(node.X, node.Y));

    std::string body(Ids::NodeBody);
    if (isRoot) body += Ids::RootSuffix;
    b.OpenElement("rect");
    b.AddAttribute("class", body);
    b.AddAttribute("data-testid", Ids::NodeBody);
    b.AddAttribute("x", 0);
    b.AddAttribute("y", 0);
    b.AddAttribute("width", Canvas::CardWidth);
    b.AddAttribute("height", h);
    // An unselected card gets no colour here. Both arms are string views because the conditional
    // needs one common type.
    b.AddAttribute("stroke", selected ? SelectedStroke : std::string_view());
    b.AddAttribute("stroke-width", selected ? 2 : 1);
    b.CloseElement();

    b.OpenElement("rect");
    b.AddAttribute("class", Ids::NodeHeader);
    b.AddAttribute("data-testid", Ids::NodeHeader);
    b.AddAttribute("x", 0);
    b.AddAttribute("y", 0);
    b.AddAttribute("width", Canvas::CardWidth);
    b.AddAttribute("height", Canvas::HeaderHeight);
    b.AddAttribute("rx", HeaderRadius);
    b.AddAttribute("ry", HeaderRadius);
    b.AddAttribute("style", "cursor:move");
    // The band is the card's drag handle. Stopping the press matters: otherwise OnCanvasMouseDown
    // would receive it as well, and one press would be handled as both a node drag and a canvas
    // press.
    b.OnMouseDown([this, index, id](const MouseEventArgs& e) { return StartDragNode(index, id, e); }, StopsAndPrevents);
    // SelectNode returns nothing, so a small coroutine wraps it into the task that
    // KeyboardReachable expects. Its captures live in the lambda object and not in the coroutine's
    // frame, so do not add a wait before they are used: a render may replace the handler
    // meanwhile.
    KeyboardReachable(b, "Select " + def.DisplayName + " " + id, [this, index, id]() -> Task<void> {
        SelectNode(index, id);
        co_return;
    });
    b.CloseElement();

    // The title lets presses through to the header band below it.
    b.OpenElement("foreignObject");
    b.AddAttribute("x", 0);
    b.AddAttribute("y", 0);
    b.AddAttribute("width", Canvas::CardWidth);
    b.AddAttribute("height", Canvas::HeaderHeight);
    b.AddAttribute("style", "pointer-events:none");
    b.OpenElement("div");
    b.AddAttribute("class", "graph-node-title");
    b.Element("span", [&] {
        b.AddAttribute("style", "font-weight:600");
        b.AddContent(def.DisplayName);
    });
    b.AddContent(" ");
    b.Element("span", [&] {
        b.AddAttribute("class", "graph-node-id");
        b.AddContent(id);
    });
    b.CloseElement();
    b.CloseElement();

    // A socket's place in the type's list decides its height on the card, so reordering the list
    // moves the dots.
    for (std::size_t i = 0; i < def.InputSockets.size(); ++i) {
        const std::string& socket = def.InputSockets[i];
        const bool connected = GraphEditing::IsConnected(node, socket);
        // The wires get their end points from InputSocketPos, which must agree with this height
        // and with the circle's x of 0, or they would miss the dot.
        const int y = Canvas::InputSocketY(static_cast<int>(i));
        std::string cls(Ids::InputSocket);
        if (connected) cls += Ids::ConnectedSuffix;
        b.OpenElement("circle");
        b.AddAttribute("class", cls);
        b.AddAttribute("data-testid", Ids::InputSocket);
        b.AddAttribute(Ids::SocketAttribute, socket);
        b.AddAttribute("cx", 0);
        b.AddAttribute("cy", y);
        b.AddAttribute("r", Canvas::InputRadius);
        // One handler serves both uses of a click, connecting a waiting output or disconnecting an
        // existing wire, as the tooltips say. A right click goes straight to DisconnectWire.
        b.OnClick([this, index, id, socket] { return OnInputSocketClick(index, id, socket); }, Stops);
        b.OnContextMenu([this, index, id, socket] { return DisconnectWire(index, id, socket); }, StopsAndPrevents);
        // Stopping the click alone is not enough, because the press comes first and would reach
        // the canvas handler.
        b.SetEventOptions("mousedown", Stops);
        KeyboardReachable(b, "Input " + socket + " of " + def.DisplayName,
                          [this, index, id, socket] { return OnInputSocketClick(index, id, socket); });
        Title(b, connected ? "Connected: click to disconnect" : "Input: click after an output to connect");
        b.CloseElement();

        b.OpenElement("foreignObject");
        b.AddAttribute("x", SocketLabelX);
        // Half the label's height is taken off to centre it on the dot: with a socket at 60 the
        // box of height 20 runs from 50 to 70.
        b.AddAttribute("y", y - 10);
        b.AddAttribute("width", SocketLabelWidth);
        b.AddAttribute("height", SocketLabelHeight);
        // The label lies over the card, so it lets the pointer through to the parts beneath it.
        b.AddAttribute("style", "pointer-events:none");
        b.Element("div", [&] {
            b.AddAttribute("class", "graph-socket-label");
            b.AddContent(socket);
        });
        b.CloseElement();
    }

    // The output sits on the right edge at half the card's height, rounded down: a height of 95
    // puts it at 47. OutputSocketPos has to give the same point for wires to start on the dot.
    b.OpenElement("circle");
    b.AddAttribute("class", Ids::OutputSocket);
    b.AddAttribute("data-testid", Ids::OutputSocket);
    b.AddAttribute("cx", Canvas::CardWidth);
    b.AddAttribute("cy", h / 2);
    b.AddAttribute("r", Canvas::OutputRadius);
    b.OnClick([this, index, id] { OnOutputSocketClick(index, id); }, Stops);
    b.SetEventOptions("mousedown", Stops);
    KeyboardReachable(b, "Output of " + def.DisplayName, [this, index, id]() -> Task<void> {
        OnOutputSocketClick(index, id);
        co_return;
    });
    Title(b, "Output: click, then click an input");
    b.CloseElement();

    b.CloseElement();
}

// The inspector keeps no copy of the values. It looks up the selected node on each render and
// sends changes back through SetParam and SetChoice, so the fields show what the graph holds.
void TextureGraphEditor::BuildInspector(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("class", Ids::Inspector);
    b.AddAttribute("id", Ids::Inspector);
    b.AddAttribute("aria-label", "Selected node");
    b.SetEventOptions("click", Stops);

    // The search is written out because the handlers need the node's place as well as the node.
    // The pointer serves this render only; the handlers take the index and copies of the strings.
    const EditorNode* node = nullptr;
    std::size_t index = 0;
    if (editing_.SelectedNodeId) {
        const auto& nodes = editing_.Nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i] && nodes[i]->Id && *nodes[i]->Id == *editing_.SelectedNodeId) {
                node = &*nodes[i];
                index = i;
                break;
            }
    }
    const NodeTypeDef* def = node ? NodeTypeRegistry::Get(node->TypeKey) : nullptr;
    // This covers no selection, a selected id that is no longer in the graph, and a node of an
    // unregistered type. The panel's element is closed before the early return to keep the tree
    // balanced.
    if (!def) {
        b.Element("div", [&] {
            b.AddAttribute("class", "graph-inspector-empty");
            b.AddContent("Select a node to change its settings.");
        });
        b.CloseElement();
        return;
    }
    // The search matches only nodes that have an id, so the optional holds a value here.
    const std::string id = *node->Id;

    b.Element("div", [&] {
        b.AddAttribute("class", "graph-inspector-heading");
        b.AddContent(def->DisplayName);
    });
    if (!def->Description.empty())
        b.Element("div", [&] {
            b.AddAttribute("style", "font-size:12px;color:#6b5a4e;margin-bottom:6px");
            b.AddContent(def->Description);
        });

    for (const auto& p : def->Numbers) {
        // A parameter missing from the node, or a node without any stored numbers, shows the
        // type's default. The default is only displayed; drawing the field does not write it to
        // the graph.
        const double* stored = node->Numbers ? node->Numbers->Find(p.Key) : nullptr;
        const double v = stored ? *stored : p.Default;
        // The same id links the label to its slider and, with a suffix, names the value text.
        const std::string fieldId = std::string(Ids::ParamPrefix) + p.Key;
        b.OpenElement("div");
        b.AddAttribute("class", "graph-row");
        b.Element("label", [&] {
            b.AddAttribute("for", fieldId);
            b.AddContent(p.Label);
        });
        b.OpenElement("input");
        b.AddAttribute("type", "range");
        b.AddAttribute("id", fieldId);
        b.AddAttribute("min", Num(p.Min));
        b.AddAttribute("max", Num(p.Max));
        b.AddAttribute("step", Num(p.Step));
        b.AddAttribute("value", Num(v));
        // The input event fires repeatedly while the slider is dragged, so SetParam runs during
        // the drag and not just on release. The text is copied out of the event's arguments, and
        // an event without text passes an empty optional on.
        b.OnInput([this, index, id, key = p.Key](const ChangeEventArgs& e) {
            std::optional<std::string> text;
            if (const std::string* t = e.Text()) text = *t;
            return SetParam(index, id, key, std::move(text));
        });
        b.CloseElement();
        b.Element("span", [&] {
            b.AddAttribute("class", "graph-value");
            b.AddAttribute("id", fieldId + std::string(Ids::ValueSuffix));
            b.AddContent(ValueText(v, 3));
        });
        b.CloseElement();
    }

    for (const auto& c : def->Choices) {
        std::string current = c.Default;
        // The default applies only when there is no entry for the key. An entry without a value
        // shows as empty text and does not fall back to the default, unlike a missing number
        // above.
        if (node->Choices)
            if (const auto* stored = node->Choices->Find(c.Key)) current = stored->value_or(std::string());
        const std::string fieldId = std::string(Ids::ChoicePrefix) + c.Key;
        b.OpenElement("div");
        b.AddAttribute("class", "graph-row");
        b.Element("label", [&] {
            b.AddAttribute("for", fieldId);
            b.AddContent(c.Label);
        });
        b.Element("span", [&] {
            b.AddAttribute("class", "graph-value");
            b.AddAttribute("id", fieldId + std::string(Ids::ValueSuffix));
            b.AddContent(current);
        });
        b.OpenElement("select");
        b.AddAttribute("id", fieldId);
        // A list reports through the change event, once per choice made, where the sliders use the
        // input event.
        b.OnChange([this, index, id, key = c.Key](const ChangeEventArgs& e) {
            std::optional<std::string> text;
            if (const std::string* t = e.Text()) text = *t;
            return SetChoice(index, id, key, std::move(text));
        });
        for (const std::string& option : c.Options)
            b.Element("option", [&] {
                b.AddAttribute("value", option);
                // If the stored text is not among the options, none is marked as selected, while
                // the value text beside the label still shows what is stored.
                b.AddAttribute("selected", option == current);
                b.AddContent(option);
            });
        b.CloseElement();
        b.CloseElement();
    }

    const bool isRoot = editing_.Graph.RootNodeId && *editing_.Graph.RootNodeId == id;
    b.OpenElement("div");
    b.AddAttribute("style", "display:flex;gap:6px;margin-top:10px");
    // The button doubles as a status: on the node that already is the output its text changes and
    // it is disabled.
    Fields::Button(b, {.Id = Ids::SetRoot, .Text = isRoot ? "Output node" : "Make output",
                       .Title = "The output node gives the texture", .OnClick = [this, id] { return SetAsRoot(id); },
                       .Class = Ids::ButtonClass, .Disabled = isRoot});
    // Deleting and setting the output work by id alone, without the node's place.
    Fields::Button(b, {.Id = Ids::Delete, .Text = "Delete node", .Title = "Delete this node",
                       .OnClick = [this, id] { return DeleteNode(id); }, .Class = Ids::ButtonClass});
    b.CloseElement();

    b.CloseElement();
}

}  // namespace Kelmora::Components
