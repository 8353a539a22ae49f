// The tone-map and light-propagation accessories: option checks against the process-wide
// tone-map settings, the tone-map rows, texture placement by register code, and the
// light-propagation parameters with their volume binding at begin and apply.
#include "DisplayListText.h"
#include "ShaderTestSupport.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/dx11/TextureData.h"
#include "vxgl/shader/ConcreteShaders.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/LightPropagationAccessory.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ToneMapAccessory.h"
#include "vxgl/shader/ToneMapParameter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Puts the process-wide tone-map type and exposure mode back to unset, as a new process starts.
void resetToneMapSettings() {
    vxgl::setToneMapType(-1);
    vxgl::setToneMapExposureMode(-1);
}

using Pairs = std::vector<std::pair<int, int>>;

// The option keys are the hashes of the option names. Both options are present in each record
// built here, so a case that needs one missing has to write its record by hand.
shaderfile::Accessory toneMapRecord(int32_t type, int32_t exposure) {
    return {"ToneMap", 0, {{int32_t(vxgl::hashShaderName("Type")), type}, {int32_t(vxgl::hashShaderName("Exposure")), exposure}}};
}

// The accessory record of a file written with just that record.
struct OneRecordFile {
    std::vector<uint8_t> bytes;
    vxgl::CShaderFile* file = nullptr;
    // The file is the smallest these tests load: one program in stage 0, one technique that uses
    // it and leaves its other stages at -1, and the given accessory record. The bytes are a
    // member, so they outlive the release of the file in the destructor.
    OneRecordFile(const shaderfile::Accessory& record, vxgl::IMemoryAllocator* allocator) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.techniques.push_back({0, -1, -1, -1, -1, -1, -1});
        desc.accessories.push_back(record);
        bytes = shaderfile::writeShaderFile(desc);
        file = shadertest::loadShaderFile(bytes, allocator);
    }
    ~OneRecordFile() {
        if (file != nullptr)
            file->release();
    }
    // EXPECT_NE reports a failed load but does not stop the test, so null is returned instead of
    // calling through the null file. Index 0 is the only record written.
    const vxgl::S_SHADER_ACCESSORY_RECORD* record() const {
        EXPECT_NE(file, nullptr);
        return file != nullptr ? file->getAccessory(0) : nullptr;
    }
};

// n counts floats, not bytes: n = 3 reads bytes 12 to 15 of the row. The copy avoids reading the
// storage through a float pointer.
float rowFloat(const vxgl::CShaderParamBlock* table, uint32_t row, uint32_t n) {
    float f;
    std::memcpy(&f, table->row(row).elements() + 4 * n, 4);
    return f;
}

// (stage, slot) of every recorded texture binding command.
Pairs boundSlots(const std::vector<uint32_t>& words) {
    Pairs pairs;
    std::istringstream lines(testsupport::disassembleDisplayList(words.data(), words.data() + words.size()));
    for (std::string line; std::getline(lines, line);) {
        // Starts at zero for each line, because the bare form of the command carries no number and
        // must then read as stage 0, slot 0.
        unsigned high = 0;
        // The low byte is the stage and the rest is the slot, so 0x500 gives the pair (0, 5). The
        // rfind call with position 0 is a prefix test for the bare form.
        if (std::sscanf(line.c_str(), "SHADER_RESOURCE(0x%X)", &high) == 1 || line.rfind("SHADER_RESOURCE ", 0) == 0)
            pairs.emplace_back(int(high & 0xFF), int(high >> 8));
    }
    return pairs;
}

// The tone-map settings belong to the process, so each test starts from unset and leaves them
// unset for the next one.
class ToneMapTest : public ::testing::Test {
protected:
    void SetUp() override { resetToneMapSettings(); }
    void TearDown() override {
        // Uninstalling drops the reference held by the process-wide slot while m_heap still
        // exists; m_heap is destroyed only after TearDown.
        vxgl::setToneMapParameter(nullptr);
        resetToneMapSettings();
    }
    dx11test::CountingAllocator m_heap;
};

} // namespace

