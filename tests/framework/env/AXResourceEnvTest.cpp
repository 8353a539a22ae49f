// The environment record: the block's layout and document keys, where the stored values of a
// section land, the round trip through the section writer, short sections and streams, preset
// selection, overriding every block and the default environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EnvironmentTableWriter.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/env/EnvKeys.h"
#include "vxgl/file/Stream.h"

namespace {

using ambrix::AXResourceEnv;
using ambrix::AXResourceEnvPtr;
using ambrix::EnvData;
using ambrix::kEnvStoredValues;

// The comparison is by bytes, so padding counts and floats match only with equal bits: 0.0 and
// -0.0 differ here. That makes it stricter than comparing fields one by one, and a new field in
// the block is covered without touching this helper.
bool sameBlock(const EnvData& a, const EnvData& b) { return std::memcmp(&a, &b, sizeof(EnvData)) == 0; }

// Writes one 4-byte value into a section whose records lie back to back, one per preset, numbered
// weather * 4 + time of day. Preset 6, position 260 goes to byte (6 * 1455 + 260) * 4 = 35960.
// Nothing checks the range: the section must already have its full size, the preset must be below
// 20 and the position below kEnvStoredValues.
void putValue(std::vector<uint8_t>& section, int32_t preset, uint32_t position, uint32_t bits) {
    std::memcpy(section.data() + (uint64_t(preset) * kEnvStoredValues + position) * 4, &bits, 4);
}

// Copies the bits out, so float and integer fields can be compared in the same way without reading
// one type through a pointer to another. The field must have at least 4 bytes, which a bool does
// not.
uint32_t bitsAt(const void* field) {
    uint32_t bits;
    std::memcpy(&bits, field, 4);
    return bits;
}

// Wraps the result in the owning pointer at once, so a test that fails early still releases the
// record. It is null when the section is rejected, so callers assert on it before they use it.
AXResourceEnvPtr readSection(const std::vector<uint8_t>& section) {
    return AXResourceEnvPtr(ambrix::readEnvironmentSection(section.data(), section.size(), nullptr));
}

// Works on offsets and key tables alone, with no record built. First the position of each
// sub-block is pinned, then single keys against fields, then the order and extent of the keys in
// each keyed block.
TEST(AXResourceEnvTest, SubBlocksLieAtTheirOffsetsAndKeysAtTheirFields) {
    // The 27 sub-blocks in order, from their widths in 4-byte values.
    const size_t blocks[][2] = {
        {offsetof(EnvData, trueHDR), 0},           {offsetof(EnvData, heightFog), 124},
        {offsetof(EnvData, skyPlane), 372},        {offsetof(EnvData, cloud), 408},
        {offsetof(EnvData, cloudParticle), 528},   {offsetof(EnvData, rlr), 596},
        {offsetof(EnvData, shadowMap), 628},       {offsetof(EnvData, ssao), 700},
        {offsetof(EnvData, effectColor), 748},     {offsetof(EnvData, gust), 760},
        {offsetof(EnvData, lightShaft), 820},      {offsetof(EnvData, lpv), 852},
        {offsetof(EnvData, s4), 952},              {offsetof(EnvData, ambientLight), 976},
        {offsetof(EnvData, parallelLights), 992},  {offsetof(EnvData, fog), 1040},
        {offsetof(EnvData, skyLight), 1084},       {offsetof(EnvData, indirectStage), 1108},
        {offsetof(EnvData, patternMap), 3220},     {offsetof(EnvData, skyFog), 3252},
        {offsetof(EnvData, indirectChara), 3296},  {offsetof(EnvData, aoScales), 5408},
        {offsetof(EnvData, albedoRetouch), 5512},  {offsetof(EnvData, twinkle), 5612},
        {offsetof(EnvData, ir), 5620},             {offsetof(EnvData, outline), 5784},
        {offsetof(EnvData, illustration), 5844},
    };
    // A sub-block that grows or shrinks moves those after it, so the first pair that fails points
    // just behind the block that changed. For example trueHDR is 31 values wide, which puts
    // heightFog at 31 * 4 = 124.
    for (const auto& block : blocks)
        EXPECT_EQ(block[0], block[1]);

    // Keys against the fields the code reads them from.
    const struct {
        // The key table to search. Offsets in it count from the start of the block's own struct,
        // not from the start of EnvData, which is why the expected fields use offsetof on the
        // sub-block types.
        const ambrix::EnvKey* keys;
        size_t count;
        const char* key;
        // For the rim key the expected offset is that of rmMode in the first entry of the array:
        // the start of rimParams plus the field's offset inside one entry.
        size_t field;
    } pins[] = {
        {ambrix::kEnvTrueHDRKeys, std::size(ambrix::kEnvTrueHDRKeys), "fWRENDOFType", offsetof(ambrix::EnvTrueHDR, dofType)},
        {ambrix::kEnvTrueHDRKeys, std::size(ambrix::kEnvTrueHDRKeys), "vSaturationScale", offsetof(ambrix::EnvTrueHDR, saturationScale)},
        {ambrix::kEnvTrueHDRKeys, std::size(ambrix::kEnvTrueHDRKeys), "fAperture", offsetof(ambrix::EnvTrueHDR, aperture)},
        {ambrix::kEnvDataHeightFogLayerKeys, std::size(ambrix::kEnvDataHeightFogLayerKeys), "flucScaler", offsetof(ambrix::EnvDataHeightFogLayer, flucScaler)},
        {ambrix::kEnvCloudKeys, std::size(ambrix::kEnvCloudKeys), "CloudShadingType", offsetof(ambrix::EnvCloud, shadingType)},
        {ambrix::kEnvCloudKeys, std::size(ambrix::kEnvCloudKeys), "CloudDensityNoiseMapFrequencyZ", offsetof(ambrix::EnvCloud, densityNoiseMapFrequencyZ)},
        {ambrix::kEnvCloudParticleKeys, std::size(ambrix::kEnvCloudParticleKeys), "CloudParticleThickness", offsetof(ambrix::EnvCloudParticle, thickness)},
        {ambrix::kEnvShadowMapKeys, std::size(ambrix::kEnvShadowMapKeys), "ShadowSampleNum", offsetof(ambrix::EnvShadowMap, sampleNum)},
        {ambrix::kEnvGustKeys, std::size(ambrix::kEnvGustKeys), "randomDirIntensity", offsetof(ambrix::EnvGust, randomDirIntensity)},
        {ambrix::kEnvDataLightShaftKeys, std::size(ambrix::kEnvDataLightShaftKeys), "ShaftLength", offsetof(ambrix::EnvDataLightShaft, powerW)},
        {ambrix::kEnvLPVKeys, std::size(ambrix::kEnvLPVKeys), "AmdMergeType", offsetof(ambrix::EnvLPV, mergeType)},
        {ambrix::kEnvIndirectKeys, std::size(ambrix::kEnvIndirectKeys), "emissive.em_rsm_scale", offsetof(ambrix::EnvIndirect, emRsmScale)},
        {ambrix::kEnvIndirectKeys, std::size(ambrix::kEnvIndirectKeys), "irim.rm_param[i].rm_mode", offsetof(ambrix::EnvIndirect, rimParams) + offsetof(ambrix::EnvRimParam, rmMode)},
        {ambrix::kEnvIndirectKeys, std::size(ambrix::kEnvIndirectKeys), "isCharaLight", offsetof(ambrix::EnvIndirect, isCharaLight)},
        {ambrix::kEnvAlbedoRetouchKeys, std::size(ambrix::kEnvAlbedoRetouchKeys), "reflectionFade", offsetof(ambrix::EnvAlbedoRetouch, reflectionFade)},
        {ambrix::kEnvIRKeys, std::size(ambrix::kEnvIRKeys), "hairHighlightScaler", offsetof(ambrix::EnvIR, hairHighlightScaler)},
        {ambrix::kEnvIRKeys, std::size(ambrix::kEnvIRKeys), "hairHighlightLightAzimuthRatio", offsetof(ambrix::EnvIR, hairHighlightLightAzimuthRatio)},
        {ambrix::kEnvOutlineKeys, std::size(ambrix::kEnvOutlineKeys), "LPVEffectScaler", offsetof(ambrix::EnvOutline, lpvEffectScaler)},
    };
    for (const auto& pin : pins) {
        const ambrix::EnvKey* found = nullptr;
        // The search runs to the end of the table without stopping at a match, so if a name
        // occurred twice its last entry would be the one compared.
        for (size_t i = 0; i < pin.count; ++i)
            if (std::strcmp(pin.keys[i].name, pin.key) == 0)
                found = &pin.keys[i];
        // Has to be an assertion that ends the test, since the next line reads through the
        // pointer.
        ASSERT_NE(found, nullptr) << pin.key;
        EXPECT_EQ(found->offset, pin.field) << pin.key;
    }

    // Every keyed block: keys in field order, none reaching past the block or the next block.
    const auto& keyed = ambrix::kEnvKeyedBlocks;
    // This relies on the keyed blocks being listed by rising offset, because the start of the next
    // one serves as the limit of the current one. The last block has no successor and is limited
    // by the size of EnvData.
    for (size_t b = 0; b < std::size(keyed); ++b) {
        const uint32_t end = b + 1 < std::size(keyed) ? keyed[b + 1].offset : uint32_t(sizeof(EnvData));
        // End of the previous key, in bytes from the start of the block. It begins at 0 again for
        // each block.
        uint32_t last = 0;
        for (uint32_t k = 0; k < keyed[b].keyCount; ++k) {
            const ambrix::EnvKey& key = keyed[b].keys[k];
            // Keys may leave gaps, where a field has no key, but may not overlap or go backwards.
            // After a key of three floats at offset 8, which ends at 8 + 12 = 20, the next may
            // start at 20 or later.
            EXPECT_GE(key.offset, last) << keyed[b].prefix << key.name;
            // A bool takes one byte whatever its count says, while the other kinds take 4 bytes
            // per component. Counting a bool as 4 bytes would claim the padding behind it as well.
            last = key.offset + (key.kind == ambrix::EnvKeyKind::Bool ? 1u : key.count * 4u);
            // The key's end counts from the block and the limit from EnvData, so the block's
            // offset is added before they are compared.
            EXPECT_LE(keyed[b].offset + last, end) << keyed[b].prefix << key.name;
        }
    }
}

// Fills a single record and looks it up field by field, so an error shows up as a wrong position.
// Record [2][3] has number 2 * 4 + 3 = 11, and since neither index is 0 or equal to the other,
// swapped indices would not find it.
TEST(AXResourceEnvTest, StoredValuesLandInTheirFieldsOfTheWeatherMajorRecord) {
    // Every stored value of record [2][3] (the twelfth) gets its position + 1 as bits.
    std::vector<uint8_t> section(ambrix::kEnvSectionBytes, 0);
    // Adding 1 keeps position 0 from being stored as 0, which could not be told from a field that
    // was never filled.
    for (uint32_t p = 0; p < kEnvStoredValues; ++p)
        putValue(section, 11, p, p + 1);
    AXResourceEnvPtr env = readSection(section);
    ASSERT_NE(env, nullptr);
    const EnvData& b = env->presets[2][3];
    // Stored positions are not byte offsets divided by 4. skyLight.extension is not stored, so
    // indirectStage, at offset 1108 = 277 * 4, begins at position 276. Both indirect blocks are
    // also stored in two parts: the stage at 276 to 289 and 435 to 944, the character at 309 to
    // 325 and 945 to 1454. One rim entry takes 27 values with rmMode as its fifth, so the last
    // stage entry has it at 437 + 15 * 27 + 4 = 846.
    const struct {
        uint32_t position;
        const void* field;
    } lands[] = {
        {0, &b.trueHDR.maxLuminance},
        {5, &b.trueHDR.dofType},
        {31, &b.heightFog.layers[0].fadeInMode},
        {102, &b.cloud.density},
        {175, &b.ssao.radius},
        {187, &b.effectColor.r},
        {238, &b.s4.weight},
        {244, &b.ambientLight.color[0]},
        {259, &b.parallelLights[1].extension},
        {260, &b.fog.start},
        {271, &b.skyLight.color[0]},
        {275, &b.skyLight.azimuth},
        {276, &b.indirectStage.idlScalerOfAmbientDiffuseMap},
        {289, &b.indirectStage.keyLight0Scale},
        {290, &b.patternMap.light0Scale},
        {298, &b.skyFog.start},
        {309, &b.indirectChara.idlScalerOfAmbientDiffuseMap},
        {325, &b.indirectChara.s4TransThreshold},
        {326, &b.aoScales[0].values[0]},
        {337, &b.aoScales[0].values[11]},
        {338, &b.aoScales[1].values[0]},
        {350, &b.albedoRetouch.falloffScale[0]},
        {375, &b.twinkle.rgbScale},
        {377, &b.ir.maskFade},
        {418, &b.outline.intensityMin},
        {434, &b.illustration.ambientLightDownScale},
        {435, &b.indirectStage.emScale},
        {437 + 15 * 27 + 4, &b.indirectStage.rimParams[15].rmMode},
        {944, &b.indirectStage.reserved1[1]},
        {945, &b.indirectChara.emScale},
        {1454, &b.indirectChara.reserved1[1]},
    };
    for (const auto& land : lands)
        EXPECT_EQ(bitsAt(land.field), land.position + 1) << "position " << land.position;
    // The fields a section does not store stay 0.
    const void* unstored[] = {&b.skyLight.extension,          &b.indirectStage.s4Width,
                              &b.indirectStage.s4Translucency, &b.indirectStage.s4TransThreshold,
                              &b.aoScales[0].values[12],       &b.aoScales[1].values[12]};
    // The stage block does not store its three s4 fields, while the character block does: its
    // s4TransThreshold arrives at position 325. The two blocks share a type, so their stored lists
    // must be kept apart.
    for (const void* field : unstored)
        EXPECT_EQ(bitsAt(field), 0u);
    // The bools are checked on their own because reading 4 bytes from one would take in the
    // padding behind it.
    EXPECT_FALSE(b.indirectStage.isCharaLight);
    EXPECT_FALSE(b.indirectChara.isCharaLight);
    // The other presets stay all zeros; the working blocks are preset [0][0].
    EXPECT_TRUE(sameBlock(env->presets[2][2], EnvData{}));
    // Records [2][2] and [3][0] are numbers 10 and 12, the neighbours of the filled one. A record
    // length that was off would spill values into one of them.
    EXPECT_TRUE(sameBlock(env->presets[3][0], EnvData{}));
    // The lookup must agree with the scatter above on where a position lives, here at the start of
    // the character block's second part. The first position past the last stored one, 1455, gives
    // null instead of an address outside the table.
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(env->presets[2][3], 945), &env->presets[2][3].indirectChara.emScale);
    EXPECT_EQ(ambrix::findStoredEnvironmentFloat(env->presets[2][3], kEnvStoredValues), nullptr);
}

