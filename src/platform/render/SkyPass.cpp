// The nebula and the star field that fill the sky behind everything opaque.
#include <epoxy/gl.h>

#include <algorithm>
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
    // The whole state: the same start value gives the same run of numbers, so a sky can be made
    // again from its seed.
    uint32_t state;
    float Next() {
        // The product wraps modulo 2^32, which unsigned arithmetic defines.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result reaches 0 but not 1: the largest is
        // 16777215 / 16777216.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// Side of a face of the sky's cube map: a little finer than the picture it is made from,
// so the look stays that picture's.
constexpr int kCubeSize = 256;

// The sky picture (longitude across, the pole at the top) sampled as OpenGL's cube faces
// see it: face f, row-major, rows from t = 0.
void CubeFace(const Sprite& sky, int f, int n, std::vector<uint8_t>& out) {
    // The caller hands in the same vector for each face; its old bytes are all overwritten below.
    // The picture must have its pixels filled in, with width and height above 0.
    out.resize(static_cast<size_t>(n) * n * 4);
    const int w = sky.width, h = sky.height;
    auto texel = [&](int x, int y, int c) {
        // The remainder of a negative number is negative in C++, hence the second step: with w =
        // 512, x = -1 gives -1 + 512 = 511, the last column.
        x = ((x % w) + w) % w;
        y = std::clamp(y, 0, h - 1);
        return static_cast<float>(sky.pixels[(static_cast<size_t>(y) * w + x) * 4 + c]);
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Texel centres mapped to -1..1: with n = 256, x = 0 gives about -0.996 and x = 255
            // about 0.996, so no sample lies on the edge itself.
            const float s = 2.0f * (x + 0.5f) / n - 1.0f, t = 2.0f * (y + 0.5f) / n - 1.0f;
            Vector3 d;
            switch (f) {
                case 0:
                    d = Vector3(1, -t, -s);
                    break;
                case 1:
                    d = Vector3(-1, -t, s);
                    break;
                case 2:
                    d = Vector3(s, 1, t);
                    break;
                case 3:
                    d = Vector3(s, -1, -t);
                    break;
                case 4:
                    d = Vector3(s, -t, 1);
                    break;
                default:
                    d = Vector3(-s, -t, -1);
                    break;
            }
            d = glm::normalize(d);
            // Longitude as a fraction of a turn: +Z gives 0.25, while -Z gives -0.25 and is moved
            // to 0.75 below.
            float u = std::atan2(d.z, d.x) / (2.0f * Mathf::PI);
            if (u < 0) u += 1.0f;
            // Straight up gives 0, the picture's top row. The clamp keeps a component that
            // rounding pushed past 1 from making acos return NaN.
            const float v = std::acos(Mathf::Clamp(d.y, -1.0f, 1.0f)) / Mathf::PI;
            // Bilinear, as the picture was sampled before: across the seam in longitude,
            // clamped at the poles.
            const float fx = u * w - 0.5f, fy = v * h - 0.5f;
            // Floor, not a plain cast, since fx can be negative: u = 0 gives fx = -0.5, x0 = -1
            // and ax = 0.5, an even mix of the last column and the first.
            const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            const float ax = fx - x0, ay = fy - y0;
            uint8_t* o = &out[(static_cast<size_t>(y) * n + x) * 4];
            for (int c = 0; c < 4; ++c) {
                const float top = texel(x0, y0, c) * (1 - ax) + texel(x0 + 1, y0, c) * ax;
                const float bottom =
                    texel(x0, y0 + 1, c) * (1 - ax) + texel(x0 + 1, y0 + 1, c) * ax;
                // The added half makes the truncating cast round to nearest; the clamp holds 255.5
                // down to 255.
                o[c] = static_cast<uint8_t>(
                    std::clamp(top * (1 - ay) + bottom * ay + 0.5f, 0.0f, 255.0f));
            }
        }
}

}  // namespace

// Builds the programs but no picture: Ensure does that at the first draw. If the star program
// fails, sky_ is already made and is left for Release to delete.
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
    // The nebula's triangle has no vertex buffers, but a core profile still refuses to draw
    // without a vertex array bound.
    glGenVertexArrays(1, &emptyVao_);
    // Filtering across the cube's face edges, so no seam shows in the sky.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    version_ = -1;
    return true;
}

// Needs the GL context current. Names still 0 are ignored by the glDelete calls, so this also
// serves after a failed Initialize.
void SkyPass::Release() {
    glDeleteProgram(sky_);
    glDeleteProgram(star_);
    glDeleteTextures(1, &texture_);
    GLuint vaos[] = {emptyVao_, starVao_};
    glDeleteVertexArrays(2, vaos);
    glDeleteBuffers(1, &starVbo_);
    *this = SkyPass();
}

