// The nebula and the star field that fill the sky behind everything opaque.
#include <epoxy/gl.h>

#include <cmath>

#include "platform/core/Time.h"
#include "platform/render/Light.h"
#include "platform/render/RenderContext.h"
#include "platform/render/ShaderSources.h"
#include "platform/render/Textures.h"

namespace vx::render {
namespace {

// A tiny generator of our own, so drawing never disturbs the game's random numbers.
struct Lcg {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

}  // namespace

bool SkyPass::Initialize(std::string* error) {
    sky_ = CompileProgram(shaders::kSkyVertex, shaders::kSkyFragment, error);
    if (!sky_) return false;
    star_ = CompileProgram(shaders::kStarVertex, shaders::kStarFragment, error);
    if (!star_) return false;
    skyInv_ = glGetUniformLocation(sky_, "uInvViewProjRot");
    skyTex_ = glGetUniformLocation(sky_, "uSky");
    starViewProj_ = glGetUniformLocation(star_, "uViewProjRot");
    starPixelScale_ = glGetUniformLocation(star_, "uPixelScale");
    starTime_ = glGetUniformLocation(star_, "uTime");
    starTwinkle_ = glGetUniformLocation(star_, "uTwinkle");
    glGenVertexArrays(1, &emptyVao_);
    version_ = -1;
    return true;
}

void SkyPass::Release() {
    glDeleteProgram(sky_);
    glDeleteProgram(star_);
    glDeleteTextures(1, &texture_);
    GLuint vaos[] = {emptyVao_, starVao_};
    glDeleteVertexArrays(2, vaos);
    glDeleteBuffers(1, &starVbo_);
    *this = SkyPass();
}

void SkyPass::Ensure() {
    if (version_ == RenderSettings::starFieldVersion && texture_) return;
    const StarFieldSettings& st = RenderSettings::starField;
    SpritePtr neb = Textures::Nebula(512, 256, st);
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = MakeTexture(neb->width, neb->height, neb->pixels.data(), false, true);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, texture_);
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
    if (!starVao_) {
        glGenVertexArrays(1, &starVao_);
        glGenBuffers(1, &starVbo_);
    }
    glBindVertexArray(starVao_);
    glBindBuffer(GL_ARRAY_BUFFER, starVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * 4), data.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 10 * 4;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
    starCount_ = n;
    version_ = RenderSettings::starFieldVersion;
}

void SkyPass::Draw(const CameraView& cv, RenderStats& stats) {
    Ensure();
    const float pixelScale = static_cast<float>(cv.pixelHeight) / 960.0f;
    Matrix4 rot = cv.proj * Matrix4(glm::mat3(cv.view));
    Matrix4 inv = glm::inverse(rot);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_);
    glUniformMatrix4fv(skyInv_, 1, GL_FALSE, &inv[0][0]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glUniform1i(skyTex_, 0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    if (starCount_ > 0) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        glEnable(GL_PROGRAM_POINT_SIZE);
        glUseProgram(star_);
        glUniformMatrix4fv(starViewProj_, 1, GL_FALSE, &rot[0][0]);
        glUniform1f(starPixelScale_, pixelScale);
        glUniform1f(starTime_, static_cast<float>(std::fmod(Time::unscaledTime, 1000.0)));
        glUniform1f(starTwinkle_, Mathf::Clamp01(RenderSettings::starField.twinkle));
        glBindVertexArray(starVao_);
        glDrawArrays(GL_POINTS, 0, starCount_);
        ++stats.drawCalls;
    }
    glDepthFunc(GL_LESS);
}

}  // namespace vx::render
