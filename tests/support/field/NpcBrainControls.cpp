// The NPC brains' control that only tests call: a screen test put in place of the character
// core's (null: the core's again).
#include "FMBrainNpcRecords.h"

using namespace npcbrainrecords;

void FMBrainNpc::setScreenTest(ScreenTest test) { g_npcScreenTest = test != nullptr ? test : g_defaultScreenTest; }
