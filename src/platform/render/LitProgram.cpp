// The lit program: how meshes and sprites are shaded, compiled per kind of surface.
#include <epoxy/gl.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Light.h"
#include "platform/render/RenderContext.h"
#include "platform/render/ShaderSources.h"

namespace vx::render {

// Approximates the step from display colour to linear light with a power of 2.2, so 0.5 becomes
// about 0.218. Alpha is dropped, and components must not be negative, since pow would give NaN.
Vector3 LinearColor(const Color& c) {
    return Vector3(std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f));
}

// Builds one variant by putting a #define per feature bit in front of the shared sources. The
// version line has to come first, as GLSL requires.
bool LitProgram::Compile(unsigned features, Variant& v, std::string* error) {
    std::string head = "#version 330 core\n";
    const std::pair<unsigned, const char*> names[] = {{kUnlit, "UNLIT"},
                                                      {kWater, "WATER"},
                                                      {kTextured, "TEXTURED"},
                                                      {kShadows, "SHADOWS"},
                                                      {kSoftShadows, "SOFT_SHADOWS"},
                                                      {kSkyEnv, "SKY_ENV"}};
    for (const auto& [bit, name] : names)
        if (features & bit) head += std::string("#define ") + name + "\n";
    const std::string vs = head + shaders::kLitVertex, fs = head + shaders::kLitFragment;
    v = Variant{};
    v.features = features;
    v.program = CompileProgram(vs.c_str(), fs.c_str(), error);
    if (!v.program) return false;
    // A uniform that a variant does not use gets location -1, and GL ignores writes to it. That
    // lets UploadCamera set the same list for each variant without asking about its features.
    auto L = [&](const char* n) { return glGetUniformLocation(v.program, n); };
    v.model = L("uModel");
    v.normalMat = L("uNormalMat");
    v.viewProj = L("uViewProj");
    v.lightViewProj = L("uLightViewProj");
    v.time = L("uTime");
    v.uv = L("uUV");
    v.color = L("uColor");
    v.emission = L("uEmission");
    v.smoothness = L("uSmoothness");
    v.metallic = L("uMetallic");
    v.shininess = L("uShininess");
    v.camPos = L("uCamPos");
    v.lightDir = L("uLightDir");
    v.lightColor = L("uLightColor");
    v.ambSky = L("uAmbSky");
    v.ambGround = L("uAmbGround");
    v.rim = L("uRim");
    v.shadowStrength = L("uShadowStrength");
    v.shadowBias = L("uShadowBias");
    v.shadowTexel = L("uShadowTexel");
    // glUniform acts on the program in use, so it must be made current first. The samplers are set
    // once here and must match the units that Draw (0) and Rebind (1 and 2) bind to.
    glUseProgram(v.program);
    glUniform1i(L("uTex"), 0);
    glUniform1i(L("uShadowMap"), 1);
    glUniform1i(L("uEnv"), 2);
    return true;
}

// The plain variant is compiled at start and stays at the front of the list, where Use finds its
// fallback. The white texture is remembered because Draw reads it as "no texture".
bool LitProgram::Initialize(GLname whiteTexture, std::string* error) {
    white_ = whiteTexture;
    Variant plain;
    if (!Compile(0, plain, error)) return false;
    variants_.push_back(plain);
    return true;
}

void LitProgram::Release() {
    for (Variant& v : variants_) glDeleteProgram(v.program);
    *this = LitProgram();
}

// Makes the variant current, compiling it on first need. While current_ is set, its program is
// taken to be bound with fresh camera values, so code that binds another program must be followed
// by Rebind. The result is valid until a later call adds a variant.
LitProgram::Variant* LitProgram::Use(unsigned features) {
    if (current_ && current_->features == features) return current_;
    Variant* found = nullptr;
    for (Variant& v : variants_)
        if (v.features == features) found = &v;
    if (!found) {
        Variant v;
        std::string why;
        if (!Compile(features, v, &why)) {
            // The plain variant compiled at start; a variant this driver refuses is a fault
            // of ours, so say which and draw with the plain one.
            Log::Error("lit program variant " + std::to_string(features) + ": " + why);
            v = variants_.front();
            // Stored under the requested features, so the next draw finds this entry and neither
            // compiles nor logs again.
            v.features = features;
        }
        current_ = nullptr;  // the vector may move
        variants_.push_back(v);
        found = &variants_.back();
    }
    glUseProgram(found->program);
    // Uniform values belong to a program, so each variant needs the camera's values once per
    // camera. The serial shows which have them, and variants that are not used cost no upload.
    if (found->cameraSerial != cameraSerial_) UploadCamera(*found);
    current_ = found;
    return found;
}

