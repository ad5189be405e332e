// The controls over a replay being watched: a ribbon with the level and "REPLAY" at the top,
// and at the bottom a scrub bar with the time and a row of buttons (pause or play, 0.5x, 1x,
// 2x, leave). A clear sheet under them takes every other touch, so the level's own buttons
// cannot be pressed behind the replay. They live in the run-long scene while the replay
// plays, so a drag on the scrub bar goes on across the reloads that scrubbing back makes.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "art/Icons.h"
#include "level/FallInHole.h"
#include "level/LevelNumbers.h"
#include "level/Replay.h"
#include "level/ReplayPlayback.h"
#include "level/ReplayRecorder.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpritePaint.h"
#include "platform/ui/Text.h"
#include "scenes/ReplayScreens.h"
#include "settings/GlobalSettings.h"
#include "ui/UiKit.h"

using namespace vx;
using UiKit::Place;

namespace ReplayScreens {
namespace {

const Color kBar = Color::FromBytes(16, 18, 48, 235);
const Color kIdle = Color::FromBytes(60, 64, 130);
const Color kChosen = Color::FromBytes(132, 71, 224);

std::string T(const char* phrase) {
    return Localization::Instance().GetTranslation(phrase);
}

// A white triangle pointing right: "play".
SpritePtr PlayIcon() {
    return paint::Cached("replayPlay", [] {
        paint::Paint p(128, 128);
        const std::vector<Vector2> tri = {{0.3f, 0.2f}, {0.82f, 0.5f}, {0.3f, 0.8f}};
        p.Fill([&](Vector2 q) { return paint::SdPolygon(q, tri) - 0.03f; }, Color::White());
        return p.Finish("replayPlay");
    });
}

// A white cross: "leave".
SpritePtr CloseIcon() {
    return paint::Cached("replayClose", [] {
        paint::Paint p(128, 128);
        p.Fill(
            [](Vector2 q) {
                return paint::Union(paint::SdSegment(q, {0.27f, 0.27f}, {0.73f, 0.73f}, 0.06f),
                                    paint::SdSegment(q, {0.73f, 0.27f}, {0.27f, 0.73f}, 0.06f));
            },
            Color::White());
        return p.Finish("replayClose");
    });
}

std::string Clock(double seconds) {
    const int tenths = static_cast<int>(seconds * 10.0 + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return buf;
}

Button* RoundButton(const std::string& name, SceneObject* parent, Vector2 pos, Vector2 size,
                    Color color) {
    SceneObject* b = UiKit::UI(name, parent);
    Place(b, {0.5f, 0.5f}, pos, size);
    Image* body = UiKit::Rounded(b, color);
    auto* button = b->AddComponent<Button>();
    button->targetGraphic = body;
    return button;
}

Image* IconOn(SceneObject* button, const SpritePtr& icon, float side) {
    SceneObject* i = UiKit::UI(button->name() + "Icon", button);
    Place(i, {0.5f, 0.5f}, {0, 0}, {side, side});
    return UiKit::Picture(i, icon);
}

// Keeps the controls in step with the replay and takes the keys: space pauses, the back
// key leaves.
class ReplayControls : public Component {
public:
    Ref<Image> playPause;
    Ref<Image> speeds[3];
    Ref<Slider> scrub;
    Ref<Text> time;
    Ref<Text> title;
    Ref<SceneObject> endBanner;
    Ref<Text> endText;
    // What scenarios check.
    bool ended = false, paused = false, matches = false;
    int frame = 0;
    Ref<FallInHole> shownLevel_;

    ReplayControls() {
        ExposeField("ended", ended);
        ExposeField("paused", paused);
        ExposeField("matches", matches);
        ExposeField("frame", frame);
    }

    void Update() override {
        if (!ReplayPlayback::Watching()) return;
        if (Input::BackKeyDown()) ReplayPlayback::Leave();
        if (Input::GetKeyDown(KeyCode::Space)) TogglePause();
    }

    void LateUpdate() override {
        const ReplayPlayback::State st = ReplayPlayback::Now();
        ended = st.ended;
        paused = st.paused;
        matches = st.ended && st.mismatch.empty();
        frame = static_cast<int>(st.frame);
        if (playPause) playPause->sprite = st.paused || st.ended ? PlayIcon() : Icons::Pause();
        const int chosen = static_cast<int>(st.speed);
        for (int i = 0; i < 3; ++i)
            if (speeds[i]) speeds[i]->color = i == chosen ? kChosen : kIdle;
        if (scrub && st.frames > 0)
            scrub->SetValueWithoutNotify(static_cast<float>(st.seconds / st.totalSeconds));
        if (time) time->SetText(Clock(st.seconds) + " / " + Clock(st.totalSeconds));
        if (title) title->SetText(T("ReplayTitle"));
        HideLevelControls();
        if (endBanner) {
            endBanner->SetActive(st.ended);
            if (endText)
                endText->SetText(st.mismatch.empty() ? T("ReplayEnded") : T("ReplayDiffers"));
        }
    }

    // The level's own pause and slow-motion buttons would only seem to work behind the
    // replay: they go each time the level is loaded again.
    void HideLevelControls() {
        FallInHole* level = FallInHole::Instance();
        if (!level || shownLevel_.get() == level) return;
        shownLevel_ = level;
        for (const char* name : {"ButtonPause", "BottomBar"})
            if (SceneObject* o = SceneObject::Find(name)) o->SetActive(false);
    }

    static void TogglePause() {
        const ReplayPlayback::State st = ReplayPlayback::Now();
        if (st.ended) {
            ReplayPlayback::SeekFrame(0);  // from the start again
            ReplayPlayback::SetPaused(false);
        } else {
            ReplayPlayback::SetPaused(!st.paused);
        }
    }
};

// Plays the level's best run when tapped; hidden when the level has none.
class BestRunBadge : public Component {
public:
    int level = 0;
    void Start() override {
        // The catalogue names the button once it filled it in, before its first frame.
        constexpr std::string_view kPrefix = "LevelButton";
        Transform* parent = transform()->parent();
        const std::string_view name = parent ? parent->sceneObject()->name() : std::string_view();
        level = name.substr(0, kPrefix.size()) == kPrefix
                    ? LevelNumbers::Parse(name.substr(kPrefix.size()))
                    : 0;
        // A locked level shows no run.
        const Button* own = parent ? parent->sceneObject()->GetComponent<Button>() : nullptr;
        std::error_code ec;
        const bool has = level > 0 && own && own->interactable &&
                         std::filesystem::exists(ReplayFile::BestRunPath(level), ec);
        for (Image* img : sceneObject()->GetComponentsInChildren<Image>(true)) img->SetEnabled(has);
        if (!has) sceneObject()->SetActive(false);
    }
    void Play() {
        auto run = std::make_shared<Replay>();
        std::string why;
        if (ReplayFile::Read(ReplayFile::BestRunPath(level), *run, &why) &&
            ReplayPlayback::Watch(run, "LevelSelectMenu", &why))
            return;
        Log::Warning("replay: the best run of level " + std::to_string(level) +
                     " cannot be played: " + why);
        if (GlobalSettings* gs = GlobalSettings::Instance())
            gs->ShowErrorMsg(T("ReplayRefused"), T("Ok"), gs->warningIcon);
    }
};

void WatchLastRun() {
    std::string why;
    if (!ReplayPlayback::Watch(ReplayRecorder::LastRun(), "LevelSelectMenu", &why))
        Log::Warning("replay: the run just played cannot be watched: " + why);
}

}  // namespace

void Register() {
    ReplayPlayback::SetControlsBuilder(BuildControls);
}

void AddWatchButton(SceneObject* panel) {
    // Above the panel's top left, clear of its stars, and of its row of buttons, which
    // drops below the panel once the jingle played.
    Button* b = RoundButton("WatchReplayButton", panel, {0, 0}, {500, 110}, kChosen);
    Place(b->sceneObject(), {0.0f, 1.0f}, {0, 175}, {500, 110});
    b->sceneObject()->rectTransform()->SetPivot({0.0f, 0.0f});
    SceneObject* icon = UiKit::UI("WatchReplayIcon", b->sceneObject());
    Place(icon, {0.0f, 0.5f}, {30, 0}, {72, 72});
    icon->rectTransform()->SetPivot({0.0f, 0.5f});
    UiKit::Picture(icon, PlayIcon());
    Text* t = UiKit::Label("WatchReplayText", b->sceneObject(), T("WatchReplay"), 46);
    t->rectTransform()->Stretch(110, 0, 24, 0);
    b->AddListener(WatchLastRun);
}

void AddBestRunBadge(SceneObject* levelButton) {
    SceneObject* o = UiKit::UI("BestRunBadge", levelButton);
    Place(o, {1.0f, 1.0f}, {8, 8}, {84, 84});
    o->rectTransform()->SetPivot({1.0f, 1.0f});
    Image* body = UiKit::Picture(o, Icons::Circle(), kChosen);
    body->raycastTarget = true;
    SceneObject* i = UiKit::UI("BestRunBadgeIcon", o);
    Place(i, {0.5f, 0.5f}, {4, 0}, {48, 48});
    UiKit::Picture(i, PlayIcon());
    auto* badge = o->AddComponent<BestRunBadge>();
    auto* button = o->AddComponent<Button>();
    button->targetGraphic = body;
    Ref<BestRunBadge> self(badge);
    button->AddListener([self] {
        if (self) self->Play();
    });
    // Unseen until its first frame found the level's best run.
    for (Image* img : o->GetComponentsInChildren<Image>(true)) img->SetEnabled(false);
}

SceneObject* BuildControls() {
    SceneObject* root = UiKit::CanvasRoot("ReplayCanvas", 40);
    auto* controls = root->AddComponent<ReplayControls>();
    // The clear sheet that keeps touches off the level behind.
    SceneObject* sheet = UiKit::UI("ReplaySheet", root);
    sheet->rectTransform()->Stretch();
    sheet->AddComponent<Image>()->color = Color(0, 0, 0, 0);

    // Where the level's pause button was (it is hidden while a replay plays).
    SceneObject* tag = UiKit::UI("ReplayTag", root);
    Place(tag, {1.0f, 1.0f}, {-40, -48}, {290, 124});
    UiKit::Rounded(tag, kChosen)->raycastTarget = false;
    SceneObject* dot = UiKit::UI("ReplayTagDot", tag);
    Place(dot, {0.0f, 0.5f}, {26, 0}, {34, 34});
    dot->rectTransform()->SetPivot({0.0f, 0.5f});
    UiKit::Picture(dot, Icons::Circle(), UiKit::kRed);
    Text* title = UiKit::Label("ReplayTitleText", tag, "", 46);
    title->rectTransform()->Stretch(60, 0, 8, 0);
    controls->title = title;

    SceneObject* bar = UiKit::UI("ReplayBar", root);
    Place(bar, {0.5f, 0.0f}, {0, 40}, {1020, 340});
    UiKit::Rounded(bar, kBar);

    Text* time = UiKit::Label("ReplayTime", bar, "0:00.0 / 0:00.0", 44, UiKit::kSoftWhite);
    Place(time->sceneObject(), {0.5f, 1.0f}, {0, -50}, {900, 60});
    controls->time = time;

    // The scrub bar: a track, its fill, and a round handle.
    SceneObject* track = UiKit::UI("ReplayScrub", bar);
    Place(track, {0.5f, 1.0f}, {0, -118}, {900, 64});
    SceneObject* back = UiKit::UI("ScrubTrack", track);
    Place(back, {0.5f, 0.5f}, {0, 0}, {900, 16});
    UiKit::Rounded(back, kIdle, 0.25f);
    SceneObject* fillArea = UiKit::UI("ScrubFillArea", track);
    Place(fillArea, {0.5f, 0.5f}, {0, 0}, {900, 16});
    SceneObject* fill = UiKit::UI("ScrubFill", fillArea);
    fill->rectTransform()->Stretch();
    UiKit::Rounded(fill, UiKit::kGold, 0.25f)->raycastTarget = false;
    SceneObject* handleArea = UiKit::UI("ScrubHandleArea", track);
    handleArea->rectTransform()->Stretch();
    SceneObject* handle = UiKit::UI("ScrubHandle", handleArea);
    handle->rectTransform()->SetSizeDelta({60, 60});
    UiKit::Picture(handle, Icons::Circle());
    auto* slider = track->AddComponent<Slider>();
    slider->fillRect = fill->rectTransform();
    slider->handleRect = handle->rectTransform();
    slider->onValueChanged.AddListener([](float v) { ReplayPlayback::SeekFraction(v); });
    controls->scrub = slider;

    // Pause or play, the three speeds, and leave.
    Button* pp = RoundButton("ReplayPlayPause", bar, {-380, -88}, {150, 130}, kChosen);
    controls->playPause = IconOn(pp->sceneObject(), Icons::Pause(), 80);
    pp->AddListener([] { ReplayControls::TogglePause(); });
    const char* captions[] = {"0.5\xC3\x97", "1\xC3\x97", "2\xC3\x97"};
    const char* names[] = {"ReplaySpeedHalf", "ReplaySpeedNormal", "ReplaySpeedDouble"};
    for (int i = 0; i < 3; ++i) {
        Button* b = RoundButton(names[i], bar, {-170.0f + i * 170.0f, -88}, {150, 130}, kIdle);
        Text* t = UiKit::Label(std::string(names[i]) + "Text", b->sceneObject(), captions[i], 50);
        t->sceneObject()->rectTransform()->Stretch();
        controls->speeds[i] = b->sceneObject()->GetComponent<Image>();
        const auto speed = static_cast<ReplayPlayback::Speed>(i);
        b->AddListener([speed] { ReplayPlayback::SetSpeed(speed); });
    }
    Button* close = RoundButton("ReplayLeave", bar, {380, -88}, {150, 130}, UiKit::kRed);
    IconOn(close->sceneObject(), CloseIcon(), 80);
    close->AddListener([] { ReplayPlayback::Leave(); });

    SceneObject* ended = UiKit::UI("ReplayEndBanner", root);
    Place(ended, {0.5f, 0.5f}, {0, 0}, {860, 150});
    UiKit::Rounded(ended, kBar)->raycastTarget = false;
    Text* endText = UiKit::Label("ReplayEndText", ended, "", 56);
    endText->sceneObject()->rectTransform()->Stretch();
    controls->endBanner = ended;
    controls->endText = endText;
    ended->SetActive(false);
    return root;
}

}  // namespace ReplayScreens
