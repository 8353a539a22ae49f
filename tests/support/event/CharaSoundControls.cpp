// The characters' sound control that only tests call: a sink put in place of the sound requests
// (null: the sound requests again).
#include "CharaSoundRecords.h"

using namespace charasoundrecords;

void Chara::setSoundSink(SoundSink sink) {
    g_charaSoundSink = sink != nullptr ? sink : g_defaultSoundSink;
}
