// Scenario commands for the outside-service stand-ins: the game-services account and the app
// store.
//
//   signin-result succeed|fail          the account's answer to the next sign-ins
//   expect-signed-in true|false
//   expect-achievement ID locked|unlocked [STEPS]
//   expect-store-page URL               the last store page asked for
#include "platform/app/ScenarioRunner.h"
#include "platform/gameservices/LocalGameServices.h"
#include "platform/store/AppStore.h"

namespace vx {
namespace {

// The cast gives null when the active provider is of another type, so a caller must test the
// result before using it. Each handler that needs the account asks again when it runs, and no
// pointer is kept between script lines.
LocalGameServices* Local() {
    return dynamic_cast<LocalGameServices*>(&GameServices::Instance());
}

}  // namespace

// Handlers report through their return value: an empty string passes the line, and other text is
// the reason it failed. They index a[0] and a[1] without looking at the size, so the minimum
// counts given to AddCommand must cover those indexes.
void RegisterServiceCommands() {
    using Args = ScenarioRunner::Args;
    ScenarioRunner::AddCommand("signin-result", 1, 1, "signin-result succeed|fail",
                               [](const Args& a, ScenarioContext&) -> std::string {
                                   // Without this test a misspelt word would count as succeed,
                                   // since the call below compares only with "fail".
                                   if (a[0] != "succeed" && a[0] != "fail")
                                       return "signin-result is succeed or fail";
                                   LocalGameServices* gs = Local();
                                   if (!gs)
                                       return "the game-services provider is not the local account";
                                   // The flag is a refusal, so "fail" passes true and "succeed"
                                   // passes false.
                                   gs->SetRefuseSignIn(a[0] == "fail");
                                   return "";
                               });
    ScenarioRunner::AddCommand("expect-signed-in", 1, 1, "expect-signed-in true|false",
                               [](const Args& a, ScenarioContext&) -> std::string {
                                   // Has no value until ParseBool succeeds, so it must not be read
                                   // before that check.
                                   bool want;
                                   if (!ScenarioRunner::ParseBool(a[0], want))
                                       return "expected true or false";
                                   // Asked through the general interface, so this command works
                                   // without the local account.
                                   const bool now = GameServices::Instance().IsSignedIn();
                                   if (now == want) return "";
                                   return now ? "signed in, expected signed out"
                                              : "signed out, expected signed in";
                               });
    ScenarioRunner::AddCommand("expect-achievement", 2, 3,
                               "expect-achievement ID locked|unlocked [STEPS]",
                               [](const Args& a, ScenarioContext&) -> std::string {
                                   LocalGameServices* gs = Local();
                                   if (!gs)
                                       return "the game-services provider is not the local account";
                                   if (a[1] != "locked" && a[1] != "unlocked")
                                       return "state is locked or unlocked";
                                   auto state = gs->Achievement(a[0]);
                                   if (!state) return "no achievement \"" + a[0] + "\"";
                                   // Put into the script's own words, so one comparison covers
                                   // both states and the message can reuse it: an unlocked ID
                                   // expected locked gives "ID is unlocked, expected locked".
                                   const std::string now = state->unlocked ? "unlocked" : "locked";
                                   if (now != a[1])
                                       return a[0] + " is " + now + ", expected " + a[1];
                                   // Steps count only when given, and only once the lock state has
                                   // matched. With 3 steps stored and 5 in the script, the line
                                   // fails with "ID has 3 steps, expected 5".
                                   if (a.size() > 2) {
                                       long long steps;
                                       if (!ScenarioRunner::ParseInt(a[2], steps))
                                           return "steps must be a whole number";
                                       if (state->steps != steps)
                                           return a[0] + " has " + std::to_string(state->steps) +
                                                  " steps, expected " + a[2];
                                   }
                                   return "";
                               });
    ScenarioRunner::AddCommand("expect-store-page", 1, 1, "expect-store-page URL",
                               [](const Args& a, ScenarioContext&) -> std::string {
                                   const auto& pages = AppStore::OpenedPages();
                                   // Must come before back(), which is undefined on an empty list.
                                   if (pages.empty()) return "no store page was opened";
                                   // Only the newest page counts, and the whole text must match:
                                   // after A then B, expecting A fails. The list is only read, so
                                   // a script may repeat the check.
                                   if (pages.back() != a[0])
                                       return "last store page is " + pages.back() + ", expected " +
                                              a[0];
                                   return "";
                               });
}

}  // namespace vx
