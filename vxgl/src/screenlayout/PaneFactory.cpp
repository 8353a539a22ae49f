// Pane creation from layout object memory.
#include "screenlayout/PaneFactory.h"

#include <cstring>
#include <new>

#include "screenlayout/BasicPanes.h"
#include "screenlayout/LayoutSystemLink.h"
#include "screenlayout/TextBoxPane.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace vxgl::scl {

namespace {

constexpr uint64_t roundUpPaneBlockBytes(uint64_t value) { return (value + 15u) & ~uint64_t(15); }

template <typename P>
CPaneBase* buildLayoutPane(const S_PANE_CREATION_CONTEXT& context, const char* name, bool growable) {
    const uint64_t nameBytes = std::strlen(name) + 1;
    const uint64_t objectBytes = roundUpPaneBlockBytes(sizeof(P));
    const uint64_t matrixBytes = sizeof(Matrix4);
    prvt::S_OBJECT_MEMORY_OWNER owner;
    auto* block = static_cast<uint8_t*>(
        context.objectMemory->allocateAligned(objectBytes + 2 * matrixBytes + nameBytes, 16, &owner));
    if (block == nullptr)
        return nullptr;
    auto* world = reinterpret_cast<Matrix4*>(block + objectBytes);
    auto* local = reinterpret_cast<Matrix4*>(block + objectBytes + matrixBytes);
    char* storedName = reinterpret_cast<char*>(block + objectBytes + 2 * matrixBytes);
    std::memcpy(storedName, name, nameBytes);
    return new (block) P(owner, storedName, world, local, growable, nullptr);
}

} // namespace

CPaneBase* createPane(const S_PANE_CREATION_CONTEXT& context, uint8_t kind, const char* name, int16_t width,
                      int16_t height, bool growable) {
    if (context.objectMemory == nullptr || name == nullptr)
        return nullptr;
    CPaneBase* pane = nullptr;
    switch (kind) {
    case CPaneBase::KIND_NULL:
        pane = buildLayoutPane<CNullPane>(context, name, growable);
        break;
    case CPaneBase::KIND_PICTURE:
        pane = buildLayoutPane<CPicturePane>(context, name, growable);
        break;
    case CPaneBase::KIND_TEXT_BOX:
        pane = buildLayoutPane<CTextBoxPane>(context, name, growable);
        break;
    case CPaneBase::KIND_WINDOW:
        pane = buildLayoutPane<CWindowPane>(context, name, growable);
        break;
    default:
        return nullptr;
    }
    if (pane == nullptr)
        return nullptr;
    pane->setSize(width, height);
    if (kind == CPaneBase::KIND_TEXT_BOX) {
        CDX11GraphicsDevice* device = context.device != nullptr ? context.device : getLayoutSystemLink().device;
        CDX11Texture* targets[3] = {};
        if (device != nullptr && width > 0 && height > 0)
            for (CDX11Texture*& target : targets)
                target = device->createRenderTarget(uint32_t(width), uint32_t(height), 1, 1, 0, 0);
        static_cast<CTextBoxPane*>(pane)->adoptRenderTargets(targets[0], targets[1], targets[2]);
    }
    if (context.layoutMode == 1)
        pane->setFlag(CPaneBase::kFlagLayoutMode, true);
    pane->addRef();
    return pane;
}

} // namespace vxgl::scl
