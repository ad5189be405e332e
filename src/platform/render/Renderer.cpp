#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ShaderSources.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Textures.h"

namespace vx {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct GpuVertex {
    float p[3];
    float n[3];
    float uv[2];
    uint8_t c[4];
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    uint64_t version = 0;
    std::weak_ptr<const Mesh> owner;
};

struct GpuTexture {
    GLuint id = 0;
    std::weak_ptr<const Sprite> owner;
};

struct LitUniforms {
    GLint model, normalMat, viewProj, lightViewProj, mode, time, tex, shadowMap, env, uv, color,
        emission, smoothness, metallic, camPos, lightDir, lightColor, ambSky, ambGround, rim,
        shadowOn, shadowStrength, shadowBias, shadowTexel, shadowSoft;
};

struct Overlay {
    int id;
    int order;
    std::function<void(int, int)> draw;
};

// What one frame draws, gathered from the loaded scenes.
struct MeshItem {
    MeshRenderer* renderer;
    Matrix4 model;
    uint32_t layerBit;
};
struct SpriteItem {
    SpriteRenderer* renderer;
    Matrix4 model;
    uint32_t layerBit;
};
struct ParticleItem {
    ParticleSystem* system;
    uint32_t layerBit;
};

struct State {
    bool initialized = false;
    bool autoRender = false;
    bool software = false;
    int hookId = 0;
    std::string device;

    GLuint lit = 0, depth = 0, particle = 0, sky = 0, star = 0, overlay = 0;
    GLint oScreen = -1, oSource = -1, oTex = -1, oShine = -1, oShineColor = -1;
    GLuint overlayVao = 0, overlayVbo = 0, overlayEbo = 0;
    GLuint coverageTex = 0;
    const void* coverageKey = nullptr;
    uint64_t coverageVersion = 0;
    int coverageW = 0, coverageH = 0;
    LitUniforms lu{};
    GLint depthModel = -1, depthLightViewProj = -1;
    GLint pViewProj = -1, pCamRight = -1, pCamUp = -1, pLook = -1;
    GLint skyInv = -1, skyTex = -1;
    GLint starViewProj = -1, starPixelScale = -1, starTime = -1, starTwinkle = -1;

    GLuint whiteTex = 0;
    // Shadow maps: what stands still is drawn once into the static map; each frame the
    // moving casters are drawn over a copy of it. shadowUsed is what the lit pass samples.
    GLuint staticFbo = 0, staticTex = 0, frameFbo = 0, frameTex = 0, shadowUsed = 0;
    uint64_t staticSignature = 0;
    int64_t frameNumber = 0;
    struct CasterTrack {
        Matrix4 model;
        int64_t lastSeen;
        int64_t stableSince;
    };
    std::unordered_map<const MeshRenderer*, CasterTrack> casters;
    int shadowRes = 2048;
    bool shadowResChosen = false;  // set by SetShadowResolution; else chosen for the device
    int shadowAllocated = 0;
    GLuint skyTexture = 0;
    int skyVersion = -1;
    GLuint emptyVao = 0;
    GLuint starVao = 0, starVbo = 0;
    int starCount = 0;
    GLuint particleVao = 0, cornerVbo = 0, instanceVbo = 0;
    size_t instanceCapacity = 0;

    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Sprite*, GpuTexture> textures;
    MeshPtr quad;
    MaterialPtr defaultMaterial;

    std::vector<std::function<void()>> afterRender;
    std::vector<Overlay> overlays;
    int nextOverlay = 1;
    RenderStats stats;
    int64_t framesSinceSweep = 0;

