// The shader table's Types: which have a class, and what the framework's classes set up in their
// constructors.
#include "ambrix/shader/FrameworkShaders.h"
#include "ambrix/shader/ShaderTypes.h"

#include <cstring>

#include "vxgl/material/GrassShaders.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/material/TerrainShaders.h"
#include "vxgl/material/ReflectiveShadowMapShader.h"

#include <gtest/gtest.h>

using namespace ambrix;

namespace {

// Each row pairs a type with the two answers expected for it. The rows hold 0, 1 and 5 to 34, with
// -1 and 35 as the values just outside that range.
TEST(ShaderTypesTest, TypesWithoutClassYieldNoCreation) {
    const struct {
        int32_t type;
        bool hasClass;
        // This is false in every row, and the rows without a class are where it matters. Type 30
        // has no class, yet it must not be reported as not built, so the two questions have
        // separate answers and a null class alone says nothing about the second.
        bool notBuilt;
    } cases[] = {
        {0, true, false},  {7, true, false},  {26, true, false}, {33, true, false}, {5, true, false},
        {1, true, false},  {8, true, false},  {14, true, false}, {16, true, false}, {25, true, false},
        {27, true, false}, {9, true, false},  {10, true, false}, {18, true, false}, {12, true, false},
        {6, true, false},
        {13, true, false}, {15, true, false}, {17, true, false}, {28, true, false}, {29, true, false}, {31, true, false},
        {32, true, false}, {34, true, false}, {23, true, false},
        {19, true, false}, {20, true, false}, {21, true, false}, {22, true, false}, {24, true, false},
        {11, true, false},
        {30, false, false}, {-1, false, false}, {35, false, false},
    };
    for (const auto& c : cases) {
        // The expectations print only the compared values, so the trace is what names the failing
        // type.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(getShaderTypeClass(c.type) != nullptr, c.hasClass);
        EXPECT_EQ(isShaderTypeNotBuilt(c.type), c.notBuilt);
    }
}

// The shaders are built on the stack and read straight after construction, without a device or any
// other call, so each value below comes from a constructor.
TEST(ShaderTypesTest, ConstructorsSetTheirFlagsAndFields) {
    const CCorvaneToonShaderFU_2Pass toon;
    EXPECT_EQ(toon.getFlags() & 1u, 1u) << "drawn through all passes per object";

    const vxgl::CShadowMapShader shadow;
    const vxgl::CReflectiveShadowMapShader reflective;
    EXPECT_EQ(shadow.getFlags() & 2u, 2u);
    // The base constructor runs first and sets bit 2, so the derived constructor has to clear it
    // afterwards. Without that step the flag would be inherited silently.
    EXPECT_EQ(reflective.getFlags() & 2u, 0u) << "the reflective shadow map clears what its base sets";

    const AXShaderBase base;
    EXPECT_FALSE(base.isBlendOverridden());
    EXPECT_EQ(base.getBlendArgument(), 2u);
    EXPECT_EQ(base.getBlendWord(), 0x554400u);
    EXPECT_EQ(base.getBlendCount(), 3u);
    EXPECT_TRUE(base.isBlendEnabled());
    // The OR is 0 only when both reserved values are 0, so one expectation covers the two.
    EXPECT_EQ(base.getReserved()[0] | base.getReserved()[1], 0);
    EXPECT_EQ(base.getFlags() & 1u, 0u) << "only the toon shader draws all passes per object";

    const AXS4SkinShader skin;
    const AXS4SkinShader::ViewToWorldStorage& storage = skin.getViewToWorldStorage();
    EXPECT_EQ(storage.elementSize, 64u);
    EXPECT_EQ(storage.reserved, 0u);
    EXPECT_EQ(storage.currentElement, 0u);
    EXPECT_EQ(storage.elementCount, 4u);
}

// The row of a name in a record chain (the nearest record first); -1 when no record declares it.
int32_t rowOf(const vxgl::S_PARAM_SET_DESC* record, const char* name) {
    // The walk goes from the derived record towards its bases, so a name declared twice resolves
    // to the row of the most derived record.
    for (; record != nullptr; record = record->parent) {
        for (uint32_t k = 0; k < record->rowCount; ++k) {
            // The index k counts within one record, and adding firstRow turns it into a row of the
            // whole chain. A match at k = 2 in a record that starts at row 5 gives row 7.
            if (std::strcmp(record->rows[k].name, name) == 0)
                return int32_t(record->firstRow + k);
        }
    }
    // No valid row is negative, so a name that is not found cannot be mistaken for row 0.
    return -1;
}

TEST(ShaderTypesTest, DefaultRecordsFollowTheirBasesRows) {
    // Here row is the position counted over the whole chain, and rows is the length of that chain,
    // bases included. The grass cases show how they join: the plain grass shader has 20 rows, the
    // physically based one puts vAmbParam at row 20 and ends with 26, and the framework's adds
    // cvColor at row 26 for a total of 27. A row added to a base therefore moves the expected
    // numbers of each class derived from it.
    const struct {
        const char* label;
        const vxgl::S_PARAM_SET_DESC* record;
        const char* name;
        int32_t row;
        uint32_t rows;
    } cases[] = {
        {"standard", vxgl::CPhysicallyBasedStandardShader::getParameterDescription(), "vAmbSpcScl", 5, 6},
        {"framework standard", vxgl::AXPhysicallyBasedStandardShader::getParameterDescription(), "cvColor", 6, 7},
        {"deferred shading", vxgl::CPhysicallyBasedDeferredShadingShader::getParameterDescription(), "mV2W", 7, 8},
        {"merge", vxgl::CPhysicallyBasedMergeRLR2Shader::getParameterDescription(), "vMerge", 8, 9},
        {"merge keeps the ambient rows", vxgl::CPhysicallyBasedMergeRLR2Shader::getParameterDescription(),
         "vAmbParam", 0, 9},
        {"outline", AXOutlineShader::getParameterDescription(), "cvColor", 13, 14},
        {"effect", vxgl::CVXGLEffectShader::getParameterDescription(), "vFxTimer", 10, 11},
        {"physically based effect", vxgl::CVXGLPhysicallyBasedEffectShader::getParameterDescription(), "vAmbParam",
         11, 17},
        {"framework effect", AXEffectShader::getParameterDescription(), "HdrRangeInv", 17, 18},
        {"eye", AXEyeTShader::getParameterDescription(), "cvColor", 5, 6},
        {"S4 skin", AXS4SkinShader::getParameterDescription(), "vTexcoordOfs", 7, 8},
        {"grass", vxgl::CGrassShader::getParameterDescription(), "g_fNearClip", 5, 20},
        {"physically based grass", vxgl::CPhysicallyBasedGrassShader::getParameterDescription(), "vAmbParam", 20, 26},
        {"framework grass", vxgl::AXPhysicallyBasedGrassShader::getParameterDescription(), "cvColor", 26, 27},
        {"blend-map terrain", vxgl::CBlendMapTerrainShader::getParameterDescription(), "heightmapScale", 10, 11},
        {"physically based terrain", vxgl::CPhysicallyBasedBlendMapTerrainShader::getParameterDescription(),
         "nTessSMPosType", 22, 23},
        {"reflective shadow map", vxgl::CReflectiveShadowMapShader::getParameterDescription(), "cvColor", 0, 1},
        {"terrain shadow map",
         vxgl::CBlendMapTerrainShadowMapShaderBase<vxgl::CShadowMapShader>::getParameterDescription(), "gMrpRng", 1,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(rowOf(c.record, c.name), c.row);
        EXPECT_EQ(vxgl::CShaderParamBlock::getDescriptionRowCount(c.record), c.rows);
    }
    // A null description is a valid answer, so code that walks a chain has to accept null as its
    // start, as rowOf does.
    EXPECT_EQ(CCorvaneToonShaderFU_2Pass::getParameterDescription(), nullptr) << "a class with no rows of its own";
}

} // namespace
