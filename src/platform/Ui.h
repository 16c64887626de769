#pragma once
// Everything a window component needs: components, the render tree, the renderer and the script bridge.
#include "platform/Component.h"
#include "platform/Dispatcher.h"
#include "platform/RenderTreeBuilder.h"
#include "platform/Renderer.h"
#include "platform/ScriptBridge.h"
