// A bounded view of another stream: reads go through to the inner stream but never past the end
// of the view. The loader uses one per channel to hold the stream a creation function reads, and
// the container readers hand each section reader a view of exactly its section's bytes.
#pragma once

#include <cstdint>

#include "vxgl/file/Stream.h"

namespace ambrix {

class AXResourceInputStream : public vxgl::IInputStream {
public:
    // A view of [position, end) over inner.
    void setView(vxgl::IInputStream* inner, uint64_t position, uint64_t end);
    vxgl::IInputStream* getInner() const { return m_inner; }
    void setInner(vxgl::IInputStream* inner) { m_inner = inner; }
    uint64_t getPosition() const { return m_position; }
    uint64_t getEnd() const { return m_end; }
    uint64_t remaining() const { return m_end > m_position ? m_end - m_position : 0; }

    // Closes the inner stream and forgets it.
    void close() override;
    // Skips at most the bytes left in the view.
    uint64_t skip(uint64_t count) override;
    int32_t readByte(uint8_t* byte) override;
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override;

private:
    uint64_t m_position = 0;
    uint64_t m_end = 0;
    vxgl::IInputStream* m_inner = nullptr;
};

} // namespace ambrix
