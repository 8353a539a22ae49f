// The talk state's control that only tests call: an on-screen check put in place of the character
// core's test (null: the core's again).
#include "FMStateTalkRecords.h"

using namespace talkrecords;

void FMStateTalk::setOnScreenCheck(OnScreenCheck check) { g_talkOnScreenCheck = check; }
