// The gimmicks' control that only tests call: player queries put in place of the player's own
// (null: the player's own again).
#include "FMGimmickPlayerRecords.h"

using namespace gimmickplayerrecords;

namespace FMGimmickPlayer {

void setQueries(const FMGimmickPlayerQueries* queries) {
    g_playerQueries = queries != nullptr ? queries : g_defaultQueries;
}

} // namespace FMGimmickPlayer
