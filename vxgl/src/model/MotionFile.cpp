// Motion files of both formats behind one reader.
#include "vxgl/model/MotionFile.h"

#include <algorithm>
#include <cstring>

#include "vxgl/file/Stream.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/model/MotionData2.h"
#include "vxgl/system/Refusal.h"

namespace vxgl {

namespace {

// The stream again from its start: the magic already read, then the rest of the source.
class MagicReplayStream final : public IInputStream {
public:
    // Only the magic is copied; the source is held by reference and must outlive this object.
    MagicReplayStream(const uint8_t magic[4], IInputStream& source) : m_source(source) { std::memcpy(m_magic, magic, 4); }
    int32_t readByte(uint8_t* byte) override {
        if (m_replayed < 4) {
            *byte = m_magic[m_replayed++];
            return 1;
        }
        return m_source.readByte(byte);
    }
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override {
        auto* out = static_cast<uint8_t*>(buffer) + offset;
        // Once the four bytes are used up this is 0, and the whole request goes to the source.
        const uint64_t replay = std::min<uint64_t>(count, 4 - m_replayed);
        std::memcpy(out, m_magic + m_replayed, size_t(replay));
        m_replayed += uint32_t(replay);
        if (replay == count)
            return count;
        // A first read of 8 bytes takes 4 from the magic and 4 from the source, stored behind
        // them. The sum is returned so that a short source still shows as a short read.
        return replay + m_source.read(out, replay, count - replay);
    }

private:
    uint8_t m_magic[4];
    uint32_t m_replayed = 0;
    IInputStream& m_source;
};

} // namespace

// Picking the format consumes the magic, yet both loaders expect to read it themselves, so they
// are given the replaying stream.
CResource* readMotionFile(IInputStream& stream, IMemoryAllocator* allocator) {
    uint8_t magic[4];
    if (stream.read(magic, 0, 4) != 4)
        return refused("file shorter than its magic");
    uint32_t word;
    std::memcpy(&word, magic, 4);
    MagicReplayStream replay(magic, stream);
    if (word == CMotionData::kMagic)
        return CMotionData::createMotionData(replay, allocator);
    if (word == CMotionData2::kMagic)
        return CMotionData2::createMotionData2(replay, allocator);
    return refused("bad magic");
}

} // namespace vxgl
