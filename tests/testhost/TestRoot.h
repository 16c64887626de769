#pragma once
// The hidden root of the test host, for the browser tests and the page benchmarks:
// a counter, bindings, focus and caret, SVG, a canvas, script calls and an object reference.
#include "platform/Ui.h"

#include <chrono>
#include <string>

namespace Kelmora::Platform {

struct TestRecord {
    std::string Name;
    int Count = 0;
    bool Ok = false;
    std::vector<double> Values;
};
KELMORA_BRIDGE_RECORD(TestRecord, Name, Count, Ok, Values)

class TestSvgChild : public Component {
public:
    Parameter<double> Radius = 10.0;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override;
};

class TestChild : public Component {
public:
    Parameter<int> Value = 0;
    EventCallback<int> OnBump;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override;

private:
    int clicks_ = 0;
};

class TestRoot : public Component {
public:
    Task<int> Add(int a, int b);

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override;
    void Dispose() override;

private:
    Task<void> CallRecord();
    Task<void> CallMissing();
    Task<void> UseRef();
    Task<void> BigMessage();
    Task<void> ElementArgument();

    int count_ = 0;
    int number_ = 7;
    std::string text_ = "hello world";
    int ticks_ = 0;
    std::string shape_ = "round";
    double radius_ = 20;
    int childBumps_ = 0;
    bool big_ = false;
    std::string callResult_;
    std::string refResult_;
    std::string benchResult_;
    ElementReference canvas_;
    ObjectReferencePtr ref_;
};

} // namespace Kelmora::Platform