// Expects the variant's program to be in use already.
void LitProgram::UploadCamera(Variant& v) {
    const CameraView& cv = camera_;
    const FrameLight& light = light_;
    glUniformMatrix4fv(v.viewProj, 1, GL_FALSE, &cv.viewProj[0][0]);
    glUniformMatrix4fv(v.lightViewProj, 1, GL_FALSE, &light.viewProj[0][0]);
    glUniform3f(v.camPos, cv.position.x, cv.position.y, cv.position.z);
    glUniform3f(v.lightDir, light.toLight.x, light.toLight.y, light.toLight.z);
    glUniform3f(v.lightColor, light.color.x, light.color.y, light.color.z);
    Vector3 sky = LinearColor(RenderSettings::ambientSkyColor) * RenderSettings::ambientIntensity;
    Vector3 ground =
        LinearColor(RenderSettings::ambientGroundColor) * RenderSettings::ambientIntensity;
    Vector3 rim = LinearColor(RenderSettings::rimColor) * RenderSettings::rimStrength;
    glUniform3f(v.ambSky, sky.x, sky.y, sky.z);
    glUniform3f(v.ambGround, ground.x, ground.y, ground.z);
    glUniform3f(v.rim, rim.x, rim.y, rim.z);
    // Wrapping at 1000 keeps the float fine-grained however long the program runs: 1234.5 is sent
    // as 234.5.
    glUniform1f(v.time, static_cast<float>(std::fmod(Time::unscaledTime, 1000.0)));
    glUniform1f(v.shadowStrength, light.shadowStrength);
    glUniform1f(v.shadowBias, light.shadowBias);
    glUniform1f(v.shadowTexel, shadowRes_ > 0 ? 1.0f / static_cast<float>(shadowRes_) : 0.0f);
    v.cameraSerial = cameraSerial_;
}

// Must come before the camera's draws. Raising the serial makes the values held by each program
// stale, and Use then sends the new ones on demand.
void LitProgram::BeginCamera(const CameraView& cv, const FrameLight& light, GLname shadowMap,
                             GLname skyTexture, int shadowRes, bool softShadows) {
    camera_ = cv;
    light_ = light;
    shadowRes_ = shadowRes;
    soft_ = softShadows;
    ++cameraSerial_;
    Rebind(shadowMap, skyTexture);
}

// Forgetting the current variant makes the next Use bind its program again, so this also recovers
// after other passes have changed the program or these two texture units.
void LitProgram::Rebind(GLname shadowMap, GLname skyTexture) {
    current_ = nullptr;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_CUBE_MAP, skyTexture);
}

// Derives the feature bits from material and call, then sets what differs per draw. A textured lit
// material with metallic 0.5 under a soft shadow asks for kTextured, kShadows, kSoftShadows and
// kSkyEnv. Unlit drops the shadow and sky bits, which keeps the number of variants down.
void LitProgram::Draw(RenderStats& stats, GpuMesh& g, const Matrix4& model, const Material& mat,
                      bool receiveShadows, bool shadowOn, GLname texture, const Vector4& uv,
                      const Color& tint, bool forceUnlit, bool forceDoubleSided,
                      uint32_t firstIndex, int indexCount) {
    const float metallic = Mathf::Clamp01(mat.metallic);
    unsigned features = 0;
    if (texture != white_) features |= kTextured;
    if (forceUnlit || mat.shading == Shading::Unlit) {
        features |= kUnlit;
    } else {
        const bool water = mat.shading == Shading::Water;
        if (water) features |= kWater;
        if (shadowOn && receiveShadows) features |= soft_ ? kShadows | kSoftShadows : kShadows;
        if (water || metallic > 0.01f) features |= kSkyEnv;
    }
    Variant& v = *Use(features);
    glUniformMatrix4fv(v.model, 1, GL_FALSE, &model[0][0]);
    if (!(features & kUnlit)) {
        // The inverse transpose keeps normals at right angles to the surface when the model is
        // scaled unevenly.
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix3fv(v.normalMat, 1, GL_FALSE, &nm[0][0]);
        glUniform3f(v.emission, mat.emission.r, mat.emission.g, mat.emission.b);
        const float smoothness = Mathf::Clamp01(mat.smoothness);
        // Spreads the exponent evenly to the eye: smoothness 0 gives about 2.8, 0.5 gives 64 and 1
        // gives about 1448. The second value sent below scales the highlight so that a tighter one
        // is also brighter; for 64 it is 72 / 25.13, about 2.86.
        const float shininess = std::exp2(1.5f + smoothness * 9.0f);
        glUniform1f(v.smoothness, smoothness);
        glUniform1f(v.metallic, metallic);
        glUniform2f(v.shininess, shininess, (shininess + 8.0f) / (8.0f * Mathf::PI));
    }
    Color c = mat.color;
    glUniform4f(v.color, c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
    if (features & kTextured) glUniform4f(v.uv, uv.x, uv.y, uv.z, uv.w);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (mat.doubleSided || forceDoubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glBindVertexArray(g.vao);
    // A negative count draws the whole mesh, while a chunk passes its own range.
    const int count = indexCount < 0 ? g.count : indexCount;
    // GL wants the start in bytes, at 4 per index: first index 1536 becomes offset 6144.
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * 4));
    ++stats.drawCalls;
    stats.triangles += count / 3;
}

// Blended surfaces do not write depth, so they cannot hide one another. The mask also governs
// clearing, so switch back to unblended before clearing the depth buffer. Both blend modes leave
// the target's alpha as it was.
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
