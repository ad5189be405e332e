#pragma once
// The game-services account of this machine: a local player who signs in and out, with
// achievements, leaderboards and their screens, kept in its own SQLite file in the player's
// data folder (gameservices.sqlite3, beside the preference store). Erasing the game's
// progress clears the preference store only, so achievements and scores stay.
//
// What the account offers (achievement names, descriptions, step counts, leaderboards and a
// few local rivals) is the game's registration, read from data/gameservices.json:
//   {"achievements": [{"id": "...", "steps": 1, "name": {"English": "..", ...},
//                      "description": {...}}, ...],
//    "leaderboards": [{"id": "...", "name": {...}, "entries": [{"player": "..", "score": 9}]}],
//    "texts": {"Achievements": {...}, ...}}
// Texts follow the current language of the game's localization.
//
// Reports made while signed out are kept and applied at the next successful sign-in, so
// nothing the player earned while signed out is lost. Sign-in succeeds unless refused on
// demand (tests and scenarios). The player's name is the account's, chosen at the first
// sign-in from $VEXOL_PLAYER_NAME, else the login name, else "Player".
//
// File layout (sqlite3 gameservices.sqlite3 .schema):
//   account(key TEXT PRIMARY KEY, value TEXT)             -- "displayName"
//   achievements(id TEXT PRIMARY KEY, steps INTEGER, progress REAL, unlocked INTEGER)
//   scores(leaderboard TEXT PRIMARY KEY, score INTEGER)   -- the player's best
//   pending(seq INTEGER PRIMARY KEY, kind TEXT, id TEXT, amount REAL)
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameservices/GameServices.h"

namespace vx {

class LocalGameServices : public GameServices {
public:
    struct AchievementState {
        std::string id, name, description;
        int steps = 0;          // incremental: steps reached
        int totalSteps = 1;     // 1: a one-step achievement
        double progress = 0.0;  // percent
        bool unlocked = false;
    };
    struct ScoreEntry {
        int rank = 0;
        std::string player;
        std::int64_t score = 0;
        bool isPlayer = false;
    };
    struct Leaderboard {
        std::string id, name;
        std::vector<ScoreEntry> entries;  // best first
    };

    // Empty paths: the default file and the game's registration.
    explicit LocalGameServices(std::filesystem::path file = {},
                               std::filesystem::path catalogue = {});
    ~LocalGameServices() override;

    static std::filesystem::path DefaultPath();  // <user data dir>/gameservices.sqlite3

    void Initialize(const GameServicesConfig& config) override;
    void SetDebugLog(bool on) override;
    bool IsSignedIn() const override;
    void SignIn(ResultCallback callback, bool silent = false) override;
    void SignOut() override;
    std::string PlayerDisplayName() const override;
    void SetNoticePosition(NoticePosition position) override;
    void ReportProgress(std::string_view achievementId, double progress,
                        ResultCallback callback) override;
    void IncrementAchievement(std::string_view achievementId, int steps,
                              ResultCallback callback) override;
    void ReportScore(std::int64_t score, std::string_view leaderboardId,
                     ResultCallback callback) override;
    void ShowAchievementsScreen() override;
    void ShowLeaderboardScreen() override;

    // Sign-in answers false until allowed again (tests, scenarios).
    void SetRefuseSignIn(bool refuse);
    bool RefusesSignIn() const;

    // What the screens show; also read by tests and scenarios.
    std::vector<AchievementState> Achievements() const;
    std::optional<AchievementState> Achievement(std::string_view id) const;
    std::vector<Leaderboard> Leaderboards() const;
    int PendingReportCount() const;
    // A text of the registration in the current language.
    std::string Text(std::string_view name) const;
    NoticePosition noticePosition() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// The service's own screens and notices, drawn over the game on the active scene.
namespace GameServicesScreens {
inline constexpr const char* kScreenName = "GameServicesScreen";
inline constexpr const char* kNoticeName = "GameServicesNotice";
void ShowAchievements(const LocalGameServices& services);
void ShowLeaderboards(const LocalGameServices& services);
void ShowNotice(const std::string& text, NoticePosition position);
void Close();
bool IsShowing();
}  // namespace GameServicesScreens

}  // namespace vx
