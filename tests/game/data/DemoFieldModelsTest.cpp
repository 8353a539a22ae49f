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
    const std::string shadowRow = demodata::kMapObjectShadowMapShader;
    EXPECT_EQ(rowAttribute(table, shadowRow, "Type"), "5") << "a shadow-map row";
    EXPECT_EQ(rowAttribute(table, shadowRow, "Autoload"), "1") << "bound into its slot for the shadow passes";
    // The map's targets are the light injection's inputs (flux, normal, presence): both shadow rows
    // draw it with a reflective-shadow-map row, not with a material's G-buffer programs.
    for (const std::string& row : {shadowRow, std::string(demodata::kCharacterShadowMapShader)}) {
        const std::string variant = rowAttribute(table, row, "RsmString");
        ASSERT_FALSE(variant.empty()) << row;
        EXPECT_EQ(rowAttribute(table, variant, "Type"), "33") << row << "'s variant " << variant;
    }

    dx11test::CountingAllocator deviceHeap;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &deviceHeap);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    // The things among the field's characters cast through the characters' shadow row.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* shadowRow;
    } models[] = {{"lantern", demodata::demoLanternModel(), demodata::kMapObjectShadowMapShader},
                  {"tower", demodata::demoTowerModel(), demodata::kMapObjectShadowMapShader},
                  {"ford stone", demodata::demoFordStoneModel(), demodata::kMapObjectShadowMapShader},
                  {"save point", demodata::demoSavePointModel(), demodata::kCharacterShadowMapShader},
                  {"item box", demodata::demoItemBoxModel(), demodata::kCharacterShadowMapShader},
                  {"door", demodata::demoDoorModel(), demodata::kCharacterShadowMapShader},
                  {"making station", demodata::demoMakingStationModel(), demodata::kCharacterShadowMapShader},
                  {"field enemy", demodata::demoFieldEnemyModel(), demodata::kCharacterShadowMapShader},
                  {"costume stand", demodata::demoStandModel(), demodata::kCharacterShadowMapShader}};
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
