// The xWMA stream reader: WMA packets in a RIFF "XWMA" file, which the audio engine decodes itself.
// The reader never decodes: it hands the voice one packet at a time with that packet's decoded
// size, and seeks with the "dpds" table of cumulative decoded bytes at the end of each packet.
// xWMA streams never loop. The table lies in the memory file itself or, for a disk file, at the
// front of the work memory with the ring after it.
#pragma once

#include "vxsl/streams/CVxslStrReaderBase.h"

class CVxslWmaStrReader final : public CVxslStrReaderBase {
public:
    // Packets the ring must hold at the least.
    static constexpr uint32_t kMinRingPackets = 16;

    CVxslWmaStrReader(void* workMemory, uint32_t workSize) : CVxslStrReaderBase(workMemory, workSize) {}
    ~CVxslWmaStrReader() override { close(); }

    platform::HRESULT open(CVxslStrFile* file, uint64_t offset) override;
    void close() override;
    platform::HRESULT prepare(uint32_t startFrame, uint32_t loopStart) override;
    platform::HRESULT submitNext(CVxslStreamVoiceOutput* voice, uint8_t* destination, uint32_t capacity,
                                 S_STREAM_BUFFER_DESC* desc, int32_t* loopCount) override;
    platform::HRESULT submitWhole(CVxslStreamVoiceOutput* voice, S_STREAM_BUFFER_DESC* desc) override;

    uint32_t getPacketCount() const { return m_packetCount; }
    uint32_t getNextPacket() const { return m_nextPacket; }
    uint32_t getPacketBytes() const { return m_format.Format.nBlockAlign; }
    bool hasSeekTable() const { return m_table != nullptr; }

protected:
    int64_t produce(uint8_t* destination, uint32_t maxBytes, bool filling) override;
    platform::HRESULT seekFrame(uint32_t frame, uint32_t* reached) override;
    uint32_t getRingAlign() const override { return getPacketBytes(); }

private:
    const uint32_t* m_table = nullptr;
    uint32_t m_packetCount = 0;
    uint32_t m_nextPacket = 0;
    bool m_tableInWorkMemory = false;
};
