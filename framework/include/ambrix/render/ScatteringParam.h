// The fog parameter record the render manager's fog state keeps under a fog index: the
// scattering fog read from map and environment data, or the simple fog of a kind, two distances
// and a colour. Fields a construction form does not take keep the default record's values.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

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

} // namespace ambrix
