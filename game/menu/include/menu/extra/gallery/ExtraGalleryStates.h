// The two galleries of the extras mode, both on the entry list page: the wallpaper gallery of one
// category, which shows the chosen picture full screen and lets the user hide the pages to see
// all of it, and the movie gallery, which plays the chosen movie as a movie mode on layer 0 and
// waits for it. Locked entries show the placeholder name and cannot be decided.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/extra/catalogue/ExtraCatalog.h"
#include "menu/extra/core/ExtraStateBase.h"
#include "menu/extra/gallery/ExtraGalleryPages.h"

namespace extra_gallery {

// Installs the creators of the wallpaper gallery (argument: category), the movie gallery and the
// model viewer.
void installStates();

} // namespace extra_gallery

class ExtraStateWall final : public ExtraStateBase {
public:
    static constexpr float kCrossFadeSeconds = 0.4f;
    static constexpr size_t kReservedEntries = 128;

    // The list is built by onPushed.
    ExtraStateWall(ExtraCore* core, int32_t category);
    ~ExtraStateWall() override;

    bool update(float dt) override;
    // Lists the category, fills and opens the list page; no entry is chosen yet.
    void onPushed() override;
    // Closes the list page and gives the category page its decide button back.
    void onClose() override;

    const std::vector<ExtraEntry>& getEntries() const { return m_entries; }
    int32_t getCategory() const { return m_category; }
    bool isActive() const { return m_active; }

private:
    std::vector<ExtraEntry> m_entries;
    bool m_active = true;
    int32_t m_category;
};

class ExtraStateMovie final : public ExtraStateBase {
public:
    static constexpr float kBgmFadeSeconds = 0.5f;

    // Lists the movies (all of them unlocked while the system data's "FLAG" byte is set), fills
    // and opens the list page and fades out music that plays.
    explicit ExtraStateMovie(ExtraCore* core);
    ~ExtraStateMovie() override;

    bool update(float dt) override;
    void onClose() override;

    const std::vector<ExtraEntry>& getEntries() const { return m_entries; }
    bool isActive() const { return m_active; }
    // A movie was asked for and the list waits for it to end.
    bool isPlaying() const { return m_playing; }

private:
    std::vector<ExtraEntry> m_entries;
    bool m_active = true;
    bool m_playing = false;
};
