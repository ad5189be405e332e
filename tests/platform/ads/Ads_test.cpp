// The advert stand-ins: identifiers of the build, banner sizes and lifetimes, interstitials
// that close only after their delay, rewarded videos and the second video service ending
// each way, events arriving from the frame loop, and a reset forgetting the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/AdConfig.h"
#include "platform/ads/AdScript.h"
#include "platform/ads/Advertising.h"
#include "platform/ads/VideoAds.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"

using namespace vx;
using namespace vx::ads;

namespace {

const char* kGoodConfig =
    "# identifiers\n"
    "application_id = app-pub-0000000000000000~0000000000\n"
    "banner_unit = app-pub-0000000000000000/1000000001\n"
    "interstitial_unit = app-pub-0000000000000000/1000000002\n"
    "rewarded_unit = app-pub-0000000000000000/1000000003\n"
    "test_device = 0123456789ABCDEF0123456789ABCDEF\n"
    "test_device = 00000000000000000000000000000002\n"
    "test_device = 00000000000000000000000000000003\n"
    "test_device = 00000000000000000000000000000004\n"
    "video_game_id = 1234567\n";

TEST(AdConfigTest, TheShippedFormsAreRead) {
    AdConfigResult r = ParseAdConfig(kGoodConfig, "ads.txt");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.config.applicationId, "app-pub-0000000000000000~0000000000");
    EXPECT_EQ(r.config.rewardedUnit, "app-pub-0000000000000000/1000000003");
    EXPECT_EQ(r.config.testDevices.size(), 4u);
    EXPECT_EQ(r.config.videoGameId, "1234567");
    // The ads.txt in the source data directory is parsed as well, so a malformed edit to that file
    // fails this test.
    AdConfigResult shipped = LoadAdConfig(std::string(VEXOL_SOURCE_DATA_DIR) + "/ads.txt");
    EXPECT_TRUE(shipped.ok) << shipped.error;
}

TEST(AdConfigTest, BadFilesAreRefusedWithTheirLine) {
    struct Case {
        // Each case makes one change to the good text. An empty replacement deletes a line, and a
        // longer one appends a line after the last.
        std::string from, to;  // replace in the good file
        // Faults tied to a line carry its number after the file name. Those known only once the
        // whole file is read, such as a missing key or too few devices, carry the file name alone.
        std::string error;     // part of the message
    } cases[] = {
        {"application_id = app-pub-0000000000000000~0000000000",
         "application_id = app-pub-0000000000000000/0000000000", "ads.txt:2: application_id"},
        {"banner_unit = app-pub-0000000000000000/1000000001", "banner_unit = app-pub-1/2",
         "ads.txt:3: banner_unit"},
        {"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcdef",
         "ads.txt:6: test_device"},
        {"video_game_id = 1234567", "video_game_id = 123456", "ads.txt:10: video_game_id"},
        {"video_game_id = 1234567", "video_game_id 1234567", "ads.txt:10: expected key = value"},
        {"video_game_id = 1234567", "game = 1234567", "ads.txt:10: unknown key"},
        {"video_game_id = 1234567\n", "", "ads.txt: missing video_game_id"},
        {"test_device = 00000000000000000000000000000004\n", "",
         "ads.txt: needs four test devices, has 3"},
        {"video_game_id = 1234567\n",
         "video_game_id = 1234567\ntest_device = 00000000000000000000000000000005\n",
         "ads.txt:11: more than four test devices"},
        {"video_game_id = 1234567\n", "video_game_id = 1234567\nvideo_game_id = 7654321\n",
         "ads.txt:11: video_game_id is given twice"},
    };
    for (const Case& c : cases) {
        std::string text = kGoodConfig;
        size_t at = text.find(c.from);
        // If the good text is edited and a pattern no longer occurs, the test stops here, because
        // replace would throw when given npos as its position.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        AdConfigResult r = ParseAdConfig(text, "ads.txt");
        EXPECT_FALSE(r.ok) << c.to;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_TRUE(r.config.applicationId.empty()) << "a refused file gives no identifiers";
    }
    EXPECT_FALSE(LoadAdConfig("/nonexistent/ads.txt").ok);
}

