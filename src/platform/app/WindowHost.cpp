#include "platform/app/WindowHost.h"

#include "platform/app/Numbers.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/app/HeadlessHost.h"
#include "platform/app/ScenarioRunner.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/input/SdlInput.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/UIDrawList.h"

namespace vx {
namespace {

using Clock = std::chrono::steady_clock;
// Taken during static initialisation, before main: close enough to the process start.
const Clock::time_point kProcessStart = Clock::now();

bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long a = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + x) return false;
    const char* rest = s.c_str() + x + 1;
    long b = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    if (a < 64 || b < 64 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// The UI over the 3D frame: the canvases' draw list handed to the renderer's 2D drawer.
// Canvases with a camera lie under the overlay canvases.
bool DrawUI(int, int) {
    // Inside a frame the UI's render-phase hook has laid the canvases out; an offscreen
    // drawing between frames lays them out for its own size.
    if (!Engine::Get().InFrame()) Canvas::ForceUpdateCanvases();
    const UIDrawList& list = BuildUIDrawList();
    if (list.items.empty()) return false;
    static std::vector<OverlayVertex> vertices;
    static std::vector<OverlayItem> items;
    vertices.resize(list.vertices.size());
    for (size_t i = 0; i < list.vertices.size(); ++i) {
        const UIVertex& v = list.vertices[i];
        vertices[i] = OverlayVertex{v.position, v.uv, v.color, v.local};
    }
    items.clear();
    for (bool cameraSpace : {true, false})
        for (const UIDrawItem& it : list.items) {
            if (it.cameraSpace != cameraSpace) continue;
            OverlayItem o;
            o.firstIndex = it.firstIndex;
            o.indexCount = it.indexCount;
            o.source = it.texture == UITextureKind::Sprite       ? OverlaySource::Sprite
                       : it.texture == UITextureKind::GlyphAtlas ? OverlaySource::Coverage
                                                                 : OverlaySource::Plain;
            o.sprite = it.sprite;
            o.clipped = it.clipped;
            o.clip = it.clipRect;
            o.shine = OverlayShine{it.shine.active, it.shine.location, it.shine.width,
                                   it.shine.angle, it.shine.color};
            items.push_back(std::move(o));
        }
    const GlyphAtlas& atlas = GlyphAtlas::Get();
    const CoverageImage glyphs{&atlas, atlas.pixels().data(), atlas.width(), atlas.height(),
                               atlas.version()};
    Renderer::DrawOverlay(vertices, list.indices, items, glyphs);
    return true;
}

}  // namespace

void AddUIOverlay() {
    // Once per run: the renderer keeps its overlays across contexts.
    static const int id = Renderer::AddOverlay(100, DrawUI);
    (void)id;
}

double SecondsSinceProcessStart() {
    return std::chrono::duration<double>(Clock::now() - kProcessStart).count();
}

bool TakeWindowOptions(std::vector<std::string>& args, WindowOptions& out, std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--size") {
            if (!value(v)) return false;
            if (!ParseSize(v, out.width, out.height)) {
                error = "--size needs WIDTHxHEIGHT, each 64..8192 (e.g. 540x960)";
                return false;
            }
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--tilt") {
            if (!value(v)) return false;
            if (v != "mouse" && v != "keys") {
                error = "--tilt needs mouse or keys";
                return false;
            }
            out.tiltFromMouse = v == "mouse";
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--after") {
            if (!value(v)) return false;
            if (!Numbers::ParseSeconds(v, out.screenshotAfter)) {
                error = "--after needs a number of seconds from 0 to 86400";
                return false;
            }
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    return true;
}

struct WindowHost::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
    bool quit = false;
    bool fullscreen = false;
    long frames = 0;
    double firstFrame = -1.0;
    double frameMs = 0.0;
    double presentMs = 0.0;

    int windowedW = 0, windowedH = 0;

