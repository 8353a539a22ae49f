// The kind elements' parameter conversions and the messages every kind shares: the public
// parameter record against the compact render state (with the 21-step ramp of a 0-to-2
// multiplier), the 4-bit draw mode against its public number, rescaling live instances when the
// element's base colour changes, the common messages, the category-147 colour messages and the
// routing of a container's messages to the elements it owns.
#pragma once

#include <cstdint>

namespace vxgl {

// The render state in a parameter block (16 bytes at block offset 32).
struct S_EFFECT_RENDER_STATE {
    int16_t primitiveClass;
    uint8_t renderFlags;
    uint8_t reserved3[5];
    uint16_t recordMode;
    uint16_t shadingType;
    uint16_t extraState;
    uint8_t ramp;
    uint8_t texturePage;
};
static_assert(sizeof(S_EFFECT_RENDER_STATE) == 16);

// Words 0 to 5 of the parameter record of operations 16 and 17.
struct S_EFFECT_PARAMETER_WORDS {
    uint32_t rampRaw;
    float multiplier;
    int32_t recordMode;
    int32_t shadingType;
    uint32_t texturePage;
    int32_t extraState;
};

inline constexpr int kRampSteps = 21;
extern const uint8_t kEffectRampTable[kRampSteps];
bool isRampShadingType(uint32_t shadingType);

void renderStateFromParameters(S_EFFECT_RENDER_STATE* state, const S_EFFECT_PARAMETER_WORDS& record);
void parametersFromRenderState(S_EFFECT_PARAMETER_WORDS* record, const S_EFFECT_RENDER_STATE& state);

// Public mode numbers 0 to 7 against the low 4 element flag bits.
uint32_t drawModeFromNumber(uint32_t number);
uint32_t numberFromDrawMode(uint32_t flags);

enum class ColourChannel { Red, Green, Blue, Alpha };
// The channel's byte in a colour word (memory order blue, green, red, alpha).
int colourByteIndex(ColourChannel channel);

// Every live instance's colour byte of the channel follows the base colour from old to new
// (products above 255 are held at 255), and so do its float copies of the channel.
void rescaleColourChannel(uint8_t* element, ColourChannel channel, uint8_t oldValue, uint8_t newValue);
// Adds delta to the extra state word (instance offset 44) of every live instance.
void shiftExtraState(uint8_t* element, int32_t delta);

// Operations 0 (instances updated or not), 1 (reset), 6 (the value message), 8 and 9 (bounds
// routine data from a value record) and 10 (collision handler and users by the record's
// selector). value points at the message's 64-bit value: for 8, 9 and 10 that value is the
// address of a value record (nothing for a null one).
void handleCommonElementMessage(uint8_t* element, uint32_t code, void* value);
// Category-147 value messages of the kinds with a parameter colour word: channels 11 to 14 and
// the packed colour 15 into the parameter colour, 16 the extra state; instances are not touched.
void handleColourValueMessage(uint8_t* element, struct S_EFFECT_VALUE& value);
// Container routing: category 146 to the container's spawners, 147 and 149 to its children, 148
// to its fourth-list elements; element index 255 reaches every one in order, another index only
// that one when it is below the container's count.
void routeContainerMessage(uint8_t* container, uint32_t code, void* value);

} // namespace vxgl
