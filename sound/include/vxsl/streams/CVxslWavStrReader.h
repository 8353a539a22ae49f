// The WAV stream reader: uncompressed RIFF WAVE data (integer PCM or float) with an optional
// forward loop from a "smpl" chunk placed before the data. The data chunk's bytes pass through
// the ring unchanged; a memory file without a loop goes to the voice as one buffer.
#pragma once

#include "vxsl/streams/CVxslStrReaderBase.h"

class CVxslWavStrReader final : public CVxslStrReaderBase {
public:
    CVxslWavStrReader(void* workMemory, uint32_t workSize) : CVxslStrReaderBase(workMemory, workSize) {}
    ~CVxslWavStrReader() override { close(); }

    platform::HRESULT open(CVxslStrFile* file, uint64_t offset) override;
    platform::HRESULT prepare(uint32_t startFrame, uint32_t loopStart) override;
    platform::HRESULT submitWhole(CVxslStreamVoiceOutput* voice, S_STREAM_BUFFER_DESC* desc) override;

protected:
    int64_t produce(uint8_t* destination, uint32_t maxBytes, bool filling) override;
    platform::HRESULT seekFrame(uint32_t frame, uint32_t* reached) override;
};
