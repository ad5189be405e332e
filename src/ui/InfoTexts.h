#pragma once
// Small components that fill the text element of their own object once, when their screen
// opens: the player's statistics, the coin balance, the version line and the about text.
// None of them updates the text afterwards.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class Text;
}

// Nine lines: played time, levels played, stars, coins collected, coins spent, falls into
// holes, falls into water, cannon hits, credits. The captions are a separate text.
class StatsReader : public vx::Component {
public:
    void Start() override;
    // "25h 1m 1s" for 90061 seconds.
    static std::string FormatPlayedTime(int seconds);
    // The nine lines as they are saved now.
    static std::string StatsText();

private:
    vx::TimedSequence FillStats();
    vx::Ref<vx::Text> statsText;
};

// The coin balance.
class ReadCoinsScore : public vx::Component {
public:
    void Start() override;
};

// "v" + version, two line breaks, the translated about text.
class ReadCredits : public vx::Component {
public:
    void Awake() override;
    static std::string AboutText();
};

// "v" + version.
class PrintAppVersion : public vx::Component {
public:
    void Awake() override;
};
