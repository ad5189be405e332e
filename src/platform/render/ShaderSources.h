/*
 * Holds the GLSL text of the renderer's programs as string constants: lit surfaces, shadow depth,
 * particles, sky, stars and the UI overlay. A vertex source hands its results to the fragment
 * source it is paired with through out and in variables matched by name and type, so both ends
 * must change together. The lit pair declares some of these under #ifdef, so both halves need the
 * same set of defines; the other sources carry their own #version line. Attribute locations are
 * fixed in the text, and vertex buffers have to follow them.
 */
#pragma once
// GLSL 3.30 sources of the renderer's programs. Private to the render module.
//
// Colours of materials, vertices and textures are sRGB; lighting is done in linear light,
// tone-mapped and written back as sRGB.

namespace vx::shaders {

// The lit program is compiled in variants, one per kind of surface: the program text gets
// "#version" and a #define for each feature a material uses (UNLIT, WATER, TEXTURED, SHADOWS,
// SOFT_SHADOWS, SKY_ENV), so no pixel pays for work its material does not need.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uTime;
out vec2 vUV;
out vec4 vColor;
#ifndef UNLIT
out vec3 vWorldPos;
out vec3 vNormal;
#endif
#ifdef SHADOWS
out vec4 vLightPos;
#endif
void main() {
    vec4 wp = uModel * vec4(aPos, 1.0);
#ifdef WATER
    // Water: a slow swell.
    wp.y += 0.012 * sin(wp.x * 2.3 + uTime * 1.7) * cos(wp.z * 1.9 - uTime * 1.3);
#endif
    vUV = aUV;
    vColor = aColor;
#ifndef UNLIT
    vec3 n = normalize(uNormalMat * aNormal);
    vWorldPos = wp.xyz;
    vNormal = n;
#endif
#ifdef SHADOWS
    // Normal offset keeps lit faces out of their own shadow.
    vLightPos = uLightViewProj * vec4(wp.xyz + n * 0.02, 1.0);
#endif
    gl_Position = uViewProj * wp;
}
)";

// UNLIT writes the base colour as it is, with no linear conversion or tone mapping. Otherwise
// uLightDir points towards the light and must have unit length, as it is not normalised here. Back
// faces flip the normal, so both sides take light. Points outside the shadow map count as lit, and
// the bias grows from 1 to 4 times uShadowBias as the light turns grazing. A full shadow at
// uShadowStrength 0.6 leaves 0.4 of the light. For smoothness 0.5, uShininess.x is exp2(6) = 64.
// WATER ignores both uniforms: its gloss of 0.92 is repeated in the constant shininess, so change
// the two together.
inline constexpr const char* kLitFragment = R"(
in vec2 vUV;
in vec4 vColor;
#ifndef UNLIT
in vec3 vWorldPos;
in vec3 vNormal;
#endif
#ifdef SHADOWS
in vec4 vLightPos;
#endif
out vec4 fragColor;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform samplerCube uEnv;
uniform vec4 uUV;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uSmoothness;
uniform float uMetallic;
uniform vec2 uShininess;  // exp2(1.5 + 9 smoothness) and its normalisation (n + 8) / 8 pi
uniform float uTime;
uniform vec3 uCamPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uRim;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform float uShadowTexel;

const float PI = 3.14159265;

// Gamma 2 instead of 2.2: the same look within a few levels, and cheap on a software
// rasteriser.
vec3 toLinear(vec3 c) { return c * c; }
vec3 toSrgb(vec3 c) { return sqrt(max(c, vec3(0.0))); }
vec3 tonemap(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

#ifdef SHADOWS
float shadowAt(float ndl) {
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = uShadowBias * (1.0 + 3.0 * (1.0 - ndl));
    float z = p.z - bias;
#ifndef SOFT_SHADOWS
    return texture(uShadowMap, vec3(p.xy, z));
#else
    // Four bilinear comparisons: a 4x4-texel soft edge.
    float o = uShadowTexel * 0.9;
    float s = texture(uShadowMap, vec3(p.xy + vec2(o, o), z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-o, o), z));
    s += texture(uShadowMap, vec3(p.xy + vec2(o, -o), z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-o, -o), z));
    return s * 0.25;
#endif
}
#endif