TEST_F(ToneMapTest, OptionsMustAgreeWithTheProcessWideSettings) {
    // Accessories are built in memory the caller supplies. Two slots are needed because the type 2
    // and the type 0 accessories are alive at the same time.
    alignas(16) uint8_t memory[2][sizeof(vxgl::CToneMapAccessory)];
    OneRecordFile two(toneMapRecord(2, 1), &m_heap), three(toneMapRecord(3, 1), &m_heap),
        zero(toneMapRecord(0, 1), &m_heap), otherExposure(toneMapRecord(2, 2), &m_heap),
        noExposure({"ToneMap", 0, {{int32_t(vxgl::hashShaderName("Type")), 2}}}, &m_heap);
    EXPECT_EQ(vxgl::CToneMapAccessory::construct(memory[0], noExposure.record()), nullptr) << "Exposure is required";
    EXPECT_EQ(vxgl::getToneMapType(), -1) << "a refused record sets nothing";
    // The first accepted record fixes both settings from unset. The same memory can be used again
    // because the refused record left no object in it.
    vxgl::CToneMapAccessory* first = vxgl::CToneMapAccessory::construct(memory[0], two.record());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(vxgl::getToneMapType(), 2);
    EXPECT_EQ(vxgl::getToneMapExposureMode(), 1);
    // This record differs only in type and the next one only in exposure, so each refusal tests
    // one of the two settings.
    EXPECT_EQ(vxgl::CToneMapAccessory::construct(memory[1], three.record()), nullptr) << "type 3 after type 2";
    EXPECT_EQ(vxgl::CToneMapAccessory::construct(memory[1], otherExposure.record()), nullptr);
    vxgl::CToneMapAccessory* any = vxgl::CToneMapAccessory::construct(memory[1], zero.record());
    ASSERT_NE(any, nullptr) << "type 0 imposes nothing";
    EXPECT_EQ(vxgl::getToneMapType(), 2);
    // The objects live in stack buffers, so they are ended by explicit destructor calls and must
    // not be deleted.
    any->~CToneMapAccessory();
    first->~CToneMapAccessory();
}

TEST_F(ToneMapTest, UpdateWritesTheToneMapAndExposureRows) {
    vxgl::CToneMapParameter* p = vxgl::CToneMapParameter::create(&m_heap);
    ASSERT_NE(p, nullptr);
    const vxgl::CShaderParamBlock* table = vxgl::CToneMapParameter::getSharedTable(&m_heap);
    ASSERT_NE(table, nullptr);
    struct Case {
        int32_t type;
        float exposure;
        float b, c;
    };
    // In the type 1 case the pair is the reciprocal and the exposure itself, 1/4 = 0.25 and 4. In
    // the type 0 case the exposure of 5 appears in both.
    for (const Case& k : {Case{2, 1.0f, 1.0f, 2.0f}, Case{3, 2.0f, 0.25f, 2.0f}, Case{1, 4.0f, 0.25f, 4.0f},
                          Case{0, 5.0f, 5.0f, 5.0f}}) {
        p->setExposure(k.exposure);
        // Marked dirty explicitly, so that a clear flag after update shows that update itself
        // cleared it.
        p->setDirty();
        p->update(k.type, 0);
        EXPECT_NEAR(rowFloat(table, 0, 0), k.b, 1e-5f) << "type " << k.type;
        EXPECT_FLOAT_EQ(rowFloat(table, 0, 1), k.c) << "type " << k.type;
        EXPECT_FALSE(p->isDirty());
    }
    EXPECT_FLOAT_EQ(rowFloat(table, 1, 1), 0.18f / 0.18001f) << "key value over the average luminance";
    p->setManualExposure(0.5f);
    // The second argument is the exposure mode: 1 takes the manual value, while 0 goes back to the
    // computed one.
    p->update(2, 1);
    EXPECT_FLOAT_EQ(rowFloat(table, 1, 1), 0.5f) << "exposure mode 1 uses the manual exposure";
    // The computed value 0.18 / 0.18001 is about 0.99994, just under the new minimum, so the clamp
    // raises it to exactly 1.
    p->setExposureRange(1.0f, 2.0f);
    p->update(2, 0);
    EXPECT_FLOAT_EQ(rowFloat(table, 1, 1), 1.0f) << "kept inside the range";
    EXPECT_FLOAT_EQ(rowFloat(table, 2, 3), 0.5f);
    // There is no setDirty call here: the new exposure marks the object dirty, and an update
    // without a type must leave that mark so the change is written later.
    p->setExposure(9.0f);
    p->update(-1, 0);
    EXPECT_TRUE(p->isDirty()) << "no type: nothing written";

    EXPECT_EQ(vxgl::CToneMapParameter::getLiveCount(), 1);
    // The table comes from the same heap as the object, so the zero block count below covers both.
    p->release();
    EXPECT_EQ(vxgl::CToneMapParameter::peekSharedTable(), nullptr) << "the last object takes the table with it";
    EXPECT_EQ(m_heap.liveBlocks(), 0u);
}

