// The characters' sound sink that CharaMotion.cpp keeps: where a motion's sounds go (the sound
// requests by default). Private to the event library: the motions play through it, and the tests'
// control (tests/support/event) puts a capture in its place.
#pragma once

#include "event/chara/Chara.h"

namespace charasoundrecords {

extern Chara::SoundSink g_charaSoundSink;
extern const Chara::SoundSink g_defaultSoundSink;

} // namespace charasoundrecords
