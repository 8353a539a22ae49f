// The costume preview's control that only tests call: a voice port put in place of the sound
// library's (null: the sound library's again).
#include "CostumeVoiceTriggerRecords.h"

using namespace costumevoicerecords;

void CostumeVoiceTrigger::setVoicePort(const VoicePort* port) { g_port = port != nullptr ? port : g_defaultPort; }
