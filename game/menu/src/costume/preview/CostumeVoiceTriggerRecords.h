// The costume preview's voice port that CostumeVoiceTrigger.cpp keeps (the sound library's by
// default). Private to the menus: the preview's voice lines go through it, and the tests' control
// (tests/support/menu) puts its own in its place.
#pragma once

#include "menu/costume/preview/CostumeVoiceTrigger.h"

namespace costumevoicerecords {

extern const CostumeVoiceTrigger::VoicePort* g_port;
extern const CostumeVoiceTrigger::VoicePort* const g_defaultPort;

} // namespace costumevoicerecords
