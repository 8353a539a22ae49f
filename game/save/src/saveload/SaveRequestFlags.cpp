// The completion flags' single instance.
#include "save/saveload/SaveRequestFlags.h"

namespace {
// One process-wide set of flags through which file reads, writes and screen requests report that
// they ended.
SaveRequestFlags g_flags;
}

SaveRequestFlags& saveRequestFlags() { return g_flags; }

void setSaveReady(bool ready) { g_flags.ready = ready ? 1 : 0; }

bool isSaveReady() { return g_flags.ready != 0; }

bool hasSaveFileRecorded() { return g_flags.anySaveFile != 0; }
