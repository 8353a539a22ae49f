// A character's material parameters on a loaded model: the colours of groups 20 and 21 captured
// at the build and put back on release, the emissive ranges set, reset, set for all and moved,
// and the body tint.
#include "event/chara/CharaEmissiveParam.h"
#include "event/chara/CharaMaterialTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "CharaTestSupport.h"
#include "DemoTables.h"
#include "event/chara/EventExecChara.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace {

using namespace charatest;

// Materials: 0 and 1 of group 20 (two colours), 2 of group 21, 3 of group 5 (two ranges), 4 of
// group 3 (the tint), 5 of group 9 (no range); material 0 also has a range in group 20, and a
// range of the wrong kind. Two-float ranges are stored in four floats, as descriptions hold them.
vxgl::S_MODEL_DATA_DESC materialDesc() {
    vxgl::S_MODEL_DATA_DESC desc = namedNodeModel({});
    desc.parameterBlocks = {
        {{"ccrMCol", 3, {0.1f, 0.2f, 0.3f}},
         {"emRange", 3, {9.0f, 9.0f, 9.0f}},
         {"emRange", 2, {1.0f, 2.0f, 0.0f, 0.0f}}},
        {{"ccrMCol", 3, {0.4f, 0.5f, 0.6f}}},
        {{"ccrMCol", 3, {0.7f, 0.8f, 0.9f}}},
        {{"emRange", 2, {5.0f, 6.0f, 0.0f, 0.0f}}, {"emRange", 2, {7.0f, 8.0f, 0.0f, 0.0f}}},
        {{"ccrMCol", 3, {1.0f, 1.0f, 1.0f}}},
        {{"ccrMColX", 3, {0.0f, 0.0f, 0.0f}}},
    };
    desc.materialGroups = {20, 20, 21, 5, 3, 9};
    return desc;
}

// A parameter read from a model file carries its value count in the high half of its kind word:
// it matches by the value type in the low half.
TEST(CharaMaterialTables, KindsMatchByValueTypeWhateverTheCount) {
    std::vector<uint8_t> storage;
    vxgl::ModelDataTable* table = vxgl::buildParameterTable(
        {{{"ccrMCol", 3 | 1 << 16, {0.1f, 0.2f, 0.3f}}, {"ccrMCol", 2 | 1 << 16, {0.5f, 0.5f, 0.0f}}}},
        storage);
    std::vector<float> seen;
    forEachMaterialParameter(table, kAnyMaterialGroup, "ccrMCol", kMaterialKindFloat3, false,
                             [&](int32_t, float* values) { seen.push_back(values[2]); });
    EXPECT_EQ(seen, std::vector<float>{0.3f});
}

class CharaMaterialTest : public CharaModelTest {
protected:
    void SetUp() override {
        CharaModelTest::SetUp();
        chara = buildOnModel(1, 0, materialDesc());
        ASSERT_TRUE(chara->isModelBuilt());
        object = chara->getCurrentModelObject();
    }
    // The floats of a parameter of the character's own material table.
    std::vector<float> values(int block, int parameter) const {
        const vxgl::S_MODEL_TABLE_RECORD& record =
            object->getModelData()->getDataTable()->groups[block]->records()[parameter];
        const auto* floats = reinterpret_cast<const float*>(record.data);
        return std::vector<float>(floats, floats + record.dataSize / 4);
    }

    // The two floats of an emissive range (stored in four).
    std::vector<float> range(int block, int parameter) const {
        std::vector<float> floats = values(block, parameter);
        floats.resize(2);
        return floats;
    }

    Chara* chara = nullptr;
    vxgl::CModelObject* object = nullptr;
};

