// The quad builder of the cloud puffs: the dome, the scale, the culling, the corner fades, the
// lighting frame and the packed vertex word.
#include "vxgl/sky/CloudParticleQuads.h"

#include <cmath>

#include "vxgl/sky/CloudParticleObject.h"
#include "vxgl/sky/CloudParticleTexture.h"

namespace vxgl {

namespace {

// The horizon ring lies at this fraction of the view range; fading starts at the inner one.
constexpr float kRingFraction = 0.9f;
constexpr float kFadeStartFraction = 0.75f;
// Dome height over the eye: (0.1 + 0.08 x altitude) x the ring radius, falling by 0.1 / ring per
// squared unit of distance.
constexpr float kDomeBase = 0.1f;
constexpr float kDomeByAltitude = 0.08f;
constexpr float kDomeFall = -0.1f;
// The dome normal's vertical term: -(-0.01 / (fall / ring x 2 x o)), i.e. -0.05 x ring / o.
constexpr float kNormalRise = -0.01f;
// Thickness code: ln(k + 1) over this divisor (a little above ln 32) times 255.
constexpr float kThicknessLogDivisor = 3.4657388f;
constexpr float kThicknessBase = 0.6f;
constexpr float kThicknessByRank = 0.4f;
constexpr float kQuadMaxThickness = 31.0f;
// Corner codes of the packed word, per vertex: u in byte 0, v in byte 1.
constexpr uint8_t kCodeHigh = 218;
constexpr uint8_t kCodeLow = 37;
constexpr uint8_t kCornerCodes[4][2] = {
    {kCodeHigh, kCodeHigh}, {kCodeHigh, kCodeLow}, {kCodeLow, kCodeHigh}, {kCodeLow, kCodeLow}};

// Low 8 bits of a value truncated to an integer; NaN and negatives give 0.
uint8_t quadLowByte(float value) {
    if (!(value >= 0.0f))
        return 0;
    return uint8_t(uint32_t(value < 4294967040.0f ? value : 4294967040.0f) & 0xFFu);
}

void normaliseQuadVector(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// Straight down, the limit of the dome normal as a puff nears the point over the eye.
constexpr float kOverheadNormal[3] = {0.0f, -1.0f, 0.0f};

} // namespace

void buildFlatCorners(const S_CLOUD_PARTICLE& particle, const S_CLOUD_PARTICLE_FIELD& field,
                      const Vector4& eye, float flat[4][2]) {
    const float px = field.centreX + particle.position[0] - eye.getX();
    const float pz = field.centreZ + particle.position[1] - eye.getZ();
    for (uint32_t k = 0; k < 4; ++k) {
        float offset[2];
        particle.corner(k, offset);
        flat[k][0] = px + offset[0];
        flat[k][1] = pz + offset[1];
    }
}

namespace {

void liftCorners(const float flat[4][2], float altitude, const S_CLOUD_PARTICLE_FIELD& field,
                 const Vector4& eye, Vector4 corners[4]) {
    const float ring = kRingFraction * field.viewRange;
    const float peak = (kDomeBase + kDomeByAltitude * altitude) * ring;
    const float fall = kDomeFall / ring;
    for (uint32_t k = 0; k < 4; ++k) {
        float x = flat[k][0];
        float z = flat[k][1];
        const float t = x * x + z * z;
        float h = t * fall + peak;
        if (t >= ring * ring) {
            const float f = ring / std::sqrt(t);
            x *= f;
            z *= f;
            h *= f;
        }
        corners[k] = Vector4(x + eye.getX(), h + eye.getY(), z + eye.getZ(), eye.w());
    }
    float s = field.scale;
    if (s < kCloudQuadMinScale)
        s = kCloudQuadMinScale;
    if (s == 1.0f)
        return;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            centre[i] += corners[k].raw()[i];
    for (float& c : centre)
        c *= 0.25f;
    for (uint32_t k = 0; k < 4; ++k) {
        const float* p = corners[k].raw();
        corners[k] = Vector4(centre[0] + (p[0] - centre[0]) * s, centre[1] + (p[1] - centre[1]) * s,
                             centre[2] + (p[2] - centre[2]) * s, p[3]);
    }
}

} // namespace

void buildCorners(const S_CLOUD_PARTICLE& particle, const S_CLOUD_PARTICLE_FIELD& field, const Vector4& eye,
                  Vector4 corners[4]) {
    float flat[4][2];
    buildFlatCorners(particle, field, eye, flat);
    liftCorners(flat, particle.altitude, field, eye, corners);
}

bool isQuadVisible(const Matrix4& viewProjection, const Vector4 corners[4]) {
    // One bit per clip plane a corner lies beyond: x < -w, x > w, y < -w, y > w, z < -w, z > w.
    uint32_t common = 0x3F;
    for (uint32_t k = 0; k < 4; ++k) {
        Vector4 clip;
        Matrix4::transformVector4(&clip, viewProjection, corners[k]);
        const float w = clip.w();
        uint32_t outside = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float v = clip.raw()[axis];
            if (v < -w)
                outside |= 1u << (2 * axis);
            if (v > w)
                outside |= 2u << (2 * axis);
        }
        common &= outside;
    }
    return common == 0;
}

uint32_t cornerFades(const float flat[4][2], float viewRange, float alpha, uint8_t bytes[4]) {
    const float inner = kFadeStartFraction * viewRange;
    const float outer = kRingFraction * viewRange;
    uint32_t sum = 0;
    for (uint32_t k = 0; k < 4; ++k) {
        const float d = std::sqrt(flat[k][0] * flat[k][0] + flat[k][1] * flat[k][1]);
        float fade;
        if (d >= outer) {
            fade = 0.0f;
        } else if (d <= inner) {
            fade = alpha;
        } else {
            const float t = (d - inner) * (1.0f / (outer - inner));
            fade = (1.0f - t * t) * alpha;
        }
        bytes[k] = quadLowByte(fade * 255.0f);
        sum += bytes[k];
    }
    return sum;
}

uint8_t cloudThicknessCode(float thickness, float altitude) {
    float k = thickness * ((1.0f - altitude) * kThicknessByRank + kThicknessBase);
    k = k > 0.0f ? (k < kQuadMaxThickness ? k : kQuadMaxThickness) : 0.0f;
    return quadLowByte(std::log(k + 1.0f) / kThicknessLogDivisor * 255.0f);
}

bool buildQuad(const S_CLOUD_PARTICLE& particle, S_CLOUD_PARTICLE_VERTEX* out, const Matrix4& viewProjection,
               const Vector4& eye, const S_CLOUD_PARTICLE_FIELD& field, const CCloudParticleTexture& atlas,
               float thickness, bool facing) {
    if (out == nullptr || particle.alpha == 0.0f)
        return false;
    float cellMin[2];
    float cellMax[2];
    // The atlas may have been given fewer cells since the puff picked its own.
    if (!atlas.getCell(particle.cell, cellMin, cellMax))
        return false;

    float flat[4][2];
    buildFlatCorners(particle, field, eye, flat);
    Vector4 corners[4];
    liftCorners(flat, particle.altitude, field, eye, corners);
    if (!isQuadVisible(viewProjection, corners))
        return false;
    uint8_t alphas[4];
    if (cornerFades(flat, field.viewRange, particle.alpha, alphas) == 0)
        return false;

    float normal[3];
    if (facing) {
        normal[0] = normal[1] = normal[2] = 0.0f;
        for (uint32_t k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                normal[i] += corners[k].raw()[i] * 0.25f;
        for (int i = 0; i < 3; ++i)
            normal[i] = eye.raw()[i] - normal[i];
    } else {
        const float g = field.centreX + particle.position[0] - eye.getX();
        const float q = field.centreZ + particle.position[1] - eye.getZ();
        const float o = std::sqrt(g * g + q * q);
        if (o != 0.0f) {
            const float ring = kRingFraction * field.viewRange;
            normal[0] = -g / o;
            normal[1] = -(kNormalRise / ((kDomeFall / ring) * 2.0f * o));
            normal[2] = -q / o;
        } else {
            normal[0] = kOverheadNormal[0];
            normal[1] = kOverheadNormal[1];
            normal[2] = kOverheadNormal[2];
        }
    }
    if (normal[0] == 0.0f && normal[1] == 0.0f && normal[2] == 0.0f) {
        normal[0] = kOverheadNormal[0];
        normal[1] = kOverheadNormal[1];
        normal[2] = kOverheadNormal[2];
    }
    normaliseQuadVector(normal);

    const float c = particle.cosine;
    const float s = particle.sine;
    float binormal[3] = {c * normal[1], -c * normal[0] - s * normal[2], s * normal[1]};
    normaliseQuadVector(binormal);
    float tangent[3] = {normal[1] * binormal[2] - normal[2] * binormal[1],
                        normal[2] * binormal[0] - normal[0] * binormal[2],
                        normal[0] * binormal[1] - normal[1] * binormal[0]};
    normaliseQuadVector(tangent);

    const uint32_t code = cloudThicknessCode(thickness, particle.altitude);
    const float texCoords[4][2] = {{cellMax[0], cellMin[1]},
                                   {cellMax[0], cellMax[1]},
                                   {cellMin[0], cellMin[1]},
                                   {cellMin[0], cellMax[1]}};
    for (uint32_t k = 0; k < 4; ++k) {
        S_CLOUD_PARTICLE_VERTEX& vertex = out[k];
        for (int i = 0; i < 3; ++i) {
            vertex.position[i] = corners[k].raw()[i];
            vertex.normal[i] = normal[i];
            vertex.tangent[i] = tangent[i];
        }
        vertex.packed = uint32_t(kCornerCodes[k][0]) | uint32_t(kCornerCodes[k][1]) << 8 | code << 16 |
                        uint32_t(alphas[k]) << 24;
        vertex.texCoord[0] = texCoords[k][0];
        vertex.texCoord[1] = texCoords[k][1];
    }
    return true;
}

} // namespace vxgl
