// The convex-hull builder: centring, the per-octant vertex and face lists and the "HLP_" image.
#include "vxgl/collision/HullBuilder.h"

#include <cmath>
#include <cstring>

#include "vxgl/math/ScalarMath.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/spatial/EngineContainers.h"

namespace vxgl {

namespace {

// Turns a vertex and triangle list into one contiguous polytope image and, on request, creates a
// resource from it. The points are centred on their mean, then a sphere of sample directions
// finds, for each octant, the vertices that lie furthest out and the faces the direction leaves
// through. Sizes and offsets are laid out first, and only then are the header, faces, vertices and
// lists written at those offsets. The resource function wraps this with working copies from the
// caller's allocator, which it frees before returning.
struct HullBuildPoint {
    float x, y, z;
};

constexpr float kSampleStep = 0.043633234f; // 2.5 degrees
constexpr float kTwoPiF = 6.2831855f;
// Below this offset on all three axes the points stay exactly as given, so input that is already
// centred picks up no rounding.
constexpr float kCentreBand = 0.0011920929f;

// Rounds up to a multiple of 16: 17 becomes 32, while 16 stays 16.
uint64_t alignHull16(uint64_t v) {
    return (v + 15) & ~uint64_t(15);
}

float hullPointDot(const HullBuildPoint& a, const float d[3]) {
    return a.x * d[0] + a.y * d[1] + a.z * d[2];
}

// Whether the ray from the origin along d meets the triangle (both sides).
bool hullRayHitsTriangle(const float d[3], const HullBuildPoint& a, const HullBuildPoint& b, const HullBuildPoint& c) {
    // Solves for the barycentric coordinates u and v and the distance along d, with the ray origin
    // fixed at zero, hence s = -a below. The borders count as hits, so a ray through a shared edge
    // can be credited to both faces.
    const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                        d[0] * e2[1] - d[1] * e2[0]};
    const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // A ray parallel to the plane, or a triangle without area, would divide by a value near zero
    // here.
    if (std::fabs(det) < 1e-12f)
        return false;
    const float inv = 1.0f / det;
    const float s[3] = {-a.x, -a.y, -a.z};
    const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                        s[0] * e1[1] - s[1] * e1[0]};
    const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv >= 0.0f;
}

// One bit per axis, set only for a strictly positive component: (0.5, -0.2, 0.3) gives 1 | 4 = 5,
// and (1, 0, 0) gives 1. Zero counts with the negative side.
uint32_t hullSampleOctant(const float d[3]) {
    return (d[0] > 0 ? 1u : 0u) | (d[1] > 0 ? 2u : 0u) | (d[2] > 0 ? 4u : 0u);
}

// Copies bytes, so the offset needs no alignment, but both bytes must lie inside the vector, which
// has to be sized beforehand.
void putHullU16(std::vector<uint8_t>& out, uint64_t at, uint16_t v) {
    std::memcpy(out.data() + at, &v, 2);
}

