// The process-wide sound-effect player slot.
#include "ambrix/SoundUtil.h"

namespace {

// Routes sound requests through a replaceable player; setting null brings back this default, so
// getSePlayer never answers null, while playSoundRequest answers -1 for a null player.
SePlayer g_silentPlayer;
SePlayer* g_player = &g_silentPlayer;

} // namespace

namespace SoundUtil {

SePlayer* getSePlayer() { return g_player; }
void setSePlayer(SePlayer* player) { g_player = player != nullptr ? player : &g_silentPlayer; }

} // namespace SoundUtil

int32_t playSoundRequest(SePlayer* player, const SoundRequest& request) {
    return player != nullptr ? player->play(request) : -1;
}