// Rebuilds the cube map and the stars together when the settings' version moves on. Both draws
// call it first, so either may come first in a frame; a change to starField that is built in here
// shows only once starFieldVersion changes too.
void SkyPass::Ensure() {
    if (version_ == RenderSettings::starFieldVersion && texture_) return;
    const StarFieldSettings& st = RenderSettings::starField;
    SpritePtr neb = Textures::Nebula(512, 256, st);
    if (!texture_) glGenTextures(1, &texture_);
    GLint unit = 0;
    // The upload goes through the scratch unit and the active unit is put back afterwards, so
    // bindings on the other units survive.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> face;
    for (int f = 0; f < 6; ++f) {
        CubeFace(*neb, f, kCubeSize, face);
        // GL numbers the six face targets in a row from +X, in the order of CubeFace's cases: +X,
        // -X, +Y, -Y, +Z, -Z.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, kCubeSize, kCubeSize, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, face.data());
    }
    // Must follow the loop: mipmaps can be made only once all six faces have their base level, and
    // the minifying filter below needs the full chain.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glActiveTexture(static_cast<GLenum>(unit));

    // Stars: uniform over the sphere; most faint, a few bright, white to blue or warm.
    Lcg rng{st.seed * 747796405u + 1u};
    // Ten floats a star: position (3), size, brightness, two random values, tint (3). The
    // attribute offsets below depend on this order.
    std::vector<float> data;
    // A negative count becomes 0; cast to size_t it would ask reserve for a huge block.
    const int n = std::max(0, st.starCount);
    data.reserve(static_cast<size_t>(n) * 10);
    for (int i = 0; i < n; ++i) {
        // Bands of equal height on a sphere have equal area, so an even z and an even angle spread
        // the stars without crowding the poles.
        float z = rng.Next() * 2 - 1, a = rng.Next() * 2 * Mathf::PI;
        // Radius of the circle at height z, which keeps the point on the unit sphere: z = 0.6
        // gives 0.8.
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        float mag = rng.Next();
        // The high power keeps most stars faint: before the random part, mag 0.5 gives about 0.26
        // and mag 0.9 about 0.75. The size uses the same mag, so bright stars are also large.
        float brightness = 0.25f + 0.95f * std::pow(mag, 6.0f) + 0.2f * rng.Next();
        float size = 1.2f + 3.2f * std::pow(mag, 8.0f) + rng.Next() * 0.8f;
        float temp = rng.Next();
        // About 25% warm, 35% blue and 40% white.
        Vector3 tint = temp < 0.25f  ? Vector3(1.0f, 0.85f, 0.7f)
                       : temp < 0.6f ? Vector3(0.8f, 0.88f, 1.0f)
                                     : Vector3(1.0f, 1.0f, 1.0f);
        // A braced list is evaluated left to right, so the random draws keep a fixed order; one
        // more or one fewer call to Next changes all the stars after it.
        data.insert(data.end(),
                    {r * std::cos(a), z, r * std::sin(a), size, brightness, rng.Next() * 6.283f,
                     0.8f + rng.Next() * 2.5f, tint.x, tint.y, tint.z});
    }
    if (!starVao_) {
        glGenVertexArrays(1, &starVao_);
        glGenBuffers(1, &starVbo_);
    }
    // Both must be bound before the attribute calls, which record the current array buffer in the
    // vertex array.
    glBindVertexArray(starVao_);
    glBindBuffer(GL_ARRAY_BUFFER, starVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * 4), data.data(),
                 GL_STATIC_DRAW);
    // 40 bytes a star; the parts start at 0, 12 (after three floats) and 28 (after seven).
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

void SkyPass::DrawNebula(const CameraView& cv, RenderStats& stats) {
    Ensure();
    // Cutting the view down to 3x3 drops the camera's position, so the sky turns with the camera
    // but never comes nearer.
    Matrix4 rot = cv.proj * Matrix4(glm::mat3(cv.view));
    Matrix4 inv = glm::inverse(rot);
    // The sky leaves no depth behind. Writes are still off on return, so a later pass that needs
    // them turns them on itself, as ShadowPass::Run does.
    glDepthMask(GL_FALSE);
    // With GL_LESS, a fragment on the far plane (depth 1) would fail against a buffer cleared to
    // 1.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_);
    glUniformMatrix4fv(skyInv_, 1, GL_FALSE, &inv[0][0]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture_);
    glUniform1i(skyTex_, 0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthFunc(GL_LESS);
}

void SkyPass::DrawStars(const CameraView& cv, RenderStats& stats) {
    Ensure();
    if (starCount_ > 0) {
        // Scale 1 at 960 pixels of height, 2 at 1920, so stars keep their share of the picture.
        const float pixelScale = static_cast<float>(cv.pixelHeight) / 960.0f;
        const Matrix4 rot = cv.proj * Matrix4(glm::mat3(cv.view));
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Colour is added to the nebula, while the target's alpha stays as it was.
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        // Without this GL ignores the point size written by the vertex shader.
        glEnable(GL_PROGRAM_POINT_SIZE);
        glUseProgram(star_);
        glUniformMatrix4fv(starViewProj_, 1, GL_FALSE, &rot[0][0]);
        glUniform1f(starPixelScale_, pixelScale);
        // Wrapped before it narrows to float: near 999 a float steps by about 0.00006, at 100000
        // by about 0.008, which would make slow motion jerky.
        glUniform1f(starTime_, static_cast<float>(std::fmod(Time::unscaledTime, 1000.0)));
        // Read at each draw, so a new twinkle needs no rebuild.
        glUniform1f(starTwinkle_, Mathf::Clamp01(RenderSettings::starField.twinkle));
        glBindVertexArray(starVao_);
        glDrawArrays(GL_POINTS, 0, starCount_);
        ++stats.drawCalls;
        glDisable(GL_BLEND);
    }
    glDepthFunc(GL_LESS);
}

}  // namespace vx::render
