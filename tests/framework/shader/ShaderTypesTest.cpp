// The shader table's Types: which have a class, and what the framework's classes set up in their
// constructors.
#include "ambrix/shader/ShaderTypes.h"

#include "vxgl/material/ReflectiveShadowMapShader.h"

#include <gtest/gtest.h>

using namespace ambrix;

namespace {

TEST(ShaderTypesTest, TypesWithoutClassYieldNoCreation) {
    const struct {
        int32_t type;
        bool hasClass;
        bool notBuilt;
    } cases[] = {
        {0, true, false},  {7, true, false},  {26, true, false}, {33, true, false}, {5, true, false},
        {1, false, true},  {8, false, true},  {14, false, true}, {34, false, true},
        {30, false, false}, {-1, false, false}, {35, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(getShaderTypeClass(c.type) != nullptr, c.hasClass);
        EXPECT_EQ(isShaderTypeNotBuilt(c.type), c.notBuilt);
    }
}

TEST(ShaderTypesTest, ConstructorsSetTheirFlagsAndFields) {
    const CCorvaneToonShaderFU_2Pass toon;
    EXPECT_EQ(toon.getFlags() & 1u, 1u) << "drawn through all passes per object";

    const vxgl::CShadowMapShader shadow;
    const vxgl::CReflectiveShadowMapShader reflective;
    EXPECT_EQ(shadow.getFlags() & 2u, 2u);
    EXPECT_EQ(reflective.getFlags() & 2u, 0u) << "the reflective shadow map clears what its base sets";

    const AXShaderBase base;
    EXPECT_FALSE(base.isBlendOverridden());
    EXPECT_EQ(base.getBlendArgument(), 2u);
    EXPECT_EQ(base.getBlendWord(), 0x554400u);
    EXPECT_EQ(base.getBlendCount(), 3u);
    EXPECT_TRUE(base.isBlendEnabled());
    EXPECT_EQ(base.getReserved()[0] | base.getReserved()[1], 0);
    EXPECT_EQ(base.getFlags() & 1u, 0u) << "only the toon shader draws all passes per object";
}

} // namespace
