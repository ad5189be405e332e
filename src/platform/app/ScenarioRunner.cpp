/*
 * Runs a test script against the game, one command a line. RunFile reads the text; RunText splits
 * each line that is neither blank nor a comment, finds the command in a table shared by the whole
 * process, checks the argument count and calls the handler. An empty answer passes, and the first
 * message ends the script with code 1. The first scene is loaded late, just before the first
 * command not listed in BeforeLaunch, so saved keys and the device can be set up ahead of it. Log
 * lines are recorded during the run for later checks.
 */
#include "platform/app/ScenarioRunner.h"

#include "platform/app/Numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/render/Png.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRaster.h"

namespace vx {
namespace {

// The limits count the words after the command name, both ends included. A negative maxArgs means
// no upper limit, as for "log TEXT...".
struct Command {
    int minArgs;
    int maxArgs;
    std::string usage;
    ScenarioRunner::Handler handler;
};

// Declared ahead because the two functions need each other: AddBuiltins stores its entries through
// Commands(), and Commands() calls AddBuiltins on first use.
std::map<std::string, Command>& Commands();

// Keeps six significant digits, enough for messages: 0.25 prints as 0.25, and 1234567 as
// 1.23457e+06.
std::string Fmt(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Built-in commands: scenes, time, input, saved keys, objects.
void AddBuiltins() {
    using Args = ScenarioRunner::Args;
    auto add = [](const char* name, int lo, int hi, const char* usage, ScenarioRunner::Handler h) {
        Commands()[name] = Command{lo, hi, usage, std::move(h)};
    };

    add("load", 1, 1, "load SCENE", [](const Args& a, ScenarioContext&) -> std::string {
        if (!SceneManager::IsRegistered(a[0])) return SceneManager::WhyNotLoadable(a[0]);
        SceneManager::LoadScene(a[0]);
        return "";
    });
    add("expect-scene", 1, 1, "expect-scene SCENE", [](const Args& a, ScenarioContext&) {
        std::string now = SceneManager::ActiveSceneName();
        return now == a[0] ? std::string()
                           : "active scene is " + Quote(now) + ", expected " + Quote(a[0]);
    });
    add("step", 1, 1, "step GAME_SECONDS", [](const Args& a, ScenarioContext& ctx) -> std::string {
        double s;
        if (!ScenarioRunner::ParseFloat(a[0], s) || s < 0) return "seconds must be a number >= 0";
        // RunGameSeconds gives up after its default of 600 real seconds. That is how a time scale
        // of 0 ends in this message rather than in an endless loop.
        if (!ctx.host.RunGameSeconds(s))
            return "game time stood still (time scale " + Fmt(Time::timeScale) + ")";
        return "";
    });
    add("wait", 1, 1, "wait REAL_SECONDS", [](const Args& a, ScenarioContext& ctx) -> std::string {
        double s;
        if (!ScenarioRunner::ParseFloat(a[0], s) || s < 0) return "seconds must be a number >= 0";
        // Counts frames of real time, so unlike step it also gets through a stretch in which the
        // game is paused.
        ctx.host.RunRealSeconds(s);
        return "";
    });
    add("frames", 1, 1, "frames N", [](const Args& a, ScenarioContext& ctx) -> std::string {
        long long n;
        if (!ScenarioRunner::ParseInt(a[0], n) || n < 0) return "N must be a whole number >= 0";
        ctx.host.RunFrames(static_cast<long>(n));
        return "";
    });
    add("timescale", 1, 1, "timescale VALUE", [](const Args& a, ScenarioContext&) -> std::string {
        double v;
        if (!ScenarioRunner::ParseFloat(a[0], v) || v < 0) return "time scale must be >= 0";
        Time::timeScale = static_cast<float>(v);
        return "";
    });
    add("expect-timescale", 1, 1, "expect-timescale VALUE",
        [](const Args& a, ScenarioContext&) -> std::string {
            double v;
            if (!ScenarioRunner::ParseFloat(a[0], v)) return "value must be a number";
            // The scale was narrowed to float when it was set, so an exact comparison would fail:
            // 0.1 as a float is about 1.5e-9 away from the double 0.1.
            if (std::fabs(Time::timeScale - v) > 1e-4)
                return "time scale is " + Fmt(Time::timeScale) + ", expected " + a[0];
            return "";
        });
    add("tilt", 2, 3, "tilt X Y [Z]", [](const Args& a, ScenarioContext&) -> std::string {
        // Z may be left out and is then -1, so "tilt 0 0" feeds (0, 0, -1).
        double x, y, z = -1.0;
        if (!ScenarioRunner::ParseFloat(a[0], x) || !ScenarioRunner::ParseFloat(a[1], y) ||
            (a.size() > 2 && !ScenarioRunner::ParseFloat(a[2], z)))
            return "tilt takes numbers in g";
        Input::FeedAcceleration(Vector3(x, y, z));
        return "";
    });
    add("device", 1, 1, "device desktop|handheld",
        [](const Args& a, ScenarioContext&) -> std::string {
            if (a[0] == "desktop") {
                Input::FeedDeviceType(DeviceType::Desktop);
            } else if (a[0] == "handheld") {
                Input::FeedDeviceType(DeviceType::Handheld);
            } else {
                return "device is desktop or handheld";
            }
            return "";
        });
    add("axis", 2, 2, "axis Horizontal|Vertical VALUE|off",
        [](const Args& a, ScenarioContext&) -> std::string {
            if (a[0] != "Horizontal" && a[0] != "Vertical") return "axis is Horizontal or Vertical";
            if (a[1] == "off") {
                // The call takes no axis name, so "off" is not limited to the axis given in the
                // command.
                Input::ClearScriptedAxes();
                return "";
            }
            double v;
            if (!ScenarioRunner::ParseFloat(a[1], v)) return "value must be a number or off";
            Input::FeedScriptedAxis(a[0], static_cast<float>(v));
            return "";
        });
    // Writes the key to k and returns an error text, empty on success. The handlers capture this
    // lambda by value because they stay in the command table long after AddBuiltins has returned.
    auto keyArg = [](const std::string& name, KeyCode& k) -> std::string {
        k = KeyFromName(name);
        return k == KeyCode::None ? "unknown key " + Quote(name) : std::string();
    };
    add("press", 1, 1, "press KEY", [keyArg](const Args& a, ScenarioContext& ctx) {
        KeyCode k;
        std::string e = keyArg(a[0], k);
        if (e.empty()) {
            Input::PressKey(k);
            ctx.host.RunFrames(1);  // the frame that sees the press
        }
        return e;
    });
    add("hold", 1, 1, "hold KEY", [keyArg](const Args& a, ScenarioContext&) {
        KeyCode k;
        std::string e = keyArg(a[0], k);
        // No frame runs here, unlike press. The key is reported as down from the next frame that a
        // later command runs, until release feeds the opposite.
        if (e.empty()) Input::FeedKey(k, true);
        return e;
    });
    add("release", 1, 1, "release KEY", [keyArg](const Args& a, ScenarioContext&) {
        KeyCode k;
        std::string e = keyArg(a[0], k);
        if (e.empty()) Input::FeedKey(k, false);
        return e;
    });

    // Saved keys.
    add("set-int", 2, 2, "set-int KEY VALUE", [](const Args& a, ScenarioContext&) -> std::string {
        long long v;
        if (!ScenarioRunner::ParseInt(a[1], v) || v < INT32_MIN || v > INT32_MAX)
            return "value must be a 32-bit whole number";
        PreferenceStore::Instance().SetInt(a[0], static_cast<int32_t>(v));
        return "";
    });
    add("set-float", 2, 2, "set-float KEY VALUE",
        [](const Args& a, ScenarioContext&) -> std::string {
            double v;
            if (!ScenarioRunner::ParseFloat(a[1], v)) return "value must be a number";
            PreferenceStore::Instance().SetFloat(a[0], static_cast<float>(v));
            return "";
        });
    add("set-string", 2, 2, "set-string KEY TEXT", [](const Args& a, ScenarioContext&) {
        PreferenceStore::Instance().SetString(a[0], a[1]);
        return std::string();
    });
    add("delete-key", 1, 1, "delete-key KEY", [](const Args& a, ScenarioContext&) {
        PreferenceStore::Instance().DeleteKey(a[0]);
        return std::string();
    });
    add("delete-all-keys", 0, 0, "delete-all-keys", [](const Args&, ScenarioContext&) {
        PreferenceStore::Instance().DeleteAll();
        return std::string();
    });
    add("expect-int", 2, 2, "expect-int KEY VALUE",
        [](const Args& a, ScenarioContext&) -> std::string {
            long long v;
            if (!ScenarioRunner::ParseInt(a[1], v)) return "value must be a whole number";
            auto& store = PreferenceStore::Instance();
            // Asked first, so that a missing key is reported as missing and cannot pass by
            // matching whatever GetInt returns for it.
            if (!store.HasKey(a[0])) return "saved key " + Quote(a[0]) + " is missing";
            int32_t got = store.GetInt(a[0]);
            if (got != v)
                return "saved key " + Quote(a[0]) + " is " + std::to_string(got) + ", expected " +
                       a[1];
            return "";
        });
    add("expect-float", 2, 3, "expect-float KEY VALUE [TOLERANCE]",
        [](const Args& a, ScenarioContext&) -> std::string {
            double v, tol = 1e-4;
            if (!ScenarioRunner::ParseFloat(a[1], v) ||
                (a.size() > 2 && !ScenarioRunner::ParseFloat(a[2], tol)))
                return "value and tolerance must be numbers";
            auto& store = PreferenceStore::Instance();
            if (!store.HasKey(a[0])) return "saved key " + Quote(a[0]) + " is missing";
            float got = store.GetFloat(a[0]);
            // The tolerance is absolute, while a float gets coarser as values grow. 100000.01 is
            // stored as about 100000.0078, which is 0.002 off, so checking it needs a TOLERANCE
            // above the default 0.0001.
            if (std::fabs(got - v) > tol)
                return "saved key " + Quote(a[0]) + " is " + Fmt(got) + ", expected " + a[1];
            return "";
        });
    add("expect-string", 2, 2, "expect-string KEY TEXT",
        [](const Args& a, ScenarioContext&) -> std::string {
            auto& store = PreferenceStore::Instance();
            if (!store.HasKey(a[0])) return "saved key " + Quote(a[0]) + " is missing";
            std::string got = store.GetString(a[0]);
            if (got != a[1])
                return "saved key " + Quote(a[0]) + " is " + Quote(got) + ", expected " +
                       Quote(a[1]);
            return "";
        });
    add("expect-no-key", 1, 1, "expect-no-key KEY",
        [](const Args& a, ScenarioContext&) -> std::string {
            return PreferenceStore::Instance().HasKey(a[0]) ? "saved key " + Quote(a[0]) + " exists"
                                                            : std::string();
        });

    // Objects.
    add("expect-active", 2, 2, "expect-active OBJECT true|false",
        [](const Args& a, ScenarioContext&) -> std::string {
            bool want;
            if (!ScenarioRunner::ParseBool(a[1], want)) return "expected true or false";
            SceneObject* o = SceneObject::FindIncludingInactive(a[0]);
            if (!o) return "no object named " + Quote(a[0]);
            if (o->activeInHierarchy() != want)
                return "object " + Quote(a[0]) + " is " + (want ? "inactive" : "active");
            return "";
        });
    add("expect-exists", 2, 2, "expect-exists OBJECT true|false",
        [](const Args& a, ScenarioContext&) -> std::string {
            bool want;
            if (!ScenarioRunner::ParseBool(a[1], want)) return "expected true or false";
            // An inactive object still counts as existing; expect-active is the command that tells
            // the two apart.
            bool has = SceneObject::FindIncludingInactive(a[0]) != nullptr;
            if (has != want) return "object " + Quote(a[0]) + (has ? " exists" : " does not exist");
            return "";
        });
    // Labels and component fields.
    // "\n" in TEXT stands for a line break.
    add("expect-text", 2, 2, "expect-text OBJECT TEXT",
        [](const Args& a, ScenarioContext&) -> std::string {
            SceneObject* o = SceneObject::FindIncludingInactive(a[0]);
            if (!o) return "no object named " + Quote(a[0]);
            Text* t = o->GetComponent<Text>();
            if (!t) return "object " + Quote(a[0]) + " has no text label";
            std::string want;
            for (size_t i = 0; i < a[1].size(); ++i) {
                // Split knows no escapes, so the two characters arrive here unchanged and are
                // turned into one: the four characters a\nb become three. A backslash before
                // anything else, or at the end, is kept.
                if (a[1][i] == '\\' && i + 1 < a[1].size() && a[1][i + 1] == 'n') {
                    want += '\n';
                    ++i;
                } else {
                    want += a[1][i];
                }
            }
            if (t->text() != want)
                return "label " + Quote(a[0]) + " shows " + Quote(t->text()) + ", expected " +
                       Quote(a[1]);
            return "";
        });
    // Finds the component for the arguments OBJECT COMPONENT FIELD and checks that it has the
    // field. On failure it returns the reason and leaves out unset, so callers must test the text
    // before using the pointer. A component that is being destroyed is passed over, which lets a
    // replacement of the same type be found. With several of one type, the first in the list is
    // used.
    auto findField = [](const Args& a, Component*& out) -> std::string {
        SceneObject* o = SceneObject::FindIncludingInactive(a[0]);
        if (!o) return "no object named " + Quote(a[0]);
        for (auto& c : o->components())
            if (c->TypeName() == a[1] && !c->IsDestroying()) {
                if (!c->HasField(a[2])) return a[1] + " has no inspectable field " + Quote(a[2]);
                out = c.get();
                return "";
            }
        return "object " + Quote(a[0]) + " has no component " + a[1];
    };
    add("expect-field", 4, 5, "expect-field OBJECT COMPONENT FIELD VALUE [TOLERANCE]",
        [findField](const Args& a, ScenarioContext&) -> std::string {
            Component* c = nullptr;
            if (std::string e = findField(a, c); !e.empty()) return e;
            std::string got;
            c->GetField(a[2], got);
            double gv, wv, tol = 1e-4;
            if (a.size() > 4 && !ScenarioRunner::ParseFloat(a[4], tol))
                return "tolerance must be a number";
            // If both sides read as numbers they are compared within the tolerance, so 1 equals
            // 1.0. Otherwise the texts must be identical. The && matters here: gv and wv are both
            // set only when numeric is true.
            bool numeric =
                ScenarioRunner::ParseFloat(got, gv) && ScenarioRunner::ParseFloat(a[3], wv);
            if (numeric ? std::fabs(gv - wv) <= tol : got == a[3]) return "";
            return a[1] + "." + a[2] + " is " + got + ", expected " + a[3];
        });
    add("set-field", 4, 4, "set-field OBJECT COMPONENT FIELD VALUE",
        [findField](const Args& a, ScenarioContext&) -> std::string {
            Component* c = nullptr;
            if (std::string e = findField(a, c); !e.empty()) return e;
            return c->SetField(a[2], a[3]) ? std::string()
                                           : "bad value " + Quote(a[3]) + " for " + a[2];
        });
    add("run-until-field", 4, 5, "run-until-field OBJECT COMPONENT FIELD VALUE [MAX_REAL_SECONDS]",
        [findField](const Args& a, ScenarioContext& ctx) -> std::string {
            double limit = 120;
            if (a.size() > 4 && !ScenarioRunner::ParseFloat(a[4], limit))
                return "seconds must be a number";
            // The object is looked up afresh for every check, because a frame may create it,
            // destroy it or change the scene, and a kept pointer could dangle. While it is missing
            // the condition simply does not hold yet. The value is compared as text, so 1 does not
            // match 1.0 as it would in expect-field.
            auto holds = [&] {
                Component* c = nullptr;
                if (!findField(a, c).empty()) return false;
                std::string got;
                c->GetField(a[2], got);
                return got == a[3];
            };
            // The default limit of 120 seconds allows 7200 frames of 1/60 s. RunUntil checks
            // before each frame and once more at the end, so a value that already holds costs no
            // frame.
            if (!ctx.host.RunUntil(holds, limit))
                return a[1] + "." + a[2] + " did not become " + a[3] + " within " + Fmt(limit) +
                       " s";
            return "";
        });
    add("print", 1, 1, "print OBJECT", [](const Args& a, ScenarioContext&) -> std::string {
        SceneObject* o = SceneObject::FindIncludingInactive(a[0]);
        if (!o) return "no object named " + Quote(a[0]);
        Vector3 p = o->transform()->position();
        std::string line = a[0] + " at (" + Fmt(p.x) + ", " + Fmt(p.y) + ", " + Fmt(p.z) + ")" +
                           (o->activeInHierarchy() ? "" : " inactive");
        for (auto& c : o->components())
            for (auto& f : c->FieldNames()) {
                std::string v;
                c->GetField(f, v);
                // Written as Component.field=value with the names and values that expect-field
                // takes, so a printed line can be copied into a check.
                line += " " + c->TypeName() + "." + f + "=" + v;
            }
        std::printf("%s\n", line.c_str());
        return "";
    });
    add("expect-position", 4, 5, "expect-position OBJECT X Y Z [TOLERANCE]",
        [](const Args& a, ScenarioContext&) -> std::string {
            SceneObject* o = SceneObject::FindIncludingInactive(a[0]);
            if (!o) return "no object named " + Quote(a[0]);
            double x, y, z, tol = 0.05;
            if (!ScenarioRunner::ParseFloat(a[1], x) || !ScenarioRunner::ParseFloat(a[2], y) ||
                !ScenarioRunner::ParseFloat(a[3], z) ||
                (a.size() > 4 && !ScenarioRunner::ParseFloat(a[4], tol)))
                return "position and tolerance must be numbers";
            Vector3 p = o->transform()->position();
            // This is the straight-line distance, not a limit for each axis: being 0.04 off in
            // both X and Y makes about 0.057 and fails the default 0.05.
            if (glm::distance(p, Vector3(x, y, z)) > tol)
                return a[0] + " is at (" + Fmt(p.x) + ", " + Fmt(p.y) + ", " + Fmt(p.z) + ")";
            return "";
        });
    // UI: real pointer input through the event routing.
    add("click", 1, 1, "click OBJECT", [](const Args& a, ScenarioContext& ctx) -> std::string {
        SceneObject* o = SceneObject::FindIncludingInactive(a[0]);
        if (!o) return "no object named " + Quote(a[0]);
        // The plan gives the screen point to press and the object that should receive the click,
        // or the reason why a click is not possible.
        ClickPlan plan = PlanClick(o);
        if (!plan.ok) return plan.why;
        // Held through a Ref because the click may destroy the object during the two frames below,
        // and the pointer is needed again afterwards.
        Ref<SceneObject> handler(plan.handler);
        // The count is compared after the click. Without it, an earlier click on the same object
        // would still be in lastClicked and look like success.
        uint64_t before = EventSystem::clicksDelivered();
        Input::FeedPointer(plan.point);
        Input::FeedMouseButton(0, true);
        // Press and release each get a frame of their own; with both in one frame, the game would
        // never see the button held down.
        ctx.host.RunFrames(1);
        Input::FeedMouseButton(0, false);
        ctx.host.RunFrames(1);
        SceneObject* got = EventSystem::lastClicked();
        // A null receiver is accepted as long as the count went up, since a click was then
        // delivered even if there is no object left to name.
        if (EventSystem::clicksDelivered() == before || (got && got != handler.get()))
            return "the click on " + Quote(a[0]) + " did not arrive" +
                   (got ? " (it went to " + Quote(got->name()) + ")" : std::string());
        return "";
    });
    add("drag", 3, 4, "drag OBJECT DX DY [FRAMES]",
        [](const Args& a, ScenarioContext& ctx) -> std::string {
            SceneObject* o = SceneObject::FindIncludingInactive(a[0]);
            if (!o) return "no object named " + Quote(a[0]);
            if (!o->activeInHierarchy()) return "object " + Quote(a[0]) + " is inactive";
            double dx, dy;
            long long frames = 10;
            // At least one frame is required because the loop below divides by this number.
            if (!ScenarioRunner::ParseFloat(a[1], dx) || !ScenarioRunner::ParseFloat(a[2], dy) ||
                (a.size() > 3 && (!ScenarioRunner::ParseInt(a[3], frames) || frames < 1)))
                return "drag takes pixel offsets and a frame count >= 1";
            if (!o->rectTransform()) return "object " + Quote(a[0]) + " is not a UI object";
            // Brings the layout up to date first, so that the rectangle is where the object will
            // be drawn and not where it was before the latest changes.
            Canvas::ForceUpdateCanvases();
            Vector2 start = RectTransformUtility::ScreenRect(o->rectTransform()).center();
            Input::FeedPointer(start);
            Input::FeedMouseButton(0, true);
            ctx.host.RunFrames(1);
            for (long long i = 1; i <= frames; ++i) {
                // t runs from 1/frames up to exactly 1, so the last step lands on the full offset.
                // With DX 100 and the default 10 frames the pointer moves 10 pixels a frame, and
                // the drag takes 12 frames with the press and the release.
                float t = static_cast<float>(i) / static_cast<float>(frames);
                Input::FeedPointer(start + Vector2(dx, dy) * t);
                ctx.host.RunFrames(1);
            }
            Input::FeedMouseButton(0, false);
            ctx.host.RunFrames(1);
            return "";
        });
    add("expect-interactable", 2, 2, "expect-interactable OBJECT true|false",
        [](const Args& a, ScenarioContext&) -> std::string {
            bool want;
            if (!ScenarioRunner::ParseBool(a[1], want)) return "expected true or false";
            SceneObject* o = SceneObject::FindIncludingInactive(a[0]);
            if (!o) return "no object named " + Quote(a[0]);
            bool is = IsInteractableObject(o);
            if (is != want)
                return "object " + Quote(a[0]) + " is " +
                       (is ? "interactable" : "not interactable");
            return "";
        });
    add("screenshot-ui", 1, 1, "screenshot-ui FILE.png",
        [](const Args& a, ScenarioContext&) -> std::string {
            std::string why;
            if (!Png::Write(a[0], CaptureUI(), &why)) return why;
            return "";
        });
    add("log", 1, -1, "log TEXT...", [](const Args& a, ScenarioContext&) {
        std::string text;
        for (auto& w : a) text += (text.empty() ? "" : " ") + w;
        // This goes through the normal log, so a later expect-log can find the text too.
        Log::Info("scenario: " + text);
        return std::string();
    });
}

std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> commands;
    static bool seeded = false;
    if (!seeded) {
        // Set before the call, because AddBuiltins comes back into Commands() for each entry and
        // would otherwise start itself again without end.
        seeded = true;
        AddBuiltins();
    }
    return commands;
}

}  // namespace

void ScenarioRunner::AddCommand(const std::string& name, int minArgs, int maxArgs,
                                std::string usage, Handler handler) {
    // The built-ins are already in the table when Commands() returns, so a command added under one
    // of their names replaces it and is not overwritten later.
    Commands()[name] = Command{minArgs, maxArgs, std::move(usage), std::move(handler)};
}

std::vector<std::string> ScenarioRunner::CommandNames() {
    std::vector<std::string> names;
    for (auto& [n, _] : Commands()) names.push_back(n);
    return names;
}

// Splits at blanks, with double quotes keeping blanks inside a word. Quotes may also start in
// mid-word: a"b c"d gives the single word ab cd. There is no escape, so a word cannot contain a
// quote character.
bool ScenarioRunner::Split(const std::string& line, Args& out, std::string& why) {
    out.clear();
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            // Marking the word as begun here is what makes "" count as an empty argument instead
            // of vanishing.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // The test on inWord makes a run of blanks act as one. A carriage return counts as a
            // blank too, because the file is read in binary and Windows line ends leave one on
            // each line.
            if (inWord) out.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        why = "unterminated quote";
        return false;
    }
    if (inWord) out.push_back(word);
    return true;
}