bool buildHullImageFromPoints(const std::vector<HullBuildPoint>& input, const std::vector<uint16_t>& indices,
                              bool withOctantLists, std::vector<uint8_t>& out) {
    // Up to 65536 points are allowed because the highest index, 65535, still fits 16 bits. An
    // empty index list passes and gives an image without faces. On a false return out is left
    // untouched.
    if (input.empty() || input.size() > 65536 || indices.size() % 3 != 0)
        return false;
    for (uint16_t i : indices)
        if (i >= input.size())
            return false;
    std::vector<HullBuildPoint> points = input;
    float centre[3] = {0, 0, 0};
    for (const HullBuildPoint& p : points) {
        centre[0] += p.x;
        centre[1] += p.y;
        centre[2] += p.z;
    }
    for (float& c : centre)
        c /= float(points.size());
    // One axis outside the band moves the points on all three. The mean is stored in the header
    // either way, even when nothing was subtracted.
    if (std::fabs(centre[0]) >= kCentreBand || std::fabs(centre[1]) >= kCentreBand ||
        std::fabs(centre[2]) >= kCentreBand)
        for (HullBuildPoint& p : points) {
            p.x -= centre[0];
            p.y -= centre[1];
            p.z -= centre[2];
        }
    const uint32_t faceCount = uint32_t(indices.size() / 3);
    CSortedIndexSet vertexSets[8], faceSets[8];
    if (withOctantLists) {
        // Both angles run through the full circle, about 144 steps each, so the directions cover
        // the sphere twice and many samples yield the same index. Each of the roughly 20,000
        // samples visits every vertex and every face, which makes this the costly part of the
        // build.
        for (float a = 0.0f; a < kTwoPiF; a += kSampleStep) {
            for (float b = 0.0f; b < kTwoPiF; b += kSampleStep) {
                // The sampled directions use the engine's polynomial sine and cosine.
                const float d[3] = {fastCos(a) * fastCos(b), fastSin(b), fastSin(a) * fastCos(b)};
                const uint32_t octant = hullSampleOctant(d);
                uint16_t best = 0;
                float bestDot = -INFINITY;
                for (size_t v = 0; v < points.size(); ++v) {
                    const float k = hullPointDot(points[v], d);
                    // The strict comparison gives a tie to the lowest index, so the result depends
                    // on the vertex order.
                    if (k > bestDot) {
                        bestDot = k;
                        best = uint16_t(v);
                    }
                }
                vertexSets[octant].insert(best);
                for (uint32_t f = 0; f < faceCount; ++f) {
                    const HullBuildPoint& p0 = points[indices[f * 3]];
                    const HullBuildPoint& p1 = points[indices[f * 3 + 1]];
                    const HullBuildPoint& p2 = points[indices[f * 3 + 2]];
                    const float u[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
                    const float w[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
                    const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                        u[0] * w[1] - u[1] * w[0]};
                    // The normal follows from the winding, so faces have to be wound to point
                    // outwards. A face turned away from d is skipped even if the line through it
                    // would hit.
                    if (n[0] * d[0] + n[1] * d[1] + n[2] * d[2] >= 0.0f && hullRayHitsTriangle(d, p0, p1, p2))
                        faceSets[octant].insert(uint16_t(f));
                }
            }
        }
    }
    std::vector<uint16_t> vertexLists[8], faceLists[8];
    for (int o = 0; o < 8; ++o) {
        vertexLists[o] = vertexSets[o].values();
        faceLists[o] = faceSets[o].values();
    }
    // Header, faces at 6 bytes each, padding to 16, vertices at 16 bytes each, then the vertex
    // lists. Twelve triangles take 72 bytes, and eight vertices take 128.
    const uint64_t faceOffset = sizeof(S_POLYTOPE_HEADER);
    const uint64_t vertexOffset = alignHull16(faceOffset + uint64_t(faceCount) * 6);
    uint64_t at = vertexOffset + points.size() * 16;
    uint64_t listOffsets[8];
    for (int o = 0; o < 8; ++o) {
        listOffsets[o] = at;
        at += vertexLists[o].size() * 2;
    }
    // The list of octant 0 decides whether the table is written for all eight. Without it the
    // stored offset stays 0, which no real table can have because the header lies there.
    const bool faceTable = !faceLists[0].empty();
    uint64_t tableOffset = 0;
    uint64_t faceListOffsets[8] = {};
    if (faceTable) {
        tableOffset = alignHull16(at);
        // The table holds eight entries of a 16-bit offset and a 16-bit count, 32 bytes in all.
        at = tableOffset + 32;
        for (int o = 0; o < 8; ++o) {
            // Counted from the start of the table, unlike the vertex list offsets, which count
            // from the start of the image. The first list is therefore at 32.
            faceListOffsets[o] = at - tableOffset;
            at += faceLists[o].size() * 2;
        }
    }
    const uint64_t imageSize = at;
    // The last size check before offsets are narrowed to 16 bits below, so the limit and those
    // field widths belong together.
    if (imageSize > S_POLYTOPE_HEADER::kMaxImageSize)
        return false;
    std::vector<uint8_t> image(imageSize, 0);
    S_POLYTOPE_HEADER h{};
    h.magic = S_POLYTOPE_HEADER::kMagic;
    h.version = S_POLYTOPE_HEADER::kVersion;
    h.imageSize = uint32_t(imageSize);
    h.faceCount = faceCount;
    h.faceOffset = uint32_t(faceOffset);
    h.vertexCount = uint32_t(points.size());
    h.vertexOffset = uint16_t(vertexOffset);
    h.octantFaceOffset = uint16_t(tableOffset);
    for (int o = 0; o < 8; ++o)
        // The lists lie back to back after the vertices; an empty one names where the next begins.
        h.octantVertexLists[o] = {uint16_t(listOffsets[o]), uint16_t(vertexLists[o].size())};
    h.centre[0] = centre[0];
    h.centre[1] = centre[1];
    h.centre[2] = centre[2];
    std::memcpy(image.data(), &h, sizeof h);
    for (size_t i = 0; i < indices.size(); ++i)
        putHullU16(image, faceOffset + i * 2, indices[i]);
    for (size_t v = 0; v < points.size(); ++v) {
        const float xyzw[4] = {points[v].x, points[v].y, points[v].z, 0.0f};
        std::memcpy(image.data() + vertexOffset + v * 16, xyzw, 16);
    }
    for (int o = 0; o < 8; ++o)
        for (size_t i = 0; i < vertexLists[o].size(); ++i)
            putHullU16(image, listOffsets[o] + i * 2, vertexLists[o][i]);
    if (faceTable) {
        for (int o = 0; o < 8; ++o) {
            putHullU16(image, tableOffset + o * 4, uint16_t(faceListOffsets[o]));
            putHullU16(image, tableOffset + o * 4 + 2, uint16_t(faceLists[o].size()));
            for (size_t i = 0; i < faceLists[o].size(); ++i)
                putHullU16(image, tableOffset + faceListOffsets[o] + i * 2, faceLists[o][i]);
        }
    }
    out = std::move(image);
    return true;
}

} // namespace

