// A field's environment table section: where stored values land in the parameter block, the round
// trip through the writer, and sections too short to hold twenty records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "EnvironmentTableWriter.h"
#include "ambrix/env/EnvironmentTable.h"

namespace {

using ambrix::EnvironmentParamBlock;
using ambrix::EnvironmentTable;
using ambrix::kEnvironmentStoredValues;

void putFloat(std::vector<uint8_t>& section, int32_t preset, uint32_t position, float value) {
    std::memcpy(section.data() + (uint64_t(preset) * kEnvironmentStoredValues + position) * 4, &value, 4);
}

void putInt(std::vector<uint8_t>& section, int32_t preset, uint32_t position, int32_t value) {
    std::memcpy(section.data() + (uint64_t(preset) * kEnvironmentStoredValues + position) * 4, &value, 4);
}

TEST(EnvironmentTableTest, StoredValuesLandInTheirFieldsOfTheWeatherMajorRecord) {
    std::vector<uint8_t> section(ambrix::kEnvironmentSectionBytes, 0);
    // Record [2][3] (weather 2, night) is the twelfth; record [4][0] the seventeenth.
    putFloat(section, 11, 0, 4.5f);       // fLumiMax
    putFloat(section, 11, 5, 2.0f);       // the depth-of-field type
    putFloat(section, 11, 30, 0.125f);    // fAperture, the last post-effect value
    putFloat(section, 11, 205, 0.75f);    // light-shaft red
    putInt(section, 11, 247, 2);          // ambient light switched off
    putFloat(section, 11, 254, 9.0f);     // parallel light 1's red
    putFloat(section, 11, 258, 33.0f);    // parallel light 1's azimuth
    putInt(section, 11, 259, 2);          // parallel light 1 switched off
    putFloat(section, 11, 260, 1200.0f);  // fog start
    putFloat(section, 11, 298, 700.0f);   // sky-fog start
    putFloat(section, 11, 308, 0.5f);     // sky-fog ambient
    putFloat(section, 16, 260, 99.0f);
    // Values the block does not keep (the shadow map, the indirect blocks) are stepped over.
    putFloat(section, 11, 157, 123.0f);
    putFloat(section, 11, 1454, 123.0f);

    auto table = std::make_unique<EnvironmentTable>();
    ASSERT_TRUE(ambrix::readEnvironmentTable(section.data(), section.size(), *table));
    const EnvironmentParamBlock& night = table->preset(2, 3);
    EXPECT_FLOAT_EQ(night.maxLuminance, 4.5f);
    EXPECT_FLOAT_EQ(night.dofType, 2.0f);
    EXPECT_FLOAT_EQ(night.aperture, 0.125f);
    EXPECT_FLOAT_EQ(night.lightShaft.powerRed, 0.75f);
    EXPECT_EQ(night.ambientLight.extension, 2);
    EXPECT_FLOAT_EQ(night.parallelLights[1].color[0], 9.0f);
    EXPECT_FLOAT_EQ(night.parallelLights[1].azimuth, 33.0f);
    EXPECT_EQ(night.parallelLights[1].extension, 2);
    EXPECT_EQ(night.parallelLights[0].extension, 0);
    EXPECT_FLOAT_EQ(night.fog.start, 1200.0f);
    EXPECT_FLOAT_EQ(night.skyFog.start, 700.0f);
    EXPECT_FLOAT_EQ(night.skyFog.ambient, 0.5f);
    EXPECT_FLOAT_EQ(table->preset(4, 0).fog.start, 99.0f);
    EXPECT_FLOAT_EQ(table->preset(0, 0).fog.start, 0.0f);
}

TEST(EnvironmentTableTest, EachStoredPositionIsVisitedOnceAndInsideARecord) {
    EnvironmentParamBlock block;
    std::set<uint32_t> positions;
    std::set<const void*> fields;
    uint32_t last = 0;
    bool first = true;
    ambrix::visitStoredEnvironmentValues(block, [&](uint32_t position, void* field) {
        EXPECT_LT(position, kEnvironmentStoredValues);
        EXPECT_TRUE(first || position > last) << position;
        EXPECT_TRUE(fields.insert(field).second) << "a field is visited twice at " << position;
        EXPECT_GE(static_cast<const uint8_t*>(field), reinterpret_cast<const uint8_t*>(&block));
        EXPECT_LE(static_cast<const uint8_t*>(field) + 4, reinterpret_cast<const uint8_t*>(&block + 1));
        positions.insert(position);
        last = position;
        first = false;
    });
    // 31 post-effect values, 62 height-fog, 9 sky-plane, 12 occlusion, 8 light-shaft, 6 skin
    // scattering, 4 ambient, 12 parallel-light, twice 11 fog values and the sky sun's 5.
    EXPECT_EQ(positions.size(), 31u + 62u + 9u + 12u + 8u + 6u + 4u + 12u + 22u + 5u);
    // The height fog's layers, the occlusion settings and the skin scattering where the record keeps
    // them.
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(block, 31), reinterpret_cast<float*>(&block.heightFog.layers[0].fadeInMode));
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(block, 69), &block.heightFog.layers[1].color[1]);
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(block, 175), &block.ssao.radius);
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(block, 186), &block.ssao.blurSize);
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(block, 240), reinterpret_cast<float*>(&block.s4.blurCollectionType));
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(block, 243), &block.s4.strengthRGB[2]);
    // The colours of the sky plane's glow and of the sky's sun; the sun's extension is not stored.
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(block, 96), &block.skyPlane.glowColor[0]);
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(block, 273), &block.skyLight.color[2]);
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(block, 275), &block.skyLight.azimuth);
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(block, 276), nullptr);
}