    // Per-frame scratch, kept to avoid allocations.
    std::vector<MeshItem> meshItems;
    std::vector<SpriteItem> spriteItems;
    std::vector<ParticleItem> particleItems;
    std::vector<Camera*> cameras;
    std::vector<GpuVertex> vertexScratch;
    std::vector<float> instanceScratch;
};

State& S() {
    static State s;
    return s;
}

Vector3 Linear(const Color& c) {
    return Vector3(std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f));
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

// ------------------------------------------------------------------ programs

GLuint Compile(GLenum type, const char* src, std::string* error) {
    GLuint sh = glCreateShader(type);
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        if (error) *error = std::string("shader does not compile: ") + log;
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

GLuint Link(const char* vs, const char* fs, std::string* error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("program does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// ------------------------------------------------------------------ resources

// Units 0-2 hold a draw's texture, the shadow map and the sky; new textures are made on
// a unit of their own so making one mid-frame disturbs none of them.
constexpr GLenum kScratchUnit = GL_TEXTURE3;

GLuint MakeTexture(int w, int h, const uint8_t* rgba, bool repeat, bool mipmaps) {
    GLuint id = 0;
    glGenTextures(1, &id);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glActiveTexture(static_cast<GLenum>(unit));
    return id;
}

GLuint TextureFor(const SpritePtr& sprite) {
    State& s = S();
    if (!sprite || sprite->width <= 0 || sprite->height <= 0 ||
        sprite->pixels.size() < static_cast<size_t>(sprite->width) * sprite->height * 4)
        return s.whiteTex;
    GpuTexture& t = s.textures[sprite.get()];
    if (t.id && !t.owner.expired()) return t.id;
    if (t.id) glDeleteTextures(1, &t.id);
    // Powers of two repeat (surface textures); other sizes are pictures and clamp.
    bool pot =
        (sprite->width & (sprite->width - 1)) == 0 && (sprite->height & (sprite->height - 1)) == 0;
    t.id = MakeTexture(sprite->width, sprite->height, sprite->pixels.data(), pot, true);
    t.owner = sprite;
    return t.id;
}

GpuMesh* MeshFor(const MeshPtr& mesh) {
    State& s = S();
    if (!mesh || mesh->indices.empty() || mesh->vertices.empty()) return nullptr;
    GpuMesh& g = s.meshes[mesh.get()];
    if (g.vao && !g.owner.expired() && g.version == mesh->version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        const GLsizei stride = sizeof(GpuVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(32));
    }
    const Mesh& m = *mesh;
    auto& v = s.vertexScratch;
    v.resize(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3& p = m.vertices[i];
        Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3(0, 1, 0);
        Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2(0);
        Color c = i < m.colors.size() ? m.colors[i] : Color::White();
        v[i] = GpuVertex{{p.x, p.y, p.z},
                         {n.x, n.y, n.z},
                         {uv.x, uv.y},
                         {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(GpuVertex)), v.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4),
                 m.indices.data(), GL_STATIC_DRAW);
    g.count = static_cast<GLsizei>(m.indices.size());
    g.version = m.version();
    g.owner = mesh;
    return &g;
}

// Frees GL objects of meshes and sprites that no longer exist.
void Sweep() {
    State& s = S();
    for (auto it = s.meshes.begin(); it != s.meshes.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = s.meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = s.textures.begin(); it != s.textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = s.textures.erase(it);
        } else {
            ++it;
        }
    }
}

void MakeShadowTarget(GLuint& tex, GLuint& fbo, int res, bool soft) {
    if (!tex) glGenTextures(1, &tex);
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    const GLint filter = soft ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!fbo) glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

void EnsureShadowMap() {
    State& s = S();
    if (s.shadowRes <= 0 || s.shadowAllocated == s.shadowRes) return;
    // Filtered comparisons are dear on a software rasteriser, and there a map texel is
    // about a screen pixel anyway: one plain comparison there, four filtered elsewhere.
    MakeShadowTarget(s.staticTex, s.staticFbo, s.shadowRes, !s.software);
    MakeShadowTarget(s.frameTex, s.frameFbo, s.shadowRes, !s.software);
    s.shadowAllocated = s.shadowRes;
    s.staticSignature = 0;
}

// FNV-1a over raw bytes, for telling whether the still part of the shadow map changed.
void HashBytes(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

// A tiny generator of our own, so drawing never disturbs the game's random numbers.
struct Lcg {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

void EnsureSky() {
    State& s = S();
    if (s.skyVersion == RenderSettings::starFieldVersion && s.skyTexture) return;
    const StarFieldSettings& st = RenderSettings::starField;
    SpritePtr neb = Textures::Nebula(512, 256, st);
    if (s.skyTexture) glDeleteTextures(1, &s.skyTexture);
    s.skyTexture = MakeTexture(neb->width, neb->height, neb->pixels.data(), false, true);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, s.skyTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glActiveTexture(static_cast<GLenum>(unit));

    // Stars: uniform over the sphere; most faint, a few bright, white to blue or warm.
    Lcg rng{st.seed * 747796405u + 1u};
    std::vector<float> data;
    const int n = std::max(0, st.starCount);
    data.reserve(static_cast<size_t>(n) * 10);
    for (int i = 0; i < n; ++i) {
        float z = rng.Next() * 2 - 1, a = rng.Next() * 2 * Mathf::PI;
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        float mag = rng.Next();
        float brightness = 0.25f + 0.95f * std::pow(mag, 6.0f) + 0.2f * rng.Next();
        float size = 1.2f + 3.2f * std::pow(mag, 8.0f) + rng.Next() * 0.8f;
        float temp = rng.Next();
        Vector3 tint = temp < 0.25f  ? Vector3(1.0f, 0.85f, 0.7f)
                       : temp < 0.6f ? Vector3(0.8f, 0.88f, 1.0f)
                                     : Vector3(1.0f, 1.0f, 1.0f);
        data.insert(data.end(),
                    {r * std::cos(a), z, r * std::sin(a), size, brightness, rng.Next() * 6.283f,
                     0.8f + rng.Next() * 2.5f, tint.x, tint.y, tint.z});
    }
    if (!s.starVao) {
        glGenVertexArrays(1, &s.starVao);
        glGenBuffers(1, &s.starVbo);
    }
    glBindVertexArray(s.starVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.starVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * 4), data.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 10 * 4;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
    s.starCount = n;
    s.skyVersion = RenderSettings::starFieldVersion;
}

// ------------------------------------------------------------------ frame

struct FrameLight {
    bool present = false;
    Vector3 toLight{0.35f, 0.85f, -0.4f};
    Vector3 color{0};
    float shadowStrength = 0;
    float shadowBias = 0.0015f;
    bool shadows = false;
    Matrix4 viewProj{1.0f};
};

void Gather(FrameLight& light) {
    State& s = S();
    s.meshItems.clear();
    s.spriteItems.clear();
    s.particleItems.clear();
    s.cameras.clear();
    Light* mainLight = nullptr;
    SceneObject::ForEachLoaded(false, [&](const SceneObject& o) {
        const uint32_t bit = 1u << (static_cast<uint32_t>(o.layer) & 31u);
        for (const auto& c : o.components()) {
            Component* comp = c.get();
            if (!comp->enabled() || comp->IsDestroying()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
                if (mr->mesh) s.meshItems.push_back({mr, o.transform()->localToWorldMatrix(), bit});
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) {
                s.spriteItems.push_back({sr, o.transform()->localToWorldMatrix(), bit});
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
                if (!ps->particles().empty() && !o.rectTransform())
                    s.particleItems.push_back({ps, bit});
            } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
                s.cameras.push_back(cam);
            } else if (auto* l = dynamic_cast<Light*>(comp)) {
                if (!mainLight) mainLight = l;
            }
        }
        return true;
    });
    std::stable_sort(s.cameras.begin(), s.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (mainLight) {
        light.present = true;
        light.toLight = -mainLight->direction();
        light.color = Linear(mainLight->color) * mainLight->intensity;
        light.shadows = mainLight->shadows != LightShadows::None;
        light.shadowStrength = Mathf::Clamp01(mainLight->shadowStrength);
        light.shadowBias = mainLight->shadowBias;
        // The light's frame: its rotation, placed at the origin; the ortho box is fitted below.
        const Quaternion rot = mainLight->transform()->rotation();
        light.viewProj = glm::inverse(glm::mat4_cast(rot));
    }
}

bool IsOpaqueLit(const MeshItem& m) {
    const Material* mat = m.renderer->material.get();
    return !mat || (!mat->blended() && mat->shading == Shading::Lit);
}

bool IsShadowCaster(const MeshItem& m) {
    return m.renderer->castShadows && IsOpaqueLit(m);
}

void DrawCasterDepth(const MeshItem& m) {
    State& s = S();
    GpuMesh* g = MeshFor(m.renderer->mesh);
    if (!g) return;
    glUniformMatrix4fv(s.depthModel, 1, GL_FALSE, &m.model[0][0]);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    ++s.stats.drawCalls;
}

// Fits an orthographic box around the receivers in the light's frame and draws the
// casters' depth into the shadow map. A caster that has not moved for a few frames
// counts as still: still casters are drawn only when one of them (or the light) changes.
bool ShadowPass(FrameLight& light) {
    State& s = S();
    if (!light.present || !light.shadows || s.shadowRes <= 0) return false;

    // Which opaque objects stand still.
    constexpr int64_t kStillFrames = 3;
    const int64_t frame = ++s.frameNumber;
    std::vector<const MeshItem*> still, moving;
    Bounds stillReceivers, allReceivers;
    for (const MeshItem& m : s.meshItems) {
        if (!IsOpaqueLit(m)) continue;
        auto [it, added] =
            s.casters.try_emplace(m.renderer, State::CasterTrack{m.model, frame, frame});
        State::CasterTrack& t = it->second;
        if (!added && t.model != m.model) {
            t.model = m.model;
            t.stableSince = frame;
        }
        t.lastSeen = frame;
        const bool isStill = !added && frame - t.stableSince >= kStillFrames;
        if (m.renderer->receiveShadows) {
            Bounds b = m.renderer->mesh->bounds().Transformed(m.model);
            allReceivers.Encapsulate(b);
            if (isStill) stillReceivers.Encapsulate(b);
        }
        if (IsShadowCaster(m)) (isStill ? still : moving).push_back(&m);
    }
    for (auto it = s.casters.begin(); it != s.casters.end();)
        it = it->second.lastSeen == frame ? std::next(it) : s.casters.erase(it);

    // The map covers what stands still (the board), not a rolling ball, so it stays put;
    // its box is snapped to whole units so small changes do not move its texels.
    const Bounds& receivers = stillReceivers.empty() ? allReceivers : stillReceivers;
    if (receivers.empty()) return false;
    const Matrix4 view = light.viewProj;
    Bounds ls = receivers.Transformed(view);
    ls.Expand(0.25f);
    ls.min = glm::floor(ls.min);
    ls.max = glm::ceil(ls.max);
    const Matrix4 proj =
        glm::orthoLH_NO(ls.min.x, ls.max.x, ls.min.y, ls.max.y, ls.min.z - 30.0f, ls.max.z + 1.0f);
    light.viewProj = proj * view;

    uint64_t signature = 1469598103934665603ull;
    HashBytes(signature, &light.viewProj[0][0], sizeof(Matrix4));
    for (const MeshItem* m : still) {
        const void* ids[2] = {m->renderer, m->renderer->mesh.get()};
        HashBytes(signature, ids, sizeof ids);
        uint64_t version = m->renderer->mesh->version();
        HashBytes(signature, &version, sizeof version);
        HashBytes(signature, &m->model[0][0], sizeof(Matrix4));
    }

    EnsureShadowMap();
    glViewport(0, 0, s.shadowRes, s.shadowRes);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(s.depth);
    glUniformMatrix4fv(s.depthLightViewProj, 1, GL_FALSE, &light.viewProj[0][0]);
    if (signature != s.staticSignature) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.staticFbo);
        glClear(GL_DEPTH_BUFFER_BIT);
        for (const MeshItem* m : still) DrawCasterDepth(*m);
        s.staticSignature = signature;
    }
    s.shadowUsed = s.staticTex;
    if (!moving.empty()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.staticFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.frameFbo);
        glBlitFramebuffer(0, 0, s.shadowRes, s.shadowRes, 0, 0, s.shadowRes, s.shadowRes,
                          GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, s.frameFbo);
        for (const MeshItem* m : moving) DrawCasterDepth(*m);
        s.shadowUsed = s.frameTex;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
}

void SetBlend(bool blended, bool additive) {
    if (!blended) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        return;
    }
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
}

void DrawMeshWith(GpuMesh& g, const Matrix4& model, const Material& mat, bool receiveShadows,
                  bool shadowOn, GLuint texture, const Vector4& uv, const Color& tint,
                  bool forceUnlit, bool forceDoubleSided) {
    State& s = S();
    const LitUniforms& u = s.lu;
    glUniformMatrix4fv(u.model, 1, GL_FALSE, &model[0][0]);
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, &nm[0][0]);
    Color c = mat.color;
    glUniform4f(u.color, c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
    glUniform3f(u.emission, mat.emission.r, mat.emission.g, mat.emission.b);
    glUniform1f(u.smoothness, Mathf::Clamp01(mat.smoothness));
    glUniform1f(u.metallic, Mathf::Clamp01(mat.metallic));
    glUniform4f(u.uv, uv.x, uv.y, uv.z, uv.w);
    int mode = forceUnlit || mat.shading == Shading::Unlit ? 1
               : mat.shading == Shading::Water             ? 2
                                                           : 0;
    glUniform1i(u.mode, mode);
    glUniform1f(u.shadowOn, shadowOn && receiveShadows ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (mat.doubleSided || forceDoubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    ++s.stats.drawCalls;
    s.stats.triangles += g.count / 3;
}

void DrawMeshItem(const MeshItem& m, bool shadowOn) {
    State& s = S();
    GpuMesh* g = MeshFor(m.renderer->mesh);
    if (!g) return;
    const Material& mat = m.renderer->material ? *m.renderer->material : *s.defaultMaterial;
    Vector4 uv(mat.textureScale, mat.textureOffset);
    DrawMeshWith(*g, m.model, mat, m.renderer->receiveShadows, shadowOn, TextureFor(mat.texture),
                 uv, Color::White(), false, false);
}

void DrawSpriteItem(const SpriteItem& it) {
    State& s = S();
    SpriteRenderer& sr = *it.renderer;
    GpuMesh* g = MeshFor(s.quad);
    if (!g) return;
    Matrix4 model = it.model * glm::scale(Matrix4(1.0f), Vector3(sr.size.x, sr.size.y, 1.0f));
    Vector4 uv(sr.flipX ? -1.0f : 1.0f, sr.flipY ? -1.0f : 1.0f, sr.flipX ? 1.0f : 0.0f,
               sr.flipY ? 1.0f : 0.0f);
    SetBlend(true, sr.additive);
    static const Material unlit = [] {
        Material m;
        m.shading = Shading::Unlit;
        return m;
    }();
    DrawMeshWith(*g, model, unlit, false, false, TextureFor(sr.sprite), uv, sr.color, true, true);
}

void DrawParticles(const ParticleItem& it, const Matrix4& viewProj, const Vector3& right,
                   const Vector3& up) {
    State& s = S();
    const ParticleSystem& ps = *it.system;
    const auto& parts = ps.particles();
    auto& d = s.instanceScratch;
    d.clear();
    for (const auto& p : parts) {
        Color c = ps.ColorAt(p);
        d.insert(d.end(), {p.position.x, p.position.y, p.position.z, std::max(0.0f, p.size) * 0.5f,
                           c.r, c.g, c.b, c.a});
    }
    const size_t bytes = d.size() * 4;
    glUseProgram(s.particle);
    glUniformMatrix4fv(s.pViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3f(s.pCamRight, right.x, right.y, right.z);
    glUniform3f(s.pCamUp, up.x, up.y, up.z);
    glUniform1i(s.pLook, static_cast<int>(ps.look));
    glBindVertexArray(s.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    if (bytes > s.instanceCapacity) {
        s.instanceCapacity = std::max(bytes, s.instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.instanceCapacity), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), d.data());
    SetBlend(true, ps.additive);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(parts.size()));
    ++s.stats.drawCalls;
    s.stats.particles += static_cast<int>(parts.size());
}

void DrawSky(const Camera& cam, const Matrix4& proj, const Matrix4& view, float pixelScale) {
    State& s = S();
    EnsureSky();
    Matrix4 rot = proj * Matrix4(glm::mat3(view));
    Matrix4 inv = glm::inverse(rot);
    (void)cam;
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(s.sky);
    glUniformMatrix4fv(s.skyInv, 1, GL_FALSE, &inv[0][0]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.skyTexture);
    glUniform1i(s.skyTex, 0);
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++s.stats.drawCalls;
    if (s.starCount > 0) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        glEnable(GL_PROGRAM_POINT_SIZE);
        glUseProgram(s.star);
        glUniformMatrix4fv(s.starViewProj, 1, GL_FALSE, &rot[0][0]);
        glUniform1f(s.starPixelScale, pixelScale);
        glUniform1f(s.starTime, static_cast<float>(std::fmod(Time::unscaledTime, 1000.0)));
        glUniform1f(s.starTwinkle, Mathf::Clamp01(RenderSettings::starField.twinkle));
        glBindVertexArray(s.starVao);
        glDrawArrays(GL_POINTS, 0, s.starCount);
        ++s.stats.drawCalls;
    }
    glDepthFunc(GL_LESS);
}

void DrawCamera(Camera& cam, const FrameLight& light, bool shadowOn, GLint targetFbo) {
    State& s = S();
    auto tPrep = Clock::now();
    Rect r = cam.pixelRect();
    const int x = Mathf::RoundToInt(r.x), y = Mathf::RoundToInt(r.y);
    const int w = std::max(1, Mathf::RoundToInt(r.width)),
              h = std::max(1, Mathf::RoundToInt(r.height));
    const Matrix4 view = cam.worldToCameraMatrix();
    const Matrix4 proj = cam.projectionMatrix();
    const Matrix4 viewProj = proj * view;
    const Vector3 camPos = cam.transform()->position();
    const Quaternion camRot = cam.transform()->rotation();
    const uint32_t mask = cam.cullingMask;

    // Opaque first, grouped by material and mesh; blended later from far to near.
    std::vector<const MeshItem*> opaque;
    struct Blended {
        float distance;
        int kind;  // 0 mesh, 1 sprite, 2 particles
        const void* item;
        int order;
    };
    std::vector<Blended> blended;
    for (const MeshItem& m : s.meshItems) {
        if (!(m.layerBit & mask)) continue;
        const Material* mat = m.renderer->material.get();
        if (mat && mat->blended()) {
            Vector3 c = Vector3(m.model * Vector4(m.renderer->mesh->bounds().center(), 1.0f));
            blended.push_back({glm::length(c - camPos), 0, &m, 0});
        } else {
            opaque.push_back(&m);
        }
    }
    for (const SpriteItem& sp : s.spriteItems)
        if (sp.layerBit & mask)
            blended.push_back(
                {glm::length(Vector3(sp.model[3]) - camPos), 1, &sp, sp.renderer->sortingOrder});
    for (const ParticleItem& p : s.particleItems)
        if (p.layerBit & mask)
            blended.push_back({glm::length(p.system->transform()->position() - camPos), 2, &p, 0});
    // Near to far: hidden pixels (the board's base under its tiles) then fail the depth test
    // before they are shaded, which a software rasteriser feels most.
    std::vector<std::pair<float, const MeshItem*>> byDistance;
    byDistance.reserve(opaque.size());
    for (const MeshItem* m : opaque) {
        Vector3 c = Vector3(m->model * Vector4(m->renderer->mesh->bounds().center(), 1.0f));
        byDistance.push_back({glm::length(c - camPos), m});
    }
    std::sort(byDistance.begin(), byDistance.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < byDistance.size(); ++i) opaque[i] = byDistance[i].second;
    std::stable_sort(blended.begin(), blended.end(), [](const Blended& a, const Blended& b) {
        if (std::fabs(a.distance - b.distance) > 0.05f) return a.distance > b.distance;
        return a.order < b.order;
    });
    s.stats.prepareMs += MsSince(tPrep);

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(targetFbo));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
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
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    glUseProgram(s.lit);
    const LitUniforms& u = s.lu;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, &light.viewProj[0][0]);
    glUniform3f(u.camPos, camPos.x, camPos.y, camPos.z);
    glUniform3f(u.lightDir, light.toLight.x, light.toLight.y, light.toLight.z);
    glUniform3f(u.lightColor, light.color.x, light.color.y, light.color.z);
    Vector3 sky = Linear(RenderSettings::ambientSkyColor) * RenderSettings::ambientIntensity;
    Vector3 ground = Linear(RenderSettings::ambientGroundColor) * RenderSettings::ambientIntensity;
    Vector3 rim = Linear(RenderSettings::rimColor) * RenderSettings::rimStrength;
    glUniform3f(u.ambSky, sky.x, sky.y, sky.z);
    glUniform3f(u.ambGround, ground.x, ground.y, ground.z);
    glUniform3f(u.rim, rim.x, rim.y, rim.z);
    glUniform1f(u.time, static_cast<float>(std::fmod(Time::unscaledTime, 1000.0)));
    glUniform1f(u.shadowStrength, light.shadowStrength);
    glUniform1f(u.shadowBias, light.shadowBias);
    glUniform1f(u.shadowTexel, s.shadowRes > 0 ? 1.0f / static_cast<float>(s.shadowRes) : 0.0f);
    glUniform1f(u.shadowSoft, s.software ? 0.0f : 1.0f);
    glUniform1i(u.tex, 0);
    glUniform1i(u.shadowMap, 1);
    glUniform1i(u.env, 2);
    EnsureSky();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowOn ? s.shadowUsed : 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, s.skyTexture);
    glUseProgram(s.lit);

