#pragma once
// The game-services account: sign-in, the player's name, achievements, one or more
// leaderboards and the service's own screens. The game reaches it only through this
// interface; the provider behind it is chosen by the platform (LocalGameServices, a local
// account kept on this machine) or by a test (FakeGameServices).
//
// Like an online service, results arrive later: sign-in and report callbacks run on the
// main thread at the start of a later frame, never inside the call that asked for them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vx {

struct GameServicesConfig {
    bool enableSavedGames = false;  // the game asks for it; no saved game is read or written
};

enum class NoticePosition { Top, Bottom };

class GameServices {
public:
    using ResultCallback = std::function<void(bool success)>;

    virtual ~GameServices() = default;

    // The provider in use. The first call activates the local account.
    static GameServices& Instance();
    // Replaces the provider (tests, tools); null goes back to a fresh local account.
    static void SetInstance(std::unique_ptr<GameServices> provider);

    virtual void Initialize(const GameServicesConfig& config) = 0;
    virtual void SetDebugLog(bool on) = 0;

    virtual bool IsSignedIn() const = 0;
    // silent: only try an account that needs no question; the game always asks interactively.
    virtual void SignIn(ResultCallback callback, bool silent = false) = 0;
    virtual void SignOut() = 0;
    virtual std::string PlayerDisplayName() const = 0;
    // Where the service's own notices (achievement unlocked) appear.
    virtual void SetNoticePosition(NoticePosition position) = 0;

    // progress 100 unlocks a one-step achievement.
    virtual void ReportProgress(std::string_view achievementId, double progress,
                                ResultCallback callback) = 0;
    // Adds whole steps to an incremental achievement.
    virtual void IncrementAchievement(std::string_view achievementId, int steps,
                                      ResultCallback callback) = 0;
    virtual void ReportScore(std::int64_t score, std::string_view leaderboardId,
                             ResultCallback callback) = 0;

    virtual void ShowAchievementsScreen() = 0;
    virtual void ShowLeaderboardScreen() = 0;  // every leaderboard
};

// Runs fn on the main thread at the start of the next frame (before the game's work), as an
// online service's answer would arrive. Dropped when the engine is reset.
void PostToMainThread(std::function<void()> fn);

}  // namespace vx
