// Emitters over blocks made by the particle writer (the spawners are the generators and their
// nodes take the particles), locators over stand-in attach points, and attribute modules.
#include "vxgl/camera/Camera.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectLocator.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/InstanceSetupProgram.h"
#include "vxgl/effect/ParameterRequest.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleEmitter.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/effect/ParticleModule.h"
#include "vxgl/math/Random.h"
#include "vxgl/model/ModelAttachment.h"

#include "ParticleWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace vxgl;
using particlefile::EmitterDesc;
using particlefile::ParticleBlock;

// Plain malloc without bookkeeping: these tests look at particles, not at allocations.
class EmitterTestHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override { return std::malloc(size); }
    void free(void* p) override { std::free(p); }
};

// The start ages each birth hands to its node (the birth-time offsets).
std::vector<float> g_birthAges;
// The node of each birth, in birth order. EmitterScene does not empty this list, so a test that
// reads it clears it first.
std::vector<uint8_t*> g_birthNodes;
// The generator whose hand-over word (+124) each birth records, when set.
uint8_t* g_watchedGenerator = nullptr;
// One entry per birth while g_watchedGenerator is set, read during the birth itself, because the
// generator restores the word afterwards.
std::vector<float> g_handOverWords;

// Builds a small real effect and swaps only the birth operation of kind 12 for one that records.
// The effect is made from the scene's heap and uses the scene's row, so both have to outlive it.
struct EmitterScene {
    EmitterTestHeap heap;
    CParticleEffect* effect = nullptr;
    S_EFFECT_ELEMENT_OPS row = sharedElementOps();

    // One emitter feeding generator 0 (count 1 per sample) into node 0 of kind 12.
    explicit EmitterScene(const EmitterDesc& desc, uint32_t nodeFlags = 0x20, int32_t nodes = 1) {
        // Called with the start age for every particle born. It captures nothing so that it
        // converts to a function pointer, hence the globals. It replaces the shared operation, so
        // a born record is not advanced here.
        row.updateInstance = [](uint8_t* node, uint8_t*, float dt) {
            g_birthAges.push_back(dt);
            g_birthNodes.push_back(node);
            if (g_watchedGenerator != nullptr) {
                float word;
                std::memcpy(&word, g_watchedGenerator + kSpawnerRunDone, 4);
                g_handOverWords.push_back(word);
            }
        };
        setEffectElementOps(12, &row);
        g_birthAges.clear();
        ParticleBlock block;
        block.emitters = {particlefile::makeEmitter(desc)};
        // Generator i feeds node i, so a target index in the emitter's description also picks the
        // node that receives the particles.
        for (int32_t i = 0; i < nodes; ++i) {
            block.nodes.push_back(particlefile::makeNode(12, nodeFlags));
            block.generators.push_back(particlefile::makeSpawner(0, i, 1.0f));
        }
        const std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
        // May be null if the description is refused; the destructor allows for that.
        effect = CParticleEffect::createFromRecord(record.data(), record.size(), &heap, nullptr, nullptr);
    }
    ~EmitterScene() {
        // The effect goes first, because its release still runs node operations; only then is kind
        // 12's entry set back to null, before the row itself is destroyed.
        if (effect != nullptr)
            effect->release();
        setEffectElementOps(12, nullptr);
    }
    uint8_t* emitter() { return particleElement(effect->getSystem(), ParticleList::Emitters, 0); }
    uint8_t* node(uint32_t i = 0) { return particleElement(effect->getSystem(), ParticleList::Nodes, i); }
    int32_t live(uint32_t i = 0) { return countLiveInstances(node(i)); }
    // The part of a particle not yet emitted, carried from one emission to the next. It may be
    // negative when particles are owed.
    float remainder() {
        float r;
        std::memcpy(&r, emitter() + kEmitterRemainder, 4);
        return r;
    }
};

// Describes an emitter that feeds generator 0. With the default flags the rate counts per second;
// tests that emit by hand pass rate 0, so only their own calls create particles.
EmitterDesc emitterSpecAt(float rate, uint32_t flags = 0x11, int32_t shape = SHAPE_POINT) {
    EmitterDesc desc;
    desc.rate = rate;
    desc.flags = flags;
    desc.shapeKind = shape;
    desc.targets = {0};
    return desc;
}

TEST(ParticleEmitterTest, RatePerSecondCarriesTheFractionAcrossFrames) {
    EmitterScene scene(emitterSpecAt(10.0f));
    ASSERT_NE(scene.effect, nullptr);
    std::vector<int> birthFrames;
    for (int frame = 1; frame <= 60; ++frame) {
        const int before = scene.live();
        // Each frame adds 10 / 60 = 1/6 of a particle, and the sum is carried until it reaches a
        // whole one.
        scene.effect->update(1.0f / 60.0f);
        if (scene.live() > before)
            birthFrames.push_back(frame);
    }
    EXPECT_EQ(scene.live(), 10);
    ASSERT_GE(birthFrames.size(), 2u);
    // The distance between two births is checked and not the frame number of the first, since
    // rounding in the carried sum may shift the exact frame.
    EXPECT_EQ(birthFrames[1] - birthFrames[0], 6) << "one birth every sixth frame";
}

TEST(ParticleEmitterTest, EmitKeepsTheRemainderAndNegativeAmountsOweIt) {
    EmitterScene scene(emitterSpecAt(0.0f));
    emit(scene.emitter(), 2.5f, 0.0f);
    // 2.5 gives two births and keeps 0.5; the next 2.5 makes 3.0, which is three births and
    // nothing left.
    EXPECT_EQ(scene.live(), 2);
    EXPECT_FLOAT_EQ(scene.remainder(), 0.5f);
    emit(scene.emitter(), 2.5f, 0.0f);
    EXPECT_EQ(scene.live(), 5);
    EXPECT_FLOAT_EQ(scene.remainder(), 0.0f);
    // Writes the remainder directly so that the negative case starts from a known fraction.
    std::memcpy(scene.emitter() + kEmitterRemainder, std::array<float, 1>{0.3f}.data(), 4);
    emit(scene.emitter(), -2.5f, 0.0f);
    EXPECT_EQ(scene.live(), 5);
    // 0.3 - 2.5 = -2.2. The whole part is cut towards zero and dropped because it is negative, and
    // -0.2 stays as a debt against the next emission.
    EXPECT_NEAR(scene.remainder(), -0.2f, 1e-6f);
    // Amounts that are not numbers or exceed what the targets hold never become a birth count.
    emit(scene.emitter(), std::numeric_limits<float>::quiet_NaN(), 0.0f);
    // A NaN kept in the remainder would spoil every later sum, so the remainder is reset.
    EXPECT_EQ(scene.remainder(), 0.0f);
    emit(scene.emitter(), std::numeric_limits<float>::infinity(), 0.0f);
    // Five particles were already live, so an infinite amount fills the 11 free places and stops.
    EXPECT_EQ(scene.live(), 16) << "the node holds 16";
    EXPECT_EQ(scene.remainder(), 0.0f);
}