    SetBlend(false, false);
    for (const MeshItem* m : opaque) DrawMeshItem(*m, shadowOn);

    if (cam.clearFlags == CameraClearFlags::Skybox)
        DrawSky(cam, proj, view, static_cast<float>(h) / 960.0f);

    const Vector3 right = camRot * Vector3(1, 0, 0);
    const Vector3 up = camRot * Vector3(0, 1, 0);
    bool litBound = false;
    for (const Blended& b : blended) {
        if (b.kind == 2) {
            DrawParticles(*static_cast<const ParticleItem*>(b.item), viewProj, right, up);
            litBound = false;
            continue;
        }
        if (!litBound) {
            glUseProgram(s.lit);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowOn ? s.shadowUsed : 0);
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, s.skyTexture);
            litBound = true;
        }
        if (b.kind == 0) {
            const MeshItem& m = *static_cast<const MeshItem*>(b.item);
            SetBlend(true, m.renderer->material->additive);
            DrawMeshItem(m, shadowOn);
        } else {
            DrawSpriteItem(*static_cast<const SpriteItem*>(b.item));
        }
    }
    SetBlend(false, false);
    glDisable(GL_SCISSOR_TEST);
    ++s.stats.cameras;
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

}  // namespace

bool Renderer::Initialize(std::string* error) {
    State& s = S();
    if (s.initialized) return true;
    if (epoxy_gl_version() < 33) {
        if (error)
            *error = "OpenGL 3.3 is needed, the context offers " +
                     std::to_string(epoxy_gl_version() / 10) + "." +
                     std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    s.device = std::string(renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?");
    s.software = s.device.find("llvmpipe") != std::string::npos ||
                 s.device.find("softpipe") != std::string::npos;
    // A software rasteriser pays for every shadow-map pixel on the CPU.
    if (!s.shadowResChosen) s.shadowRes = s.software ? 1024 : 2048;

    s.lit = Link(shaders::kLitVertex, shaders::kLitFragment, error);
    if (!s.lit) return false;
    s.depth = Link(shaders::kDepthVertex, shaders::kDepthFragment, error);
    s.particle = Link(shaders::kParticleVertex, shaders::kParticleFragment, error);
    s.sky = Link(shaders::kSkyVertex, shaders::kSkyFragment, error);
    s.star = Link(shaders::kStarVertex, shaders::kStarFragment, error);
    s.overlay = Link(shaders::kOverlayVertex, shaders::kOverlayFragment, error);
    if (!s.depth || !s.particle || !s.sky || !s.star || !s.overlay) return false;
    s.oScreen = glGetUniformLocation(s.overlay, "uScreen");
    s.oSource = glGetUniformLocation(s.overlay, "uSource");
    s.oTex = glGetUniformLocation(s.overlay, "uTex");
    s.oShine = glGetUniformLocation(s.overlay, "uShine");
    s.oShineColor = glGetUniformLocation(s.overlay, "uShineColor");
    glGenVertexArrays(1, &s.overlayVao);
    glGenBuffers(1, &s.overlayVbo);
    glGenBuffers(1, &s.overlayEbo);
    glBindVertexArray(s.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.overlayEbo);
    {
        const GLsizei stride = sizeof(OverlayVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, local)));
    }
    glBindVertexArray(0);

    auto L = [&](const char* n) { return glGetUniformLocation(s.lit, n); };
    s.lu = LitUniforms{L("uModel"),      L("uNormalMat"),
                       L("uViewProj"),   L("uLightViewProj"),
                       L("uMode"),       L("uTime"),
                       L("uTex"),        L("uShadowMap"),
                       L("uEnv"),        L("uUV"),
                       L("uColor"),      L("uEmission"),
                       L("uSmoothness"), L("uMetallic"),
                       L("uCamPos"),     L("uLightDir"),
                       L("uLightColor"), L("uAmbSky"),
                       L("uAmbGround"),  L("uRim"),
                       L("uShadowOn"),   L("uShadowStrength"),
                       L("uShadowBias"), L("uShadowTexel"),
                       L("uShadowSoft")};
    s.depthModel = glGetUniformLocation(s.depth, "uModel");
    s.depthLightViewProj = glGetUniformLocation(s.depth, "uLightViewProj");
    s.pViewProj = glGetUniformLocation(s.particle, "uViewProj");
    s.pCamRight = glGetUniformLocation(s.particle, "uCamRight");
    s.pCamUp = glGetUniformLocation(s.particle, "uCamUp");
    s.pLook = glGetUniformLocation(s.particle, "uLook");
    s.skyInv = glGetUniformLocation(s.sky, "uInvViewProjRot");
    s.skyTex = glGetUniformLocation(s.sky, "uSky");
    s.starViewProj = glGetUniformLocation(s.star, "uViewProjRot");
    s.starPixelScale = glGetUniformLocation(s.star, "uPixelScale");
    s.starTime = glGetUniformLocation(s.star, "uTime");
    s.starTwinkle = glGetUniformLocation(s.star, "uTwinkle");

    const uint8_t white[4] = {255, 255, 255, 255};
    s.whiteTex = MakeTexture(1, 1, white, true, false);
    glGenVertexArrays(1, &s.emptyVao);

    glGenVertexArrays(1, &s.particleVao);
    glGenBuffers(1, &s.cornerVbo);
    glGenBuffers(1, &s.instanceVbo);
    glBindVertexArray(s.particleVao);
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, s.cornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    s.instanceCapacity = 4096 * 32;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.instanceCapacity), nullptr,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);

    s.quad = Meshes::Quad(1.0f, 1.0f);
    s.defaultMaterial = std::make_shared<Material>();
    s.defaultMaterial->color = Color(0.8f, 0.8f, 0.8f, 1.0f);
    s.skyVersion = -1;
    s.shadowAllocated = 0;
    s.initialized = true;
    s.hookId = Engine::Get().AddHook(Phase::Render, 0, [] {
        if (S().autoRender) Renderer::RenderFrame();
    });
    return true;
}

