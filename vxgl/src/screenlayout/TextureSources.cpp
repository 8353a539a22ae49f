// Texture sources and text elements of layouts.
#include "screenlayout/TextureSources.h"

#include <cstring>
#include <new>

#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/dx11/Texture.h"

namespace vxgl::scl {

namespace {

// Listed in the order of the corner indices: top left, top right, bottom left, bottom right. With
// these values mapping to the sheet changes nothing.
constexpr CSpriteSheetSubTexture::S_CORNER kUnitCorners[CSpriteSheetSubTexture::kCornerCount] = {
    {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};

// Mapping back from the sheet divides by the width and the height the corners span.
bool cornersSpanArea(const CSpriteSheetSubTexture::S_CORNER corners[CSpriteSheetSubTexture::kCornerCount]) {
    // Only a zero span is refused. Mirrored corners, such as u running from 0.75 to 0.25, are
    // accepted and map with a negative width.
    return corners[CSpriteSheetSubTexture::kTopRight].u != corners[CSpriteSheetSubTexture::kTopLeft].u &&
           corners[CSpriteSheetSubTexture::kBottomLeft].v != corners[CSpriteSheetSubTexture::kTopLeft].v;
}

} // namespace

// The texture is released only when this object owns it; otherwise its release is up to someone
// else.
CTextureObject::~CTextureObject() {
    if (m_owning && m_handle.texture != nullptr)
        m_handle.texture->release();
}

// Keeps the name pointer without copying. allocate() passes memory directly behind the object, so
// both live and go together.
CSpriteSheetSubTexture::CSpriteSheetSubTexture(IMemoryAllocator* allocator, char* name, uint64_t nameCapacity)
    : m_name(name), m_nameCapacity(nameCapacity), m_allocator(allocator) {
    std::memcpy(m_corners, kUnitCorners, sizeof(m_corners));
}

CSpriteSheetSubTexture::~CSpriteSheetSubTexture() { reset(); }

void CSpriteSheetSubTexture::destroySelf() {
    // Copied out first because members may no longer be read once the destructor has run. Freeing
    // the block also frees the name stored behind the object.
    IMemoryAllocator* allocator = m_allocator;
    this->~CSpriteSheetSubTexture();
    if (allocator != nullptr)
        allocator->free(this);
}

// The extra byte is the terminator: "icon" needs five bytes after the object, and a null name
// still needs one.
uint64_t CSpriteSheetSubTexture::getAllocationSize(const char* name) {
    return sizeof(CSpriteSheetSubTexture) + (name != nullptr ? std::strlen(name) : 0) + 1;
}

CSpriteSheetSubTexture* CSpriteSheetSubTexture::allocate(IMemoryAllocator* allocator, const char* name,
                                                         const S_CORNER corners[kCornerCount], bool noRemap) {
    // Refusing corners without area here lets mapFromSheet divide by their width and height.
    if (allocator == nullptr || corners == nullptr || !cornersSpanArea(corners))
        return nullptr;
    const uint64_t bytes = getAllocationSize(name);
    // The memory comes zeroed, so a null name reads as an empty string without being written.
    auto* block = static_cast<uint8_t*>(allocator->allocateZero(bytes, prvt::layoutAllocTag()));
    if (block == nullptr)
        return nullptr;
    const uint64_t nameBytes = bytes - sizeof(CSpriteSheetSubTexture);
    char* storedName = reinterpret_cast<char*>(block + sizeof(CSpriteSheetSubTexture));
    auto* sub = new (block) CSpriteSheetSubTexture(allocator, storedName, nameBytes);
    // nameBytes includes the terminator, so the copy is complete without a separate write.
    if (name != nullptr)
        std::memcpy(storedName, name, nameBytes);
    std::memcpy(sub->m_corners, corners, sizeof(sub->m_corners));
    sub->m_noRemap = noRemap ? 1 : 0;
    // Taken on behalf of the caller, who gives it back by releasing the object.
    sub->addRef();
    return sub;
}

// Returns null when allocate() refuses. The handle is only borrowed, so it has to outlive its use
// here.
CSpriteSheetSubTexture* CSpriteSheetSubTexture::create(IMemoryAllocator* allocator, const char* name,
                                                       S_TEXTURE_HANDLE* handle, const S_CORNER corners[kCornerCount],
                                                       bool noRemap) {
    CSpriteSheetSubTexture* sub = allocate(allocator, name, corners, noRemap);
    if (sub != nullptr)
        sub->setHandle(handle);
    return sub;
}

// Works like the handle version, except that the new object holds its own reference to the
// resource.
CSpriteSheetSubTexture* CSpriteSheetSubTexture::create(IMemoryAllocator* allocator, const char* name,
                                                       CTextureObject* resource, const S_CORNER corners[kCornerCount],
                                                       bool noRemap) {
    CSpriteSheetSubTexture* sub = allocate(allocator, name, corners, noRemap);
    if (sub != nullptr)
        sub->setResource(resource);
    return sub;
}

// Scales within the rectangle: for corners from 0.25 to 0.75, u = 0.2 becomes 0.25 + 0.2 * 0.5 =
// 0.35. The bottom right corner is not used, so the area is taken as an upright rectangle.
void CSpriteSheetSubTexture::mapToSheet(float* u, float* v) const {
    const S_CORNER& topLeft = m_corners[kTopLeft];
    *u = topLeft.u + *u * (m_corners[kTopRight].u - topLeft.u);
    *v = topLeft.v + *v * (m_corners[kBottomLeft].v - topLeft.v);
}

// The inverse of mapToSheet: with corners from 0.25 to 0.75, 0.35 maps back to 0.2.
void CSpriteSheetSubTexture::mapFromSheet(float* u, float* v) const {
    const S_CORNER& topLeft = m_corners[kTopLeft];
    const float width = m_corners[kTopRight].u - topLeft.u;
    const float height = m_corners[kBottomLeft].v - topLeft.v;
    // Creation keeps both non-zero; a reset object maps the unit square.
    *u = width != 0.0f ? (*u - topLeft.u) / width : 0.0f;
    *v = height != 0.0f ? (*v - topLeft.v) / height : 0.0f;
}

// The room is fixed at creation. With a capacity of 5, "button" is stored as "butt". A null name
// clears the text, and after reset() the call does nothing.
void CSpriteSheetSubTexture::setName(const char* name) {
    if (m_name == nullptr || m_nameCapacity == 0)
        return;
    std::strncpy(m_name, name != nullptr ? name : "", m_nameCapacity - 1);
    // strncpy writes no terminator when the source fills the given count, so it is set here.
    m_name[m_nameCapacity - 1] = '\0';
}

void CSpriteSheetSubTexture::setResource(CTextureObject* resource) {
    // The new reference is taken before the old one is dropped. Setting the same resource again
    // could otherwise destroy it in between.
    if (resource != nullptr)
        resource->addRef();
    if (m_resource != nullptr)
        m_resource->release();
    m_resource = resource;
    m_handle = resource != nullptr ? resource->getHandle() : nullptr;
    m_external = 0;
}

// Drops the reference to any earlier resource. The handle itself is not counted, and m_external
// records that it came from outside.
void CSpriteSheetSubTexture::setHandle(S_TEXTURE_HANDLE* handle) {
    if (m_resource != nullptr)
        m_resource->release();
    m_resource = nullptr;
    m_handle = handle;
    m_external = 1;
}

void CSpriteSheetSubTexture::reset() {
    if (m_allocator != nullptr && m_resource != nullptr)
        m_resource->release();
    m_resource = nullptr;
    std::memcpy(m_corners, kUnitCorners, sizeof(m_corners));
    // Only the pointer is forgotten; the characters belong to the object's block and go when that
    // is freed.
    m_name = nullptr;
    m_nameCapacity = 0;
    m_handle = nullptr;
    m_noRemap = 0;
    m_external = 0;
}

namespace prvt {

namespace {

// Only objects and sub-textures are reference counted. A plain handle passes through untouched,
// here and in the matching drop below.
void addTextureSourceRef(int32_t kind, void* source) {
    if (source != nullptr && (kind == kTexElemObject || kind == kTexElemSubTexture))
        static_cast<CResource*>(source)->addRef();
}

void dropTextureSourceRef(int32_t kind, void* source) {
    if (source != nullptr && (kind == kTexElemObject || kind == kTexElemSubTexture))
        static_cast<CResource*>(source)->release();
}

} // namespace

// The reference must be dropped first, since the assignment wipes the kind and source it is found
// by.
void S_LAYOUT_TEXELEM::release() {
    dropTextureSourceRef(kind, source);
    *this = S_LAYOUT_TEXELEM{};
}

// Objects and sub-textures are asked on each call, so a handle replaced in a sub-texture is picked
// up. For these two kinds the source must not be null.
S_TEXTURE_HANDLE* S_LAYOUT_TEXELEM::handle() const {
    switch (kind) {
    case kTexElemHandle:
        return static_cast<S_TEXTURE_HANDLE*>(source);
    case kTexElemObject:
        return static_cast<CTextureObject*>(source)->getHandle();
    case kTexElemSubTexture:
        return static_cast<CSpriteSheetSubTexture*>(source)->getHandle();
    default:
        return nullptr;
    }
}

// Takes no reference, so the handle must stay valid as long as the source is used. A null handle
// sets no flag, and kind() reports kTexElemNone.
S_TEXTURE_SOURCE S_TEXTURE_SOURCE::fromHandle(S_TEXTURE_HANDLE* handle) {
    S_TEXTURE_SOURCE source;
    source.resource = handle;
    source.isHandle = handle != nullptr ? 1 : 0;
    return source;
}

// The reference added here belongs to the returned source and is given back by clear().
S_TEXTURE_SOURCE S_TEXTURE_SOURCE::fromObject(CTextureObject* texture) {
    S_TEXTURE_SOURCE source;
    source.resource = texture;
    source.isTexture = texture != nullptr ? 1 : 0;
    addTextureSourceRef(kTexElemObject, texture);
    return source;
}

S_TEXTURE_SOURCE S_TEXTURE_SOURCE::fromSubTexture(CSpriteSheetSubTexture* subTexture) {
    S_TEXTURE_SOURCE source;
    source.resource = subTexture;
    source.isSubTexture = subTexture != nullptr ? 1 : 0;
    addTextureSourceRef(kTexElemSubTexture, subTexture);
    return source;
}

// The result has its own reference for counted kinds, separate from the element's, so either can
// be released first.
S_TEXTURE_SOURCE S_TEXTURE_SOURCE::fromElement(const S_LAYOUT_TEXELEM& element) {
    switch (element.kind) {
    case kTexElemHandle:
        return fromHandle(static_cast<S_TEXTURE_HANDLE*>(element.source));
    case kTexElemObject:
        return fromObject(static_cast<CTextureObject*>(element.source));
    case kTexElemSubTexture:
        return fromSubTexture(static_cast<CSpriteSheetSubTexture*>(element.source));
    default:
        return S_TEXTURE_SOURCE{};
    }
}

int32_t S_TEXTURE_SOURCE::kind() const {
    if (resource == nullptr)
        return kTexElemNone;
    if (isTexture != 0)
        return kTexElemObject;
    if (isSubTexture != 0)
        return kTexElemSubTexture;
    if (isHandle != 0)
        return kTexElemHandle;
    return kTexElemNone;
}

void S_TEXTURE_SOURCE::clear() {
    // kind() is worked out from the flags and the pointer, so it has to be read before they are
    // reset.
    dropTextureSourceRef(kind(), resource);
    *this = S_TEXTURE_SOURCE{};
}

} // namespace prvt
} // namespace vxgl::scl
