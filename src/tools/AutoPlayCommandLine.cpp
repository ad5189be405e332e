/*
 * Runs the --autoplay command: it plays one level or the whole shipped set through PlayLevel,
 * prints the results and turns them into an exit code. Unless the caller supplies a data folder,
 * each level gets its own inside a scratch folder named after the process, opened before play and
 * deleted after it. BeginScratch makes that scratch folder and installs the signal handlers, and
 * EndScratch removes it. A caught stop signal is only recorded, then acted on between levels by
 * EndIfStopped. The scratch path and the caught signal are the state these functions share.
 */
#include "tools/AutoPlayCommandLine.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "level/LevelFile.h"
#include "level/LevelNumbers.h"
#include "level/StageThemes.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/WindowHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/gameservices/GameServices.h"
#include "platform/storage/PreferenceStore.h"
#include "tools/AutoPlayRunner.h"

using namespace vx;
namespace fs = std::filesystem;

namespace AutoPlay {
namespace {

// BeginScratch builds folder names with this prefix and OwnerOf parses them with it, so the sweep
// finds only folders made under the same prefix.
constexpr std::string_view kScratchPrefix = "vexol-autoplay-";

// An empty path means there is no scratch folder, which is the case before BeginScratch and again
// after EndScratch.
fs::path& ScratchFolder() {
    static fs::path folder;
    return folder;
}

// A fresh folder for one level's saved data, inside the run's scratch folder.
fs::path FreshDataDir(int level) {
    std::error_code ec;
    const fs::path base = ScratchFolder().empty() ? fs::temp_directory_path(ec) : ScratchFolder();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path dir = base / ("level-" + std::to_string(level) + "-" + std::to_string(attempt));
        // create_directory returns true only when it made the folder itself. If level-7-0 already
        // exists it returns false, and the next attempt tries level-7-1, so a level never starts
        // on leftover data.
        if (fs::create_directory(dir, ec)) return dir;
    }
    return {};
}

// The process id in a run's scratch folder name (kScratchPrefix + pid), or 0.
pid_t OwnerOf(const std::string& name) {
    // At most nine digits are accepted, so the largest value is 999999999 and the sum below cannot
    // overflow a 32-bit pid_t.
    if (name.rfind(kScratchPrefix, 0) != 0 || name.size() == kScratchPrefix.size() ||
        name.size() > kScratchPrefix.size() + 9)
        return 0;
    pid_t pid = 0;
    for (size_t i = kScratchPrefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        // For a name ending in 412 the value grows 4, 41, 412. One character that is not a digit
        // rejects the whole name.
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// Scratch folders of runs that died without cleaning up (killed, crashed): ours by name and
// by owner, and their process gone.
void SweepStaleScratchFolders(const fs::path& base) {
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = OwnerOf(it->path().filename().string());
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only checks that the process exists. ESRCH alone proves it
        // is gone; a refusal such as EPERM means it still runs under another user.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to ask
        struct stat st {};
        // lstat does not follow links, so a symbolic link with a matching name is not taken for a
        // folder and stays untouched.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        // A separate error code is used because the loop stops when ec is set: one folder that
        // cannot be removed must not end the sweep.
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
}

// Written in the signal handler and read by ordinary code, hence the type; 0 means no signal has
// arrived.
volatile std::sig_atomic_t caughtSignal = 0;

void OnStopSignal(int sig) {
    caughtSignal = sig;
    RequestStop();
}

// SIGINT and SIGTERM stop the run after its current frame, so the scratch folder is removed
// before the process ends by the signal.
void CatchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

// Once a stop signal was caught: removes the scratch folder and ends the process by that
// signal, as if it had not been caught.
void EndIfStopped() {
    if (!caughtSignal) return;
    // Ending by a signal's default action does not flush stdio, so rows already printed to a pipe
    // or file would be lost without this.
    std::fflush(stdout);
    EndScratch();
}

}  // namespace

fs::path BeginScratch() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    SweepStaleScratchFolders(base);
    // The path is stored before the handlers go in, so any signal they catch finds a folder to
    // remove. A signal before that ends the process at once, and a later run's sweep collects the
    // folder.
    ScratchFolder() = base / (std::string(kScratchPrefix) + std::to_string(::getpid()));
    fs::create_directories(ScratchFolder(), ec);
    CatchStopSignals();
    return ScratchFolder();
}

void EndScratch() {
    if (!ScratchFolder().empty()) {
        std::error_code ec;
        fs::remove_all(ScratchFolder(), ec);
        // Clearing the path makes a second call skip the removal.
        ScratchFolder().clear();
    }
    // The default action has to be restored before raising, or the signal would land in
    // OnStopSignal again and the process would carry on.
    if (caughtSignal) {
        ::signal(caughtSignal, SIG_DFL);
        ::raise(caughtSignal);
    }
}

namespace {

// How long a watched run shows the panel that ended a level.
constexpr double kShowPanelSeconds = 4.0;

// With a data folder given, dir stays empty, and that also skips the closing and deleting at the
// end, so the caller's data survives.
AutoPlayResult PlayInFreshFolder(int level, bool dataDirGiven, WindowHost* window) {
    fs::path dir;
    if (!dataDirGiven) {
        dir = FreshDataDir(level);
        Paths::SetUserDataDir(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
    }
    HeadlessHost host;
    AutoPlayResult r =
        window ? PlayLevel(level, *window, 180.0f, kShowPanelSeconds) : PlayLevel(level, host);
    // The engine is reset while the preference store is open and the folder exists; only then are
    // they closed and deleted.
    Engine::Get().Reset();
    if (!dir.empty()) {
        PreferenceStore::CloseInstance();
        // The game-services account lives in the same folder: let the next level open its
        // own, or every later write goes to a file that is gone.
        GameServices::SetInstance(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return r;
}

// The ramp: one Markdown table a stage, a row a level, with the measured figures.
void PrintFigures(const std::vector<AutoPlayResult>& results) {
    int stage = 0;
    for (const AutoPlayResult& r : results) {
        if (r.refused) continue;
        // A new heading starts whenever the stage differs from the previous row's, so results must
        // come grouped by stage or one stage would be split over several tables.
        if (StageThemes::StageOf(r.level) != stage) {
            stage = StageThemes::StageOf(r.level);
            std::printf("\nStage %d: %s\n\n", stage, StageThemes::ForLevel(r.level).name.c_str());
            std::printf(
                "| level | name | cleared | time s | 3-star s | coins | route tiles | "
                "narrowest | hazards | mechanisms | difficulty |\n");
            std::printf("|---:|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        }
        const RouteFigures& f = r.figures;
        std::printf("| %d | %s | %s | %.2f | %d | %d/%d | %.1f | %d | %d | %d | %.1f |\n", r.level,
                    r.name.c_str(), r.cleared ? "yes" : "no", r.seconds, r.threeStarTime,
                    r.coinsTaken, r.totalCoins, f.routeLength, f.narrowestWidth, f.hazardsPassed,
                    f.mechanismsUsed, f.Difficulty(r.seconds));
    }
}

}  // namespace

// Returns -1 when --autoplay is absent, 0 when every level played was cleared, 1 when one was not
// or the window failed to open, and 2 for bad arguments or a refused level.
int RunCommandLine(const std::vector<std::string>& given, bool dataDirGiven, bool inWindow) {
    std::vector<std::string> args = given;
    auto it = std::find(args.begin(), args.end(), "--autoplay");
    if (it == args.end()) return -1;
    WindowOptions windowOptions;
    if (inWindow) {
        std::string why;
        if (!TakeWindowOptions(args, windowOptions, why)) {
            std::fprintf(stderr, "vexol: %s (see --help)\n", why.c_str());
            return 2;
        }
        // TakeWindowOptions may change args, which can invalidate the earlier iterator, so the
        // option is looked up again.
        it = std::find(args.begin(), args.end(), "--autoplay");
    }
    if (it + 1 == args.end()) {
        std::fprintf(stderr, "vexol: --autoplay needs a level number or \"all\"\n");
        return 2;
    }
    const std::string what = *(it + 1);
    const bool figures = std::find(args.begin(), args.end(), "--figures") != args.end();
    // The option and its value are skipped by position, not by text, so a second --autoplay is
    // reported as unknown.
    for (auto a = args.begin(); a != args.end(); ++a)
        if (a != it && a != it + 1 && *a != "--figures") {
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

    // Watching: one window for the whole run, the levels played in it one after another.
    std::unique_ptr<WindowHost> window;
    if (inWindow) {
        window = std::make_unique<WindowHost>(windowOptions);
        std::string why;
        if (!window->Open(&why)) {
            std::fprintf(stderr,
                         "vexol: cannot open a window: %s\n"
                         "vexol: to play without a display, use --headless\n",
                         why.c_str());
            return 1;
        }
    }
    WindowHost* watch = window.get();

    if (what != "all") {
        AutoPlayResult r = PlayInFreshFolder(one, dataDirGiven, watch);
        // Does not return if a signal was caught, so an interrupted level is never reported as a
        // result.
        EndIfStopped();
        if (r.refused) {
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
    bool refused = false;
    for (int n : levels) {
        results.push_back(PlayInFreshFolder(n, dataDirGiven, watch));
        EndIfStopped();
        const AutoPlayResult& r = results.back();
        if (r.refused) std::fprintf(stderr, "vexol: %s\n", r.outcome.c_str());
        // A refused level does not stop the run; it counts as not cleared and makes the exit code
        // 2.
        refused = refused || r.refused;
        const std::string result = r.cleared ? "cleared" : "not cleared (" + r.outcome + ")";
        char coins[32];
        std::snprintf(coins, sizeof coins, "%d/%d", r.coinsTaken, r.totalCoins);
        // Widths such as %-22.22s both pad and cut, which keeps the columns aligned. "not cleared
        // (" takes 13 of the 22 characters, leaving 9 for the outcome.
        std::printf("%5d  %-18.18s %-22.22s %6.2f s %5d s %7s %6d %6d %6.2f s %6.2f\n", r.level,
                    r.name.c_str(), result.c_str(), r.seconds, r.threeStarTime, coins, r.score,
                    r.falls, r.plannedSeconds, r.maxTrackingError);
        clearedCount += r.cleared ? 1 : 0;
        simulated += r.simulatedSeconds;
        wall += r.wallSeconds;
    }
    // Runs once results is complete, so the pointer into it cannot be moved by a push_back. The
    // strict comparison keeps the earlier level on a tie.
    for (const AutoPlayResult& r : results)
        if (r.cleared && (!longest || r.seconds > longest->seconds)) longest = &r;
    // The last figure is simulated time over wall time: 120 s played in 4 s prints 30x. It prints
    // 0x when no wall time was measured.
    std::printf("%d of %zu cleared; %.1f simulated s in %.2f wall s (%.0fx real time)",
                clearedCount, results.size(), simulated, wall, wall > 0 ? simulated / wall : 0.0);
    if (longest) std::printf("; longest clear: level %d, %.2f s", longest->level, longest->seconds);
    std::printf("\n");
    if (figures) PrintFigures(results);
    if (refused) return 2;
    return clearedCount == static_cast<int>(results.size()) ? 0 : 1;
}

}  // namespace AutoPlay
