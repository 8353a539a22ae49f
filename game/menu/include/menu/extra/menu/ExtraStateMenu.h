// The first two screens of the extras: the top menu (the gallery hub and the movie gallery) and
// the gallery hub (the five wallpaper categories). Every page takes input each frame, also when it
// is not in front; a page's menu that is not in front is held back by the menu's freeze after a
// decision, and the state that comes to the front again enables it.
#pragma once

#include <cstdint>

#include "menu/extra/core/ExtraStateBase.h"

class ExtraStateMenu final : public ExtraStateBase {
public:
    // "STR_EXTRA_DEFINE_002" and "_003": the gallery hub, the movie gallery.
    static constexpr int32_t kEntryTexts[2] = {0x200003, 0x200004};
    enum Entry : int32_t { kEntryGalleries = 0, kEntryMovies = 1 };

    // Fills the top page with the two entries and opens it.
    explicit ExtraStateMenu(ExtraCore* core);

    bool update(float dt) override;

    bool isActive() const { return m_active; }

private:
    // A state was pushed from here: the menu is armed again when it comes back to the front.
    bool m_returned = false;
    bool m_active = true;
};

class ExtraStateCorvane final : public ExtraStateBase {
public:
    // "STR_EXTRA_DEFINE_006" to "_010": categories 0 to 4.
    static constexpr int32_t kCategoryTexts[5] = {0x200007, 0x200008, 0x200009, 0x20000A, 0x20000B};
    static constexpr float kPictureFadeSeconds = 0.2f;
    static constexpr int32_t kPortraitSlot = 3;

    // Fills the category page, opens it and enables its decide button.
    explicit ExtraStateCorvane(ExtraCore* core);

    bool update(float dt) override;

    bool isActive() const { return m_active; }

private:
    bool m_active = true;
};