TEST(AXResourceEnvTest, AWrittenSectionMatchesTheGoldenBytesAndReadsBackFieldForField) {
    // The set holds twenty whole blocks, so it goes on the heap rather than the stack.
    auto set = std::make_unique<nerithenv::EnvironmentPresetSet>();
    // Every stored field of every preset differs.
    std::vector<uint8_t> record(size_t(kEnvStoredValues) * 4);
    for (int32_t w = 0; w < ambrix::kEnvWeathers; ++w)
        for (int32_t t = 0; t < ambrix::kEnvTimesOfDay; ++t) {
            for (uint32_t p = 0; p < kEnvStoredValues; ++p) {
                // The record number goes into the upper half and the position into the lower one.
                // Positions stay below 0x10000, so no two values of the section are equal. Record
                // 19, position 1454 gives 0x3F1305AE. Read as floats they all lie between 0.5 and
                // 0.58, so none is a NaN that a float copy might alter.
                const uint32_t bits = 0x3F000000u + uint32_t(w * 4 + t) * 0x10000u + p;
                std::memcpy(record.data() + p * 4, &bits, 4);
            }
            // Uses the same scatter function to fill the fields, so the fields without a stored
            // position keep what the new set gave them. The comparison after reading needs those
            // to be equal in the record too.
            ambrix::scatterEnvironmentRecord(record.data(), set->presets[w][t]);
        }
    set->presets[1][2].fog.start = 1200.0f;
    set->presets[1][2].indirectChara.rimParams[15].rmMode = 3;
    const std::vector<uint8_t> section = nerithenv::writeEnvironmentSection(*set);
    ASSERT_EQ(section.size(), ambrix::kEnvSectionBytes);
    // Preset [1][2] is record 6: its fog start at position 260, the character block's last rim
    // mode at 945 + 2 + 15 * 27 + 4.
    const uint8_t* six = section.data() + 6 * kEnvStoredValues * 4;
    // The bytes are checked before anything is read back. A writer and a reader that shared one
    // wrong position would still agree with each other, and only these checks would notice.
    const float fogStart = 1200.0f;
    EXPECT_EQ(std::memcmp(six + 260 * 4, &fogStart, 4), 0);
    EXPECT_EQ(bitsAt(six + (945 + 2 + 15 * 27 + 4) * 4), 3u);
    // The very last value of the section: (19 * 1455 + 1454) * 4 = 116396, four bytes before the
    // end.
    EXPECT_EQ(bitsAt(section.data() + (19 * kEnvStoredValues + 1454) * 4), 0x3F000000u + 19 * 0x10000u + 1454);

    AXResourceEnvPtr env = readSection(section);
    ASSERT_NE(env, nullptr);
    for (int32_t w = 0; w < ambrix::kEnvWeathers; ++w)
        for (int32_t t = 0; t < ambrix::kEnvTimesOfDay; ++t)
            EXPECT_TRUE(sameBlock(env->presets[w][t], set->presets[w][t])) << w << " " << t;
    // Reading also fills the three working blocks from preset [0][0], in line with the selected
    // weather and time of day, which both start at 0.
    for (const EnvData* working : {&env->current, &env->transitionFrom, &env->transitionTo})
        EXPECT_TRUE(sameBlock(*working, env->presets[0][0]));
    EXPECT_EQ(env->selectedWeather, 0);
    EXPECT_EQ(env->selectedTimeOfDay, 0);
}

