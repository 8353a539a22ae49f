// The sound front end's readers that only tests call: the in-memory stream player and the
// listener as last set.
#include "SoundFrontEndRecords.h"

namespace ambrix {

vxgl::CSoundInMemoryStreamPlayer* getInMemoryStreamPlayer() {
    return soundrecords::g_sound.inMemoryPlayer;
}
const SoundListener& getSoundListener() {
    return soundrecords::g_sound.listener;
}

} // namespace ambrix
