// Texture stage properties and stage records of panes.
#include "screenlayout/TextureStage.h"

#include <new>

#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"

namespace vxgl::scl {

// Stage properties report each change of their texture handle through a plain function pointer,
// and stage records are built in place with such a property inside them. A setter ends in notify,
// which adjusts the owner pointer and calls the handler; the first function here has the handler's
// shape and forwards the event to a pane. A record remembers the allocator its memory came from,
// so what allocateTextureStage returns must go back through releaseTextureStage.
void paneTextureStageChanged(void* receiver, const char* propertyName, const S_TEXTURE_STAGE_EVENT& event) {
    static_cast<CPaneBase*>(receiver)->onTextureStageChanged(propertyName, event.stage, event.part, event.oldValue,
                                                             event.newValue);
}

void CTextureStageMinConfigProperty::getStageSettings(S_TEXTURE_ENTRY* out) const {
    if (out == nullptr)
        return;
    out->texture = nullptr;
    out->settings = S_TEXTURE_STAGE_SETTINGS{};
    out->settings.colourBlendMode = colourBlendMode;
    out->settings.alphaBlendMode = alphaBlendMode;
}

CTextureStageProperty::~CTextureStageProperty() {
    m_elements.release();
    m_texture = nullptr;
}

prvt::S_LAYOUT_TEXELEM* CTextureStageProperty::getElement(uint32_t index) const {
    return index < m_elements.getCount() ? m_elements[index] : nullptr;
}

void CTextureStageProperty::notify(const char* name, const void* oldValue, const void* newValue) {
    if (owner == nullptr || handler == nullptr)
        return;
    // The adjustment counts bytes, hence the cast. The handler gets a bare void pointer and casts
    // it back, so the address must already be exactly that of the type it expects.
    void* receiver = reinterpret_cast<uint8_t*>(owner) + ownerAdjustment;
    const S_TEXTURE_STAGE_EVENT event{uint32_t(stage), part, oldValue, newValue};
    handler(receiver, name, event);
}

void CTextureStageProperty::setTextureHandle(prvt::S_LAYOUT_TEXELEM* element) {
    prvt::S_LAYOUT_TEXELEM* old = m_texture;
    m_texture = element;
    notify("TextureHandle", &old, &m_texture);
}

void CTextureStageProperty::setTextureHandleByID(int32_t index) {
    // Going through uint16_t keeps a stored index of 0xFFFF at 65535, so it cannot be mistaken for
    // the -1 that stands for no texture.
    const int32_t oldIndex = m_texture != nullptr ? int32_t(uint16_t(m_texture->index)) : -1;
    m_texture = nullptr;
    notify("TextureHandleByID", &oldIndex, &index);
}

void CTextureStageProperty::addElement(prvt::S_LAYOUT_TEXELEM* element) { m_elements.add(element); }

void CTextureStageProperty::setAllocator(prvt::CMemoryAllocatorRes* resource) { m_elements.setAllocator(resource); }

void CTextureStageMinConfigProperty::applyPattern(double value) {
    // Values from -1 to the count truncate to an index in the list; NaN fails both tests.
    if (!(value > -1.0) || !(value < double(getElementCount())))
        return;
    // With three elements, 2.9 picks element 2, -0.5 picks element 0, and 3.0 has already been
    // refused.
    setTextureHandle(getElement(uint32_t(static_cast<int64_t>(value))));
}

S_TEXTURE_STAGE* constructTextureStage(void* memory, IMemoryAllocator* recordAllocator,
                                       prvt::CMemoryAllocatorRes* resource) {
    if (memory == nullptr)
        return nullptr;
    auto* record = new (memory) S_TEXTURE_STAGE();
    setDefaultCornerUVs(&record->corners[0], &record->corners[1], &record->corners[2], &record->corners[3]);
    // The property lives in the record's own storage, so it is ended by an explicit destructor
    // call and never freed by itself.
    record->property = new (record->propertyStorage) CTextureStageProperty();
    record->property->setAllocator(resource);
    record->recordAllocator = recordAllocator;
    return record;
}

S_TEXTURE_STAGE* allocateTextureStage(CPaneBase* pane, prvt::CMemoryAllocatorRes* resource) {
    prvt::CMemoryAllocatorRes* layoutRes =
        pane != nullptr && pane->getLayout() != nullptr ? pane->getLayout()->getAllocatorRes() : nullptr;
    prvt::CMemoryAllocatorRes* chosen = pickAllocatorResForSize(resource, layoutRes, sizeof(S_TEXTURE_STAGE));
    if (chosen == nullptr)
        chosen = pickAllocatorResForSize(prvt::sclGetGlobalAllocatorRes(), nullptr, sizeof(S_TEXTURE_STAGE));
    if (chosen == nullptr || chosen->getAllocator() == nullptr)
        return nullptr;
    IMemoryAllocator* allocator = chosen->getAllocator();
    void* memory = allocator->allocateAligned(sizeof(S_TEXTURE_STAGE), 16, prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    return constructTextureStage(memory, allocator, resource);
}

void releaseTextureStage(S_TEXTURE_STAGE* record) {
    if (record == nullptr)
        return;
    if (record->property != nullptr)
        record->property->~CTextureStageProperty();
    record->property = nullptr;
    // The allocator is copied out first because the record may not be read once its destructor has
    // run. When it is null, the memory stays with whoever supplied it to constructTextureStage.
    IMemoryAllocator* allocator = record->recordAllocator;
    record->~S_TEXTURE_STAGE();
    if (allocator != nullptr)
        allocator->free(record);
}

} // namespace vxgl::scl