void main() {
#ifdef TEXTURED
    vec4 base = uColor * vColor * texture(uTex, vUV * uUV.xy + uUV.zw);
#else
    vec4 base = uColor * vColor;
#endif
#ifdef UNLIT
    fragColor = base;
#else
    vec3 albedo = toLinear(base.rgb);
    vec3 N = normalize(vNormal);
    if (!gl_FrontFacing) N = -N;
    vec3 V = normalize(uCamPos - vWorldPos);
    float alpha = base.a;
    float gloss = uSmoothness;
#ifdef WATER
    // Ripples from a few crossing waves.
    vec2 p = vWorldPos.xz;
    float t = uTime;
    vec2 g = vec2(0.0);
    g += vec2(0.9, 0.4) * cos(dot(p, vec2(0.9, 0.4)) * 7.0 + t * 2.1);
    g += vec2(-0.5, 0.8) * cos(dot(p, vec2(-0.5, 0.8)) * 9.0 + t * 2.7);
    g += vec2(0.2, -1.0) * cos(dot(p, vec2(0.2, -1.0)) * 13.0 - t * 3.3) * 0.6;
    g += vec2(-0.8, -0.6) * cos(dot(p, vec2(-0.8, -0.6)) * 17.0 + t * 4.1) * 0.4;
    N = normalize(N + vec3(g.x, 0.0, g.y) * 0.09);
    gloss = 0.92;
    // Light caught by the ripples: bright moving lines over the deep colour.
    float c1 = sin(dot(p, vec2(0.8, 0.6)) * 8.0 + t * 1.6 + g.x * 1.5);
    float c2 = sin(dot(p, vec2(-0.6, 0.8)) * 9.0 - t * 1.3 + g.y * 1.5);
    float c3 = clamp(1.0 - abs(c1 + c2) * 0.5, 0.0, 1.0);
    c3 *= c3 * c3;
    float caustic = c3 * c3;
    albedo += vec3(0.35, 0.6, 0.7) * caustic * 0.45;
#endif
    vec3 L = uLightDir;
    float ndl = max(dot(N, L), 0.0);
#ifdef SHADOWS
    float lit = mix(1.0, shadowAt(ndl), uShadowStrength);
#else
    float lit = 1.0;
#endif
    vec3 ambient = mix(uAmbGround, uAmbSky, N.y * 0.5 + 0.5);
    vec3 H = normalize(L + V);
#ifdef WATER
    // The ripples' own gloss, worked out once by the compiler.
    const float shininess = exp2(1.5 + 0.92 * 9.0);
    const float normalisation = (shininess + 8.0) / (8.0 * PI);
#else
    float shininess = uShininess.x;
    float normalisation = uShininess.y;
#endif
    float specular = pow(max(dot(N, H), 0.0), shininess) * normalisation;
    float nv = max(dot(N, V), 0.0);
    // Powers of (1 - n.v) by multiplying: a software rasteriser pays dearly for pow().
    float fv = 1.0 - nv;
    float fv3 = fv * fv * fv;
    vec3 F0 = mix(vec3(0.04), albedo, uMetallic);
    vec3 F = F0 + (vec3(1.0) - F0) * (fv3 * fv * fv) * gloss;
    vec3 diffuse = albedo * (1.0 - uMetallic);
    vec3 color = diffuse * (ambient + uLightColor * ndl * lit);
    color += F * specular * uLightColor * ndl * lit * gloss;
    // Reflections of the sky, strong on metals and water; wood only takes the ambient's.
    vec3 R = reflect(-V, N);
    vec3 env = mix(uAmbGround, uAmbSky * 1.6, clamp(R.y * 0.5 + 0.5, 0.0, 1.0)) * 0.6;
#ifdef SKY_ENV
    env += toLinear(texture(uEnv, R).rgb) * 2.0;
#endif
    color += F * env * gloss * (0.35 + 0.65 * uMetallic);
    color += uRim * fv3 * (0.3 + 0.7 * ambient.b);
    color += toLinear(uEmission);
#ifdef WATER
    alpha = clamp(alpha + fv3 * 0.35 + specular * 0.02, 0.0, 1.0);
#endif
    fragColor = vec4(toSrgb(tonemap(color)), alpha);
#endif
}
)";

// uLightViewProj must be the matrix the lit pass gets, because shadowAt compares its own depth
// with the one stored here. Position sits at location 0 as in kLitVertex, so the same mesh buffers
// fit. The water swell is not applied: a water mesh drawn here casts its flat shape.
inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// Empty because the depth is stored without any shader output. Nothing is discarded either, so a
// see-through texture still casts the shadow of its whole mesh.
inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Builds a quad facing the camera around a world-space centre; there is no model matrix, so
// positions must already be in world space. The corner doubles as the coordinate for
// kParticleFragment, whose shapes end at radius 1, so corners run from -1 to 1 and aPosSize.w is
// half the side. Corner (1, -1) with size 0.5 lies half a unit right and half a unit down.
inline constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPosSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec3 wp = aPosSize.xyz + (uCamRight * aCorner.x + uCamUp * aCorner.y) * aPosSize.w;
    vUV = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

// Works out opacity from the distance to the quad's centre. Look 1 has spikes only where |x * y|
// is below 0.05, close to the axes: (0.5, 0) gives about 0.13 + 0.25 = 0.38, while (0.5, 0.5)
// gives about 0.01. Looks other than 1 and 2 get a soft glow, about 0.32 at half radius, whose
// last fifth fades to zero so the quad's edge does not show. The colour is not multiplied by
// alpha, so blending has to do that.
inline constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform int uLook;
void main() {
    float r2 = dot(vUV, vUV);
    float a;
    if (uLook == 1) {
        // A four-pointed sparkle over a small glow.
        float spikes = max(0.0, 1.0 - abs(vUV.x * vUV.y) * 20.0) * max(0.0, 1.0 - sqrt(r2));
        a = exp(-r2 * 9.0) * 1.2 + spikes * spikes;
    } else if (uLook == 2) {
        a = smoothstep(1.0, 0.6, sqrt(r2));
    } else {
        a = exp(-r2 * 4.5) * (1.0 - smoothstep(0.8, 1.0, sqrt(r2)));
    }
    fragColor = vec4(vColor.rgb, vColor.a * clamp(a, 0.0, 1.0));
}
)";

