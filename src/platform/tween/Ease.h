#pragma once
// Ease curves: t in [0, 1] to eased progress (0 at 0, 1 at 1; OutBounce and the others
// stay within [0, 1]).
namespace vx {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InQuart,
    OutQuart,
    InOutQuart,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    OutBounce,
    Default = OutQuad,  // what a tween uses unless told otherwise
};

float Evaluate(Ease ease, float t);
const char* EaseName(Ease ease);
bool ParseEase(const char* name, Ease& out);

}  // namespace vx
