// Parameter conversions, colour rescaling and the messages every kind element shares.
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EffectConversions.h"

#include <cstring>

#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/EffectValue.h"
#include "vxgl/effect/ParticleElements.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl {

// Converts effect parameters to and from render state, changes colour and extra state on an
// element's live instances, and handles messages that element kinds share. A message code has its
// number in the low byte; routeContainerMessage also takes a category and an index from it and
// passes the message on to spawners, child elements or field sets. Elements, parameters and
// instances are raw byte blocks, so fields are reached by offset. The ramp table turns a
// multiplier into a byte and the reverse conversion searches it, so its entries have to stay
// distinct.
const uint8_t kEffectRampTable[kRampSteps] = {0,   12,  25,  38,  51,  64,  76,  89,  102, 115, 128,
                                              140, 153, 166, 179, 192, 204, 217, 230, 243, 255};

namespace {

constexpr int16_t kLowByteShadingClass = 6;
constexpr int32_t kInstanceExtraStateWord = 44;

bool shadingInRange(uint32_t v, uint32_t low, uint32_t high) { return v >= low && v <= high; }

} // namespace

// The listed values are compared with the whole type, the ranges with its low byte alone. So 402
// counts, as its low byte is 146, while 279 does not, although its low byte is 23.
bool isRampShadingType(uint32_t type) {
    switch (type) {
    case 23:
    case 24:
    case 25:
    case 48:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 58:
    case 59:
    case 60:
        return true;
    default:
        break;
    }
    const uint32_t low = type & 0xFF;
    return shadingInRange(low, 146, 149) || shadingInRange(low, 154, 157) || shadingInRange(low, 161, 163) || low == 166 || low == 167;
}

void renderStateFromParameters(S_EFFECT_RENDER_STATE* state, const S_EFFECT_PARAMETER_WORDS& record) {
    if (isRampShadingType(uint32_t(record.shadingType))) {
        // The table is indexed in tenths: 1.0 gives step 10 and 128, while 1.25 is cut from 12.5
        // to step 12 and gives 153. Steps past either end are clamped, so the index stays inside
        // the table.
        const int32_t step = truncToInt32(record.multiplier * 10.0f);
        state->ramp = step >= kRampSteps - 1 ? 255 : step < 1 ? kEffectRampTable[0] : kEffectRampTable[step];
    } else {
        // Wraps modulo 256, and parametersFromRenderState takes the 16 off the same way: 250
        // becomes 10 and comes back as 250.
        state->ramp = uint8_t(record.rampRaw + 16);
    }
    state->recordMode = uint16_t(record.recordMode);
    state->extraState = uint16_t(record.extraState);
    state->texturePage = uint8_t(record.texturePage);
    // This class keeps the high byte of the state's present shading type, so the state must hold
    // its class and type before the call: 0x0312 with a record type of 0x45 becomes 0x0345.
    if (state->primitiveClass == kLowByteShadingClass)
        state->shadingType = uint16_t((state->shadingType & 0xFF00) | (uint32_t(record.shadingType) & 0xFF));
    else
        state->shadingType = uint16_t(record.shadingType);
}

void parametersFromRenderState(S_EFFECT_PARAMETER_WORDS* record, const S_EFFECT_RENDER_STATE& state) {
    if (isRampShadingType(state.shadingType)) {
        record->rampRaw = 0;
        record->multiplier = 1.0f;
        for (int i = 0; i < kRampSteps; ++i) {
            // Needs an exact match; a ramp byte that is not in the table leaves the multiplier at
            // 1.0.
            if (kEffectRampTable[i] == state.ramp) {
                record->multiplier = float(i) / 10.0f;
                break;
            }
        }
    } else {
        record->multiplier = 1.0f;
        record->rampRaw = uint8_t(state.ramp - 16);
    }
    record->recordMode = state.recordMode;
    record->shadingType = state.primitiveClass == kLowByteShadingClass ? state.shadingType & 0xFF
                                                                                : state.shadingType;
    record->extraState = state.extraState;
    record->texturePage = state.texturePage;
}

