/*
 * Draws the loaded scenes once into a framebuffer object of up to 8192 pixels a side and hands the
 * pixels back as a sprite. Render uses the current GL context if the renderer is already set up;
 * otherwise it opens a hidden window once and reuses it. One static Target keeps the window,
 * context and framebuffer between calls, so storage is made anew only when the size changes.
 * Shutdown releases a context opened here, after which Render can open another.
 */
#include "platform/render/Offscreen.h"

#include <cstdlib>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/core/Application.h"
#include "platform/render/Renderer.h"

namespace vx::Offscreen {
namespace {

struct Target {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool ownsVideo = false;
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

Target& T() {
    static Target t;
    return t;
}

// Returns false so that callers can report and leave in one statement; a null error drops the
// text.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool OpenContext(std::string* error) {
    Target& t = T();
    // Video is started only if it was not running yet, and ownsVideo remembers that so Shutdown
    // stops only what was started here.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Outside a Wayland session SDL's Wayland probe prints a warning about
        // XDG_RUNTIME_DIR on every run; ask only for the drivers that can work here.
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Fail(error, std::string("no display to draw with (") + SDL_GetError() +
                                   "); run under an X server, e.g. xvfb-run");
        t.ownsVideo = true;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    t.window = SDL_CreateWindow("Vexol", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!t.window) return Fail(error, std::string("cannot open a GL window: ") + SDL_GetError());
    t.context = SDL_GL_CreateContext(t.window);
    if (!t.context) {
        // The message is taken before SDL_DestroyWindow, which may replace SDL's error text. With
        // window and context null again, the next Render makes a fresh attempt.
        std::string why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(t.window);
        t.window = nullptr;
        return Fail(error, why);
    }
    SDL_GL_MakeCurrent(t.window, t.context);
    return Renderer::Initialize(error);
}

void EnsureFramebuffer(int w, int h) {
    Target& t = T();
    if (t.fbo && t.width == w && t.height == h) return;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenRenderbuffers(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    // The names are generated once; another size only gives the same renderbuffers new storage.
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              t.depth);
    t.width = w;
    t.height = h;
}

}  // namespace

bool Render(int width, int height, Sprite& out, std::string* error) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return Fail(error, "bad picture size");
    Target& t = T();
    // A window host's context is current and set up; otherwise use (or open) our own.
    bool haveContext = Renderer::IsInitialized() && SDL_GL_GetCurrentContext() != nullptr;
    if (!haveContext) {
        if (!t.context && !OpenContext(error)) return false;
        SDL_GL_MakeCurrent(t.window, t.context);
        // The renderer may have been shut down while the hidden context stayed open, so it is
        // checked apart from the context.
        if (!Renderer::IsInitialized() && !Renderer::Initialize(error)) return false;
    }
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    EnsureFramebuffer(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        return Fail(error, "offscreen framebuffer incomplete");
    }
    // Screen is global state, so its size and safe area are saved here and put back field by field
    // once the pixels are read.
    const int oldW = Screen::width, oldH = Screen::height;
    const Rect oldSafe = Screen::safeArea;
    Screen::SetSize(width, height);
    Renderer::RenderFrame();
    SpritePtr pixels = Renderer::ReadPixels();
    Screen::width = oldW;
    Screen::height = oldH;
    Screen::safeArea = oldSafe;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    out = *pixels;
    return true;
}

void Shutdown() {
    Target& t = T();
    if (!t.context) return;
    // GL deletes act on the current context, so ours is made current first. The objects and the
    // renderer go next, then the context, then its window.
    SDL_GL_MakeCurrent(t.window, t.context);
    if (t.fbo) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    Renderer::Shutdown();
    SDL_GL_DeleteContext(t.context);
    SDL_DestroyWindow(t.window);
    if (t.ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Clearing the Target makes a second Shutdown return at once and lets a later Render start
    // over.
    t = Target();
}

}  // namespace vx::Offscreen
