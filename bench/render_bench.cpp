// The game in a window under Xvfb with Mesa's software renderer (llvmpipe) at 540x960:
//   - the targets, each printed beside its figure: CPU of a frame over all threads (from
//     getrusage over a fixed number of paced frames at the 60 fps cap) in Level7 and in an
//     empty scene, the interval between presented frames (p50/p95), and the resident memory
//     of the real program in Level7;
//   - frame time of each shipped level over 600 frames of play (median and 95th
//     percentile), drawing finished (glFinish) before the clock stops;
//   - CPU time of a frame outside the GL driver: game, engine and the renderer's own work
//     (gathering, sorting, matrices), i.e. Engine::Frame minus the time inside GL calls;
//   - start-up of the real program to its first presented frame;
//   - resident memory of the real program after 30 s in a level.
// Needs Xvfb; without it the figures are skipped with a note.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The display is made on the first call and then shared by the window benchmarks and the ones that
// spawn the game. Window() calls this while building its own static, so this one finishes first
// and is destroyed after the session that uses it.
testx::XvfbDisplay& Display() {
    static testx::XvfbDisplay display;
    return display;
}

// A null host means there is no usable window, and error then holds the reason that the benchmarks
// report when they skip.
struct Session {
    std::unique_ptr<WindowHost> host;
    std::string error;
};

// The setup runs once, on the first call. A failure is kept as well, so later callers get the same
// null host and error without a second attempt.
Session& Window() {
    static Session s = [] {
        Session out;
        if (!Display().ok()) {
            out.error = Display().why();
            return out;
        }
        auto dir = std::filesystem::temp_directory_path() / "vexol-render-bench";
        // Preferences left by an earlier run are removed before the store opens, so each run
        // starts from an empty store.
        std::filesystem::remove_all(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Log::SetLevel(LogLevel::Warning);
        RegisterScenes();
        out.host = std::make_unique<WindowHost>(WindowOptions{});
        // The host is dropped when Open fails, which lets callers test the pointer alone.
        if (!out.host->Open(&out.error)) out.host.reset();
        return out;
    }();
    return s;
}

// Picks the nearest rank, without interpolating, from a copy that it can sort. With 600 samples, p
// = 0.95 gives 0.95 * 599 + 0.5 = 569.55, so index 569, and p = 0.5 gives index 300. No samples
// gives 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// The times are percentiles over the sampled frames, while drawCalls and triangles describe the
// last frame only.
struct LevelFigures {
    int level = 0;
    double medianMs = 0, p95Ms = 0, cpuMedianMs = 0, cpuP95Ms = 0, prepareMedianMs = 0;
    int drawCalls = 0, triangles = 0;
};
// BM_LevelFrame appends one entry per iteration and PrintTable reads them once the benchmarks have
// run.
std::vector<LevelFigures>& Results() {
    static std::vector<LevelFigures> r;
    return r;
}

// One iteration is a whole run of the level: load, warm-up and 600 sampled frames. It is
// registered with a single iteration, so each level adds one row to the table.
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
        // The 240 steps above cover 4 s of game time. The axes are fed only afterwards and stay
        // set for all the sampled frames.
        Input::FeedScriptedAxis("Vertical", 0.6f);
        Input::FeedScriptedAxis("Horizontal", 0.25f);
        std::vector<double> frame, cpu, prepare;
        using Clock = std::chrono::steady_clock;
        for (int i = 0; i < 600; ++i) {
            auto t0 = Clock::now();
            w.host->Step(1.0 / 60);
            // Finish sits inside the timed span, so drawing still queued after Step counts towards
            // this frame and does not spill into the next.
            w.host->Finish();
            frame.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            const RenderStats& rs = Renderer::LastStats();
            // Takes the time inside GL calls away from the engine's frame time: 5.0 ms with 3.2 ms
            // submitted leaves 1.8 ms. The two are measured separately, so the difference is held
            // at 0 or above.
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
        // The scripted axes would otherwise stay in force for the next benchmark, which shares
        // this window and engine.
        Input::ClearScriptedAxes();
        Engine::Get().Reset();
    }
}

