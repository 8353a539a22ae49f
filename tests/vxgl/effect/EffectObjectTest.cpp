// Effect objects and containers over files of the effect file writer: the time-step ring, the
// container clock and finish rules, element lookups, program masks, cloning, draw-mask stages,
// list links, teardown from either thread, the message builders as the emitters receive them, and
// the element-level messages to a container element's spawners and emitters.
#include "vxgl/effect/EffectObject.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "EffectFileFixtures.h"
#include "EffectTestBody.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/effect/EffectCollision.h"
#include "vxgl/effect/EffectData.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/EffectValue.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace {

using namespace vxgl;

bool sameTranslation(const Matrix4& m, float x, float y, float z) {
    const Vector3 t = m.translation();
    return t[0] == x && t[1] == y && t[2] == z;
}

// A kind element's shading type (the int16 at 42 of its parameter block).
void setShadingType(uint8_t* element, int16_t type) { std::memcpy(elementParameters(element) + 42, &type, 2); }

uint8_t* kindElement(CEffectObject* object, uint32_t container, uint32_t effect, uint32_t element) {
    auto* particle = static_cast<CParticleEffect*>(object->getContainer(container)->getEffect(effect));
    return particleElement(particle->getSystem(), ParticleList::Nodes, element);
}

// A file of one container whose effect records are `effects` demo particle systems.
std::vector<uint8_t> fileWithEffects(uint32_t effects, uint16_t flags = 0) {
    effectfile::EffectFile file;
    file.flags = flags;
    file.containers.emplace_back();
    for (uint32_t i = 0; i < effects; ++i)
        file.containers.back().records.push_back(particlefile::buildParticleRecord(particlefile::demoParticleBlock()));
    return effectfile::buildEffectFile(file);
}

class EffectObjectTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (CEffectObject* object : m_objects)
            object->release();
        for (CEffectData* data : m_data)
            data->release();
        EXPECT_TRUE(m_heap.blocks.empty()) << m_heap.blocks.size() << " blocks left";
    }
    CEffectObject* make(const std::vector<uint8_t>& image) {
        CEffectData* data = effectfixture::readEffectData(image, &m_heap);
        EXPECT_NE(data, nullptr);
        if (data == nullptr)
            return nullptr;
        m_data.push_back(data);
        CEffectObject* object = CEffectObject::createFromEffectData(data, &m_heap, nullptr);
        if (object != nullptr)
            m_objects.push_back(object);
        return object;
    }

    effecttest::TestHeap m_heap;
    std::vector<CEffectData*> m_data;
    std::vector<CEffectObject*> m_objects;
};

