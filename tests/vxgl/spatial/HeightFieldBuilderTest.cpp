// Tests of the run-time shape builders: the height-field image loads like a file's and answers the
// heights it was built from, a flat field codes 0, sizes and values the image cannot hold are
// refused; a prism has its corners and faces.
#include "vxgl/spatial/HeightFieldBuilder.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/PolytopeResource.h"
#include "vxgl/spatial/PrismBuilder.h"
#include "vxgl/math/ScalarMath.h"

#include "collision/CollisionTestSupport.h"

#include <cmath>
#include <vector>

namespace {

using namespace vxgl;

const uint32_t* builtSamples(const CHeightField& field) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(&field) + CHeightField::kObjectSize +
                                             S_HEIGHT_FIELD_HEADER::kSize);
}

TEST(HeightFieldBuilder, BuildsTheLoadersImage) {
    collisiontest::CountingHeap heap;
    std::vector<float> heights;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 4; ++x)
            heights.push_back(float(x) * 2.0f - float(z));
    S_HEIGHT_FIELD_DESCRIPTION description{4, 3, 5.0f, heights.data(), 0};
    CHeightField* field = buildHeightField(description, &heap);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(heap.lastCategory, 28);
    const auto* header = reinterpret_cast<const S_HEIGHT_FIELD_HEADER*>(
        reinterpret_cast<const uint8_t*>(field) + CHeightField::kObjectSize);
    EXPECT_TRUE(CHeightField::isValidHeader(*header));
    EXPECT_EQ(header->cellsX, 3u);
    EXPECT_EQ(header->cellsZ, 2u);
    EXPECT_EQ(header->fileSize, 12u * 4 + 32);
    EXPECT_EQ(header->minHeight, -2.0f);
    EXPECT_EQ(header->maxHeight, 6.0f);
    const uint32_t* samples = builtSamples(*field);
    for (int i = 0; i < 12; ++i) {
        const float decoded = header->minHeight + float(samples[i] >> 8) * kHeightFieldFractionScale * 8.0f; // range 8
        EXPECT_NEAR(decoded, heights[size_t(i)], 1e-4f) << i;
        EXPECT_EQ(samples[i] & 0xFF, 0u);
    }
    field->release();
    EXPECT_EQ(heap.blocks, 0);
}

TEST(HeightFieldBuilder, FlatFieldsAndRefusals) {
    collisiontest::CountingHeap heap;
    std::vector<float> flat(9, 7.5f);
    CHeightField* field = buildHeightField(S_HEIGHT_FIELD_DESCRIPTION{3, 3, 1.0f, flat.data(), 1}, &heap);
    ASSERT_NE(field, nullptr);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(builtSamples(*field)[i] >> 8, 0u) << i;
    field->release();

    std::vector<float> withNan(9, 1.0f);
    withNan[4] = NAN;
    struct Case {
        S_HEIGHT_FIELD_DESCRIPTION description;
        const char* why;
    };
    const Case refused[] = {
        {{0, 3, 1.0f, flat.data(), 0}, "no width"},
        {{1, 3, 1.0f, flat.data(), 0}, "no cell along x"},
        {{65537, 2, 1.0f, flat.data(), 0}, "more cells than 16 bits hold"},
        {{3, 3, 0.0f, flat.data(), 0}, "cell size 0"},
        {{3, 3, INFINITY, flat.data(), 0}, "infinite cell size"},
        {{3, 3, 1.0f, nullptr, 0}, "no heights"},
        {{3, 3, 1.0f, withNan.data(), 0}, "a NaN height"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(buildHeightField(c.description, &heap), nullptr) << c.why;
    EXPECT_EQ(heap.blocks, 0);
}

} // namespace

namespace {

TEST(PrismBuilder, CornersFacesAndRefusals) {
    collisiontest::CountingHeap heap;
    vxgl::CPolytopeResource* prism = vxgl::buildPrism(4, 2.0f, 1.0f, &heap, true);
    ASSERT_NE(prism, nullptr);
    EXPECT_EQ(prism->vertexCount(), 8u);
    EXPECT_EQ(prism->header().faceCount, 12u); // 36 indices
    // Corner 0 at (r, h, 0) and corner 1 below it (the centre is the origin already).
    EXPECT_NEAR(prism->vertex(0).x(), 2.0f, 1e-5f);
    EXPECT_NEAR(prism->vertex(0).y(), 1.0f, 1e-5f);
    EXPECT_NEAR(prism->vertex(1).y(), -1.0f, 1e-5f);
    EXPECT_NE(prism->header().octantFaceOffset, 0u);
    prism->release();
    // The vertex-octant lists follow the vertices back to back, with lists or without.
    for (const bool withLists : {false, true}) {
        vxgl::CPolytopeResource* hull = vxgl::buildPrism(5, 1.0f, 1.0f, &heap, withLists);
        ASSERT_NE(hull, nullptr);
        const S_POLYTOPE_HEADER& h = hull->header();
        uint32_t at = uint32_t(h.vertexOffset) + h.vertexCount * 16;
        for (const S_POLYTOPE_OCTANT_LIST& list : h.octantVertexLists) {
            EXPECT_EQ(list.offset, at) << withLists;
            EXPECT_EQ(list.count != 0, withLists);
            at += uint32_t(list.count) * 2;
        }
        hull->release();
    }

    // The rim lies at the engine's polynomial sine and cosine of i × 2π / sides. Differences to
    // corner 0 do not depend on whether the builder moved the corners to their mean.
    prism = vxgl::buildPrism(6, 2.0f, 1.0f, &heap, false);
    ASSERT_NE(prism, nullptr);
    for (uint32_t i = 1; i < 6; ++i) {
        const float angle = float(i) * (6.2831855f / 6.0f);
        EXPECT_NEAR(prism->vertex(2 * i).x() - prism->vertex(0).x(), 2.0f * (fastCos(angle) - fastCos(0.0f)), 1e-6f)
            << i;
        EXPECT_NEAR(prism->vertex(2 * i).z() - prism->vertex(0).z(), 2.0f * fastSin(angle), 1e-6f) << i;
    }
    prism->release();
    EXPECT_EQ(vxgl::buildPrism(2, 1.0f, 1.0f, &heap, false), nullptr);
    EXPECT_EQ(vxgl::buildPrism(0, 1.0f, 1.0f, &heap, false), nullptr);
    EXPECT_EQ(heap.blocks, 0);
}

} // namespace