TEST(EnvironmentTableTest, AWrittenTableReadsBackEqual) {
    auto table = std::make_unique<EnvironmentTable>();
    for (int32_t p = 0; p < ambrix::kEnvironmentPresetCount; ++p) {
        EnvironmentParamBlock& block = table->presets[p];
        block.gamma = 2.2f + float(p);
        block.colorScale[2] = -float(p);
        block.lightShaft.noise[2] = 0.5f * float(p);
        block.ambientLight.extension = p % 3;
        block.parallelLights[0].elevation = 10.0f * float(p);
        block.fog.rayleigh[1] = 1.0f / float(p + 1);
        block.skyFog.power = float(p * p);
        block.skyPlane.glowFade = 0.25f * float(p);
        block.skyLight.color[1] = 3.0f + float(p);
    }
    const std::vector<uint8_t> section = nerithenv::writeEnvironmentTable(*table);
    ASSERT_EQ(section.size(), ambrix::kEnvironmentSectionBytes);
    auto again = std::make_unique<EnvironmentTable>();
    ASSERT_TRUE(ambrix::readEnvironmentTable(section.data(), section.size(), *again));
    // The lighting blocks are not part of a stored record; both tables leave them at their zeros.
    EXPECT_EQ(std::memcmp(table.get(), again.get(), sizeof(EnvironmentTable)), 0);
}

TEST(EnvironmentTableTest, AShortSectionIsRefusedAndLeavesTheTableAsItWas) {
    auto table = std::make_unique<EnvironmentTable>();
    table->presets[0].fog.start = 42.0f;
    std::vector<uint8_t> section(ambrix::kEnvironmentSectionBytes, 0xFF);
    std::string error;
    EXPECT_FALSE(ambrix::readEnvironmentTable(section.data(), section.size() - 4, *table, &error));
    EXPECT_NE(error.find("116396 bytes"), std::string::npos) << error;
    EXPECT_FALSE(ambrix::readEnvironmentTable(nullptr, 0, *table));
    EXPECT_FLOAT_EQ(table->presets[0].fog.start, 42.0f);
    // Bytes beyond the twenty records are ignored.
    std::vector<uint8_t> longer(ambrix::kEnvironmentSectionBytes + 16, 0);
    EXPECT_TRUE(ambrix::readEnvironmentTable(longer.data(), longer.size(), *table));
    EXPECT_FLOAT_EQ(table->presets[0].fog.start, 0.0f);
}

} // namespace
