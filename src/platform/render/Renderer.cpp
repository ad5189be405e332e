// The renderer's life and its frame: the passes of RenderContext.h run in order for every
// camera, then the overlays.
#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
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
    std::function<bool(int, int)> draw;
};

// How the first camera moves: frames in a row that left the still layer's view, and frames
// in a row that stayed where the frame before was.
struct CameraMotion {
    bool moving = false;
    int movedInRow = 0, heldInRow = 0;
    bool seen = false;
    CameraView last;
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
    StillLayer layer;
    CameraMotion motion;
    Material fallback;
    int64_t framesSinceSweep = 0;
};

// What outlives a context: settings and the overlay drawers.
struct Host {
    std::unique_ptr<Context> live;
    bool autoRender = false;
    int shadowRes = 2048;
    bool shadowResChosen = false;  // set by SetShadowResolution; else chosen for the device
    bool stillLayer = true;
    bool passTiming = false;
    Clock::time_point passStart;
    std::vector<Overlay> overlays;
    int nextOverlay = 1;
    std::vector<std::function<void()>> afterRender;
    RenderStats stats;
    // The last frame was empty (no camera, nothing over it) in this target at this size,
    // and nothing since has spoilt the picture.
    bool emptyShown = false;
    GLint emptyTarget = 0;
    int emptyWidth = 0, emptyHeight = 0;
};

Host& H() {
    static Host h;
    return h;
}

