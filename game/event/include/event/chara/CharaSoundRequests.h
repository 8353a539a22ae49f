// The sound requests a character's sound plays become: a plain effect request or one placed at
// the character, each with the command's float parameter as the player's start delay.
#pragma once

#include "data/sound/SeRequest.h"
#include "event/chara/Chara.h"

SeRequest makeCharaSeRequest(const Chara::SoundPlay& play);
Se3dRequest makeCharaPlacedSeRequest(const Chara::SoundPlay& play);