TEST_F(ToneMapTest, TexturesByTypeAndExposureMode) {
    alignas(16) uint8_t memory[sizeof(vxgl::CToneMapAccessory)];
    OneRecordFile four(toneMapRecord(4, 3), &m_heap);
    vxgl::CToneMapAccessory* accessory = vxgl::CToneMapAccessory::construct(memory, four.record());
    ASSERT_NE(accessory, nullptr);
    vxgl::S_TEXTURE_DATA first{}, exposure{};
    // Kind 15 belongs to binding 2 and kind 13 to binding 0. The type decides whether a kind is
    // accepted; the same exposure texture is taken further down with type 2.
    accessory->setTexture(15, &exposure, nullptr, nullptr);
    accessory->setTexture(13, &first, nullptr, nullptr);
    EXPECT_EQ(accessory->getBinding(2), nullptr) << "type 4 takes only kind 13";
    EXPECT_EQ(accessory->getBinding(0), &first);
    accessory->~CToneMapAccessory();

    // The type 4 record has set the process-wide type, and a type 2 record would be refused
    // against it. Unsetting the settings lets the second accessory be built in the same memory.
    resetToneMapSettings();
    OneRecordFile two(toneMapRecord(2, 3), &m_heap);
    accessory = vxgl::CToneMapAccessory::construct(memory, two.record());
    ASSERT_NE(accessory, nullptr);
    accessory->setTexture(15, &exposure, nullptr, nullptr);
    EXPECT_EQ(accessory->getBinding(2), &exposure);
    accessory->~CToneMapAccessory();
}

TEST_F(ToneMapTest, InstallingUpdatesTheNewObjectAndMarksTheOldOneDirty) {
    vxgl::CToneMapParameter* a = vxgl::CToneMapParameter::create(&m_heap);
    vxgl::CToneMapParameter* b = vxgl::CToneMapParameter::create(&m_heap);
    vxgl::CToneMapParameter::getSharedTable(&m_heap);
    // The type must be set before installing: with type -1 the update would write nothing and the
    // object would stay dirty.
    vxgl::setToneMapType(2);
    vxgl::setToneMapParameter(a);
    EXPECT_FALSE(a->isDirty());
    // One reference is the creator's and one is held by the installed slot.
    EXPECT_EQ(a->getRefCount(), 2);
    // Both objects write to one shared table, which now holds the values of b. The dirty mark on a
    // makes its rows be written again if it is used later.
    vxgl::setToneMapParameter(b);
    EXPECT_TRUE(a->isDirty());
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(vxgl::getToneMapParameter(), b);
    // The slot's reference to b has to go first, otherwise the release below would not be the last
    // one and the heap would still hold blocks.
    vxgl::setToneMapParameter(nullptr);
    a->release();
    b->release();
    EXPECT_EQ(m_heap.liveBlocks(), 0u);
}

