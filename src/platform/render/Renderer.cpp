// The renderer's life and its frame: the passes of RenderContext.h run in order for every
// camera, then the overlays.
#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"

namespace vx {
namespace {

using namespace render;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Overlay {
    int id;
    int order;
    std::function<void(int, int)> draw;
};

// What lives with a GL context: programs, caches and the passes.
struct Context {
    std::string device;
    bool software = false;
    int hookId = 0;
    GpuCache cache;
    LitProgram lit;
    ShadowPass shadow;
    SkyPass sky;
    OpaquePass opaque;
    TransparentPass transparent;
    OverlayPass overlay;
    FrameItems frame;
    Material fallback;
    int64_t framesSinceSweep = 0;
};

// What outlives a context: settings and the overlay drawers.
struct Host {
    std::unique_ptr<Context> live;
    bool autoRender = false;
    int shadowRes = 2048;
    bool shadowResChosen = false;  // set by SetShadowResolution; else chosen for the device
    std::vector<Overlay> overlays;
    int nextOverlay = 1;
    std::vector<std::function<void()>> afterRender;
    RenderStats stats;
};

Host& H() {
    static Host h;
    return h;
}

void ResetState() {
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
}

void Clear(const Camera& cam) {
    glDepthMask(GL_TRUE);
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::SolidColor: {
            Color c = cam.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

void DrawCamera(Context& c, RenderStats& stats, Camera& cam, bool shadowOn, GLint target) {
    auto tPrep = Clock::now();
    Rect r = cam.pixelRect();
    const int x = Mathf::RoundToInt(r.x), y = Mathf::RoundToInt(r.y);
    const int w = std::max(1, Mathf::RoundToInt(r.width)),
              h = std::max(1, Mathf::RoundToInt(r.height));
    CameraView cv;
    cv.view = cam.worldToCameraMatrix();
    cv.proj = cam.projectionMatrix();
    cv.viewProj = cv.proj * cv.view;
    cv.position = cam.transform()->position();
    const Quaternion rot = cam.transform()->rotation();
    cv.right = rot * Vector3(1, 0, 0);
    cv.up = rot * Vector3(0, 1, 0);
    cv.mask = cam.cullingMask;
    cv.pixelHeight = h;
    c.opaque.Collect(c.frame, cv);
    c.transparent.Collect(c.frame, cv);
    stats.prepareMs += MsSince(tPrep);

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    Clear(cam);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    c.sky.Ensure();
    const GLname shadowMap = shadowOn ? c.shadow.map() : 0;
    c.lit.BeginCamera(cv, c.frame.light, shadowMap, c.sky.texture(), c.shadow.resolution(),
                      !c.software);
    c.opaque.Draw(c.lit, c.cache, c.fallback, shadowOn, stats);
    if (cam.clearFlags == CameraClearFlags::Skybox) c.sky.Draw(cv, stats);
    c.transparent.Draw(c.lit, c.cache, cv, shadowMap, c.sky.texture(), shadowOn, stats);
    glDisable(GL_SCISSOR_TEST);
    ++stats.cameras;
}

}  // namespace

bool Renderer::Initialize(std::string* error) {
    Host& host = H();
    if (host.live) return true;
    if (epoxy_gl_version() < 33) {
        if (error)
            *error = "OpenGL 3.3 is needed, the context offers " +
                     std::to_string(epoxy_gl_version() / 10) + "." +
                     std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    auto c = std::make_unique<Context>();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    c->device = std::string(renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?");
    c->software = c->device.find("llvmpipe") != std::string::npos ||
                  c->device.find("softpipe") != std::string::npos;
    // A software rasteriser pays for every shadow-map pixel on the CPU.
    if (!host.shadowResChosen) host.shadowRes = c->software ? 1024 : 2048;
    c->shadow.SetResolution(host.shadowRes);
    c->shadow.SetSoft(!c->software);

    c->cache.Initialize();
    if (!c->lit.Initialize(c->cache.white(), error) || !c->shadow.Initialize(error) ||
        !c->transparent.Initialize(error) || !c->sky.Initialize(error) ||
        !c->overlay.Initialize(error)) {
        c->lit.Release();
        c->shadow.Release();
        c->transparent.Release();
        c->sky.Release();
        c->overlay.Release();
        c->cache.Release();
        return false;
    }
    c->fallback.color = Color(0.8f, 0.8f, 0.8f, 1.0f);
    c->hookId = Engine::Get().AddHook(Phase::Render, 0, [] {
        if (H().autoRender) Renderer::RenderFrame();
    });
    host.live = std::move(c);
    return true;
}

void Renderer::Shutdown() {
    Host& host = H();
    if (!host.live) return;
    Context& c = *host.live;
    Engine::Get().RemoveHook(c.hookId);
    c.cache.Release();
    c.lit.Release();
    c.shadow.Release();
    c.sky.Release();
    c.transparent.Release();
    c.overlay.Release();
    host.live.reset();
    host.autoRender = false;
    host.afterRender.clear();
    host.stats = RenderStats{};
}

bool Renderer::IsInitialized() {
    return H().live != nullptr;
}
std::string Renderer::DeviceName() {
    return H().live ? H().live->device : std::string();
}
bool Renderer::IsSoftware() {
    return H().live && H().live->software;
}
void Renderer::SetAutoRender(bool on) {
    H().autoRender = on;
}
bool Renderer::IsAutoRendering() {
    return H().live && H().autoRender;
}
const RenderStats& Renderer::LastStats() {
    return H().stats;
}

void Renderer::SetShadowResolution(int pixels) {
    Host& host = H();
    host.shadowRes = std::max(0, pixels);
    host.shadowResChosen = true;
    if (host.live) host.live->shadow.SetResolution(host.shadowRes);
}

void Renderer::AfterNextRender(std::function<void()> fn) {
    H().afterRender.push_back(std::move(fn));
}

int Renderer::AddOverlay(int order, std::function<void(int, int)> draw) {
    Host& host = H();
    int id = host.nextOverlay++;
    host.overlays.push_back({id, order, std::move(draw)});
    std::stable_sort(host.overlays.begin(), host.overlays.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void Renderer::RemoveOverlay(int id) {
    auto& o = H().overlays;
    o.erase(std::remove_if(o.begin(), o.end(), [id](const Overlay& x) { return x.id == id; }),
            o.end());
}

void Renderer::RenderFrame() {
    Host& host = H();
    if (!host.live) return;
    Context& c = *host.live;
    RenderStats& stats = host.stats;
    stats = RenderStats{};
    auto t0 = Clock::now();
    c.frame.Gather();
    stats.prepareMs += MsSince(t0);

    auto t1 = Clock::now();
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    bool shadowOn = c.shadow.Run(c.frame.meshes, c.frame.light, c.cache, stats);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    if (c.frame.cameras.empty()) {
        // Nothing looks at the scene: show plain space rather than stale pixels.
        glViewport(0, 0, Screen::width, Screen::height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.01f, 0.012f, 0.035f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    double prepBefore = stats.prepareMs;
    for (Camera* cam : c.frame.cameras) DrawCamera(c, stats, *cam, shadowOn, target);
    for (const Overlay& o : std::vector<Overlay>(host.overlays)) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, Screen::width, Screen::height);
        o.draw(Screen::width, Screen::height);
        ResetState();
    }
    ResetState();
    stats.submitMs = MsSince(t1) - (stats.prepareMs - prepBefore);

    auto after = std::move(host.afterRender);
    host.afterRender.clear();
    for (auto& fn : after) fn();
    if (++c.framesSinceSweep >= 600) {
        c.framesSinceSweep = 0;
        c.cache.Sweep();
    }
}

void Renderer::DrawOverlay(const std::vector<OverlayVertex>& vertices,
                           const std::vector<uint32_t>& indices,
                           const std::vector<OverlayItem>& items, const CoverageImage& coverage) {
    Host& host = H();
    if (!host.live) return;
    host.live->overlay.Draw(host.live->cache, vertices, indices, items, coverage, host.stats);
}

void Renderer::Finish() {
    if (H().live) glFinish();
}

SpritePtr Renderer::ReadPixels() {
    auto out = std::make_shared<Sprite>();
    out->name = "Screen";
    if (!H().live) return out;
    const int w = std::max(1, Screen::width), h = std::max(1, Screen::height);
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    out->width = w;
    out->height = h;
    out->pixels.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&out->pixels[static_cast<size_t>(y) * row],
                    &raw[static_cast<size_t>(h - 1 - y) * row], row);
    for (size_t i = 3; i < out->pixels.size(); i += 4) out->pixels[i] = 255;
    return out;
}

}  // namespace vx
