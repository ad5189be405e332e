// The UI's 2D items, blended in order over the frame.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/Application.h"
#include "platform/render/RenderContext.h"
#include "platform/render/ShaderSources.h"

namespace vx::render {

// Compiles two programs that share one vertex shader: program_ draws items, composite_ puts the
// cached layer over the frame. Needs a current GL context, and Draw relies on the locations and
// buffers made here.
bool OverlayPass::Initialize(std::string* error) {
    program_ = CompileProgram(shaders::kOverlayVertex, shaders::kOverlayFragment, error);
    if (!program_) return false;
    screen_ = glGetUniformLocation(program_, "uScreen");
    source_ = glGetUniformLocation(program_, "uSource");
    tex_ = glGetUniformLocation(program_, "uTex");
    shine_ = glGetUniformLocation(program_, "uShine");
    shineColor_ = glGetUniformLocation(program_, "uShineColor");
    composite_ = CompileProgram(shaders::kOverlayVertex, shaders::kOverlayCompositeFragment, error);
    if (!composite_) return false;
    compositeScreen_ = glGetUniformLocation(composite_, "uScreen");
    compositeLayer_ = glGetUniformLocation(composite_, "uLayer");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    // The vertex array records the element buffer and the attribute pointers, and each pointer
    // captures the vertex buffer bound at that moment. So both buffers must be bound before the
    // attributes are described.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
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
    // Unbound so that later element buffer bindings elsewhere don't change this vertex array.
    glBindVertexArray(0);
    return true;
}

// GL ignores zero names in these deletes, so objects that were never created do no harm. The reset
// at the end drops the stale names together with the cached keys and boxes. The context must still
// be current.
void OverlayPass::Release() {
    glDeleteProgram(program_);
    glDeleteProgram(composite_);
    glDeleteVertexArrays(1, &vao_);
    GLuint buffers[] = {vbo_, ebo_};
    glDeleteBuffers(2, buffers);
    GLuint textures[] = {coverageTex_, layerTex_};
    glDeleteTextures(2, textures);
    glDeleteFramebuffers(1, &layerFbo_);
    *this = OverlayPass();
}

// The coverage picture (glyphs) as a one-channel texture, uploaded when it changed.
void OverlayPass::UploadCoverage(const CoverageImage& coverage) {
    // Without usable pixels the last uploaded texture stays as it is, and so do its key and
    // version.
    if (!coverage.pixels || coverage.width <= 0 || coverage.height <= 0) return;
    // The key tells one picture from another, the version one state of the same picture from the
    // next; both must match to skip the upload.
    if (coverage.key == coverageKey_ && coverage.version == coverageVersion_ && coverageTex_)
        return;
    // The work happens on a scratch texture unit and the active unit is restored, so the bindings
    // of the other units survive.
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    if (!coverageTex_) glGenTextures(1, &coverageTex_);
    glBindTexture(GL_TEXTURE_2D, coverageTex_);
    // Rows are tightly packed single bytes. With GL's default alignment of 4, a picture 10 pixels
    // wide would be read as if each row took 12 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // New storage is allocated only when the size changes; a picture of the same size is written
    // into the existing texture.
    if (coverage.width != coverageW_ || coverage.height != coverageH_)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, coverage.width, coverage.height, 0, GL_RED,
                     GL_UNSIGNED_BYTE, coverage.pixels);
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, coverage.width, coverage.height, GL_RED,
                        GL_UNSIGNED_BYTE, coverage.pixels);
    // The default minifying filter expects mipmaps, and none are uploaded, so the filter has to be
    // set for the texture to be usable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(static_cast<GLenum>(unit));
    coverageKey_ = coverage.key;
    coverageVersion_ = coverage.version;
    coverageW_ = coverage.width;
    coverageH_ = coverage.height;
}