TEST(AXResourceEnvTest, ZeroSectionGivesZeroBlocksAndAShortSectionNoRecord) {
    const std::vector<uint8_t> zeros(ambrix::kEnvSectionBytes, 0);
    AXResourceEnvPtr env = readSection(zeros);
    ASSERT_NE(env, nullptr);
    for (const auto& row : env->presets)
        for (const EnvData& preset : row)
            EXPECT_TRUE(sameBlock(preset, EnvData{}));
    EXPECT_TRUE(sameBlock(env->current, EnvData{}));

    std::string error;
    // The full size is 20 * 1455 * 4 = 116400 bytes, so a section one value short has 116396, the
    // number the message must name. Nothing is returned for it, not even the complete presets.
    EXPECT_EQ(ambrix::readEnvironmentSection(zeros.data(), zeros.size() - 4, nullptr, &error), nullptr);
    EXPECT_NE(error.find("116396 bytes"), std::string::npos) << error;
    // The error text is optional, so a failing call without one must work as well.
    EXPECT_EQ(ambrix::readEnvironmentSection(nullptr, 0, nullptr), nullptr);
    // Bytes beyond the twenty presets are ignored.
    std::vector<uint8_t> longer(ambrix::kEnvSectionBytes + 16, 0xFF);
    // Clears just the twenty presets and leaves 16 bytes of 0xFF behind them. Preset [4][3] lies
    // right before that tail, so it is the one that would show a read running over.
    std::fill(longer.begin(), longer.begin() + long(ambrix::kEnvSectionBytes), 0);
    AXResourceEnvPtr longerEnv = readSection(longer);
    ASSERT_NE(longerEnv, nullptr);
    EXPECT_TRUE(sameBlock(longerEnv->presets[4][3], EnvData{}));
}

