// The game's sound utilities in one include: music by BGM id, sound effects by id, voices by voice
// id, the sound start-up, the placement math, and the framework's effect player they play through.
#pragma once

#include "ambrix/sound/SoundUtil.h"
#include "data/sound/BgmRequest.h"
#include "data/sound/SeRequest.h"
#include "data/sound/SoundPlacement.h"
#include "data/sound/VoiceRequest.h"
