// Shader parameter descriptors completed at start-up: indexes follow the parents' parameters.
#include <gtest/gtest.h>

#include <cstring>

#include "ambrix/render/ShaderParameters.h"

namespace {

// Index of a parameter in the combined list of the type and its ancestors; -1 when absent.
int32_t indexOf(const vxgl::ShaderParameterDescriptor& desc, const char* name) {
    // The loop runs over this descriptor's own parameters, not its ancestors'. Adding first turns
    // a hit into its place in the combined list: with first = 10, a hit at i = 2 gives 12.
    for (int32_t i = 0; i < desc.count; ++i)
        if (desc.parameters != nullptr && std::strcmp(desc.parameters[i].name, name) == 0)
            return desc.first + i;
    return -1;
}

TEST(ShaderParametersTest, AddedParametersFollowTheirAncestors) {
    struct Case {
        const vxgl::ShaderParameterDescriptor& desc;
        const char* name;
        int32_t index;
        int32_t blockSize;
    };
    // Four rows have a block size one above the index, such as 13 and 14. The terrain row has 12
    // and 14, so the size cannot be taken as the named index plus one.
    const Case cases[] = {
        {vxgl::blendMapTerrainShadowMapShaderParameters(), "gMrpRng", 1, 2},
        {ambrix::outlineShaderParameters(), "cvColor", 13, 14},
        {ambrix::effectShaderParameters(), "HdrRangeInv", 17, 18},
        {vxgl::physicallyBasedGrassShaderParameters(), "cvColor", 26, 27},
        {ambrix::terrainShaderParameters(), "fEndFadeShadow", 12, 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(indexOf(c.desc, c.name), c.index) << c.name;
        EXPECT_EQ(c.desc.blockSize(), c.blockSize) << c.name;
        // A descriptor without a parent has to start at 0; with one, it starts where the parent's
        // own range ends, leaving neither gap nor overlap.
        const int32_t parentEnd = c.desc.parent != nullptr ? c.desc.parent->first + c.desc.parent->count : 0;
        EXPECT_EQ(c.desc.first, parentEnd) << c.name;
    }
    EXPECT_EQ(ambrix::terrainShaderParameters().parameters[2].type, 0x402u);
    EXPECT_EQ(ambrix::effectShaderParameters().parameters[0].type, 0x102u);
}

} // namespace
