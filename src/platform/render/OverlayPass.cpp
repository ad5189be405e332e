// The UI's 2D items, blended in order over the frame.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/Application.h"
#include "platform/render/RenderContext.h"
#include "platform/render/ShaderSources.h"

namespace vx::render {

bool OverlayPass::Initialize(std::string* error) {
    program_ = CompileProgram(shaders::kOverlayVertex, shaders::kOverlayFragment, error);
    if (!program_) return false;
    screen_ = glGetUniformLocation(program_, "uScreen");
    source_ = glGetUniformLocation(program_, "uSource");
    tex_ = glGetUniformLocation(program_, "uTex");
    shine_ = glGetUniformLocation(program_, "uShine");
    shineColor_ = glGetUniformLocation(program_, "uShineColor");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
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
    glBindVertexArray(0);
    return true;
}

void OverlayPass::Release() {
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    GLuint buffers[] = {vbo_, ebo_};
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &coverageTex_);
    *this = OverlayPass();
}

// The coverage picture (glyphs) as a one-channel texture, uploaded when it changed.
void OverlayPass::UploadCoverage(const CoverageImage& coverage) {
    if (!coverage.pixels || coverage.width <= 0 || coverage.height <= 0) return;
    if (coverage.key == coverageKey_ && coverage.version == coverageVersion_ && coverageTex_)
        return;
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    if (!coverageTex_) glGenTextures(1, &coverageTex_);
    glBindTexture(GL_TEXTURE_2D, coverageTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (coverage.width != coverageW_ || coverage.height != coverageH_)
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
    coverageKey_ = coverage.key;
    coverageVersion_ = coverage.version;
    coverageW_ = coverage.width;
    coverageH_ = coverage.height;
}

void OverlayPass::Draw(GpuCache& cache, const std::vector<OverlayVertex>& vertices,
                       const std::vector<uint32_t>& indices, const std::vector<OverlayItem>& items,
                       const CoverageImage& coverage, RenderStats& stats) {
    if (items.empty() || vertices.empty() || indices.empty()) return;
    UploadCoverage(coverage);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(program_);
    glUniform2f(screen_, static_cast<float>(std::max(1, Screen::width)),
                static_cast<float>(std::max(1, Screen::height)));
    glUniform1i(tex_, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(OverlayVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    bool scissor = false;
    for (const OverlayItem& it : items) {
        if (it.indexCount == 0 ||
            static_cast<size_t>(it.firstIndex) + it.indexCount > indices.size())
            continue;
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
        glUniform4f(shine_, sh.active ? 1.0f : 0.0f, sh.location, std::max(sh.width, 1e-4f),
                    std::tan(sh.angle * Mathf::Deg2Rad));
        glUniform4f(shineColor_, sh.color.r, sh.color.g, sh.color.b, sh.color.a);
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
        ++stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

}  // namespace vx::render
