#pragma once
// Draws the loaded scenes with OpenGL 3.3 core (through libepoxy; no GL in this header).
//
// Each frame: a shadow map of the main light over the objects that receive shadows, then
// for every camera in depth order: clear (star field, colour or depth), opaque meshes,
// the star field behind them, then meshes with blended materials, sprites and particles
// from far to near. Overlay drawers (the UI) run after the cameras.
//
// A host makes a GL context current, calls Initialize, and either lets the engine's render
// phase draw every frame (SetAutoRender) or calls RenderFrame itself. Without Initialize
// nothing is drawn and nothing costs: headless runs stay fast.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace vx {

// 2D drawing for overlays (the UI): triangles in screen pixels, origin at the lower left,
// straight-alpha colours, texture coordinates with v down from the top row.
struct OverlayVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
    Vector2 local;  // 0..1 across the item's rectangle, for the shine band
};
// A band of light swept across an item: see ui/ShineEffect.h for the formula.
struct OverlayShine {
    bool active = false;
    float location = 0, width = 0.3f, angle = 20.0f;
    Color color = Color(1, 1, 1, 0.6f);
};
// One byte a texel of coverage (a glyph atlas); uploaded again when version changes.
struct CoverageImage {
    const void* key = nullptr;
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    uint64_t version = 0;
};
enum class OverlaySource { Plain, Sprite, Coverage };
struct OverlayItem {
    uint32_t firstIndex = 0, indexCount = 0;
    OverlaySource source = OverlaySource::Plain;
    SpritePtr sprite;
    bool clipped = false;
    Rect clip;  // screen pixels
    OverlayShine shine;
};

// Parts of a frame timed one by one when pass timing is on (Renderer::SetPassTiming).
enum class RenderPass {
    Shadow,        // the sun's shadow map
    LayerRedraw,   // the still layer drawn again
    LayerCopy,     // the still layer copied into the frame
    ShadowRedraw,  // still surfaces shaded again under moving casters' shadows
    Opaque,        // opaque meshes (all of them when a camera is drawn whole)
    Sky,           // the nebula and the stars
    Blended,       // blended meshes, sprites and particles
    Present,       // the frame copied out to its target
    Overlay,       // the UI
    Count
};
const char* RenderPassName(RenderPass pass);

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int triangles = 0;
    int particles = 0;
    double prepareMs = 0;  // our own CPU work: gathering, culling, sorting, matrices
    double submitMs = 0;   // time inside GL calls (the driver, and llvmpipe's rasteriser)
    // Cameras whose still layer was copied in as it was, and those that drew it again.
    int stillLayerReused = 0;
    int stillLayerRedrawn = 0;
    // Screen pixels of still surfaces shaded again under moving casters' shadows.
    int shadowRedrawPixels = 0;
    // Screen pixels of the UI drawn again (the rest of it came from its layer as it was).
    int uiRedrawPixels = 0;
    // Nothing was drawn: the frame is the empty one drawn before (no camera, no overlay),
    // which its target still holds, so it need not be presented again.
    bool unchanged = false;
    // Milliseconds of each part, with the drawing finished (glFinish) after each; zero
    // unless pass timing is on.
    double passMs[static_cast<int>(RenderPass::Count)] = {};
    double frameMs() const { return prepareMs + submitMs; }
};

class Renderer {
public:
    // Needs a current OpenGL 3.3 core context. False with why (old GL, a shader that does
    // not compile on this driver).
    static bool Initialize(std::string* error = nullptr);
    // Frees GL objects; the context must still be current.
    static void Shutdown();
    static bool IsInitialized();
    // GL_RENDERER and GL_VERSION of the context, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    static std::string DeviceName();
    // Software rasteriser (Mesa llvmpipe or softpipe).
    static bool IsSoftware();

    // Draw in the engine's render phase every frame (window host).
    static void SetAutoRender(bool on);
    static bool IsAutoRendering();

    // Draws every camera into the framebuffer bound now, sized Screen::width x height.
    static void RenderFrame();
    // The pixels of the framebuffer bound now, Screen size, rows from the top.
    static SpritePtr ReadPixels();
    // Waits until the drawing so far is done (glFinish), for frame timings.
    static void Finish();

    // Work to run right after the next drawing, while its pixels are still in the
    // framebuffer (screenshots). That frame is drawn even if nothing changed.
    static void AfterNextRender(std::function<void()> fn);
    // The next frame is drawn even if nothing changed: the target lost its picture (a
    // window uncovered, shown again or resized) or someone wants to read it.
    static void Invalidate();

    // Drawers that run after every camera, in order (lower first). They get the screen
    // size in pixels and may use GL freely; the renderer resets its state after them. Each
    // says whether it drew anything.
    static int AddOverlay(int order, std::function<bool(int width, int height)> draw);
    static void RemoveOverlay(int id);

    // Draws 2D items in order over the frame, each blended over what is below. Call from an
    // overlay drawer.
    static void DrawOverlay(const std::vector<OverlayVertex>& vertices,
                            const std::vector<uint32_t>& indices,
                            const std::vector<OverlayItem>& items, const CoverageImage& coverage);

    static const RenderStats& LastStats();
    // Side length of the square shadow map; 0 turns shadow maps off.
    static void SetShadowResolution(int pixels);
    // Whether the first camera keeps its still scene between frames (on by default); off,
    // every frame is drawn whole. The pictures are the same either way.
    static void SetStillLayer(bool on);
    // Finishes the drawing after each part of a frame and times it (RenderStats::passMs):
    // for benchmarks, it stalls the pipeline.
    static void SetPassTiming(bool on);
};

}  // namespace vx
