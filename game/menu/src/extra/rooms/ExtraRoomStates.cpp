// The rooms' creators for the extras' state table.
#include "menu/extra/rooms/ExtraRoomStates.h"

#include "core/gamemode/GameObjectHeap.h"
#include "menu/extra/core/ExtraStateCreators.h"
#include "menu/extra/rooms/ExtraStateMusic.h"
#include "menu/extra/rooms/ExtraStateVoice.h"

namespace {

// Builds the music and voice room states through createGameObject and enters their creators in the
// extras' state table. The second argument a creator receives is ignored.
ExtraStateBase* createExtraMusicRoom(ExtraCore& core, int32_t) { return createGameObject<ExtraStateMusic>(&core); }

ExtraStateBase* createExtraVoiceRoom(ExtraCore& core, int32_t) { return createGameObject<ExtraStateVoice>(&core); }

} // namespace

// Passing false writes null into both slots, so the table stops pointing at these functions.
void installExtraRoomStates(bool install) {
    setExtraStateCreator(EXTRA_STATE_MUSIC, install ? &createExtraMusicRoom : nullptr);
    setExtraStateCreator(EXTRA_STATE_VOICE, install ? &createExtraVoiceRoom : nullptr);
}
