// The sun's shadow map.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderContext.h"
#include "platform/render/ShaderSources.h"

namespace vx::render {
namespace {

void MakeShadowTarget(GLuint& tex, GLuint& fbo, int res, bool soft) {
    if (!tex) glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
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

bool IsShadowCaster(const MeshItem& m) {
    return m.renderer->castShadows && IsOpaqueLit(m);
}

}  // namespace

void HashBytes(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

bool ShadowPass::Initialize(std::string* error) {
    depth_ = CompileProgram(shaders::kDepthVertex, shaders::kDepthFragment, error);
    if (!depth_) return false;
    model_ = glGetUniformLocation(depth_, "uModel");
    lightViewProj_ = glGetUniformLocation(depth_, "uLightViewProj");
    allocated_ = 0;
    return true;
}

void ShadowPass::Release() {
    glDeleteProgram(depth_);
    GLuint textures[] = {staticTex_, frameTex_};
    glDeleteTextures(2, textures);
    GLuint fbos[] = {staticFbo_, frameFbo_};
    glDeleteFramebuffers(2, fbos);
    const int res = res_;
    const bool soft = soft_;
    *this = ShadowPass();
    res_ = res;
    soft_ = soft;
}

void ShadowPass::EnsureTargets() {
    if (res_ <= 0 || allocated_ == res_) return;
    // Filtered comparisons are dear on a software rasteriser, and there a map texel is
    // about a screen pixel anyway: one plain comparison there, four filtered elsewhere.
    MakeShadowTarget(staticTex_, staticFbo_, res_, soft_);
    MakeShadowTarget(frameTex_, frameFbo_, res_, soft_);
    allocated_ = res_;
    staticSignature_ = 0;
}

void ShadowPass::DrawCaster(const MeshItem& m, GpuCache& cache, RenderStats& stats) {
    GpuMesh* g = cache.MeshFor(m.renderer->mesh);
    if (!g) return;
    glUniformMatrix4fv(model_, 1, GL_FALSE, &m.model[0][0]);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
}

// Fits an orthographic box around the receivers in the light's frame and draws the
// casters' depth into the shadow map. Still casters (FrameItems) are drawn only when one
// of them (or the light) changes.
bool ShadowPass::Run(const std::vector<MeshItem>& meshes, FrameLight& light, GpuCache& cache,
                     RenderStats& stats) {
    still_.clear();
    moving_.clear();
    stillReceivers_.clear();
    if (!light.present || !light.shadows || res_ <= 0) return false;

    Bounds stillReceivers, allReceivers;
    for (const MeshItem& m : meshes) {
        if (!IsOpaqueLit(m)) continue;
        const bool isStill = m.still;
        if (m.renderer->receiveShadows) {
            Bounds b = m.renderer->mesh->bounds().Transformed(m.model);
            allReceivers.Encapsulate(b);
            if (isStill) {
                stillReceivers.Encapsulate(b);
                stillReceivers_.push_back(&m);
            }
        }
        if (IsShadowCaster(m)) (isStill ? still_ : moving_).push_back(&m);
    }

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

    uint64_t signature = kHashStart;
    HashBytes(signature, &light.viewProj[0][0], sizeof(Matrix4));
    // The still casters, and the receivers: where a moving caster's shadow can land
    // depends on them too.
    auto hashItems = [&signature](const std::vector<const MeshItem*>& items) {
        for (const MeshItem* m : items) {
            const void* ids[2] = {m->renderer, m->renderer->mesh.get()};
            HashBytes(signature, ids, sizeof ids);
            uint64_t version = m->renderer->mesh->version();
            HashBytes(signature, &version, sizeof version);
            HashBytes(signature, &m->model[0][0], sizeof(Matrix4));
        }
    };
    hashItems(still_);
    hashItems(stillReceivers_);

    EnsureTargets();
    glViewport(0, 0, res_, res_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depth_);
    glUniformMatrix4fv(lightViewProj_, 1, GL_FALSE, &light.viewProj[0][0]);
    if (signature != staticSignature_) {
        glBindFramebuffer(GL_FRAMEBUFFER, staticFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        for (const MeshItem* m : still_) DrawCaster(*m, cache, stats);
        staticSignature_ = signature;
        // The deepest still surface along each light texel, casting or not (a floor that
        // casts no shadow still takes the ball's), drawn in the frame's map, which is made
        // again from the still one before its next use.
        frameValid_ = false;
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glDepthFunc(GL_GREATER);
        // A face turned from the light shows no shadow (its light is nil either way): only
        // faces towards it count, or the underside of a board would stretch every reach
        // down through it.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        for (const auto* list : {&stillReceivers_, &still_})
            for (const MeshItem* m : *list) {
                const Material* mat = m->renderer->material.get();
                if (mat && mat->doubleSided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                DrawCaster(*m, cache, stats);
            }
        glDisable(GL_CULL_FACE);
        ReadStillDepth(light.viewProj);
        glDepthFunc(GL_LESS);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, staticFbo_);
    }
    used_ = staticTex_;
    if (!moving_.empty()) {
        // Copying the whole map each frame costs a software rasteriser more than drawing
        // the ball: put back only where the moving casters were.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, staticFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo_);
        if (!frameValid_) {
            glBlitFramebuffer(0, 0, res_, res_, 0, 0, res_, res_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            frameValid_ = true;
        } else {
            for (const auto& r : dirty_)
                glBlitFramebuffer(r[0], r[1], r[2], r[3], r[0], r[1], r[2], r[3],
                                  GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
        // From clip space to texels, with a margin for rasterisation rules.
        auto texel = [&](float ndc, int margin) {
            const int t = static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * res_)) + margin;
            return std::clamp(t, 0, res_);
        };
        dirty_.clear();
        for (const MeshItem* m : moving_) {
            DrawCaster(*m, cache, stats);
            const Bounds b =
                m->renderer->mesh->bounds().Transformed(m->model).Transformed(light.viewProj);
            if (b.empty()) continue;
            std::array<int, 4> r = {texel(b.min.x, -2), texel(b.min.y, -2), texel(b.max.x, 3),
                                    texel(b.max.y, 3)};
            if (r[0] < r[2] && r[1] < r[3]) dirty_.push_back(r);
        }
        used_ = frameTex_;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
}

// Once per change of the still map (a level's board, a ball that stops or starts): the
// depths come back to memory so each frame knows how far a moving caster's shadow can
// reach without drawing the still scene again over all of it.
void ShadowPass::ReadStillDepth(const Matrix4& viewProj) {
    std::vector<float> depth(static_cast<size_t>(res_) * res_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, res_, res_, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    cells_ = (res_ + kCell - 1) / kCell;
    deepest_.assign(static_cast<size_t>(cells_) * cells_, kNone);
    for (int y = 0; y < res_; ++y)
        for (int x = 0; x < res_; ++x) {
            const float d = depth[static_cast<size_t>(y) * res_ + x];
            if (d <= 0.0f) continue;  // cleared: nothing still there
            float& cell = deepest_[static_cast<size_t>(y / kCell) * cells_ + x / kCell];
            cell = std::max(cell, d * 2.0f - 1.0f);
        }
    stillViewProj_ = viewProj;
}

ShadowPass::Reach ShadowPass::ShadowReach(const Bounds& world, Vector3 corners[8]) const {
    if (deepest_.empty() || world.empty()) return Reach::Unknown;
    const Bounds ls = world.Transformed(stillViewProj_);
    // Three texels of margin for the filtered edge and the receivers' normal offset.
    const float margin = 3.0f * 2.0f / static_cast<float>(res_);
    auto cell = [&](float ndc) {
        const int c = static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * res_ / kCell));
        return std::clamp(c, 0, cells_ - 1);
    };
    const int x0 = cell(ls.min.x - margin), x1 = cell(ls.max.x + margin);
    const int y0 = cell(ls.min.y - margin), y1 = cell(ls.max.y + margin);
    float deep = kNone;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            deep = std::max(deep, deepest_[static_cast<size_t>(y) * cells_ + x]);
    if (deep < ls.min.z) return Reach::Nothing;  // nothing still behind it
    const Matrix4 toWorld = glm::inverse(stillViewProj_);
    int i = 0;
    for (float x : {ls.min.x - margin, ls.max.x + margin})
        for (float y : {ls.min.y - margin, ls.max.y + margin})
            for (float z : {ls.min.z, deep + 0.01f}) {
                const Vector4 p = toWorld * Vector4(x, y, z, 1.0f);
                corners[i++] = Vector3(p) / p.w;
            }
    return Reach::Box;
}

}  // namespace vx::render