namespace {

using Box = OverlayPass::Box;

// Boxes are half open, x1 and y1 lying just outside. Boxes spanning 0 to 16 and 16 to 32 share an
// edge but no pixel, and do not meet.
bool Meet(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
Box Join(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Boxes that don't overlap give a result with its edges crossed, so callers test empty() before
// using it.
Box Cut(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The scissor box of a clipped item, as it has always been cut.
Box ClipBox(const Rect& clip) {
    // The width is rounded up by itself, not the right edge: x = 10.6 with width 20.2 gives 10 to
    // 31. ItemBox and DrawItems both use this box, so the recorded area agrees with the scissor. A
    // negative width counts as 0.
    const int x = Mathf::FloorToInt(clip.x), y = Mathf::FloorToInt(clip.y);
    return {x, y, x + std::max(0, Mathf::CeilToInt(clip.width)),
            y + std::max(0, Mathf::CeilToInt(clip.height))};
}

// The sum is formed in size_t and compared with the index array, so a range running past its end
// is refused. Such an item gets an empty box and is never drawn.
bool Valid(const OverlayItem& it, size_t indexCount) {
    return it.indexCount > 0 && static_cast<size_t>(it.firstIndex) + it.indexCount <= indexCount;
}

// Where on the screen an item can touch pixels: its vertices' bounds a pixel wider, within
// its clip and the screen.
Box ItemBox(const std::vector<OverlayVertex>& vertices, const std::vector<uint32_t>& indices,
            const OverlayItem& it, int w, int h) {
    // An empty result means the item touches nothing: it adds no damage and covers no tile.
    if (!Valid(it, indices.size())) return {};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (uint32_t k = it.firstIndex; k < it.firstIndex + it.indexCount; ++k) {
        if (indices[k] >= vertices.size()) continue;
        const Vector2& p = vertices[indices[k]].position;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Still crossed when no index pointed at an existing vertex.
    if (x0 > x1) return {};
    // Rounds outward and adds a pixel on each side: x from 10.3 to 20.2 becomes 9 to 22.
    Box b{static_cast<int>(std::floor(std::max(x0, -1e6f))) - 1,
          static_cast<int>(std::floor(std::max(y0, -1e6f))) - 1,
          static_cast<int>(std::ceil(std::min(x1, 1e6f))) + 1,
          static_cast<int>(std::ceil(std::min(y1, 1e6f))) + 1};
    // The cut to the screen also keeps the tile indices that Draw derives from these boxes inside
    // its grid.
    if (it.clipped) b = Cut(b, ClipBox(it.clip));
    b = Cut(b, Box{0, 0, w, h});
    return b.empty() ? Box{} : b;
}

// Everything that decides an item's pixels.
uint64_t ItemKey(const std::vector<OverlayVertex>& vertices, const std::vector<uint32_t>& indices,
                 const OverlayItem& it) {
    // Draw compares this hash with the one the item at the same position had when the layer was
    // last drawn; equal keys mean its pixels are kept.
    uint64_t h = kHashStart;
    auto add = [&h](const auto& v) { HashBytes(h, &v, sizeof v); };
    add(it.source);
    add(it.sprite.get());
    add(it.clipped);
    if (it.clipped) add(it.clip);
    add(it.shine.active);
    // The shine's values count only while it is active, so changes to an idle shine cause no
    // redraw.
    if (it.shine.active) {
        add(it.shine.location);
        add(it.shine.width);
        add(it.shine.angle);
        add(it.shine.color);
    }
    add(it.indexCount);
    // Hashes the vertices the indices lead to, not the indices or firstIndex. An item whose data
    // merely moved within the buffers therefore keeps its key.
    if (Valid(it, indices.size()))
        for (uint32_t k = it.firstIndex; k < it.firstIndex + it.indexCount; ++k)
            if (indices[k] < vertices.size()) add(vertices[indices[k]]);
    return h;
}

// Joins boxes that overlap or would cost little more joined.
void JoinBoxes(std::vector<Box>& boxes) {
    // Starts over after each join, because the grown box may now meet one already passed. Every
    // join removes a box, so the loop ends, and the boxes left do not overlap. That lets Draw add
    // up their areas without counting a pixel twice.
    for (bool joined = true; joined && boxes.size() > 1;) {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes.size() && !joined; ++j) {
                // Two 10 x 10 boxes side by side with a gap of 2 have a union of 220 against a
                // limit of 200 * 5 / 4 = 250, and are joined. With a gap of 6 the union is 260 and
                // they stay apart.
                const Box u = Join(boxes[i], boxes[j]);
                if (Meet(boxes[i], boxes[j]) ||
                    u.area() <= (boxes[i].area() + boxes[j].area()) * 5 / 4) {
                    boxes[i] = u;
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
    }
}

}  // namespace

bool OverlayPass::EnsureLayer(int width, int height) {
    // Once the framebuffer has proved incomplete, later calls give up here instead of trying again
    // each frame.
    if (!layerUsable_) return false;
    if (layerFbo_ && width == layerW_ && height == layerH_) return true;
    if (!layerFbo_) {
        glGenFramebuffers(1, &layerFbo_);
        glGenTextures(1, &layerTex_);
    }
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, layerTex_);
    // Allocates storage without contents, which is why layerValid_ is cleared below and the next
    // Draw fills the whole layer.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glActiveTexture(static_cast<GLenum>(unit));
    // Draw has already chosen its target by now, so the binding is put back after the check.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerTex_, 0);
    layerUsable_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    layerW_ = width;
    layerH_ = height;
    layerValid_ = false;
    return layerUsable_;
}

// Draws the items in list order, since later ones blend over earlier ones. A non-null within
// limits the work to the items meeting that box and scissors them to it; with null, boxes goes
// unread. Program, vertex array, blending and texture unit 0 must already be set by Draw.
void OverlayPass::DrawItems(GpuCache& cache, const std::vector<uint32_t>& indices,
                            const std::vector<OverlayItem>& items, const std::vector<Box>& boxes,
                            const Box* within, RenderStats& stats) {
    for (size_t i = 0; i < items.size(); ++i) {
        const OverlayItem& it = items[i];
        if (!Valid(it, indices.size())) continue;
        if (within && !Meet(boxes[i], *within)) continue;
        // The white texture with source 0 also serves a sprite item without a sprite and a
        // coverage item before any coverage was uploaded.
        GLuint tex = cache.white();
        int source = 0;
        if (it.source == OverlaySource::Sprite && it.sprite) {
            tex = cache.TextureFor(it.sprite);
            source = 1;
        } else if (it.source == OverlaySource::Coverage && coverageTex_) {
            tex = coverageTex_;
            source = 2;
        }
        glBindTexture(GL_TEXTURE_2D, tex);
        glUniform1i(source_, source);
        const OverlayShine& sh = it.shine;
        // The width is kept at 1e-4 or more so the shader never receives zero. The angle is in
        // degrees and passed as its tangent, so 45 arrives as 1.
        glUniform4f(shine_, sh.active ? 1.0f : 0.0f, sh.location, std::max(sh.width, 1e-4f),
                    std::tan(sh.angle * Mathf::Deg2Rad));
        glUniform4f(shineColor_, sh.color.r, sh.color.g, sh.color.b, sh.color.a);
        if (it.clipped || within) {
            // Set anew for each item, because the scissor of the item before is still in force.
            Box sc = it.clipped ? ClipBox(it.clip) : *within;
            if (it.clipped && within) sc = Cut(sc, *within);
            if (sc.empty()) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(sc.x0, sc.y0, sc.x1 - sc.x0, sc.y1 - sc.y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // With an element buffer bound, the last argument is a byte offset: firstIndex 6 at 4
        // bytes an index gives 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(it.firstIndex) * 4));
        ++stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
}

void OverlayPass::Draw(GpuCache& cache, const std::vector<OverlayVertex>& vertices,
                       const std::vector<uint32_t>& indices, const std::vector<OverlayItem>& items,
                       const CoverageImage& coverage, RenderStats& stats) {
    // Returning early leaves the layer, keys and boxes alone, so the next frame with items is
    // compared with the last one drawn.
    redrawn_ = 0;
    if (items.empty() || vertices.empty() || indices.empty()) return;
    // Noted before the upload, as comparing afterwards shows whether the glyph picture changed.
    // Item keys don't include its pixels, so a change there must redraw the whole layer.
    const uint64_t coverageBefore = coverageVersion_;
    const void* coverageKeyBefore = coverageKey_;
    UploadCoverage(coverage);
    const bool glyphsMoved =
        coverageVersion_ != coverageBefore || coverageKey_ != coverageKeyBefore;
    const int w = std::max(1, Screen::width), h = std::max(1, Screen::height);
    GLint target = 0;
    // The caller's framebuffer may be a window or an offscreen target; it is remembered because
    // the layer is bound in between.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glUseProgram(program_);
    glUniform2f(screen_, static_cast<float>(w), static_cast<float>(h));
    glUniform1i(tex_, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(OverlayVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);

    std::vector<uint64_t> keys(items.size());
    std::vector<Box> boxes(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        keys[i] = ItemKey(vertices, indices, items[i]);
        boxes[i] = ItemBox(vertices, indices, items[i], w, h);
    }
    if (!EnsureLayer(w, h)) {
        // No layer on this driver: every item straight over the frame.
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        DrawItems(cache, indices, items, boxes, nullptr, stats);
    } else {
        // What changed since the layer was drawn: the boxes of items that differ, at their
        // old place and their new one (an item added or taken away shifts the rest, which
        // then all count as changed).
        bool whole = !layerValid_ || glyphsMoved;
        std::vector<Box> damage;
        if (!whole) {
            // Runs to the longer list: with 3 old items and 5 new ones, the last two add only
            // their new boxes, while removed items add only their old ones. The old boxes fit the
            // current size, since a resize invalidates the layer.
            for (size_t i = 0; i < std::max(keys.size(), keys_.size()); ++i) {
                if (i < keys.size() && i < keys_.size() && keys[i] == keys_[i]) continue;
                if (i < boxes_.size() && !boxes_[i].empty()) damage.push_back(boxes_[i]);
                if (i < boxes.size() && !boxes[i].empty()) damage.push_back(boxes[i]);
            }
            JoinBoxes(damage);
            int area = 0;
            for (const Box& d : damage) area += d.area();
            // Above half the screen a full redraw is chosen. At 1000 x 800, damage of 400000
            // pixels is still redrawn in parts, one pixel more is not.
            whole = area * 2 > w * h;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
        glViewport(0, 0, w, h);
        // Premultiplied over premultiplied: the layer blended over the frame later gives
        // the frame these items would have given drawn straight over it.
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 0);
        if (whole) {
            glDisable(GL_SCISSOR_TEST);
            glClear(GL_COLOR_BUFFER_BIT);
            DrawItems(cache, indices, items, boxes, nullptr, stats);
            redrawn_ = w * h;
        } else {
            // Clearing a box erases unchanged items there too, so all items meeting it are drawn
            // again, in order. glClear obeys the scissor, which must be enabled on each round
            // because DrawItems ends by disabling it.
            for (const Box& d : damage) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
                glClear(GL_COLOR_BUFFER_BIT);
                DrawItems(cache, indices, items, boxes, &d, stats);
                redrawn_ += d.area();
            }
        }
        // The keys can be moved away, but the boxes are copied because the tiles below still need
        // them.
        keys_ = std::move(keys);
        boxes_ = boxes;
        layerValid_ = true;

        // The layer over the frame, in the tiles that items cover.
        constexpr int kTile = 16;
        // Rounds up so a partial tile at the edge counts: 100 pixels need 7 tiles.
        const int tilesX = (w + kTile - 1) / kTile, tilesY = (h + kTile - 1) / kTile;
        std::vector<uint8_t> covered(static_cast<size_t>(tilesX * tilesY), 0);
        for (const Box& b : boxes) {
            if (b.empty()) continue;
            // The far edge is exclusive, hence the - 1: y from 10 to 32 marks rows 0 and 1.
            // Without it a box ending at the screen's edge could reach past the grid.
            for (int ty = b.y0 / kTile; ty <= (b.y1 - 1) / kTile; ++ty)
                for (int tx = b.x0 / kTile; tx <= (b.x1 - 1) / kTile; ++tx)
                    covered[static_cast<size_t>(ty * tilesX + tx)] = 1;
        }
        std::vector<OverlayVertex> quads;
        std::vector<uint32_t> quadIndices;
        for (int ty = 0; ty < tilesY; ++ty)
            for (int tx = 0; tx < tilesX;) {
                if (!covered[static_cast<size_t>(ty * tilesX + tx)]) {
                    ++tx;
                    continue;
                }
                // Neighbouring covered tiles in a row become one quad: tiles 2 to 4 span x from 32
                // to 80. The quads never overlap, so no pixel gets the layer blended twice.
                int end = tx;
                while (end < tilesX && covered[static_cast<size_t>(ty * tilesX + end)]) ++end;
                const float x0 = static_cast<float>(tx * kTile),
                            y0 = static_cast<float>(ty * kTile);
                // The last tile is cut at the screen's edge: with w = 100, end = 7 gives 100
                // instead of 112.
                const float x1 = static_cast<float>(std::min(w, end * kTile)),
                            y1 = static_cast<float>(std::min(h, (ty + 1) * kTile));
                const uint32_t first = static_cast<uint32_t>(quads.size());
                for (const Vector2& p :
                     {Vector2(x0, y0), Vector2(x1, y0), Vector2(x1, y1), Vector2(x0, y1)})
                    quads.push_back(OverlayVertex{p, Vector2(0), Color::White(), Vector2(0)});
                quadIndices.insert(quadIndices.end(),
                                   {first, first + 1, first + 2, first, first + 2, first + 3});
                tx = end;
            }
        // The target must be bound again before the layer texture is sampled, as reading a texture
        // while drawing into it is undefined in GL.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        if (!quads.empty()) {
            // Colour is source plus frame times (1 - alpha): a layer value of 0.5 at alpha 0.5
            // over 0.8 gives 0.9. The frame's own alpha stays untouched.
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glUseProgram(composite_);
            glUniform2f(compositeScreen_, static_cast<float>(w), static_cast<float>(h));
            glUniform1i(compositeLayer_, 0);
            glBindTexture(GL_TEXTURE_2D, layerTex_);
            // Replaces the item data in the same buffers, which is possible because the items are
            // already drawn. The quads use the same vertex layout, so the attribute pointers still
            // hold.
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(quads.size() * sizeof(OverlayVertex)),
                         quads.data(), GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * 4),
                         quadIndices.data(), GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quadIndices.size()), GL_UNSIGNED_INT,
                           nullptr);
            ++stats.drawCalls;
        }
    }
    // Counts pixels redrawn in the layer: 0 when nothing changed, and also 0 when the items went
    // straight over the frame.
    stats.uiRedrawPixels += redrawn_;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

}  // namespace vx::render
