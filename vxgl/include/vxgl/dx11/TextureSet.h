// Texture sets and texture contexts. A texture set (CDX11TexContextMaster) owns a run of texture
// records, the GPU objects they name and whatever the texture file loader placed behind them
// (attribute lists, the offset table of a two-pass load); a texture context (CDX11TexContext) is a
// view of textures: pointers to records, normally its set's records in order. Both live in one
// block from the factory's allocator and are freed through it when their last reference goes.
#pragma once

#include "vxgl/dx11/TextureData.h"
#include "vxgl/system/Resource.h"

#include <cstdint>

namespace vxgl {

class CDX11TextureFactory;

// Kinds in bits 7-9 of a record's description.
enum TextureKind : uint32_t {
    TEXTURE_KIND_2D = 0,
    TEXTURE_KIND_CUBE = 1,
    TEXTURE_KIND_VOLUME = 2,
    TEXTURE_KIND_2D_ARRAY = 3,
    TEXTURE_KIND_CUBE_ARRAY = 4,
};

inline uint16_t packTextureDescription(uint32_t code, uint32_t kind, uint32_t mips, bool srgb) {
    return uint16_t((code & 0x7F) | (kind & 7) << 7 | (mips & 0x1F) << 10 | (srgb ? kTextureSrgbSelected : 0));
}
inline uint32_t getTextureKind(const S_TEXTURE_DATA& record) { return (record.description >> 7) & 7; }
inline uint32_t getTextureMipCount(const S_TEXTURE_DATA& record) { return (record.description >> 10) & 0x1F; }

// Releases the record's five GPU objects and resets the reinterpreting format; the attribute
// list stays.
void releaseTextureData(S_TEXTURE_DATA& record);
// Gives destination the source's five GPU objects: with addReferences one more reference on each
// of the source's, with releaseDestination the destination's own released first. The other fields
// stay. True when the source has a resource.
bool assignTextureData(S_TEXTURE_DATA& destination, const S_TEXTURE_DATA& source, bool addReferences,
                       bool releaseDestination);
// The whole record, no reference taken or dropped.
inline void copyTextureData(S_TEXTURE_DATA& destination, const S_TEXTURE_DATA& source) {
    destination = source;
}

// Attribute lists: records of {uint16 id, uint8 length in words, uint8 last flag, data}. The first
// record of the id: its data address (head + 4) and size in bytes; false without a list or match.
bool findTextureAttribute(const S_TEXTURE_DATA& record, uint16_t id, const void** data, uint32_t* size);
const void* findTextureAttributeData(const S_TEXTURE_DATA& record, uint16_t id);

class CDX11TexContextMaster final : public CResource {
public:
    CDX11TexContextMaster(CDX11TextureFactory* factory, int32_t count, uint64_t trailingBytes);
    ~CDX11TexContextMaster() override;
    void destroySelf() override;

    int32_t getCount() const { return m_count; }
    S_TEXTURE_DATA* getRecords() { return reinterpret_cast<S_TEXTURE_DATA*>(this + 1); }
    S_TEXTURE_DATA& getRecord(int32_t index) { return getRecords()[index]; }
    // The loader's storage just behind the last record, and its size.
    uint8_t* getTrailingData() { return reinterpret_cast<uint8_t*>(getRecords() + m_count); }
    uint64_t getTrailingSize() const { return m_trailingBytes; }
    uint8_t* getRecordAddress(int32_t index, uint64_t offset) {
        return reinterpret_cast<uint8_t*>(&getRecord(index)) + offset;
    }

    // The factory's list of sets, newest first.
    CDX11TexContextMaster* m_next = nullptr;
    // Textures of the file the set was loaded from (a header pass may read fewer).
    int32_t m_loadedCount = 0;

private:
    CDX11TextureFactory* m_factory;
    int32_t m_count;
    uint64_t m_trailingBytes;
};

class CDX11TexContext final : public CResource {
public:
    // Entries start null; bindToMaster points them at the master's records. The context holds one
    // reference on the master (when given).
    CDX11TexContext(CDX11TextureFactory* factory, CDX11TexContextMaster* master, int32_t count);
    ~CDX11TexContext() override;
    void destroySelf() override;

    CDX11TexContextMaster* getMaster() const { return m_master; }
    int32_t getCount() const { return m_count; }
    S_TEXTURE_DATA** getEntries() { return reinterpret_cast<S_TEXTURE_DATA**>(this + 1); }
    S_TEXTURE_DATA* getEntry(int32_t index) { return index >= 0 && index < m_count ? getEntries()[index] : nullptr; }
    // Points entry i at master record i (as far as both reach).
    void bindToMaster();
    // Selects the linear (0) or sRGB (1) view of entry index (nothing outside the entries).
    void switchEntryShaderView(int32_t index, uint32_t variant);

private:
    CDX11TextureFactory* m_factory;
    CDX11TexContextMaster* m_master;
    int32_t m_count;
};

} // namespace vxgl
