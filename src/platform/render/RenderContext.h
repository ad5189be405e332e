#pragma once
// The renderer's own state and passes. Private to the render module: only its .cpp files
// include this. GL names are plain unsigned/int here so no GL header leaks out of .cpp files.
//
// A frame (Renderer::RenderFrame):
//   FrameItems   what the registered components give to draw this frame (Renderables.h);
//   ShadowPass   the sun's depth map over the shadow casters;
//   per camera:  clear, OpaquePass (near to far), SkyPass (star field behind them),
//                TransparentPass (blended meshes, sprites, particles, far to near);
//                the first camera takes what stands still from its StillLayer and draws
//                only what moves (and the shadows of what moves) over it;
//   OverlayPass  the UI's 2D items over everything.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace vx {

class Camera;
class MeshRenderer;
class SpriteRenderer;
class ParticleSystem;

namespace render {

using GLname = unsigned int;
using GLloc = int;

// Texture units: 0 a draw's texture, 1 the shadow map, 2 the sky; new textures are made
// on unit 3 so making one mid-frame disturbs none of the others.
constexpr int kScratchUnit = 3;

// ------------------------------------------------------------------ GPU objects

GLname CompileProgram(const char* vertex, const char* fragment, std::string* error);
GLname MakeTexture(int w, int h, const uint8_t* rgba, bool repeat, bool mipmaps);

// A part of a large mesh: the triangles whose centres lie in one cell of a grid over the
// mesh's footprint, and the box they fill (the mesh's own space).
struct MeshChunk {
    Bounds bounds;
    uint32_t firstIndex = 0, indexCount = 0;
};

struct GpuMesh {
    GLname vao = 0, vbo = 0, ebo = 0;
    int count = 0;  // indices of the whole mesh, from the start of ebo
    uint64_t version = 0;
    std::weak_ptr<const Mesh> owner;
    // Large meshes (merged boards) also hold their triangles again, grouped by chunk,
    // after the whole mesh's indices: a small area of the screen is drawn again from the
    // chunks that reach into it instead of from the whole mesh.
    std::vector<MeshChunk> chunks;
};
// Groups a mesh's triangles by cells of about cellSize across its two widest axes;
// indices receives them chunk after chunk, starting at firstIndex.
std::vector<MeshChunk> ChunkMesh(const Mesh& mesh, float cellSize, uint32_t firstIndex,
                                 std::vector<uint32_t>& indices);

// Meshes and sprites uploaded once and again when they change; freed when their owner is.
class GpuCache {
public:
    void Initialize();
    void Release();
    GpuMesh* MeshFor(const MeshPtr& mesh);
    GLname TextureFor(const SpritePtr& sprite);
    GLname white() const { return white_; }
    // Frees the GL objects of meshes and sprites that no longer exist.
    void Sweep();

private:
    struct GpuTexture {
        GLname id = 0;
        std::weak_ptr<const Sprite> owner;
    };
    struct GpuVertex {
        float p[3];
        float n[3];
        float uv[2];
        uint8_t c[4];
    };
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Sprite*, GpuTexture> textures_;
    std::vector<GpuVertex> scratch_;
    std::vector<uint32_t> chunkIndices_;
    GLname white_ = 0;
};

// ------------------------------------------------------------------ frame data

struct FrameLight {
    bool present = false;
    Vector3 toLight{0.35f, 0.85f, -0.4f};
    Vector3 color{0};
    float shadowStrength = 0;
    float shadowBias = 0.0015f;
    bool shadows = false;
    Matrix4 viewProj{1.0f};
};

struct MeshItem {
    MeshRenderer* renderer;
    Matrix4 model;
    uint32_t layerBit;
    // Unchanged (place, mesh, material) for the last few frames: drawn into the still
    // layer and the still part of the shadow map.
    bool still = false;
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

// What one frame draws, taken from the registered components.
struct FrameItems {
    std::vector<MeshItem> meshes;
    std::vector<SpriteItem> sprites;
    std::vector<ParticleItem> particles;
    std::vector<Camera*> cameras;  // in drawing order
    FrameLight light;
    void Gather();

private:
    // A renderer counts as still once it showed the same place, mesh and material for
    // kStillFrames frames in a row.
    struct Track {
        Matrix4 model;
        const Mesh* mesh;
        uint64_t meshVersion;
        const Material* material;
        int64_t lastSeen;
        int64_t stableSince;
    };
    void MarkStill();
    std::unordered_map<const MeshRenderer*, Track> tracks_;
    int64_t frame_ = 0;
};

bool IsOpaqueLit(const MeshItem& m);
// Still and drawn the same from frame to frame (water moves with time).
bool IsSteady(const MeshItem& m);
// Whether any of a world box can be inside the view (it is not wholly beyond one side).
bool InView(const Bounds& world, const Matrix4& viewProj);
// A mesh item's box in the world, a little larger than the mesh for the water's swell.
Bounds WorldBounds(const MeshItem& m);

// What a camera sees this frame, handed to its passes.
struct CameraView {
    Matrix4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
    Vector3 position{0};
    Vector3 right{1, 0, 0}, up{0, 1, 0};
    uint32_t mask = 0xFFFFFFFFu;
    int pixelHeight = 1;
};

// ------------------------------------------------------------------ programs

// The lit program every mesh and sprite is drawn with, in variants: each kind of surface
// (unlit, water, textured, shadowed, reflecting the sky) gets a program compiled for it
// alone the first time it is drawn, and kept.
class LitProgram {
public:
    // Compiles the plain lit variant to check the driver takes the program.
    bool Initialize(GLname whiteTexture, std::string* error);
    void Release();
    // Per camera: matrices, the light, ambient, and the shadow map and sky on their units.
    void BeginCamera(const CameraView& view, const FrameLight& light, GLname shadowMap,
                     GLname skyTexture, int shadowRes, bool softShadows);
    // After another program: binds the shadow map and sky again.
    void Rebind(GLname shadowMap, GLname skyTexture);
    void Draw(RenderStats& stats, GpuMesh& g, const Matrix4& model, const Material& mat,
              bool receiveShadows, bool shadowOn, GLname texture, const Vector4& uv,
              const Color& tint, bool forceUnlit, bool forceDoubleSided, uint32_t firstIndex = 0,
              int indexCount = -1);
    int variantCount() const { return static_cast<int>(variants_.size()); }

private:
    enum Feature : unsigned {
        kUnlit = 1,
        kWater = 2,
        kTextured = 4,
        kShadows = 8,
        kSoftShadows = 16,
        kSkyEnv = 32,
    };
    struct Variant {
        unsigned features = 0;
        GLname program = 0;
        uint64_t cameraSerial = 0;
        GLloc model, normalMat, viewProj, lightViewProj, time, uv, color, emission, smoothness,
            metallic, shininess, camPos, lightDir, lightColor, ambSky, ambGround, rim,
            shadowStrength, shadowBias, shadowTexel;
    };
    Variant* Use(unsigned features);
    bool Compile(unsigned features, Variant& out, std::string* error);
    void UploadCamera(Variant& v);