TEST_F(EffectObjectTest, TimeStepRingMergesTheOldestStepsWhenFullAndHandsCommittedStepsOverInOrder) {
    CEffectObject* object = make(effectfixture::demoEffectFile());
    ASSERT_NE(object, nullptr);
    for (float dt : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
        object->pushTimeStep(dt);
    // Five pushes without a commit: the two oldest merged, nothing lost.
    const uint32_t head = object->getRingHead();
    std::vector<float> pending;
    for (uint32_t i = 0; i < 4; ++i)
        pending.push_back(object->getRingStep(head + i));
    EXPECT_EQ(pending, (std::vector<float>{3.0f, 3.0f, 4.0f, 5.0f}));
    EXPECT_FALSE(object->hasNewTimeSteps());
    // The ring ran past its committed end: collecting commits first and hands all four over.
    object->collectTimeSteps();
    ASSERT_EQ(object->getCollectedCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(object->getCollectedStep(i), pending[i]) << i;

    object->resetTimeSteps();
    object->pushTimeStep(0.25f);
    object->pushTimeStep(0.5f);
    object->commitTimeSteps();
    EXPECT_TRUE(object->hasNewTimeSteps());
    object->collectTimeSteps();
    ASSERT_EQ(object->getCollectedCount(), 2u);
    EXPECT_EQ(object->getCollectedStep(0), 0.25f);
    EXPECT_EQ(object->getCollectedStep(1), 0.5f);
    object->resetCollectedCount();
    object->collectTimeSteps();
    EXPECT_EQ(object->getCollectedCount(), 0u) << "nothing pushed since";
    object->clearNewTimeSteps();
    EXPECT_FALSE(object->hasNewTimeSteps());

    // A full ring with exactly one committed step merges the two oldest pending steps: the
    // committed step is collected alone, the rest after the next commit, no time lost.
    object->resetTimeSteps();
    object->pushTimeStep(1.0f);
    object->commitTimeSteps();
    for (float dt : {2.0f, 3.0f, 4.0f, 5.0f})
        object->pushTimeStep(dt);
    object->collectTimeSteps();
    ASSERT_EQ(object->getCollectedCount(), 1u);
    EXPECT_EQ(object->getCollectedStep(0), 1.0f);
    object->commitTimeSteps();
    object->collectTimeSteps();
    ASSERT_EQ(object->getCollectedCount(), 3u);
    EXPECT_EQ(object->getCollectedStep(0), 5.0f) << "2 + 3";
    EXPECT_EQ(object->getCollectedStep(1), 4.0f);
    EXPECT_EQ(object->getCollectedStep(2), 5.0f);
}

TEST_F(EffectObjectTest, ContainersFinishByEndTimeByTheirEffectsOrAtOnceWhenStopped) {
    // The first container's record starts it after half a second and ends it at 2 s.
    CEffectObject* object = make(effectfixture::demoEffectFile({{0.5f, 2.0f}, {}, {}}));
    ASSERT_NE(object, nullptr);
    // An end time finishes regardless of the (still emitting) effects.
    CEffectContainer& timed = *object->getContainer(0);
    timed.update(0.25f);
    EXPECT_FALSE(timed.isStarted()) << "before the start delay";
    EXPECT_EQ(timed.getEffect(0)->getTime(), 0.0f) << "effects wait for the start";
    timed.update(1.5f);
    EXPECT_TRUE(timed.isStarted());
    EXPECT_FALSE(timed.isFinished());
    timed.update(0.25f);
    EXPECT_EQ(timed.getEndState(), 1);
    EXPECT_TRUE(timed.isFinished());

    // Open end: finished once no enabled effect is alive.
    CEffectContainer& open = *object->getContainer(1);
    open.update(0.1f);
    EXPECT_EQ(open.getEndState(), -1);
    EXPECT_FALSE(open.isFinished());
    open.getEffect(0)->setFlags(open.getEffect(0)->getFlags() & ~kEffectFlagPlaying);
    EXPECT_TRUE(open.isFinished()) << "its only effect is disabled";

    // Clock stopped: finished at once, and the clock no longer moves.
    CEffectContainer& stopped = *object->getContainer(2);
    EXPECT_TRUE(object->isAnyContainerActive()) << "the third container still runs";
    stopped.setEnabled(false);
    EXPECT_TRUE(stopped.isFinished());
    EXPECT_FALSE(object->isAnyContainerActive()) << "all three have finished";
    stopped.update(1.0f);
    EXPECT_EQ(stopped.getTime(), 0.0f);
    stopped.start(0.0f);
    EXPECT_FALSE(stopped.isFinished());
    EXPECT_TRUE(object->isAnyContainerActive()) << "the last container counts too";
    stopped.reset();
    EXPECT_FALSE(stopped.isStarted());
}

TEST_F(EffectObjectTest, AnObjectWithoutContainersHasNoneActive) {
    CEffectObject* object = make(effectfile::buildEffectFile(effectfile::EffectFile{}));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->getContainerCount(), 0u);
    EXPECT_FALSE(object->isAnyContainerActive());
}

TEST_F(EffectObjectTest, ElementLookupsAnswerMinusOneOutsideEveryRange) {
    CEffectObject* object = make(effectfixture::demoEffectFile(2));
    ASSERT_NE(object, nullptr);
    // The demo system's nodes: a camera-facing quad element, then a ribbon element.
    const struct {
        uint32_t container, effect, element;
        int32_t kind;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 1, 4}, {2, 0, 0, -1}, {0, 1, 0, -1}, {0, 0, 2, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(object->getElementKind(c.container, c.effect, c.element), c.kind)
            << c.container << " " << c.effect << " " << c.element;
    EXPECT_EQ(uint32_t(object->getElementKind(0, 1, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(object->findContainerElement(0, 0, 0), nullptr) << "not a container kind";
}

TEST(EffectPrograms, ShadingTypesMapThroughTheProgramTableOrAboveSeventy) {
    const struct {
        int32_t type, program;
    } cases[] = {{0, 0}, {1, 2}, {17, 4}, {18, 5}, {23, 29}, {60, 45}, {61, -1}, {69, -1}, {70, 0}, {75, 5}, {255, 185}};
    for (const auto& c : cases)
        EXPECT_EQ(effectProgramOfShading(c.type), c.program) << c.type;
}

TEST_F(EffectObjectTest, ProgramMaskTakesLeafBitsAndTheChildrenOfContainerKinds) {
    particlefile::ParticleBlock block;
    particlefile::ContainerDesc tree;
    tree.children = {1};
    block.nodes = {particlefile::makeContainerNode(tree), particlefile::makeNode(0, kElementFlagUpdated),
                   particlefile::makeNode(0, kElementFlagUpdated)};
    effectfile::EffectFile file;
    file.containers.emplace_back();
    file.containers.back().records.push_back(particlefile::buildParticleRecord(block));
    CEffectObject* object = make(effectfile::buildEffectFile(file));
    ASSERT_NE(object, nullptr);
    setShadingType(kindElement(object, 0, 0, 0), 18); // the container's own type is not taken
    setShadingType(kindElement(object, 0, 0, 1), 75); // its child: program 5
    setShadingType(kindElement(object, 0, 0, 2), 17); // a leaf: program 4
    uint32_t mask[8] = {};
    object->collectShadingFeatures(mask);
    EXPECT_EQ(mask[0], 0x30u);
    EXPECT_EQ(object->getElementKind(0, 0, 0), 3);
    EXPECT_EQ(object->findContainerElement(0, 0, 0), kindElement(object, 0, 0, 0));
    EXPECT_EQ(getChildKind(kindElement(object, 0, 0, 0), 0), 0);
    EXPECT_EQ(getChildKind(kindElement(object, 0, 0, 0), 1), -1);

    // A spline container (kind 8) gives its own program; its child, an element of the list too,
    // gives its own.
    particlefile::ContainerDesc spline;
    spline.kind = 8;
    spline.children = {1};
    block.nodes = {particlefile::makeContainerNode(spline), particlefile::makeNode(0, kElementFlagUpdated)};
    file.containers.back().records = {particlefile::buildParticleRecord(block)};
    object = make(effectfile::buildEffectFile(file));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->getElementKind(0, 0, 0), 8);
    setShadingType(kindElement(object, 0, 0, 0), 18); // program 5
    setShadingType(kindElement(object, 0, 0, 1), 17); // program 4
    uint32_t splineMask[8] = {};
    object->collectShadingFeatures(splineMask);
    EXPECT_EQ(splineMask[0], 0x30u);

    // The sets the effect system writes: a mask meets a set through words 0 to 3 only.
    S_EFFECT_PATTERN_RECORD* records = effectPatternRecords();
    const S_EFFECT_PATTERN_RECORD saved[2] = {records[0], records[1]};
    records[kEffectSceneSetRecord] = {{0x20, 0}};
    records[kEffectDepthSetRecord] = {{0x1, 0}};
    EXPECT_TRUE(meetsSceneSet(mask));
    EXPECT_FALSE(meetsDepthSet(mask));
    uint32_t high[8] = {0, 0, 0, 0, 0xFFFFFFFFu, 0, 0, 0};
    EXPECT_FALSE(meetsSceneSet(high));
    records[0] = saved[0];
    records[1] = saved[1];
}

TEST_F(EffectObjectTest, FlagsComeFromTheHeadAndTheElements) {
    CEffectObject* object = make(fileWithEffects(1, 0x1F));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getFlags() & 0xFFu, 0xFu) << "head bits 0-3 only; the user bit starts clear";
    EXPECT_FALSE(object->hasGpuElements());
    object->setUserFlag(true);
    object->setFileFlags(0x2);
    EXPECT_EQ(object->getFlags() & 0x1Fu, 0x12u);
    object->updateBoxVolumeFlag();
    EXPECT_EQ(object->getFlags() & kEffectObjectBoxVolume, 0u);

    // The stream form reads the same file.
    const std::vector<uint8_t> image = fileWithEffects(2, 0x13);
    CByteArrayInputStream stream;
    stream.setBuffer(image.data(), 0, image.size());
    CEffectObject* streamed = CEffectObject::createFromStream(&stream, &m_heap, nullptr);
    ASSERT_NE(streamed, nullptr);
    m_objects.push_back(streamed);
    EXPECT_EQ(streamed->getContainerCount(), 1u);
    EXPECT_EQ(streamed->getContainer(0)->getEffectCount(), 2u);
    EXPECT_EQ(streamed->getFlags() & 0x1Fu, 0x3u);
    EXPECT_EQ(streamed->getContainer(0)->getAttachment(0), streamed->getContainer(0));

    // A stream cut inside a container gives nothing and leaves nothing behind.
    stream.setBuffer(image.data(), 0, image.size() - 10);
    EXPECT_EQ(CEffectObject::createFromStream(&stream, &m_heap, nullptr), nullptr);
}

TEST_F(EffectObjectTest, ClonesDropTheParentAndDrawStagesButKeepFlagsAndTextureSet) {
    CEffectObject* source = make(effectfixture::demoEffectFile(2));
    ASSERT_NE(source, nullptr);
    IModelAttachment point;
    CResource textures;
    source->setTextureSet(&textures);
    source->setUserFlag(true);
    for (uint32_t i = 0; i < 2; ++i)
        source->getContainer(i)->setParent(&point, 4);
    source->commitTimeStepsForDisplayList();
    source->collectForGpuPass();
    ASSERT_EQ(source->getContainer(0)->getDrawStage(2), 3);

    CEffectObject* clone = source->clone(&m_heap, nullptr);
    ASSERT_NE(clone, nullptr);
    m_objects.push_back(clone);
    EXPECT_EQ(clone->getFlags(), source->getFlags() & ~kEffectObjectNewSteps) << "a clone's ring starts empty";
    EXPECT_EQ(clone->getTextureSet(), &textures);
    EXPECT_EQ(textures.getRefCount(), 2);
    for (uint32_t i = 0; i < 2; ++i) {
        CEffectContainer& c = *clone->getContainer(i);
        EXPECT_EQ(c.getParent(), nullptr);
        EXPECT_EQ(c.getParentIndexOffset(), 0);
        EXPECT_EQ(c.getDrawStage(0), 3);
        EXPECT_EQ(c.getDrawStage(1), 0);
        EXPECT_EQ(c.getDrawStage(2), 0);
        EXPECT_EQ(c.getAttachment(0), &c);
        EXPECT_EQ(c.getEffectCount(), 1u);
        EXPECT_NE(c.getEffect(0), source->getContainer(i)->getEffect(0));
    }

    // One word over the three stages: setDrawMask(0, 1) on 3, 3, 3 leaves 1, 0, 0.
    source->setDrawMask(0, 1);
    EXPECT_EQ(source->getContainer(0)->getDrawStage(0), 1);
    EXPECT_EQ(source->getContainer(0)->getDrawStage(1), 0);
    EXPECT_EQ(source->getContainer(0)->getDrawStage(2), 0);
    source->setAllDrawMasks(false);
    EXPECT_EQ(source->getContainer(1)->getDrawStage(0), 0);
    source->setDrawMask(5, 3); // past the containers: nothing

    // Detaching one parent clears exactly the containers that follow it.
    EXPECT_TRUE(source->detachParent(&point));
    EXPECT_FALSE(source->detachParent(&point));
    EXPECT_EQ(source->getContainer(1)->getParent(), nullptr);

    // The texture set's reference goes with the last object holding it.
    m_objects.erase(m_objects.begin());
    source->release();
    EXPECT_EQ(textures.getRefCount(), 1);
    clone->setTextureSet(nullptr);
    EXPECT_EQ(textures.getRefCount(), 0);
}

TEST_F(EffectObjectTest, TheTextureListIsTheTextureSetsRecords) {
    CEffectObject* object = make(effectfixture::demoEffectFile());
    ASSERT_NE(object, nullptr);
    // A texture context of three entries, the second without a record (no factory: held here).
    std::vector<uint8_t> storage(sizeof(vxgl::CDX11TexContext) + 3 * sizeof(void*));
    auto* set = new (storage.data()) vxgl::CDX11TexContext(nullptr, nullptr, 3);
    set->addRef();
    vxgl::S_TEXTURE_DATA records[2] = {};
    set->getEntries()[0] = &records[0];
    set->getEntries()[2] = &records[1];

    EXPECT_EQ(object->getTextureList().count, 0u) << "no texture set";
    object->setTextureSet(set);
    ASSERT_EQ(object->getTextureList().count, 3u);
    EXPECT_EQ(object->getTextureList().textures[0], &records[0]);
    EXPECT_EQ(object->getTextureList().textures[1], nullptr);
    EXPECT_EQ(object->getTextureList().textures[2], &records[1]);
    CEffectObject* clone = object->clone(&m_heap, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getTextureList().textures, object->getTextureList().textures);
    clone->release();

    CResource other; // not a texture context: no records
    object->setTextureSet(&other);
    EXPECT_EQ(object->getTextureList().count, 0u);
    EXPECT_EQ(object->getTextureList().textures, nullptr);
    object->setTextureSet(nullptr);
    EXPECT_EQ(set->getRefCount(), 1);
    set->~CDX11TexContext();
}

TEST_F(EffectObjectTest, ContainersPlaceThemselvesUnderTheirParent) {
    class Parent : public IModelAttachment {
    public:
        Matrix4* multiplyWorldMatrix(int32_t id, Matrix4* out, const Matrix4& m) override {
            lastIndex = id;
            Matrix4 bone;
            Matrix4::makeTranslation(&bone, Vector3(10.0f, 0.0f, 0.0f));
            Matrix4::multiply(out, m, bone);
            return out;
        }
        int32_t lastIndex = -1;
    } parent;
    CEffectObject* object = make(effectfixture::demoEffectFile());
    ASSERT_NE(object, nullptr);
    CEffectContainer& c = *object->getContainer(0);
    c.setTranslation(Vector4(1.0f, 2.0f, 3.0f, 1.0f));
    Matrix4 world;
    ASSERT_NE(c.getWorldMatrix(0, &world), nullptr);
    EXPECT_TRUE(sameTranslation(world, 1.0f, 2.0f, 3.0f));
    EXPECT_EQ(c.getWorldMatrixPointer(0), c.getMatrix());

    c.setParent(&parent, 3);
    c.getWorldMatrix(2, &world);
    EXPECT_EQ(parent.lastIndex, 5) << "the offset is added to every index";
    EXPECT_TRUE(sameTranslation(world, 11.0f, 2.0f, 3.0f));
    EXPECT_EQ(c.getWorldMatrixPointer(0), nullptr);
    Matrix4 inverse;
    c.getInverseWorldMatrix(0, &inverse);
    EXPECT_TRUE(sameTranslation(inverse, -11.0f, -2.0f, -3.0f));
}

TEST_F(EffectObjectTest, ListLinksInsertAndUnlinkAndTeardownUnlinks) {
    CEffectObject* a = make(effectfixture::demoEffectFile());
    CEffectObject* b = make(effectfixture::demoEffectFile());
    CEffectObject* c = make(effectfixture::demoEffectFile());
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    EXPECT_EQ(a->linkAfter(c), nullptr);
    EXPECT_EQ(c->linkBefore(b), a) << "the former previous";
    EXPECT_EQ(a->getNext(), b);
    EXPECT_EQ(b->getNext(), c);
    EXPECT_EQ(c->getPrevious(), b);
    // Releasing the middle object joins its neighbours.
    m_objects.erase(m_objects.begin() + 1);
    b->release();
    EXPECT_EQ(a->getNext(), c);
    EXPECT_EQ(c->getPrevious(), a);
    EXPECT_EQ(c->unlink(), 0);
    EXPECT_EQ(a->getNext(), nullptr);
}

TEST_F(EffectObjectTest, TheLastReferenceMayGoOnEitherThread) {
    CEffectObject* object = make(effectfixture::demoEffectFile(2));
    ASSERT_NE(object, nullptr);
    m_objects.clear();
    for (int round = 0; round < 2; ++round) {
        CEffectObject* held = round == 0 ? object : CEffectObject::createFromEffectData(m_data[0], &m_heap, nullptr);
        ASSERT_NE(held, nullptr);
        held->addRef();
        std::thread other([held] { held->release(); });
        held->release();
        other.join();
    }
    // TearDown checks that every block went back.
}

TEST_F(EffectObjectTest, ParameterBuildersReachEveryEffectOrTheOneNamed) {
    CEffectObject* object = make(fileWithEffects(4));
    ASSERT_NE(object, nullptr);
    CEffectContainer& c = *object->getContainer(0);
    // Parameter index i of effect e, read off its first emitter.
    auto parameter = [&](uint32_t effect, uint32_t index) {
        auto* particle = static_cast<CParticleEffect*>(c.getEffect(effect));
        const uint8_t* emitter = particleElement(particle->getSystem(), ParticleList::Emitters, 0);
        static constexpr uint32_t kSlots[12] = {1, 3, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11};
        float value;
        std::memcpy(&value, emitter + kEmitterParameters + 4 * kSlots[index], 4);
        return value;
    };
    c.setParameterByIndex(0, 2.5f);
    c.setParameterByIndex(11, 0.75f);
    for (uint32_t e = 0; e < 4; ++e) {
        EXPECT_EQ(parameter(e, 0), 2.5f) << e;
        EXPECT_EQ(parameter(e, 11), 0.75f) << e;
    }
    const float before = parameter(0, 1);
    c.setParameterByIndex(12, 9.0f); // past the table: nothing
    EXPECT_EQ(parameter(0, 1), before);

    // Effect index 3 in the code reaches only the fourth effect.
    S_EFFECT_VALUE record;
    record.selector = 4;
    record.size = 4;
    record.type = 1;
    const float value = 6.0f;
    std::memcpy(&record.payload, &value, 4);
    c.handleContainerMessage(0x00039106u, uint64_t(uintptr_t(&record)));
    EXPECT_EQ(parameter(3, 0), 6.0f);
    for (uint32_t e = 0; e < 3; ++e)
        EXPECT_EQ(parameter(e, 0), 2.5f) << e;
    c.handleContainerMessage(0x00079106u, uint64_t(uintptr_t(&record))); // no effect 7: nobody
    c.sendParameter2(9, 0, 1.0f);                                          // no effect 9: nothing

    // The end parameters zero the emission rates of every effect.
    c.sendEndParameters();
    for (uint32_t e = 0; e < 4; ++e) {
        auto* particle = static_cast<CParticleEffect*>(c.getEffect(e));
        float rate;
        std::memcpy(&rate, particleElement(particle->getSystem(), ParticleList::Emitters, 0) + kEmitterRate, 4);
        EXPECT_EQ(rate, 0.0f) << e;
    }
}

TEST_F(EffectObjectTest, KindListParametersReachTheElementsColourInEachForm) {
    installEffectElementKinds();
    CEffectObject* object = make(effectfixture::demoEffectFile());
    ASSERT_NE(object, nullptr);
    CEffectContainer& c = *object->getContainer(0);
    auto* particle = static_cast<CParticleEffect*>(c.getEffect(0));
    uint8_t* quad = particleElement(particle->getSystem(), ParticleList::Nodes, 0);
    const uint8_t* colour = effectElementOps(elementKind(quad)).getParameterColour(quad, elementParameters(quad));
    ASSERT_NE(colour, nullptr) << "the camera-facing kind keeps a colour word";
    auto word = [&] {
        uint32_t w;
        std::memcpy(&w, colour, 4);
        return w;
    };
    // Selector 15 takes the whole word: through the caller's pointer it arrives as the uint32
    // it is, where the float form would arrive as a float's bits.
    const uint32_t packed = 0x80402010u;
    c.setKindListParameter(15, &packed);
    EXPECT_EQ(word(), packed);
    c.setKindListParameter(15, static_cast<const uint32_t*>(nullptr));
    EXPECT_EQ(word(), 0u) << "no pointer reads as 0";
    // Selector 11 sets the red byte (byte 2): every form gives the receiver the byte it asks for.
    const uint32_t red = 0x7F;
    c.setKindListParameter(11, &red);
    EXPECT_EQ(word(), 0x007F0000u);
    c.setKindListParameter(11, int32_t(0x33));
    EXPECT_EQ(word(), 0x00330000u);
    c.setKindListParameter(11, 0.5f);
    EXPECT_EQ(word(), 0x00800000u);
}

TEST_F(EffectObjectTest, ContainerMessagesMoveTheMatrixEnableResetAndStart) {
    CEffectObject* object = make(effectfixture::demoEffectFile());
    ASSERT_NE(object, nullptr);
    CEffectContainer& c = *object->getContainer(0);
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    c.handleContainerMessage(0x0003, uint64_t(uintptr_t(m)));
    EXPECT_EQ(std::memcmp(c.getMatrix()->raw(), m, 64), 0);
    const Matrix4 kept = *c.getMatrix();
    c.handleContainerMessage(0x0007, uint64_t(uintptr_t(m)));
    c.handleContainerMessage(0x0003, 0); // no matrix behind it
    EXPECT_TRUE(Matrix4::isEqual(*c.getMatrix(), kept));

    const float t[4] = {7.0f, 8.0f, 9.0f, 1.0f};
    c.handleContainerMessage(0x0002, uint64_t(uintptr_t(t)));
    EXPECT_TRUE(sameTranslation(*c.getMatrix(), 7.0f, 8.0f, 9.0f));
    const float v[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    S_EFFECT_VALUE byRecord;
    byRecord.selector = 0;
    byRecord.payload = uint64_t(uintptr_t(v));
    c.handleContainerMessage(0x0006, uint64_t(uintptr_t(&byRecord)));
    EXPECT_TRUE(sameTranslation(*c.getMatrix(), 1.0f, 2.0f, 3.0f));

    c.handleContainerMessage(0x0000, 0);
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(c.getEffect(0)->getFlags() & kEffectFlagPlaying, 0u);
    c.handleContainerMessage(0x0000, 5);
    EXPECT_TRUE(c.isRunning());
    c.update(0.5f);
    c.handleContainerMessage(0x0001, 0);
    EXPECT_EQ(c.getTime(), 0.0f);
    EXPECT_FALSE(c.isStarted());
}

} // namespace

// The element-level messages of a container kind element to the entries of its own lists: the
// parameter pointers (operations 14 and 15) to its spawners and the rate values (operations 12 and
// 13) to its emitters, reaching the entry's own routine; an index past a list reaches nothing.
namespace child_messages_test {

using namespace vxgl;
using effecttest::appendBytes;
using effecttest::Body;
using effecttest::floatAt;
using effecttest::linkWithin;
using effecttest::putWord;
using particlefile::ParticleBlock;
using particlefile::ParticleElement;

// Node 0: a container with child node 1, one emitter of rate mode 1 through spawner 0, and spawner
// 0 in its own second list; node 1 a quad.
ParticleBlock childTree() {
    particlefile::ContainerDesc tree;
    tree.children = {1};
    tree.emitters = {{1, {0}}};
    ParticleElement container = particlefile::makeContainerNode(tree);
    const uint32_t table = appendBytes(container, std::vector<uint8_t>(8, 0));
    putWord(container, kContainerSpawnerCount, 1);
    linkWithin(container, kContainerSpawnerTable, table);
    container.generatorLinks.push_back({table, 0});
    ParticleBlock block;
    block.nodes = {container, particlefile::makeNode(0, kElementFlagUpdated)};
    block.generators = {particlefile::makeSpawner(0, 1, 1.0f)};
    return block;
}

class ChildMessagesTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(m_heap.blocks.empty()) << "memory left behind"; }
    effecttest::TestHeap m_heap;
};

TEST_F(ChildMessagesTest, PointersSetAndGetTheParametersOfTheContainersSpawner) {
    Body body(childTree(), &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* container = body.node(0);

    S_SPAWNER_PARAMETERS set;
    set.mode = 2;
    set.ranges[0] = {1, 4.0f, 0.0f};
    sendChildPointer14(container, 0, &set);
    EXPECT_EQ(effectwords::loadU32(body.spawner(0) + kSpawnerFlags) & 0xFu, 2u);

    S_SPAWNER_PARAMETERS got;
    sendChildPointer15(container, 0, &got);
    EXPECT_EQ(got.mode, 2u);
    EXPECT_FLOAT_EQ(got.ranges[0].value, 4.0f) << "the count expression took the new constant";

    // Past the second list, to a leaf, or from no element: nothing is delivered.
    S_SPAWNER_PARAMETERS untouched;
    untouched.mode = 9;
    sendChildPointer15(container, 1, &untouched);
    sendChildPointer15(body.node(1), 0, &untouched);
    sendChildPointer15(nullptr, 0, &untouched);
    EXPECT_EQ(untouched.mode, 9u);
}

TEST_F(ChildMessagesTest, ValuesSetAndGetTheRateOfTheContainersEmitter) {
    Body body(childTree(), &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* container = body.node(0);
    uint8_t* emitter = resolveSelfRelativeEntry(resolveLink(container, kContainerEmitterTable), 0);
    ASSERT_NE(emitter, nullptr);

    // Before the emitter ran for a parent instance there is no rate slot to reach.
    uint64_t before = 0x1234;
    sendChildValue13(container, 0, &before);
    EXPECT_EQ(before, 0x1234u);

    uint8_t* parent = allocateInstance(container);
    ASSERT_NE(parent, nullptr);
    storePointer(emitter + kChildEmitterRecordParent, parent);
    effecttest::setFloatAt(parent + kRateSlotBase + 8, 0.75f);
    sendChildValue12(container, 0, uint64_t(std::bit_cast<uint32_t>(7.5f)) << 32 | 2u);
    EXPECT_EQ(effectwords::loadU32(emitter + kChildEmitterRecordFlags) & kChildEmitterRateModeMask, 2u);
    EXPECT_FLOAT_EQ(floatAt(parent + kRateSlotBase + 4), 7.5f);
    EXPECT_FLOAT_EQ(floatAt(parent + kRateSlotBase + 8), 0.0f) << "the carry starts over";

    uint64_t got = 0;
    sendChildValue13(container, 0, &got);
    EXPECT_EQ(uint32_t(got), 2u);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(uint32_t(got >> 32)), 7.5f);

    // An index past the emitter list changes nothing.
    sendChildValue12(container, 1, 5u);
    EXPECT_EQ(effectwords::loadU32(emitter + kChildEmitterRecordFlags) & kChildEmitterRateModeMask, 2u);
}

} // namespace child_messages_test
