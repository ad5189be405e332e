// The service's own screens: a full-screen list drawn over the game, as an online service
// shows its activity over the app. Plain shapes and type; they do not borrow the game's art.
#include <algorithm>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/gameservices/LocalGameServices.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace vx {
namespace {

const Color kBackdrop = Color::FromBytes(18, 20, 26, 248);
const Color kHeader = Color::FromBytes(32, 36, 46);
const Color kRow = Color::FromBytes(40, 45, 57);
const Color kRowPlayer = Color::FromBytes(28, 82, 60);
const Color kAccent = Color::FromBytes(64, 196, 120);
const Color kGold = Color::FromBytes(245, 196, 66);
const Color kLockedBadge = Color::FromBytes(78, 84, 98);
const Color kDim = Color::FromBytes(150, 158, 176);

// The screen now open, shared by Screen, Close and IsShowing. There is at most one, because Screen
// closes the old one before it stores the new.
Ref<SceneObject>& Current() {
    static Ref<SceneObject> screen;
    return screen;
}
// Kept apart from the screen, so closing a screen leaves a notice up and a new notice replaces
// only the old notice.
Ref<SceneObject>& CurrentNotice() {
    static Ref<SceneObject> notice;
    return notice;
}

// A service screen takes the back key from the game while it shows, and closes on it.
class BackKeyCloses : public Component {
public:
    void OnEnable() override {
        // holding_ pairs each hold with one release, so enabling twice does not ask for the key
        // twice.
        if (!holding_) Input::HoldBackKey(true);
        holding_ = true;
    }
    void OnDisable() override { Release(); }
    void OnDestroy() override { Release(); }
    void Update() override {
        if (Input::HeldBackKeyDown()) GameServicesScreens::Close();
    }

private:
    // Both OnDisable and OnDestroy come here; the flag turns the second call into a no-op.
    void Release() {
        if (holding_) Input::HoldBackKey(false);
        holding_ = false;
    }
    bool holding_ = false;
};

// Ends its object after some seconds of real time (notices show while the game stands still).
class RealTimeExpiry : public Component {
public:
    float seconds = 3.0f;
    void Update() override {
        seconds -= Time::unscaledDeltaTime;
        if (seconds <= 0.0f) Destroy(sceneObject());
    }
};

// Anchors are fractions of the parent and offsets are distances from them. With anchors {0, 0} and
// {1, 1} the box stretches with its parent and the offsets act as margins, which is why the upper
// ones are negative: {32, 24} and {-32, -196} leave 32 at each side, 24 below and 196 above.
SceneObject* Box(const char* name, SceneObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 offsetMin, Vector2 offsetMax) {
    SceneObject* o = SceneObject::CreateUI(name, parent);
    RectTransform* r = o->rectTransform();
    r->SetAnchors(anchorMin, anchorMax);
    r->SetPivot({0.5f, 0.5f});
    r->SetOffsetMin(offsetMin);
    r->SetOffsetMax(offsetMax);
    return o;
}

// Decoration leaves blocks off so that it does not catch pointer input meant for what lies around
// it; the backdrop and the close button turn it on.
Image* Fill(SceneObject* o, Color c, bool blocks = false) {
    Image* img = o->AddComponent<Image>();
    img->color = c;
    img->raycastTarget = blocks;
    return img;
}

// The label fills its parent less the offsets, so the offsets alone place it within a row or
// header.
Text* Label(const char* name, SceneObject* parent, const std::string& text, float size,
            TextAlignment align, Color color, bool bold, Vector2 offsetMin, Vector2 offsetMax) {
    SceneObject* o = Box(name, parent, {0, 0}, {1, 1}, offsetMin, offsetMax);
    Text* t = o->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = size;
    t->alignment = align;
    t->color = color;
    t->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
    t->wrap = false;
    t->bestFit = true;
    // Long text stays on one line and shrinks to fit, down to 60 percent: a size of 56 may fall to
    // 33.6.
    t->minFontSize = size * 0.6f;
    return t;
}

// A full-screen canvas with a header; returns the content area below the header.
SceneObject* Screen(const std::string& title, const std::string& subtitle,
                    const std::string& closeText) {
    // This has to come before Current() is set, or Close would destroy the new screen instead of
    // the old one.
    GameServicesScreens::Close();
    SceneObject* root = SceneObject::CreateUI(GameServicesScreens::kScreenName);
    Current() = root;
    Canvas* canvas = root->AddComponent<Canvas>();
    // Notices use 31600, so one that appears while a screen is open is drawn above it.
    canvas->sortingOrder = 31500;  // the service's own screen: over the game and its banner
    root->AddComponent<BackKeyCloses>();
    // It blocks raycasts over the whole screen, so a tap beside the list does not fall through to
    // the game's interface.
    Fill(Box("Backdrop", root, {0, 0}, {1, 1}, {0, 0}, {0, 0}), kBackdrop, true);

    // The header hangs 170 down from the top edge. The content starts at 196, which leaves a gap
    // of 26.
    SceneObject* header = Box("Header", root, {0, 1}, {1, 1}, {0, -170}, {0, 0});
    Fill(header, kHeader);
    Fill(Box("Accent", header, {0, 0}, {1, 0}, {0, 0}, {0, 6}), kAccent);
    Label("Title", header, title, 56, TextAlignment::MiddleLeft, Color::White(), true, {48, 60},
          {-300, -20});
    Label("Subtitle", header, subtitle, 30, TextAlignment::MiddleLeft, kDim, false, {48, 14},
          {-300, -112});

    // Both anchors sit at the middle of the header's right edge, which gives a fixed size: 220
    // wide, 100 tall and 40 in from the edge.
    SceneObject* close = Box("CloseButton", header, {1, 0.5f}, {1, 0.5f}, {-260, -50}, {-40, 50});
    Image* body = Fill(close, kRow, true);
    Button* b = close->AddComponent<Button>();
    b->targetGraphic = body;
    b->AddSceneListener([] { GameServicesScreens::Close(); });
    Label("Label", close, closeText, 36, TextAlignment::MiddleCenter, Color::White(), true, {0, 0},
          {0, 0});

    return Box("Content", root, {0, 0}, {1, 1}, {32, 24}, {-32, -196});
}

// A row of the list at index i, rowHeight tall, counted from the top of the content.
SceneObject* Row(SceneObject* content, int i, float rowHeight, Color color) {
    // Offsets grow upwards, so rows go down in negative steps. For i = 2 and a height of 110, top
    // is -220 and the lower edge is -220 - 110 + 8 = -322: a row of 102 with a gap of 8 under it.
    const float top = -i * rowHeight;
    char name[32];
    std::snprintf(name, sizeof name, "Row%d", i + 1);
    SceneObject* row = Box(name, content, {0, 1}, {1, 1}, {0, top - rowHeight + 8}, {0, top});
    Fill(row, color);
    return row;
}

}  // namespace