bool ScenarioRunner::ParseFloat(const std::string& s, double& out) {
    return Numbers::ParseFloat(s, out);
}

bool ScenarioRunner::ParseInt(const std::string& s, long long& out) {
    return Numbers::ParseInt(s, out);
}

// Only these lower-case spellings are known; "True" is refused. On failure out is not written, so
// callers must not read it.
bool ScenarioRunner::ParseBool(const std::string& s, bool& out) {
    if (s == "true" || s == "1" || s == "yes") {
        out = true;
        return true;
    }
    if (s == "false" || s == "0" || s == "no") {
        out = false;
        return true;
    }
    return false;
}

int ScenarioRunner::RunFile(const std::filesystem::path& file) {
    std::error_code ec;
    // A folder can be opened as a stream on some systems and then yields no text, which would pass
    // as an empty script. The error_code form does not throw; for a missing path it returns false,
    // and the open below reports the problem.
    if (std::filesystem::is_directory(file, ec)) {
        std::fprintf(stderr, "%s: is a folder, not a scenario file\n", file.string().c_str());
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the scenario file\n", file.string().c_str());
        return 2;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return RunText(text, file);
}

// Commands that run without bringing up the first scene. "load" is among them because it brings
// its own scene, so launching the first one beforehand would be wasted and could change saved
// data.
std::set<std::string>& BeforeLaunch() {
    static std::set<std::string> names{"set-int",      "set-float",       "set-string",
                                       "delete-key",   "delete-all-keys", "expect-int",
                                       "expect-float", "expect-string",   "expect-no-key",
                                       "log",          "device",          "load"};
    return names;
}

void ScenarioRunner::RunsBeforeLaunch(const std::string& command) {
    BeforeLaunch().insert(command);
}

// Filled by the recorder in RunText and emptied by expect-log after a match. The caller gets the
// text itself, not a copy, which is what allows it to be cleared.
std::string& ScenarioRunner::RecordedLog() {
    static std::string text;
    return text;
}

int ScenarioRunner::RunText(const std::string& text, const std::filesystem::path& source) {
    ScenarioContext ctx{host_, source, 0, firstScene_};
    // Lines still reach the terminal; the script may look for them with expect-log.
    RecordedLog().clear();
    // Puts itself in front of the current log sink and passes every line on. The destructor
    // restores the old sink on each way out of RunText, which matters because the installed lambda
    // holds a pointer to this local object.
    struct Recorder {
        Log::Sink previous;
        Recorder() {
            previous = Log::SetSink([this](LogLevel level, std::string_view line) {
                RecordedLog().append(line).push_back('\n');
                if (previous) {
                    previous(level, line);
                } else {
                    std::fprintf(stderr, "[%s] %.*s\n", Log::LevelName(level),
                                 static_cast<int>(line.size()), line.data());
                }
            });
        }
        ~Recorder() { Log::SetSink(std::move(previous)); }
    } recorder;
    // Nothing is left to launch when no first scene was set or when some scene has been loaded
    // before this text starts.
    bool launched = firstScene_.empty() || SceneManager::SceneLoadCount() > 0;
    std::istringstream lines(text);
    std::string line;
    int commands = 0;
    double gameStart = Time::time, realStart = Time::realtimeSinceStartup;
    auto fail = [&](const std::string& why) {
        // Control bytes from the script are shown, not sent to the terminal.
        std::string shown;
        // The unsigned type matters: as signed chars, UTF-8 bytes above 0x7F would be negative and
        // fall below 0x20. As it is they pass unchanged, while an escape byte is printed as \x1B.
        for (unsigned char c : why) {
            if (c < 0x20 || c == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                shown += hex;
            } else {
                shown += static_cast<char>(c);
            }
        }
        std::fprintf(stderr, "%s:%d: %s\n", source.string().c_str(), ctx.line, shown.c_str());
        return 1;
    };
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number in a message is the one an editor
        // shows.
        ++ctx.line;
        size_t first = line.find_first_not_of(" \t\r");
        // A # starts a comment only as the first visible character; further along the line it is
        // part of an argument.
        if (first == std::string::npos || line[first] == '#') continue;
        Args words;
        std::string why;
        if (!Split(line, words, why)) return fail(why);
        // words[0] exists, since the line has at least one character that is not blank, and Split
        // makes a word of it or has already failed on an open quote.
        auto it = Commands().find(words[0]);
        if (it == Commands().end()) return fail("unknown command " + Quote(words[0]));
        Args args(words.begin() + 1, words.end());
        const Command& c = it->second;
        int n = static_cast<int>(args.size());
        // Handlers rely on this check: they read their required arguments without testing the
        // size, and test it only for the optional ones.
        if (n < c.minArgs || (c.maxArgs >= 0 && n > c.maxArgs)) return fail("usage: " + c.usage);
        // The launch happens once, right before the first command that needs a running game. In a
        // script of set-int, then step, the key is saved first and the scene loads before step
        // runs.
        if (!launched && !BeforeLaunch().count(words[0])) {
            if (!SceneManager::IsRegistered(firstScene_))
                return fail("cannot launch: " + SceneManager::WhyNotLoadable(firstScene_));
            SceneManager::LoadScene(firstScene_);
        }
        // "load" counts as the launch although it is in the list. Otherwise the next ordinary
        // command would load the first scene over the one just chosen.
        if (!BeforeLaunch().count(words[0]) || words[0] == "load") launched = true;
        std::string error = c.handler(args, ctx);
        if (!error.empty()) return fail(error);
        ++commands;
    }
    // The times are measured from the start of this text, whereas the frame count is the host's
    // total since it was made.
    std::printf("scenario %s: passed, %d commands, %.2f game s, %.2f real s, %ld frames\n",
                source.filename().string().c_str(), commands, Time::time - gameStart,
                Time::realtimeSinceStartup - realStart, host_.framesRun());
    return 0;
}

}  // namespace vx
