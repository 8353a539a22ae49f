// The extras phone's art album: 83 pictures (80 shown) in five categories. A menu picks the
// category (the album follows the menu cursor at once), the album shows it as pages of twelve
// thumbnails, four by three, and the viewer shows one picture full screen, stepping through the
// whole category. Nothing here is saved and nothing unlocks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/gamemode/LocalGameMode.h"
#include "core/gamemode/UtilMode.h"
#include "freespace/phone/FreeSpaceApps.h"
#include "freespace/screen/FSPadConStrID.h"

class IpuManager;

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace freespace {

struct GallaryArtEntry {
    int32_t titleTextId;
    int32_t pictureId;
    int32_t category;
    int32_t reserved;
    bool enabled;
};
inline constexpr int32_t kGallaryArtCount = 83;
// The art table, in album order.
const std::array<GallaryArtEntry, kGallaryArtCount>& getGallaryArtTable();
// The category a menu row shows (-1 outside rows 0..4) and the row's page textures.
int32_t getGallaryRowCategory(int32_t row);
std::span<const int32_t> getGallaryRowPageTextures(int32_t row);

struct GallaryAlbumItem {
    int32_t pictureId = -1;
    int32_t titleTextId = -1;
    int32_t ordinal = 0;
};

namespace FreeSpaceGallaryWin {

// Results: -1 none, else the pad's last answer (0 decide, 1 cancel, 2 moved).
class GallaryBase {
public:
    explicit GallaryBase(ambrix::AXLayout* layout) : m_layout(layout) {}
    virtual ~GallaryBase() = default;
    GallaryBase(const GallaryBase&) = delete;
    GallaryBase& operator=(const GallaryBase&) = delete;

    virtual void init() {}
    virtual void term() {}
    virtual void input(float dt);
    virtual void animate(float) {}
    virtual void draw() {}
    virtual int32_t getResult() const { return m_result; }
    virtual void clearResult() { m_result = -1; }
    virtual bool isActive() const { return m_active; }
    virtual void setActive(bool active) { m_active = active; }

    FSPadConStrID& getPad() { return m_pad; }

protected:
    int32_t m_result = -1;
    bool m_active = false;
    FSPadConStrID m_pad;
    ambrix::AXLayout* m_layout;
};

class GallaryBG : public GallaryBase {
public:
    using GallaryBase::GallaryBase;
    void init() override;
    void playIn();
    void playOut();
    bool isAnimating() const;

private:
    vxgl::scl::CAnimatorBase* m_captionIn = nullptr;
    vxgl::scl::CAnimatorBase* m_listIn = nullptr;
    vxgl::scl::CAnimatorBase* m_captionOut = nullptr;
    vxgl::scl::CAnimatorBase* m_listOut = nullptr;
};

class GallaryMenu : public GallaryBase {
public:
    static constexpr int32_t kRows = 5;
    using GallaryBase::GallaryBase;
    void init() override;
    void input(float dt) override;
    void setActive(bool active) override;
    int32_t getCursorRow() const { return m_row; }

private:
    void showRow(int32_t row, bool shown);

    int32_t m_row = 0;
    vxgl::scl::CAnimatorBase* m_highlight = nullptr;
};

class GallaryAlbum : public GallaryBase {
public:
    static constexpr int32_t kColumns = 4;
    static constexpr int32_t kRows = 3;
    static constexpr int32_t kCells = kColumns * kRows;
    using GallaryBase::GallaryBase;
    void init() override;
    void input(float dt) override;
    void animate(float dt) override;
    void setActive(bool active) override;

    void rebuild(int32_t menuRow);
    void refreshPage();
    void displayPage();
    // Moves to global index n of the list (the viewer's column).
    void moveTo(int32_t index);
    void setInputEnabled(bool enabled);
    bool isScrolling() const;

    int32_t getPage() const { return m_page; }
    int32_t getLastPage() const { return m_lastPage; }
    int32_t getCell() const { return m_cell; }
    int32_t getGlobalIndex() const;
    const std::vector<GallaryAlbumItem>& getItems() const { return m_items; }
    bool isPageChangePending() const { return m_pagePending; }

private:
    void showCell(int32_t cell, bool shown);
    void showCellChildren(bool shown);

    int32_t m_page = 0;
    int32_t m_lastPage = 0;
    int32_t m_lastRow = 0;
    int32_t m_lastColumn = 0;
    std::span<const int32_t> m_pageTextures;
    int32_t m_cell = 0;
    bool m_pagePending = false;
    bool m_inputEnabled = false;
    vxgl::scl::CAnimatorBase* m_highlight = nullptr;
    vxgl::scl::CAnimatorBase* m_arrow = nullptr;
    vxgl::scl::CAnimatorBase* m_scrollUp = nullptr;
    vxgl::scl::CAnimatorBase* m_scrollDown = nullptr;
    std::array<vxgl::scl::CPaneBase*, kCells> m_cells{};
    std::vector<GallaryAlbumItem> m_items;
};

class GallaryArt : public GallaryBase {
public:
    GallaryArt(ambrix::AXLayout* layout, IpuManager* pictures) : GallaryBase(layout), m_pictures(pictures) {}
    void init() override;
    void open(GallaryAlbum& album);
    void follow(GallaryAlbum& album);
    void close();
    const GallaryAlbumItem& getShown() const { return m_shown; }

private:
    vxgl::scl::CAnimatorBase* m_arrow = nullptr;
    IpuManager* m_pictures;
    GallaryAlbumItem m_shown{-1, -1, 0};
};

} // namespace FreeSpaceGallaryWin

class GallaryWinSet {
public:
    static constexpr const char* kLayoutName = "23_designchannel";

    explicit GallaryWinSet(IpuManager* pictures);
    ~GallaryWinSet();
    GallaryWinSet(const GallaryWinSet&) = delete;
    GallaryWinSet& operator=(const GallaryWinSet&) = delete;

    void init();
    void input(float dt);
    void animate(float dt);
    void draw();
    bool isBusy() const;
    bool isIdle() const;

    ambrix::AXLayout* getLayout() const { return m_layout; }
    FreeSpaceGallaryWin::GallaryBG& background() { return *m_background; }
    FreeSpaceGallaryWin::GallaryMenu& menu() { return *m_menu; }
    FreeSpaceGallaryWin::GallaryAlbum& album() { return *m_album; }
    FreeSpaceGallaryWin::GallaryArt& viewer() { return *m_viewer; }
    int32_t getCategoryRow() const { return m_categoryRow; }

private:
    ambrix::AXLayout* m_layout = nullptr;
    FreeSpaceGallaryWin::GallaryBG* m_background = nullptr;
    FreeSpaceGallaryWin::GallaryMenu* m_menu = nullptr;
    FreeSpaceGallaryWin::GallaryAlbum* m_album = nullptr;
    FreeSpaceGallaryWin::GallaryArt* m_viewer = nullptr;
    IpuManager* m_pictures;
    int32_t m_categoryRow = -1;
};

class FreeSpaceGallary : public LocalGameModeBase {
public:
    enum Mode : int32_t { kModeOpen = 0, kModeClose = 1, kModeMenu = 2, kModeAlbum = 3, kModeViewer = 4, kModeEnd = 5 };

    explicit FreeSpaceGallary(LocalGameModeBase* parent);
    ~FreeSpaceGallary() override;

    void init() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;
    bool isFinished() const override;

    GallaryWinSet* getWindows() const { return m_windows; }
    int32_t getMode() const { return m_modes.currentMode(); }

private:
    void enterOpen();
    int32_t updateOpen(float);
    void enterClose();
    int32_t updateClose(float);
    void enterMenu();
    int32_t updateMenu(float);
    void enterAlbum();
    int32_t updateAlbum(float);
    void enterViewer();
    int32_t updateViewer(float);
    void enterEnd() {}
    int32_t updateEnd(float);

    GallaryWinSet* m_windows = nullptr;
    UtilMode<FreeSpaceGallary> m_modes{this};
};

// What the art album went through in the run, for the run's summary. Plain storage: it outlives
// the heaps.
struct GalleryRunRecord {
    int32_t openings = 0;
    // Albums opened from the menu, with the last one's category and picture count.
    int32_t albums = 0;
    int32_t lastCategory = -1;
    int32_t lastAlbumSize = 0;
    // Pictures the viewer put on screen, and the first kShownKept of them in order.
    static constexpr int32_t kShownKept = 8;
    int32_t shownCount = 0;
    int32_t shown[kShownKept] = {};
    int32_t closings = 0;
};
const GalleryRunRecord& getGalleryRunRecord();
void resetGalleryRunRecord();

void registerGalleryApp(bool install = true);

} // namespace freespace
