// Fills fog records for their users: plain distance fog (character objects), the height fog of the
// height-fog pass and the environment, and kind 6. Each writes only the words its kind reads; the
// rest of the record keeps its values.
#pragma once

#include "vxgl/math/Vector.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

inline void initFog(S_FOG_RECORD& fog, int32_t kind, float start, float end, const Vector4& color) {
    for (int i = 0; i < 4; ++i)
        fog.color[i] = color[i];
    fog.kind = kind;
    fog.start = start;
    fog.end = end;
}

// Kind 4. vectorB and wB fill words 8-11, vectorA and wA words 12-15, density word 7.
inline void initHeightFog(S_FOG_RECORD& fog, float start, float end, const Vector3& vectorA, const Vector3& vectorB,
                          float wA, float wB, float density) {
    fog.kind = 4;
    fog.start = start;
    fog.end = end;
    fog.sunIntensity = density;
    for (int i = 0; i < 3; ++i) {
        fog.rayleigh[i] = vectorB[i];
        fog.mie[i] = vectorA[i];
    }
    fog.scatteringDistance = wB;
    fog.mieAsymmetry = wA;
}

// Kind 6: a and c are the start and end, b and d go to words 16 and 17, the vector to 18-21.
inline void initFogKind6(S_FOG_RECORD& fog, float a, float b, float c, float d, const Vector4& vector,
                         const Vector4& color) {
    fog.kind = 6;
    fog.start = a;
    fog.middle = b;
    fog.end = c;
    fog.weight = d;
    for (int i = 0; i < 4; ++i) {
        fog.secondColor[i] = vector[i];
        fog.color[i] = color[i];
    }
}

} // namespace vxgl
