// Swing-bone data ("SWGQ" files, the ".swg" sections of model sets): the file's bytes and its
// accepted header. The header's words name the first record's offset (bytes 4-7) and the record
// count (bytes 8-9); the resource hands the 72-byte records to the engine's swing set builder.
#pragma once

#include <cstdint>

#include "ambrix/resource/AXAllocatedResource.h"
#include "vxgl/file/Stream.h"
#include "vxgl/model/SwingStd.h"

namespace ambrix {

// Clears a model object's skin-string (hair and cloth chain) state; installed by the event
// characters' code, which owns that state.
using SkinStringReset = void (*)(vxgl::CModelObject* modelObject);
void setSkinStringReset(SkinStringReset reset);

class AXResourceSwg final : public AXAllocatedResource, public vxgl::ISwingRecordReader {
public:
    static constexpr char kMagic[4] = {'S', 'W', 'G', 'Q'};
    static constexpr uint32_t kHeaderBytes = 12;
    static constexpr uint32_t kVersionBytes = 6;
    static constexpr uint32_t kDataStart = 72;
    // Sections of this size or less yield no resource.
    static constexpr uint32_t kMinimumSize = 20;
    static constexpr uint32_t kFirstRecordOffset = 4;
    static constexpr uint32_t kRecordCountOffset = 8;

    ~AXResourceSwg() override;

    const uint8_t* getData() const { return m_data; }
    uint32_t getDataLength() const { return m_length; }
    bool isLoaded() const { return m_loaded != 0; }
    const char* getHeader() const { return m_header; }
    const char* getVersion() const { return m_version; }
    uint32_t getDataStart() const { return m_dataStart; }
    // Where the swing controller reads next (0 until it starts).
    uint32_t getReadPosition() const { return m_position; }

    // The records the header counts, as far as they start inside the data (a record cut by the
    // data's end reads as zeros past it); 0 when the data is not loaded.
    uint32_t getRecordCount() const override;
    bool readRecord(uint32_t index, vxgl::S_SWING_RECORD* out) const override;

    // Resets the model object's skin strings, then builds a zeroed swing set (User heap) with one
    // swing per record for the model object, through this resource's allocator. Null when the
    // data is not loaded or memory runs out. The caller frees it with destroyController.
    vxgl::SwingSet* createController(vxgl::CModelObject* modelObject) const;
    static void destroyController(vxgl::SwingSet* controller);

private:
    friend AXResourceSwg* createResourceSwg(vxgl::IInputStream* stream, uint64_t size,
                                            vxgl::IMemoryAllocator* allocator);

    uint8_t* m_data = nullptr;
    uint32_t m_length = 0;
    uint32_t m_position = 0;
    vxgl::IMemoryAllocator* m_bufferAllocator = nullptr;
    char m_header[kHeaderBytes] = {};
    char m_version[kVersionBytes + 1] = {};
    uint32_t m_dataStart = 0;
    uint32_t m_loaded = 0;
};

// Reads size bytes of swing data. Null for sizes of 20 bytes or less; a short read or a header
// without the magic leaves the resource unloaded.
AXResourceSwg* createResourceSwg(vxgl::IInputStream* stream, uint64_t size, vxgl::IMemoryAllocator* allocator);

} // namespace ambrix
