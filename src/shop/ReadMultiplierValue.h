#pragma once
// Multiplier labels: before the first frame they show GlobalSettings.powerUpMultiplier
// followed by "x" (3 reads "3x"), the value of that moment; later changes are not followed.
// ReadMultiplierValue writes the text of a label in the 3D scene, ReadMultiplierValueUI the
// text of its own UI object; both are a text component on their own object here.
#include <string>

#include "platform/core/Component.h"

class ReadMultiplierValue : public vx::Component {
public:
    void Start() override;
    static std::string Caption();
};

class ReadMultiplierValueUI : public vx::Component {
public:
    void Start() override;
};
