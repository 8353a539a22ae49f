// Parameter conversions of the kind elements: the ramp, the draw mode numbers, the shading-type
// rule of primitive class 6, the colour messages that leave instances alone and the common messages.
#include "vxgl/effect/EffectConversions.h"

#include "ParticleWriter.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectValue.h"
#include "vxgl/effect/ParticleEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace vxgl;

TEST(EffectConversions, TheRampMapsAMultiplierToAByteAndBack) {
    struct Case {
        float multiplier;
        uint8_t ramp;
        float back;
    };
    // The multiplier is cut down to tenths and held between 0 and 2, then scaled by 128 into a
    // byte. 1.95 becomes 1.9, and 1.9 * 128 = 243.2 gives 243; 0.05 becomes 0; 2.0 would give 256
    // and is stored as 255.
    for (const Case& c : {Case{1.0f, 128, 1.0f}, Case{0.05f, 0, 0.0f}, Case{2.0f, 255, 2.0f}, Case{7.5f, 255, 2.0f},
                          Case{0.5f, 64, 0.5f}, Case{1.95f, 243, 1.9f}, Case{-1.0f, 0, 0.0f}}) {
        S_EFFECT_RENDER_STATE state{};
        S_EFFECT_PARAMETER_WORDS words{};
        words.multiplier = c.multiplier;
        // The shading type decides how the ramp byte is used: 23 takes it from the multiplier,
        // while type 5 further down takes it from rampRaw.
        words.shadingType = 23;
        renderStateFromParameters(&state, words);
        EXPECT_EQ(state.ramp, c.ramp) << c.multiplier;
        S_EFFECT_PARAMETER_WORDS back{};
        parametersFromRenderState(&back, state);
        EXPECT_FLOAT_EQ(back.multiplier, c.back) << c.multiplier;
        EXPECT_EQ(back.rampRaw, 0u);
    }
    // A ramp byte outside the table reads back as 1.0.
    S_EFFECT_RENDER_STATE state{};
    state.shadingType = 0x192; // low byte 146
    state.ramp = 100;
    S_EFFECT_PARAMETER_WORDS back{};
    parametersFromRenderState(&back, state);
    EXPECT_EQ(back.multiplier, 1.0f);
    // Shows that the low byte 146 counts as a ramp type: for other types the byte 100 would come
    // back as 100 - 16 = 84.
    EXPECT_EQ(back.rampRaw, 0u);
    // Other shading types keep word 0 offset by 16, wrapping at a byte.
    S_EFFECT_PARAMETER_WORDS words{};
    // Chosen to overflow: 240 + 16 = 256 is stored as 0, and 0 - 16 wraps back to 240.
    words.rampRaw = 240;
    words.shadingType = 5;
    words.recordMode = 3;
    words.extraState = 9;
    words.texturePage = 2;
    renderStateFromParameters(&state, words);
    EXPECT_EQ(state.ramp, 0);
    parametersFromRenderState(&back, state);
    EXPECT_EQ(back.rampRaw, 240u);
    EXPECT_EQ(back.multiplier, 1.0f);
    EXPECT_EQ(back.recordMode, 3);
    EXPECT_EQ(back.extraState, 9);
    EXPECT_EQ(back.texturePage, 2u);
    EXPECT_TRUE(isRampShadingType(60));
    EXPECT_FALSE(isRampShadingType(61));
    EXPECT_FALSE(isRampShadingType(0x1A8));
}

TEST(EffectConversions, PrimitiveClassSixReplacesOnlyTheShadingLowByte) {
    S_EFFECT_RENDER_STATE state{};
    state.primitiveClass = 6;
    // The high byte AB has to survive and only the low byte 34 of the incoming 1234 is taken,
    // giving AB34.
    state.shadingType = 0xAB00;
    S_EFFECT_PARAMETER_WORDS words{};
    words.shadingType = 0x1234;
    renderStateFromParameters(&state, words);
    EXPECT_EQ(state.shadingType, 0xAB34);
    S_EFFECT_PARAMETER_WORDS back{};
    parametersFromRenderState(&back, state);
    // Reading back drops the high byte as well, so for class 6 the round trip turns 0x1234 into
    // 0x34.
    EXPECT_EQ(back.shadingType, 0x34);
    state.primitiveClass = 1;
    renderStateFromParameters(&state, words);
    EXPECT_EQ(state.shadingType, 0x1234);
}

TEST(EffectConversions, DrawModeNumbersAndFlagBits) {
    for (uint32_t number = 0; number < 8; ++number)
        EXPECT_EQ(numberFromDrawMode(drawModeFromNumber(number)), number) << number;
    EXPECT_EQ(numberFromDrawMode(12), 0u);
    EXPECT_EQ(numberFromDrawMode(13), 2u);
    EXPECT_EQ(numberFromDrawMode(15), 5u);
    // A number past the eight known ones falls back to mode 0.
    EXPECT_EQ(drawModeFromNumber(9), 0u);
}

