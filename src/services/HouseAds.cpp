/*
 * Builds the house adverts out of UI objects and hands the builders to the advert layer. Install
 * registers a builder for each advert kind; a builder fills the area object it is given and
 * returns, and from then on components do the moving: SpinBall turns a ball preview, RollingClip
 * drives the video clip. The promo balls share one material. Translated phrases are looked up
 * while a creative is built, so one already built keeps the language it was made in.
 */
#include "services/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art/Icons.h"
#include "platform/ads/AdCreatives.h"
#include "platform/ads/Advertising.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/localization/Localization.h"
#include "platform/render/Material.h"
#include "platform/render/Textures.h"
#include "platform/ui/Image.h"
#include "ui/BallPreview.h"
#include "ui/UiKit.h"

using namespace vx;
using namespace UiKit;

namespace HouseAds {
namespace {

// Built on the first call and shared by every promo ball afterwards, so a change to the returned
// material shows on all of them.
MaterialPtr PromoBall() {
    static MaterialPtr m = [] {
        auto mat = std::make_shared<Material>();
        mat->name = "PromoBall";
        mat->smoothness = 0.85f;
        mat->texture = Textures::BallSkin(256, Color::FromBytes(36, 118, 232),
                                          Color::FromBytes(235, 64, 64), 5);
        return mat;
    }();
    return m;
}

// The house promotions speak the player's language.
std::string Translated(const char* phrase) {
    return Localization::Instance().GetTranslation(phrase);
}

// Ties o to a fraction of its parent: with zero size delta and offset the rectangle is exactly the
// anchor box, so it follows the parent's size. Banner uses it where the other builders give fixed
// sizes through Place.
void Span(SceneObject* o, Vector2 min, Vector2 max) {
    RectTransform* r = o->rectTransform();
    r->SetAnchors(min, max);
    r->SetSizeDelta({0, 0});
    r->SetAnchoredPosition({0, 0});
}

// Turns a ball preview in real time.
class SpinBall : public Component {
public:
    // At 90 a full turn takes four seconds.
    float degreesPerSecond = 90.0f;
    void Update() override {
        // Unscaled time keeps the ball turning while the game's time scale is zero; fmod holds the
        // angle within one turn, so it loses no float precision however long the advert stays up.
        if (auto* p = GetComponent<BallPreview>())
            p->angle = std::fmod(p->angle + degreesPerSecond * Time::unscaledDeltaTime, 360.0f);
    }
};

// Pass spin = false when something else sets the preview's angle, as RollingClip does; SpinBall
// would write to the same field every frame.
SceneObject* Ball(const std::string& name, SceneObject* parent, bool spin = true) {
    SceneObject* o = UI(name, parent);
    Picture(o, nullptr);
    o->AddComponent<BallPreview>()->material = PromoBall();
    if (spin) o->AddComponent<SpinBall>();
    return o;
}

// The colour alternates by index % 2 and the promotion by index % 3, so the pairing repeats after
// six banners: index 3 shows the coin again, but on the other colour. The index must not be
// negative, because % keeps the sign and would reach before the table.
void Banner(SceneObject* area, int index) {
    Image* bg = area->AddComponent<Image>();
    bg->color = index % 2 ? Color::FromBytes(52, 28, 110) : Color::FromBytes(20, 44, 110);
    bg->raycastTarget = false;
    struct Promo {
        const char* phrase;  // its text in the player's language
        int icon;            // 0 coin, 1 star, 2 ball
    };
    static const Promo promos[] = {{"PromoEveryCoin", 0}, {"PromoStages", 1}, {"PromoNewBalls", 2}};
    const Promo& p = promos[index % 3];
    SceneObject* icon = p.icon == 2 ? Ball("PromoIcon", area) : UI("PromoIcon", area);
    if (p.icon == 0) Picture(icon, Icons::Coin());
    if (p.icon == 1) Picture(icon, Icons::Star(true));
    Span(icon, {0.02f, 0.1f}, {0.16f, 0.9f});
    // Needs no null check because each icon kind has been through Picture by now, the ball inside
    // Ball and the other two just above. A new icon number needs its own Picture call.
    icon->GetComponent<Image>()->preserveAspect = true;
    Text* t = Label("PromoText", area, Translated(p.phrase), 60, Color::White(),
                    TextAlignment::MiddleLeft);
    Span(t->sceneObject(), {0.19f, 0.12f}, {0.9f, 0.88f});
    t->bestFit = true;
    t->minFontSize = 12;
}

// The index goes unused, as there is a single page; the parameter stays so that the function has
// the same signature as Banner for SetCreativeBuilder.
void Interstitial(SceneObject* area, int) {
    Image* bg = area->AddComponent<Image>();
    bg->color = Color::FromBytes(14, 16, 44);
    bg->raycastTarget = false;
    Text* title = Label("PromoTitle", area, "VEXOL", 170, kGold);
    Place(title->sceneObject(), {0.5f, 1.0f}, {0, -220}, {1000, 220})->SetPivot({0.5f, 1.0f});
    Text* sub = Label("PromoSubtitle", area, Translated("PromoTagline"), 64, kSoftWhite);
    Place(sub->sceneObject(), {0.5f, 1.0f}, {0, -450}, {1000, 100})->SetPivot({0.5f, 1.0f});
    SceneObject* ball = Ball("PromoBall", area);
    Place(ball, {0.5f, 0.5f}, {0, 60}, {520, 520})->SetPivot({0.5f, 0.5f});
    for (int i = 0; i < 3; ++i) {
        SceneObject* star = UI("PromoStar", area);
        // Gives x = -190, 0, 190, with the middle star 30 lower. The ball's lower edge is at 60 -
        // 260 = -200 and the outer stars' upper edge at -300 + 85 = -215, so the row just clears
        // it.
        Place(star, {0.5f, 0.5f}, {(i - 1) * 190.0f, i == 1 ? -330.0f : -300.0f}, {170, 170})
            ->SetPivot({0.5f, 0.5f});
        Picture(star, Icons::Star(true));
    }
    SceneObject* play = UI("PromoPlay", area);
    Place(play, {0.5f, 0.0f}, {0, 300}, {560, 180})->SetPivot({0.5f, 0.0f});
    Rounded(play, kGreen)->raycastTarget = false;
    Label("PromoPlayText", play, Translated("PromoPlayNow"), 80)
        ->sceneObject()
        ->rectTransform()
        ->Stretch();
    Text* maker = Label("PromoMaker", area, "Talvo Games", 44, Color(1, 1, 1, 0.6f));
    Place(maker->sceneObject(), {0.5f, 0.0f}, {0, 150}, {800, 70})->SetPivot({0.5f, 0.0f});
}

// The video clip: a ball rolls along a wooden track and picks up the coins it passes; the
// coin count climbs to the reward.
class RollingClip : public Component {
public:
    Ref<SceneObject> ball;
    std::vector<Ref<SceneObject>> coins;
    Ref<Text> counter;
    double t = 0;
    void Update() override {
        t += Time::unscaledDeltaTime;
        // The clamp stops the ball at the right end if the clip stays up longer than its length.
        const float share = std::clamp(float(t / ads::Advertising::kVideoSeconds), 0.0f, 1.0f);
        const float x = -420.0f + 840.0f * share;
        if (ball) {
            // Video gives the ball a bottom pivot, so y is its underside: -35 is the track's upper
            // edge (-80 + 45), and the hop lifts it by up to 26.
            ball->rectTransform()->SetAnchoredPosition(
                {x, -35.0f + 26.0f * std::abs(std::sin(float(t) * 5.0f))});
            // The angle follows x, not time, so the ball stops turning when it stops moving; it
            // goes from 336 to -336 degrees over the clip.
            if (auto* p = ball->GetComponent<BallPreview>()) p->angle = -x * 0.8f;
        }
        int taken = 0;
        for (size_t i = 0; i < coins.size(); ++i) {
            // Must match the coin positions set in Video: -330, -165, 0, 165, 330. Half way
            // through, x is 0, three coins are hidden and the counter reads +30; at the end it
            // reads +50.
            const float cx = -330.0f + 165.0f * static_cast<float>(i);
            const bool got = x >= cx;
            if (coins[i]) coins[i]->SetActive(!got);
            taken += got;
        }
        if (counter) counter->SetText("+" + std::to_string(taken * 10));
    }
};

void Video(SceneObject* area, int) {
    Image* bg = area->AddComponent<Image>();
    bg->color = Color::FromBytes(12, 20, 52);
    bg->raycastTarget = false;
    Text* title = Label("ClipTitle", area, Translated("PromoRollForCoins"), 100, kGold);
    Place(title->sceneObject(), {0.5f, 1.0f}, {0, -240}, {1000, 160})->SetPivot({0.5f, 1.0f});
    SceneObject* track = UI("ClipTrack", area);
    Place(track, {0.5f, 0.5f}, {0, -80}, {960, 90})->SetPivot({0.5f, 0.5f});
    Rounded(track, Color::FromBytes(196, 148, 96), 0.4f)->raycastTarget = false;
    auto* clip = area->AddComponent<RollingClip>();
    // Coins are pushed from left to right because RollingClip works out each coin's x from its
    // place in the vector.
    for (int i = 0; i < 5; ++i) {
        SceneObject* c = UI("ClipCoin", area);
        Place(c, {0.5f, 0.5f}, {-330.0f + 165.0f * i, 40}, {110, 110})->SetPivot({0.5f, 0.5f});
        Picture(c, Icons::Coin());
        clip->coins.push_back(c);
    }
    SceneObject* ball = Ball("ClipBall", area, false);
    Place(ball, {0.5f, 0.5f}, {-420, -35}, {200, 200})->SetPivot({0.5f, 0.0f});
    clip->ball = ball;
    SceneObject* chip = UI("ClipCounterChip", area);
    Place(chip, {0.5f, 0.5f}, {0, -360}, {420, 150})->SetPivot({0.5f, 0.5f});
    Rounded(chip, kInkDeep)->raycastTarget = false;
    Text* counter = Label("ClipCounter", chip, "+0", 90, kGold);
    counter->sceneObject()->rectTransform()->Stretch();
    clip->counter = counter;
}

}  // namespace

// Later calls return at once. Rewarded and Video adverts share one builder, so a change to the
// clip shows in both.
void Install() {
    static bool done = false;
    if (done) return;
    done = true;
    ads::SetCreativeBuilder(ads::AdKind::Banner, Banner);
    ads::SetCreativeBuilder(ads::AdKind::Interstitial, Interstitial);
    ads::SetCreativeBuilder(ads::AdKind::Rewarded, Video);
    ads::SetCreativeBuilder(ads::AdKind::Video, Video);
}

}  // namespace HouseAds