TEST(ParticleEmitterTest, SpreadBirthsCarryTheirOffsetsOldestFirst) {
    // Rate mode 0 (per update), spread births and the frame time added.
    EmitterScene scene(emitterSpecAt(3.0f, 0x10 | 0x40 | 0x100));
    // Three births spread over 0.1 s lie 0.0333 s apart. The first is the oldest at two gaps, the
    // last has none, and each also gets the frame time: 0.1667, 0.1333 and 0.1. The rate is taken
    // per update, so the frame time does not scale the three births.
    scene.effect->update(0.1f);
    ASSERT_EQ(g_birthAges.size(), 3u);
    EXPECT_NEAR(g_birthAges[0], 0.0667f + 0.1f, 1e-4f);
    EXPECT_NEAR(g_birthAges[1], 0.0333f + 0.1f, 1e-4f);
    EXPECT_NEAR(g_birthAges[2], 0.1f, 1e-6f);
}

TEST(ParticleEmitterTest, GpuTargetsGetTheAmountAndNoSamples) {
    EmitterDesc desc = emitterSpecAt(30.0f, 0x11, SHAPE_TEXTURE_SOURCE);
    EmitterScene scene(desc, 0x200);
    ASSERT_NE(scene.effect, nullptr);
    // A known seed makes any use of the shared random sequence visible.
    setNoiseSeed(99);
    scene.effect->update(0.01f);
    // The next number equals the first one of a fresh generator with the same seed, so the update
    // consumed none. This has to be the first draw after the update, as the check itself takes a
    // number.
    EXPECT_EQ(nextRandom(), LcgRandom(99).next()) << "no shape point was drawn";
    // 30 per second * 0.01 s = 0.3. For a texture source this word holds a float; for other shapes
    // it holds a whole count, as the test without an owner reads it.
    float pending;
    std::memcpy(&pending, scene.node() + kElementEmissionNew, 4);
    EXPECT_NEAR(pending, 0.3f, 1e-6f) << "a texture source reports the fraction";
    EXPECT_EQ(scene.effect->getReadbackCountdown(), 0) << "no whole particle was due";
    EXPECT_TRUE(isEmitterFeedingGpu(scene.emitter()));
}

TEST(ParticleEmitterTest, ActivityMessagesAndParameters) {
    EmitterScene scene(emitterSpecAt(0.0f));
    EXPECT_TRUE(isEmitterActive(scene.emitter())) << "just initialised";
    scene.effect->update(0.1f);
    // The active state given by initialisation lasts only until the first update when the rate is
    // 0.
    EXPECT_FALSE(isEmitterActive(scene.emitter()));

    const float values[4] = {5, 6, 7, 8};
    // Each id from 3 to 6 carries the next value from 5 to 8. The ids go to parameters 3, 1, 0 and
    // 2, so reading the parameters in order gives 7, 6, 8, 5.
    for (int32_t id = 3; id <= 6; ++id) {
        S_PARAMETER_REQUEST request;
        request.id = id;
        request.type = (kParameterFloat << 16) | 4;
        // The value travels as the float's bit pattern in an integer field, not as a converted
        // number.
        request.value = std::bit_cast<uint32_t>(values[id - 3]);
        // The message argument is the address of a local request, so the emitter has to read it
        // before sendMessage returns.
        scene.effect->sendMessage((kParticleMessageEmitters << 8) | 6, uint64_t(uintptr_t(&request)));
    }
    float parameters[4];
    std::memcpy(parameters, scene.emitter() + kEmitterParameters, 16);
    EXPECT_EQ(std::vector<float>(parameters, parameters + 4), (std::vector<float>{7, 6, 8, 5})) << "ids 3-6 are 3, 1, 0, 2";

    S_EMITTER_RATE rate{1, 12.0f};
    S_EMITTER_RATE_MESSAGE message{0, &rate};
    scene.effect->sendMessage((kParticleMessageEmitters << 8) | 12, uint64_t(uintptr_t(&message)));
    // Changes only the current rate, behind the emitter's back. Command 13 then has two different
    // numbers to choose from, and 12 shows that it answers with the initial one.
    std::memcpy(scene.emitter() + kEmitterRate, std::array<float, 1>{3.0f}.data(), 4);
    S_EMITTER_RATE answer;
    S_EMITTER_RATE_MESSAGE question{0, &answer};
    scene.effect->sendMessage((kParticleMessageEmitters << 8) | 13, uint64_t(uintptr_t(&question)));
    EXPECT_EQ(answer.mode, 1);
    EXPECT_EQ(answer.rate, 12.0f) << "the initial rate, not the current";
    scene.effect->sendMessage((kParticleMessageEmitters << 8) | 0, 0);
    // A second of emission at the current rate of 3 per second would have made particles; none
    // appear, so the zero sent with command 0 stopped the emitter.
    scene.effect->update(1.0f);
    EXPECT_EQ(scene.live(), 0) << "disabled";
}

TEST(ParticleEmitterTest, GpuTargetsWithoutAnOwnerSkipTheCountdown) {
    EmitterDesc desc = emitterSpecAt(0.0f);
    // The emitter keeps its targets but has no link to an effect on which a countdown could be
    // armed.
    desc.owned = false;
    EmitterScene scene(desc, 0x200);
    ASSERT_NE(scene.effect, nullptr);
    emit(scene.emitter(), 3.0f, 0.0f);
    int32_t pending;
    std::memcpy(&pending, scene.node() + kElementEmissionNew, 4);
    // All three whole particles are requested from the GPU node as an integer count.
    EXPECT_EQ(pending, 3);
    // A whole count was due, so only the lack of an owner explains why the countdown was not
    // armed.
    EXPECT_EQ(scene.effect->getReadbackCountdown(), 0);
}

TEST(ParticleEmitterTest, PlacementAndEmissionCommands) {
    EmitterScene scene(emitterSpecAt(0.0f));
    const float position[4] = {1, 2, 3, 1};
    const uint32_t toEmitters = kParticleMessageEmitters << 8;
    scene.effect->sendMessage(toEmitters | 2, uint64_t(uintptr_t(position)));
    int32_t link;
    // The shape field holds an offset from its own position, not a pointer. The shape is therefore
    // at emitter + kEmitterShape + link.
    std::memcpy(&link, scene.emitter() + kEmitterShape, 4);
    float row[4];
    // Byte 48 of a matrix is its fourth row, the translation, so the position from command 2
    // replaced the whole row, w included.
    std::memcpy(row, scene.emitter() + kEmitterShape + link + kShapeMatrix + 48, 16);
    EXPECT_EQ(std::vector<float>(row, row + 4), std::vector<float>(position, position + 4));
    // Command 4 emits a float amount; command 5 with no placement flags emits its count.
    scene.effect->sendMessage(toEmitters | 4, std::bit_cast<uint32_t>(2.0f));
    // The amount is sent as the bits of 2.0f. Had the integer been read as a count, the node would
    // have filled up.
    EXPECT_EQ(scene.live(), 2);
    S_EMIT_REQUEST request;
    request.count = 3;
    scene.effect->sendMessage(toEmitters | 5, uint64_t(uintptr_t(&request)));
    EXPECT_EQ(scene.live(), 5);
    // At a position: each target gets the request's count of samples.
    request.flags = 1;
    request.position = Vector4(5, 0, 0, 1);
    scene.effect->sendMessage(toEmitters | 5, uint64_t(uintptr_t(&request)));
    // One target and a count of 3 take the total from 5 to 8.
    EXPECT_EQ(scene.live(), 8);
    // Commands 7 to 10 and past 13 change nothing.
    for (uint32_t command : {7u, 10u, 14u, 200u})
        scene.effect->sendMessage(toEmitters | command, 0);
    EXPECT_EQ(scene.live(), 8);
}