// A kind-0 element with two live 64-byte instances, in 8-aligned storage.
class ColourBody {
public:
    // Builds the block as file bytes, checks it in place and then takes an instance. The pool
    // allocator has to be stored in the element before allocateInstance is called.
    explicit ColourBody(IMemoryAllocator* heap) {
        particlefile::ParticleBlock block;
        particlefile::ParticleElement node = particlefile::makeNode(0, 0);
        const int32_t recordSize = 64;
        std::memcpy(node.payload.data() + kindHeaderBytes(0) - 8, &recordSize, 4);
        block.nodes = {node};
        const std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
        // Rounded up to whole 8-byte words so that no tail byte is lost: 20 bytes need (20 + 7) /
        // 8 = 3 words.
        m_storage.resize((bytes.size() + 7) / 8);
        std::memcpy(m_storage.data(), bytes.data(), bytes.size());
        std::string error;
        EXPECT_TRUE(verifyParticleSystem(data(), bytes.size(), &error)) << error;
        storePointer(element() + kElementPoolAllocator, heap);
        instance = allocateInstance(element());
    }
    // Runs before the storage is destroyed, as the element lies inside it. The heap must outlive
    // this object, which is why the tests declare it first.
    ~ColourBody() { sharedElementOps().releaseResources(element(), nullptr); }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(m_storage.data()); }
    uint8_t* element() { return particleElement(reinterpret_cast<S_PARTICLE_SYSTEM*>(data()), ParticleList::Nodes, 0); }
    uint8_t* instance = nullptr;

private:
    std::vector<uint64_t> m_storage;
};

class ConversionHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override { return ::operator new(size); }
    void free(void* p) override { ::operator delete(p); }
};

TEST(EffectConversions, ColourValueMessagesLeaveTheInstancesAlone) {
    ConversionHeap heap;
    ColourBody body(&heap);
    ASSERT_NE(body.instance, nullptr);
    // Pool records are not cleared when taken: the instance must keep whatever it held.
    uint8_t before[64];
    std::memcpy(before, body.instance, sizeof before);
    uint8_t* colour = elementParameters(body.element()) + 48;
    // The second argument is the selector that picks the target: 11 is red as a float, 14 alpha as
    // an integer, 15 the packed colour and 16 the extra state word.
    S_EFFECT_VALUE red = floatValue(1.0f, 11);
    S_EFFECT_VALUE alpha = intValue(77, 14);
    S_EFFECT_VALUE packed = intValue(int32_t(0x11223344), 15);
    S_EFFECT_VALUE extra = intValue(513, 16);
    handleColourValueMessage(body.element(), red);
    // Red is byte 2 and 1.0 fills it to 255; the packed 0x11223344 lands with its lowest byte
    // first, so byte 3 is alpha.
    EXPECT_EQ(colour[2], 255);
    handleColourValueMessage(body.element(), alpha);
    EXPECT_EQ(colour[3], 77);
    EXPECT_EQ(body.instance[48 + 3], before[48 + 3]);
    handleColourValueMessage(body.element(), packed);
    EXPECT_EQ(colour[0], 0x44);
    EXPECT_EQ(colour[3], 0x11);
    handleColourValueMessage(body.element(), extra);
    uint16_t word;
    std::memcpy(&word, elementParameters(body.element()) + kParameterExtraState, 2);
    // 513 is 0x0201 and needs both bytes, so storing only the low one would show as 1.
    EXPECT_EQ(word, 513);
    // Compares the whole record once all four messages have been handled, so a write to a live
    // instance by any of them is caught.
    EXPECT_EQ(std::memcmp(body.instance, before, sizeof before), 0);
}

TEST(EffectConversions, CommonMessagesSwitchUpdatesStoreBoundsDataAndSetCollisionWords) {
    ConversionHeap heap;
    ColourBody body(&heap);
    uint8_t* e = body.element();
    uint64_t on = 1, off = 0;
    handleCommonElementMessage(e, 0x9300, &on);
    EXPECT_NE(elementFlags(e) & kElementFlagUpdated, 0u);
    handleCommonElementMessage(e, 0x9300, &off);
    EXPECT_EQ(elementFlags(e) & kElementFlagUpdated, 0u);
    S_EFFECT_VALUE record = intValue(0, 0);
    int handler = 0;
    // Only the address of this integer matters: it is a pointer value that is easy to recognise
    // when read back.
    record.payload = uint64_t(uintptr_t(&handler));
    // These messages take one more step than the on and off switch: the argument points to a word,
    // and that word holds the record's address.
    uint64_t address = uint64_t(uintptr_t(&record));
    handleCommonElementMessage(e, 0x930A, &address);
    EXPECT_EQ(loadPointer(e + kElementCollisionHandler), &handler);
    record.selector = 2;
    handleCommonElementMessage(e, 0x930A, &address);
    EXPECT_EQ(loadPointer(e + kElementCollisionUserB), &handler);
    record.selector = 7; // no such selector
    handleCommonElementMessage(e, 0x930A, &address);
    // The unknown selector must not end up in the one user field that has not been written so far.
    EXPECT_EQ(loadPointer(e + kElementCollisionUserA), nullptr);
    record.selector = 0x55;
    handleCommonElementMessage(e, 0x9308, &address);
    // The first 8 bytes of the record go into the bounds table, while its payload is stored
    // separately as the bounds data pointer.
    EXPECT_EQ(std::memcmp(e + kElementBoundsTable, &record, 8), 0);
    EXPECT_EQ(loadPointer(e + kElementBoundsData), &handler);
    uint64_t none = 0;
    handleCommonElementMessage(e, 0x9309, &none); // a null record does nothing
    EXPECT_EQ(loadPointer(e + kElementSecondData), nullptr);
    // Operation 1 resets: the pool's records all free again.
    handleCommonElementMessage(e, 0x9301, &none);
    // The constructor took an instance, so the count was above zero before the reset.
    EXPECT_EQ(countLiveInstances(e), 0);
    EXPECT_NE(elementFlags(e) & kElementFlagReset, 0u);
}

} // namespace
