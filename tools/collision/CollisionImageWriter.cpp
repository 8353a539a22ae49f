// Collision image writers.
#include "CollisionImageWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/collision/HullBuilder.h"
#include "vxgl/collision/PolytopeResource.h"

namespace nerithcollision {

namespace {

// Lays out collision data as byte images and generates a sphere mesh to feed them. Hull input is
// converted and handed to the library's builder, while hierarchy and collision files are assembled
// here, with tables placed at computed offsets and sizes filled in from the finished layout.
// Header fields and tables are copied as they lie in memory, so the images have the byte order of
// the machine that runs this.
uint64_t align16(uint64_t v) {
    return (v + 15) & ~uint64_t(15);
}


} // namespace

bool buildHullImage(const std::vector<HullPoint>& input, const std::vector<uint16_t>& indices,
                    bool withOctantLists, std::vector<uint8_t>& out) {
    // Indices are 16 bits wide, so they can name points 0 to 65535 and no more. Both limits are
    // tested before the counts are narrowed to 32 bits below.
    if (input.size() > 65536 || indices.size() > 0xFFFFFFFFu)
        return false;
    std::vector<vxgl::CollVector> vertices;
    vertices.reserve(input.size());
    for (const HullPoint& p : input)
        vertices.emplace_back(p.x, p.y, p.z, 0.0f);
    // The vxgl qualifier matters: it picks the library's function over this one of the same name.
    return vxgl::buildHullImage(vertices.data(), uint32_t(vertices.size()), indices.data(), uint32_t(indices.size()),
                                withOctantLists, out);
}

std::vector<uint8_t> buildBvhImage(const std::vector<vxgl::S_BVH_NODE>& nodes,
                                   const std::vector<uint16_t>& triangles,
                                   const std::vector<HullPoint>& vertices) {
    const uint64_t nodeOffset = sizeof(vxgl::S_BVH_HEADER);
    const uint64_t triangleOffset = nodeOffset + nodes.size() * sizeof(vxgl::S_BVH_NODE);
    // Vertices start on a 16-byte boundary: if the triangles end at byte 102, the vertices begin
    // at 112. The gap stays zero because the image is created zero-filled.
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
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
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
    // Copies the bytes, so the result no longer depends on the resource's lifetime.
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
    // A leaf has no children to point at, so the caller's childDistance is ignored and the leaf
    // marker stored.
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
    // The count is one byte, so a file can describe at most 255 shapes. An embedded image counts
    // as one.
    out[10] = uint8_t(content == 1 || content == 2 ? 1 : shapes.size());
    out[11] = content;
    if (content == 1 || content == 2) {
        out.insert(out.end(), embedded.begin(), embedded.end());
    } else {
        // All type bytes come before the first record: with no extra bytes, two shapes have their
        // types at 16 and 17 and their records from 18, without padding.
        for (const CollisionFileShape& shape : shapes)
            out.push_back(shape.type);
        for (const CollisionFileShape& shape : shapes)
            out.insert(out.end(), shape.record.begin(), shape.record.end());
    }
    // The length is known only after everything is appended, so this field is filled last.
    const uint32_t total = uint32_t(out.size());
    std::memcpy(out.data() + 12, &total, 4);
    return out;
}

// Needs n of at least 1, since the steps divide by it. Starting from empty vectors it yields 4n² +
// 2 points and 8n² faces, so n = 2 gives 18 and 32. The 16-bit indices hold up to n = 127, which
// makes 64,518 points.
void buildGeodesicSphere(int n, std::vector<HullPoint>& points, std::vector<uint16_t>& faces) {
    const float corners[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int octantFaces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                   {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    auto add = [&](float x, float y, float z) {
        const float l = std::sqrt(x * x + y * y + z * z);
        x /= l, y /= l, z /= l;
        // Neighbouring octants compute their shared edge points separately and may differ by
        // rounding, so a near match reuses the existing index. Without this the mesh would have
        // seams. Points already in the vector can match too.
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
                // Weights of the three corners, summing to 1. With n = 2, i = 1, j = 0 they are w
                // = 0.5, u = 0.5, v = 0: the middle of edge a-b, which add then pushes out to the
                // sphere.
                const float u = float(i) / float(n), v = float(j) / float(n), w = 1 - u - v;
                at[size_t(i)][size_t(j)] = add(a[0] * w + b[0] * u + c[0] * v, a[1] * w + b[1] * u + c[1] * v,
                                               a[2] * w + b[2] * u + c[2] * v);
            }
        for (int i = 0; i < n; ++i)
            for (int j = 0; i + j < n; ++j) {
                const size_t si = size_t(i), sj = size_t(j);
                faces.insert(faces.end(), {at[si][sj], at[si + 1][sj], at[si][sj + 1]});
                // The second triangle of a step exists only where its far corner is still inside
                // the face. For n = 2 that is once, giving 3 + 1 = 4 triangles per face.
                if (i + j + 1 < n)
                    faces.insert(faces.end(), {at[si + 1][sj], at[si + 1][sj + 1], at[si][sj + 1]});
            }
    }
}

} // namespace nerithcollision