TEST(AdaptiveBanner, FullWidthAndAHeightThatGrowsWithIt) {
    struct Case {
        // The heights follow width * 50 / 320, held between 50 and 90. A width of 360 gives 56.25,
        // so 56; 540 gives 84.375, so 84; 600 would give 93.75 and stops at 90; 0 is raised to 50.
        int width, height;
    } cases[] = {{0, 50}, {320, 50}, {360, 56}, {540, 84}, {600, 90}, {1200, 90}};
    for (const Case& c : cases) {
        BannerSize s = Advertising::AdaptiveBannerSize(c.width);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height) << c.width;
    }
}

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine and the advert script are reached through static calls, so what one test sets
        // would carry over to the next. Both are put back before and after each test, with the
        // mode applied after the reset.
        Engine::Get().Reset();
        std::string why;
        AdScript::ApplyMode("fill", why);
        // The width matches the 540 passed to AdaptiveBannerSize in the tests, which makes the
        // banner 84 units high.
        Screen::SetSize(540, 960);
    }
    void TearDown() override {
        Engine::Get().Reset();
        std::string why;
        AdScript::ApplyMode("fill", why);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(1.0 / 60.0);
    }
    // Adding a half before the cast rounds to the nearest frame, so a product that lands just
    // under a whole number does not lose one. 2.1 s becomes 126 frames.
    static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    static void Init() {
        Advertising::Initialize("app-pub-0000000000000000~0000000000");
        VideoAds::Initialize("1234567", false);
    }
    // The button is looked up on every call, so no pointer is kept to a page that has already
    // closed. It is null when no such object is found, and the tests assert on that before the
    // first click.
    static Button* CloseButton() {
        SceneObject* o = SceneObject::Find("AdCloseButton");
        return o ? o->GetComponent<Button>() : nullptr;
    }
};

// Init is deliberately not called. The script is in fill mode, so an advert would be available,
// and the missing Initialize calls are what keep everything unloaded.
TEST_F(AdsTest, NothingLoadsBeforeTheServiceStarts) {
    BannerAd banner("unit", Advertising::AdaptiveBannerSize(540), BannerPosition::Bottom);
    banner.LoadAd(Advertising::BuildRequest());
    InterstitialAd inter("unit");
    inter.LoadAd(Advertising::BuildRequest());
    RewardedVideo::Instance().LoadAd(Advertising::BuildRequest(), "unit");
    EXPECT_FALSE(banner.IsLoaded());
    EXPECT_FALSE(inter.IsLoaded());
    EXPECT_FALSE(RewardedVideo::Instance().IsLoaded());
    EXPECT_FALSE(VideoAds::IsReady(VideoAds::kPlacement));
}

TEST_F(AdsTest, BannerShowsHidesAndGoes) {
    Init();
    auto banner = std::make_unique<BannerAd>("unit", Advertising::AdaptiveBannerSize(540),
                                             BannerPosition::Bottom);
    banner->LoadAd(Advertising::BuildRequest({"00000000000000000000000000000001"}));
    // The banner gets two frames to appear, whereas the interstitial below is expected to be
    // loaded as soon as LoadAd returns.
    Frames(2);
    EXPECT_TRUE(banner->IsVisible());
    SceneObject* strip = SceneObject::Find("AdBanner");
    ASSERT_NE(strip, nullptr);
    // 84 units at one pixel per unit, in a canvas of half a pixel per unit: 168 units.
    EXPECT_NEAR(strip->rectTransform()->sizeDelta.y, 168.0f, 0.5f);
    // Hiding keeps the loaded advert, so Show brings the banner back without another LoadAd.
    banner->Hide();
    EXPECT_FALSE(banner->IsVisible());
    banner->Show();
    EXPECT_TRUE(banner->IsVisible());
    // Destroy ends the banner on screen but not the C++ object, which must still answer IsLoaded
    // afterwards. The count of living banners is read one frame later.
    banner->Destroy();
    Frames(1);
    EXPECT_EQ(Advertising::BannersAlive(), 0);
    EXPECT_FALSE(banner->IsLoaded());

    AdScript::SetLoads(AdKind::Banner, false);
    BannerAd empty("unit", Advertising::AdaptiveBannerSize(540), BannerPosition::Bottom);
    empty.LoadAd(Advertising::BuildRequest());
    Frames(2);
    EXPECT_FALSE(empty.IsVisible());
    // Searching inactive objects too shows that the failed load left no hidden strip, and that the
    // strip of the destroyed banner is gone as well.
    EXPECT_EQ(SceneObject::FindIncludingInactive("AdBanner"), nullptr);
}

