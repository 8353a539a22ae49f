// Texture sources and text elements of layouts.
#include "screenlayout/TextureSources.h"

namespace vxgl::scl {

CSpriteSheetSubTexture::CSpriteSheetSubTexture(float left, float top, float right, float bottom, bool mappedAtDraw,
                                               CTextureObject* sheet)
    : m_left(left), m_top(top), m_right(right), m_bottom(bottom), m_mappedAtDraw(mappedAtDraw ? 1 : 0), m_sheet(sheet) {
    if (m_sheet != nullptr)
        m_sheet->addRef();
}

CSpriteSheetSubTexture::~CSpriteSheetSubTexture() {
    if (m_sheet != nullptr)
        m_sheet->release();
}

void CSpriteSheetSubTexture::mapToSheet(float* u, float* v) const {
    *u = m_left + (m_right - m_left) * *u;
    *v = m_top + (m_bottom - m_top) * *v;
}

void CSpriteSheetSubTexture::mapFromSheet(float* u, float* v) const {
    const float width = m_right - m_left;
    const float height = m_bottom - m_top;
    *u = width != 0.0f ? (*u - m_left) / width : 0.0f;
    *v = height != 0.0f ? (*v - m_top) / height : 0.0f;
}

namespace prvt {

namespace {

void addTextureSourceRef(int32_t kind, void* source) {
    if (source != nullptr && (kind == kTexElemObject || kind == kTexElemSubTexture))
        static_cast<CResource*>(source)->addRef();
}

void dropTextureSourceRef(int32_t kind, void* source) {
    if (source != nullptr && (kind == kTexElemObject || kind == kTexElemSubTexture))
        static_cast<CResource*>(source)->release();
}

} // namespace

void S_LAYOUT_TEXELEM::release() {
    dropTextureSourceRef(kind, source);
    *this = S_LAYOUT_TEXELEM{};
}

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

S_TEXTURE_SOURCE S_TEXTURE_SOURCE::fromHandle(S_TEXTURE_HANDLE* handle) {
    S_TEXTURE_SOURCE source;
    source.resource = handle;
    source.isHandle = handle != nullptr ? 1 : 0;
    return source;
}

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
    dropTextureSourceRef(kind(), resource);
    *this = S_TEXTURE_SOURCE{};
}

} // namespace prvt
} // namespace vxgl::scl
