// Collision image writers.
#include "CollisionImageWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/collision/PolytopeResource.h"

namespace nerithcollision {

namespace {

constexpr float kSampleStep = 0.043633234f; // 2.5 degrees
constexpr float kTwoPiF = 6.2831855f;
constexpr float kCentreBand = 0.0011920929f;

uint64_t align16(uint64_t v) {
    return (v + 15) & ~uint64_t(15);
}

void insertSorted(std::vector<uint16_t>& list, uint16_t value) {
    auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at == list.end() || *at != value)
        list.insert(at, value);
}

float dot(const HullPoint& a, const float d[3]) {
    return a.x * d[0] + a.y * d[1] + a.z * d[2];
}

// Whether the ray from the origin along d meets the triangle (both sides).
bool rayHitsTriangle(const float d[3], const HullPoint& a, const HullPoint& b, const HullPoint& c) {
    const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                        d[0] * e2[1] - d[1] * e2[0]};
    const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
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

uint32_t octantOf(const float d[3]) {
    return (d[0] > 0 ? 1u : 0u) | (d[1] > 0 ? 2u : 0u) | (d[2] > 0 ? 4u : 0u);
}

void putU16(std::vector<uint8_t>& out, uint64_t at, uint16_t v) {
    std::memcpy(out.data() + at, &v, 2);
}

} // namespace

bool buildHullImage(const std::vector<HullPoint>& input, const std::vector<uint16_t>& indices,
                    bool withOctantLists, std::vector<uint8_t>& out) {
    if (input.empty() || input.size() > 65536 || indices.size() % 3 != 0)
        return false;
    for (uint16_t i : indices)
        if (i >= input.size())
            return false;
    std::vector<HullPoint> points = input;
    float centre[3] = {0, 0, 0};
    for (const HullPoint& p : points) {
        centre[0] += p.x;
        centre[1] += p.y;
        centre[2] += p.z;
    }
    for (float& c : centre)
        c /= float(points.size());
    if (std::fabs(centre[0]) >= kCentreBand || std::fabs(centre[1]) >= kCentreBand ||
        std::fabs(centre[2]) >= kCentreBand)
        for (HullPoint& p : points) {
            p.x -= centre[0];
            p.y -= centre[1];
            p.z -= centre[2];
        }
    const uint32_t faceCount = uint32_t(indices.size() / 3);
    std::vector<uint16_t> vertexLists[8], faceLists[8];
    if (withOctantLists) {
        for (float a = 0.0f; a < kTwoPiF; a += kSampleStep) {
            for (float b = 0.0f; b < kTwoPiF; b += kSampleStep) {
                const float d[3] = {std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)};
                const uint32_t octant = octantOf(d);
                uint16_t best = 0;
                float bestDot = -INFINITY;
                for (size_t v = 0; v < points.size(); ++v) {
                    const float k = dot(points[v], d);
                    if (k > bestDot) {
                        bestDot = k;
                        best = uint16_t(v);
                    }
                }
                insertSorted(vertexLists[octant], best);
                for (uint32_t f = 0; f < faceCount; ++f) {
                    const HullPoint& p0 = points[indices[f * 3]];
                    const HullPoint& p1 = points[indices[f * 3 + 1]];
                    const HullPoint& p2 = points[indices[f * 3 + 2]];
                    const float u[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
                    const float w[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
                    const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                        u[0] * w[1] - u[1] * w[0]};
                    if (n[0] * d[0] + n[1] * d[1] + n[2] * d[2] >= 0.0f && rayHitsTriangle(d, p0, p1, p2))
                        insertSorted(faceLists[octant], uint16_t(f));
                }
            }
        }
    }
    const uint64_t faceOffset = sizeof(vxgl::S_POLYTOPE_HEADER);
    const uint64_t vertexOffset = align16(faceOffset + uint64_t(faceCount) * 6);
    uint64_t at = vertexOffset + points.size() * 16;
    uint64_t listOffsets[8];
    for (int o = 0; o < 8; ++o) {
        listOffsets[o] = at;
        at += vertexLists[o].size() * 2;
    }
    const bool faceTable = !faceLists[0].empty();
    uint64_t tableOffset = 0;
    uint64_t faceListOffsets[8] = {};
    if (faceTable) {
        tableOffset = align16(at);
        at = tableOffset + 32;
        for (int o = 0; o < 8; ++o) {
            faceListOffsets[o] = at - tableOffset;
            at += faceLists[o].size() * 2;
        }
    }
    const uint64_t imageSize = at;
    if (imageSize > vxgl::S_POLYTOPE_HEADER::kMaxImageSize)
        return false;
    std::vector<uint8_t> image(imageSize, 0);
    vxgl::S_POLYTOPE_HEADER h{};
    h.magic = vxgl::S_POLYTOPE_HEADER::kMagic;
    h.version = vxgl::S_POLYTOPE_HEADER::kVersion;
    h.imageSize = uint32_t(imageSize);
    h.faceCount = faceCount;
    h.faceOffset = uint32_t(faceOffset);
    h.vertexCount = uint32_t(points.size());
    h.vertexOffset = uint16_t(vertexOffset);
    h.octantFaceOffset = uint16_t(tableOffset);
    for (int o = 0; o < 8; ++o)
        h.octantVertexLists[o] = {uint16_t(vertexLists[o].empty() ? 0 : listOffsets[o]),
                                  uint16_t(vertexLists[o].size())};
    h.centre[0] = centre[0];
    h.centre[1] = centre[1];
    h.centre[2] = centre[2];
    std::memcpy(image.data(), &h, sizeof h);
    for (size_t i = 0; i < indices.size(); ++i)
        putU16(image, faceOffset + i * 2, indices[i]);
    for (size_t v = 0; v < points.size(); ++v) {
        const float xyzw[4] = {points[v].x, points[v].y, points[v].z, 0.0f};
        std::memcpy(image.data() + vertexOffset + v * 16, xyzw, 16);
    }
    for (int o = 0; o < 8; ++o)
        for (size_t i = 0; i < vertexLists[o].size(); ++i)
            putU16(image, listOffsets[o] + i * 2, vertexLists[o][i]);
    if (faceTable) {
        for (int o = 0; o < 8; ++o) {
            putU16(image, tableOffset + o * 4, uint16_t(faceListOffsets[o]));
            putU16(image, tableOffset + o * 4 + 2, uint16_t(faceLists[o].size()));
            for (size_t i = 0; i < faceLists[o].size(); ++i)
                putU16(image, tableOffset + faceListOffsets[o] + i * 2, faceLists[o][i]);
        }
    }
    out = std::move(image);
    return true;
}

