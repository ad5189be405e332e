// Blended meshes, sprites and particles from far to near, over the opaque scene and sky.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContext.h"
#include "platform/render/ShaderSources.h"
#include "platform/render/SpriteRenderer.h"

namespace vx::render {

// Needs a current GL context. A failed compile returns before any buffer or vertex array is made.
bool TransparentPass::Initialize(std::string* error) {
    particle_ = CompileProgram(shaders::kParticleVertex, shaders::kParticleFragment, error);
    if (!particle_) return false;
    viewProj_ = glGetUniformLocation(particle_, "uViewProj");
    camRight_ = glGetUniformLocation(particle_, "uCamRight");
    camUp_ = glGetUniformLocation(particle_, "uCamUp");
    look_ = glGetUniformLocation(particle_, "uLook");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &cornerVbo_);
    glGenBuffers(1, &instanceVbo_);
    glBindVertexArray(vao_);
    // Four corners in triangle-strip order, two floats (8 bytes) each.
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Room for 4096 particles of 32 bytes each; DrawParticles enlarges it when a system needs
    // more.
    instanceCapacity_ = 4096 * 32;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(1);
    // Each instance is eight floats: position and half size at offset 0, colour at offset 16. The
    // pointer calls record the buffer bound at that moment, so instanceVbo_ has to be bound before
    // them. DrawParticles must fill the same layout.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    // A divisor of 1 moves on once per particle, while the corners in attribute 0 move on per
    // vertex.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    quad_ = Meshes::Quad(1.0f, 1.0f);
    return true;
}

// Must run while the GL context is still current. GL ignores the name 0 in these deletes, and the
// final assignment drops the old names so that they cannot be used again.
void TransparentPass::Release() {
    glDeleteProgram(particle_);
    glDeleteVertexArrays(1, &vao_);
    GLuint buffers[] = {cornerVbo_, instanceVbo_};
    glDeleteBuffers(2, buffers);
    *this = TransparentPass();
}

// Rebuilds the list for one camera. The entries point into items, so items must stay alive and
// unchanged until Draw has run.
void TransparentPass::Collect(const FrameItems& items, const CameraView& cv) {
    blended_.clear();
    const Vector3& camPos = cv.position;
    for (const MeshItem& m : items.meshes) {
        if (!(m.layerBit & cv.mask)) continue;
        const Material* mat = m.renderer->material.get();
        if (!mat || !mat->blended()) continue;
        if (!InView(WorldBounds(m), cv.viewProj)) continue;
        // Measures to the centre of the bounds in world space, since a mesh's origin may lie far
        // from its visible shape.
        Vector3 c = Vector3(m.model * Vector4(m.renderer->mesh->bounds().center(), 1.0f));
        // The second field tells Draw which type to cast the pointer back to: 0 a mesh, 1 a
        // sprite, 2 a particle system. Both places must agree.
        blended_.push_back({glm::length(c - camPos), 0, &m, 0});
    }
    for (const SpriteItem& sp : items.sprites) {
        if (!(sp.layerBit & cv.mask)) continue;
        const Vector2 half = sp.renderer->size * 0.5f;
        Bounds quad;
        quad.Encapsulate(Vector3(-half.x, -half.y, 0));
        quad.Encapsulate(Vector3(half.x, half.y, 0));
        if (!InView(quad.Transformed(sp.model), cv.viewProj)) continue;
        blended_.push_back(
            {glm::length(Vector3(sp.model[3]) - camPos), 1, &sp, sp.renderer->sortingOrder});
    }
    // Particle systems are filtered by layer only, without a view test, and are sorted as a whole
    // by their transform's position.
    for (const ParticleItem& p : items.particles)
        if (p.layerBit & cv.mask)
            blended_.push_back({glm::length(p.system->transform()->position() - camPos), 2, &p, 0});
    std::stable_sort(blended_.begin(), blended_.end(), [](const Blended& a, const Blended& b) {
        if (std::fabs(a.distance - b.distance) > 0.05f) return a.distance > b.distance;
        return a.order < b.order;
    });
}

