/*
 * Measures the attempt against the saved run on one clock, the controller's playedSeconds. Start
 * searches the run once for the moment it reached each coin. LateUpdate then places the ball at
 * the current played time and treats a coin reference that has become empty as taken, showing the
 * difference between the two times as a split.
 */
#include "level/GhostBall.h"

#include <cmath>
#include <cstdio>

#include "level/FallInHole.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"

using namespace vx;

namespace {

const Color kAhead = Color::FromBytes(96, 230, 120);
const Color kBehind = Color::FromBytes(255, 96, 96);

}  // namespace

std::string GhostBall::FormatSplit(float seconds) {
    // Rounding to whole tenths first keeps sign and digits in step: -1.24 becomes -12 and prints
    // "-1.2", while -0.04 becomes 0 and prints "0.0" without a sign.
    const int tenths = static_cast<int>(std::lround(seconds * 10.0f));
    if (tenths == 0) return "0.0";
    char text[32];
    std::snprintf(text, sizeof text, "%c%d.%d", tenths < 0 ? '-' : '+', std::abs(tenths) / 10,
                  std::abs(tenths) % 10);
    return text;
}

bool GhostBall::shown() const {
    return look && look->activeSelf();
}

void GhostBall::Start() {
    // When the run passed each coin: the first moment its ball came within pick-up reach.
    Vector3 p;
    for (const Ref<SceneObject>& coin : coins) {
        Checkpoint c;
        c.coin = coin;
        if (coin && trackAt) {
            const Vector3 at = coin->transform()->position();
            // Samples every kTrackStep seconds and stops at the first hit, so the time found is a
            // multiple of that step, give or take float error.
            for (float t = 0.0f; t <= runSeconds; t += kTrackStep)
                if (trackAt(t, p) && glm::distance(p, at) < kCoinReach) {
                    c.ghostSeconds = t;
                    break;
                }
        }
        checkpoints_.push_back(c);
    }
    if (splitText) splitText->sceneObject()->SetActive(false);
    LateUpdate();
}

void GhostBall::ShowSplit(float seconds) {
    split_ = seconds;
    splitShownAt_ = controller ? controller->playedSeconds : 0.0f;
    if (!splitText) return;
    splitText->SetText(FormatSplit(seconds));
    // The same rounding as in FormatSplit, so a split that reads "0.0" is white.
    const int tenths = static_cast<int>(std::lround(seconds * 10.0f));
    splitText->color = tenths < 0 ? kAhead : tenths > 0 ? kBehind : Color::White();
    splitText->sceneObject()->SetActive(true);
}

void GhostBall::LateUpdate() {
    GlobalSettings* gs = GlobalSettings::Instance();
    // With no settings object, ghosts count as switched on.
    const bool on =
        controller && trackAt && (!gs || gs->areGhostsEnabled) && !controller->watchingReplay;
    const float t = controller ? controller->playedSeconds : 0.0f;
    Vector3 p;
    // The race stops with the attempt: at the goal, or while the fall's panel shows.
    const bool rolling = on && !controller->tocoMeta && !controller->restart &&
                         t <= runSeconds + kGoneAfterSeconds && trackAt(t, p);
    if (look) {
        if (rolling) look->transform()->SetPosition(p);
        if (look->activeSelf() != rolling) look->SetActive(rolling);
    }
    if (!on) {
        if (splitText && splitText->sceneObject()->activeSelf())
            splitText->sceneObject()->SetActive(false);
        return;
    }
    // Splits: at each coin both runs took, and at the goal.
    for (Checkpoint& c : checkpoints_)
        if (!c.passed && !c.coin) {
            // Marked even when the run missed this coin, so each checkpoint is handled once.
            c.passed = true;
            if (c.ghostSeconds >= 0.0f) ShowSplit(t - c.ghostSeconds);
        }
    if (controller->tocoMeta && !finished_) {
        finished_ = true;
        ShowSplit(t - runSeconds);
    }
    // Once finished_ is set this no longer hides the text, so the goal's split stays up.
    if (splitText && hasSplit() && !finished_ && t > splitShownAt_ + kSplitSeconds)
        splitText->sceneObject()->SetActive(false);
}