    // Pacing of Run and PacedStep.
    bool vsync = false;
    long drawn = 0;
    bool pacing = false;
    Clock::time_point last, next;
    double delta = 0.0;
    double carry = 0.0;
    double presentedAt = -1.0;
    double shotClockStart = 0.0;  // the real clock at the first paced frame
    int exitCode = 0;
    bool PacedFrame();

    // Vsync only where it paces at the target rate: a 144 Hz display would otherwise run
    // the game at 144 frames a second, a 30 Hz one halve it.
    void ChooseVsync() {
        const int fps = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
        SDL_DisplayMode mode;
        const bool matches =
            SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 &&
            mode.refresh_rate > 0 && std::abs(mode.refresh_rate - fps) <= 1;
        vsync = matches && SDL_GL_SetSwapInterval(1) == 0;
        if (!vsync) SDL_GL_SetSwapInterval(0);
    }

    // Nothing to see: a hidden or minimised window is not drawn.
    bool Visible() const {
        return (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
    }

    // The engine frame, drawn when someone can see it (or a screenshot wants it).
    bool EngineFrame(double realDelta, bool mustDraw) {
        const bool draw = mustDraw || Visible();
        Renderer::SetAutoRender(draw);
        Engine::Get().Frame(realDelta);
        Renderer::SetAutoRender(true);
        return Present(draw);
    }

    // Shows the frame drawn, unless nothing was drawn or it is the picture shown already.
    bool Present(bool draw) {
        presentMs = 0;
        if (!draw) {
            Renderer::Invalidate();  // hidden: shown again, the window needs a picture
            return false;
        }
        if (Renderer::LastStats().unchanged) return false;
        ++drawn;
        const Clock::time_point t = Clock::now();
        SDL_GL_SwapWindow(window);
        presentMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        return true;
    }

    // Back from fullscreen the window takes its old size again: without a window manager
    // (Xvfb, kiosks) nobody else restores it.
    void SetFullscreen(bool on) {
        if (on == fullscreen) return;
        if (on) SDL_GetWindowSize(window, &windowedW, &windowedH);
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!on && windowedW > 0 && windowedH > 0) SDL_SetWindowSize(window, windowedW, windowedH);
        fullscreen = on;
        SyncScreen();
    }

    void SyncScreen() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (w > 0 && h > 0 && (w != Screen::width || h != Screen::height)) Screen::SetSize(w, h);
    }

    void HandleEvent(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullscreen(!fullscreen);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreen();
                // The window's picture may be gone: the next frame is drawn even if
                // nothing changed.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    Renderer::Invalidate();
                break;
            default:
                break;
        }
        SdlInput::HandleEvent(e);
    }
};

WindowHost::WindowHost(WindowOptions options) : impl_(new Impl) {
    impl_->options = std::move(options);
}

WindowHost::~WindowHost() {
    Close();
    delete impl_;
}

bool WindowHost::isOpen() const {
    return impl_->window != nullptr;
}

bool WindowHost::Open(std::string* error) {
    Impl& m = *impl_;
    if (m.window) return true;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Close();
        return false;
    };
    // GL objects belong to one context: drop those of an earlier offscreen drawing.
    Offscreen::Shutdown();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("no display (") + SDL_GetError() + ")");
    m.sdlStarted = true;
    // Without a display SDL falls back to drivers that show nothing; a window there would
    // run unseen. Only someone who asks for one by SDL_VIDEODRIVER gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0))
        return fail(std::string("no display (SDL found only its \"") + driver + "\" video driver)");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m.options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m.window = SDL_CreateWindow(Application::productName.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, m.options.width, m.options.height, flags);
    if (!m.window) return fail(std::string("cannot open a window (") + SDL_GetError() + ")");
    m.fullscreen = m.options.fullscreen;
    m.windowedW = m.options.width;
    m.windowedH = m.options.height;
    m.context = SDL_GL_CreateContext(m.window);
    if (!m.context) return fail(std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")");
    SDL_GL_MakeCurrent(m.window, m.context);
    m.ChooseVsync();
    std::string why;
    if (!Renderer::Initialize(&why)) return fail(why);
    Renderer::SetAutoRender(true);
    AddUIOverlay();

    m.SyncScreen();
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(m.window), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0)
        Screen::dpi = ddpi;
    SdlInput::Init();
    SdlInput::SetTiltFromMouse(m.options.tiltFromMouse);
    Log::Info("window " + std::to_string(Screen::width) + "x" + std::to_string(Screen::height) +
              " on " + Renderer::DeviceName());
    return true;
}

