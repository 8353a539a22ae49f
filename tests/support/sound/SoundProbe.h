// What the sound library's tests read of its private state and the game never asks: the command
// block a stream channel has staged for the next device step.
#pragma once

#include "platform/threads/Threads.h"
#include "vxsl/streams/CVxslStreamChannel.h"

struct SoundProbe {
    // A copy taken under the channel's lock, as the device step takes it.
    static S_STREAM_COMMAND stagedCommand(CVxslStreamChannel& channel) {
        platform::EnterCriticalSection(&channel.m_lock);
        const S_STREAM_COMMAND staged = channel.m_staged;
        platform::LeaveCriticalSection(&channel.m_lock);
        return staged;
    }
};