// The sky is a cube map looked up along the view ray. The ray's far-plane point is linear
// across the screen, so it is worked out at the corners of one big triangle and
// interpolated; the cube lookup needs no normalising.
inline constexpr const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProjRot;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProjRot * vec4(p, 1.0, 1.0);
    vDir = far.w < 0.0 ? -far.xyz : far.xyz;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Writes the texel unchanged, so the cube map must hold sRGB colours, as kLitFragment also assumes
// of uEnv. The triangle lies at depth 1.0, the far plane: a depth test against a buffer cleared to
// 1.0 must accept equal values or no sky appears.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
out vec4 fragColor;
uniform samplerCube uSky;
void main() {
    fragColor = vec4(texture(uSky, vDir).rgb, 1.0);
}
)";

// The matrix must leave out the camera's position, so stars turn with the view but do not shift as
// the camera moves. Depth is forced just short of the far plane, behind the scene yet not clipped.
// Brightness swings between 1 - uTwinkle and 1 times its base: 0.6 to 1 for uTwinkle 0.4. Points
// never go below one pixel, and the size set here counts only with GL_PROGRAM_POINT_SIZE enabled.
inline constexpr const char* kStarVertex = R"(#version 330 core
layout(location = 0) in vec3 aDir;
layout(location = 1) in vec4 aStar;  // size, brightness, twinkle phase, twinkle speed
layout(location = 2) in vec3 aTint;
uniform mat4 uViewProjRot;
uniform float uPixelScale;
uniform float uTime;
uniform float uTwinkle;
out vec3 vColor;
void main() {
    vec4 p = uViewProjRot * vec4(aDir, 1.0);
    p.z = p.w * 0.99999;
    gl_Position = p;
    float tw = 1.0 - uTwinkle * 0.5 * (1.0 + sin(uTime * aStar.w + aStar.z));
    vColor = aTint * aStar.y * tw;
    gl_PointSize = max(1.0, aStar.x * uPixelScale);
}
)";

// The falloff goes into the colour and alpha stays 1, so the corners of the point's square come
// out black. That suits additive blending, where black leaves the picture below as it was;
// ordinary alpha blending would show dark squares.
inline constexpr const char* kStarFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
    vec2 c = gl_PointCoord * 2.0 - 1.0;
    float r2 = dot(c, c);
    float a = exp(-r2 * 3.5) * (1.0 - smoothstep(0.7, 1.0, sqrt(r2)));
    fragColor = vec4(vColor * a, 1.0);
}
)";

// Turns pixels into clip space: x = 480 on a 1920-wide screen gives -0.5. Both have their origin
// at the lower left, so y needs no flip. All items share one depth, so draw order decides what is
// on top. vLocal places the shine band in kOverlayFragment: with width 0.3 its centre runs from
// -0.3 at location 0 to 1.3 at location 1, entering and leaving past the item's edges.
inline constexpr const char* kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
void main() {
    vUV = aUV;
    vColor = aColor;
    vLocal = aLocal;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Premultiplied output for blending with (1, 1 - source alpha), as the UI's reference
// drawer composes.
inline constexpr const char* kOverlayFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
out vec4 fragColor;
uniform int uSource;  // 0 plain, 1 sprite, 2 coverage
uniform sampler2D uTex;
uniform vec4 uShine;  // active, location, width, tan(angle)
uniform vec4 uShineColor;
void main() {
    vec4 t = vec4(1.0);
    if (uSource == 1) t = texture(uTex, vUV);
    else if (uSource == 2) t = vec4(1.0, 1.0, 1.0, texture(uTex, vUV).r);
    float a = t.a * vColor.a;
    vec3 rgb = t.rgb * vColor.rgb * a;
    if (uShine.x > 0.5) {
        float x = vLocal.x + (vLocal.y - 0.5) * uShine.w;
        float centre = -uShine.z + uShine.y * (1.0 + 2.0 * uShine.z);
        float k = clamp(1.0 - abs(x - centre) / (uShine.z * 0.5), 0.0, 1.0);
        rgb += uShineColor.rgb * (k * k * (3.0 - 2.0 * k)) * uShineColor.a * a;
    }
    fragColor = vec4(rgb, a);
}
)";

// The UI's layer over the frame: already premultiplied, one texel a pixel.
inline constexpr const char* kOverlayCompositeFragment = R"(#version 330 core
out vec4 fragColor;
uniform sampler2D uLayer;
void main() {
    fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0);
}
)";

}  // namespace vx::shaders
