#pragma once
// Everything a window component needs: components, the render tree, the renderer and the script bridge.
//
//   class Counter : public Kelmora::Platform::Component {
//   public:
//       Parameter<int> Step = 1;                   // set by the parent; a change renders this child again
//       EventCallback<int> OnChanged;              // the parent's handler; HasDelegate() tells if there is one
//   protected:
//       void BuildRenderTree(RenderTreeBuilder& b) override {
//           b.OpenElement("button");
//           b.AddAttribute("class", "counter");
//           b.OnClick([this]() -> Task<void> {      // the component renders again after the handler
//               value_ += Step.Get();
//               co_await OnChanged.InvokeAsync(value_);
//           });
//           b.AddContent(value_);
//           b.CloseElement();
//           b.OpenElement("canvas");
//           b.AddElementReferenceCapture(canvas_);
//           b.CloseElement();
//       }
//       Task<void> OnAfterRenderAsync(bool first) override {
//           if (first) co_await Js().InvokeVoidAsync("page.drawSomething", canvas_, 3);
//       }
//   private:
//       int value_ = 0;
//       ElementReference canvas_;
//   };
//
//   // In the parent's BuildRenderTree:
//   b.AddComponent<Counter>([this](Counter& c) {
//       c.Step = step_;
//       c.OnChanged = EventCallback<int>(this, [this](int v) { total_ = v; });
//   });
//
// Everything runs on the interface thread; from other threads use InvokeAsync or Dispatcher::Post.
// Start coroutine lambdas with Dispatcher::Launch, not Spawn(lambda()).
#include "platform/Component.h"
#include "platform/Dispatcher.h"
#include "platform/RenderTreeBuilder.h"
#include "platform/Renderer.h"
#include "platform/ScriptBridge.h"
