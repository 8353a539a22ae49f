// The music list's control that only tests call: a status source put in place of the music
// player's (null: the player's again).
#include "BgmListMgrRecords.h"

using namespace bgmlistrecords;

void BgmListMgr::setStatusSource(StatusSource source) { g_statusSource = source; }
