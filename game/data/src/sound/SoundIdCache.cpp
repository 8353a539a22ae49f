// The sound tables' id cache in its state before start.
#include "data/sound/SoundIdCache.h"

namespace {
SoundIdCache g_cache;
} // namespace

SoundIdCache& soundIdCache() { return g_cache; }
