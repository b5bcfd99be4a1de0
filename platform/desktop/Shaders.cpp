#include "platform/desktop/Shaders.h"

namespace {
// Meshes, one instance per object: the world matrix comes per instance, the material colour per
// draw call. Fog is per pixel, so the near end of a long ground slab is not fogged like its far end.
const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uViewProj;
uniform vec4 uTint;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
    mat4 model = mat4(aM0, aM1, aM2, aM3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vColor = vec4(mix(aColor.rgb, aColor.rgb * uTint.rgb, aColor.a), uTint.a);
    gl_Position = uViewProj * world;
}
)";
const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 lit = vColor.rgb * (uAmbient + uLightColor * diffuse);
    float d = distance(vWorld, uEye);
    float fog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, fog), vColor.a);
}
)";
// The sky: one triangle over the screen at the far plane; the view ray is worked out per vertex
// (per pixel it costs milliseconds on a software renderer) and the gradient per pixel.
const char* kSkyVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
uniform float uRayScale;
out vec3 vRay;
void main() {
    vec4 nearP = uInvViewProj * vec4(aPos, -1.0, 1.0);
    vec4 farP = uInvViewProj * vec4(aPos, 1.0, 1.0);
    // Scaled to about unit length: a ray to a far plane 1000 m away overflows mediump floats.
    vRay = (farP.xyz / farP.w - nearP.xyz / nearP.w) * uRayScale;
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";
const char* kSkyFs = R"(#version 300 es
precision mediump float;
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    float up = normalize(vRay).y;
    float t = smoothstep(-0.02, 0.2, up);
    fragColor = vec4(mix(uHorizon, uZenith, t), 1.0);
}
)";
// Weather and smoke: each instance is a particle whose place is worked out from its index and
// the time, so nothing is uploaded per frame. Rain and snow fill a box that moves with the
// camera; fire and smoke rise from their emitter.
const char* kParticleVs = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform vec3 uOrigin;
uniform vec3 uBox;
uniform float uTime;
uniform float uFall;
uniform vec2 uSize;
uniform vec3 uCamRight;
uniform int uMode;
out vec2 vCorner;
float hash(float n) { return fract(sin(n) * 43758.5453); }
void main() {
    float i = float(gl_InstanceID);
    vec3 r = vec3(hash(i * 1.7 + 0.3), hash(i * 3.1 + 1.1), hash(i * 5.3 + 2.7));
    vec3 p;
    if (uMode == 0) {
        p = uOrigin + (r - 0.5) * uBox;
        p.y = uOrigin.y - uBox.y * 0.5 + mod(r.y * uBox.y - uTime * uFall, uBox.y);
        p.x += sin(uTime * 0.7 + i) * uSize.x * 4.0;
    } else {
        float life = fract(r.y + uTime * 0.5);
        p = uOrigin + vec3((r.x - 0.5) * uBox.x, life * uBox.y, (r.z - 0.5) * uBox.z);
    }
    vec3 world = p + uCamRight * aCorner.x * uSize.x + vec3(0.0, aCorner.y * uSize.y, 0.0);
    vCorner = aCorner;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";
const char* kParticleFs = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    float edge = 1.0 - smoothstep(0.6, 1.0, length(vCorner));
    fragColor = vec4(uColor.rgb, uColor.a * edge);
}
)";
// Screen UI: rectangles, sprites and glyphs from one alpha atlas, in a single draw call (and one
// more for each downloaded picture on show).
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform int uPicture;  // 1: a colour picture in place of the alpha atlas
out vec4 fragColor;
void main() {
    if (uPicture == 1) fragColor = texture(uAtlas, vUv) * vColor;
    else fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";
}  // namespace

const std::vector<ShaderSource>& shaderSources() {
    static const std::vector<ShaderSource> s = {{"mesh", kMeshVs, kMeshFs},
                                                {"sky", kSkyVs, kSkyFs},
                                                {"particle", kParticleVs, kParticleFs},
                                                {"ui", kUiVs, kUiFs}};
    return s;
}
