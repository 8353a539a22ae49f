// The scene environment the shader state manager reads: light records of the four kinds, the fog
// record, the camera record and the state table that ties them together. The caller that
// installs a table owns it and keeps it alive while it is installed.
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

class CShadowMapper;

struct S_DIRECTIONAL_LIGHT {
    Vector4 direction;
    Vector4 color;
};
struct S_POINT_LIGHT {
    Vector4 position;
    Vector4 color;
    Vector4 ambient;
    Vector4 attenuation;
};
struct S_SPOT_LIGHT {
    Vector4 position;
    Vector4 direction;
    Vector4 color;
    Vector4 ambient;
    Vector4 attenuation;
    Vector4 cone;
};
struct S_HEMISPHERE_LIGHT {
    Vector4 direction;
    Vector4 color;
    Vector4 ambient;
};
static_assert(sizeof(S_DIRECTIONAL_LIGHT) == 32 && sizeof(S_POINT_LIGHT) == 64 && sizeof(S_SPOT_LIGHT) == 96 &&
              sizeof(S_HEMISPHERE_LIGHT) == 48);

// Light kinds in list order.
enum ShaderLightKind : int {
    LIGHT_KIND_DIRECTIONAL = 0,
    LIGHT_KIND_POINT = 1,
    LIGHT_KIND_SPOT = 2,
    LIGHT_KIND_HEMISPHERE = 3,
};
inline constexpr int kLightKindCount = 4;

struct S_FOG_RECORD {
    float color[4];
    // Used when the manager's fog mode is 5.
    int32_t kind;
    float start;
    float end;
    float sunIntensity;
    float rayleigh[3];
    float scatteringDistance;
    float mie[3];
    float mieAsymmetry;
    float middle;
    float weight;
    float secondColor[4];
};
static_assert(sizeof(S_FOG_RECORD) == 88);

struct S_SHADER_STATE_TABLE {
    // Directional, point, spot, hemisphere.
    int32_t lightCounts[kLightKindCount];
    const S_DIRECTIONAL_LIGHT* directionalLights;
    const S_POINT_LIGHT* pointLights;
    const S_SPOT_LIGHT* spotLights;
    const S_HEMISPHERE_LIGHT* hemisphereLights;
    Vector4 ambient;
    S_FOG_RECORD fog;
    // The view of the pass (a scene points it at its own copy).
    const S_CAMERA* camera;
    CShadowMapper* shadowProvider;
    // Per-light occlusion values of directional, point and spot lights (tables installed with
    // occlusion only); null: none for that kind.
    const float* occlusion[3];
};

} // namespace vxgl