uint32_t drawModeFromNumber(uint32_t number) {
    static constexpr uint8_t kFlags[8] = {0, 2, 1, 5, 9, 3, 7, 11};
    return number < 8 ? kFlags[number] : 0;
}

// Undoes drawModeFromNumber for the eight values in its table. For 11, flag 1 is set, blend 8
// gives base 4 and flag 2 adds 3, which makes 7. With flag 1 clear, only flag 2 counts.
uint32_t numberFromDrawMode(uint32_t flags) {
    if ((flags & 1) == 0)
        return (flags >> 1) & 1;
    const uint32_t blend = flags & 12;
    const uint32_t base = blend == 4 ? 3 : blend == 8 ? 4 : 2;
    return base + ((flags & 2) != 0 ? 3 : 0);
}

// Colours lie in memory as blue, green, red, alpha. The numeric value of the channel serves to
// pick attributes, not bytes.
int colourByteIndex(ColourChannel channel) {
    switch (channel) {
    case ColourChannel::Blue:
        return 0;
    case ColourChannel::Green:
        return 1;
    case ColourChannel::Red:
        return 2;
    case ColourChannel::Alpha:
    default:
        return 3;
    }
}

void rescaleColourChannel(uint8_t* element, ColourChannel channel, uint8_t oldValue, uint8_t newValue) {
    const int32_t index = int32_t(channel);
    const int32_t first = attributeOffset(element, kAttributeRed + index);
    const int32_t second = first >= 0 ? attributeOffset(element, 51 + index) : -1;
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(elementKind(element));
    const float ratio = oldValue != 0 ? float(newValue) / float(oldValue) : 0.0f;
    const float mirror = channelToMirror(newValue);
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK*) {
        if (uint8_t* colour = row.getParameterColour(element, instance)) {
            uint8_t& c = colour[colourByteIndex(channel)];
            if (oldValue != 0) {
                // Multiplying before dividing keeps the precision. Going from 100 to 200, a byte
                // of 50 becomes 100, while 150 would reach 300 and stops at 255. An old value of 0
                // has no ratio, so the new value is stored outright. The float attributes below
                // are not clamped.
                const uint32_t scaled = uint32_t(c) * newValue / oldValue;
                c = uint8_t(scaled > 255 ? 255 : scaled);
            } else {
                c = newValue;
            }
        }
        for (int32_t at : {first, second}) {
            if (at < 0)
                continue;
            float value;
            std::memcpy(&value, instance + at, 4);
            value = oldValue != 0 ? value * ratio : mirror;
            std::memcpy(instance + at, &value, 4);
        }
    });
}

void shiftExtraState(uint8_t* element, int32_t delta) {
    // The word takes bytes 44 and 45, so instance records shorter than 46 bytes are left alone.
    // The sum wraps at 16 bits: 0 with a delta of -1 becomes 65535.
    if (instanceRecordSize(element) < kInstanceExtraStateWord + 2)
        return;
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK*) {
        uint16_t word;
        std::memcpy(&word, instance + kInstanceExtraStateWord, 2);
        word = uint16_t(word + delta);
        std::memcpy(instance + kInstanceExtraStateWord, &word, 2);
    });
}

