#pragma once
// Nodes that take other nodes as inputs: combining, shaping, masking and warping.
#include <cstdint>

#include "texture_graph/SourceNodes.h"

namespace Kelmora::Services {

enum class MathOp : int32_t { Add = 0, Subtract = 1, Multiply = 2, Min = 3, Max = 4, Mix = 5 };

inline TextureNodePtr MakeZeroConstant() { return std::make_shared<ConstantNode>(0.0); }

class MathNode : public TextureNode {
public:
    TextureNodePtr A = MakeZeroConstant();
    TextureNodePtr B = MakeZeroConstant();
    TextureNodePtr Mix;  // may stay empty
    MathOp Op = MathOp::Multiply;

    std::vector<TextureNodePtr> Children() const override;
    double Evaluate(const SurfaceContext& context) const override;
};

// Base of the nodes with one input.
class SingleInputNode : public TextureNode {
public:
    TextureNodePtr Input = MakeZeroConstant();

    std::vector<TextureNodePtr> Children() const override;

protected:
    double EvaluateInput(const SurfaceContext& context) const { return Input ? Input->Evaluate(context) : 0.0; }
};

class PowerNode : public SingleInputNode {
public:
    double Exponent = 2;
    double Evaluate(const SurfaceContext& context) const override;
};

class ClampNode : public SingleInputNode {
public:
    double Min = 0;
    double Max = 1;
    // With Min above Max the value is Min, which lies within the two bounds.
    double Evaluate(const SurfaceContext& context) const override;
};

class RemapNode : public SingleInputNode {
public:
    double InMin = -1;
    double InMax = 1;
    double OutMin = 0;
    double OutMax = 1;
    bool Clamped = true;
    double Evaluate(const SurfaceContext& context) const override;
};

class ThresholdNode : public SingleInputNode {
public:
    double Level = 0.5;
    double Softness = 0;
    double Evaluate(const SurfaceContext& context) const override;
};

// Fades its input in and out over a band of the height.
class MaskBandNode : public SingleInputNode {
public:
    double Start = 0;
    double End = 1;
    double FadeLow = 0.05;
    double FadeHigh = 0.05;
    double Evaluate(const SurfaceContext& context) const override;
};

// A sine arch over a band raised to a power; its input may stay empty.
class PowerEnvelopeNode : public SingleInputNode {
public:
    PowerEnvelopeNode() { Input.reset(); }
    SurfaceAxis Axis = SurfaceAxis::Height;
    double Start = 0;
    double End = 1;
    double Power = 2;
    double Evaluate(const SurfaceContext& context) const override;
};

class TwistWarpNode : public SingleInputNode {
public:
    double Degrees = 90;
    double Fold = 0;
    double Evaluate(const SurfaceContext& context) const override;
};

class SineWarpNode : public SingleInputNode {
public:
    double Amount = 20;
    double Frequency = 2;
    double Phase = 0;
    bool AngleMode = true;
    double Evaluate(const SurfaceContext& context) const override;
};

class OffsetWarpNode : public SingleInputNode {
public:
    double AngleOffset = 0;
    double HeightOffset = 0;
    double Evaluate(const SurfaceContext& context) const override;
};

}  // namespace Kelmora::Services
