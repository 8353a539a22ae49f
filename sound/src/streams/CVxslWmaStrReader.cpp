// xWMA stream reader: the RIFF chunk walk, the format and table checks, seeking by the table and
// one packet a buffer.
#include "vxsl/streams/CVxslWmaStrReader.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioFormat.h"
#include "vxsl/voices/CVxslStreamVoiceOutput.h"

using namespace platform;

namespace {

// The size of a WAVEFORMATEXTENSIBLE, into which open reads the format chunk; a longer chunk would
// overrun it.
constexpr uint32_t kWmaFmtMax = 40;
constexpr uint32_t kWmaMinRate = 1000;
constexpr uint32_t kWmaMaxRate = 200000;
constexpr uint32_t kWmaMaxChannels = 6;

uint32_t wmaWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool isWmaTag(uint16_t tag) { return tag == WAVE_FORMAT_WMAUDIO2 || tag == WAVE_FORMAT_WMAUDIO3; }

} // namespace

// The table pointer may lead into the file's memory or the work buffer, so it is dropped along
// with the source. While it is null, seekFrame, submitNext and submitWhole refuse to run.
void CVxslWmaStrReader::close() {
    CVxslStrReaderBase::close();
    m_table = nullptr;
    m_packetCount = 0;
    m_nextPacket = 0;
    m_tableInWorkMemory = false;
}

HRESULT CVxslWmaStrReader::open(CVxslStrFile* file, uint64_t offset) {
    close();
    if (file == nullptr || !file->isOpen())
        return E_FAIL;
    adopt(file);
    uint8_t head[12];
    if (file->read(head, sizeof head, offset) != 0)
        return E_FAIL;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "XWMA", 4) != 0)
        return VXSL_E_DATATYPE_MISMATCH;
    const uint64_t end = uint64_t(wmaWord(head + 4)) + 8;

    bool haveFmt = false, haveTable = false, haveData = false;
    WAVEFORMATEXTENSIBLE format{};
    uint64_t tableAt = 0, dataAt = 0;
    uint32_t tableSize = 0, dataSize = 0;
    for (uint64_t at = 12; at < end;) {
        uint8_t chunk[8];
        if (file->read(chunk, sizeof chunk, offset + at) != 0)
            return E_FAIL;
        const uint32_t size = wmaWord(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (haveFmt || size > kWmaFmtMax)
                return E_FAIL;
            if (file->read(&format, size, offset + at + 8) != 0)
                return E_FAIL;
            haveFmt = true;
        } else if (std::memcmp(chunk, "dpds", 4) == 0) {
            // The dpds chunk is an array of 32-bit entries, one for each packet, so its size must
            // be a multiple of 4 and hold at least one entry.
            if (haveTable || size < 4 || size % 4 != 0)
                return E_FAIL;
            tableAt = at + 8;
            tableSize = size;
            haveTable = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataAt = at + 8;
            dataSize = size;
            haveData = true;
            break;
        }
        at += 8 + uint64_t(size) + (size & 1u);
    }
    if (!haveFmt || !haveTable || !haveData)
        return E_FAIL;
    // The table is read from where the chunk says it is: it must lie inside the file.
    if (offset + tableAt + tableSize > file->getSize())
        return E_FAIL;

    const WAVEFORMATEX& f = format.Format;
    if (f.nChannels < 1 || f.nChannels > kWmaMaxChannels)
        return VXSL_E_UNEXPECTED;
    // An extensible format carries its tag in the low 16 bits of the subformat's first field, so
    // both kinds of header can go through the same tag check.
    const uint16_t tag = f.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? uint16_t(format.SubFormat.data1 & 0xFFFF)
                                                                : f.wFormatTag;
    if (!isWmaTag(tag))
        return VXSL_E_UNEXPECTED;
    if (f.nSamplesPerSec < kWmaMinRate || f.nSamplesPerSec > kWmaMaxRate)
        return VXSL_E_UNEXPECTED;
    const uint32_t packetCount = tableSize / 4;
    // Each table entry stands for one packet of nBlockAlign bytes, so the two chunks must agree:
    // 100 entries with packets of 4096 bytes need exactly 409600 bytes of data. submitNext relies
    // on this when it turns a packet number into a data offset.
    if (f.nBlockAlign == 0 || uint64_t(f.nBlockAlign) * packetCount != dataSize)
        return VXSL_E_UNEXPECTED;
    m_format = format;
    // Table entries count decoded bytes, and dividing them by this gives frames. The nBlockAlign
    // checked above is the size of a compressed packet instead.
    const uint32_t frameBytes = getBlockAlign();
    if (frameBytes == 0)
        return VXSL_E_UNEXPECTED;

    const uint32_t* table = nullptr;
    // A memory file's table is used where it lies. Any other file's table is copied to the front
    // of the work buffer, which therefore has to be set before open and stay in place as long as
    // the reader is used.
    if (file->isMemory()) {
        table = reinterpret_cast<const uint32_t*>(file->getPointer(offset + tableAt));
        if (table == nullptr)
            return E_FAIL;
    } else if (m_workBuffer != nullptr && m_workSize != 0) {
        // Equal sizes are refused too, because the ring has to fit behind the table.
        if (tableSize >= m_workSize)
            return E_FAIL;
        if (file->read(m_workBuffer, tableSize, offset + tableAt) != 0)
            return E_FAIL;
        table = reinterpret_cast<const uint32_t*>(m_workBuffer);
        m_tableInWorkMemory = true;
    }
    uint32_t totalBytes = 0;
    if (table != nullptr) {
        // Cumulative sizes never decrease; a table that does would send seeks and play lengths
        // backwards.
        uint32_t previous = 0;
        for (uint32_t i = 0; i < packetCount; ++i) {
            uint32_t entry;
            // Copied out because nothing guarantees that the table starts on a 4-byte boundary,
            // and a direct 32-bit read could be misaligned.
            std::memcpy(&entry, table + i, sizeof entry);
            if (entry < previous)
                return VXSL_E_UNEXPECTED;
            previous = entry;
        }
        std::memcpy(&totalBytes, table + packetCount - 1, sizeof totalBytes);
    } else {
        // Without a work buffer the last entry alone is read, which is enough for the length and
        // the duration. m_table stays null, so such a reader opens but its prepare fails in
        // seekFrame.
        uint8_t last[4];
        if (file->read(last, sizeof last, offset + tableAt + tableSize - 4) != 0)
            return E_FAIL;
        totalBytes = wmaWord(last);
    }
    if (totalBytes == 0)
        return VXSL_E_UNEXPECTED;
    m_table = table;
    m_packetCount = packetCount;
    m_nextPacket = 0;
    m_totalFrames = totalBytes / frameBytes;
    m_loopStart = 0;
    m_loopLength = 0;
    m_dataSize = dataSize;
    m_dataPos = 0;
    m_dataOffset = offset + dataAt;
    m_duration = float(m_totalFrames) / float(f.nSamplesPerSec);
    return S_OK;
}

