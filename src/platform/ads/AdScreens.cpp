/*
 * Builds banner and full-screen adverts as UI trees on overlay canvases and times them in unscaled
 * time. CreateBannerView and ShowFullScreen build a tree, let the registered builder fill its
 * picture area, and leave the rest to a component's Update. The queue, builders, counts and
 * current page are function-local statics shared by these parts. EnsureHooks ties them to the
 * engine: posted callbacks run in the Input phase, and a Reset clears the queue and the shown
 * counts but leaves the builders registered.
 */
#include "platform/ads/AdScreens.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/ads/AdCreatives.h"
#include "platform/ads/Advertising.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace vx::ads {
namespace {

// As a function-local static the queue is built on first use, so it exists even if a static
// initialiser elsewhere is the first to post.
std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>> q;
    return q;
}

std::map<AdKind, CreativeBuilder>& Builders() {
    static std::map<AdKind, CreativeBuilder> b;
    return b;
}

std::map<AdKind, int>& ShownCount() {
    static std::map<AdKind, int> n;
    return n;
}

// Counts live banner components: Awake adds one and OnDestroy takes one off.
int& BannerViews() {
    static int n = 0;
    return n;
}

void Flush() {
    // Handlers may post more; those wait for the next frame.
    std::vector<std::function<void()>> now;
    // The swap empties the shared queue first, so a handler that posts cannot change the vector
    // being walked.
    now.swap(Queue());
    for (auto& fn : now) fn();
}

SceneObject* UI(const char* name, SceneObject* parent) {
    return SceneObject::CreateUI(name, parent);
}

Text* Label(const char* name, SceneObject* parent, const std::string& text, float size) {
    Text* t = UI(name, parent)->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = size;
    t->fontStyle = FontStyle::Bold;
    t->wrap = false;
    return t;
}

void Place(SceneObject* o, Vector2 anchor, Vector2 pos, Vector2 size) {
    RectTransform* r = o->rectTransform();
    r->SetAnchors(anchor, anchor);
    // With the anchor as pivot too, pos is an offset between matching corners or edges: anchor {1,
    // 1} and pos {-30, -30} put the object's top right corner 30 units in from its parent's.
    r->SetPivot(anchor);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
}

// A run-long canvas over everything the game draws.
SceneObject* OverlayCanvas(const char* name, int order) {
    SceneObject* root = UI(name, nullptr);
    root->rectTransform()->SetRootSize({1080, 1920});
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = order;
    DontDestroyOnLoad(root);
    return root;
}

void BuildCreative(AdKind kind, SceneObject* area, Vector2 size) {
    auto it = Builders().find(kind);
    // The index starts at 0 and the count goes up even when no builder is set. Each banner
    // rotation counts as another advert shown.
    int index = ShownCount()[kind]++;
    if (it != Builders().end() && it->second) it->second(area, index);
    (void)size;
}

// The banner: a strip of the adaptive size at the bottom, taking turns through the game's
// promotions.
class AdBannerView : public Component {
public:
    BannerSize sizeDp;
    Ref<SceneObject> strip;
    Ref<SceneObject> area;
    Ref<Canvas> canvas;
    double shownFor = 0;

    void Awake() override { ++BannerViews(); }
    void OnDestroy() override { --BannerViews(); }
    void Update() override {
        if (!strip) return;
        // Pixels from the service's units, then canvas units.
        const float scale = canvas ? std::max(canvas->scaleFactor(), 1e-3f) : 1.0f;
        const float px = Advertising::DeviceScale();
        // For a size of 360 by 50, a device scale of 3 and a canvas scale of 1.5, the strip
        // becomes 720 by 100 canvas units. The 0.001 floor above prevents a division by zero.
        strip->rectTransform()->SetSizeDelta(
            Vector2(static_cast<float>(sizeDp.width) * px / scale,
                    static_cast<float>(sizeDp.height) * px / scale));
        // A hidden strip has its size refreshed but does not use up its promotion's time.
        if (!strip->activeInHierarchy()) return;
        shownFor += Time::unscaledDeltaTime;
        if (shownFor >= kBannerRotateSeconds) {
            shownFor = 0;
            Rebuild();
        }
    }
    void Rebuild() {
        if (!area) return;
        // Walks a copy of the child list, so the loop does not depend on what Destroy does to the
        // original.
        for (Transform* child : std::vector<Transform*>(area->transform()->children()))
            vx::Destroy(child->sceneObject());
        BuildCreative(AdKind::Banner, area.get(),
                      Vector2(static_cast<float>(sizeDp.width), static_cast<float>(sizeDp.height)));
    }
};

