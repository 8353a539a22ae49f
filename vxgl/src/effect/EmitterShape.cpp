// The twelve emitter shape kinds: sampling, measures, containment, re-entry of leaving points,
// derived values and the texture source's references and set-up.
#include "vxgl/effect/EmitterShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectWords.h"

namespace vxgl {
namespace {

namespace ew = effectwords;
constexpr float kShapePi = std::numbers::pi_v<float>;

// Block sizes by kind. For kinds 0 to 10 this is the 80 bytes before the parameters plus four
// bytes per float counted in kShapeRows, rounded up to a multiple of 8: kind 0 has 11 floats, so
// 80 + 44 = 124 becomes 128. A new parameter or derived slot has to fit here and in that row.
constexpr uint32_t kShapeBytes[kEmitterShapeKinds] = {128, 96, 112, 112, 112, 88, 96, 112, 96, 88, 80, 152};
// 3 for a volume, 2 for a surface, 1 for a curve and 0 for a point, which tells whether the
// measure of a kind is a volume, an area or a length.
constexpr int32_t kShapeDimension[kEmitterShapeKinds] = {3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 0, 0};

float shpSp(const uint8_t* shape, uint32_t at) { return ew::loadFloat(shape + at); }
void shpSetSp(uint8_t* shape, uint32_t at, float v) { ew::storeFloat(shape + at, v); }
// The matrix is stored row by row, so element (3, 0), the start of the translation, lies 48 bytes
// after kShapeMatrix.
float shpShapeMatrix(const uint8_t* shape, int r, int c) { return shpSp(shape, kShapeMatrix + 4 * uint32_t(4 * r + c)); }

float shpU01() { return randomUnit(); }
// Linear between the two ends, so swapped limits still give values between them.
float shpInRange(float a, float b) { return a + shpU01() * (b - a); }

// p (w = 1) times the shape matrix.
void shpPlaceLocal(const uint8_t* shape, float x, float y, float z, float* out) {
    // Row-vector product: rows 0 to 2 are the images of the local axes and row 3 is the
    // translation. The fourth column goes to out[3], so out needs room for four floats.
    for (int c = 0; c < 4; ++c)
        out[c] = x * shpShapeMatrix(shape, 0, c) + y * shpShapeMatrix(shape, 1, c) + z * shpShapeMatrix(shape, 2, c) +
                 shpShapeMatrix(shape, 3, c);
}

// Determinant of the upper 3x3 part, the factor by which the matrix scales volumes. It is negative
// for a mirroring matrix, so the measures take the absolute value.
float shpDet3(const uint8_t* s) {
    auto m = [s](int r, int c) { return shpShapeMatrix(s, r, c); };
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// Length of the image of local axis r, which is the scale the matrix applies along that axis.
float shpRowLength(const uint8_t* s, int r) {
    const float x = shpShapeMatrix(s, r, 0), y = shpShapeMatrix(s, r, 1), z = shpShapeMatrix(s, r, 2);
    return std::sqrt(x * x + y * y + z * z);
}

// A limit brought into [-pi, pi] by steps of pi. Values far outside are first reduced by a
// remainder of pi (same class, no endless stepping); a limit that is not finite counts as 0.
float shpStepIntoHalfTurns(float a) {
    if (!std::isfinite(a))
        return 0.0f;
    if (std::fabs(a) > 64.0f * kShapePi)
        a = std::fmod(a, kShapePi);
    while (a < -kShapePi)
        a += kShapePi;
    while (a > kShapePi)
        a -= kShapePi;
    return a;
}

// Angles are measured from +z towards +x, as the samplers place x with the sine and z with the
// cosine. Each limit is tested as a half-plane through the y axis, using the tangents that the
// derive functions stored, so no arc tangent is needed per point.
bool shpAzimuthInside(float x, float z, float amin, float amax, float smin, float smax) {
    const float range = amax - amin;
    if (range >= kShapeFullAzimuthRange)
        return true;
    const float lo = shpStepIntoHalfTurns(amin);
    const float hi = shpStepIntoHalfTurns(amax);
    // For a limit with positive cosine, x >= z * tan(limit) is the side of larger angles; beyond a
    // quarter turn the cosine is negative and the comparison turns round. With limits -pi/4 and
    // pi/4, the point x = 0, z = 1 passes both tests, while x = 0, z = -1 fails them.
    const bool lower = std::fabs(lo) < kShapePi * 0.5f ? x >= z * smin : x <= z * smin;
    const bool upper = std::fabs(hi) < kShapePi * 0.5f ? x <= z * smax : x >= z * smax;
    // A sector narrower than half a turn is the overlap of its two half-planes, a wider one is
    // their union. For -3pi/4 to 3pi/4 the point x = 1, z = 0 fails the lower test but passes the
    // upper one, and is rightly inside.
    return range < kShapePi ? lower && upper : lower || upper;
}

// Radial re-entry factor of a sphere or cylinder: a point inside is mirrored through the centre.
float shpRadialWrapFactor(float d, float inner, float outer) {
    // The callers multiply the point by the negated factor, so it comes back on the opposite side.
    // With inner 50 a point at distance 40 gets 60 / 40 and lands at distance 60. The test d > 0
    // keeps a point at the centre from dividing by zero.
    if (d > 0.0f && d < inner)
        return (2.0f * inner - d) / d;
    // With outer 100 a point at distance 110 gets 90 / 110 and lands at distance 90 on the
    // opposite side.
    if (d > outer)
        return (2.0f * outer - d) / d;
    return 1.0f;
}

// Leaves a coordinate within the half extent h as it is and moves one outside by a full extent
// towards the other side: with h = 50, 20 stays 20 and 60 becomes 10 - 50 = -40. It moves once
// only, so 160 becomes 60 and is still outside. h must not be negative, as std::clamp needs
// ordered bounds.
float shpBoxWrapAxis(float c, float h) {
    const float g = std::max(std::fabs(c) - h, 0.0f);
    const float v = g > 0.0f ? -c : c;
    return (c >= 0.0f ? g : -g) + std::clamp(v, -h, h);
}

// Same as shpBoxWrapAxis for a coordinate outside, but one inside changes sign: with h = 50, 60
// becomes -40 and 20 becomes -20.
float shpMirrorWrapAxis(float c, float h) {
    const float g = std::max(std::fabs(c) - h, 0.0f);
    return (c >= 0.0f ? g : -g) + std::clamp(-c, -h, h);
}

void shpKeepPoint(const uint8_t*, float* out, const float* p) { std::memcpy(out, p, 16); }

// Serves as the sampler of the two point kinds: the result is the shape's origin and no random
// number is drawn.
void shpTranslationRow(const uint8_t* shape, float* out) {
    for (int c = 0; c < 4; ++c)
        out[c] = shpShapeMatrix(shape, 3, c);
}

// --- generatePoint per kind ---

void pointSphereSector(const uint8_t* s, float* out) {
    const float phi = shpInRange(shpSp(s, 88), shpSp(s, 92));
    // Slots 108 and 112 hold the cosines of the polar limits. Drawing the cosine evenly, not the
    // angle, spreads points evenly over the sphere instead of crowding them at the poles. The
    // slots are only valid after deriveSphereSector has run on the current limits.
    const float c = shpInRange(shpSp(s, 108), shpSp(s, 112));
    const float inner = shpSp(s, 80), outer = shpSp(s, 84);
    // A zero outer radius would divide by zero; ratio 0 then leads to r = 0, the shape's origin.
    const float ratio = outer != 0.0f ? inner / outer : 0.0f;
    const float f = ratio * ratio * ratio;
    // Volume grows with the cube of the radius, so the cube is drawn evenly and the root taken.
    // With inner 50 and outer 100, f is 0.125; a draw of 0 gives l = 0.5 and r = 50, a draw of 1
    // gives r = 100.
    const float l = std::cbrt(f + shpU01() * (1.0f - f));
    // The clamp guards the root against a cosine that rounding has pushed slightly past 1, which
    // would give NaN.
    const float sine = std::sqrt(std::max(0.0f, 1.0f - c * c));
    const float r = outer * l;
    shpPlaceLocal(s, r * sine * std::sin(phi), r * c, r * sine * std::cos(phi), out);
}

void pointBox(const uint8_t* s, float* out) {
    // The parameters are full edge lengths, centred on the origin: an edge of 100 gives -50 to 50.
    const float x = (shpU01() - 0.5f) * shpSp(s, 80);
    const float y = (shpU01() - 0.5f) * shpSp(s, 84);
    const float z = (shpU01() - 0.5f) * shpSp(s, 88);
    shpPlaceLocal(s, x, y, z, out);
}

// Area grows with the square of the radius, so the square is drawn evenly. With inner 0 and outer
// 100, a draw of 0.25 gives 50, since a quarter of the disc lies within half its radius.
float shpRingRadius(float inner, float outer) { return std::sqrt(shpU01() * (outer * outer - inner * inner) + inner * inner); }

void pointCylinderSector(const uint8_t* s, float* out) {
    const float phi = shpInRange(shpSp(s, 88), shpSp(s, 92));
    const float y = (shpU01() - 0.5f) * shpSp(s, 96);
    const float r = shpRingRadius(shpSp(s, 80), shpSp(s, 84));
    shpPlaceLocal(s, r * std::sin(phi), y, r * std::cos(phi), out);
}

void pointSphereSurface(const uint8_t* s, float* out) {
    const float phi = shpInRange(shpSp(s, 84), shpSp(s, 88));
    // Slots 100 and 104 are derived cosines of the polar limits, so deriveSphereSurface has to run
    // after a limit changes.
    const float c = shpInRange(shpSp(s, 100), shpSp(s, 104));
    const float sine = std::sqrt(std::max(0.0f, 1.0f - c * c));
    const float r = shpSp(s, 80);
    shpPlaceLocal(s, r * sine * std::sin(phi), r * c, r * sine * std::cos(phi), out);
}

void pointDiscSector(const uint8_t* s, float* out) {
    const float phi = shpInRange(shpSp(s, 88), shpSp(s, 92));
    const float r = shpRingRadius(shpSp(s, 80), shpSp(s, 84));
    shpPlaceLocal(s, r * std::sin(phi), 0.0f, r * std::cos(phi), out);
}

void pointRectangle(const uint8_t* s, float* out) {
    const float x = (shpU01() - 0.5f) * shpSp(s, 80);
    const float z = (shpU01() - 0.5f) * shpSp(s, 84);
    shpPlaceLocal(s, x, 0.0f, z, out);
}

void pointCylinderSurface(const uint8_t* s, float* out) {
    const float phi = shpInRange(shpSp(s, 84), shpSp(s, 88));
    const float y = (shpU01() - 0.5f) * shpSp(s, 92);
    const float r = shpSp(s, 80);
    shpPlaceLocal(s, r * std::sin(phi), y, r * std::cos(phi), out);
}

void pointConeSurface(const uint8_t* s, float* out) {
    const float phi = shpInRange(shpSp(s, 88), shpSp(s, 92));
    // Here the two radii are distances from the apex along the slope. The apex sits at the local
    // origin, the cone opens along +y, and slot 96 is the angle between axis and slope. Area on
    // the slope also grows with the squared distance, so shpRingRadius fits.
    const float l = shpRingRadius(shpSp(s, 80), shpSp(s, 84));
    const float a = shpSp(s, 96);
    shpPlaceLocal(s, l * std::sin(a) * std::sin(phi), l * std::cos(a), l * std::sin(a) * std::cos(phi), out);
}

void pointArc(const uint8_t* s, float* out) {
    const float phi = shpInRange(shpSp(s, 84), shpSp(s, 88));
    const float r = shpSp(s, 80);
    shpPlaceLocal(s, r * std::sin(phi), 0.0f, r * std::cos(phi), out);
}

// The line runs along local y, centred on the origin, with slot 80 as its full length.
void pointLine(const uint8_t* s, float* out) { shpPlaceLocal(s, 0.0f, (shpU01() - 0.5f) * shpSp(s, 80), 0.0f, out); }

// --- measures ---

float measureSphereSector(const uint8_t* s) {
    // Integral over the sector: difference of cubed radii times cosine span times azimuth span,
    // divided by 3. For the defaults that is 1000000 * 2 * 2pi / 3, about 4.19 million, the volume
    // of a sphere of radius 100. Slots 104 to 112 must be up to date.
    return std::fabs(shpDet3(s) * shpSp(s, 104) * (shpSp(s, 112) - shpSp(s, 108)) * (shpSp(s, 92) - shpSp(s, 88)) / 3.0f);
}
float measureBox(const uint8_t* s) { return std::fabs(shpDet3(s) * shpSp(s, 80) * shpSp(s, 84) * shpSp(s, 88)); }
float measureCylinderSector(const uint8_t* s) {
    // Height times half the difference of squared radii (slot 100) times the azimuth span, scaled
    // by the matrix's volume factor.
    return std::fabs(shpDet3(s) * shpSp(s, 96) * shpSp(s, 100) * (shpSp(s, 92) - shpSp(s, 88)) * 0.5f);
}
float measureSphereSurface(const uint8_t* s) {
    // Cosine span times azimuth span times squared radius, in the shape's local units; the matrix
    // does not enter.
    return std::fabs((shpSp(s, 104) - shpSp(s, 100)) * (shpSp(s, 88) - shpSp(s, 84))) * shpSp(s, 80) * shpSp(s, 80);
}
float measureDiscSector(const uint8_t* s) {
    // The disc lies in the local xz plane, so the scale is taken from rows 0 and 2. Their product
    // is the exact area factor while those rows are perpendicular.
    return std::fabs(shpRowLength(s, 0) * shpRowLength(s, 2) * shpSp(s, 96) * (shpSp(s, 92) - shpSp(s, 88)) * 0.5f);
}
float measureRectangle(const uint8_t* s) { return std::fabs(shpRowLength(s, 0) * shpRowLength(s, 2) * shpSp(s, 80) * shpSp(s, 84)); }
float measureCylinderSurface(const uint8_t* s) { return std::fabs((shpSp(s, 88) - shpSp(s, 84)) * shpSp(s, 92) * shpSp(s, 80)); }
float measureConeSurface(const uint8_t* s) {
    // Unrolled, the cone is a flat ring sector whose angle is the azimuth span times the sine of
    // the slope angle. For the defaults 0.5 * 10000 * 2pi * 0.5 is about 15708, which equals pi
    // times base radius 50 times slope 100.
    return std::fabs(std::sin(shpSp(s, 96)) * shpSp(s, 100) * (shpSp(s, 92) - shpSp(s, 88)) * 0.5f);
}
float measureArc(const uint8_t* s) { return std::fabs((shpSp(s, 88) - shpSp(s, 84)) * shpSp(s, 80)); }
float measureLine(const uint8_t* s) { return shpRowLength(s, 1) * shpSp(s, 80); }
float shpMeasureOne(const uint8_t*) { return 1.0f; }

// --- containment ---

bool containsSphereSector(const uint8_t* s, const float* p) {
    // As in the other containment and re-entry functions, p is in the shape's local space: the
    // matrix is not applied here, so the caller has to bring the point there first.
    const float r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    const float inner = shpSp(s, 80), outer = shpSp(s, 84);
    if (r2 > outer * outer || r2 < inner * inner)
        return false;
    // A full polar range skips the test and its square root. Otherwise y is compared with cosine
    // times r instead of dividing by r, which also holds at the centre, where r is 0.
    if (shpSp(s, 112) - shpSp(s, 108) < kShapeFullPolarRange) {
        const float r = std::sqrt(r2);
        if (p[1] < shpSp(s, 108) * r || p[1] > shpSp(s, 112) * r)
            return false;
    }
    return shpAzimuthInside(p[0], p[2], shpSp(s, 88), shpSp(s, 92), shpSp(s, 120), shpSp(s, 116));
}

bool containsBox(const uint8_t* s, const float* p) {
    // The faces themselves count as outside, unlike the radius limits of the sphere, cylinder and
    // disc, which count as inside.
    return std::fabs(p[0]) < shpSp(s, 80) * 0.5f && std::fabs(p[1]) < shpSp(s, 84) * 0.5f && std::fabs(p[2]) < shpSp(s, 88) * 0.5f;
}

bool shpInsideRing(const uint8_t* s, const float* p) {
    const float r2 = p[0] * p[0] + p[2] * p[2];
    const float inner = shpSp(s, 80), outer = shpSp(s, 84);
    // Compares squares to avoid a root; the height p[1] is left to the caller.
    return !(r2 > outer * outer || r2 < inner * inner);
}

bool containsCylinderSector(const uint8_t* s, const float* p) {
    const float h = shpSp(s, 96) * 0.5f;
    if (p[1] < -h || p[1] > h || !shpInsideRing(s, p))
        return false;
    return shpAzimuthInside(p[0], p[2], shpSp(s, 88), shpSp(s, 92), shpSp(s, 108), shpSp(s, 104));
}

bool containsDiscSector(const uint8_t* s, const float* p) {
    // Height is not tested, so a point above or below the disc counts as inside when its x and z
    // fit. The tangent of the lower limit is in slot 104 and that of the upper in slot 100, hence
    // their order here.
    return shpInsideRing(s, p) && shpAzimuthInside(p[0], p[2], shpSp(s, 88), shpSp(s, 92), shpSp(s, 104), shpSp(s, 100));
}

bool containsRectangle(const uint8_t* s, const float* p) {
    return std::fabs(p[0]) < shpSp(s, 80) * 0.5f && std::fabs(p[2]) < shpSp(s, 84) * 0.5f;
}

// Tests only the position along the line; the distance from it in x and z is ignored.
bool containsLine(const uint8_t* s, const float* p) { return shpSp(s, 80) * 0.5f > std::fabs(p[1]); }
bool shpContainsNothing(const uint8_t*, const float*) { return false; }

// --- re-entry ---

void wrapSphereSector(const uint8_t* s, float* out, const float* p) {
    const float d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // The factor is 1 for a point within the shell, so with the minus signs below such a point is
    // mirrored through the centre too. The distance is taken before out is written, so out may be
    // the same array as p.
    const float e = shpRadialWrapFactor(d, shpSp(s, 80), shpSp(s, 84));
    out[0] = -e * p[0];
    out[1] = -e * p[1];
    out[2] = -e * p[2];
    out[3] = p[3];
}

void wrapBox(const uint8_t* s, float* out, const float* p) {
    // The three edge lengths lie next to each other from slot 80, so axis c finds its own at 80 +
    // 4 * c. An axis that has not left the box keeps its coordinate.
    for (int c = 0; c < 3; ++c)
        out[c] = shpBoxWrapAxis(p[c], shpSp(s, 80 + 4 * uint32_t(c)) * 0.5f);
    out[3] = p[3];
}

void shpWrapRadialXz(const uint8_t* s, float* out, const float* p) {
    // Distance from the y axis only. Writes out[0] and out[2]; the caller fills y and w.
    const float rho = std::sqrt(p[0] * p[0] + p[2] * p[2]);
    const float e = shpRadialWrapFactor(rho, shpSp(s, 80), shpSp(s, 84));
    out[0] = -e * p[0];
    out[2] = -e * p[2];
}

void wrapCylinderSector(const uint8_t* s, float* out, const float* p) {
    // Height follows the box rule, unchanged while inside, whereas x and z are turned to the
    // opposite side of the axis in either case.
    const float y = shpBoxWrapAxis(p[1], shpSp(s, 96) * 0.5f);
    shpWrapRadialXz(s, out, p);
    out[1] = y;
    out[3] = p[3];
}

void wrapDiscSector(const uint8_t* s, float* out, const float* p) {
    const float y = p[1], w = p[3];
    shpWrapRadialXz(s, out, p);
    out[1] = y;
    out[3] = w;
}

void wrapRectangle(const uint8_t* s, float* out, const float* p) {
    const float x = shpMirrorWrapAxis(p[0], shpSp(s, 80) * 0.5f);
    const float z = shpMirrorWrapAxis(p[2], shpSp(s, 84) * 0.5f);
    out[0] = x;
    out[1] = p[1];
    out[2] = z;
    out[3] = p[3];
}

void wrapLine(const uint8_t* s, float* out, const float* p) {
    const float y = shpMirrorWrapAxis(p[1], shpSp(s, 80) * 0.5f);
    // memmove allows out and p to be the same array; the new y is then written over the copied
    // one.
    std::memmove(out, p, 16);
    out[1] = y;
}

// --- derived values ---

void deriveSphereSector(uint8_t* s) {
    const float inner = shpSp(s, 80), outer = shpSp(s, 84);
    // Parameters take slots 80 to 100 and derived values start at 104. Sampling, measure and
    // containment read the derived slots without checking them, so this has to run after each
    // change of a parameter.
    shpSetSp(s, 104, outer * outer * outer - inner * inner * inner);
    // The cosine falls as the polar angle grows, so the larger angle (slot 100) gives the lower
    // bound. Limits 0 and pi give -1 in slot 108 and 1 in slot 112.
    shpSetSp(s, 108, std::cos(shpSp(s, 100)));
    shpSetSp(s, 112, std::cos(shpSp(s, 96)));
    shpSetSp(s, 116, std::tan(shpSp(s, 92)));
    shpSetSp(s, 120, std::tan(shpSp(s, 88)));
}
void deriveCylinderSector(uint8_t* s) {
    // Height is a parameter in slot 96, so the derived values start at 100 here and not at 96 as
    // for the disc.
    shpSetSp(s, 100, shpSp(s, 84) * shpSp(s, 84) - shpSp(s, 80) * shpSp(s, 80));
    shpSetSp(s, 104, std::tan(shpSp(s, 92)));
    shpSetSp(s, 108, std::tan(shpSp(s, 88)));
}
void deriveSphereSurface(uint8_t* s) {
    shpSetSp(s, 100, std::cos(shpSp(s, 96)));
    shpSetSp(s, 104, std::cos(shpSp(s, 92)));
}
void deriveDiscSector(uint8_t* s) {
    shpSetSp(s, 96, shpSp(s, 84) * shpSp(s, 84) - shpSp(s, 80) * shpSp(s, 80));
    shpSetSp(s, 100, std::tan(shpSp(s, 92)));
    shpSetSp(s, 104, std::tan(shpSp(s, 88)));
}
void deriveConeSurface(uint8_t* s) {
    shpSetSp(s, 100, shpSp(s, 84) * shpSp(s, 84) - shpSp(s, 80) * shpSp(s, 80));
    shpSetSp(s, 104, std::cos(shpSp(s, 96)));
}
void shpDeriveNothing(uint8_t*) {}

// --- texture source references ---

CDX11TextureBase* shpSourceTexture(const uint8_t* s, uint32_t at) {
    // Pointers are kept as raw bytes in the block, so they are copied out with memcpy rather than
    // read through a cast, which would break aliasing and alignment rules.
    CDX11TextureBase* t;
    std::memcpy(&t, s + at, sizeof t);
    return t;
}
void shpSetSourceTexture(uint8_t* s, uint32_t at, CDX11TextureBase* t) { std::memcpy(s + at, &t, sizeof t); }

// Takes one reference per filled slot, so a texture held in both slots counts twice. Pairs with
// shpReleaseSourceRefs, for instance when the bytes of a shape are duplicated and both copies will
// release.
void shpAddSourceRefs(uint8_t* s) {
    for (uint32_t at : {kShapeTexture, kShapeSecondResource})
        if (CDX11TextureBase* t = shpSourceTexture(s, at))
            t->addRef();
}

void shpReleaseSourceRefs(uint8_t* s) {
    for (uint32_t at : {kShapeTexture, kShapeSecondResource}) {
        CDX11TextureBase* t = shpSourceTexture(s, at);
        // The slot is emptied before the release, so the block never holds a pointer to a texture
        // that may be gone, and a second call does nothing.
        shpSetSourceTexture(s, at, nullptr);
        if (t != nullptr)
            t->release();
    }
}

void shpNoResources(uint8_t*) {}

template <void (*Point)(const uint8_t*, float*)>
void shpManyPoints(const uint8_t* s, uint32_t count, float* out) {
    // Writes four floats per point, so out needs 4 * count floats. The index is widened first
    // because 4 * i would wrap in 32 bits from 2^30 points on.
    for (uint32_t i = 0; i < count; ++i)
        Point(s, out + 4 * size_t(i));
}

// Turns a constant into a plain function, so that each row of the table can hold its counts as
// function pointers.
template <int Floats>
int32_t shpFloatCount() {
    return Floats;
}

// The order of the entries has to follow the fields of S_EMITTER_SHAPE_OPS, as the row is filled
// by position. floats counts parameters plus derived values, params the parameters alone: the
// sphere sector has 6 parameters and 5 derived values, giving 11 and 6.
#define VXGL_SHAPE_ROW(kind, point, measure, contains, derive, floats, params, wrap, addRefs, release)                  \
    {[](const uint8_t*) { return kShapeDimension[kind]; }, measure, point, shpManyPoints<point>, contains, derive,         \
     shpFloatCount<floats>, shpFloatCount<params>, wrap, addRefs, release}

// Indexed directly by kind, so the rows must stay in kind order. Surfaces and arcs contain nothing
// and keep a leaving point as it is; only the last row, the texture source, holds references.
const S_EMITTER_SHAPE_OPS kShapeRows[kEmitterShapeKinds] = {
    VXGL_SHAPE_ROW(0, pointSphereSector, measureSphereSector, containsSphereSector, deriveSphereSector, 11, 6,
                   wrapSphereSector, shpNoResources, shpNoResources),
    VXGL_SHAPE_ROW(1, pointBox, measureBox, containsBox, shpDeriveNothing, 3, 3, wrapBox, shpNoResources, shpNoResources),
    VXGL_SHAPE_ROW(2, pointCylinderSector, measureCylinderSector, containsCylinderSector, deriveCylinderSector, 8, 5,
                   wrapCylinderSector, shpNoResources, shpNoResources),
    VXGL_SHAPE_ROW(3, pointSphereSurface, measureSphereSurface, shpContainsNothing, deriveSphereSurface, 7, 5, shpKeepPoint,
                   shpNoResources, shpNoResources),
    VXGL_SHAPE_ROW(4, pointDiscSector, measureDiscSector, containsDiscSector, deriveDiscSector, 7, 4, wrapDiscSector,
                   shpNoResources, shpNoResources),
    VXGL_SHAPE_ROW(5, pointRectangle, measureRectangle, containsRectangle, shpDeriveNothing, 2, 2, wrapRectangle,
                   shpNoResources, shpNoResources),
    VXGL_SHAPE_ROW(6, pointCylinderSurface, measureCylinderSurface, shpContainsNothing, shpDeriveNothing, 4, 4, shpKeepPoint,
                   shpNoResources, shpNoResources),
    VXGL_SHAPE_ROW(7, pointConeSurface, measureConeSurface, shpContainsNothing, deriveConeSurface, 7, 5, shpKeepPoint,
                   shpNoResources, shpNoResources),
    VXGL_SHAPE_ROW(8, pointArc, measureArc, shpContainsNothing, shpDeriveNothing, 3, 3, shpKeepPoint, shpNoResources, shpNoResources),
    VXGL_SHAPE_ROW(9, pointLine, measureLine, containsLine, shpDeriveNothing, 1, 1, wrapLine, shpNoResources, shpNoResources),
    VXGL_SHAPE_ROW(10, shpTranslationRow, shpMeasureOne, shpContainsNothing, shpDeriveNothing, 0, 0, shpKeepPoint, shpNoResources,
                   shpNoResources),
    VXGL_SHAPE_ROW(11, shpTranslationRow, shpMeasureOne, shpContainsNothing, shpDeriveNothing, 0, 0, shpKeepPoint, shpAddSourceRefs,
                   shpReleaseSourceRefs),
};

#undef VXGL_SHAPE_ROW

// Writes the values one after another from kShapeParameters, so each list in initEmitterShape has
// to be in slot order and covers the parameters, not the derived values.
void shpSetDefaults(uint8_t* s, std::initializer_list<float> values) {
    uint32_t at = kShapeParameters;
    for (float v : values) {
        shpSetSp(s, at, v);
        at += 4;
    }
}

} // namespace

// There is no range check: kind must be 0 to 11. emitterShapeBytes returns 0 for other values and
// can be used to test first.
const S_EMITTER_SHAPE_OPS& emitterShapeOps(int32_t kind) { return kShapeRows[kind]; }

// Stores the address of a static table row in the block. The address means nothing in another
// process, so a shape loaded from stored bytes has to be bound again. The kind must already be set
// and valid.
void bindShapeOps(uint8_t* shape) {
    const S_EMITTER_SHAPE_OPS* row = &kShapeRows[shapeKind(shape)];
    std::memcpy(shape + kShapeOpsPointer, &row, sizeof row);
}

// Gives null for a block that was freshly initialised or cleared and not yet bound.
const S_EMITTER_SHAPE_OPS* boundShapeOps(const uint8_t* shape) {
    const S_EMITTER_SHAPE_OPS* row;
    std::memcpy(&row, shape + kShapeOpsPointer, sizeof row);
    return row;
}

int32_t shapeKind(const uint8_t* shape) { return ew::load32(shape + kShapeKind); }

uint32_t emitterShapeBytes(int32_t kind) { return kind >= 0 && kind < kEmitterShapeKinds ? kShapeBytes[kind] : 0; }

// Fills a block of at least emitterShapeBytes(kind) bytes with defaults. Old contents are
// overwritten without releasing anything, so a texture source must have given up its references
// before. The ops pointer ends up null; bindShapeOps sets it.
void initEmitterShape(uint8_t* shape, int32_t kind) {
    std::memset(shape, 0, kShapeBytes[kind]);
    ew::store32(shape, int32_t(kShapeBytes[kind]));
    ew::store32(shape + kShapeKind, kind);
    // Steps of 5 elements hit the diagonal 0, 5, 10 and 15, making the zeroed matrix an identity.
    for (int i = 0; i < 4; ++i)
        shpSetSp(shape, kShapeMatrix + 4 * uint32_t(5 * i), 1.0f);
    switch (kind) {
    case SHAPE_SPHERE_SECTOR:
        shpSetDefaults(shape, {0.0f, 100.0f, -kShapePi, kShapePi, 0.0f, kShapePi});
        break;
    case SHAPE_BOX:
        shpSetDefaults(shape, {100.0f, 100.0f, 100.0f});
        break;
    case SHAPE_CYLINDER_SECTOR:
        shpSetDefaults(shape, {0.0f, 100.0f, -kShapePi, kShapePi, 100.0f});
        break;
    case SHAPE_SPHERE_SURFACE:
        shpSetDefaults(shape, {100.0f, -kShapePi, kShapePi, 0.0f, kShapePi});
        break;
    case SHAPE_DISC_SECTOR:
        shpSetDefaults(shape, {0.0f, 100.0f, -kShapePi, kShapePi});
        break;
    case SHAPE_RECTANGLE:
        shpSetDefaults(shape, {100.0f, 100.0f});
        break;
    case SHAPE_CYLINDER_SURFACE:
        shpSetDefaults(shape, {100.0f, -kShapePi, kShapePi, 100.0f});
        break;
    case SHAPE_CONE_SURFACE:
        shpSetDefaults(shape, {0.0f, 100.0f, -kShapePi, kShapePi, 0.5235988f});
        // The last value is the slope angle in radians, pi / 6 or 30 degrees, so the base radius
        // is half the slope length.
        break;
    case SHAPE_ARC:
        shpSetDefaults(shape, {100.0f, -kShapePi, kShapePi});
        break;
    case SHAPE_LINE:
        shpSetDefaults(shape, {100.0f});
        break;
    case SHAPE_TEXTURE_SOURCE:
        // With the minimum left at 0 this makes the range 1 wide; a range of zero width would
        // divide by zero in getChannelDecodeWeights.
        shpSetSp(shape, kShapeRangeMax, 1.0f);
        break;
    default:
        break;
    }
    // Must come after the defaults, from which it computes. Without it both cosine slots of a
    // sphere would stay 0 and every sample would fall on the equator.
    kShapeRows[kind].updateDerived(shape);
}

// Wipes the values that are only valid in memory. The textures are not released, so a block that
// owns its references has to release them first.
void clearShapeRuntime(uint8_t* shape) {
    std::memset(shape + kShapeOpsPointer, 0, 8);
    if (shapeKind(shape) == SHAPE_TEXTURE_SOURCE) {
        shpSetSourceTexture(shape, kShapeTexture, nullptr);
        shpSetSourceTexture(shape, kShapeSecondResource, nullptr);
    }
}

// Checks a stored shape before its bytes are used: position, kind, recorded size, then full
// extent. It stops at the first failure, and error may be null. Parameter values are not examined.
bool verifyEmitterShape(const uint8_t* block, uint32_t length, int64_t at, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    // Comes before the first load from the block, so that the size and kind can be read.
    if (at < 0 || at % 4 != 0 || at + 8 > int64_t(length))
        return fail("shape outside the block");
    const int32_t kind = ew::load32(block + at + kShapeKind);
    const uint32_t bytes = emitterShapeBytes(kind);
    if (bytes == 0)
        return fail("shape kind " + std::to_string(kind) + " outside 0 to 11");
    if (ew::loadU32(block + at) != bytes)
        return fail("shape of kind " + std::to_string(kind) + " is not " + std::to_string(bytes) + " bytes");
    // In a block of 200 bytes a box at 80 ends at 176 and passes, while a sphere sector there
    // would end at 208 and fails.
    if (at + int64_t(bytes) > int64_t(length))
        return fail("shape runs past the block");
    return true;
}

// The old pointers are read from the block, so it must have been initialised as a texture source;
// stray bytes there would be released as textures. Either texture of the setup may be null.
void setTextureSource(uint8_t* s, const S_TEXTURE_SOURCE_SETUP& setup) {
    // New references are taken before the old ones are dropped, so setting the same texture again
    // never lets it go.
    CDX11TextureBase* oldTexture = shpSourceTexture(s, kShapeTexture);
    CDX11TextureBase* oldSecond = shpSourceTexture(s, kShapeSecondResource);
    if (setup.texture != nullptr)
        setup.texture->addRef();
    if (setup.second != nullptr)
        setup.second->addRef();
    shpSetSourceTexture(s, kShapeTexture, setup.texture);
    shpSetSourceTexture(s, kShapeSecondResource, setup.second);
    if (oldTexture != nullptr)
        oldTexture->release();
    if (oldSecond != nullptr)
        oldSecond->release();
    std::memcpy(s + kShapeSourceValue, &setup.value, 8);
    ew::store32(s + kShapeDecodeMode, setup.decodeMode);
    // The main texture gives the size, else the second one, else 1 by 1, which keeps the default
    // rectangle and cell from being empty.
    CDX11TextureBase* sized = setup.texture != nullptr ? setup.texture : setup.second;
    const int32_t width = sized != nullptr ? int32_t(sized->getWidth()) : 1;
    const int32_t height = sized != nullptr ? int32_t(sized->getHeight()) : 1;
    int32_t rect[4] = {0, 0, width, height};
    if (setup.rect != nullptr) {
        rect[0] = setup.rect[0];
        rect[1] = setup.rect[1];
        // The setup gives left, top, right, bottom, while the block keeps x, y, width, height:
        // {16, 8, 80, 40} is stored as {16, 8, 64, 32}.
        rect[2] = setup.rect[2] - setup.rect[0];
        rect[3] = setup.rect[3] - setup.rect[1];
    }
    for (int i = 0; i < 4; ++i)
        ew::store32(s + kShapeTexelRect + 4 * uint32_t(i), rect[i]);
    if (setup.grid != nullptr) {
        std::memcpy(s + kShapeCellGrid, setup.grid, 24);
    } else {
        // Without a grid a single cell of the full texture size starts at 0, 0, and the value
        // range is 0 to 1.
        ew::store32(s + kShapeCellGrid, width);
        ew::store32(s + kShapeCellGrid + 4, height);
        ew::store32(s + kShapeCellGrid + 8, 0);
        ew::store32(s + kShapeCellGrid + 12, 0);
        shpSetSp(s, kShapeRangeMin, 0.0f);
        shpSetSp(s, kShapeRangeMax, 1.0f);
    }
    // Only these two bits are replaced; other flags in the word keep their state.
    uint32_t flags = ew::loadU32(s + kShapeSourceFlags) & ~(kShapeSourceWholeCell | kShapeSourceSecondFlag);
    flags |= (setup.flag0 != 0 ? kShapeSourceWholeCell : 0u) | (setup.flag1 != 0 ? kShapeSourceSecondFlag : 0u);
    ew::store32(s + kShapeSourceFlags, int32_t(flags));
}

// Writes scale and offset for u, then for v, to be applied to coordinates from -1 to 1. The v
// scale is negative, so +1 maps to the top row of the texture. The cell is mapped first, then the
// result is fitted into the texel rectangle.
void getTextureUvTransform(const uint8_t* s, float* out) {
    CDX11TextureBase* t = shpSourceTexture(s, kShapeTexture);
    // Same preference as in setTextureSource. With neither texture the result is all zero, and the
    // divisions by the texture size are not reached.
    if (t == nullptr)
        t = shpSourceTexture(s, kShapeSecondResource);
    if (t == nullptr) {
        std::fill(out, out + 4, 0.0f);
        return;
    }
    const float tw = float(t->getWidth()), th = float(t->getHeight());
    if ((ew::loadU32(s + kShapeSourceFlags) & kShapeSourceWholeCell) != 0) {
        out[0] = 0.5f;
        out[1] = 0.5f;
        out[2] = -0.5f;
        out[3] = 0.5f;
    } else {
        const float cw = float(ew::load32(s + kShapeCellGrid)), ch = float(ew::load32(s + kShapeCellGrid + 4));
        const float sx = float(ew::load32(s + kShapeCellGrid + 8)), sy = float(ew::load32(s + kShapeCellGrid + 12));
        // Half the cell as scale, its middle as offset: a cell 64 wide starting at 32 in a texture
        // of 256 gives 0.125 and 0.25, which spans 0.125 to 0.375, or texels 32 to 96.
        out[0] = cw * 0.5f / tw;
        out[1] = (sx + cw * 0.5f) / tw;
        out[2] = ch * -0.5f / th;
        out[3] = (sy + ch * 0.5f) / th;
    }
    const float x0 = float(ew::load32(s + kShapeTexelRect)), y0 = float(ew::load32(s + kShapeTexelRect + 4));
    const float width = float(ew::load32(s + kShapeTexelRect + 8)), height = float(ew::load32(s + kShapeTexelRect + 12));
    // Each line rescales its own slot, so the cell result must be complete by now. With the
    // whole-cell flag, a rectangle 128 wide at x = 64 in a texture of 256 turns 0.5 and 0.5 into
    // 0.25 and 0.5, covering u from 0.25 to 0.75.
    out[0] = width * out[0] / tw;
    out[1] = (width * out[1] + x0) / tw;
    out[2] = height * out[2] / th;
    out[3] = (height * out[3] + y0) / th;
}

// Produces four weights whose dot product with a texel gives the decoded value, so the decode mode
// becomes plain data.
void getChannelDecodeWeights(const uint8_t* s, float* out) {
    const bool normalise = (ew::loadU32(s + kShapeSourceFlags) & kShapeSourceWholeCell) != 0;
    // With the flag set the value is divided by the width of its range, so 0 to 4 gives k = 0.25.
    // The minimum is not subtracted here, and the two ends must differ.
    const float k = normalise ? 1.0f / (shpSp(s, kShapeRangeMax) - shpSp(s, kShapeRangeMin)) : 1.0f;
    // The weights join three 8-bit channels into one value. A channel arrives as n / 255, so 255 /
    // 256 turns the highest into n / 256. The lowest uses 256 instead of 255 so that the three add
    // up to exactly k: 255/256 + 255/65536 + 1/65536 = 1, and three full channels decode to k.
    const float high = k * 255.0f / 256.0f, mid = k * 255.0f / 65536.0f, low = k * 256.0f * 0x1p-24f;
    std::fill(out, out + 4, 0.0f);
    switch (ew::load32(s + kShapeDecodeMode)) {
    // Modes 1 and 5 have the most significant part in the first component, 2 and 6 in the fourth,
    // going down to the second.
    case 1:
    case 5:
        out[0] = high;
        out[1] = mid;
        out[2] = low;
        break;
    case 2:
    case 6:
        out[1] = low;
        out[2] = mid;
        out[3] = high;
        break;
    case 3:
    // Modes 3 and 7 take the first component alone and 4 and 8 the fourth, with no packing. An
    // unlisted mode leaves all weights 0, so it decodes to 0.
    case 7:
        out[0] = k;
        break;
    case 4:
    case 8:
        out[3] = k;
        break;
    default:
        break;
    }
}

} // namespace vxgl
