#pragma once
// A game-services provider for tests: records every call as a line of text, signs in or
// refuses as told, and answers callbacks at once (or on the next frame, like the real one).
//
//   auto fake = FakeGameServices::Install();   // becomes GameServices::Instance()
//   fake->refuseSignIn = true;
//   ... run the game ...
//   EXPECT_TRUE(fake->Called("ReportProgress achievement_curious_player 100"));
#include <string>
#include <vector>

#include "platform/gameservices/GameServices.h"

namespace vx {

class FakeGameServices : public GameServices {
public:
    // Makes a fake the provider and returns it (owned by GameServices).
    static FakeGameServices* Install();

    bool refuseSignIn = false;
    bool answerNextFrame = false;  // deliver callbacks through the main-thread queue
    bool signedIn = false;
    std::string displayName = "Tester";
    std::vector<std::string>
        calls;  // "SignIn", "ReportProgress ID 100", "IncrementAchievement ID 3", ...

    bool Called(const std::string& line) const;
    int CountOf(const std::string& prefix) const;

    void Initialize(const GameServicesConfig& config) override;
    void SetDebugLog(bool on) override;
    bool IsSignedIn() const override { return signedIn; }
    void SignIn(ResultCallback callback, bool silent = false) override;
    void SignOut() override;
    std::string PlayerDisplayName() const override { return signedIn ? displayName : ""; }
    void SetNoticePosition(NoticePosition position) override;
    void ReportProgress(std::string_view achievementId, double progress,
                        ResultCallback callback) override;
    void IncrementAchievement(std::string_view achievementId, int steps,
                              ResultCallback callback) override;
    void ReportScore(std::int64_t score, std::string_view leaderboardId,
                     ResultCallback callback) override;
    void ShowAchievementsScreen() override;
    void ShowLeaderboardScreen() override;

private:
    void Answer(ResultCallback cb, bool ok);
};

}  // namespace vx
