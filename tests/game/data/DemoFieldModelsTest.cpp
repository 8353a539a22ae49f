// The demo field's placed objects cast: the lantern, the tower and the things the field's
// characters show (the save point, the item box, the door, the making station, the field enemy and
// the costume stand) carry a second mesh group, the one the shadow and light-injection passes
// draw, whose entries name a shadow-map row of the demo shader table; that row names a material
// row as the shader drawn into the reflective shadow map.
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "../../vxgl/dx11/Dx11TestSupport.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/model/Scene.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace demofieldmodels {

// The demo shader table's text.
std::string shaderTable() {
    demodata::DemoDataSet set;
    demodata::writeShaderTables(set);
    for (const demodata::DemoDataSet::Entry& entry : set.entries())
        if (entry.input.name.find("shader.xml") != std::string::npos)
            return std::string(entry.input.data.begin(), entry.input.data.end());
    return {};
}

// The attribute of the table's row named name ("" when the row or the attribute is absent).
std::string rowAttribute(const std::string& table, const std::string& name, const std::string& attribute) {
    // The attribute's own name, not the end of a longer one ("RsmString" ends in "String").
    const std::regex row("<Shader (?:[^>]* )?String=\"" + name + "\"[^>]*>");
    std::smatch found;
    if (!std::regex_search(table, found, row))
        return {};
    const std::regex value("\\s" + attribute + "=\"([^\"]*)\"");
    std::smatch match;
    const std::string text = found.str();
    return std::regex_search(text, match, value) ? match[1].str() : std::string();
}

TEST(DemoFieldModelsTest, ThePlacedObjectsCastThroughAShadowRowWithAReflectiveShadowMapVariant) {
    const std::string table = shaderTable();
    ASSERT_FALSE(table.empty());
    // Each is a shadow-map row bound into its slot for the shadow passes. The map's targets are the
    // light injection's inputs (flux, normal, presence): every shadow row draws it with a
    // reflective-shadow-map row, not with a material's G-buffer programs.
    for (const char* row : {demodata::kMapObjectShadowMapShader, demodata::kCharacterShadowMapShader,
                            demodata::kMapObjectSolidShadowMapShader, demodata::kCharacterSolidShadowMapShader}) {
        EXPECT_EQ(rowAttribute(table, row, "Type"), "5") << row;
        EXPECT_EQ(rowAttribute(table, row, "Autoload"), "1") << row;
        const std::string variant = rowAttribute(table, row, "RsmString");
        ASSERT_FALSE(variant.empty()) << row;
        EXPECT_EQ(rowAttribute(table, variant, "Type"), "33") << row << "'s variant " << variant;
    }

    dx11test::CountingAllocator deviceHeap;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &deviceHeap);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    // The block models' textures are opaque: they cast through the shadow rows of casters without
    // cut-outs (the things among the field's characters through the characters' programs).
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* shadowRow;
    } models[] = {{"lantern", demodata::demoLanternModel(), demodata::kMapObjectSolidShadowMapShader},
                  {"tower", demodata::demoTowerModel(), demodata::kMapObjectSolidShadowMapShader},
                  {"ford stone", demodata::demoFordStoneModel(), demodata::kMapObjectSolidShadowMapShader},
                  {"save point", demodata::demoSavePointModel(), demodata::kCharacterSolidShadowMapShader},
                  {"item box", demodata::demoItemBoxModel(), demodata::kCharacterSolidShadowMapShader},
                  {"door", demodata::demoDoorModel(), demodata::kCharacterSolidShadowMapShader},
                  {"making station", demodata::demoMakingStationModel(), demodata::kCharacterSolidShadowMapShader},
                  {"field enemy", demodata::demoFieldEnemyModel(), demodata::kCharacterSolidShadowMapShader},
                  {"costume stand", demodata::demoStandModel(), demodata::kCharacterSolidShadowMapShader}};
    for (const auto& [what, bytes, row] : models) {
        const uint32_t shadowHash = vxgl::hashName(row, vxgl::CScene::kSlotNameLength);
        SCOPED_TRACE(what);
        std::vector<uint8_t> memory(1u << 20);
        vxgl::CMemoryAllocator heap;
        heap.init(memory.data(), memory.size(), 4, 4, 16);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CModelData* model = vxgl::CModelData::CreateModelData(stream, device, &heap, nullptr);
        ASSERT_NE(model, nullptr);
        const vxgl::S_MODEL_MESH_GROUP_TABLE* groups = model->getMeshGroups();
        ASSERT_NE(groups, nullptr);
        const vxgl::S_MODEL_MESH_GROUP* colour = groups->groupOfKind(0, 0);
        const vxgl::S_MODEL_MESH_GROUP* shadow = groups->groupOfKind(1, 0);
        ASSERT_NE(colour, nullptr);
        ASSERT_NE(shadow, nullptr) << "a group for the shadow and light-injection passes";
        ASSERT_EQ(shadow->entryCount(), colour->entryCount());
        for (uint32_t i = 0; i < shadow->entryCount(); ++i) {
            EXPECT_EQ(shadow->entries()[i]->nameHash, shadowHash) << "entry " << i;
            EXPECT_EQ(shadow->entries()[i]->meshKind, colour->entries()[i]->meshKind) << "entry " << i;
        }
        model->release();
    }
    device->release();
    EXPECT_EQ(deviceHeap.liveBlocks(), 0u) << "the device and the models gave back what they took";
}

} // namespace demofieldmodels