namespace GameServicesScreens {

void ShowAchievements(const LocalGameServices& services) {
    // The list is read once, so progress made while the screen is open shows the next time it is
    // opened.
    const auto list = services.Achievements();
    const int unlocked = static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const auto& a) { return a.unlocked; }));
    SceneObject* content =
        Screen(services.Text("Achievements"),
               std::to_string(unlocked) + " / " + std::to_string(list.size()) + " " +
                   services.Text("UnlockedCount") + "  ·  " + services.PlayerDisplayName(),
               services.Text("Close"));
    // The whole list fits the portrait screen; rows shrink when there are many.
    const float rowHeight = list.empty() ? 84.0f : std::min(110.0f, 1690.0f / list.size());
    // With 15 entries a row keeps its 110, since 1690 / 15 is about 112.7; with 20 it shrinks to
    // 84.5. Badge and text sizes below are shares of h, so they shrink along with it.
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& a = list[i];
        SceneObject* row = Row(content, static_cast<int>(i), rowHeight, kRow);
        // The id replaces the name by position that Row gave, so the row can be found whatever its
        // place in the list.
        row->SetName("Achievement_" + a.id);
        const float h = rowHeight - 8;
        // A square centred on the row's height: it reaches 0.36 h above and below the middle and
        // is 0.72 h wide. For h = 102 the side is about 73.4.
        SceneObject* badge =
            Box("Badge", row, {0, 0.5f}, {0, 0.5f}, {14, -h * 0.36f}, {14 + h * 0.72f, h * 0.36f});
        Fill(badge, a.unlocked ? kGold : kLockedBadge);
        Label("BadgeText", badge, a.unlocked ? "\xE2\x9C\x93" : std::to_string(i + 1), h * 0.42f,
              TextAlignment::MiddleCenter,
              a.unlocked ? Color::FromBytes(40, 30, 0) : Color::White(), true, {0, 0}, {0, 0});
        // The badge ends at 14 + 0.72 h, so the text starts 20 to the right of it.
        const float textLeft = 34 + h * 0.72f;
        const Color nameColor = a.unlocked ? Color::White() : Color::FromBytes(200, 204, 214);
        // The name takes the upper part of the row, from 0.46 h up, and the description the part
        // below 0.48 h; the 300 kept free on the right is for the bar or the state.
        Label("Name", row, a.name, h * 0.36f, TextAlignment::MiddleLeft, nameColor, true,
              {textLeft, h * 0.46f}, {-300, -4});
        Label("Description", row, a.description, h * 0.27f, TextAlignment::MiddleLeft, kDim, false,
              {textLeft, 4}, {-300, -h * 0.52f});
        // The bar is for step achievements still under way; one-step and unlocked ones show a word
        // instead. The test also keeps the divisor below above 1.
        if (a.totalSteps > 1 && !a.unlocked) {
            SceneObject* bar = Box("ProgressBar", row, {1, 0.5f}, {1, 0.5f}, {-270, -10}, {-24, 4});
            Fill(bar, kLockedBadge);
            SceneObject* fillObj = Box("Fill", bar, {0, 0}, {1, 1}, {0, 0}, {0, 0});
            Image* fill = Fill(fillObj, kAccent);
            fill->type = ImageType::Filled;
            fill->fillMethod = FillMethod::Horizontal;
            // The cast comes before the division, as whole numbers would give 0 until the end: 3
            // of 10 steps fills 0.3.
            fill->fillAmount = static_cast<float>(a.steps) / a.totalSteps;
            Label("Steps", row, std::to_string(a.steps) + " / " + std::to_string(a.totalSteps),
                  h * 0.26f, TextAlignment::MiddleRight, kDim, false, {-270, h * 0.55f}, {-24, -2});
        } else {
            Label("State", row, services.Text(a.unlocked ? "Unlocked" : "Locked"), h * 0.3f,
                  TextAlignment::MiddleRight, a.unlocked ? kGold : kDim, true, {-280, 0}, {-24, 0});
        }
    }
}

