// Controls of the software stand-in behind the flat calls: what the audio thread would report on
// its own (a stream reaching its end, its position) is set here by tests and tools.
#pragma once

#include <cstdint>

class CVxslStreamChannel;
class CVxslTrackPlayer;

// The channel's stream plays to its end: the channel stops and lets its file go.
void vxslStandInFinishStream(CVxslStreamChannel* channel);
// The channel's stream is `fraction` through a stream of totalFrames frames.
void vxslStandInSetStreamPosition(CVxslStreamChannel* channel, float fraction, uint32_t totalFrames);
// The track's sound plays to its end.
void vxslStandInFinishTrack(CVxslTrackPlayer* player, uint32_t track);