// With pass timing on, the part of the frame since the last mark is finished and its time
// added to the stats.
void Mark(RenderPass pass) {
    Host& host = H();
    if (!host.passTiming) return;
    glFinish();
    const Clock::time_point now = Clock::now();
    host.stats.passMs[static_cast<int>(pass)] +=
        std::chrono::duration<double, std::milli>(now - host.passStart).count();
    host.passStart = now;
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

template <class T>
void Hash(uint64_t& h, const T& value) {
    HashBytes(h, &value, sizeof value);
}

// Everything the still layer's picture depends on but the camera's place: a change to any
// of it draws it again.
uint64_t LayerSignature(const Camera& cam, const CameraView& cv, GLint target, int x, int y,
                        const FrameLight& light, bool shadowOn, const ShadowPass& shadow,
                        const std::vector<const MeshItem*>& steady) {
    uint64_t h = kHashStart;
    Hash(h, target);
    Hash(h, x);
    Hash(h, y);
    Hash(h, cv.mask);
    Hash(h, cam.clearFlags);
    Hash(h, cam.backgroundColor);
    Hash(h, light.present);
    Hash(h, light.toLight);
    Hash(h, light.color);
    Hash(h, light.shadowStrength);
    Hash(h, light.shadowBias);
    Hash(h, light.viewProj);
    Hash(h, shadowOn);
    if (shadowOn) Hash(h, shadow.stillSignature());
    Hash(h, RenderSettings::ambientSkyColor);
    Hash(h, RenderSettings::ambientGroundColor);
    Hash(h, RenderSettings::ambientIntensity);
    Hash(h, RenderSettings::rimColor);
    Hash(h, RenderSettings::rimStrength);
    Hash(h, RenderSettings::starFieldVersion);
    for (const MeshItem* m : steady) {
        const MeshRenderer& r = *m->renderer;
        Hash(h, &r);
        Hash(h, r.mesh.get());
        Hash(h, r.mesh->version());
        Hash(h, m->model);
        Hash(h, r.receiveShadows);
        const Material* mat = r.material.get();
        Hash(h, mat);
        if (mat) {
            Hash(h, mat->color);
            Hash(h, mat->emission);
            Hash(h, mat->smoothness);
            Hash(h, mat->metallic);
            Hash(h, mat->shading);
            Hash(h, mat->doubleSided);
            Hash(h, mat->texture.get());
            Hash(h, mat->textureScale);
            Hash(h, mat->textureOffset);
        }
    }
    return h == 0 ? 1 : h;
}

struct PixelRect {
    int x0, y0, x1, y1;
    int area() const { return (x1 - x0) * (y1 - y0); }
    PixelRect United(const PixelRect& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

// The pixels a set of world points covers in a w x h viewport; a point behind the camera
// makes the span the whole screen.
struct ScreenSpan {
    const CameraView& cv;
    int w, h;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool behind = false;

    void Add(const Vector3& p) {
        const Vector4 q = cv.viewProj * Vector4(p, 1.0f);
        if (q.w <= 1e-4f) {
            behind = true;
            return;
        }
        const float sx = (q.x / q.w * 0.5f + 0.5f) * static_cast<float>(w);
        const float sy = (q.y / q.w * 0.5f + 0.5f) * static_cast<float>(h);
        x0 = std::min(x0, sx);
        y0 = std::min(y0, sy);
        x1 = std::max(x1, sx);
        y1 = std::max(y1, sy);
    }
    // Grown by pad pixels each way, inside the viewport.
    PixelRect Rect(int pad) const {
        if (behind) return {0, 0, w, h};
        return {std::clamp(static_cast<int>(std::floor(x0)) - pad, 0, w),
                std::clamp(static_cast<int>(std::floor(y0)) - pad, 0, h),
                std::clamp(static_cast<int>(std::ceil(x1)) + pad, 0, w),
                std::clamp(static_cast<int>(std::ceil(y1)) + pad, 0, h)};
    }
};

// Where on screen (within the viewport w x h) the moving casters' shadows can fall on the
// still receivers: each caster's box swept along the light down to the lowest receiver.
std::vector<PixelRect> ShadowRects(const ShadowPass& shadow,
                                   const std::vector<const MeshItem*>& steady,
                                   const FrameLight& light, const CameraView& cv, int w, int h) {
    const std::vector<const MeshItem*>& casters = shadow.movingCasters();
    std::vector<PixelRect> rects;
    if (casters.empty()) return rects;
    float lowest = std::numeric_limits<float>::max();
    for (const MeshItem* m : steady)
        if (m->renderer->receiveShadows)
            lowest = std::min(lowest, m->renderer->mesh->bounds().Transformed(m->model).min.y);
    if (lowest == std::numeric_limits<float>::max()) return rects;
    const PixelRect all{0, 0, w, h};
    // A low sun throws shadows far: shade everything again.
    if (light.toLight.y < 0.1f) return {all};
    for (const MeshItem* m : casters) {
        Bounds b = m->renderer->mesh->bounds().Transformed(m->model);
        if (b.empty()) continue;
        // Where the still map says its shadow can land; else its box swept along the
        // light down to the lowest receiver.
        Vector3 reach[8];
        const ShadowPass::Reach known = shadow.ShadowReach(b, reach);
        if (known == ShadowPass::Reach::Nothing) continue;
        b.Expand(0.1f);  // the soft edge and the map's texels
        const float drop = known == ShadowPass::Reach::Box
                               ? 0.0f
                               : std::max(0.0f, b.max.y - lowest) / light.toLight.y;
        Vector3 corners[8];
        if (known == ShadowPass::Reach::Box)
            std::copy(reach, reach + 8, corners);
        else
            b.Corners(corners);
        ScreenSpan span{cv, w, h};
        for (const Vector3& c : corners) {
            span.Add(c);
            span.Add(c - light.toLight * drop);
        }
        if (span.behind) return {all};
        const PixelRect r = span.Rect(2);
        if (r.x0 < r.x1 && r.y0 < r.y1) rects.push_back(r);
    }
    // Join rectangles that overlap or would cost little more joined.
    constexpr size_t kMaxRects = 32;
    for (bool joined = true; joined && rects.size() > 1;) {
        joined = false;
        for (size_t i = 0; i < rects.size() && !joined; ++i)
            for (size_t j = i + 1; j < rects.size() && !joined; ++j) {
                const PixelRect u = rects[i].United(rects[j]);
                if (u.area() <= (rects[i].area() + rects[j].area()) * 5 / 4) {
                    rects[i] = u;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
    }
    while (rects.size() > kMaxRects) {
        size_t bi = 0, bj = 1;
        int best = std::numeric_limits<int>::max();
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const int growth =
                    rects[i].United(rects[j]).area() - rects[i].area() - rects[j].area();
                if (growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        rects[bi] = rects[bi].United(rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    return rects;
}

// The screen rectangle (within w x h) that a world box covers; all of it when part of the
// box lies behind the camera.
PixelRect ScreenRect(const Bounds& world, const CameraView& cv, int w, int h) {
    Vector3 corners[8];
    world.Corners(corners);
    ScreenSpan span{cv, w, h};
    for (const Vector3& c : corners) span.Add(c);
    return span.Rect(1);
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The still receivers shaded again inside each rectangle, now with the moving casters'
// shadows: same meshes, matrices and depth, so LEQUAL repaints only the still surfaces in
// front. Of a large mesh only the chunks that reach into a rectangle are drawn: a whole
// merged board costs a software rasteriser milliseconds of vertices and setup.
void RedrawUnderShadows(Context& c, RenderStats& stats, const std::vector<const MeshItem*>& steady,
                        const CameraView& cv, bool shadowOn, int x, int y, int w, int h,
                        const std::vector<PixelRect>& rects) {
    struct Piece {
        const MeshItem* item;
        GpuMesh* mesh;
        PixelRect screen;
        uint32_t first, count;
    };
    std::vector<Piece> pieces;
    for (const MeshItem* m : steady) {
        if (!m->renderer->receiveShadows) continue;
        GpuMesh* g = c.cache.MeshFor(m->renderer->mesh);
        if (!g) continue;
        if (g->chunks.empty()) {
            pieces.push_back(
                {m, g, ScreenRect(WorldBounds(*m), cv, w, h), 0, static_cast<uint32_t>(g->count)});
            continue;
        }
        for (const MeshChunk& chunk : g->chunks)
            pieces.push_back({m, g, ScreenRect(chunk.bounds.Transformed(m->model), cv, w, h),
                              chunk.firstIndex, chunk.indexCount});
    }
    glDepthFunc(GL_LEQUAL);
    for (const PixelRect& r : rects) {
        glScissor(x + r.x0, y + r.y0, r.x1 - r.x0, r.y1 - r.y0);
        stats.shadowRedrawPixels += r.area();
        for (size_t i = 0; i < pieces.size();) {
            const Piece& p = pieces[i];
            if (!Overlap(p.screen, r)) {
                ++i;
                continue;
            }
            // Neighbouring chunks of one mesh go in one draw.
            uint32_t end = p.first + p.count;
            size_t j = i + 1;
            for (; j < pieces.size() && pieces[j].item == p.item && pieces[j].first == end &&
                   Overlap(pieces[j].screen, r);
                 ++j)
                end += pieces[j].count;
            const MeshRenderer& mr = *p.item->renderer;
            const Material& mat = mr.material ? *mr.material : c.fallback;
            c.lit.Draw(stats, *p.mesh, p.item->model, mat, true, shadowOn,
                       c.cache.TextureFor(mat.texture),
                       Vector4(mat.textureScale, mat.textureOffset), Color::White(), false, false,
                       p.first, static_cast<int>(end - p.first));
            i = j;
        }
    }
    glDepthFunc(GL_LESS);
}

// How far on screen, in pixels, anything of the scene moves from camera a to camera b: the
// corners of the still meshes' box, and points far off towards the corners of the view.
float ScreenShift(const CameraView& a, const CameraView& b, const Bounds& scene, int w, int h) {
    std::vector<Vector3> points;
    if (!scene.empty()) {
        Vector3 corners[8];
        scene.Corners(corners);
        points.assign(corners, corners + 8);
    }
    const Matrix4 inv = glm::inverse(a.viewProj);
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            const Vector4 far = inv * Vector4(sx, sy, 1.0f, 1.0f);
            if (std::fabs(far.w) < 1e-12f) return 1e30f;
            const Vector3 dir = glm::normalize(Vector3(far) / far.w - a.position);
            points.push_back(a.position + dir * 1000.0f);
        }
    float worst = 0;
    for (const Vector3& p : points) {
        const Vector4 pa = a.viewProj * Vector4(p, 1.0f), pb = b.viewProj * Vector4(p, 1.0f);
        if (pa.w <= 1e-4f || pb.w <= 1e-4f) return 1e30f;
        const float dx = (pa.x / pa.w - pb.x / pb.w) * 0.5f * static_cast<float>(w);
        const float dy = (pa.y / pa.w - pb.y / pb.w) * 0.5f * static_cast<float>(h);
        worst = std::max({worst, std::fabs(dx), std::fabs(dy)});
    }
    return worst;
}

// The first camera of a frame, from its still layer: the layer is drawn again only when
// what it shows changed, then copied in; what moves is drawn over it. False when the
// layer cannot be used (the camera is then drawn whole).
bool DrawFromStillLayer(Context& c, RenderStats& stats, Camera& cam, const CameraView& now,
                        bool shadowOn, GLint target, int tx, int ty, int w, int h,
                        bool depthAfter) {
    StillLayer& layer = c.layer;
    if (!layer.usable()) return false;
    const std::vector<const MeshItem*> steady = c.opaque.Steady();
    const uint64_t signature =
        LayerSignature(cam, now, target, tx, ty, c.frame.light, shadowOn, c.shadow, steady);
    const bool skybox = cam.clearFlags == CameraClearFlags::Skybox;
    c.sky.Ensure();
    Bounds scene;
    for (const MeshItem* m : steady)
        scene.Encapsulate(m->renderer->mesh->bounds().Transformed(m->model));
    // A camera that settles (the level camera easing to the tilt) moves by ever smaller
    // steps: the frame keeps the layer's camera while the difference stays under a
    // quarter of a pixel, so the picture stands still instead of being drawn anew.
    constexpr float kSamePlacePixels = 0.25f;
    // A camera that keeps moving (a phone in the hand) would have the layer drawn again
    // every frame, and then copying it in and out and shading shadows again twice only add
    // to a whole frame: such frames are drawn whole until the camera has held still.
    constexpr int kMovingFrames = 3, kHeldFrames = 2;
    CameraMotion& motion = c.motion;
    const bool held = motion.seen && ScreenShift(motion.last, now, scene, w, h) < kSamePlacePixels;
    motion.last = now;
    motion.seen = true;
    motion.heldInRow = held ? motion.heldInRow + 1 : 0;
    if (motion.moving) {
        if (motion.heldInRow < kHeldFrames) return false;
        motion.moving = false;
    }
    const bool holds = layer.Holds(signature, w, h);
    const bool kept = holds && ScreenShift(layer.view(), now, scene, w, h) < kSamePlacePixels;
    motion.movedInRow = holds && !kept ? motion.movedInRow + 1 : 0;
    if (motion.movedInRow >= kMovingFrames) {
        motion.moving = true;
        motion.movedInRow = 0;
        return false;
    }
    const CameraView& cv = kept ? layer.view() : now;
    if (!kept) {
        if (!layer.Begin(w, h)) return false;
        glViewport(0, 0, w, h);
        glScissor(0, 0, w, h);
        glEnable(GL_SCISSOR_TEST);
        Clear(cam);
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        // The still casters' shadows only: the moving ones are drawn over the copy.
        c.lit.BeginCamera(cv, c.frame.light, shadowOn ? c.shadow.stillMap() : 0, c.sky.texture(),
                          c.shadow.resolution(), !c.software);
        c.opaque.Draw(c.lit, c.cache, c.fallback, shadowOn, stats, OpaquePass::Which::Steady);
        if (skybox) c.sky.DrawNebula(cv, stats);
        layer.Keep(signature, cv);
        ++stats.stillLayerRedrawn;
        Mark(RenderPass::LayerRedraw);
    } else {
        ++stats.stillLayerReused;
    }
    // Drawn in the layer's frame buffers (at 0, 0) when the driver copies images, else
    // straight into the target.
    const bool ownFrame = layer.BeginFrame();
    const int x = ownFrame ? 0 : tx, y = ownFrame ? 0 : ty;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    if (!ownFrame && !layer.CopyTo(static_cast<GLuint>(target), x, y)) return false;
    Mark(RenderPass::LayerCopy);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    const GLname shadowMap = shadowOn ? c.shadow.map() : 0;
    c.lit.BeginCamera(cv, c.frame.light, shadowMap, c.sky.texture(), c.shadow.resolution(),
                      !c.software);
    const std::vector<PixelRect> rects =
        shadowOn ? ShadowRects(c.shadow, steady, c.frame.light, cv, w, h)
                 : std::vector<PixelRect>();
    if (!rects.empty()) {
        RedrawUnderShadows(c, stats, steady, cv, shadowOn, x, y, w, h, rects);
        glScissor(x, y, w, h);
        Mark(RenderPass::ShadowRedraw);
    }
    c.opaque.Draw(c.lit, c.cache, c.fallback, shadowOn, stats, OpaquePass::Which::Moving);
    Mark(RenderPass::Opaque);
    if (skybox) c.sky.DrawStars(cv, stats);
    Mark(RenderPass::Sky);
    c.transparent.Draw(c.lit, c.cache, cv, shadowMap, c.sky.texture(), shadowOn, stats);
    Mark(RenderPass::Blended);
    glDisable(GL_SCISSOR_TEST);
    if (ownFrame) layer.EndFrame(static_cast<GLuint>(target), tx, ty, depthAfter);
    Mark(RenderPass::Present);
    return true;
}

void DrawCamera(Context& c, RenderStats& stats, Camera& cam, bool shadowOn, GLint target,
                bool mayKeepStill, bool depthAfter) {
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
    ++stats.cameras;

    const bool clearsAll = cam.clearFlags == CameraClearFlags::Skybox ||
                           cam.clearFlags == CameraClearFlags::SolidColor;
    if (mayKeepStill && clearsAll &&
        DrawFromStillLayer(c, stats, cam, cv, shadowOn, target, x, y, w, h, depthAfter))
        return;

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
    Mark(RenderPass::Opaque);
    if (cam.clearFlags == CameraClearFlags::Skybox) {
        c.sky.DrawNebula(cv, stats);
        c.sky.DrawStars(cv, stats);
    }
    Mark(RenderPass::Sky);
    c.transparent.Draw(c.lit, c.cache, cv, shadowMap, c.sky.texture(), shadowOn, stats);
    Mark(RenderPass::Blended);
    glDisable(GL_SCISSOR_TEST);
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
    c.layer.Release();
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

void Renderer::SetStillLayer(bool on) {
    H().stillLayer = on;
}

void Renderer::SetPassTiming(bool on) {
    H().passTiming = on;
}

const char* RenderPassName(RenderPass pass) {
    switch (pass) {
        case RenderPass::Shadow:
            return "shadow map";
        case RenderPass::LayerRedraw:
            return "still layer drawn again";
        case RenderPass::LayerCopy:
            return "still layer copied in";
        case RenderPass::ShadowRedraw:
            return "moving shadows on still surfaces";
        case RenderPass::Opaque:
            return "opaque meshes";
        case RenderPass::Sky:
            return "nebula and stars";
        case RenderPass::Blended:
            return "blended meshes, sprites, particles";
        case RenderPass::Present:
            return "frame copied out";
        case RenderPass::Overlay:
            return "UI";
        case RenderPass::Count:
            break;
    }
    return "?";
}

void Renderer::AfterNextRender(std::function<void()> fn) {
    H().afterRender.push_back(std::move(fn));
    Invalidate();
}

void Renderer::Invalidate() {
    H().emptyShown = false;
}

int Renderer::AddOverlay(int order, std::function<bool(int, int)> draw) {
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
    if (host.passTiming) {
        glFinish();
        host.passStart = Clock::now();
    }
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    bool shadowOn = c.shadow.Run(c.frame.meshes, c.frame.light, c.cache, stats);
    Mark(RenderPass::Shadow);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    // Nothing looks at the scene: plain space rather than stale pixels. When the target
    // already shows it, it is not cleared again, and if no overlay draws either the frame
    // costs nothing.
    const bool empty = c.frame.cameras.empty();
    const bool emptyShown = empty && host.emptyShown && host.emptyTarget == target &&
                            host.emptyWidth == Screen::width && host.emptyHeight == Screen::height;
    auto clearEmpty = [] {
        glViewport(0, 0, Screen::width, Screen::height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.01f, 0.012f, 0.035f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };
    if (empty && !emptyShown) clearEmpty();
    double prepBefore = stats.prepareMs;
    bool first = host.stillLayer;
    for (Camera* cam : c.frame.cameras) {
        // Cameras after the first may test against its depth.
        DrawCamera(c, stats, *cam, shadowOn, target, first, c.frame.cameras.size() > 1);
        first = false;
    }
    auto drawOverlays = [&] {
        bool drew = false;
        for (const Overlay& o : std::vector<Overlay>(host.overlays)) {
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
            glViewport(0, 0, Screen::width, Screen::height);
            drew = o.draw(Screen::width, Screen::height) || drew;
            ResetState();
        }
        return drew;
    };
    bool overlaid = drawOverlays();
    if (emptyShown && overlaid) {
        // Something appeared over a picture that was not cleared: draw it whole.
        clearEmpty();
        overlaid = drawOverlays();
    }
    Mark(RenderPass::Overlay);
    stats.unchanged = emptyShown && !overlaid;
    host.emptyShown = empty && !overlaid;
    host.emptyTarget = target;
    host.emptyWidth = Screen::width;
    host.emptyHeight = Screen::height;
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