void WindowHost::Close() {
    Impl& m = *impl_;
    if (m.context) {
        SDL_GL_MakeCurrent(m.window, m.context);
        Offscreen::Shutdown();
        Renderer::Shutdown();
        SDL_GL_DeleteContext(m.context);
        m.context = nullptr;
    }
    if (m.window) {
        SdlInput::Shutdown();
        SDL_DestroyWindow(m.window);
        m.window = nullptr;
    }
    if (m.sdlStarted) {
        SDL_Quit();
        m.sdlStarted = false;
    }
}

bool WindowHost::Step(double realDelta) {
    Impl& m = *impl_;
    if (!m.window) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) m.HandleEvent(e);
    m.SyncScreen();
    Clock::time_point t0 = Clock::now();
    const bool draw = m.Visible();
    Renderer::SetAutoRender(draw);
    Engine::Get().Frame(realDelta);
    Renderer::SetAutoRender(true);
    Clock::time_point t1 = Clock::now();
    const bool presented = m.Present(draw);
    m.frameMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    if (presented) m.presentedAt = SecondsSinceProcessStart();
    ++m.frames;
    if (m.firstFrame < 0 && presented) m.firstFrame = m.presentedAt;
    if (Application::IsQuitRequested()) m.quit = true;
    return !m.quit;
}

void WindowHost::Finish() {
    Renderer::Finish();
}