std::vector<uint8_t> buildBvhImage(const std::vector<vxgl::S_BVH_NODE>& nodes,
                                   const std::vector<uint16_t>& triangles,
                                   const std::vector<HullPoint>& vertices) {
    const uint64_t nodeOffset = sizeof(vxgl::S_BVH_HEADER);
    const uint64_t triangleOffset = nodeOffset + nodes.size() * sizeof(vxgl::S_BVH_NODE);
    const uint64_t vertexOffset = align16(triangleOffset + triangles.size() * 2);
    const uint64_t imageSize = vertexOffset + vertices.size() * 16;
    std::vector<uint8_t> image(imageSize, 0);
    vxgl::S_BVH_HEADER h{};
    h.magic = vxgl::S_BVH_HEADER::kMagic;
    h.version = vxgl::S_BVH_HEADER::kVersion;
    h.totalSize = uint32_t(imageSize);
    h.nodeCount = uint32_t(nodes.size());
    h.nodeOffset = uint32_t(nodeOffset);
    h.triangleCount = uint32_t(triangles.size() / 3);
    h.triangleOffset = uint32_t(triangleOffset);
    h.vertexCount = uint32_t(vertices.size());
    h.vertexOffset = uint32_t(vertexOffset);
    std::memcpy(image.data(), &h, sizeof h);
    if (!nodes.empty())
        std::memcpy(image.data() + nodeOffset, nodes.data(), nodes.size() * sizeof(vxgl::S_BVH_NODE));
    if (!triangles.empty())
        std::memcpy(image.data() + triangleOffset, triangles.data(), triangles.size() * 2);
    for (size_t v = 0; v < vertices.size(); ++v) {
        const float xyzw[4] = {vertices[v].x, vertices[v].y, vertices[v].z, 0.0f};
        std::memcpy(image.data() + vertexOffset + v * 16, xyzw, 16);
    }
    return image;
}