// Runs the real program; returns its pid.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out) {
    // After fork both processes carry on from here: the child turns into the program, and the
    // parent goes straight to returning the pid, which its callers later wait on.
    pid_t pid = fork();
    if (pid == 0) {
        // Standard output is redirected before execv because the open descriptor carries over into
        // the new program, so its prints land in the file.
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        (void)f;
        std::vector<char*> argv;
        // execv takes pointers to mutable characters but does not change them, hence the cast. The
        // pointers stay valid because args outlives the call, and the list must end with a null.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit leaves without running the exit handlers and static
        // destructors copied from the parent, which would otherwise act on the parent's display
        // and window.
        _exit(127);
    }
    return pid;
}

// A file that cannot be opened gives an empty string, which callers see as text without the figure
// they look for.
std::string Slurp(const std::string& file) {
    std::ifstream f(file);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string Binary() {
    // The benchmark sits next to the game in the build folder.
    std::error_code ec;
    // If the link cannot be read, self is empty and the result is plain "vexol", relative to the
    // current folder. Callers check that the file exists before spawning it.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "vexol").string();
}

// A figure of -1 was not obtained. A note that is not empty means nothing was run, and the
// benchmark is skipped with that text.
struct ProcessFigures {
    double firstFrameMs = -1;
    double rssMb = -1;
    std::string note;
};

// Runs the program twice in turn with the same data folder: once to take a screenshot and exit by
// itself, once to sit in a level until it is stopped.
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
    // Waiting for the exit comes before reading the file, since output sent to a file is normally
    // buffered and may be written only when the program ends.
    waitpid(pid, &status, 0);
    std::string text = Slurp(out1);
    size_t at = text.find("first frame ");
    // 12 is the length of "first frame ", so atof starts at the number and stops at the first
    // character after it: "first frame 412 ms" gives 412. Without the phrase the figure stays -1.
    if (at != std::string::npos) p.firstFrameMs = std::atof(text.c_str() + at + 12);

    // Memory: a level left running for 30 s.
    pid = Spawn({exe, "--data-dir", data, "--scene", "Level7"}, (dir / "rss.txt").string());
    // The 30 s count from the spawn, so they include start-up. The status file has to be read
    // before the kill below, while the process still has its memory.
    std::this_thread::sleep_for(std::chrono::seconds(30));
    std::ifstream st("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(st, line))
        if (line.rfind("VmRSS:", 0) == 0) p.rssMb = std::atof(line.c_str() + 6) / 1024.0;
    kill(pid, SIGTERM);
    // Collects the ended child, so that it does not remain as a zombie while the other benchmarks
    // run.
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

// ------------------------------------------------------------------ targets

double CpuSeconds() {
    // RUSAGE_SELF adds up user and system time over all threads of this process. Programs started
    // by Spawn are separate processes and are not included.
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

// passMs, swapMs and the redraw pixels are means per frame, stillLayerReused is a number of
// frames, and triangles and drawCalls come from the last frame. cores is CPU time divided by wall
// time.
struct Paced {
    double cpuMsPerFrame = 0, cores = 0, p50Ms = 0, p95Ms = 0, maxMs = 0, fps = 0;
    int triangles = 0, drawCalls = 0;
    int stillLayerReused = 0, frames = 0;
    double shadowRedrawPixels = 0, uiRedrawPixels = 0;
    double passMs[static_cast<int>(RenderPass::Count)] = {};  // a frame's mean, when timed
    double swapMs = 0;                                        // presenting the frame to the window
};

// Frames as the game's own loop makes them (the 60 fps cap, real time), timed from present
// to present; CPU of every thread of the process (llvmpipe draws on its own threads).
Paced MeasurePaced(WindowHost& host, int frames, const std::function<void(int)>& beforeFrame = {}) {
    Paced p;
    std::vector<double> presents;
    // Room for every sample is taken before the clocks start, so the vector never grows during the
    // measurement.
    presents.reserve(static_cast<size_t>(frames));
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    int reused = 0;
    double redraw = 0;
    for (int i = 0; i < frames; ++i) {
        // The hook runs inside the measured span, so its cost counts as part of the frame and it
        // should stay cheap. An empty function is skipped.
        if (beforeFrame) beforeFrame(i);
        host.PacedStep();
        presents.push_back(host.lastPresentedAt());
        // Counts frames in which a still layer was reused at least once, however many times that
        // happened within the frame.
        reused += Renderer::LastStats().stillLayerReused > 0 ? 1 : 0;
        redraw += Renderer::LastStats().shadowRedrawPixels;
        // Each frame adds its share of the mean, so the sum is already the average when the loop
        // ends. The passes and the swap below work the same way.
        p.uiRedrawPixels += static_cast<double>(Renderer::LastStats().uiRedrawPixels) / frames;
        for (int k = 0; k < static_cast<int>(RenderPass::Count); ++k)
            p.passMs[k] += Renderer::LastStats().passMs[k] / frames;
        p.swapMs += host.lastPresentMs() / frames;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    std::vector<double> intervals;
    // Starts at 1 because an interval needs two presents: 600 frames give 599 intervals. The
    // stamps are in seconds, hence the factor of 1000.
    for (size_t i = 1; i < presents.size(); ++i)
        intervals.push_back((presents[i] - presents[i - 1]) * 1000.0);
    // For example, 3.0 s of CPU over 600 frames is 5 ms a frame, and if those frames took 10 s of
    // wall time, that is 0.30 cores at 60 fps.
    p.cpuMsPerFrame = cpu * 1000.0 / frames;
    p.cores = cpu / std::max(wall, 1e-9);
    p.p50Ms = Percentile(intervals, 0.5);
    p.p95Ms = Percentile(intervals, 0.95);
    p.maxMs = intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end());
    p.fps = frames / std::max(wall, 1e-9);
    p.triangles = Renderer::LastStats().triangles;
    p.drawCalls = Renderer::LastStats().drawCalls;
    p.stillLayerReused = reused;
    p.frames = frames;
    p.shadowRedrawPixels = redraw / std::max(1, frames);
    return p;
}

// Filled by two benchmarks: BM_Targets sets the Paced parts and measured, MeasureProgram sets the
// memory, the cores and the note. Either may be left out by a filter, so PrintTargets checks them
// separately.
struct Targets {
    bool measured = false;
    Paced level, empty, timed, handheld;
    double rssMb = -1, programCores = -1;
    std::string note;
};
Targets& TargetResults() {
    static Targets t;
    return t;
}

// Also names the level that the spawned program opens, so the figures from the window and from the
// program describe the same one.
constexpr int kTargetLevel = 7;
// About 10 s at the 60 fps cap. The measurements that use half of it take about 5 s each.
constexpr int kPacedFrames = 600;

// The real program in a level for a while: its resident memory at the end and the cores it
// used meanwhile (from /proc, all threads).
void MeasureProgram(Targets& t) {
    const std::string exe = Binary();
    if (!std::filesystem::exists(exe)) {
        t.note = "no vexol binary beside the benchmark";
        return;
    }
    auto dir = std::filesystem::temp_directory_path() / "vexol-render-bench-run";
    std::filesystem::create_directories(dir);
    pid_t pid = Spawn({exe, "--data-dir", (dir / "data").string(), "--scene",
                       "Level" + std::to_string(kTargetLevel)},
                      (dir / "program.txt").string());
    auto ticks = [pid] {
        std::ifstream st("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(st)), std::istreambuf_iterator<char>());
        // The second field of the stat file is the program name in parentheses, which may itself
        // hold spaces or parentheses. Searching for the last ')' finds its true end, and two
        // characters further on field 3 begins.
        size_t close = text.rfind(')');
        if (close == std::string::npos) return -1.0;
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        // Counts fields from 3 as the kernel numbers them: 14 is user time and 15 system time,
        // both in clock ticks. At 100 ticks a second, 1234 + 66 ticks make 13.0 s.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::atof(field.c_str());
            if (i == 15) stime = std::atof(field.c_str());
        }
        return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    };
    std::this_thread::sleep_for(std::chrono::seconds(5));  // start-up and count-in
    const double c0 = ticks();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double c1 = ticks();
    // CPU seconds gained over the 10 s between the readings: from 4.0 to 7.5 is 0.35 cores. If
    // either reading failed with -1, the figure stays unset.
    if (c0 >= 0 && c1 >= 0) t.programCores = (c1 - c0) / 10.0;
    std::ifstream st("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(st, line))
        if (line.rfind("VmRSS:", 0) == 0) t.rssMb = std::atof(line.c_str() + 6) / 1024.0;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Takes four measurements in a fixed order: the level, the level in a swaying hand, the level with
// timed passes, then the empty scene. The scripted axes fed for the first stay in force until
// after the third.
void BM_Targets(benchmark::State& state) {
    Session& w = Window();
    if (!w.host) {
        state.SkipWithError(("no window: " + w.error).c_str());
        return;
    }
    for (auto _ : state) {
        Targets& t = TargetResults();
        Engine::Get().Reset();
        Input::Reset();
        SceneManager::LoadScene("Level" + std::to_string(kTargetLevel));
        for (int i = 0; i < 240; ++i) w.host->PacedStep();  // past the count-in
        Input::FeedScriptedAxis("Vertical", 0.6f);
        Input::FeedScriptedAxis("Horizontal", 0.25f);
        t.level = MeasurePaced(*w.host, kPacedFrames);
        // A phone in the hand: the reading sways a little and trembles, so the camera
        // moves every frame and the still layer is drawn again each time.
        Input::FeedDeviceType(DeviceType::Handheld);
        // The reading depends on the frame number and not on the clock, so every run feeds the
        // same sequence. The sway has periods of about 2 and 2.7 s, while the tremble turns by 2.7
        // radians a frame and so differs from one frame to the next.
        t.handheld = MeasurePaced(*w.host, kPacedFrames / 2, [](int i) {
            const float s = static_cast<float>(i) / 60.0f;
            const float tremble = 0.004f * std::sin(static_cast<float>(i) * 2.7f);
            Input::FeedAcceleration(Vector3(0.05f * std::sin(s * 3.1f) + tremble,
                                            -0.25f + 0.04f * std::cos(s * 2.3f) - tremble, -0.96f));
        });
        Input::FeedDeviceType(DeviceType::Desktop);
        // Where the time goes: each part of the frame finished and timed on its own.
        Renderer::SetPassTiming(true);
        // Kept apart from the other measurements because finishing each part separately changes
        // the cost of the frame. Timing is switched off again before the empty scene is measured.
        t.timed = MeasurePaced(*w.host, kPacedFrames / 2);
        Renderer::SetPassTiming(false);
        Input::ClearScriptedAxes();
        // No scene is loaded after this reset, which is what makes the next measurement the empty
        // one. The 30 frames that follow let it settle first.
        Engine::Get().Reset();
        for (int i = 0; i < 30; ++i) w.host->PacedStep();
        t.empty = MeasurePaced(*w.host, kPacedFrames / 2);
        t.measured = true;
        state.counters["level_cpu_ms_per_frame"] = t.level.cpuMsPerFrame;
        state.counters["empty_cpu_ms_per_frame"] = t.empty.cpuMsPerFrame;
    }
}

void BM_TargetsProgram(benchmark::State& state) {
    // Only the display is needed here, not the window, because the game draws from its own
    // process.
    if (!Display().ok()) {
        state.SkipWithError(Display().why().c_str());
        return;
    }
    for (auto _ : state) MeasureProgram(TargetResults());
}

// Returns the averages over 1, 5 and 15 minutes. They are printed beside the results because other
// work on the machine can stretch the frame intervals.
std::string LoadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

void PrintTargets() {
    const Targets& t = TargetResults();
    // Prints nothing when neither benchmark produced figures, for instance when a filter selected
    // other ones.
    if (!t.measured && t.rssMb < 0) return;
    const Paced& l = t.level;
    std::printf("\nTargets, 540x960 under Xvfb on %s (load average %s, %ld processors)\n",
                Renderer::DeviceName().c_str(), LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-52s %-26s %s\n", "figure", "target", "measured");
    if (t.measured) {
        std::printf("%-52s %-26s %.2f ms (%.0f fps paced, %d triangles, %d draws)\n",
                    ("CPU per frame, all threads, Level" + std::to_string(kTargetLevel)).c_str(),
                    "<= 8.3 ms (0.5 core)", l.cpuMsPerFrame, l.fps, l.triangles, l.drawCalls);
        std::printf("%-52s %-26s %.2f\n", "cores used at the 60 fps cap", "<= 0.50 (stretch 0.25)",
                    l.cores);
        std::printf("%-52s %-26s %d of %d frames, %.0f px a frame shaded again\n",
                    "frames drawn over the kept still layer", "", l.stillLayerReused, l.frames,
                    l.shadowRedrawPixels);
        std::printf("%-52s %-26s %.0f px a frame\n", "UI drawn again (the rest kept in its layer)",
                    "", l.uiRedrawPixels);
        std::printf("%-52s %-26s %.2f / %.2f ms (max %.1f)\n", "frame interval p50 / p95",
                    "p95 <= 17 ms", l.p50Ms, l.p95Ms, l.maxMs);
        std::printf(
            "%-52s %-26s %.2f ms (%.0f fps, %d of %d frames over the kept layer)\n",
            ("CPU per frame, Level" + std::to_string(kTargetLevel) + " in a swaying hand").c_str(),
            "", t.handheld.cpuMsPerFrame, t.handheld.fps, t.handheld.stillLayerReused,
            t.handheld.frames);
        std::printf("%-52s %-26s %.2f ms\n", "CPU per frame, empty scene", "<= 1 ms",
                    t.empty.cpuMsPerFrame);
        // These times come from the separate run with pass timing on, so they need not add up to
        // the frame interval printed above.
        std::printf("where a Level%d frame's time goes (wall ms, each part finished on its own):\n",
                    kTargetLevel);
        for (int k = 0; k < static_cast<int>(RenderPass::Count); ++k)
            std::printf("  %-50s %.2f ms\n", RenderPassName(static_cast<RenderPass>(k)),
                        t.timed.passMs[k]);
        std::printf("  %-50s %.2f ms\n", "presented to the window (swap)", t.timed.swapMs);
    }
    if (t.rssMb >= 0)
        std::printf("%-52s %-26s %.1f MB\n", "resident memory, the program in the level",
                    "<= 100 MB", t.rssMb);
    if (t.programCores >= 0)
        std::printf("%-52s %-26s %.2f\n", "cores used by the program in the level, idle ball",
                    "<= 0.50", t.programCores);
    if (!t.note.empty()) std::printf("note: %s\n", t.note.c_str());
}

// Registration happens at run time because the levels are known only once ShippedLevels() has
// listed them. A single iteration is enough for each, since the functions already sample many
// frames or run for a fixed time.
void Register() {
    benchmark::RegisterBenchmark("Targets/Window", BM_Targets)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Targets/Program", BM_TargetsProgram)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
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
    // Stays silent if no level was measured, whether through a filter or for want of a window.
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
    // Has to come before RunSpecifiedBenchmarks, which runs only what is registered by then.
    Register();
    benchmark::RunSpecifiedBenchmarks();
    // Both tables are printed while the window is still open, after the benchmarks have filled the
    // shared results.
    PrintTable();
    PrintTargets();
    if (Window().host) {
        // The engine is reset before Close, so the scene is cleared while its window still exists.
        Engine::Get().Reset();
        Window().host->Close();
    }
    benchmark::Shutdown();
    return 0;
}
