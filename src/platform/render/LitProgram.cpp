// The lit program: how meshes and sprites are shaded.
#include <epoxy/gl.h>

#include <cmath>

#include "platform/core/Time.h"
#include "platform/render/Light.h"
#include "platform/render/RenderContext.h"
#include "platform/render/ShaderSources.h"

namespace vx::render {

Vector3 LinearColor(const Color& c) {
    return Vector3(std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f));
}

bool LitProgram::Initialize(std::string* error) {
    program_ = CompileProgram(shaders::kLitVertex, shaders::kLitFragment, error);
    if (!program_) return false;
    auto L = [&](const char* n) { return glGetUniformLocation(program_, n); };
    u_ = {L("uModel"),      L("uNormalMat"),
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
    return true;
}

void LitProgram::Release() {
    glDeleteProgram(program_);
    program_ = 0;
}

void LitProgram::BeginCamera(const CameraView& cv, const FrameLight& light, GLname shadowMap,
                             GLname skyTexture, int shadowRes, bool softShadows) {
    glUseProgram(program_);
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, &cv.viewProj[0][0]);
    glUniformMatrix4fv(u_.lightViewProj, 1, GL_FALSE, &light.viewProj[0][0]);
    glUniform3f(u_.camPos, cv.position.x, cv.position.y, cv.position.z);
    glUniform3f(u_.lightDir, light.toLight.x, light.toLight.y, light.toLight.z);
    glUniform3f(u_.lightColor, light.color.x, light.color.y, light.color.z);
    Vector3 sky = LinearColor(RenderSettings::ambientSkyColor) * RenderSettings::ambientIntensity;
    Vector3 ground =
        LinearColor(RenderSettings::ambientGroundColor) * RenderSettings::ambientIntensity;
    Vector3 rim = LinearColor(RenderSettings::rimColor) * RenderSettings::rimStrength;
    glUniform3f(u_.ambSky, sky.x, sky.y, sky.z);
    glUniform3f(u_.ambGround, ground.x, ground.y, ground.z);
    glUniform3f(u_.rim, rim.x, rim.y, rim.z);
    glUniform1f(u_.time, static_cast<float>(std::fmod(Time::unscaledTime, 1000.0)));
    glUniform1f(u_.shadowStrength, light.shadowStrength);
    glUniform1f(u_.shadowBias, light.shadowBias);
    glUniform1f(u_.shadowTexel, shadowRes > 0 ? 1.0f / static_cast<float>(shadowRes) : 0.0f);
    glUniform1f(u_.shadowSoft, softShadows ? 1.0f : 0.0f);
    glUniform1i(u_.tex, 0);
    glUniform1i(u_.shadowMap, 1);
    glUniform1i(u_.env, 2);
    Rebind(shadowMap, skyTexture);
}

void LitProgram::Rebind(GLname shadowMap, GLname skyTexture) {
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, skyTexture);
}

void LitProgram::Draw(RenderStats& stats, GpuMesh& g, const Matrix4& model, const Material& mat,
                      bool receiveShadows, bool shadowOn, GLname texture, const Vector4& uv,
                      const Color& tint, bool forceUnlit, bool forceDoubleSided) {
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, &model[0][0]);
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(u_.normalMat, 1, GL_FALSE, &nm[0][0]);
    Color c = mat.color;
    glUniform4f(u_.color, c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
    glUniform3f(u_.emission, mat.emission.r, mat.emission.g, mat.emission.b);
    glUniform1f(u_.smoothness, Mathf::Clamp01(mat.smoothness));
    glUniform1f(u_.metallic, Mathf::Clamp01(mat.metallic));
    glUniform4f(u_.uv, uv.x, uv.y, uv.z, uv.w);
    int mode = forceUnlit || mat.shading == Shading::Unlit ? 1
               : mat.shading == Shading::Water             ? 2
                                                           : 0;
    glUniform1i(u_.mode, mode);
    glUniform1f(u_.shadowOn, shadowOn && receiveShadows ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (mat.doubleSided || forceDoubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += g.count / 3;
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

}  // namespace vx::render