// One frame of Run: events, the engine frame (drawing, a due screenshot), present, then a
// wait for the next frame's turn. False once the run should end.
bool WindowHost::Impl::PacedFrame() {
    if (!pacing) {
        pacing = true;
        last = next = Clock::now();
        delta = 0.0;
        shotClockStart = Time::realtimeSinceStartup;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    if (quit) return false;
    SyncScreen();
    const bool shooting = !options.screenshot.empty();
    // Counted from the first frame of the scene, not from the process start: a slow start
    // (a loaded machine, a debug build) must not take the picture before the scene got its
    // time, as headless screenshots do.
    const bool shootNow =
        shooting && Time::realtimeSinceStartup + delta - shotClockStart >= options.screenshotAfter;
    bool presented = true;
    if (shootNow) {
        // Read before presenting, while the frame is still in the back buffer.
        Renderer::Invalidate();
        Engine::Get().Frame(delta);
        SpritePtr pixels = Renderer::ReadPixels();
        std::string why;
        if (!Png::Write(options.screenshot, *pixels, &why)) {
            std::fprintf(stderr, "vexol: screenshot: %s\n", why.c_str());
            exitCode = 1;
            return false;
        }
        std::printf("screenshot %s (%dx%d) at %.2f s, frame %ld, first frame %.0f ms after start\n",
                    options.screenshot.c_str(), pixels->width, pixels->height,
                    Time::realtimeSinceStartup, frames + 1,
                    (firstFrame >= 0 ? firstFrame : SecondsSinceProcessStart()) * 1000.0);
        std::fflush(stdout);
        ++drawn;
        SDL_GL_SwapWindow(window);
        quit = true;
    } else {
        presented = EngineFrame(delta, false);
    }
    const double before = presentedAt;
    if (presented) presentedAt = SecondsSinceProcessStart();
    ++frames;
    if (firstFrame < 0 && presented) firstFrame = presentedAt;
    if (Application::IsQuitRequested()) quit = true;

    const int fps = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    Clock::time_point now = Clock::now();
    if (vsync && presented && before >= 0 && presentedAt - before >= 0.9 / fps) {
        // Presenting waited for the display: it sets the pace.
        next = now;
    } else {
        // Hold the target rate on a fixed grid of deadlines; one sleep to the deadline,
        // no busy waiting.
        next += period;
        if (next < now - period) next = now;  // fell behind: do not rush to catch up
        if (now < next) std::this_thread::sleep_until(next);
        now = Clock::now();
    }
    // Frame times on a grid of 0.1 ms, the rest carried into the next frame so no time is
    // lost: a replay keeps each frame's time, and on the grid it packs in about a byte.
    const double raw = std::chrono::duration<double>(now - last).count() + carry;
    delta = std::round(raw * 1e4) / 1e4;
    carry = raw - delta;
    last = now;
    return !quit;
}

int WindowHost::Run() {
    Impl& m = *impl_;
    if (!m.window) return 1;
    while (m.PacedFrame()) {
    }
    return m.exitCode;
}

bool WindowHost::PacedStep() {
    return impl_->window && impl_->PacedFrame();
}

double WindowHost::lastPresentedAt() const {
    return impl_->presentedAt;
}

void WindowHost::ToggleFullscreen() {
    if (impl_->window) impl_->SetFullscreen(!impl_->fullscreen);
}

bool WindowHost::isFullscreen() const {
    return impl_->fullscreen;
}
int WindowHost::drawableWidth() const {
    return Screen::width;
}
int WindowHost::drawableHeight() const {
    return Screen::height;
}
double WindowHost::firstFrameSeconds() const {
    return impl_->firstFrame;
}
long WindowHost::framesPresented() const {
    return impl_->frames;
}
long WindowHost::framesDrawn() const {
    return impl_->drawn;
}
bool WindowHost::vsync() const {
    return impl_->vsync;
}
double WindowHost::lastFrameMs() const {
    return impl_->frameMs;
}
double WindowHost::lastPresentMs() const {
    return impl_->presentMs;
}

void RegisterScreenshotCommand() {
    ScenarioRunner::AddCommand(
        "screenshot", 1, 2, "screenshot FILE [WxH]",
        [](const ScenarioRunner::Args& a, ScenarioContext& ctx) -> std::string {
            int w = Screen::width, h = Screen::height;
            if (a.size() > 1 && !ParseSize(a[1], w, h))
                return "size must be WIDTHxHEIGHT, e.g. 540x960";
            (void)ctx;
            const std::filesystem::path file = a[0];  // relative to the working folder
            Sprite picture;
            std::string why;
            AddUIOverlay();
            if (!Offscreen::Render(w, h, picture, &why)) return "cannot draw: " + why;
            if (!Png::Write(file, picture, &why)) return why;
            return "";
        });
}

void RegisterScreenCommand() {
    ScenarioRunner::AddCommand("screen", 1, 1, "screen WxH",
                               [](const ScenarioRunner::Args& a, ScenarioContext&) -> std::string {
                                   int w = 0, h = 0;
                                   if (!ParseSize(a[0], w, h))
                                       return "size must be WIDTHxHEIGHT, e.g. 1080x2340";
                                   Screen::SetSize(w, h);
                                   return "";
                               });
}

int RunHeadlessScreenshot(const WindowOptions& o) {
    HeadlessHost host;
    host.RunRealSeconds(o.screenshotAfter);
    Sprite picture;
    std::string why;
    int code = 0;
    AddUIOverlay();
    if (!Offscreen::Render(o.width, o.height, picture, &why)) {
        std::fprintf(stderr, "vexol: screenshot: %s\n", why.c_str());
        code = 1;
    } else if (!Png::Write(o.screenshot, picture, &why)) {
        std::fprintf(stderr, "vexol: screenshot: %s\n", why.c_str());
        code = 1;
    } else {
        std::printf("screenshot %s (%dx%d) after %.2f s headless (%ld frames)\n",
                    o.screenshot.c_str(), picture.width, picture.height, o.screenshotAfter,
                    host.framesRun());
    }
    Offscreen::Shutdown();
    return code;
}

}  // namespace vx