// The current full-screen page. No code here resets it after a close: FullScreenShowing relies on
// the Ref testing false once the page is destroyed.
Ref<SceneObject>& FullScreenRef() {
    static Ref<SceneObject> r;
    return r;
}

// A full-screen advert: an interstitial page or a video with its progress bar. Real time,
// so it plays while the game stands still.
class AdFullScreen : public Component {
public:
    detail::FullScreenAd ad;
    Ref<Button> closeButton;
    Ref<Text> closeText;
    Ref<Image> progress;
    Ref<Text> countdown;
    double elapsed = 0;
    // Set once the full video length has passed and handed to onClosed, so an earlier close
    // reports false.
    bool watched = false;
    bool closed = false;

    bool isVideo() const { return ad.kind == AdKind::Rewarded || ad.kind == AdKind::Video; }
    float closeDelay() const {
        return isVideo() ? Advertising::kVideoCloseDelay : Advertising::kInterstitialCloseDelay;
    }

    void Update() override {
        if (closed) return;
        elapsed += Time::unscaledDeltaTime;
        const float length = Advertising::kVideoSeconds;
        if (isVideo()) {
            // Tested before the watched step, so a failing video closes on its first Update
            // without calling onWatched, and onClosed receives false.
            if (ad.end == VideoEnd::Fail) {
                Close();
                return;
            }
            if (!watched && elapsed >= length) {
                watched = true;
                if (ad.onWatched) ad.onWatched();
            }
            if (progress) progress->fillAmount = std::clamp(float(elapsed / length), 0.0f, 1.0f);
            if (countdown) {
                // Rounded up, so a length of 5 with 3.2 elapsed shows 2. The lower bound of 1
                // keeps a zero off the screen before the reward text appears.
                int left = static_cast<int>(std::ceil(length - elapsed));
                countdown->SetText(watched
                                       ? "Reward earned"
                                       : "Reward in " + std::to_string(std::max(left, 1)) + " s");
            }
            // Closes at the same delay that enables the button; if that comes before the full
            // length, watched is still false.
            if (ad.end == VideoEnd::CloseEarly && elapsed >= Advertising::kVideoCloseDelay) {
                Close();
                return;
            }
            // The extra half second leaves the finished text and full bar on screen before the
            // page goes.
            if (ad.end == VideoEnd::Watch && elapsed >= length + 0.5) {
                Close();
                return;
            }
        }
        const bool canClose = elapsed >= closeDelay();
        if (closeButton) closeButton->interactable = canClose;
        if (closeText && !isVideo()) {
            int left = static_cast<int>(std::ceil(closeDelay() - elapsed));
            closeText->SetText(canClose ? "Close" : "Close in " + std::to_string(left));
        }
    }

    void Close() {
        if (closed) return;
        // Set before the callback runs, so a second call, whether from the button or from Update,
        // cannot report the close twice.
        closed = true;
        // The result and callback are copied out because the component holding them is about to be
        // destroyed.
        bool w = watched;
        auto onClosed = ad.onClosed;
        // The page's parent is the canvas root, so the whole overlay goes and no empty canvas
        // stays behind.
        vx::Destroy(sceneObject()->transform()->parent()->sceneObject());
        if (onClosed) onClosed(w);
    }
};

}  // namespace

void SetCreativeBuilder(AdKind kind, CreativeBuilder builder) {
    Builders()[kind] = std::move(builder);
}

