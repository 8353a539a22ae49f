// The phone intro's control that only tests call: a loader thread source put in place of the
// engine's (null: the engine's again).
#include "FreeSpaceIntroRecords.h"

namespace freespace {

using namespace introrecords;

void FreeSpaceIntro::setThreadSource(ThreadSource source) { g_threadSource = source; }

} // namespace freespace