void handleCommonElementMessage(uint8_t* element, uint32_t code, void* value) {
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(elementKind(element));
    const auto* word = static_cast<const uint8_t*>(value);
    // For messages 8, 9 and 10 the value points at the address of a record, not at the record
    // itself. It is read only in those cases, since message 0 passes a 32-bit word and message 1
    // doesn't look at value.
    auto record = [&]() -> S_EFFECT_VALUE* {
        uint64_t address = 0;
        std::memcpy(&address, word, 8);
        return reinterpret_cast<S_EFFECT_VALUE*>(uintptr_t(address));
    };
    switch (code & 0xFF) {
    case 0: {
        const uint32_t flags = elementFlags(element);
        setElementFlags(element, effectwords::load32(word) != 0 ? flags | kElementFlagUpdated : flags & ~kElementFlagUpdated);
        break;
    }
    case 1:
        resetElement(element);
        break;
    case 6:
        if (isContainerKind(elementKind(element)))
            handleContainerValueMessage(element, word);
        else
            handleValueMessage(element, word);
        break;
    case 8:
    case 9:
        if (S_EFFECT_VALUE* r = record()) {
            const uint32_t at = (code & 0xFF) == 8 ? kElementBoundsTable : kElementSecondTable;
            std::memcpy(element + at, r, 8);
            std::memcpy(element + at + 8, &r->payload, 8);
            if ((code & 0xFF) == 8)
                row.refreshBoundsRoutine(element);
        }
        break;
    case 10:
        if (S_EFFECT_VALUE* r = record()) {
            void* pointer = reinterpret_cast<void*>(uintptr_t(r->payload));
            if (r->selector == 0)
                row.setCollisionHandler(element, pointer);
            else if (r->selector == 1)
                row.setCollisionUserA(element, pointer);
            else if (r->selector == 2)
                row.setCollisionUserB(element, pointer);
        }
        break;
    default:
        break;
    }
}

void handleColourValueMessage(uint8_t* element, S_EFFECT_VALUE& value) {
    uint8_t* parameters = elementParameters(element);
    // Passing the parameters in place of an instance yields the colour in the element's own
    // settings. Live instances are not visited here; rescaleColourChannel does that.
    uint8_t* colour = effectElementOps(elementKind(element)).getParameterColour(element, parameters);
    switch (value.selector) {
    case 11:
    case 12:
    case 13:
    case 14: {
        static constexpr ColourChannel kChannels[4] = {ColourChannel::Red, ColourChannel::Green, ColourChannel::Blue,
                                                       ColourChannel::Alpha};
        if (colour != nullptr)
            readColourByte(value, &colour[colourByteIndex(kChannels[value.selector - 11])]);
        break;
    }
    case 15:
        if (colour != nullptr) {
            const uint32_t packed = readUint32(value, nullptr);
            std::memcpy(colour, &packed, 4);
        }
        break;
    case 16: {
        const uint16_t extra = readUint16(value, nullptr);
        std::memcpy(parameters + kParameterExtraState, &extra, 2);
        break;
    }
    default:
        break;
    }
}

void routeContainerMessage(uint8_t* container, uint32_t code, void* value) {
    // For example, 0xFF009206 splits into index 255, category 146 and message 6. Bits 16 to 23
    // play no part in the routing.
    const uint32_t category = (code >> 8) & 0xFF;
    const uint32_t index = code >> 24;
    uint32_t countAt, tableAt;
    switch (category) {
    case 146:
        countAt = kContainerSpawnerCount;
        tableAt = kContainerSpawnerTable;
        break;
    case 147:
    case 149:
        countAt = kContainerChildCount;
        tableAt = kContainerChildTable;
        break;
    case 148:
        countAt = kContainerFourthCount;
        tableAt = kContainerFourthTable;
        break;
    default:
        return;
    }
    const uint32_t count = uint32_t(effectwords::load32(container + countAt));
    uint8_t* table = resolveLink(container, tableAt);
    if (table == nullptr)
        return;
    auto deliver = [&](uint32_t i) {
        // Each entry is an offset from its own address, not from the start of the table: a 100 in
        // entry 2 leads to table + 108.
        uint8_t* element = table + 4 * i + effectwords::load32(table + 4 * i);
        if (category == 146)
            handleSpawnerMessage(element, code, value);
        else if (category == 148)
            particleListOps().handleFieldSetMessage(element, code & 0xFF, static_cast<uint64_t*>(value));
        else
            effectElementOps(elementKind(element)).handleMessage(element, code, value);
    };
    // 255 means every entry, so an element at position 255 can't be addressed alone. Any other
    // index at or past the count is dropped.
    if (index == 255) {
        for (uint32_t i = 0; i < count; ++i)
            deliver(i);
    } else if (index < count) {
        deliver(index);
    }
}

} // namespace vxgl
