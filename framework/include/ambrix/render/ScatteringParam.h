// The fog parameter record the render manager's fog state keeps under a fog index: the
// scattering fog read from map and environment data, or the simple fog of a kind, two distances
// and a colour. Fields a construction form does not take keep the default record's values.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace ambrix {

struct ScatteringParam {
    // Fog model of records from map data and environment files.
    static constexpr int32_t kKindScattering = 4;

    // The default record: scattering kind, every float 0, every vector (0, 0, 0, 1).
    ScatteringParam() = default;
    // The scattering form; `color` is (0, 0, 0, 1).
    ScatteringParam(float start, float end, const Vector4& mieRGB, const Vector4& rayleighRGB, float mieG,
                    float rayleighPow, float ambient)
        : start(start), end(end), ambient(ambient), mieG(mieG), rayleighPow(rayleighPow), mieRGB(mieRGB),
          rayleighRGB(rayleighRGB), color(0.0f) {}
    // The simple form.
    ScatteringParam(int32_t kind, float start, float end, const Vector4& color)
        : kind(kind), start(start), end(end), color(color) {}

    int32_t kind = kKindScattering;
    float start = 0.0f;
    float end = 0.0f;
    float ambient = 0.0f;
    float mieG = 0.0f;
    float rayleighPow = 0.0f;
    Vector4 mieRGB{0.0f};
    Vector4 rayleighRGB{0.0f};
    Vector4 color{0.0f};
};

// The fog state the scene shaders use, made from a scattering record: kind, start, end, ambient,
// the Rayleigh colour with the power as fourth value, the Mie colour with g as fourth value, and
// a colour vector.
struct SceneFogState {
    int32_t kind = 0;
    float start = 0.0f;
    float end = 0.0f;
    float ambient = 0.0f;
    Vector4 rayleigh{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 mie{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 color{0.0f, 0.0f, 0.0f, 1.0f};

    // Scattering kind with the record's values; the colour becomes (0, 0, 0, 1).
    void setScattering(const ScatteringParam& record) {
        kind = ScatteringParam::kKindScattering;
        start = record.start;
        end = record.end;
        ambient = record.ambient;
        rayleigh = Vector4(record.rayleighRGB.x(), record.rayleighRGB.y(), record.rayleighRGB.z(), record.rayleighPow);
        mie = Vector4(record.mieRGB.x(), record.mieRGB.y(), record.mieRGB.z(), record.mieG);
        color = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    }

    // The state as the scene's fog record, field for field in the record's order after the colour:
    // kind, start, end, the ambient term as the light factor (the sun intensity), the Rayleigh
    // colour with the power as the scattering distance, the Mie colour with g as its asymmetry.
    // The ambient term is also the record's weight.
    vxgl::S_FOG_RECORD toRecord() const {
        vxgl::S_FOG_RECORD out{};
        for (int i = 0; i < 4; ++i)
            out.color[i] = color[i];
        out.kind = kind;
        out.start = start;
        out.end = end;
        for (int i = 0; i < 3; ++i) {
            out.rayleigh[i] = rayleigh[i];
            out.mie[i] = mie[i];
        }
        out.sunIntensity = ambient;
        out.scatteringDistance = rayleigh[3];
        out.mieAsymmetry = mie[3];
        out.weight = ambient;
        return out;
    }
};

} // namespace ambrix
