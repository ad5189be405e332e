// Scenario commands about the run as a whole: quitting and launching again, the log, texts
// matched by pattern, and loads that are expected to be refused.
#include <cstdio>
#include <regex>

#include "platform/app/ScenarioRunner.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Text.h"

namespace vx {
namespace {

using Args = ScenarioRunner::Args;

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

// Handlers return an empty string to pass and a message to fail. Most of them work on state that
// outlives a scene, such as the quit request, the store and the recorded log.
void RegisterFlowCommands() {
    // The run ends as a quit ends it: every scene and run-long object goes, the store is
    // closed; then the game starts again on the same data folder from its first scene.
    ScenarioRunner::AddCommand(
        "relaunch", 0, 0, "relaunch", [](const Args&, ScenarioContext& ctx) -> std::string {
            if (ctx.firstScene.empty()) return "no first scene to launch";
            // The scenes go while the store is still open, so code that runs as their objects are
            // destroyed can still reach it.
            Engine::Get().Reset();
            Input::Reset();
            // Without this, a quit asked for in the run before would still satisfy "expect-quit
            // true" after the relaunch.
            Application::ClearQuit();
            // The path is copied out of the store before CloseInstance ends that instance; the new
            // store then opens on the same data.
            const std::filesystem::path path = PreferenceStore::Instance().Path();
            PreferenceStore::CloseInstance();
            PreferenceStore::OpenDefault(path);
            Localization& loc = Localization::Instance();
            // Localization is not recreated by a relaunch, so the language chosen in the run
            // before has to be undone by hand.
            loc.SetCurrentLanguage(loc.DefaultLanguage());
            if (!SceneManager::IsRegistered(ctx.firstScene))
                return SceneManager::WhyNotLoadable(ctx.firstScene);
            SceneManager::LoadScene(ctx.firstScene);
            return "";
        });
    ScenarioRunner::AddCommand("expect-log", 1, -1, "expect-log TEXT...",
                               [](const Args& a, ScenarioContext&) -> std::string {
                                   std::string want;
                                   // The words are joined again with single spaces, so expect-log
                                   // ball lost looks for "ball lost". Text with wider gaps has to
                                   // be quoted in the script.
                                   for (auto& w : a) want += (want.empty() ? "" : " ") + w;
                                   std::string& log = ScenarioRunner::RecordedLog();
                                   if (log.find(want) == std::string::npos)
                                       return "no line containing " + Quote(want) +
                                              " was logged since the last check";
                                   // A match empties the entire record, lines after the match
                                   // included, so the next expect-log sees only what is logged
                                   // from here on. A failed search leaves the record alone.
                                   log.clear();
                                   return "";
                               });
    ScenarioRunner::AddCommand("expect-text-match", 2, 2, "expect-text-match OBJECT REGEX",
                               [](const Args& a, ScenarioContext&) -> std::string {
                                   std::regex pattern;
                                   try {
                                       // The constructor throws on a malformed pattern. Catching
                                       // that here turns it into an ordinary failure with the
                                       // script's line number, instead of an exception that leaves
                                       // the runner.
                                       pattern = std::regex(a[1], std::regex::ECMAScript);
                                   } catch (const std::regex_error& e) {
                                       return "bad pattern " + Quote(a[1]) + ": " + e.what();
                                   }
                                   SceneObject* o = SceneObject::FindIncludingInactive(a[0]);
                                   if (!o) return "no object named " + Quote(a[0]);
                                   Text* t = o->GetComponent<Text>();
                                   if (!t) return "object " + Quote(a[0]) + " has no text label";
                                   // The pattern has to cover the whole label: [0-9]+ matches "12"
                                   // but not "12 coins", which needs [0-9]+ coins or a trailing .*
                                   // instead.
                                   if (!std::regex_match(t->text(), pattern))
                                       return "label " + Quote(a[0]) + " shows " +
                                              Quote(t->text()) + ", which does not match " +
                                              Quote(a[1]);
                                   return "";
                               });
    ScenarioRunner::AddCommand("expect-load-fails", 1, 1, "expect-load-fails SCENE",
                               [](const Args& a, ScenarioContext& ctx) -> std::string {
                                   // The test is turned round: an empty reason means the scene
                                   // could be loaded, and that fails the command.
                                   std::string why = SceneManager::WhyNotLoadable(a[0]);
                                   if (why.empty()) return Quote(a[0]) + " loads";
                                   std::printf("%s:%d: refused as expected: %s\n",
                                               ctx.file.string().c_str(), ctx.line, why.c_str());
                                   return "";
                               });
    ScenarioRunner::AddCommand("expect-quit", 1, 1, "expect-quit true|false",
                               [](const Args& a, ScenarioContext&) -> std::string {
                                   bool want;
                                   if (!ScenarioRunner::ParseBool(a[0], want))
                                       return "expected true or false";
                                   bool is = Application::IsQuitRequested();
                                   if (is == want) return "";
                                   return is ? "the game asked to quit"
                                             : "the game did not ask to quit";
                               });
    // The check only asks SceneManager about a name, so it must not cause the first scene to be
    // loaded.
    ScenarioRunner::RunsBeforeLaunch("expect-load-fails");
}

}  // namespace vx
