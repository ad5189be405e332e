#include "tools/AutoPlayCommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "level/LevelFile.h"
#include "level/LevelNumbers.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/storage/PreferenceStore.h"
#include "tools/AutoPlayRunner.h"

using namespace vx;
namespace fs = std::filesystem;

namespace AutoPlay {
namespace {

// A fresh folder for one level's saved data.
fs::path FreshDataDir(int level) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path dir = base / ("vexol-autoplay-" + std::to_string(::getpid()) + "-" +
                               std::to_string(level) + "-" + std::to_string(attempt));
        if (fs::create_directory(dir, ec)) return dir;
    }
    return {};
}

AutoPlayResult PlayInFreshFolder(int level, bool dataDirGiven) {
    fs::path dir;
    if (!dataDirGiven) {
        dir = FreshDataDir(level);
        Paths::SetUserDataDir(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
    }
    HeadlessHost host;
    AutoPlayResult r = PlayLevel(level, host);
    Engine::Get().Reset();
    if (!dir.empty()) {
        PreferenceStore::CloseInstance();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return r;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, bool dataDirGiven) {
    auto it = std::find(args.begin(), args.end(), "--autoplay");
    if (it == args.end()) return -1;
    if (it + 1 == args.end()) {
        std::fprintf(stderr, "vexol: --autoplay needs a level number or \"all\"\n");
        return 2;
    }
    const std::string what = *(it + 1);
    for (auto a = args.begin(); a != args.end(); ++a)
        if (a != it && a != it + 1) {
            std::fprintf(stderr, "vexol: unknown option %s (see --help)\n", a->c_str());
            return 2;
        }
    std::vector<int> levels;
    int one = 0;
    if (what == "all") {
        levels = LevelFile::ShippedLevels();
        if (levels.empty()) {
            std::fprintf(stderr, "vexol: no level files in %s\n",
                         (Paths::DataDir() / "levels").string().c_str());
            return 2;
        }
    } else if ((one = LevelNumbers::Parse(what)) > 0) {
        levels.push_back(one);
    } else {
        std::fprintf(stderr, "vexol: --autoplay needs a level number from 1 to %d or \"all\"\n",
                     LevelFile::kMaxLevelNumber);
        return 2;
    }
    if (!std::getenv("VEXOL_LOG")) Log::SetLevel(LogLevel::Warning);

    if (what != "all") {
        AutoPlayResult r = PlayInFreshFolder(one, dataDirGiven);
        if (r.name.empty() && !r.cleared) {
            std::fprintf(stderr, "vexol: %s\n", r.outcome.c_str());
            return 2;
        }
        std::printf("%s\n", FormatLine(r).c_str());
        return r.cleared ? 0 : 1;
    }

    std::printf("%5s  %-18s %-22s %8s %7s %7s %6s %6s %8s %6s\n", "level", "name", "result", "time",
                "3-star", "coins", "score", "falls", "planned", "off");
    int clearedCount = 0;
    double simulated = 0.0, wall = 0.0;
    const AutoPlayResult* longest = nullptr;
    std::vector<AutoPlayResult> results;
    results.reserve(levels.size());
    for (int n : levels) {
        results.push_back(PlayInFreshFolder(n, dataDirGiven));
        const AutoPlayResult& r = results.back();
        if (r.name.empty()) std::fprintf(stderr, "vexol: %s\n", r.outcome.c_str());
        const std::string result = r.cleared ? "cleared" : "not cleared (" + r.outcome + ")";
        char coins[32];
        std::snprintf(coins, sizeof coins, "%d/%d", r.coinsTaken, r.totalCoins);
        std::printf("%5d  %-18.18s %-22.22s %6.2f s %5d s %7s %6d %6d %6.2f s %6.2f\n", r.level,
                    r.name.c_str(), result.c_str(), r.seconds, r.threeStarTime, coins, r.score,
                    r.falls, r.plannedSeconds, r.maxTrackingError);
        clearedCount += r.cleared ? 1 : 0;
        simulated += r.simulatedSeconds;
        wall += r.wallSeconds;
    }
    for (const AutoPlayResult& r : results)
        if (r.cleared && (!longest || r.seconds > longest->seconds)) longest = &r;
    std::printf("%d of %zu cleared; %.1f simulated s in %.2f wall s (%.0fx real time)",
                clearedCount, results.size(), simulated, wall, wall > 0 ? simulated / wall : 0.0);
    if (longest) std::printf("; longest clear: level %d, %.2f s", longest->level, longest->seconds);
    std::printf("\n");
    return clearedCount == static_cast<int>(results.size()) ? 0 : 1;
}

}  // namespace AutoPlay