namespace detail {

// The function does not run inside this call but at a later Flush, so the caller finishes first. A
// Reset before then drops it.
void Post(std::function<void()> fn) {
    EnsureHooks();
    Queue().push_back(std::move(fn));
}

void EnsureHooks() {
    // Post, CreateBannerView and ShowFullScreen all call this; the static flag keeps Flush from
    // being registered twice.
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    Engine::Get().AddHook(Phase::Input, 100, Flush);
    Engine::Get().AddHook(Phase::Reset, 0, [] {
        Queue().clear();
        ShownCount().clear();
        ResetServices();
    });
}

int BannerViewCount() {
    return BannerViews();
}

// Returns the canvas root inactive. The first promotion is already built, but nothing shows until
// the caller activates the root.
SceneObject* CreateBannerView(BannerSize size) {
    EnsureHooks();
    SceneObject* root = OverlayCanvas("AdBannerCanvas", 31000);
    SceneObject* strip = UI("AdBanner", root);
    // The width and height are provisional: the view's Update replaces them with the size worked
    // out from sizeDp.
    Place(strip, {0.5f, 0.0f}, {0, 0}, {1080, 160});
    strip->AddComponent<Image>()->color = Color(0.06f, 0.06f, 0.12f, 1.0f);
    SceneObject* area = UI("AdBannerCreative", strip);
    area->rectTransform()->Stretch();
    auto* view = root->AddComponent<AdBannerView>();
    view->sizeDp = size;
    view->strip = strip;
    view->area = area;
    view->canvas = root->GetComponent<Canvas>();
    // The service's mark in the corner, as real banners carry one.
    SceneObject* mark = UI("AdBannerMark", strip);
    Place(mark, {1.0f, 1.0f}, {0, 0}, {60, 34});
    mark->AddComponent<Image>()->color = Color(1.0f, 0.8f, 0.2f, 0.9f);
    Text* t = Label("AdBannerMarkText", mark, "Ad", 24);
    t->sceneObject()->rectTransform()->Stretch();
    t->color = Color(0.1f, 0.1f, 0.1f, 1.0f);
    view->Rebuild();
    root->SetActive(false);
    return root;
}

bool FullScreenShowing() {
    return static_cast<bool>(FullScreenRef());
}

void ShowFullScreen(FullScreenAd ad) {
    EnsureHooks();
    const bool video = ad.kind == AdKind::Rewarded || ad.kind == AdKind::Video;
    // 32000 is above the banner canvas's 31000, so a full-screen advert covers a banner.
    SceneObject* root = OverlayCanvas("AdScreenCanvas", 32000);
    SceneObject* page = UI("AdFullScreen", root);
    page->rectTransform()->Stretch();
    // Opaque and a pointer target: nothing of the game beneath takes clicks.
    page->AddComponent<Image>()->color = Color(0.02f, 0.02f, 0.05f, 1.0f);
    auto* screen = page->AddComponent<AdFullScreen>();
    // The request now belongs to the component. Later steps read screen->ad, because ad has been
    // moved from.
    screen->ad = std::move(ad);

    SceneObject* area = UI("AdCreative", page);
    // A video gives up 200 units of height to the progress bar and countdown, leaving 1720 of
    // 1920; an interstitial fills the page.
    area->rectTransform()->Stretch(0, video ? 200.0f : 0.0f, 0, 0);
    BuildCreative(screen->ad.kind, area, Vector2(1080, video ? 1720 : 1920));

    SceneObject* chip = UI("AdLabel", page);
    Place(chip, {0.0f, 1.0f}, {30, -40}, {110, 60});
    chip->AddComponent<Image>()->color = Color(1.0f, 0.8f, 0.2f, 0.95f);
    Text* adLabel = Label("AdLabelText", chip, "Ad", 36);
    adLabel->sceneObject()->rectTransform()->Stretch();
    adLabel->color = Color(0.1f, 0.1f, 0.1f, 1.0f);

    SceneObject* close = UI("AdCloseButton", page);
    Place(close, {1.0f, 1.0f}, {-30, -30}, {video ? 200.0f : 300.0f, 90});
    Image* body = close->AddComponent<Image>();
    body->color = Color(0, 0, 0, 0.55f);
    auto* button = close->AddComponent<Button>();
    button->targetGraphic = body;
    // Starts disabled, so a click cannot close the page before Update has seen the delay pass.
    button->interactable = false;
    // The listener captures a Ref rather than the raw pointer, so a click that arrives after the
    // page has gone does nothing.
    Ref<AdFullScreen> self(screen);
    button->AddSceneListener([self] {
        if (self) self->Close();
    });
    Text* ct = Label("AdCloseText", close, video ? "Close" : "Close in 2", 40);
    ct->sceneObject()->rectTransform()->Stretch();
    screen->closeButton = button;
    screen->closeText = ct;

    if (video) {
        SceneObject* back = UI("AdProgressBack", page);
        Place(back, {0.5f, 0.0f}, {0, 120}, {960, 24});
        back->AddComponent<Image>()->color = Color(1, 1, 1, 0.2f);
        SceneObject* bar = UI("AdProgressBar", back);
        bar->rectTransform()->Stretch();
        Image* fill = bar->AddComponent<Image>();
        fill->color = Color(1.0f, 0.8f, 0.2f, 1.0f);
        // As a filled image the bar keeps its full rectangle, and Update shows progress by setting
        // fillAmount from 0 to 1.
        fill->filled = true;
        fill->fillMethod = FillMethod::Horizontal;
        fill->fillAmount = 0.0f;
        screen->progress = fill;
        Text* cd = Label("AdCountdownText", page, "Reward in 5 s", 40);
        Place(cd->sceneObject(), {0.5f, 0.0f}, {0, 40}, {900, 64});
        cd->color = Color(1, 1, 1, 0.85f);
        screen->countdown = cd;
    }
    FullScreenRef() = page;
}

}  // namespace detail
}  // namespace vx::ads
