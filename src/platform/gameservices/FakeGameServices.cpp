/*
 * Stands in for a real provider by keeping a text log of what the game asked for. The signedIn
 * flag ties the methods together: SignIn sets it unless refuseSignIn is on, SignOut clears it, and
 * reports succeed or fail by it alone. Callbacks go through Answer, which runs them at once or
 * hands them to the main-thread queue.
 */
#include "platform/gameservices/FakeGameServices.h"

#include <algorithm>
#include <cstdio>

namespace vx {

FakeGameServices* FakeGameServices::Install() {
    auto fake = std::make_unique<FakeGameServices>();
    // The pointer is taken before the move, which leaves fake empty. It stays valid until
    // SetInstance replaces the provider.
    FakeGameServices* raw = fake.get();
    GameServices::SetInstance(std::move(fake));
    return raw;
}

bool FakeGameServices::Called(const std::string& line) const {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

int FakeGameServices::CountOf(const std::string& prefix) const {
    // rfind from position 0 can only match at the start, so this is a prefix test: "SignIn" counts
    // "SignIn silent" too.
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

void FakeGameServices::Answer(ResultCallback cb, bool ok) {
    if (!cb) return;
    if (answerNextFrame)
        PostToMainThread([cb = std::move(cb), ok] { cb(ok); });
    else
        cb(ok);
}

void FakeGameServices::Initialize(const GameServicesConfig& config) {
    calls.push_back(std::string("Initialize savedGames=") +
                    (config.enableSavedGames ? "true" : "false"));
}

void FakeGameServices::SetDebugLog(bool on) {
    calls.push_back(std::string("SetDebugLog ") + (on ? "true" : "false"));
}

void FakeGameServices::SignIn(ResultCallback callback, bool silent) {
    calls.push_back(silent ? "SignIn silent" : "SignIn");
    // A refusal leaves an earlier sign-in standing.
    if (!refuseSignIn) signedIn = true;
    Answer(std::move(callback), !refuseSignIn);
}

void FakeGameServices::SignOut() {
    calls.push_back("SignOut");
    signedIn = false;
}

void FakeGameServices::SetNoticePosition(NoticePosition position) {
    calls.push_back(position == NoticePosition::Bottom ? "SetNoticePosition Bottom"
                                                       : "SetNoticePosition Top");
}

void FakeGameServices::ReportProgress(std::string_view id, double progress, ResultCallback cb) {
    char amount[32];
    // %g drops trailing zeros, so 100.0 is logged as "100" and 12.5 as "12.5".
    std::snprintf(amount, sizeof amount, "%g", progress);
    calls.push_back("ReportProgress " + std::string(id) + " " + amount);
    Answer(std::move(cb), signedIn);
}

void FakeGameServices::IncrementAchievement(std::string_view id, int steps, ResultCallback cb) {
    calls.push_back("IncrementAchievement " + std::string(id) + " " + std::to_string(steps));
    Answer(std::move(cb), signedIn);
}

void FakeGameServices::ReportScore(std::int64_t score, std::string_view id, ResultCallback cb) {
    calls.push_back("ReportScore " + std::to_string(score) + " " + std::string(id));
    Answer(std::move(cb), signedIn);
}

void FakeGameServices::ShowAchievementsScreen() {
    calls.push_back("ShowAchievementsScreen");
}

void FakeGameServices::ShowLeaderboardScreen() {
    calls.push_back("ShowLeaderboardScreen");
}

}  // namespace vx
