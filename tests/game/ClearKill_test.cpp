// A clear killed at any of its writes to the preference file: the next run finds the file
// readable and either nothing of the clear (a replay then pays it once) or all of it.
//
// The kill comes from below the game: this program supplies its own pwrite64 and write, which
// the SQLite library calls, and, once armed in a child process, raises SIGKILL just before the
// chosen write to the store's files, so the write never reaches the file and the process dies
// there with nothing flushed or closed.
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "LevelFixture.h"
#include "settings/SavedKeys.h"

namespace {

int killBefore = 0;  // 0: not armed
int storeWrites = 0;

bool IsStoreFile(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 && std::string_view(target, static_cast<size_t>(n)).find("prefs.sqlite3") !=
                        std::string_view::npos;
}

void BeforeWrite(int fd) {
    if (killBefore > 0 && IsStoreFile(fd) && ++storeWrites == killBefore) ::raise(SIGKILL);
}

}  // namespace

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off_t offset) {
    using Fn = ssize_t (*)(int, const void*, size_t, off_t);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "pwrite64"));
    BeforeWrite(fd);
    return real(fd, buf, n, offset);
}

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    using Fn = ssize_t (*)(int, const void*, size_t);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "write"));
    BeforeWrite(fd);
    return real(fd, buf, n);
}

namespace {

using namespace vx;
using testlevel::LevelFixture;

class ClearKill : public LevelFixture {};

TEST_F(ClearKill, AKillAtAnyWriteOfAClearNeverLeavesHalfOfIt) {
    Settings().currency = 100;
    Store().SetInt(SavedKeys::Total_coins, 100);
    Store().SetInt(SavedKeys::LevelMaxTimeFor3Stars(1), 60);
    StartPlaying();
    // 12 coins of 40 in 30 s: one star, the coin record pays the coins once more.
    lv.level->conteoMonedas = 12;
    lv.level->totalCoins = 40;
    lv.level->playedSeconds = 30.0f;
    const std::filesystem::path file = Store().Path();

    struct Seen {
        int coins, hiscore, besttime, stars, level2, unlocked, played, collected;
        bool operator==(const Seen&) const = default;
    };
    auto read = [&] {
        PreferenceStore store(file);
        return Seen{store.GetInt(SavedKeys::Total_coins),
                    store.GetInt(SavedKeys::LevelHiscore(1), -1),
                    store.GetInt(SavedKeys::LevelBestTime(1), -1),
                    store.GetInt(SavedKeys::LevelStars(1), -1),
                    store.GetInt(SavedKeys::Level(2), -1),
                    store.GetInt(SavedKeys::LastUnlockedLevelStage1),
                    store.GetInt(SavedKeys::TotalPlayedLevelsCount),
                    store.GetInt(SavedKeys::TotalCollectedCoins)};
    };
    const Seen before = read();
    const Seen after{124, 12, 60, 1, 1, 2, before.played + 1, before.collected + 24};
    int kills = 0;
    for (int k = 1; k < 200; ++k) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            storeWrites = 0;
            killBefore = k;
            lv.level->PasaNivel();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ++kills;
            const Seen seen = read();
            EXPECT_TRUE(seen == before || seen == after) << "killed before write " << k;
            EXPECT_FALSE(Store().InMemory());
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(read(), after);
        break;
    }
    EXPECT_GE(kills, 1) << "the clear wrote to the file";
}

}  // namespace