    std::vector<Variant> variants_;
    Variant* current_ = nullptr;
    GLname white_ = 0;
    bool soft_ = false;
    uint64_t cameraSerial_ = 0;
    CameraView camera_;
    FrameLight light_;
    int shadowRes_ = 0;
};

void SetBlend(bool blended, bool additive);
// An sRGB colour in linear light.
Vector3 LinearColor(const Color& c);

// ------------------------------------------------------------------ passes

// The sun's shadow map: what stands still is drawn once into a static map; each frame the
// moving casters are drawn over a copy of it.
class ShadowPass {
public:
    bool Initialize(std::string* error);
    void Release();
    // Fits the light's box and draws the casters; false when no shadow map is used.
    bool Run(const std::vector<MeshItem>& meshes, FrameLight& light, GpuCache& cache,
             RenderStats& stats);
    GLname map() const { return used_; }
    // The map of the still casters alone, and the casters drawn over it this frame.
    GLname stillMap() const { return staticTex_; }
    uint64_t stillSignature() const { return staticSignature_; }
    const std::vector<const MeshItem*>& movingCasters() const { return moving_; }
    // Where a caster inside `world` can throw its shadow on the still scene: the box in
    // the light's frame over the caster, from its near side down to the deepest still
    // surface behind it, as eight corners in the world.
    enum class Reach { Unknown, Nothing, Box };
    Reach ShadowReach(const Bounds& world, Vector3 corners[8]) const;
    int resolution() const { return res_; }
    void SetResolution(int pixels) { res_ = pixels; }
    void SetSoft(bool soft) { soft_ = soft; }

private:
    void EnsureTargets();
    void ReadStillDepth(const Matrix4& viewProj);
    void DrawCaster(const MeshItem& m, GpuCache& cache, RenderStats& stats);

