// The game in a window under Xvfb with Mesa's software renderer (llvmpipe) at 540x960:
//   - frame time of each shipped level over 600 frames of play (median and 95th
//     percentile), drawing finished (glFinish) before the clock stops;
//   - CPU time of a frame outside the GL driver: game, engine and the renderer's own work
//     (gathering, sorting, matrices), i.e. Engine::Frame minus the time inside GL calls;
//   - start-up of the real program to its first presented frame;
//   - resident memory of the real program after 30 s in a level.
// Needs Xvfb; without it the figures are skipped with a note.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/platform/render/XvfbDisplay.h"
#include "level/LevelFile.h"
#include "platform/app/WindowHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/Scenes.h"

using namespace vx;

namespace {

testx::XvfbDisplay& Display() {
    static testx::XvfbDisplay display;
    return display;
}

struct Session {
    std::unique_ptr<WindowHost> host;
    std::string error;
};

Session& Window() {
    static Session s = [] {
        Session out;
        if (!Display().ok()) {
            out.error = Display().why();
            return out;
        }
        auto dir = std::filesystem::temp_directory_path() / "vexol-render-bench";
        std::filesystem::remove_all(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Log::SetLevel(LogLevel::Warning);
        RegisterScenes();
        out.host = std::make_unique<WindowHost>(WindowOptions{});
        if (!out.host->Open(&out.error)) out.host.reset();
        return out;
    }();
    return s;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

struct LevelFigures {
    int level = 0;
    double medianMs = 0, p95Ms = 0, cpuMedianMs = 0, cpuP95Ms = 0, prepareMedianMs = 0;
    int drawCalls = 0, triangles = 0;
};
std::vector<LevelFigures>& Results() {
    static std::vector<LevelFigures> r;
    return r;
}

void BM_LevelFrame(benchmark::State& state) {
    Session& w = Window();
    if (!w.host) {
        state.SkipWithError(("no window: " + w.error).c_str());
        return;
    }
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Engine::Get().Reset();
        Input::Reset();
        SceneManager::LoadScene("Level" + std::to_string(level));
        // Past the count-in, then roll forward and to the side so the ball moves.
        for (int i = 0; i < 240; ++i) w.host->Step(1.0 / 60);
        Input::FeedScriptedAxis("Vertical", 0.6f);
        Input::FeedScriptedAxis("Horizontal", 0.25f);
        std::vector<double> frame, cpu, prepare;
        using Clock = std::chrono::steady_clock;
        for (int i = 0; i < 600; ++i) {
            auto t0 = Clock::now();
            w.host->Step(1.0 / 60);
            w.host->Finish();
            frame.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            const RenderStats& rs = Renderer::LastStats();
            cpu.push_back(std::max(0.0, w.host->lastFrameMs() - rs.submitMs));
            prepare.push_back(rs.prepareMs);
        }
        LevelFigures f;
        f.level = level;
        f.medianMs = Percentile(frame, 0.5);
        f.p95Ms = Percentile(frame, 0.95);
        f.cpuMedianMs = Percentile(cpu, 0.5);
        f.cpuP95Ms = Percentile(cpu, 0.95);
        f.prepareMedianMs = Percentile(prepare, 0.5);
        f.drawCalls = Renderer::LastStats().drawCalls;
        f.triangles = Renderer::LastStats().triangles;
        Results().push_back(f);
        state.counters["median_ms"] = f.medianMs;
        state.counters["p95_ms"] = f.p95Ms;
        state.counters["cpu_outside_gl_ms"] = f.cpuMedianMs;
        state.counters["draw_calls"] = f.drawCalls;
        Input::ClearScriptedAxes();
        Engine::Get().Reset();
    }
}

// Runs the real program; returns its pid.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out) {
    pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        (void)f;
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

std::string Slurp(const std::string& file) {
    std::ifstream f(file);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string Binary() {
    // The benchmark sits next to the game in the build folder.
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "vexol").string();
}

struct ProcessFigures {
    double firstFrameMs = -1;
    double rssMb = -1;
    std::string note;
};

ProcessFigures MeasureProcess() {
    ProcessFigures p;
    if (!Display().ok()) {
        p.note = Display().why();
        return p;
    }
    const std::string exe = Binary();
    if (!std::filesystem::exists(exe)) {
        p.note = "no vexol binary beside the benchmark";
        return p;
    }
    auto dir = std::filesystem::temp_directory_path() / "vexol-render-bench-run";
    std::filesystem::create_directories(dir);
    const std::string data = (dir / "data").string();
    // First frame: a screenshot at 0 s prints when its (first) frame was drawn.
    const std::string out1 = (dir / "first.txt").string();
    pid_t pid = Spawn({exe, "--data-dir", data, "--scene", "Level1", "--screenshot",
                       (dir / "first.png").string(), "--after", "0"},
                      out1);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string text = Slurp(out1);
    size_t at = text.find("first frame ");
    if (at != std::string::npos) p.firstFrameMs = std::atof(text.c_str() + at + 12);

    // Memory: a level left running for 30 s.
    pid = Spawn({exe, "--data-dir", data, "--scene", "Level7"}, (dir / "rss.txt").string());
    std::this_thread::sleep_for(std::chrono::seconds(30));
    std::ifstream st("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(st, line))
        if (line.rfind("VmRSS:", 0) == 0) p.rssMb = std::atof(line.c_str() + 6) / 1024.0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    return p;
}

void BM_ProcessStartupAndMemory(benchmark::State& state) {
    for (auto _ : state) {
        ProcessFigures p = MeasureProcess();
        if (!p.note.empty()) {
            state.SkipWithError(p.note.c_str());
            return;
        }
        state.counters["first_frame_ms"] = p.firstFrameMs;
        state.counters["rss_after_30s_mb"] = p.rssMb;
        std::printf("\nstart-up to first frame: %.0f ms; resident memory after 30 s: %.1f MB\n",
                    p.firstFrameMs, p.rssMb);
    }
}

void Register() {
    for (int n : LevelFile::ShippedLevels())
        benchmark::RegisterBenchmark(("WindowFrame/Level" + std::to_string(n)).c_str(),
                                     BM_LevelFrame)
            ->Arg(n)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Process/StartupAndMemory", BM_ProcessStartupAndMemory)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

void PrintTable() {
    if (Results().empty()) return;
    std::printf("\n540x960 under Xvfb on %s\n", Renderer::DeviceName().c_str());
    std::printf(
        "level  frame median  frame p95  CPU outside GL (median/p95)  renderer prep  draws  "
        "triangles\n");
    for (const LevelFigures& f : Results())
        std::printf("%5d  %9.2f ms  %6.2f ms  %12.2f / %.2f ms  %10.2f ms  %5d  %9d\n", f.level,
                    f.medianMs, f.p95Ms, f.cpuMedianMs, f.cpuP95Ms, f.prepareMedianMs, f.drawCalls,
                    f.triangles);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    PrintTable();
    if (Window().host) {
        Engine::Get().Reset();
        Window().host->Close();
    }
    benchmark::Shutdown();
    return 0;
}