TEST_F(CharaMaterialTest, ColoursAreCapturedAtTheBuildWrittenToTheirGroupAndPutBackOnRelease) {
    CharaColorParam& colors = chara->getColorParam();
    EXPECT_FLOAT_EQ(colors.getColor1().getX(), 0.4f) << "the later material of group 20 decides";
    EXPECT_FLOAT_EQ(colors.getColor2().getZ(), 0.9f);
    colors.setColor1(Vector3(0.0f, 0.5f, 1.0f));
    EXPECT_EQ(values(0, 0), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(values(1, 0), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(values(2, 0), (std::vector<float>{0.7f, 0.8f, 0.9f}));
    chara->releaseAll();
    EXPECT_EQ(values(0, 0), (std::vector<float>{0.4f, 0.5f, 0.6f})) << "both take the captured colour";
    EXPECT_EQ(values(1, 0), (std::vector<float>{0.4f, 0.5f, 0.6f}));
}

TEST_F(CharaMaterialTest, EmissiveRangesSetResetAndMovePerGroup) {
    CharaEmissiveParam& emissive = chara->getEmissiveParam();
    // One default per group that has a two-float range, its first float as value2.
    ASSERT_EQ(emissive.getDefaults().size(), 2u);
    EXPECT_EQ(emissive.getDefaults()[0].group, 20);
    EXPECT_FLOAT_EQ(emissive.getDefaults()[0].value1, 2.0f);
    EXPECT_FLOAT_EQ(emissive.getDefaults()[0].value2, 1.0f);
    EXPECT_EQ(emissive.getDefaults()[1].group, 5);
    EXPECT_FLOAT_EQ(emissive.getDefaults()[1].value1, 6.0f) << "the first range of the material";

    emissive.setParam(5, 10.0f, 20.0f);
    EXPECT_EQ(range(3, 0), (std::vector<float>{20.0f, 10.0f}));
    EXPECT_EQ(range(3, 1), (std::vector<float>{20.0f, 10.0f})) << "every range of the group";
    EXPECT_EQ(range(0, 2), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(values(0, 1), (std::vector<float>{9.0f, 9.0f, 9.0f})) << "another kind is left alone";

    emissive.setParamAll(0.0f, 0.0f);
    EXPECT_EQ(range(0, 2), (std::vector<float>{0.0f, 0.0f}));
    emissive.resetParamAll();
    EXPECT_EQ(range(0, 2), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(range(3, 1), (std::vector<float>{5.0f, 6.0f}));

    // A move writes from the next frame on, up to its target; a group without a default and an
    // index past the list move nothing.
    emissive.startMove(5, 0.0f, 0.0f, 4.0f, 8.0f, 1.0f, 0);
    emissive.startMove(9, 0.0f, 0.0f, 4.0f, 8.0f, 1.0f, 0);
    emissive.startMoveByIndex(CharaEmissiveParam::kIndexCount, 0.0f, 0.0f, 4.0f, 8.0f, 1.0f, 0);
    EXPECT_EQ(range(3, 0), (std::vector<float>{5.0f, 6.0f}));
    emissive.update(0.5f);
    EXPECT_EQ(range(3, 0), (std::vector<float>{4.0f, 2.0f}));
    // All ranges are set, but the moving group is written again on the next frame.
    emissive.setParamAll(7.0f, 7.0f);
    emissive.update(0.5f);
    EXPECT_EQ(range(3, 0), (std::vector<float>{8.0f, 4.0f}));
    EXPECT_EQ(range(0, 2), (std::vector<float>{7.0f, 7.0f}));
    // Setting the group stops its move.
    emissive.startMove(5, 0.0f, 0.0f, 4.0f, 8.0f, 1.0f, 0);
    emissive.setParam(5, 1.0f, 1.0f);
    emissive.update(0.5f);
    EXPECT_EQ(range(3, 0), (std::vector<float>{1.0f, 1.0f}));
}

// The emissive mover runs for its seconds and then holds its target, whatever its curve does.
TEST(CharaValueMoverTest, AMoveEndsWhenItsTimeHasPassedAndHoldsItsTarget) {
    struct Case {
        const char* what;
        int32_t curve;
        float seconds;
    };
    const Case cases[] = {
        {"linear", 0, 1.0f},
        {"an eased shape", 72, 1.0f},
        {"a curve id that never plays", 999, 1.0f},
    };
    for (const Case& c : cases) {
        CharaValueMover mover;
        mover.start(2.0f, 6.0f, c.seconds, c.curve);
        EXPECT_TRUE(mover.isMoving()) << c.what;
        EXPECT_FLOAT_EQ(mover.getValue(), 2.0f) << c.what;
        mover.update(0.5f);
        EXPECT_TRUE(mover.isMoving()) << c.what;
        mover.update(0.5f);
        EXPECT_FALSE(mover.isMoving()) << c.what << ": the arrival frame ends it";
        EXPECT_FLOAT_EQ(mover.getValue(), 6.0f) << c.what;
        mover.update(0.5f);
        EXPECT_FLOAT_EQ(mover.getValue(), 6.0f) << c.what << ": held";
    }
    CharaValueMover halfway;
    halfway.start(2.0f, 6.0f, 1.0f, 0);
    halfway.update(0.5f);
    EXPECT_FLOAT_EQ(halfway.getValue(), 4.0f);
    // No time: idle at once at the target, nothing left to write.
    CharaValueMover instant;
    instant.start(2.0f, 6.0f, 0.0f, 0);
    EXPECT_FALSE(instant.isMoving());
    EXPECT_FLOAT_EQ(instant.getValue(), 6.0f);
}

TEST_F(CharaMaterialTest, TheTintMovesGroupThreeOfModelObjectZero) {
    TintMover& tint = chara->getTintMover();
    tint.fadeToFlush(1.0f);
    tint.update(0.5f);
    const std::vector<float> half = values(4, 0);
    ASSERT_EQ(half.size(), 3u);
    EXPECT_NEAR(half[0], 0.875f, 1e-5f);
    EXPECT_NEAR(half[1], 0.635f, 1e-5f);
    tint.update(0.5f);
    tint.update(0.0f);
    EXPECT_FALSE(tint.isMoving());
    EXPECT_NEAR(values(4, 0)[2], 0.3f, 1e-5f);
    EXPECT_EQ(values(0, 0), (std::vector<float>{0.1f, 0.2f, 0.3f})) << "other groups keep their colour";
    tint.reset();
    EXPECT_EQ(values(4, 0), (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

// The tint at a strength jumps there at once; an inactive mover keeps its move waiting; a fade
// ends on its colour exactly; the reset gives back the default colours and strength.
TEST_F(CharaMaterialTest, TheTintWaitsWhileInactiveAndResetsItsColoursAndStrength) {
    TintMover& tint = chara->getTintMover();
    EXPECT_TRUE(tint.isEnabled()) << "every character's mover is made active";
    tint.setStrength(0.5f);
    tint.fadeToFlush(0.0f);
    std::vector<float> at = values(4, 0);
    EXPECT_NEAR(at[0], 0.375f, 1e-6f);
    EXPECT_NEAR(at[1], 0.135f, 1e-6f);
    EXPECT_NEAR(at[2], 0.15f, 1e-6f);

    tint.fadeToNormal(1.0f);
    tint.setEnabled(false);
    tint.update(0.5f);
    EXPECT_NEAR(values(4, 0)[0], 0.375f, 1e-6f) << "inactive: the move waits";
    EXPECT_TRUE(tint.isMoving());
    tint.setEnabled(true);
    tint.update(1.0f);
    EXPECT_EQ(values(4, 0), (std::vector<float>{1.0f, 1.0f, 1.0f})) << "the base exactly";

    tint.setNormalColor(Vector3(0.5f, 0.5f, 0.5f));
    tint.setFlushColor(Vector3(0.2f, 0.4f, 0.6f));
    tint.fadeToFlush(0.0f);
    at = values(4, 0);
    EXPECT_NEAR(at[1], 0.2f, 1e-6f) << "0.4 at strength 0.5";
    tint.reset();
    EXPECT_EQ(values(4, 0), (std::vector<float>{1.0f, 1.0f, 1.0f})) << "the default normal colour";
    tint.fadeToFlush(0.0f);
    EXPECT_NEAR(values(4, 0)[1], 0.27f, 1e-6f) << "the default flush colour at strength 1";
    tint.reset();
}

// The colour goes to the group and model object it is told; an object the character lacks takes
// nothing.
TEST_F(CharaMaterialTest, TheTintGoesWhereItIsTold) {
    TintMover& tint = chara->getTintMover();
    tint.setMaterialGroup(21);
    tint.fadeToFlush(0.0f);
    EXPECT_NEAR(values(2, 0)[1], 0.27f, 1e-6f);
    EXPECT_EQ(values(4, 0), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    for (int32_t object : {-1, 7}) {
        tint.setModelObject(object);
        tint.setMaterialGroup(3);
        tint.fadeToFlush(0.0f);
        EXPECT_EQ(values(4, 0), (std::vector<float>{1.0f, 1.0f, 1.0f})) << object;
    }
    tint.setModelObject(TintMover::kModelObject);
    tint.reset();
}

class CharaCentreTest : public CharaModelTest {};

TEST_F(CharaCentreTest, ShaderCentresTakeThePositionsOfTheNodesTheyName) {
    vxgl::S_MODEL_DATA_DESC desc = namedNodeModel({"B_Hand"});
    desc.parameterBlocks = {
        {{"ilaCenter", 3, {0.0f, 0.0f, 0.0f, 1.0f}}, {"snCenter", 3, {7.0f, 7.0f, 7.0f, -1.0f}}},
        {{"snCenter", 3, {0.0f, 0.0f, 0.0f, 1.0f}}, {"ilaCenterX", 3, {5.0f, 5.0f, 5.0f, 1.0f}}},
        {{"ilaCenter", 3, {3.0f, 3.0f, 3.0f, 99.0f}}},
    };
    Chara* chara = buildOnModel(1, 0, desc);
    vxgl::CModelObject* object = chara->getCurrentModelObject();
    chara->setPosition(Vector3(10.0f, 20.0f, 30.0f));
    chara->updateTransform();
    const Matrix4* hand = object->getNodeMatrix(1);
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(hand->at(3, 0), 0.0f) << "the node moved with the character";
    auto floats = [&](int block, int parameter) {
        const vxgl::S_MODEL_TABLE_RECORD& record =
            object->getModelData()->getDataTable()->groups[block]->records()[parameter];
        const auto* f = reinterpret_cast<const float*>(record.data);
        return std::vector<float>(f, f + 4);
    };
    const std::vector<float> atHand{hand->at(3, 0), hand->at(3, 1), hand->at(3, 2), 1.0f};
    EXPECT_EQ(floats(0, 0), atHand);
    EXPECT_EQ(floats(1, 0), atHand);
    EXPECT_EQ(floats(0, 1), (std::vector<float>{7.0f, 7.0f, 7.0f, -1.0f})) << "no node index";
    EXPECT_EQ(floats(1, 1), (std::vector<float>{5.0f, 5.0f, 5.0f, 1.0f})) << "another name";
    EXPECT_EQ(floats(2, 0), (std::vector<float>{3.0f, 3.0f, 3.0f, 99.0f})) << "a node the model lacks";
}

// Event commands name an emissive group by its index in the table's list: an index past the list
// names no group, so the materials of group 0 are not written in its place.
TEST_F(CharaModelTest, AnEmissiveIndexPastTheGroupListWritesNoGroup) {
    CharaTableSet set;
    set[EMISSIVE_GROUP].row().set("material_group_id", 5);
    load(set);
    vxgl::S_MODEL_DATA_DESC desc = namedNodeModel({});
    desc.parameterBlocks = {{{"emRange", 2, {1.0f, 2.0f, 0.0f, 0.0f}}}, {{"emRange", 2, {3.0f, 4.0f, 0.0f, 0.0f}}}};
    desc.materialGroups = {5, 0};
    Chara* chara = buildOnModel(1, 0, desc);
    vxgl::ModelDataTable* table = chara->getCurrentModelObject()->getModelData()->getDataTable();
    auto range = [&](int block) {
        const auto* f = reinterpret_cast<const float*>(table->groups[block]->records()[0].data);
        return std::vector<float>{f[0], f[1]};
    };
    chara->setEmissiveParam(0, 10.0f, 20.0f);
    chara->setEmissiveParam(1, 30.0f, 40.0f);
    chara->startEmissiveMove(1, 0.0f, 0.0f, 50.0f, 60.0f, 1.0f, 0);
    chara->setEmissiveParamAll(70.0f, 80.0f);
    chara->getEmissiveParam().update(0.5f);
    chara->resetEmissiveParam(1);
    EXPECT_EQ(range(0), (std::vector<float>{80.0f, 70.0f}));
    EXPECT_EQ(range(1), (std::vector<float>{80.0f, 70.0f})) << "group 0 kept what the set-all wrote";
    chara->resetEmissiveParam(0);
    EXPECT_EQ(range(0), (std::vector<float>{1.0f, 2.0f}));
    chara->setEmissiveParamAll(0.0f, 0.0f);
    chara->setEmissiveParam(1, 30.0f, 40.0f);
    EXPECT_EQ(range(1), (std::vector<float>{0.0f, 0.0f}));
}

// The emissive operations go on to a child hung on an effect slot as they do to a weapon.
TEST_F(CharaModelTest, EmissiveOperationsReachTheChildCharacters) {
    CharaTableSet set;
    set.chara("", baseTag(0));
    set.chara("", baseTag(0));
    set.base("Pc00", "pc", "pc_MODEL");
    set[CHARA_EFFECT].row().set("CharaTag", CharaDataTable::getCharaIdName(1)).set("Node", "B_Hand").set("Number", 8);
    set[EMISSIVE_GROUP].row().set("material_group_id", 5);
    load(set);
    Chara* holder = buildOnModel(1, 0, namedNodeModel({"B_Hand"}));
    holder->completeSetup();
    ASSERT_EQ(holder->getEffectSlots().size(), 1u);
    vxgl::S_MODEL_DATA_DESC desc = namedNodeModel({});
    desc.parameterBlocks = {{{"emRange", 2, {5.0f, 6.0f, 0.0f, 0.0f}}}};
    desc.materialGroups = {5};
    Chara* child = buildOnModel(-1, -1, desc);
    holder->attachChildChara(0, child);
    ASSERT_EQ(holder->getChildCharas().size(), 1u);
    vxgl::ModelDataTable* table = child->getCurrentModelObject()->getModelData()->getDataTable();
    auto range = [&] {
        const auto* f = reinterpret_cast<const float*>(table->groups[0]->records()[0].data);
        return std::vector<float>{f[0], f[1]};
    };

    holder->setEmissiveParam(0, 10.0f, 20.0f);
    EXPECT_EQ(range(), (std::vector<float>{20.0f, 10.0f}));
    holder->resetEmissiveParam(0);
    EXPECT_EQ(range(), (std::vector<float>{5.0f, 6.0f}));
    holder->setEmissiveParamAll(1.0f, 2.0f);
    EXPECT_EQ(range(), (std::vector<float>{2.0f, 1.0f}));
    holder->resetEmissiveParamAll();
    EXPECT_EQ(range(), (std::vector<float>{5.0f, 6.0f}));
    holder->startEmissiveMove(0, 0.0f, 0.0f, 4.0f, 8.0f, 1.0f, 0);
    child->getEmissiveParam().update(1.0f);
    EXPECT_EQ(range(), (std::vector<float>{8.0f, 4.0f})) << "the child runs the move itself";
    holder->detachChildChara(child);
}

// The demo figure as the demo data writes it, on the demo set's character tables: its one
// material carries an unlit emissive range in group 0, the group of the tables' emissive index 0,
// which the build captures as the default. The ending's commands (index 0 at 1.5 and 1.5, then the
// reset) write the figure's range and put it back. The material also carries the model colour,
// white and opaque, which the colour setters write and the outline draws its line in (without it
// the line was clear).
TEST_F(CharaModelTest, TheDemoFiguresColourAndEmissiveRangeAreFoundAndWrittenByTheirSetters) {
    CharaTableSet tables;
    ASSERT_TRUE(demodata::buildCharaTables(tables));
    load(tables);
    struct DeviceHeap final : vxgl::IMemoryAllocator {
        void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
        void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
            return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        }
        void free(void* pointer) override { std::free(pointer); }
        bool isThreadSafe() override { return true; }
    } deviceHeap;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &deviceHeap);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    std::vector<uint8_t> heapMemory(1u << 20);
    vxgl::CMemoryAllocator heap;
    heap.init(heapMemory.data(), heapMemory.size(), 4, 4, 16);
    const std::vector<uint8_t> bytes = demodata::demoCharacterModel(demodata::kCharacterShader);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CModelData* figure = vxgl::CModelData::CreateModelData(stream, device, &heap, nullptr);
    ASSERT_NE(figure, nullptr);
    {
        Chara chara(0, 0);
        chara.m_request.model[0] = ambrix::registerResource("demo_figure.g1m", figure, 0);
        chara.build(nullptr);
        ASSERT_TRUE(chara.isModelBuilt());
        ASSERT_EQ(chara.getEmissiveParam().getDefaults().size(), 1u) << "the figure's one material";
        EXPECT_EQ(chara.getEmissiveParam().getDefaults()[0].group, 0);
        const auto range = [&] {
            std::vector<float> seen;
            for (vxgl::ModelDataTable* table : chara.getMaterialTables(Chara::MaterialScope::CurrentAndEntries))
                forEachMaterialParameter(table, 0, "emRange", kMaterialKindFloat2, false,
                                         [&](int32_t, float* v) { seen.insert(seen.end(), {v[0], v[1]}); });
            return seen;
        };
        EXPECT_EQ(range(), (std::vector<float>{0.0f, 0.0f})) << "unlit as loaded";
        const auto colour = [&] {
            std::vector<float> seen;
            for (vxgl::ModelDataTable* table : chara.getMaterialTables(Chara::MaterialScope::CurrentAndEntries))
                forEachMaterialParameter(table, kAnyMaterialGroup, "cvColor", 4, false,
                                         [&](int32_t, float* v) { seen.insert(seen.end(), v, v + 4); });
            return seen;
        };
        EXPECT_EQ(colour(), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f})) << "white and opaque as loaded";
        chara.setColorNow(Vector4(0.5f, 0.25f, 1.0f, 0.75f));
        EXPECT_EQ(colour(), (std::vector<float>{0.5f, 0.25f, 1.0f, 0.75f}));
        chara.setColorNow(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
        chara.createEventExecs();
        const auto run = [&](std::vector<uint32_t> words) {
            chara.getEventExec()->pushCommand(0.0f, EventCmdArgList(std::move(words)));
        };
        run({0x730000a2u, 0, 0, 150, 150});
        EXPECT_EQ(range(), (std::vector<float>{1.5f, 1.5f}));
        run({0x730000a3u, 0, 0});
        EXPECT_EQ(range(), (std::vector<float>{0.0f, 0.0f})) << "the reset puts the captured range back";
        chara.releaseAll();
    }
    device->release();
}

} // namespace