    GLname depth_ = 0;
    GLloc model_ = -1, lightViewProj_ = -1;
    GLname staticFbo_ = 0, staticTex_ = 0, frameFbo_ = 0, frameTex_ = 0, used_ = 0;
    uint64_t staticSignature_ = 0;
    std::vector<const MeshItem*> still_, moving_, stillReceivers_;
    // The still surfaces (casting or receiving) seen from the light, read back in cells of
    // kCell texels: each cell's deepest (clip z), or kNone where the light meets nothing
    // still.
    static constexpr int kCell = 8;
    static constexpr float kNone = -2.0f;
    int cells_ = 0;
    std::vector<float> deepest_;
    Matrix4 stillViewProj_{1.0f};
    // The frame map holds the static map everywhere but in dirty_ (texel rectangles x0, y0,
    // x1, y1), where last frame's moving casters were drawn; only those are copied back.
    bool frameValid_ = false;
    std::vector<std::array<int, 4>> dirty_;
    int res_ = 2048;
    int allocated_ = 0;
    bool soft_ = true;
};

// The nebula and the star field behind everything opaque.
class SkyPass {
public:
    bool Initialize(std::string* error);
    void Release();
    // Makes the nebula texture and the stars again when the settings changed.
    void Ensure();
    GLname texture() const { return texture_; }
    // The nebula, then the stars over it (they twinkle, so a still layer holds only the
    // nebula).
    void DrawNebula(const CameraView& view, RenderStats& stats);
    void DrawStars(const CameraView& view, RenderStats& stats);

private:
    GLname sky_ = 0, star_ = 0;
    GLloc skyInv_ = -1, skyTex_ = -1;
    GLloc starViewProj_ = -1, starPixelScale_ = -1, starTime_ = -1, starTwinkle_ = -1;
    GLname texture_ = 0;
    int version_ = -1;
    GLname emptyVao_ = 0, starVao_ = 0, starVbo_ = 0;
    int starCount_ = 0;
};

// Opaque meshes, near to far so hidden pixels fail the depth test before they are shaded.
class OpaquePass {
public:
    enum class Which { All, Steady, Moving };
    void Collect(const FrameItems& items, const CameraView& view);
    void Draw(LitProgram& lit, GpuCache& cache, const Material& fallback, bool shadowOn,
              RenderStats& stats, Which which = Which::All);
    // The collected meshes that are drawn the same frame after frame.
    std::vector<const MeshItem*> Steady() const;

private:
    std::vector<std::pair<float, const MeshItem*>> order_;
};

// What a camera shows of the still scene (clear, steady opaque meshes, the nebula), kept
// with its depth and copied into the frame while nothing in it changes: a frame then
// shades only what moves. Moving casters' shadows on the still scene are drawn again
// inside the screen rectangles they can fall in (marked in the stencil).
class StillLayer {
public:
    void Release();
    // True when the layer holds the picture with this signature at this size.
    bool Holds(uint64_t signature, int width, int height) const;
    // Binds the layer's framebuffer (made or resized as needed) to draw it again.
    bool Begin(int width, int height);
    void Keep(uint64_t signature, const CameraView& view) {
        signature_ = signature;
        view_ = view;
    }
    // The camera the kept picture was drawn with.
    const CameraView& view() const { return view_; }
    // Copies colour and depth to the target at x, y; false (and the layer turns itself
    // off) when the driver refuses the copy.
    bool CopyTo(GLname target, int x, int y);
    // A frame made in a framebuffer of the layer's own: the layer goes in by a plain copy
    // of memory (a blit of colour and depth into the window costs a software rasteriser
    // a shaded pass each), the frame is drawn there, and only its colour (with depth when
    // asked) is blitted out. False where the driver cannot copy images.
    bool BeginFrame();
    void EndFrame(GLname target, int x, int y, bool withDepth);
    bool usable() const { return usable_; }
    void Forget() { signature_ = 0; }

private:
    GLname fbo_ = 0, color_ = 0, depth_ = 0;
    GLname frameFbo_ = 0, frameColor_ = 0, frameDepth_ = 0;
    bool copies_ = true;
    int width_ = 0, height_ = 0;
    uint64_t signature_ = 0;
    CameraView view_;
    bool usable_ = true;
};

// FNV-1a over raw bytes.
void HashBytes(uint64_t& h, const void* data, size_t n);
constexpr uint64_t kHashStart = 1469598103934665603ull;

// Blended meshes, sprites and particles from far to near.
class TransparentPass {
public:
    bool Initialize(std::string* error);
    void Release();
    void Collect(const FrameItems& items, const CameraView& view);
    void Draw(LitProgram& lit, GpuCache& cache, const CameraView& view, GLname shadowMap,
              GLname skyTexture, bool shadowOn, RenderStats& stats);

private:
    struct Blended {
        float distance;
        int kind;  // 0 mesh, 1 sprite, 2 particles
        const void* item;
        int order;
    };
    void DrawParticles(const ParticleItem& it, const CameraView& view, RenderStats& stats);