bool buildHullImage(const CollVector* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                    bool withOctantLists, std::vector<uint8_t>& out) {
    // The w components are dropped here. A vertexCount of 0 ends in a false return from the
    // builder.
    std::vector<HullBuildPoint> points(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        points[i] = {vertices[i].x(), vertices[i].y(), vertices[i].z()};
    const std::vector<uint16_t> list(indices, indices + indexCount);
    return buildHullImageFromPoints(points, list, withOctantLists, out);
}

// Returns null for a null allocator, for a null array with a non-zero count, and when an
// allocation or the build fails.
CPolytopeResource* buildConvexHullResource(IMemoryAllocator* allocator, const CollVector* vertices,
                                           uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                           bool buildOctantLists) {
    if (allocator == nullptr || (vertexCount != 0 && vertices == nullptr) || (indexCount != 0 && indices == nullptr))
        return nullptr;
    const S_ALLOC_TAG tag{ALLOC_CATEGORY_SPATIAL};
    // The builder works on its own copies: x, y and z of every vertex, and the indices.
    auto* vertexCopy = static_cast<CollVector*>(
        allocator->allocateAligned(uint64_t(vertexCount == 0 ? 1 : vertexCount) * 16, 16, tag));
    auto* indexCopy = static_cast<uint16_t*>(
        allocator->allocateAligned(uint64_t(indexCount == 0 ? 1 : indexCount) * 2, 16, tag));
    CPolytopeResource* resource = nullptr;
    if (vertexCopy != nullptr && indexCopy != nullptr) {
        for (uint32_t i = 0; i < vertexCount; ++i)
            vertexCopy[i] = CollVector(vertices[i].x(), vertices[i].y(), vertices[i].z(), 0.0f);
        std::memcpy(indexCopy, indices, uint64_t(indexCount) * 2);
        // This buffer dies with the block, so the resource must not keep pointing into it.
        std::vector<uint8_t> image;
        if (buildHullImage(vertexCopy, vertexCount, indexCopy, indexCount, buildOctantLists, image))
            resource = createPolytopeFromImage(image.data(), image.size(), allocator);
    }
    // Reached on success and failure alike, since the steps above fall through instead of
    // returning.
    allocator->free(indexCopy);
    allocator->free(vertexCopy);
    return resource;
}

} // namespace vxgl
