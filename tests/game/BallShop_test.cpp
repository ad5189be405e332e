// The ball catalogue file and the shop's rules that need no screen: the shipped catalogue,
// refusals of bad entries with file and line, the purchase question, the shop-hint steps,
// the ownership mask, the picture grid's flat price and the skin on a level's ball.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/localization/Localization.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"
#include "shop/BallCatalogue.h"
#include "shop/BallPurchaseManager.h"
#include "shop/BallSkins.h"
#include "shop/MaterialManager.h"
#include "shop/ReadMultiplierValue.h"
#include "shop/SkinManager.h"

namespace fs = std::filesystem;
using namespace vx;

namespace {

// ---------------------------------------------------------------- the catalogue file

TEST(BallCatalogue, ShippedCatalogueHoldsSixtyFourDistinctBallsInASensibleProgression) {
    const BallCatalogueResult& r = BallCatalogue::Shipped();
    // The fatal ASSERT forms matter here: the checks below index balls 0, 5, 21 and 63 directly,
    // so a failed load or a short list has to stop the test before they run.
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.balls.size(), 64u);
    EXPECT_EQ(r.balls[0].price, 0);
    // Two balls count as the same look only when the pattern and every colour in order agree, so
    // the key joins the pattern name with the hex of each colour. The same colours under another
    // pattern still pass.
    std::set<std::string> looks;
    for (size_t i = 0; i < r.balls.size(); ++i) {
        const BallType& b = r.balls[i];
        EXPECT_EQ(b.index, static_cast<int>(i));
        std::string look = b.look.pattern;
        for (const Color& c : b.look.colors) look += c.ToHex();
        EXPECT_TRUE(looks.insert(look).second) << b.name << " looks like another ball";
        EXPECT_GT(b.slowDownTimeOut, 0.0f) << b.name;
        if (i > 0) {
            // Dearer and never worse further down the list.
            EXPECT_GT(b.price, r.balls[i - 1].price) << b.name;
            // Equal multipliers may follow each other, while the price above must rise strictly.
            // With ball 0 free, that makes it the only ball without a price.
            EXPECT_GE(b.multiplier, r.balls[i - 1].multiplier) << b.name;
        }
    }
    EXPECT_LE(r.balls[5].price, 300);  // a few cheap first buys
    EXPECT_GE(r.balls[63].price, 10 * r.balls[21].price);
}

TEST(BallCatalogue, EveryShippedLookMakesATexturedMaterial) {
    for (const BallType& b : BallCatalogue::Shipped().balls) {
        MaterialPtr m = BallSkins::MaterialFor(b.look);
        ASSERT_TRUE(m) << b.name;
        // The result of this first call is not checked, because the material is shared by look and
        // something earlier in the same process may have painted it already. Only the second call
        // has a sure answer: false, as there is nothing left to paint.
        BallSkins::Paint(m);
        ASSERT_TRUE(m->texture) << b.name;
        EXPECT_FALSE(BallSkins::Paint(m)) << "painted once";
        EXPECT_EQ(m->texture->width, 2 * m->texture->height) << b.name;
        EXPECT_EQ(BallSkins::MaterialFor(b.look), m) << "made once, shared";
    }
}

