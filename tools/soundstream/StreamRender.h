// Plays a stream file through a stream reader, streaming voice and stream player on a device
// core under manual pacing, for a number of seconds, into the platform's WAV output.
#pragma once

#include <cstdint>
#include <string>

namespace soundstream {

struct RenderResult {
    uint32_t passes = 0;
    float peak = 0.0f;
    uint64_t underruns = 0;
    uint32_t loopsPassed = 0;
    bool stoppedEarly = false; // the stream ended before the time was up
};

// loopCount -1 loops for ever. False with a message when the stream cannot be played or the WAV
// file cannot be written.
bool renderStream(const std::string& streamPath, const std::string& wavPath, float seconds, int32_t loopCount,
                  RenderResult* result, std::string* error);

} // namespace soundstream