// A stream over bytes that answers at most `step` bytes a call.
class SteppedStream final : public vxgl::IInputStream {
public:
    SteppedStream(std::vector<uint8_t> bytes, uint64_t step) : m_bytes(std::move(bytes)), m_step(step) {}
    int32_t readByte(uint8_t* byte) override { return read(byte, 0, 1) == 1 ? 1 : 0; }
    // The offset is a place in the caller's buffer, not in the stream, whose own position moves on
    // by the bytes handed out. The smallest of request, step and remainder is copied, so m_at
    // never passes the end, and at the end the answer is 0.
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override {
        const uint64_t n = std::min({count, m_step, uint64_t(m_bytes.size()) - m_at});
        std::memcpy(static_cast<uint8_t*>(buffer) + offset, m_bytes.data() + m_at, n);
        m_at += n;
        ++calls;
        return n;
    }
    // Counts the reads, those made through readByte and those that return 0 included.
    int32_t calls = 0;

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_step;
    uint64_t m_at = 0;
};

TEST(AXResourceEnvTest, AStreamIsReadWholeEvenInPartsAndAnEarlyEndKeepsWhatWasRead) {
    std::vector<uint8_t> section(ambrix::kEnvSectionBytes, 0);
    putValue(section, 19, 260, 0x44960000u); // fog start 1200 of preset [4][3]
    SteppedStream parts(section, 50000);
    AXResourceEnvPtr env(ambrix::loadEnvironmentResource(&parts, nullptr));
    ASSERT_NE(env, nullptr);
    EXPECT_FLOAT_EQ(env->presets[4][3].fog.start, 1200.0f);
    // At 50000 bytes a call, one request for the whole section would be done in three calls. At
    // least 180 calls means the loader asks for it in small pieces, nine or more per preset on
    // average.
    EXPECT_GE(parts.calls, 180);

    // Cut inside the last preset: the earlier presets are there, the cut value and the rest of
    // the record keep their zero fill.
    putValue(section, 0, 260, 0x447A0000u); // fog start 1000 of preset [0][0]
    // Drops one byte of position 1454 in preset [4][3]. The fog start of that preset, at position
    // 260, lies well before the cut. The large step below keeps the stream from adding short reads
    // of its own.
    section.resize(section.size() - 1);
    SteppedStream early(section, 1 << 20);
    AXResourceEnvPtr cut(ambrix::loadEnvironmentResource(&early, nullptr));
    // Unlike a section in memory that is too short, a stream that ends early still gives a record.
    // A null stream gives none.
    ASSERT_NE(cut, nullptr);
    EXPECT_FLOAT_EQ(cut->presets[0][0].fog.start, 1000.0f);
    EXPECT_FLOAT_EQ(cut->presets[4][3].fog.start, 1200.0f) << "read before the end";
    EXPECT_EQ(ambrix::loadEnvironmentResource(nullptr, nullptr), nullptr);
}

