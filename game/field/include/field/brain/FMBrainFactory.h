// Builds the brain of a kind for a field character: the character's brain change calls it with the
// kind and the old brain's sub-state. Each brain kind adds its case here.
#pragma once

#include <cstdint>

class FMBrainBase;
class FMICharacter;

// BRAIN_MODE_USER: the player brain, with the Awakened movement when the owner's form on this map
// is the other-world one; BRAIN_MODE_EVENT: the event brain. The NPC and enemy kinds get the event
// brain (which only runs the movers events and scripts start) until their own brains exist. Null
// for any other kind or when the heap cannot give the brain.
FMBrainBase* makeFieldBrain(int32_t kind, FMICharacter& owner, int32_t subState);