TEST_F(AdsTest, InterstitialClosesOnlyAfterItsDelayAndTellsOnTheNextFrame) {
    Init();
    InterstitialAd inter("unit");
    int closed = 0;
    inter.OnAdClosed().Add([&] { ++closed; });
    inter.LoadAd(Advertising::BuildRequest());
    ASSERT_TRUE(inter.IsLoaded());
    inter.Show();
    EXPECT_FALSE(inter.IsLoaded()) << "one show per load";
    EXPECT_TRUE(Advertising::IsFullScreenShowing());
    // The button exists from early on but does not react yet. It is still dead at 1.5 s and live
    // at 2.1 s, so the delay ends between the two.
    Seconds(1.5);
    ASSERT_NE(CloseButton(), nullptr);
    EXPECT_FALSE(CloseButton()->IsInteractable());
    Seconds(0.6);
    EXPECT_TRUE(CloseButton()->IsInteractable());
    CloseButton()->Click();
    EXPECT_EQ(closed, 0) << "events come from the frame loop, not from inside the click";
    Frames(1);
    EXPECT_EQ(closed, 1);
    // The close event arrives on the first frame after the click. The page itself is given one
    // more frame before it is expected to be gone.
    Frames(1);
    EXPECT_FALSE(Advertising::IsFullScreenShowing());

    // Shown without a load: nothing.
    inter.Show();
    EXPECT_FALSE(Advertising::IsFullScreenShowing());
    // A destroyed interstitial raises nothing for a page still on screen.
    inter.LoadAd(Advertising::BuildRequest());
    inter.Show();
    inter.Destroy();
    // Destroying the interstitial does not take its page down, so the close button still has to go
    // through its delay before it can be clicked.
    Seconds(2.1);
    CloseButton()->Click();
    Frames(2);
    EXPECT_EQ(closed, 1);
}

TEST_F(AdsTest, RewardedVideoEndsEachWay) {
    struct Case {
        VideoEnd end;
        // Only the sign is used, to decide whether the test clicks at all. The moment of the click
        // comes from the seconds column, so both must hold the same time in the Player rows.
        double closeAt;  // player: seconds until the close click; < 0 none
        int rewards;
        double seconds;  // run this long
    } cases[] = {
        {VideoEnd::Watch, -1, 1, 6.0},
        {VideoEnd::CloseEarly, -1, 0, 1.5},
        {VideoEnd::Fail, -1, 0, 0.2},
        {VideoEnd::Player, 3.0, 0, 3.0},  // closed early by the player
        {VideoEnd::Player, 5.5, 1, 5.5},  // watched to the end, then closed
    };
    Init();
    // There is one shared rewarded video, so its handlers would outlive this test. The engine
    // reset in TearDown clears the close handlers, as the last test checks.
    RewardedVideo& video = RewardedVideo::Instance();
    int rewards = 0, closes = 0;
    video.OnAdRewarded().Add([&](const Reward&) { ++rewards; });
    int token = video.OnAdClosed().Add([&] { ++closes; });
    for (const Case& c : cases) {
        // The handlers stay subscribed through all the cases, so the counters start again at zero
        // for each one.
        rewards = closes = 0;
        AdScript::SetVideoEnd(AdKind::Rewarded, c.end);
        video.LoadAd(Advertising::BuildRequest(), "unit");
        ASSERT_TRUE(video.IsLoaded());
        video.Show();
        Seconds(c.seconds);
        if (c.closeAt >= 0) {
            ASSERT_NE(CloseButton(), nullptr);
            EXPECT_TRUE(CloseButton()->IsInteractable());
            CloseButton()->Click();
        }
        // The click only queues its events. These frames let them arrive and let the page go
        // before the counts are read.
        Frames(3);
        EXPECT_EQ(rewards, c.rewards) << VideoEndName(c.end) << " " << c.closeAt;
        // Every ending raises exactly one close, a failed video included, so code waiting for the
        // close is not left hanging. Only the reward depends on how the video ended.
        EXPECT_EQ(closes, 1) << VideoEndName(c.end) << " " << c.closeAt;
        EXPECT_FALSE(Advertising::IsFullScreenShowing());
    }
    video.OnAdClosed().Remove(token);
    closes = 0;
    AdScript::SetVideoEnd(AdKind::Rewarded, VideoEnd::Watch);
    video.LoadAd(Advertising::BuildRequest(), "unit");
    video.Show();
    // This is longer than the 6.0 s in which the Watch case above raised its close event, so a
    // handler still attached would have been called by now.
    Seconds(6.5);
    EXPECT_EQ(closes, 0) << "a removed handler hears nothing";

    AdScript::SetLoads(AdKind::Rewarded, false);
    video.LoadAd(Advertising::BuildRequest(), "unit");
    EXPECT_FALSE(video.IsLoaded());
}