TEST(ParticleEmitterTest, OnlyTheEmittersOwnSamplesHandParameterFiveToTheGenerator) {
    EmitterDesc desc = emitterSpecAt(0.0f);
    desc.parameters = std::vector<float>(12, 1.0f);
    // Parameter 5 alone differs from 1.0, so a 3.0 in the log can only have come from it.
    desc.parameters[5] = 3.0f;
    EmitterScene scene(desc);
    // Set after the scene exists, because the pointer refers into the effect's own block.
    g_watchedGenerator = particleElement(scene.effect->getSystem(), ParticleList::Generators, 0);
    g_handOverWords.clear();
    const uint32_t toEmitters = kParticleMessageEmitters << 8;
    scene.effect->sendMessage(toEmitters | 4, std::bit_cast<uint32_t>(1.0f));
    // Placement requests (a transform, a local position, a local transform) create at once.
    const Matrix4 placed = Matrix4::identity();
    const float local[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    // The three flag sets ask for a transform, a local position and a local transform. Each
    // creates one particle directly, without going through the emitter's own sampling.
    for (uint8_t flags : {uint8_t(2), uint8_t(1 | 4), uint8_t(1 | 8)}) {
        S_EMIT_REQUEST request;
        request.count = 1;
        request.flags = flags;
        request.transform = placed;
        request.second = local;
        scene.effect->sendMessage(toEmitters | 5, uint64_t(uintptr_t(&request)));
    }
    // Taken back before the scene ends; otherwise births in a later test would read through a
    // pointer into a freed block.
    g_watchedGenerator = nullptr;
    // The first birth came from the emitter's own sampling and saw 3.0. The three placed ones saw
    // the generator's resting value of 1.0.
    EXPECT_EQ(g_handOverWords, (std::vector<float>{3.0f, 1.0f, 1.0f, 1.0f}));
    float after;
    std::memcpy(&after, particleElement(scene.effect->getSystem(), ParticleList::Generators, 0) + kSpawnerRunDone, 4);
    EXPECT_EQ(after, 1.0f);
}

TEST(ParticleEmitterTest, DirectionModesBuildTheBirthFrame) {
    const float origin[4] = {0, 0, 0, 1};
    struct Case {
        const char* what;
        uint32_t mode;
        float sample[4];
        Vector4 x, y, z;
    };
    const float root = std::sqrt(0.5f);
    // The frame stays right-handed with x = y cross z. For the sample (3, 7, 3), mode 2 drops the
    // height and normalises (3, 0, 3) to (0.707, 0, 0.707), which gives x = (0.707, 0, -0.707).
    // Mode 1 along y cannot use y to build x, so it keeps x and derives y. A sample only 0.001
    // from the origin gives no usable direction.
    const Case cases[] = {
        {"mode 0 keeps the frame", 0, {5, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {"a sample at the origin keeps the frame", 1, {0, 0, 0.001f, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {"mode 1: z towards the sample", 1, {5, 0, 0, 1}, {0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}},
        {"mode 1 along y builds y from x", 1, {0, 5, 0, 1}, {1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}},
        {"mode 2: z across y only", 2, {3, 7, 3, 1}, {root, 0, -root, 0}, {0, 1, 0, 0}, {root, 0, root, 0}},
        {"mode 2 straight up keeps z", 2, {0, 7, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
    };
    Matrix4 f = Matrix4::identity();
    // A translation unlike the origin or any sample, to show that only the three axes are rebuilt
    // and the frame's position is kept.
    f.row(3) = Vector4(9, 8, 7, 1);
    for (const Case& c : cases) {
        Matrix4 r;
        emitterBirthFrame(f, c.sample, origin, c.mode, &r);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(r.at(0, i), c.x[i], 1e-5f) << c.what;
            EXPECT_NEAR(r.at(1, i), c.y[i], 1e-5f) << c.what;
            EXPECT_NEAR(r.at(2, i), c.z[i], 1e-5f) << c.what;
        }
        EXPECT_EQ(r.at(3, 0), 9.0f) << c.what;
    }
}

TEST(ParticleEmitterTest, EverySampleGoesToEveryTargetInTableOrder) {
    EmitterDesc desc = emitterSpecAt(0.0f);
    // The reverse of the natural order, so the order of the target table can be told from the
    // order of the generators.
    desc.targets = {1, 0};
    EmitterScene scene(desc, 0x20, 2);
    // The scene's constructor clears only the ages, so nodes recorded by an earlier test have to
    // be dropped here.
    g_birthNodes.clear();
    emit(scene.emitter(), 2.0f, 0.0f);
    // Samples are the outer loop: the first sample visits both targets before the second is taken.
    // With targets outside, the order would be node 1 twice and then node 0 twice.
    const std::vector<uint8_t*> order = {scene.node(1), scene.node(0), scene.node(1), scene.node(0)};
    EXPECT_EQ(g_birthNodes, order);
    // Parameter 5 is handed over and the generator puts 1.0 back when it is done.
    uint8_t* generator = particleElement(scene.effect->getSystem(), ParticleList::Generators, 0);
    float handed;
    std::memcpy(&handed, generator + kSpawnerRunDone, 4);
    EXPECT_EQ(handed, 1.0f);
}

TEST(ParticleEmitterTest, VerifierRefusesBadEmitters) {
    struct Case {
        const char* what;
        // Changes one thing in a description that is otherwise valid, so a refusal can be traced
        // to that change.
        void (*spoil)(EmitterDesc&);
    };
    const Case cases[] = {
        {"65 targets", [](EmitterDesc& s) { s.targets.assign(65, 0); }},
        {"a target that is no generator", [](EmitterDesc& s) { s.targets = {3}; }},
        {"a module kind past the table",
         [](EmitterDesc& s) {
             std::vector<uint8_t> m(32, 0);
             // The words are the module's size, kind and destination. Kind 34 is the first past
             // the table, since kind 33 is still used by a module test below.
             const uint32_t words[4] = {32, 34, 108, 0};
             std::memcpy(m.data(), words, 16);
             s.modules = {m};
         }},
        {"a module writing over the shape link",
         [](EmitterDesc& s) {
             std::vector<uint8_t> m(36, 0);
             // A module of kind 4 that stores the constant 0 at the shape link. Such a write would
             // turn a verified offset into one that was never checked, so the destination itself
             // has to be refused.
             const uint32_t words[9] = {36, 4, kEmitterShape, 0, 0, 0, 0, uint32_t(SCALAR_CONST), 0};
             std::memcpy(m.data(), words, sizeof words);
             s.modules = {m};
         }},
        {"a key module writing past the emitter",
         [](EmitterDesc& s) {
             std::vector<uint8_t> m(32, 0);
             // Size, kind and destination again: a kind 5 module whose destination, 416, lies past
             // the emitter's bytes.
             const uint32_t words[8] = {32, 5, 416, 0, 8, 0, 0, 0};
             std::memcpy(m.data(), words, 32);
             s.modules = {m};
         }},
    };
    EmitterTestHeap heap;
    for (const Case& c : cases) {
        // A fresh description each time, so no case inherits the damage of the one before.
        EmitterDesc desc = emitterSpecAt(1.0f);
        c.spoil(desc);
        ParticleBlock block;
        block.emitters = {particlefile::makeEmitter(desc)};
        // A single generator, which makes target 0 valid and target 3 out of range.
        block.generators = {particlefile::makeSpawner(0, -1, 1.0f)};
        const std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
        std::string error;
        EXPECT_FALSE(verifyParticleSystem(record.data() + 84, record.size() - 84, &error)) << c.what;
    }
    // A shape template linked to before the block.
    EmitterDesc withTemplate = emitterSpecAt(1.0f);
    withTemplate.shapeTemplate = true;
    ParticleBlock templated;
    templated.emitters = {particlefile::makeEmitter(withTemplate)};
    templated.generators = {particlefile::makeSpawner(0, -1, 1.0f)};
    std::vector<uint8_t> bad = particlefile::buildParticleRecord(templated);
    uint8_t* body = bad.data() + 84;
    std::string why;
    // The templated record has to pass before it is damaged; otherwise the refusal below could
    // have some other reason.
    ASSERT_TRUE(verifyParticleSystem(body, bad.size() - 84, &why)) << why;
    // Two offsets are followed by hand: the word at block byte 24 leads to the emitter table, and
    // the table's first entry to the emitter. Each is relative to its own position, which gives 24
    // + table + entry.
    int32_t table, entry;
    std::memcpy(&table, body + 24, 4);
    std::memcpy(&entry, body + 24 + table, 4);
    const int32_t at = 24 + table + entry;
    // The link is relative to its own place, so subtracting that place leads to block byte 0, and
    // 64 more to a point in front of the block. The 84 bytes before the block keep that address
    // inside the record, so only the verifier's range check can notice it.
    const int32_t before = -(at + int32_t(kEmitterTemplate)) - 64;
    std::memcpy(body + at + kEmitterTemplate, &before, 4);
    EXPECT_FALSE(verifyParticleSystem(body, bad.size() - 84, &why));

    ParticleBlock good;
    good.emitters = {particlefile::makeEmitter(emitterSpecAt(1.0f))};
    good.generators = {particlefile::makeSpawner(0, -1, 1.0f)};
    std::vector<uint8_t> record = particlefile::buildParticleRecord(good);
    std::string error;
    // The counterpart to the refusals: the same description, unspoiled, is accepted.
    EXPECT_TRUE(verifyParticleSystem(record.data() + 84, record.size() - 84, &error)) << error;
}

TEST(ParticleEmitterTest, LiteralExpressions) {
    uint32_t constant[2] = {uint32_t(SCALAR_CONST), std::bit_cast<uint32_t>(2.5f)};
    // A product of a record field at offset 32 and a random value, the second form the reader and
    // the writer understand.
    uint32_t scaled[5] = {uint32_t(SCALAR_MUL), uint32_t(SCALAR_FIELD), 32, uint32_t(SCALAR_RANDOM), 0};
    uint32_t other[2] = {uint32_t(SCALAR_SQRT), 0};
    // The range starts at -1, so the 0 expected for a plain constant has to be written by the
    // reader.
    float value = 0, range = -1;
    int32_t field = 0;
    ASSERT_TRUE(readLiteralExpression(constant, &value, &range, &field));
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(range, 0.0f);
    // A field of -1 means that the expression reads no record field.
    EXPECT_EQ(field, -1);
    // Value and range are stored inside the five words of the expression, which does not grow; the
    // opcodes and the field offset stay, so the reader recognises the form again.
    ASSERT_TRUE(writeLiteralExpression(scaled, 1.0f, 3.0f));
    ASSERT_TRUE(readLiteralExpression(scaled, &value, &range, &field));
    EXPECT_EQ(field, 32);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(range, 3.0f);
    EXPECT_FALSE(readLiteralExpression(other, &value, &range, &field));
    EXPECT_FALSE(writeLiteralExpression(other, 1.0f, 1.0f));
    // A refused write leaves the expression as it was.
    EXPECT_EQ(other[1], 0u);
}

// --- locators ---

class FixedLocatorAttachment final : public IModelAttachment {
public:
    // An attach point with one settable world matrix. The index passed to getWorldMatrix is
    // ignored.
    explicit FixedLocatorAttachment(const Matrix4& m) : world(m) {}
    using IModelAttachment::getWorldMatrix;
    Matrix4* getWorldMatrix(int32_t, Matrix4* out) override {
        *out = world;
        return out;
    }
    // Public so that a test can move the point between two locator updates.
    Matrix4 world;
};

// Translations sit in the fourth row, the layout the whole file uses.
Matrix4 attachAt(float x, float y, float z) {
    Matrix4 m = Matrix4::identity();
    m.row(3) = Vector4(x, y, z, 1.0f);
    return m;
}

struct LocatorFixture {
    uint8_t bytes[kLocatorBytes] = {};
    S_EFFECT_ATTACH_LIST list;
    // The three modes share one 16-bit word, four bits each: scale lowest, then rotation, then
    // position. Rotation 3 with position 3 gives 0x330.
    LocatorFixture(uint16_t scale, uint16_t rotation, uint16_t position) {
        const uint16_t modes = uint16_t(scale | rotation << 4 | position << 8);
        std::memcpy(bytes + kLocatorModes, &modes, 2);
        // Point A is taken from list slot 2 and point B from slot 3. Both differ from 0, so a
        // locator that ignored its indices would find an empty slot.
        const int32_t indices[4] = {2, 0, 3, 0};
        std::memcpy(bytes + kLocatorIndexA, indices, 16);
    }
};

TEST(EffectLocatorTest, AimPositionAndVelocity) {
    // The points a and same stand at the same place but are different objects, which the last step
    // needs to tell a change of attach point from a move.
    FixedLocatorAttachment a(attachAt(0, 5, 0)), behind(attachAt(0, 5, -10)), same(attachAt(0, 5, 0));
    LocatorFixture aimSame(0, 3, 0);
    aimSame.list.points[2] = &a;
    aimSame.list.points[3] = &a;
    ASSERT_TRUE(resolveAttachPoints(aimSame.bytes, &aimSame.list));
    // With A and B being one point there is no direction to aim along, so the transform falls back
    // to A's unrotated axes.
    EXPECT_TRUE(Matrix4::isEqual(locatorTransform(aimSame.bytes), Matrix4::identity()));

    LocatorFixture aimBehind(0, 3, 3);
    aimBehind.list.points[2] = &a;
    aimBehind.list.points[3] = &behind;
    resolveAttachPoints(aimBehind.bytes, &aimBehind.list);
    // B lies straight along -z, so z becomes (0, 0, -1), y stays up and x = y cross z = (-1, 0,
    // 0): half a turn about y.
    const Matrix4 t = locatorTransform(aimBehind.bytes);
    EXPECT_EQ(t.at(0, 0), -1.0f);
    EXPECT_EQ(t.at(1, 1), 1.0f);
    EXPECT_EQ(t.at(2, 2), -1.0f);
    EXPECT_EQ(t.at(3, 1), 0.0f) << "position mode 3 has no height";
    float distance;
    std::memcpy(&distance, aimBehind.bytes + kLocatorDistance, 4);
    EXPECT_FLOAT_EQ(distance, 10.0f);

    // An unchanged attach matrix moves nothing; a moved one gives the per-second change; a new
    // attach point gives one frame of no velocity.
    LocatorFixture follow(0, 1, 1);
    follow.list.points[2] = &a;
    // The first update takes up the new attach point and the second sees an unchanged matrix.
    // Neither may give a velocity.
    updateLocator(follow.bytes, &follow.list, 0.1f);
    updateLocator(follow.bytes, &follow.list, 0.1f);
    Matrix4 v = locatorVelocity(follow.bytes);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(v.raw()[i], 0.0f);
    a.world = attachAt(1, 5, 0);
    updateLocator(follow.bytes, &follow.list, 0.1f);
    float q[4] = {0, 0, 0, 1};
    Vector4 moved;
    // The velocity is a matrix: a point multiplied by it gives that point's movement per second.
    // The origin moved 1 unit in 0.1 s, so x is 10.
    Matrix4::transformVector4(&moved, locatorVelocity(follow.bytes), Vector4(q[0], q[1], q[2], q[3]));
    EXPECT_NEAR(moved[0], 10.0f, 1e-3f) << "1 unit in 0.1 s";
    // The new point is 1 unit away from the last position. Treated as movement, that would give
    // -10 in x, but a different attach object suppresses it for one frame.
    follow.list.points[2] = &same;
    updateLocator(follow.bytes, &follow.list, 0.1f);
    v = locatorVelocity(follow.bytes);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(v.raw()[i], 0.0f);
}

Matrix4 rowsAndPosition(const float (&rows)[3][3], const float (&position)[3]) {
    Matrix4 m = Matrix4::identity();
    for (int r = 0; r < 3; ++r)
        m.row(r) = Vector4(rows[r][0], rows[r][1], rows[r][2], 0.0f);
    m.row(3) = Vector4(position[0], position[1], position[2], 1.0f);
    return m;
}

// Reports the row and column of a differing element, which a comparison of whole matrices would
// not.
void expectNearMatrix(const Matrix4& actual, const Matrix4& expected, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.at(r, c), expected.at(r, c), 1e-4f) << what << " (" << r << ", " << c << ")";
}

TEST(EffectLocatorTest, ScaleRotationAndPositionModes) {
    // A is stretched (row lengths 2, 3, 1) and placed at (1, 2, 3); B stands unscaled at (4, 5, 6).
    FixedLocatorAttachment a(rowsAndPosition({{2, 0, 0}, {0, 3, 0}, {0, 0, 1}}, {1, 2, 3}));
    FixedLocatorAttachment b(attachAt(4, 5, 6));
    struct Case {
        uint16_t scale, rotation, position;
        float diagonal[3];
        float translation[3];
        const char* what;
    };
    // The second case guards against scaling twice: A's rows already have lengths 2, 3 and 1, and
    // applying the scale again would give 4, 9 and 1. In the fourth case the rotation comes from B
    // and the scale from A, so the two modes are independent. Modes outside the known range count
    // as none.
    const Case cases[] = {
        {0, 1, 1, {1, 1, 1}, {1, 2, 3}, "A's rows normalised, A's position"},
        {1, 1, 0, {2, 3, 1}, {0, 0, 0}, "A's rows as they are, scaled once; no position"},
        {1, 0, 2, {2, 3, 1}, {4, 5, 6}, "scale by A without rotation, B's position"},
        {1, 2, 0, {2, 3, 1}, {0, 0, 0}, "B's rows normalised, then scaled by A"},
        {2, 2, 4, {1, 1, 1}, {1, 5, 3}, "B's rows as they are; x and z of A, y of B"},
        {0, 0, 3, {1, 1, 1}, {1, 0, 3}, "no rotation; position on the ground"},
        {0, 7, 9, {1, 1, 1}, {0, 0, 0}, "unknown modes give the identity"},
    };
    for (const Case& c : cases) {
        LocatorFixture l(c.scale, c.rotation, c.position);
        l.list.points[2] = &a;
        l.list.points[3] = &b;
        resolveAttachPoints(l.bytes, &l.list);
        Matrix4 expected = Matrix4::identity();
        // No case turns an axis, so the diagonal and the translation describe the whole expected
        // matrix.
        for (int i = 0; i < 3; ++i)
            expected.at(i, i) = c.diagonal[i];
        expected.row(3) = Vector4(c.translation[0], c.translation[1], c.translation[2], 1.0f);
        expectNearMatrix(locatorTransform(l.bytes), expected, c.what);
    }
}

TEST(EffectLocatorTest, AimAndTurnFollowTheSecondAttachPoint) {
    FixedLocatorAttachment origin(attachAt(0, 0, 0));
    struct Case {
        uint16_t rotation;
        float b[3];
        float rows[3][3];
        float distance;
        const char* what;
    };
    // For the turn case the height 7 is ignored: (3, 4) has length 5, which gives z = (0.6, 0,
    // 0.8) and x = y cross z = (0.8, 0, -0.6). The distance along z is 0.6 * 3 + 0.8 * 4 = 5. At
    // 0.001 apart no direction is taken; aim then stores 0.001 squared, 1e-6, and turn the plain
    // difference.
    const Case cases[] = {
        // The z axis turns onto the direction to B.
        {3, {10, 0, 0}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, 10.0f, "aim"},
        // Turning about y keeps A's up axis whatever B's height; the distance is along the new z.
        {4, {3, 7, 4}, {{0.8f, 0, -0.6f}, {0, 1, 0}, {0.6f, 0, 0.8f}}, 5.0f, "turn"},
        // B on top of A: A's rows; aim keeps the squared distance, turn the z difference.
        {3, {0, 0, 0.001f}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1e-6f, "aim at a point on A"},
        {4, {0, 0, 0.001f}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.001f, "turn to a point on A"},
    };
    for (const Case& c : cases) {
        FixedLocatorAttachment b(attachAt(c.b[0], c.b[1], c.b[2]));
        LocatorFixture l(0, c.rotation, 0);
        l.list.points[2] = &origin;
        l.list.points[3] = &b;
        resolveAttachPoints(l.bytes, &l.list);
        expectNearMatrix(locatorTransform(l.bytes), rowsAndPosition(c.rows, {0, 0, 0}), c.what);
        float distance;
        std::memcpy(&distance, l.bytes + kLocatorDistance, 4);
        // The tolerance has to be finer than 1e-6, or the squared distance could not be told from
        // 0.
        EXPECT_NEAR(distance, c.distance, 1e-7f) << c.what;
    }
}

TEST(EffectLocatorTest, MatrixLocatorsFollowTheirMatrix) {
    // All bytes zero, so the locator has no matrix and no attach point to begin with.
    uint8_t l[kLocatorBytes] = {};
    const uint16_t kind = uint16_t(kLocatorMatrix);
    std::memcpy(l + kLocatorKind, &kind, 2);
    // Without a matrix the locator keeps its own transform.
    const Matrix4 own = attachAt(7, 0, 0);
    std::memcpy(l + kLocatorTransform, own.raw(), 64);
    Matrix4 out;
    computeTransform(l, &out);
    EXPECT_TRUE(Matrix4::isEqual(out, own));
    // The first explicit matrix is adopted with no velocity; the next one moves it.
    Matrix4 first = attachAt(0, 0, 0), second = attachAt(1, 0, 0);
    setTransform(l, &first, 0.1f);
    // A matrix locator keeps the address of its matrix in the slot that otherwise holds attach
    // point A, hence the cast. That slot must not be used as an attachment for this kind, and the
    // matrix has to live as long as the locator may read it.
    EXPECT_EQ(locatorPointA(l), reinterpret_cast<IModelAttachment*>(&first));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(locatorVelocity(l).raw()[i], 0.0f);
    setTransform(l, &second, 0.1f);
    // The second matrix takes effect in the transform at once, and the inverse is rebuilt with it:
    // a move by +1 is undone by -1.
    EXPECT_TRUE(Matrix4::isEqual(locatorTransform(l), second));
    EXPECT_NEAR(locatorInverse(l).at(3, 0), -1.0f, 1e-6f);
    Vector4 moved;
    Matrix4::transformVector4(&moved, locatorVelocity(l), Vector4(0, 0, 0, 1));
    EXPECT_NEAR(moved[0], 10.0f, 1e-3f);
    // The attach list never replaces the matrix a matrix locator points at.
    S_EFFECT_ATTACH_LIST list;
    FixedLocatorAttachment elsewhere(attachAt(9, 9, 9));
    list.points[0] = &elsewhere;
    // Slot 0 of the list is filled and the locator's index is 0, so only the locator's kind keeps
    // the point from being taken.
    EXPECT_FALSE(resolveAttachPoints(l, &list));
    computeTransform(l, &out);
    // The result is the first matrix, not the second: a later setTransform moves the locator but
    // does not replace the matrix it adopted.
    EXPECT_TRUE(Matrix4::isEqual(out, first));
}

TEST(EffectLocatorTest, SingularTransformKeepsTheStoredInverse) {
    Matrix4 flat = Matrix4::identity();
    // A zero on the diagonal flattens y, so the matrix has no inverse.
    flat.at(1, 1) = 0.0f;
    FixedLocatorAttachment a(attachAt(3, 0, 0)), squashed(flat);
    // Scale mode 1 is needed here, because it lets the flattened row reach the locator's
    // transform.
    LocatorFixture l(1, 1, 1);
    l.list.points[2] = &a;
    resolveAttachPoints(l.bytes, &l.list);
    const Matrix4 before = locatorInverse(l.bytes);
    EXPECT_EQ(before.at(3, 0), -3.0f);
    l.list.points[2] = &squashed;
    resolveAttachPoints(l.bytes, &l.list);
    // Keeping the last valid inverse avoids dividing by zero, at the price that the inverse no
    // longer matches the current transform.
    EXPECT_TRUE(Matrix4::isEqual(locatorInverse(l.bytes), before));
}

// A quad's birth is set up in the frame of the emitter's locator (its parent), and re-deriving a
// live quad keeps it where it was born.
uint8_t* g_lastQuad = nullptr;

TEST(ParticleEmitterTest, BirthsFollowTheLocatorAndRederivingKeepsThem) {
    installSetupStepActions();
    S_EFFECT_ELEMENT_OPS quadRow = sharedElementOps();
    // Keeps a pointer to the record of the latest birth. It refers into the node's pool, so it is
    // only good until the effect is released.
    quadRow.updateInstance = [](uint8_t*, uint8_t* record, float) { g_lastQuad = record; };
    setEffectElementOps(0, &quadRow);
    EmitterTestHeap heap;
    ParticleBlock block;
    block.emitters = {particlefile::makeEmitter(emitterSpecAt(0.0f))};
    block.nodes = {particlefile::makeQuadNode(0x20, 24.0f, 24.0f)};
    block.generators = {particlefile::makeSpawner(0, 0, 1.0f)};
    const std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
    CParticleEffect* effect = CParticleEffect::createFromRecord(record.data(), record.size(), &heap, nullptr, nullptr);
    ASSERT_NE(effect, nullptr);
    FixedLocatorAttachment placement(attachAt(100, 0, 5));
    S_EFFECT_ATTACH_LIST list;
    list.points[0] = &placement;
    effect->setAttachList(&list);
    uint8_t* e = particleElement(effect->getSystem(), ParticleList::Emitters, 0);
    // Clears the pointer before emitting, so a missed birth returns four times -1 and not the
    // position of an earlier quad. The position is read at byte 80 of the record.
    auto birthAt = [&]() {
        g_lastQuad = nullptr;
        emit(e, 1.0f, 0.0f);
        std::vector<float> p(4, -1.0f);
        if (g_lastQuad != nullptr)
            std::memcpy(p.data(), g_lastQuad + 80, 16);
        return p;
    };
    // Unattached, the locator is the identity: the point shape's sample at the origin.
    EXPECT_EQ(birthAt(), (std::vector<float>{0, 0, 0, 1}));
    // Attached to the effect's placement (position mode 1 follows point A).
    const int32_t pointA = 0;
    // Position mode 1 in the third group of four bits, with no scale and no rotation.
    const uint16_t followA = 0x100;
    std::memcpy(e + kEmitterLocator + kLocatorIndexA, &pointA, 4);
    std::memcpy(e + kEmitterLocator + kLocatorModes, &followA, 2);
    // Sent after both words are patched; the birth that follows already uses the new placement.
    handleEmitterMessage(e, 1, nullptr);
    EXPECT_EQ(birthAt(), (std::vector<float>{100, 0, 5, 1}));
    ASSERT_NE(g_lastQuad, nullptr);
    // Runs the node's setup again on a quad that is already placed. If the parent frame were
    // applied a second time, x would become 200.
    runElementActionList(particleElement(effect->getSystem(), ParticleList::Nodes, 0), g_lastQuad);
    std::vector<float> kept(4);
    std::memcpy(kept.data(), g_lastQuad + 80, 16);
    EXPECT_EQ(kept, (std::vector<float>{100, 0, 5, 1}));
    effect->release();
    // The row is a local variable, so kind 0 lets go of it before the test returns, and only after
    // the effect is released, since release still uses node operations.
    setEffectElementOps(0, nullptr);
}

// The writer's quads as an effect file holds them: an emitter that follows the effect's placement
// puts its births where the effect stands, and each quad takes its draw record at birth (the
// element's colour and the rectangle of its one pattern cell, the whole texture). Without them the
// quads were born at the system's origin, black and transparent, over one corner texel.
TEST(ParticleEmitterTest, AWrittenQuadIsBornWhereItsEffectStandsInItsColourOverTheWholeTexture) {
    installSetupStepActions();
    S_EFFECT_ELEMENT_OPS quadRow = sharedElementOps();
    quadRow.updateInstance = [](uint8_t*, uint8_t* record, float) { g_lastQuad = record; };
    setEffectElementOps(0, &quadRow);
    EmitterTestHeap heap;
    ParticleBlock block;
    EmitterDesc desc = emitterSpecAt(0.0f);
    // The writer sets up the placement here, so this test patches no locator words, unlike the one
    // before.
    desc.followsPlacement = true;
    block.emitters = {particlefile::makeEmitter(desc)};
    block.nodes = {particlefile::makeQuadNode(0x20, 24.0f, 24.0f, 0xFFFFB060u)};
    block.generators = {particlefile::makeSpawner(0, 0, 1.0f)};
    const std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
    CParticleEffect* effect = CParticleEffect::createFromRecord(record.data(), record.size(), &heap, nullptr, nullptr);
    ASSERT_NE(effect, nullptr);
    // A position whose x and z both differ from the system's origin, so a quad born unplaced
    // cannot match.
    FixedLocatorAttachment placement(attachAt(150, 0, -20));
    S_EFFECT_ATTACH_LIST list;
    list.points[0] = &placement;
    effect->setAttachList(&list);
    uint8_t* e = particleElement(effect->getSystem(), ParticleList::Emitters, 0);
    handleEmitterMessage(e, 1, nullptr);
    g_lastQuad = nullptr;
    emit(e, 1.0f, 0.0f);
    ASSERT_NE(g_lastQuad, nullptr);
    std::vector<float> position(4), rect(4);
    // The record is read at fixed places: colour at byte 48, the texture rectangle at 64 and the
    // position at 80.
    std::memcpy(position.data(), g_lastQuad + 80, 16);
    std::memcpy(rect.data(), g_lastQuad + 64, 16);
    uint32_t colour = 0;
    std::memcpy(&colour, g_lastQuad + 48, 4);
    EXPECT_EQ(position, (std::vector<float>{150, 0, -20, 1}));
    EXPECT_EQ(rect, (std::vector<float>{0, 0, 1, 1}));
    // The spawner gives no colour factors of its own: the stored colour stays whole.
    EXPECT_EQ(colour, 0xFFFFB060u);
    effect->release();
    setEffectElementOps(0, nullptr);
}

// --- modules ---

std::vector<uint8_t> moduleRecordBytes(uint32_t bytes, int32_t kind, int32_t destination) {
    // Fills the head shared by all module kinds and leaves the rest zero. The first word is the
    // module's own size, so a caller that appends bytes has to write it again.
    std::vector<uint8_t> m(bytes, 0);
    std::memcpy(m.data(), &bytes, 4);
    std::memcpy(m.data() + kModuleKind, &kind, 4);
    std::memcpy(m.data() + kModuleDestination, &destination, 4);
    return m;
}

void putModuleWord(std::vector<uint8_t>& m, uint32_t at, uint32_t v) { std::memcpy(m.data() + at, &v, 4); }
void putModuleFloat(std::vector<uint8_t>& m, uint32_t at, float v) { std::memcpy(m.data() + at, &v, 4); }

// A record: age at 0, the animated value at 4, a byte at 8; linked kinds read a position at 16
// and an alpha at 32.
struct ModuleTarget {
    // Float i lies at byte 4 * i, so a module destination of 4 shows up in words[1] and the byte
    // at 8 shares words[2].
    float words[16] = {};
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words); }
};

TEST(ParticleModuleTest, KeysAndLoopedKeys) {
    // Kind 5 reads the age from the second record passed in and writes to byte 4. The 48 bytes
    // leave room for two keys of 8 bytes each.
    std::vector<uint8_t> keys = moduleRecordBytes(48, 5, 4);
    putModuleWord(keys, kModuleKeyCount, 2);
    // Pairs of time and value: 1.0 at time 0 and 2.0 at time 1.
    const float list[4] = {0.0f, 1.0f, 1.0f, 2.0f};
    std::memcpy(keys.data() + kModuleKeys, list, 16);
    ModuleTarget r;
    r.words[0] = 0.95f;
    // The step covers 0.95 to 1.05, so the key at 1.0 fires and the one at 0 does not.
    applyModule(keys.data(), r.bytes(), r.bytes(), 0.1f);
    EXPECT_EQ(r.words[1], 2.0f) << "only the key at 1.0";
    r.words[0] = 1.0f;
    // The module counts as active up to and including the time of its last key, and stops just
    // after it.
    EXPECT_TRUE(isModuleActive(keys.data(), r.bytes(), r.bytes()));
    r.words[0] = 1.01f;
    EXPECT_FALSE(isModuleActive(keys.data(), r.bytes(), r.bytes()));

    std::vector<uint8_t> looped = moduleRecordBytes(48, 15, 4);
    putModuleFloat(looped, kModuleKeyPeriod, 2.0f);
    putModuleWord(looped, kModuleKeyCount, 2);
    const float loopKeys[4] = {0.5f, 1.0f, 1.9f, 10.0f};
    std::memcpy(looped.data() + kModuleKeys, loopKeys, 16);
    r.words[0] = 1.95f;
    // 1.95 + 0.6 = 2.55 passes the period of 2 and continues at 0.55. The step therefore crosses
    // the key at 0.5 in the next round, while the one at 1.9 already lies behind.
    applyModule(looped.data(), r.bytes(), r.bytes(), 0.6f);
    EXPECT_EQ(r.words[1], 1.0f) << "the key at 0.5 after the wrap, not the one at 1.9";
}

TEST(ParticleModuleTest, NormalisedEnvelopesEmptyKeysAndStillMatrices) {
    // Kind 1: the age over the life span (at 8) drives a ramp of slope 1.
    std::vector<uint8_t> ramp = moduleRecordBytes(76, 1, 4);
    // Source and reference are byte offsets in the record: the age in words[0] is divided by the
    // life span in words[2]. 0.5 / 2 = 0.25, and the slope of 1 leaves that unchanged.
    putModuleWord(ramp, kModuleSource, 0);
    putModuleWord(ramp, kModuleReference, 8);
    putModuleFloat(ramp, kModuleEnvelope + 16 + 4, 1.0f);
    putModuleFloat(ramp, kModuleEnvelope + 16 + 12, 1.0f);
    ModuleTarget r;
    r.words[0] = 0.5f;
    r.words[2] = 2.0f;
    applyModule(ramp.data(), r.bytes(), r.bytes(), 0.1f);
    EXPECT_FLOAT_EQ(r.words[1], 0.25f);

    std::vector<uint8_t> none = moduleRecordBytes(32, 14, 4);
    // A value other than 0, so the result shows that a module without keys still writes its
    // destination.
    r.words[1] = 9.0f;
    applyModule(none.data(), r.bytes(), r.bytes(), 0.1f);
    EXPECT_EQ(r.words[1], 0.0f) << "no keys give 0";
    EXPECT_FALSE(isModuleActive(none.data(), r.bytes(), r.bytes()));

    particlefile::ExprWords zero;
    std::string error;
    ASSERT_TRUE(particlefile::assembleExpression("MATRIX_CONST { 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 }", &zero, &error)) << error;
    std::vector<uint8_t> still = moduleRecordBytes(28, 20, 0);
    const std::vector<uint8_t> words = zero.bytes();
    still.insert(still.end(), words.begin(), words.end());
    // The expression was appended after the head was made, so the size word has to be brought up
    // to date.
    putModuleWord(still, 0, uint32_t(still.size()));
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i + 1);
    float before[16];
    std::memcpy(before, matrix, sizeof matrix);
    // The zero matrix stands for no change over time, so applying it may not alter the target,
    // whatever the time step.
    applyModule(still.data(), reinterpret_cast<uint8_t*>(matrix), r.bytes(), 0.5f);
    // Compared byte for byte, so not even a rounding difference is allowed.
    EXPECT_EQ(std::memcmp(matrix, before, sizeof matrix), 0);
}

// A wrapper of `kind` around a constant expression module writing float 1 of the record.
std::vector<uint8_t> wrapConstantModule(int32_t kind, int32_t destination, float value) {
    // Lays the complete inner module straight behind the wrapper's 16-byte head. The inner one
    // puts its constant into words[1], where the wrapper picks it up; the total is 16 + 36 = 52
    // bytes.
    std::vector<uint8_t> inner = moduleRecordBytes(36, 4, 4);
    putModuleWord(inner, kModuleExpression, uint32_t(SCALAR_CONST));
    putModuleFloat(inner, kModuleExpression + 4, value);
    std::vector<uint8_t> outer = moduleRecordBytes(16, kind, destination);
    outer.insert(outer.end(), inner.begin(), inner.end());
    putModuleWord(outer, 0, uint32_t(outer.size()));
    return outer;
}

TEST(ParticleModuleTest, WrappersTurnValuesIntoBytesAndAngles) {
    const float pi = std::numbers::pi_v<float>;
    // Angles are brought into the range from -pi up to but not including pi: 3.5 becomes about
    // -2.783, -pi stays, and pi turns into -pi.
    for (auto [value, expected] : {std::pair{3.5f, 3.5f - 2 * pi}, std::pair{-pi, -pi}, std::pair{pi, -pi}}) {
        std::vector<uint8_t> angle = wrapConstantModule(13, 0, value);
        ModuleTarget r;
        applyModule(angle.data(), r.bytes(), r.bytes(), 0.0f);
        EXPECT_NEAR(r.words[1], expected, 1e-5f) << value;
    }
    for (int32_t kind : {7, 8})
        for (auto [value, expected] : {std::pair{1.0f, 255}, std::pair{0.5f, 127}, std::pair{3.0f, 255}}) {
            // The value times 255 is cut, not rounded, so 0.5 gives 127.5 and then 127. Values
            // above 1 stop at 255, so 3.0 does not wrap round in the byte.
            std::vector<uint8_t> channel = wrapConstantModule(kind, 8, value);
            ModuleTarget r;
            applyModule(channel.data(), r.bytes(), r.bytes(), 0.0f);
            EXPECT_EQ(r.bytes()[8], expected) << "kind " << kind << " value " << value;
        }
}

TEST(ParticleModuleTest, BindingTwiceBindsOnce) {
    // Kind 33's bind points its inner module at the scratch word; a second bind changes nothing.
    std::vector<uint8_t> scaled = wrapConstantModule(33, 4, 0.5f);
    bindModule(scaled.data());
    // The inner module was made with destination 4; binding redirects it to offset 0 of the
    // scratch word, so it no longer writes into the record.
    EXPECT_EQ(moduleDestination(scaled.data() + kModuleInner), 0);
    // Undoes the redirection by hand. If the second bind did its work again, the destination would
    // be back at 0.
    putModuleWord(scaled, kModuleInner + kModuleDestination, 4);
    bindModule(scaled.data());
    EXPECT_EQ(moduleDestination(scaled.data() + kModuleInner), 4);
    // Restores what bind had set up, because the module is about to be applied.
    putModuleWord(scaled, kModuleInner + kModuleDestination, 0);
    ModuleTarget r;
    r.words[1] = 6.0f;
    applyModule(scaled.data(), r.bytes(), r.bytes(), 0.0f);
    // The inner constant 0.5 scales the value already in the record: 6 * 0.5 = 3.
    EXPECT_EQ(r.words[1], 3.0f);
    // A second unbind has to leave the bound word at 0 as well, not count below it.
    unbindModule(scaled.data());
    unbindModule(scaled.data());
    int32_t bound;
    std::memcpy(&bound, scaled.data() + kModuleBound, 4);
    EXPECT_EQ(bound, 0);
}

// A particle system header, a node whose position field (6) is at 16 and alpha field (39) at 32,
// and a linked module behind them, in one buffer so the module's self-relative link reaches the
// node. The owning effect's attach point 1 is the camera: at z = 10, looking down -z.
struct LinkedModuleScene {
    // The buffer is used as an S_PARTICLE_SYSTEM from byte 0, hence the alignment. The zeroed
    // bytes also serve as the unset fields of the header, the node and the module.
    alignas(16) uint8_t bytes[1024] = {};
    CParticleEffect owner;
    S_EFFECT_ATTACH_LIST list;
    CCamera camera;
    static constexpr uint32_t kNodeAt = 80;
    static constexpr uint32_t kModuleAt = kNodeAt + kKindElementHeaderBytes;

    explicit LinkedModuleScene(int32_t kind) {
        auto* system = reinterpret_cast<S_PARTICLE_SYSTEM*>(bytes);
        // Half faded, so the kinds that include the system's fade differ from those that do not.
        system->fadeLevel = 0.5f;
        system->owner = &owner;
        camera.setLookAt(Vector4(0.0f, 0.0f, 10.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                         0.785398f, 1.0f, 100.0f, 1.0f, 1.0f);
        list.points[1] = &camera;
        owner.setAttachList(&list);
        uint8_t* node = bytes + kNodeAt;
        // The node's body word is an offset from its own position back to the system header at
        // byte 0, which makes it negative.
        const int32_t body = -int32_t(kNodeAt + kElementBody);
        std::memcpy(node + kElementBody, &body, 4);
        // Byte offsets into a particle record; the module finds position and alpha through the
        // node's attribute table and not at fixed places.
        const int32_t position = 16, alpha = 32;
        std::memcpy(node + kElementAttributes + 4 * kModuleFieldPosition, &position, 4);
        std::memcpy(node + kElementAttributes + 4 * kModuleFieldAlpha, &alpha, 4);
        std::vector<uint8_t> m = moduleRecordBytes(76, kind, 0);
        // A ramp envelope: 0.1 per unit of depth.
        const float ramp[7] = {0.0f, 0.1f, 0.0f, 1.0f, 0, 0, 0};
        std::memcpy(m.data() + kModuleEnvelope + 16, ramp, sizeof ramp);
        // The module is moved into the buffer before it is bound and linked, because the link is
        // relative to the module's final address and would be wrong if it were computed in the
        // vector.
        std::memcpy(bytes + kModuleAt, m.data(), m.size());
        bindModule(module());
        setModuleLink(module(), node);
    }
    uint8_t* module() { return bytes + kModuleAt; }
};

TEST(ParticleModuleTest, LinkedKindsFadeByTheCameraDepthAndTheSystemFade) {
    // The value is checked for kind 29, which writes a float; the byte is checked for the other
    // kinds.
    struct Case {
        int32_t kind;
        float value;
        uint8_t byte;
    };
    // The particle at z = 3 stands 7 in front of the camera (its depth comes from the camera's view,
    // not from the matrix that places the camera); its alpha is 1 and the system fades at 0.5.
    for (const Case& c : {Case{29, 0.7f, 0}, Case{31, 0.0f, 178}, Case{32, 0.0f, 89}, Case{27, 0.0f, 127}}) {
        LinkedModuleScene scene(c.kind);
        ModuleTarget particle;
        // The position starts at byte 16, which is words[4], so z is words[6].
        particle.words[4 + 2] = 3.0f;
        particle.words[4 + 3] = 1.0f;
        particle.words[8] = 1.0f;
        // The depth is 10 - 3 = 7 and the ramp gives 0.7. Kind 29 stores it as it is; kind 31
        // gives 0.7 * 255 = 178.5, cut to 178; kind 32 also takes the system's 0.5, so 89.25
        // becomes 89; kind 27 uses the fade alone, 127.5 cut to 127.
        applyModule(scene.module(), particle.bytes(), particle.bytes(), 0.1f);
        if (c.kind == 29)
            EXPECT_NEAR(particle.words[0], c.value, 1e-6f);
        else
            EXPECT_EQ(particle.bytes()[0], c.byte) << "kind " << c.kind;
        // These kinds report inactive even straight after being applied, so they give no sign of
        // work still to come.
        EXPECT_FALSE(isModuleActive(scene.module(), particle.bytes(), particle.bytes()));
    }
}

} // namespace
