// Texture sets and contexts: construction over the factory's blocks and release of the GPU
// objects their records name.
#include "vxgl/dx11/TextureSet.h"

#include "vxgl/dx11/TextureFactory.h"

namespace vxgl {

// Manages the counted GPU pointers in texture records and the two objects that own or view those
// records. A master resets its records on construction and releases their GPU objects on
// destruction. A context keeps a reference on its master, so the record pointers that bindToMaster
// copies into its entries stay valid for the context's whole life. The attribute lookups walk a
// packed list that a record points to and take no ownership of it.
void releaseTextureData(S_TEXTURE_DATA& record) {
    platform::gpu::Object* objects[] = {record.unorderedView, record.reinterpretView, record.srgbView,
                                        record.linearView, record.resource};
    for (platform::gpu::Object* object : objects)
        if (object != nullptr)
            object->Release();
    record.resource = nullptr;
    record.linearView = nullptr;
    record.srgbView = nullptr;
    record.reinterpretView = nullptr;
    record.unorderedView = nullptr;
    record.reinterpretFormat = kNoFormatCode;
}

// Copies the five object pointers; the destination's other fields keep their values. New
// references are taken before old ones are dropped, so an object named by both records, or a
// record assigned to itself, can't reach a zero count in between. The result tells whether the
// source has a resource.
bool assignTextureData(S_TEXTURE_DATA& destination, const S_TEXTURE_DATA& source, bool addReferences,
                       bool releaseDestination) {
    platform::gpu::Object* const objects[] = {source.resource, source.linearView, source.srgbView,
                                              source.reinterpretView, source.unorderedView};
    if (addReferences)
        for (platform::gpu::Object* object : objects)
            if (object != nullptr)
                object->AddRef();
    if (releaseDestination) {
        platform::gpu::Object* const own[] = {destination.unorderedView, destination.reinterpretView,
                                              destination.srgbView, destination.linearView,
                                              destination.resource};
        for (platform::gpu::Object* object : own)
            if (object != nullptr)
                object->Release();
    }
    destination.resource = source.resource;
    destination.linearView = source.linearView;
    destination.srgbView = source.srgbView;
    destination.reinterpretView = source.reinterpretView;
    destination.unorderedView = source.unorderedView;
    return source.resource != nullptr;
}

// Each attribute starts with four bytes: a 16-bit id with the low byte first, the payload length
// in 4-byte units, and a flag that is non-zero on the last one. A length byte of 2 means 8 payload
// bytes, so the next attribute begins 12 bytes further on.
bool findTextureAttribute(const S_TEXTURE_DATA& record, uint16_t id, const void** data, uint32_t* size) {
    const auto* head = static_cast<const uint8_t*>(record.attributes);
    if (head == nullptr)
        return false;
    for (;;) {
        const uint16_t recordId = uint16_t(head[0] | head[1] << 8);
        if (recordId == id) {
            if (data != nullptr)
                *data = head + 4;
            if (size != nullptr)
                *size = uint32_t(head[2]) * 4;
            return true;
        }
        if (head[3] != 0)
            return false;
        head += (uint32_t(head[2]) + 1) * 4;
    }
}

const void* findTextureAttributeData(const S_TEXTURE_DATA& record, uint16_t id) {
    const void* data = nullptr;
    return findTextureAttribute(record, id, &data, nullptr) ? data : nullptr;
}

CDX11TexContextMaster::CDX11TexContextMaster(CDX11TextureFactory* factory, int32_t count, uint64_t trailingBytes)
    : m_factory(factory), m_count(count), m_trailingBytes(trailingBytes) {
    // The records must start with null pointers, because the destructor releases whatever non-null
    // pointer it finds.
    for (int32_t i = 0; i < count; ++i) {
        getRecord(i) = S_TEXTURE_DATA{};
        getRecord(i).reinterpretFormat = kNoFormatCode;
    }
}

CDX11TexContextMaster::~CDX11TexContextMaster() {
    for (int32_t i = 0; i < m_count; ++i)
        releaseTextureData(getRecord(i));
}

void CDX11TexContextMaster::destroySelf() { m_factory->destroyTexContextMaster(this); }

CDX11TexContext::CDX11TexContext(CDX11TextureFactory* factory, CDX11TexContextMaster* master, int32_t count)
    : m_factory(factory), m_master(master), m_count(count) {
    if (m_master != nullptr)
        m_master->addRef();
    for (int32_t i = 0; i < count; ++i)
        getEntries()[i] = nullptr;
}

CDX11TexContext::~CDX11TexContext() {
    if (m_master != nullptr)
        m_master->release();
}

void CDX11TexContext::destroySelf() { m_factory->destroyTexContext(this); }

void CDX11TexContext::bindToMaster() {
    if (m_master == nullptr)
        return;
    // The smaller count limits the loop: with 4 entries and 2 records, entries 2 and 3 keep the
    // null set by the constructor.
    for (int32_t i = 0; i < m_count && i < m_master->getCount(); ++i)
        getEntries()[i] = &m_master->getRecord(i);
}

void CDX11TexContext::switchEntryShaderView(int32_t index, uint32_t variant) {
    if (S_TEXTURE_DATA* entry = getEntry(index); entry != nullptr && m_factory != nullptr)
        m_factory->switchShaderView(*entry, variant);
}

} // namespace vxgl