void ShowLeaderboards(const LocalGameServices& services) {
    const auto boards = services.Leaderboards();
    SceneObject* content =
        Screen(services.Text("Leaderboards"), services.PlayerDisplayName(), services.Text("Close"));
    // Counts rows down the whole screen, not entries: titles, the "no scores" row and the gaps
    // between boards each use one up.
    int line = 0;
    const float rowHeight = 96.0f;
    for (const auto& board : boards) {
        // A colour with zero alpha keeps the row's place and size but shows only the title text.
        SceneObject* title = Row(content, line++, rowHeight, Color::FromBytes(0, 0, 0, 0));
        title->SetName("Leaderboard_" + board.id);
        Label("Name", title, board.name, 44, TextAlignment::MiddleLeft, kAccent, true, {8, 0},
              {0, 0});
        if (board.entries.empty())
            Label("Empty", Row(content, line++, rowHeight, kRow), services.Text("NoScores"), 32,
                  TextAlignment::MiddleCenter, kDim, false, {0, 0}, {0, 0});
        for (const auto& e : board.entries) {
            SceneObject* row = Row(content, line++, rowHeight, e.isPlayer ? kRowPlayer : kRow);
            if (e.isPlayer) row->SetName("PlayerEntry");
            // In a row 1016 wide the right offset of -906 ends the rank column at 110, so ranks
            // are centred between 10 and 110, just left of the player's name at 130.
            Label("Rank", row, std::to_string(e.rank), 40, TextAlignment::MiddleCenter,
                  e.rank <= 3 ? kGold : Color::White(), true, {10, 0}, {-(1016.0f - 110.0f), 0});
            Label("Player", row, e.player, 38, TextAlignment::MiddleLeft, Color::White(),
                  e.isPlayer, {130, 0}, {-340, 0});
            Label("Score", row, std::to_string(e.score), 40, TextAlignment::MiddleRight,
                  Color::White(), true, {-330, 0}, {-28, 0});
        }
        ++line;  // a gap between boards
    }
}

void ShowNotice(const std::string& text, NoticePosition position) {
    // Notices do not queue: a second one within three seconds replaces the first and starts its
    // own three seconds.
    if (SceneObject* old = CurrentNotice().get()) Destroy(old);
    SceneObject* root = SceneObject::CreateUI(kNoticeName);
    CurrentNotice() = root;
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 31600;
    root->AddComponent<RealTimeExpiry>()->seconds = 3.0f;
    const bool bottom = position == NoticePosition::Bottom;
    // Clear of a banner advert at the bottom of the screen.
    const float y = bottom ? 200.0f : -40.0f;
    // y is the edge of the bar nearer to the screen's edge, and the bar is 880 by 150. At the
    // bottom it spans 200 to 350, at the top -190 to -40.
    SceneObject* bar = Box("Bar", root, {0.5f, bottom ? 0.0f : 1.0f}, {0.5f, bottom ? 0.0f : 1.0f},
                           {-440, bottom ? y : y - 150}, {440, bottom ? y + 150 : y});
    Fill(bar, kHeader);
    Fill(Box("Badge", bar, {0, 0.5f}, {0, 0.5f}, {24, -48}, {120, 48}), kGold);
    // Label turns wrapping off; a notice may hold a long achievement name, so it is turned on
    // again here.
    Label("Text", bar, text, 36, TextAlignment::MiddleLeft, Color::White(), true, {144, 12},
          {-24, -12})
        ->wrap = true;
}

void Close() {
    // With nothing open this does nothing, so callers need not check first. Destroying the screen
    // also ends BackKeyCloses, which hands the back key to the game again.
    if (SceneObject* s = Current().get()) Destroy(s);
    Current().reset();
}

bool IsShowing() {
    SceneObject* s = Current().get();
    // A screen already marked for destruction counts as closed, even if the object still exists.
    return s != nullptr && !s->IsDestroying();
}

}  // namespace GameServicesScreens
}  // namespace vx