TEST_F(AdsTest, SecondServiceResults) {
    struct Case {
        // In the row where this is false the video end plays no part: Show is called anyway and
        // must report Failed instead of staying silent.
        bool ready;
        VideoEnd end;
        ShowResult result;
    } cases[] = {
        {true, VideoEnd::Watch, ShowResult::Finished},
        {true, VideoEnd::CloseEarly, ShowResult::Skipped},
        {true, VideoEnd::Fail, ShowResult::Failed},
        {false, VideoEnd::Watch, ShowResult::Failed},
    };
    Init();
    for (const Case& c : cases) {
        AdScript::SetLoads(AdKind::Video, c.ready);
        AdScript::SetVideoEnd(AdKind::Video, c.end);
        EXPECT_EQ(VideoAds::IsReady(VideoAds::kPlacement), c.ready);
        std::vector<ShowResult> got;
        // The callback holds a reference to this round's vector, so the result has to arrive
        // before the round ends. The 6.5 s run below leaves time for that.
        VideoAds::Show(VideoAds::kPlacement, ShowOptions{[&](ShowResult r) { got.push_back(r); }});
        EXPECT_TRUE(got.empty()) << "the result comes from the frame loop";
        Seconds(6.5);
        // Exactly one result is required, and the assert also stops the test before got[0] is read
        // from an empty vector.
        ASSERT_EQ(got.size(), 1u) << VideoEndName(c.end);
        EXPECT_EQ(got[0], c.result) << VideoEndName(c.end);
    }
    EXPECT_FALSE(VideoAds::IsReady("otherPlacement"));
}

TEST_F(AdsTest, ModesAndResetForgetTheRun) {
    struct Case {
        const char* mode;
        // The two services are scripted separately. In fail mode the first one has nothing to
        // load, while the second reports ready and then fails during the show.
        bool sdk, video;
        VideoEnd end;
    } cases[] = {{"none", false, false, VideoEnd::Player},
                 {"fail", false, true, VideoEnd::Fail},
                 {"skip", true, true, VideoEnd::CloseEarly},
                 {"fill", true, true, VideoEnd::Player}};
    for (const Case& c : cases) {
        std::string why;
        ASSERT_TRUE(AdScript::ApplyMode(c.mode, why));
        EXPECT_EQ(AdScript::Loads(AdKind::Interstitial), c.sdk) << c.mode;
        EXPECT_EQ(AdScript::Loads(AdKind::Video), c.video) << c.mode;
        EXPECT_EQ(AdScript::GetVideoEnd(AdKind::Video), c.end) << c.mode;
    }
    std::string why;
    // An unknown mode is refused, and the message must list the accepted names.
    EXPECT_FALSE(AdScript::ApplyMode("maybe", why));
    EXPECT_NE(why.find("fill, none, fail or skip"), std::string::npos);

    Init();
    // A handler and a load are put in place first, so the reset has something to forget. SetUp and
    // TearDown rely on this same reset to keep tests apart.
    RewardedVideo::Instance().OnAdClosed().Add([] {});
    RewardedVideo::Instance().LoadAd(Advertising::BuildRequest(), "unit");
    Engine::Get().Reset();
    EXPECT_FALSE(Advertising::IsInitialized());
    EXPECT_FALSE(VideoAds::IsInitialized());
    EXPECT_FALSE(RewardedVideo::Instance().IsLoaded());
    EXPECT_EQ(RewardedVideo::Instance().OnAdClosed().Count(), 0);
}

}  // namespace
