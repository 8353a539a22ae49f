// The music list's status source that BgmListMgr.cpp keeps (none: the music player's). Private to
// the free-space screens: the list asks it, and the tests' control (tests/support/freespace) sets
// it.
#pragma once

#include "freespace/music/BgmListMgr.h"

namespace bgmlistrecords {

extern BgmListMgr::StatusSource g_statusSource;

} // namespace bgmlistrecords