HRESULT CVxslWmaStrReader::seekFrame(uint32_t frame, uint32_t* reached) {
    if (m_file == nullptr || m_table == nullptr || frame >= m_totalFrames)
        return E_FAIL;
    const uint64_t target = uint64_t(frame) * getBlockAlign();
    for (uint32_t i = 0; i < m_packetCount; ++i) {
        uint32_t entry;
        std::memcpy(&entry, m_table + i, sizeof entry);
        // The first entry above the target belongs to the packet that holds the frame. With 4-byte
        // frames and entries 8192 and 16384, frame 2100 lies at byte 8400, in packet 1. Frame 2048
        // lies at exactly 8192 and is in packet 1 as well, since packet 0 ends just before it.
        if (entry > target) {
            m_nextPacket = i;
            m_dataPos = i * uint32_t(getPacketBytes());
            *reached = frame;  // the packet's frames before it are skipped by the play region
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CVxslWmaStrReader::prepare(uint32_t startFrame, uint32_t) {
    if (m_file == nullptr)
        return E_FAIL;
    stopReading();
    m_requestedStart = startFrame;
    uint32_t reached = 0;
    const HRESULT sought = seekFrame(startFrame, &reached);
    if (FAILED(sought))
        return sought;
    m_actualStart = reached;
    // Set to the requested frame, not to the packet's start; submitNext turns the difference into
    // frames to skip.
    m_position = reached;
    resetRing();
    m_ring = nullptr;
    if (isMemorySource())
        return S_OK;
    const uint32_t tableBytes = m_tableInWorkMemory ? m_packetCount * 4u : 0u;
    if (m_workBuffer == nullptr || tableBytes >= m_workSize)
        return E_FAIL;
    const uint32_t packet = getPacketBytes();
    // Rounded down so that the ring holds whole packets. With 65536 bytes of work memory, a
    // 400-byte table and packets of 4096 bytes it gets 15 packets, 61440 bytes.
    uint32_t ringSize = (m_workSize - tableBytes) / packet * packet;
    if (ringSize < kMinRingPackets * packet)
        return E_FAIL;
    const uint32_t remaining = m_dataSize - m_dataPos;
    // When the rest of the data fits, the ring shrinks to just that size and the whole mode is
    // chosen; otherwise the data is streamed through it.
    if (ringSize < remaining) {
        m_ringMode = kStreaming;
    } else {
        ringSize = remaining;
        m_ringMode = kWhole;
    }
    m_ring = m_workBuffer + tableBytes;
    m_ringSize = ringSize;
    return startReaderThread();
}

int64_t CVxslWmaStrReader::produce(uint8_t* destination, uint32_t maxBytes, bool) {
    return readRawData(destination, maxBytes);
}

// Queues one packet a call. The result 1 means that there is nothing to queue now, either because
// the ring lacks a full packet or because every packet has gone out. The packet number and the
// position move on only once the data is in hand, so a call that got 1 can simply be repeated.
HRESULT CVxslWmaStrReader::submitNext(CVxslStreamVoiceOutput* voice, uint8_t* destination, uint32_t capacity,
                                      S_STREAM_BUFFER_DESC* desc, int32_t*) {
    if (destination == nullptr || desc == nullptr)
        return E_INVALIDARG;
    const uint32_t packet = getPacketBytes();
    const uint32_t frameBytes = getBlockAlign();
    if (m_file == nullptr || m_table == nullptr || frameBytes == 0 || capacity < packet)
        return E_FAIL;
    const uint32_t i = m_nextPacket;
    if (i >= m_packetCount)
        return 1;  // every packet went out
    uint32_t packetEnd, packetStart = 0;
    std::memcpy(&packetEnd, m_table + i, sizeof packetEnd);
    if (i > 0)
        std::memcpy(&packetStart, m_table + i - 1, sizeof packetStart);
    const uint32_t frames = (packetEnd - packetStart) / frameBytes;
    const uint32_t endFrame = packetEnd / frameBytes;
    const uint32_t startFrame = packetStart / frameBytes;
    // Frames are skipped only in the first packet after a seek. Prepared at frame 2100 with a
    // packet that starts at 2048, the skip is 52; from then on m_position equals the next packet's
    // start and the skip is 0.
    const uint32_t skip = m_position > startFrame ? m_position - startFrame : 0;
    const bool last = endFrame >= m_totalFrames;

    const uint8_t* data = destination;
    if (m_ring != nullptr) {
        EnterCriticalSection(&m_lock);
        if (getRingAvailable() < packet) {
            // A file that ends before its table said it would leaves nothing more to wait for.
            const bool dataEnded = m_state.load() == kEnded;
            LeaveCriticalSection(&m_lock);
            return dataEnded ? E_FAIL : 1;
        }
        takeFromRing(destination, packet);
        // The fill is judged inside the lock, but the reader is woken after the lock is released,
        // so that it does not wake just to wait for it.
        const bool low = m_ringFill.load() < m_ringSize / 2;
        LeaveCriticalSection(&m_lock);
        if (low)
            wake();
    } else {
        const uint64_t at = m_dataOffset + uint64_t(i) * packet;
        data = m_file->getPointer(at);
        if (data == nullptr || at + packet > m_file->getSize())
            return E_FAIL;
    }
    m_nextPacket = i + 1;
    m_position = last ? m_totalFrames : endFrame;

    XAUDIO2_BUFFER region{};
    region.PlayBegin = std::min(skip, frames);
    int64_t playLength = int64_t(frames) - int64_t(region.PlayBegin);
    if (last)
        playLength += int64_t(m_totalFrames) - int64_t(endFrame);
    region.PlayLength = uint32_t(std::max<int64_t>(playLength, 0));
    desc->loopsPassed = 0;
    // The one-packet table is the descriptor's own packet size, which lives as long as the buffer.
    desc->packetBytes = packetEnd - packetStart;
    const XAUDIO2_BUFFER_WMA wma{&desc->packetBytes, 1};
    return submitBuffer(voice, data, packet, last, &region, desc, last ? VXSL_BUFFER_LAST : 0, region.PlayLength,
                        m_position, &wma, packetEnd - packetStart);
}

HRESULT CVxslWmaStrReader::submitWhole(CVxslStreamVoiceOutput* voice, S_STREAM_BUFFER_DESC* desc) {
    if (!isMemorySource() || desc == nullptr)
        return 1;
    if (m_table == nullptr)
        return E_FAIL;
    const uint8_t* data = m_file->getPointer(m_dataOffset);
    if (data == nullptr || m_dataOffset + m_dataSize > m_file->getSize())
        return E_FAIL;
    XAUDIO2_BUFFER region{};
    region.PlayBegin = m_actualStart;
    region.PlayLength = m_totalFrames - m_actualStart;
    m_position = m_totalFrames;
    // Marks every packet as sent, so a later submitNext reports nothing left instead of queueing
    // the data again.
    m_nextPacket = m_packetCount;
    desc->loopsPassed = 0;
    const XAUDIO2_BUFFER_WMA wma{m_table, m_packetCount};
    return submitBuffer(voice, data, m_dataSize, true, &region, desc, VXSL_BUFFER_LAST, m_totalFrames - m_actualStart,
                        m_totalFrames, &wma);
}
