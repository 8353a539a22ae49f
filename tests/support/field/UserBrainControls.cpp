// The player brain's control that only tests call: a stick reader put in place of the pad's (null:
// the pad's again).
#include "FMBrainUserRecords.h"

using namespace userbrainrecords;

void FMBrainUser::setStickReader(StickReader reader) { g_stickReader = reader != nullptr ? reader : g_defaultStickReader; }
