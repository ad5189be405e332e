#include "services/GPGSIds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/gameservices/LocalGameServices.h"

// Every name the game reports under is registered with the account, with a name to show; a
// missing one would be reported into nothing.
TEST(GPGSIdsTest, EveryIdentifierIsRegisteredOnce) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("vexol-gpgsids-" + std::to_string(::getpid()) + ".sqlite3");
    vx::LocalGameServices gs(file);
    std::set<std::string> seen;
    for (const char* id : GPGSIds::all) {
        EXPECT_TRUE(seen.insert(id).second) << "two names share " << id;
        if (std::string(id) == GPGSIds::leaderboard_best_coin_score) continue;
        auto a = gs.Achievement(id);
        ASSERT_TRUE(a) << id << " is not registered";
        EXPECT_FALSE(a->name.empty()) << id;
        EXPECT_FALSE(a->description.empty()) << id;
    }
    EXPECT_EQ(gs.Achievements().size(), 20u);
    const auto boards = gs.Leaderboards();
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].id, GPGSIds::leaderboard_best_coin_score);
    std::filesystem::remove(file);
}
