// The sound library's call reporting: calls go to the installed sink, if any.
#include "vxsl/calls/SoundCallLog.h"

#include <atomic>

namespace vxsl {

namespace {

std::atomic<ISoundCallSink*> g_sink{nullptr};

} // namespace

void setSoundCallSink(ISoundCallSink* sink) { g_sink.store(sink, std::memory_order_release); }

void recordSoundCall(const char* function, const void* object, const SoundCallArgs& args, int32_t result) {
    if (ISoundCallSink* sink = g_sink.load(std::memory_order_acquire))
        sink->record(function, object, args, result);
}

} // namespace vxsl