TEST(BallCatalogue, BadEntriesAreRefusedWithFileAndLine) {
    const std::string good =
        "ball name=\"A\" look=solid colors=#ff0000 price=0 multiplier=2 slowmo=8\n";
    struct Case {
        std::string text;
        std::string expected;  // the start of the error
    };
    const std::vector<Case> cases = {
        {"", "balls.txt:1: no ball"},
        {"# only a comment\n", "balls.txt:2: no ball"},
        {"bal name=A\n", "balls.txt:1: expected a line 'ball"},
        {good + "ball name=B look=solid colors=#00ff00 price=10 multiplier=2\n",
         "balls.txt:2: missing slowmo"},
        {good + "ball name=B look=cube colors=#00ff00 price=10 multiplier=2 slowmo=8\n",
         "balls.txt:2: unknown look 'cube'; expected one of solid,"},
        {good + "ball name=B look=stripes colors=#00ff00 price=10 multiplier=2 slowmo=8\n",
         "balls.txt:2: look stripes takes 2 colours, got 1"},
        {good + "ball name=B look=solid colors=green price=10 multiplier=2 slowmo=8\n",
         "balls.txt:2: colour 'green'; expected #RRGGBB"},
        {good + "ball name=B look=solid colors=#00ff00 price=-5 multiplier=2 slowmo=8\n",
         "balls.txt:2: price '-5'"},
        {good + "ball name=B look=solid colors=#00ff00 price=10 multiplier=0 slowmo=8\n",
         "balls.txt:2: multiplier '0'"},
        {good + "ball name=B look=solid colors=#00ff00 price=10 multiplier=2 slowmo=1e3\n",
         "balls.txt:2: slowmo '1e3'"},
        {good + "ball name=B look=solid colors=#00ff00 price=10 multiplier=2 slowmo=61\n",
         "balls.txt:2: slowmo '61'"},
        {good + "ball name=A look=solid colors=#00ff00 price=10 multiplier=2 slowmo=8\n",
         "balls.txt:2: a second ball named 'A'"},
        {good + "ball name=B look=solid colors=#00ff00 price=10 multiplier=2 slowmo=8 size=3\n",
         "balls.txt:2: unknown key 'size'"},
        {good + "ball name=\"B look=solid\n",
         "balls.txt:2: the value of name has no closing quote"},
        {"ball name=A look=solid colors=#ff0000 price=5 multiplier=2 slowmo=8\n",
         "balls.txt:1: the first ball costs 5"},
    };
    for (const Case& c : cases) {
        BallCatalogueResult r = BallCatalogue::Parse(c.text, "balls.txt");
        EXPECT_FALSE(r.ok()) << c.text;
        // One bad line rejects the whole catalogue: the valid ball read before it is not handed
        // out either.
        EXPECT_TRUE(r.balls.empty());
        // rfind with start position 0 can match only at the very beginning, so this is a prefix
        // test. The message may go on after the expected words, for example with the list of known
        // looks.
        EXPECT_EQ(r.error.rfind(c.expected, 0), 0u) << "got: " << r.error;
    }
}