void Renderer::Shutdown() {
    State& s = S();
    if (!s.initialized) return;
    Engine::Get().RemoveHook(s.hookId);
    for (auto& [k, g] : s.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    for (auto& [k, t] : s.textures) glDeleteTextures(1, &t.id);
    GLuint programs[] = {s.lit, s.depth, s.particle, s.sky, s.star, s.overlay};
    for (GLuint p : programs) glDeleteProgram(p);
    GLuint textures[] = {s.whiteTex, s.staticTex, s.frameTex, s.skyTexture, s.coverageTex};
    glDeleteTextures(5, textures);
    GLuint fbos[] = {s.staticFbo, s.frameFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint vaos[] = {s.emptyVao, s.starVao, s.particleVao, s.overlayVao};
    glDeleteVertexArrays(4, vaos);
    GLuint buffers[] = {s.starVbo, s.cornerVbo, s.instanceVbo, s.overlayVbo, s.overlayEbo};
    glDeleteBuffers(5, buffers);
    int res = s.shadowRes;
    bool chosen = s.shadowResChosen;
    auto overlays = std::move(s.overlays);
    int nextOverlay = s.nextOverlay;
    s = State();
    s.shadowRes = res;
    s.shadowResChosen = chosen;
    s.overlays = std::move(overlays);
    s.nextOverlay = nextOverlay;
}

bool Renderer::IsInitialized() {
    return S().initialized;
}
std::string Renderer::DeviceName() {
    return S().device;
}
bool Renderer::IsSoftware() {
    return S().software;
}
void Renderer::SetAutoRender(bool on) {
    S().autoRender = on;
}
bool Renderer::IsAutoRendering() {
    return S().initialized && S().autoRender;
}
const RenderStats& Renderer::LastStats() {
    return S().stats;
}

void Renderer::SetShadowResolution(int pixels) {
    S().shadowRes = std::max(0, pixels);
    S().shadowResChosen = true;
}

void Renderer::AfterNextRender(std::function<void()> fn) {
    S().afterRender.push_back(std::move(fn));
}

int Renderer::AddOverlay(int order, std::function<void(int, int)> draw) {
    State& s = S();
    int id = s.nextOverlay++;
    s.overlays.push_back({id, order, std::move(draw)});
    std::stable_sort(s.overlays.begin(), s.overlays.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void Renderer::RemoveOverlay(int id) {
    auto& o = S().overlays;
    o.erase(std::remove_if(o.begin(), o.end(), [id](const Overlay& x) { return x.id == id; }),
            o.end());
}

void Renderer::RenderFrame() {
    State& s = S();
    if (!s.initialized) return;
    s.stats = RenderStats{};
    auto t0 = Clock::now();
    FrameLight light;
    Gather(light);
    s.stats.prepareMs += MsSince(t0);

    auto t1 = Clock::now();
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    bool shadowOn = ShadowPass(light);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    if (s.cameras.empty()) {
        // Nothing looks at the scene: show plain space rather than stale pixels.
        glViewport(0, 0, Screen::width, Screen::height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.01f, 0.012f, 0.035f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    double prepBefore = s.stats.prepareMs;
    for (Camera* cam : s.cameras) DrawCamera(*cam, light, shadowOn, target);
    for (const Overlay& o : std::vector<Overlay>(s.overlays)) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, Screen::width, Screen::height);
        o.draw(Screen::width, Screen::height);
        ResetState();
    }
    ResetState();
    s.stats.submitMs = MsSince(t1) - (s.stats.prepareMs - prepBefore);

    auto after = std::move(s.afterRender);
    s.afterRender.clear();
    for (auto& fn : after) fn();
    if (++s.framesSinceSweep >= 600) {
        s.framesSinceSweep = 0;
        Sweep();
    }
}

void Renderer::DrawOverlay(const std::vector<OverlayVertex>& vertices,
                           const std::vector<uint32_t>& indices,
                           const std::vector<OverlayItem>& items, const CoverageImage& coverage) {
    State& s = S();
    if (!s.initialized || items.empty() || vertices.empty() || indices.empty()) return;
    // The coverage picture (glyphs) as a one-channel texture, uploaded when it changed.
    if (coverage.pixels && coverage.width > 0 && coverage.height > 0 &&
        (coverage.key != s.coverageKey || coverage.version != s.coverageVersion ||
         !s.coverageTex)) {
        GLint unit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        glActiveTexture(kScratchUnit);
        if (!s.coverageTex) glGenTextures(1, &s.coverageTex);
        glBindTexture(GL_TEXTURE_2D, s.coverageTex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (coverage.width != s.coverageW || coverage.height != s.coverageH)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, coverage.width, coverage.height, 0, GL_RED,
                         GL_UNSIGNED_BYTE, coverage.pixels);
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, coverage.width, coverage.height, GL_RED,
                            GL_UNSIGNED_BYTE, coverage.pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glActiveTexture(static_cast<GLenum>(unit));
        s.coverageKey = coverage.key;
        s.coverageVersion = coverage.version;
        s.coverageW = coverage.width;
        s.coverageH = coverage.height;
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(s.overlay);
    glUniform2f(s.oScreen, static_cast<float>(std::max(1, Screen::width)),
                static_cast<float>(std::max(1, Screen::height)));
    glUniform1i(s.oTex, 0);
    glBindVertexArray(s.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(OverlayVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.overlayEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    bool scissor = false;
    for (const OverlayItem& it : items) {
        if (it.indexCount == 0 ||
            static_cast<size_t>(it.firstIndex) + it.indexCount > indices.size())
            continue;
        GLuint tex = s.whiteTex;
        int source = 0;
        if (it.source == OverlaySource::Sprite && it.sprite) {
            tex = TextureFor(it.sprite);
            source = 1;
        } else if (it.source == OverlaySource::Coverage && s.coverageTex) {
            tex = s.coverageTex;
            source = 2;
        }
        glBindTexture(GL_TEXTURE_2D, tex);
        glUniform1i(s.oSource, source);
        const OverlayShine& sh = it.shine;
        glUniform4f(s.oShine, sh.active ? 1.0f : 0.0f, sh.location, std::max(sh.width, 1e-4f),
                    std::tan(sh.angle * Mathf::Deg2Rad));
        glUniform4f(s.oShineColor, sh.color.r, sh.color.g, sh.color.b, sh.color.a);
        if (it.clipped) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(Mathf::FloorToInt(it.clip.x), Mathf::FloorToInt(it.clip.y),
                      std::max(0, Mathf::CeilToInt(it.clip.width)),
                      std::max(0, Mathf::CeilToInt(it.clip.height)));
            scissor = true;
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(it.firstIndex) * 4));
        ++s.stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void Renderer::Finish() {
    if (S().initialized) glFinish();
}

SpritePtr Renderer::ReadPixels() {
    auto out = std::make_shared<Sprite>();
    out->name = "Screen";
    if (!S().initialized) return out;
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