void TransparentPass::DrawParticles(const ParticleItem& it, const CameraView& cv,
                                    RenderStats& stats) {
    const ParticleSystem& ps = *it.system;
    const auto& parts = ps.particles();
    // Reuses the member's storage, so later frames need not allocate again.
    auto& d = instances_;
    d.clear();
    for (const auto& p : parts) {
        Color c = ps.ColorAt(p);
        // The corners run from -1 to 1, two units across, hence half the size. A negative size
        // becomes zero rather than a mirrored quad.
        d.insert(d.end(), {p.position.x, p.position.y, p.position.z, std::max(0.0f, p.size) * 0.5f,
                           c.r, c.g, c.b, c.a});
    }
    const size_t bytes = d.size() * 4;
    glUseProgram(particle_);
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, &cv.viewProj[0][0]);
    glUniform3f(camRight_, cv.right.x, cv.right.y, cv.right.z);
    glUniform3f(camUp_, cv.up.x, cv.up.y, cv.up.z);
    glUniform1i(look_, static_cast<int>(ps.look));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (bytes > instanceCapacity_) {
        // At least doubles, so a slowly growing system does not reallocate every frame: 5000
        // particles need 160000 bytes and raise 131072 to 262144. The old contents are lost, which
        // does no harm because the upload below rewrites all that is drawn.
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), d.data());
    SetBlend(true, ps.additive);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(parts.size()));
    ++stats.drawCalls;
    stats.particles += static_cast<int>(parts.size());
}

// Draws the list in the order Collect left it. Kinds stay interleaved, because grouping them by
// program would break the far-to-near blending.
void TransparentPass::Draw(LitProgram& lit, GpuCache& cache, const CameraView& cv, GLname shadowMap,
                           GLname skyTexture, bool shadowOn, RenderStats& stats) {
    static const Material unlit = [] {
        Material m;
        m.shading = Shading::Unlit;
        return m;
    }();
    // False whenever DrawParticles has switched program and vertex array. A run of meshes and
    // sprites then rebinds the lit program just once.
    bool litBound = false;
    for (const Blended& b : blended_) {
        if (b.kind == 2) {
            DrawParticles(*static_cast<const ParticleItem*>(b.item), cv, stats);
            litBound = false;
            continue;
        }
        if (!litBound) {
            lit.Rebind(shadowMap, skyTexture);
            litBound = true;
        }
        if (b.kind == 0) {
            const MeshItem& m = *static_cast<const MeshItem*>(b.item);
            GpuMesh* g = cache.MeshFor(m.renderer->mesh);
            if (!g) continue;
            // Collect has already dropped meshes without a material, so this pointer is not null.
            const Material& mat = *m.renderer->material;
            SetBlend(true, mat.additive);
            lit.Draw(stats, *g, m.model, mat, m.renderer->receiveShadows, shadowOn,
                     cache.TextureFor(mat.texture), Vector4(mat.textureScale, mat.textureOffset),
                     Color::White(), false, false);
        } else {
            const SpriteItem& it = *static_cast<const SpriteItem*>(b.item);
            const SpriteRenderer& sr = *it.renderer;
            GpuMesh* g = cache.MeshFor(quad_);
            if (!g) continue;
            // The scale stands on the right, so it sizes the shared unit quad in local space
            // before the sprite's own transform applies.
            Matrix4 model =
                it.model * glm::scale(Matrix4(1.0f), Vector3(sr.size.x, sr.size.y, 1.0f));
            // Scale in the first two parts, offset in the last two. A flip maps u to 1 - u: scale
            // -1 with offset 1 turns 0 into 1 and 1 into 0.
            Vector4 uv(sr.flipX ? -1.0f : 1.0f, sr.flipY ? -1.0f : 1.0f, sr.flipX ? 1.0f : 0.0f,
                       sr.flipY ? 1.0f : 0.0f);
            SetBlend(true, sr.additive);
            lit.Draw(stats, *g, model, unlit, false, false, cache.TextureFor(sr.sprite), uv,
                     sr.color, true, true);
        }
    }
    // Leaves blending off for whatever is drawn next.
    SetBlend(false, false);
}

}  // namespace vx::render