    std::vector<Blended> blended_;
    GLname particle_ = 0;
    GLloc viewProj_ = -1, camRight_ = -1, camUp_ = -1, look_ = -1;
    GLname vao_ = 0, cornerVbo_ = 0, instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    std::vector<float> instances_;
    MeshPtr quad_;
};

// The UI's 2D items over the frame (Renderer::DrawOverlay). They are drawn into a layer of
// their own, premultiplied, and only where an item changed since the last frame (the
// timer's digits, a button pressed); the layer is then blended over the frame in the tiles
// the UI covers. A software rasteriser pays for every item drawn, so a frame whose UI
// stands still costs one plain blend of its tiles.
class OverlayPass {
public:
    bool Initialize(std::string* error);
    void Release();
    void Draw(GpuCache& cache, const std::vector<OverlayVertex>& vertices,
              const std::vector<uint32_t>& indices, const std::vector<OverlayItem>& items,
              const CoverageImage& coverage, RenderStats& stats);
    // The layer is drawn whole at the next Draw.
    void Forget() { layerValid_ = false; }
    // Screen pixels of the layer drawn again in the last Draw.
    int redrawnPixels() const { return redrawn_; }

    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        int area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
    };

private:
    void UploadCoverage(const CoverageImage& coverage);
    bool EnsureLayer(int width, int height);
    void DrawItems(GpuCache& cache, const std::vector<uint32_t>& indices,
                   const std::vector<OverlayItem>& items, const std::vector<Box>& boxes,
                   const Box* within, RenderStats& stats);
    GLname program_ = 0, composite_ = 0;
    GLloc screen_ = -1, source_ = -1, tex_ = -1, shine_ = -1, shineColor_ = -1;
    GLloc compositeScreen_ = -1, compositeLayer_ = -1;
    GLname vao_ = 0, vbo_ = 0, ebo_ = 0;
    GLname coverageTex_ = 0;
    const void* coverageKey_ = nullptr;
    uint64_t coverageVersion_ = 0;
    int coverageW_ = 0, coverageH_ = 0;
    // The layer and what it holds: each item's signature and screen box, in order.
    GLname layerFbo_ = 0, layerTex_ = 0;
    int layerW_ = 0, layerH_ = 0;
    bool layerValid_ = false;
    bool layerUsable_ = true;
    std::vector<uint64_t> keys_;
    std::vector<Box> boxes_;
    int redrawn_ = 0;
};

}  // namespace render
}  // namespace vx