TEST(LPVParameterTest, SettersClampAndIgnoreBadCascades) {
    dx11test::CountingAllocator heap;
    vxgl::CLPVParameter* p = vxgl::CLPVParameter::create(&heap);
    ASSERT_NE(p, nullptr);
    // Creating the object also creates the shared table, so it can be peeked at without a separate
    // request.
    const vxgl::CShaderParamBlock* table = vxgl::CLPVParameter::peekSharedTable();
    ASSERT_NE(table, nullptr);
    EXPECT_FLOAT_EQ(rowFloat(table, vxgl::CLPVParameter::ROW_DIFFUSE_SCALE, 0), 0.31830987f);
    EXPECT_FLOAT_EQ(rowFloat(table, vxgl::CLPVParameter::ROW_NORMAL_DIRECTION, 0), -1.0f);
    // Blend values are kept between 1.1920929e-5 and 1, so a zero never reaches the row. The
    // four-value setter clamps each element on its own: -1 becomes the lower bound and 3 becomes
    // 1.
    p->setBlendRegion(0.0f);
    EXPECT_FLOAT_EQ(p->getBlendRegion()[3], 1.1920929e-5f);
    p->setBlendRegion(2.0f);
    EXPECT_FLOAT_EQ(p->getBlendRegion()[0], 1.0f);
    const float values[4] = {0.5f, -1.0f, 3.0f, 0.25f};
    p->setBlendRegion4(values);
    EXPECT_FLOAT_EQ(p->getBlendRegion()[1], 1.1920929e-5f);
    EXPECT_FLOAT_EQ(p->getBlendRegion()[2], 1.0f);

    // The third merge value is the first argument less 0.1: 3 gives 2.9 here, and a count of 0
    // gives -0.1 in the accessory test.
    p->setMergeRange(3, 1.0f, 5.0f, 0.5f);
    EXPECT_FLOAT_EQ(p->getMergeValues()[0], 0.25f);
    EXPECT_FLOAT_EQ(p->getMergeValues()[1], -0.375f);
    EXPECT_FLOAT_EQ(p->getMergeValues()[2], 2.9f);
    // Equal bounds make a range of zero width, and the first value must still come out as a plain
    // 0.
    p->setMergeRange(0, 2.0f, 2.0f, 2.0f);
    EXPECT_FLOAT_EQ(p->getMergeValues()[0], 0.0f) << "weight clamped to 1";

    float matrix[16] = {};
    // The untouched matrices hold 1 in this element, so a 7 shows at once which cascade was
    // written.
    matrix[0] = 7.0f;
    p->setCascadeMatrices(4, matrix, matrix);
    p->setCascadeMatrices(-1, matrix, matrix);
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(p->getCascadeMatrix(false, c)[0], 1.0f) << "cascades outside 0-3 are ignored";
    p->setCascadeMatrices(2, matrix, matrix);
    EXPECT_FLOAT_EQ(p->getCascadeMatrix(true, 2)[0], 7.0f);

    vxgl::S_TEXTURE_DATA volume{};
    volume.samplerKey = 0xFFFF;
    // The call changes the sampler key in the caller's own texture data. The low ten bits stay,
    // and three two-bit fields at bits 10, 12 and 14 are replaced: 0x3FF + 0x400 + 0x1000 + 0x8000
    // = 0x97FF.
    p->setVolumeTexture(nullptr, &volume);
    EXPECT_EQ(volume.samplerKey, 0x97FFu) << "addressing kept, filter codes 1, 1 and 2";
    EXPECT_EQ(p->getTextureBinding(), &volume);
    p->release();
    EXPECT_EQ(vxgl::CLPVParameter::peekSharedTable(), nullptr);
    EXPECT_EQ(heap.liveBlocks(), 0u);
}

// The merge row shares its name with the indirect pass's own lerp row: it holds no value (so it
// is never uploaded over the other row's) until a merge mode writes the merge values.
TEST(LPVParameterTest, TheMergeRowHoldsNothingUntilAMergeModeWritesIt) {
    dx11test::CountingAllocator heap;
    vxgl::CLPVParameter* p = vxgl::CLPVParameter::create(&heap);
    ASSERT_NE(p, nullptr);
    vxgl::CShaderParamBlock* table = vxgl::CLPVParameter::peekSharedTable();
    ASSERT_NE(table, nullptr);
    const uint32_t merge = vxgl::CLPVParameter::ROW_MERGE;
    // Real merge values are set first, so an empty row under modes 0 and 3 is due to the mode and
    // not to missing values.
    p->setMergeRange(3, 1.0f, 5.0f, 0.5f);
    for (const int32_t mode : {0, 3}) {
        p->setMergeMode(mode);
        p->writeRows();
        EXPECT_EQ(table->row(merge).sourceKind, vxgl::PARAM_SOURCE_NONE) << "mode " << mode;
        EXPECT_EQ(table->dirtyMask & vxgl::CShaderParamBlock::rowBit(merge), 0u) << "mode " << mode;
        // This marks again the rows that have a source, so a merge row wrongly given one would
        // show up here.
        table->markSourcedRowsDirty();
        EXPECT_EQ(table->dirtyMask & vxgl::CShaderParamBlock::rowBit(merge), 0u) << "mode " << mode;
    }
    p->setMergeMode(1);
    p->writeRows();
    EXPECT_EQ(table->row(merge).sourceKind, vxgl::PARAM_SOURCE_INLINE);
    EXPECT_NE(table->dirtyMask & vxgl::CShaderParamBlock::rowBit(merge), 0u);
    EXPECT_FLOAT_EQ(rowFloat(table, merge, 0), 0.25f);
    EXPECT_FLOAT_EQ(rowFloat(table, merge, 1), -0.375f);
    EXPECT_FLOAT_EQ(rowFloat(table, merge, 2), 2.9f);
    p->release();
    EXPECT_EQ(heap.liveBlocks(), 0u);
}

class LightPropagationAccessoryTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        m_parameter = vxgl::CLPVParameter::create(&m_allocator);
        vxgl::setLPVParameter(m_parameter);
        m_volume.samplerKey = 0x301415;
        m_parameter->setTextureBinding(&m_volume);
    }
    // The process-wide slot is emptied before the fixture gives up its own reference, and the base
    // class is torn down last because the objects use its recorder and allocator.
    void TearDown() override {
        vxgl::setLPVParameter(nullptr);
        m_parameter->release();
        m_manager->release();
        RecorderFixture::TearDown();
    }
    // Register code 40 links the parts: the sLPV block declares it, stage 0 maps it to slot 5, and
    // the test looks its entry up by the same code. The options become the LPV record's hashed
    // keys and values.
    vxgl::CShader* make(std::vector<std::pair<const char*, int32_t>> options) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.blocks.push_back({0, {{40, 0, 3, 0, "sLPV"}}});
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        desc.registerSlots[0].push_back({40, 5});
        shaderfile::Accessory record{"LPV", 0, {}};
        for (const auto& [key, value] : options)
            record.options.push_back({int32_t(vxgl::hashShaderName(key)), value});
        desc.accessories.push_back(record);
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        return vxgl::createShader<vxgl::CStandardShader>(m_recorder, file, 0, nullptr, &m_allocator, true, m_manager);
    }

    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::CLPVParameter* m_parameter = nullptr;
    vxgl::S_TEXTURE_DATA m_volume{};
    vxgl::CLPVAccessoryCreator m_creator;
};

TEST_F(LightPropagationAccessoryTest, VolumeBindsAtBeginOnlyWithAnApplyTypeAndAlwaysAtApply) {
    vxgl::CShader* plain = make({{"AmbDifMerge", 1}});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getStageParameterTable(0), vxgl::CLPVParameter::peekSharedTable());
    EXPECT_EQ(m_parameter->getMergeMode(), 1);
    // The cursor is taken right before begin, so the words examined are those of begin alone.
    const uint32_t* from = static_cast<const uint32_t*>(m_recorder->getCursor());
    ASSERT_TRUE(plain->begin());
    EXPECT_EQ(boundSlots(wordsSince(from)), Pairs{}) << "no apply type: nothing bound at begin";
    EXPECT_FLOAT_EQ(m_parameter->getMergeValues()[2], -0.1f) << "no cascades with merge mode 1";
    plain->apply();
    // A negative entry would mean the shader does not know the code, and it must be ruled out
    // before the cast to unsigned.
    const int32_t entry = plain->getRegisterEntry(40);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(plain->getPixelTexture(uint32_t(entry)), &m_volume);
    plain->end();
    plain->release();

    vxgl::CShader* typed = make({{"ApplyType", 1}});
    ASSERT_NE(typed, nullptr);
    from = static_cast<const uint32_t*>(m_recorder->getCursor());
    ASSERT_TRUE(typed->begin());
    typed->end();
    // The helper reports the slot but not whether a texture or nothing was put there, so the bind
    // and the clear appear as two equal pairs.
    EXPECT_EQ(boundSlots(wordsSince(from)), (Pairs{{0, 5}, {0, 5}})) << "bound at begin, cleared at end";
    typed->release();
}