TEST(AXResourceEnvTest, SelectingWeatherAndTimeInEitherOrderGivesThatPresetAndBadIndicesChangeNothing) {
    AXResourceEnvPtr env(AXResourceEnv::create(nullptr));
    ASSERT_NE(env, nullptr);
    // The fog start tells the presets apart: [2][3] gets 100 * 2 + 3 = 203, the value expected in
    // the current block at the end.
    for (int32_t w = 0; w < ambrix::kEnvWeathers; ++w)
        for (int32_t t = 0; t < ambrix::kEnvTimesOfDay; ++t)
            env->presets[w][t].fog.start = float(100 * w + t);
    env->transitionTo.fog.start = -1.0f;

    ASSERT_TRUE(env->selectWeather(2));
    ASSERT_TRUE(env->selectTimeOfDay(3));
    EXPECT_TRUE(sameBlock(env->current, env->presets[2][3]));
    // A second record with the same presets takes the two selections the other way round. Each
    // call has to combine its new index with the one already selected, or the order would matter.
    AXResourceEnvPtr other(AXResourceEnv::create(nullptr));
    std::memcpy(other->presets, env->presets, sizeof env->presets);
    ASSERT_TRUE(other->selectTimeOfDay(3));
    ASSERT_TRUE(other->selectWeather(2));
    EXPECT_TRUE(sameBlock(other->current, other->presets[2][3]));
    // Selection leaves the transition blocks alone.
    EXPECT_FLOAT_EQ(env->transitionTo.fog.start, -1.0f);

    // 5 and 4 are the first indices past the five weathers and four times of day, and -1 checks
    // that a signed index is not just compared with the upper limit.
    for (int32_t bad : {-1, 5, 1000}) {
        EXPECT_FALSE(env->selectWeather(bad)) << bad;
        EXPECT_EQ(env->getPreset(bad, 0), nullptr) << bad;
    }
    for (int32_t bad : {-1, 4}) {
        EXPECT_FALSE(env->selectTimeOfDay(bad)) << bad;
        EXPECT_EQ(env->getPreset(0, bad), nullptr) << bad;
    }
    EXPECT_EQ(env->selectedWeather, 2);
    EXPECT_EQ(env->selectedTimeOfDay, 3);
    EXPECT_FLOAT_EQ(env->current.fog.start, 203.0f);
    // The pointer leads to the record's own preset, not to a copy, so writing through it changes
    // the record.
    EXPECT_EQ(env->getPreset(4, 3), &env->presets[4][3]);
}

