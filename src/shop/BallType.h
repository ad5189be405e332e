#pragma once
// One entry of the ball catalogue. The catalogue's order is the ball's identity: its index
// is its bit in GlobalSettings::skinAvailabilityLong, its slot in GlobalSettings::ballMaterial
// and the value of GlobalSettings::currentSkinIndex, so new balls go at the end.
#include <string>
#include <vector>

#include "platform/render/Material.h"

// How a ball's skin is drawn (BallSkins.h makes the material from it).
struct BallLook {
    std::string pattern;            // one of BallSkins::Patterns()
    std::vector<vx::Color> colors;  // as many as the pattern takes
};

struct BallType {
    int index = 0;  // position in the catalogue, rewritten whenever the shop builds its list
    vx::MaterialPtr ballUiMaterial;
    int price = 0;
    int multiplier = 2;
    int Unlocked = 0;
    bool isInteractable = false;
    float slowDownTimeOut = 0.0f;  // seconds; 0 shows no slow-motion figure

    // Content: the name people and tools know the ball by, and its look.
    std::string name;
    BallLook look;
};

using BallTypes = std::vector<BallType>;

// The catalogue holds at most this many balls: one bit each in a signed 64-bit mask.
inline constexpr int kMaxBalls = 64;
