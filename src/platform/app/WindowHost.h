#pragma once
// Runs the frame loop in a desktop window: SDL2 for the window, events and the OpenGL 3.3
// core context, the renderer drawing in the engine's render phase. Each frame pumps the
// events (input goes to SdlInput; close, resize and F11 are handled here), runs
// Engine::Frame with the real time that passed, presents, and sleeps to hold the target
// rate (Application::targetFrameRate, 60 when unset). Where the driver offers vsync and the
// display refreshes at the target rate, presenting waits for the display and the host
// sleeps only when the driver did not wait; elsewhere vsync stays off and the host sleeps
// to a fixed grid of deadlines. While the window is hidden or minimised the game runs on
// but nothing is drawn or presented.
//
// The window is portrait, 540x960 unless --size says otherwise, resizable and high-DPI
// aware: Screen::width/height follow the drawable size in pixels.
//
//   --size WxH             window size in screen points
//   --fullscreen           start fullscreen (F11 toggles)
//   --tilt mouse|keys      mouse position as the accelerometer, or the keys (default)
//   --screenshot FILE      save a PNG of the screen ...
//   --after SECONDS        ... once the scene has run this much real time (default 0), then quit
//
// --screenshot works with --headless too: the run goes headless for SECONDS of simulated
// time, then the scene is drawn offscreen at --size (see Offscreen.h for what that needs).
//
// A window needs a display: when SDL finds none (only its offscreen or dummy drivers), Open
// fails and says so, unless SDL_VIDEODRIVER asked for such a driver.
#include <string>
#include <vector>

namespace vx {

struct WindowOptions {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool tiltFromMouse = false;
    std::string screenshot;
    double screenshotAfter = 0.0;
};

// Takes the window options out of args, leaving the others in order. False with why on a
// bad value.
bool TakeWindowOptions(std::vector<std::string>& args, WindowOptions& out, std::string& error);

class WindowHost {
public:
    explicit WindowHost(WindowOptions options);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // SDL, the window, the GL context, the renderer and the input source. False with why
    // (no display, no OpenGL 3.3).
    bool Open(std::string* error);
    void Close();
    bool isOpen() const;

    // Frames until the window closes, the game quits or the screenshot is saved. The exit
    // code: 0, or 1 when the screenshot could not be saved.
    int Run();

    // One frame of Run with the given real time: events, engine frame, present. False once
    // the window was closed or the game asked to quit. Benchmarks drive frames with this.
    bool Step(double realDelta);
    // One frame exactly as Run makes it: real time, the frame-rate cap, screenshots. False
    // once the run should end. Benchmarks measure the paced game with this.
    bool PacedStep();
    // When the last frame was presented, in seconds since the process started.
    double lastPresentedAt() const;
    // Waits until the GPU (or llvmpipe) finished drawing, for honest frame timings.
    void Finish();

    void ToggleFullscreen();
    bool isFullscreen() const;
    int drawableWidth() const;
    int drawableHeight() const;
    // Seconds from the start of the process to the end of the first presented frame
    // (negative before it).
    double firstFrameSeconds() const;
    long framesPresented() const;
    // Frames drawn and shown in the window (none while it is hidden or minimised, nor
    // while an empty scene stays as it was shown).
    long framesDrawn() const;
    // Presenting waits for the display's refresh.
    bool vsync() const;
    // Milliseconds of the last frame in Engine::Frame (game, engine and drawing calls) and
    // in presenting it.
    double lastFrameMs() const;
    double lastPresentMs() const;

private:
    struct Impl;
    Impl* impl_;
};

// Seconds since the process started (before main).
double SecondsSinceProcessStart();

// Draws the UI's canvases over every frame the renderer draws (once per run; the window
// host and the offscreen screenshots call it).
void AddUIOverlay();

// Adds the scenario command "screenshot FILE [WxH]": draws the scene as it stands into a
// PNG (offscreen, at the given size or the screen's size).
void RegisterScreenshotCommand();
// The scenario command `screen WxH`: the screen size the game lays out for from then on, so a
// headless run can play on a tall phone or a tablet shape.
void RegisterScreenCommand();

// The headless --screenshot run: RunRealSeconds(after) frames, then an offscreen drawing at
// the options' size. Returns the exit code.
int RunHeadlessScreenshot(const WindowOptions& options);

}  // namespace vx