// Twenty presets and the three working blocks make twenty-three. Starting from the default
// environment means the blocks hold other values before the override.
TEST(AXResourceEnvTest, OverridingWritesAllTwentyThreeBlocks) {
    AXResourceEnvPtr env(ambrix::createDefaultEnvironment());
    ASSERT_NE(env, nullptr);
    EnvData block{};
    block.ir.maskRotation = 45.0f;
    block.indirectChara.rimParams[3].rmMode = 7;
    env->overrideAllBlocks(block);
    for (const auto& row : env->presets)
        for (const EnvData& preset : row)
            EXPECT_TRUE(sameBlock(preset, block));
    for (const EnvData* working : {&env->current, &env->transitionFrom, &env->transitionTo})
        EXPECT_TRUE(sameBlock(*working, block));
    // A block of the record itself works as the source too.
    env->presets[1][1].fog.end = 9.0f;
    // The source is passed by reference and is itself among the blocks written. Its value must
    // survive until the blocks after it, [4][3] and the current one, have been filled.
    env->overrideAllBlocks(env->presets[1][1]);
    EXPECT_FLOAT_EQ(env->presets[4][3].fog.end, 9.0f);
    EXPECT_FLOAT_EQ(env->current.fog.end, 9.0f);
}

TEST(AXResourceEnvTest, TheDefaultEnvironmentHoldsTheReferenceValuesInEveryBlock) {
    AXResourceEnvPtr env(ambrix::createDefaultEnvironment());
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->getRefCount(), 1);
    const EnvData& b = env->presets[3][2];
    // Once the blocks are known to be equal byte for byte, checking the fields of one of them is
    // enough.
    EXPECT_TRUE(sameBlock(b, env->presets[0][0]));
    EXPECT_TRUE(sameBlock(env->current, b));
    EXPECT_TRUE(sameBlock(env->transitionFrom, b));
    for (const ambrix::EnvDataHeightFogLayer& layer : b.heightFog.layers) {
        EXPECT_EQ(uint32_t(layer.mode), 0x77C6E514u);
        // This is 2 to the power 32, which a float holds exactly, so plain equality works. Decimal
        // values such as 2.2 are rounded and use the tolerant comparison.
        EXPECT_EQ(layer.end, 4294967296.0f);
        EXPECT_EQ(layer.fadeInMode, 1);
        EXPECT_FLOAT_EQ(layer.color[3], 0.0001f);
    }
    EXPECT_FLOAT_EQ(b.trueHDR.gamma, 2.2f);
    EXPECT_FLOAT_EQ(b.trueHDR.saturationScale[2], 1.2f);
    EXPECT_EQ(b.lpv.iterationNum, 9);
    EXPECT_EQ(b.s4.samplingNum, 25);
    EXPECT_FLOAT_EQ(b.parallelLights[1].color[1], 3.796f);
    EXPECT_FLOAT_EQ(b.fog.rayleigh[1], 1.48f);
    EXPECT_EQ(b.skyFog.start, 0.0f);
    EXPECT_EQ(b.ambientLight.color[0], 0.0f);
    EXPECT_FLOAT_EQ(b.indirectStage.emScale, 1.0f);
    EXPECT_FLOAT_EQ(b.indirectChara.emScale, 1.0f);
    EXPECT_FLOAT_EQ(b.indirectStage.idlScalerOfAmbientDiffuseMapColorRGB[1], 2.347f);
    EXPECT_FLOAT_EQ(b.indirectChara.s4Width, 0.012f);
    EXPECT_FLOAT_EQ(b.indirectChara.s4TransThreshold, 0.0001f);
    // The s4 values are set in the character block only. The stage block has the same fields and
    // must keep 0 in them.
    EXPECT_EQ(b.indirectStage.s4Width, 0.0f);
    EXPECT_EQ(b.indirectStage.s4TransThreshold, 0.0f);
    EXPECT_EQ(b.aoScales[0].values[0], 0.0f);
}

} // namespace