std::vector<uint8_t> bvhImageOf(const vxgl::CBvhResource& resource) {
    const uint8_t* image = resource.image();
    return std::vector<uint8_t>(image, image + resource.header().totalSize);
}

vxgl::S_BVH_NODE makeBvhNode(std::array<float, 3> max, std::array<float, 3> min, uint32_t childCount,
                             uint32_t childDistance, uint32_t triangleCount, uint32_t firstTriangle) {
    vxgl::S_BVH_NODE node{};
    for (int k = 0; k < 3; ++k) {
        node.max[k] = max[k];
        node.min[k] = min[k];
    }
    node.childCount = childCount;
    node.childDistance = childCount == 0 ? vxgl::S_BVH_NODE::kLeafDistance : childDistance;
    node.triangleCount = triangleCount;
    node.firstTriangle = firstTriangle;
    return node;
}

std::vector<uint8_t> buildCollisionFileImage(uint8_t content, const std::vector<CollisionFileShape>& shapes,
                                             const std::vector<uint8_t>& embedded, uint8_t extraBytes) {
    std::vector<uint8_t> out(16 + extraBytes, 0);
    const uint32_t magic = 0x4731434Fu; // "OC1G"
    const uint32_t version = 50;
    std::memcpy(out.data(), &magic, 4);
    std::memcpy(out.data() + 4, &version, 4);
    out[9] = extraBytes;
    out[10] = uint8_t(content == 1 || content == 2 ? 1 : shapes.size());
    out[11] = content;
    if (content == 1 || content == 2) {
        out.insert(out.end(), embedded.begin(), embedded.end());
    } else {
        for (const CollisionFileShape& shape : shapes)
            out.push_back(shape.type);
        for (const CollisionFileShape& shape : shapes)
            out.insert(out.end(), shape.record.begin(), shape.record.end());
    }
    const uint32_t total = uint32_t(out.size());
    std::memcpy(out.data() + 12, &total, 4);
    return out;
}

void buildGeodesicSphere(int n, std::vector<HullPoint>& points, std::vector<uint16_t>& faces) {
    const float corners[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int octantFaces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                   {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    auto add = [&](float x, float y, float z) {
        const float l = std::sqrt(x * x + y * y + z * z);
        x /= l, y /= l, z /= l;
        for (size_t i = 0; i < points.size(); ++i)
            if (std::fabs(points[i].x - x) < 1e-5f && std::fabs(points[i].y - y) < 1e-5f &&
                std::fabs(points[i].z - z) < 1e-5f)
                return uint16_t(i);
        points.push_back({x, y, z});
        return uint16_t(points.size() - 1);
    };
    for (const auto& f : octantFaces) {
        const float* a = corners[f[0]];
        const float* b = corners[f[1]];
        const float* c = corners[f[2]];
        // at[i][j]: i steps towards b, j towards c.
        std::vector<std::vector<uint16_t>> at(size_t(n) + 1, std::vector<uint16_t>(size_t(n) + 1));
        for (int i = 0; i <= n; ++i)
            for (int j = 0; i + j <= n; ++j) {
                const float u = float(i) / float(n), v = float(j) / float(n), w = 1 - u - v;
                at[size_t(i)][size_t(j)] = add(a[0] * w + b[0] * u + c[0] * v, a[1] * w + b[1] * u + c[1] * v,
                                               a[2] * w + b[2] * u + c[2] * v);
            }
        for (int i = 0; i < n; ++i)
            for (int j = 0; i + j < n; ++j) {
                const size_t si = size_t(i), sj = size_t(j);
                faces.insert(faces.end(), {at[si][sj], at[si + 1][sj], at[si][sj + 1]});
                if (i + j + 1 < n)
                    faces.insert(faces.end(), {at[si + 1][sj], at[si + 1][sj + 1], at[si][sj + 1]});
            }
    }
}

} // namespace nerithcollision