TEST(BallCatalogue, AtMostSixtyFourBallsFitTheMask) {
    std::string text;
    // Names and prices both follow i, so there is no duplicate and the first ball is free; the
    // count is the only rule broken. The lines end in \r\n, so the parser must also cope with the
    // carriage return after the last value.
    for (int i = 0; i < 65; ++i)
        text += "ball name=\"B" + std::to_string(i) +
                "\" look=solid colors=#ff0000 price=" + std::to_string(i) +
                " multiplier=2 slowmo=8\r\n";
    BallCatalogueResult r = BallCatalogue::Parse(text, "balls.txt");
    EXPECT_EQ(r.error.rfind("balls.txt:65: ball 65; at most 64", 0), 0u) << r.error;
    // Cuts the text where the 65th line begins, which leaves B0 to B63 as 64 complete lines. The
    // closing quote in the search text pins the match to exactly that name.
    text.resize(text.rfind("ball name=\"B64\""));
    r = BallCatalogue::Parse(text, "balls.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.balls.size(), 64u);
    EXPECT_EQ(r.balls[63].name, "B63");
}

TEST(BallCatalogue, TheGameRefusesToStartWithABadCatalogue) {
    const fs::path data =
        fs::temp_directory_path() / ("vexol-baddata-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    // The other data entries are linked in unchanged, so the catalogue is the only difference from
    // the real data. balls.txt must stay out of the links: opening it for writing below would
    // follow the link and overwrite the shipped file.
    for (auto& e : fs::directory_iterator(VEXOL_SOURCE_DATA_DIR))
        if (e.path().filename() != "balls.txt")
            fs::create_symlink(e.path(), data / e.path().filename());
    {
        std::ofstream out(data / "balls.txt");
        out << "# one good ball, then a bad one\n"
            << "ball name=A look=solid colors=#ff0000 price=0 multiplier=2 slowmo=8\n"
            << "ball name=B look=solid colors=#00ff00 price=ten multiplier=2 slowmo=8\n";
    }
    // The variable set in front of the command points this one run at the altered data. 2>&1 is
    // needed because popen reads standard output only, and the error may be written to standard
    // error.
    const std::string cmd = "VEXOL_DATA_DIR_SHIPPED=" + data.string() + " " + VEXOL_BINARY +
                            " --headless --scene LevelSelectMenu --seconds 0.1 --data-dir " +
                            (data / "user").string() + " 2>&1";
    std::string output;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    // pclose waits for the game to end and returns a wait status, not the exit code itself;
    // WEXITSTATUS takes the code out of it. Reading to the end of the output first keeps the child
    // from blocking on a full pipe.
    const int status = ::pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("balls.txt:3: price 'ten'"), std::string::npos) << output;
    // Removes the links themselves, not the shipped files they point to.
    fs::remove_all(data);
}

TEST(RewardedCoins, SurviveARestartOfTheGame) {
    const fs::path dir =
        fs::temp_directory_path() / ("vexol-coins-restart-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Runs the game as a separate process on one scenario and returns its exit code and output, or
    // -1 if it could not be launched. Each call uses the same user directory, so saved values are
    // the only thing passed from one run to the next.
    auto run = [&](const std::string& name, const std::string& text) {
        const fs::path file = dir / name;
        // The temporary stream is destroyed at the end of this statement, which writes the file
        // out before the command below reads it.
        std::ofstream(file) << text;
        const std::string cmd = std::string(VEXOL_BINARY) + " --headless --scenario " +
                                file.string() + " --data-dir " + (dir / "user").string() + " 2>&1";
        std::string output;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return std::make_pair(-1, output);
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) output += buf;
        return std::make_pair(WEXITSTATUS(::pclose(p)), output);
    };
    // Starts from a known 40 coins so that the total is exact: 40 + 500 = 540 after the confirmed
    // offer.
    auto [first, out1] = run("watch.scenario",
                             "set-int Total_coins 40\n"
                             "ads-video-end rewarded watch\n"
                             "load LevelSelectMenu\n"
                             "wait 2.5\n"
                             "click AddCoinsBtn1\n"
                             "wait 0.8\n"
                             "click YesButton\n"
                             "wait 8\n"
                             "expect-int Total_coins 540\n");
    EXPECT_EQ(first, 0) << out1;
    // This run never sets the coins, so 540 can come only from what the first run saved. It is
    // checked in three places: the stored value, the text on screen and the live settings field.
    auto [second, out2] = run("again.scenario",
                              "load LevelSelectMenu\n"
                              "wait 1\n"
                              "expect-int Total_coins 540\n"
                              "expect-text GlobalCoinsText1 540\n"
                              "expect-field GlobalSettings GlobalSettings currency 540\n");
    EXPECT_EQ(second, 0) << out2;
    fs::remove_all(dir);
}

TEST(BallCatalogue, AMissingFileSaysSo) {
    BallCatalogueResult r = BallCatalogue::Load("/nonexistent/balls.txt");
    EXPECT_EQ(r.error, "balls.txt: cannot be read");
}

// ---------------------------------------------------------------- rules

TEST(BallShopRules, PurchaseQuestionIsBuiltPieceByPiece) {
    // The language is fixed first because both sides of the comparisons look up the same
    // translations. The test therefore checks the order of the pieces, the numbers and the line
    // breaks, not the wording.
    Localization::Instance().SetCurrentLanguage("English");
    auto t = [](const char* p) { return Localization::Instance().GetTranslation(p); };
    EXPECT_EQ(BallPurchaseManager::PurchaseQuestion(1500, 3, 10.5f),
              t("WantToBuyFor") + "1500" + t("CoinsQuestion") + "\n\n" + t("HasMultiplier") + "3x" +
                  t("EveryCoin") + ".\n" + t("SlowMotionTimeOut") + " 10.5s");
    // Without slow motion the question ends right after the coin line.
    EXPECT_EQ(BallPurchaseManager::PurchaseQuestion(100, 2, 0.0f),
              t("WantToBuyFor") + "100" + t("CoinsQuestion") + "\n\n" + t("HasMultiplier") + "2x" +
                  t("EveryCoin"));
}

TEST(BallShopRules, SecondsInTheirShortestForm) {
    struct Case {
        float v;
        const char* text;
    };
    // 0.1f has no exact binary form, so printing it with too many digits would show 0.100000001.
    // Zeros are dropped only after a decimal point: 8.0 becomes 8, but 10 and 100 keep theirs.
    for (const Case& c : std::vector<Case>{{8.0f, "8"},
                                           {8.5f, "8.5"},
                                           {12.25f, "12.25"},
                                           {0.1f, "0.1"},
                                           {10.0f, "10"},
                                           {16.0f, "16"},
                                           {100.0f, "100"}})
        EXPECT_EQ(BallPurchaseManager::ShortDecimal(c.v), c.text);
}

TEST(BallShopRules, ShopHintStepAdvancesOnlyWithABigEnoughPurchase) {
    struct Case {
        int step, cost, next;
    };
    // The steps advance at 500, 1500 and 3000 coins, each bound included. A purchase moves one
    // step at most: 3000 at step 1 gives 2, not 3. After step 3 comes 0, which stays 0 whatever is
    // spent.
    const std::vector<Case> cases = {{1, 499, 1},  {1, 500, 2},   {1, 3000, 2},
                                     {2, 1499, 2}, {2, 1500, 3},  {3, 2999, 3},
                                     {3, 3000, 0}, {0, 20000, 0}, {2, 400, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(BallPurchaseManager::NextShopHintStep(c.step, c.cost), c.next)
            << c.step << " " << c.cost;
}

TEST(BallShopRules, OwnershipMaskUsesEverySixtyFourBits) {
    // The shift is done unsigned because bit 63 is the sign bit of the signed type. The resulting
    // mask is negative, so the ownership check must not treat negative masks as empty.
    const std::int64_t top = static_cast<std::int64_t>(std::uint64_t{1} << 63);
    struct Case {
        std::int64_t mask;
        int index;
        bool owned;
    };
    // A signed right shift copies the sign bit downwards, so testing more than the lowest bit
    // after it would wrongly report 62 as owned in the top mask. In the last case 65 wraps to 1,
    // and bit 1 is set in the mask 2.
    const std::vector<Case> cases = {{1, 0, true},     {1, 1, false},  {top, 63, true},
                                     {top, 62, false}, {-1, 40, true}, {top | 1, 0, true},
                                     {2, 65, true}};  // positions wrap at 64 as the rule says
    for (const Case& c : cases)
        EXPECT_EQ(BallPurchaseManager::Owns(c.mask, c.index), c.owned) << c.mask << " " << c.index;
}

// ---------------------------------------------------------------- components with a scene

class SkinComponents : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the test name keeps the tests of one run
        // apart, so each starts with an empty preference store.
        dir = fs::temp_directory_path() /
              ("vexol-skins-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Engine::Get().Reset();
        BuildScope build;
        SceneObject::Create("GlobalSettings")->AddComponent<GlobalSettings>();
    }
    void TearDown() override {
        // The engine is reset while the store is still open, and the store is closed before its
        // file is deleted.
        Engine::Get().Reset();
        PreferenceStore::CloseInstance();
        fs::remove_all(dir);
    }
    // Dereferences without a check, so it may be used only after SetUp has made the settings
    // object and before TearDown resets the engine.
    GlobalSettings& gs() { return *GlobalSettings::Instance(); }

    // A grid of three pictures with the mark on the chosen one.
    SkinManager* Grid() {
        BuildScope build;
        SceneObject* root = SceneObject::CreateUI("Grid");
        auto* grid = root->AddComponent<SkinManager>();
        for (int i = 0; i < 3; ++i)
            grid->skinPicture.push_back(SceneObject::CreateUI("Pic" + std::to_string(i), root));
        // The mark starts directly under the grid's root, not under a picture. When a test later
        // finds it under Pic0, the grid must have moved it there.
        grid->checkMark = SceneObject::CreateUI("Mark", root);
        grid->currencyTextTop = SceneObject::CreateUI("Top", root)->AddComponent<Text>();
        grid->currencyTextBottom = SceneObject::CreateUI("Bottom", root)->AddComponent<Text>();
        return grid;
    }
    // The mark shows the choice by its place in the tree: it becomes a child of the chosen
    // picture, so the parent's name tells which one is marked.
    static std::string MarkParent(SkinManager* g) { return g->checkMark->parent()->name(); }

    fs::path dir;
    HeadlessHost host;
};

TEST_F(SkinComponents, PictureGridNeedsStrictlyMoreThanTheFlatPrice) {
    struct Case {
        int coins;
        bool buys;
        int left;
    };
    // The price is 2000, but exactly 2000 coins do not buy; 2001 do, leaving 1.
    for (const Case& c :
         std::vector<Case>{{2000, false, 2000}, {2001, true, 1}, {5000, true, 3000}}) {
        // The settings are filled in before the grid is made, so its first frame already places
        // the mark by them. They are set again in each round because a purchase in the round
        // before changed all three.
        gs().currency = c.coins;
        gs().skinAvailabilityLong = 1;
        gs().currentSkinIndex = 0;
        SkinManager* grid = Grid();
        host.RunFrames(1);
        EXPECT_EQ(MarkParent(grid), "Pic0");
        grid->SelectSkin(2);
        EXPECT_EQ(gs().currency, c.left) << c.coins;
        EXPECT_EQ(BallPurchaseManager::Owns(gs().skinAvailabilityLong, 2), c.buys) << c.coins;
        EXPECT_EQ(gs().currentSkinIndex, c.buys ? 2 : 0) << c.coins;
        EXPECT_EQ(MarkParent(grid), c.buys ? "Pic2" : "Pic0") << c.coins;
        if (c.buys) {
            EXPECT_EQ(grid->currencyTextTop->text(), std::to_string(c.left));
            // Skin 0 was owned and skin 2 is added: 1 + 4 = 5. The mask is stored as text, hence
            // GetString.
            EXPECT_EQ(PreferenceStore::Instance().GetString(SavedKeys::SkinAvailabilityLong), "5");
        }
        Destroy(grid->sceneObject());
        host.RunFrames(1);
    }
}

TEST_F(SkinComponents, PictureGridChoosesOwnedSkinsForFreeAndBuysOnlyWithTheSkinKey) {
    gs().currency = 9000;
    // Bits 0 and 1 are set, so skins 0 and 1 are owned and skin 2 is not.
    gs().skinAvailabilityLong = 0b011;
    SkinManager* grid = Grid();
    host.RunFrames(1);
    grid->SelectSkin(1);
    EXPECT_EQ(gs().currency, 9000);
    EXPECT_EQ(PreferenceStore::Instance().GetInt(SavedKeys::PlayerMaterial), 1);
    EXPECT_EQ(MarkParent(grid), "Pic1");
    grid->BuySkin(2);  // "Skin2" never written: nothing happens
    EXPECT_EQ(gs().currentSkinIndex, 1);
    // With the key set to 1 the same call goes through, takes 2000 of the 9000 coins and also
    // makes skin 2 the current one.
    PreferenceStore::Instance().SetInt(SavedKeys::Skin(2), 1);
    grid->BuySkin(2);
    EXPECT_EQ(gs().currentSkinIndex, 2);
    EXPECT_EQ(gs().currency, 7000);
}

TEST_F(SkinComponents, LevelBallWearsTheChosenSkinOnceTheShopFilledTheTable) {
    auto own = std::make_shared<Material>();
    auto chosen = std::make_shared<Material>();
    // Makes a new ball that starts with its own material. The two materials are compared by
    // pointer, so it does not matter that they have equal contents.
    auto ball = [&] {
        BuildScope build;
        SceneObject* o = SceneObject::Create("Ball");
        auto* r = o->AddComponent<MeshRenderer>();
        r->material = own;
        o->AddComponent<MaterialManager>();
        return r;
    };
    gs().currentSkinIndex = 3;
    MeshRenderer* before = ball();  // the shop has not built its list in this run
    host.RunFrames(1);
    EXPECT_EQ(before->material, own);
    // The table is indexed by skin number, so three empty places put the chosen material at index
    // 3.
    gs().ballMaterial = {nullptr, nullptr, nullptr, chosen};
    // A second ball is made because the skin is checked on a ball that starts after the table was
    // filled; nothing is claimed about the first one.
    MeshRenderer* after = ball();
    host.RunFrames(1);
    EXPECT_EQ(after->material, chosen);
}

TEST_F(SkinComponents, MultiplierLabelsShowTheValueOfTheMoment) {
    gs().powerUpMultiplier = 3;
    Text* label;
    {
        BuildScope build;
        SceneObject* o = SceneObject::CreateUI("Multiplier");
        label = o->AddComponent<Text>();
        o->AddComponent<ReadMultiplierValueUI>();
    }
    host.RunFrames(1);
    EXPECT_EQ(label->text(), "3x");
    // The label keeps the value it took in its first frame: after another frame with 5 it still
    // reads 3x. Code that changes the multiplier cannot count on an existing label to follow.
    gs().powerUpMultiplier = 5;
    host.RunFrames(1);
    EXPECT_EQ(label->text(), "3x");
}

}  // namespace
