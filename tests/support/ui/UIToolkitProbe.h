// What the tests read of the UI toolkit's private state and the game never asks: the drawing mode
// of an image's primitive, which lower pages the item panel shows, and how many scenes the
// registry lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/nodes/UIImage.h"
#include "ui/overlays/ItemInfo.h"
#include "ui/scene/UIDataBaseMgr.h"

struct UIToolkitProbe {
    // 0 sprite, 1 wrap, 2 stretch, -1 none.
    static int32_t primitiveMode(const UIImage& image) {
        return image.m_sprite ? 0 : image.m_wrap ? 1 : image.m_stretch ? 2 : -1;
    }
    static bool isPageShown(const ItemInfo& panel, ItemInfo::Page page) {
        return const_cast<ItemInfo&>(panel).lowerPage(page).isVisible();
    }
    static size_t sceneCount(const UIDataBaseMgr& registry) {
        SpinLockGuard guard(&registry.m_lock);
        return registry.m_scenes.size();
    }
};
