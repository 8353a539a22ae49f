// Two phone apps that list short texts the story unlocks: the journal and the hide-and-seek
// collection. The newest listed entry sits in a header of its own above a scrolling list of the
// others; deciding shows an entry's text in the detail panel and marks it read (one state byte
// per entry in the game save: 0 unseen, 1 new, 2 read). The two differ only in names and a few
// details, which FreeSpaceListStyle holds.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gamemode/LocalGameMode.h"
#include "freespace/phone/FreeSpaceApps.h"
#include "freespace/screen/FSPadConStrID.h"
#include "freespace/tables/FreeSpaceXml.h"

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
}

namespace freespace {

struct FreeSpaceListStyle {
    const char* mainLayout;
    const char* itemLayout;
    const char* listLayout;
    const char* openAnimation;
    const char* itemOpenAnimation;
    const char* hotCursorAnimation;
    const char* slotCursorAnimation;
    const char* hotHighlight;
    const char* hotTextOn;
    const char* hotTextOff;
    const char* slotHighlight;
    const char* slotPlain;
    const char* slotTextOn;
    const char* slotTextOff;
    // The journal: a scroll bar, no cursor animation on empty slots, the detail panes hidden at
    // open, the list view following the pad's top row. The hide-and-seek list: the opposite, and
    // its header cursor starts once the opening has played.
    bool journal;
};

extern const FreeSpaceListStyle kJournalStyle;
extern const FreeSpaceListStyle kStuffedStyle;

// The list window of either app.
class FreeSpaceListWin {
public:
    FreeSpaceListWin(const FreeSpaceListStyle& style, const std::vector<FreeSpaceEntryRecord>& entries,
                     uint8_t* states, int32_t stateCount);
    ~FreeSpaceListWin();
    FreeSpaceListWin(const FreeSpaceListWin&) = delete;
    FreeSpaceListWin& operator=(const FreeSpaceListWin&) = delete;

    void open();
    void update(float dt);
    void draw();
    // Cursor 0 is the newest entry (the header); the pad's top row is 1 or more.
    void updateCursor(int32_t cursor, int32_t padTop);
    void showDetail();
    void close();
    bool isClosed() const;

    const FreeSpaceListStyle& getStyle() const { return m_style; }
    int32_t getCursor() const { return m_cursor; }
    int32_t getSlotCount() const { return m_slotCount; }
    int32_t getListTop() const { return m_listTop; }
    int32_t getHighlightedSlot() const { return m_highlighted; }
    // Entry indexes, newest first.
    const std::vector<int32_t>& getShown() const { return m_shown; }
    ambrix::AXLayout* getMainLayout() const { return m_main; }
    ambrix::AXLayoutList* getList() const { return m_list; }

private:
    const FreeSpaceEntryRecord* entryAt(int32_t shownIndex) const;
    void showSlotHighlight(ambrix::AXLayout* item, int32_t slot, bool on);

    const FreeSpaceListStyle& m_style;
    const std::vector<FreeSpaceEntryRecord>& m_entries;
    uint8_t* m_states;
    int32_t m_stateCount;
    int32_t m_cursor = -1;
    int32_t m_slotCount = 0;
    int32_t m_listTop = -1;
    int32_t m_highlighted = -1;
    ambrix::AXLayout* m_main = nullptr;
    ambrix::AXLayout* m_item = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayoutList* m_list = nullptr;
    std::vector<int32_t> m_shown;
    vxgl::scl::CAnimatorBase* m_hotCursor = nullptr;
    // By slot; null for slots without one.
    std::vector<vxgl::scl::CAnimatorBase*> m_slotCursor;
    vxgl::scl::CAnimatorBase* m_open = nullptr;
    vxgl::scl::CAnimatorBase* m_close = nullptr;
    bool m_hotStarted = false;
};

// The app around the window: the pad and the app's life.
class FreeSpaceListApp : public LocalGameModeBase {
public:
    static constexpr int32_t kTextMove = 0x40003E;
    static constexpr int32_t kTextDecide = 0x40003F;
    static constexpr int32_t kTextCancel = 0x400040;

    FreeSpaceListApp(LocalGameModeBase* parent, const FreeSpaceListStyle& style,
                     const std::vector<FreeSpaceEntryRecord>& entries, uint8_t* states, int32_t stateCount);
    ~FreeSpaceListApp() override;

    void init() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;
    bool isFinished() const override;

    FreeSpaceListWin* getWindow() const { return m_window; }
    FSPadConStrID& getPad() { return m_pad; }

private:
    FreeSpaceListWin* m_window = nullptr;
    FSPadConStrID m_pad;
};

class FreeSpaceJournal : public FreeSpaceListApp {
public:
    explicit FreeSpaceJournal(LocalGameModeBase* parent);
};

class FreeSpaceStuffed : public FreeSpaceListApp {
public:
    explicit FreeSpaceStuffed(LocalGameModeBase* parent);
};

// What each list app went through in the run, for the run's summary. Plain storage: it outlives
// the heaps.
struct ListAppRunRecord {
    int32_t openings = 0;
    // Entries the last opening listed (the header's included).
    int32_t listed = 0;
    int32_t cursorMoves = 0;
    // Entries whose text the detail panel showed, and the last one's entry index (-1: none).
    int32_t read = 0;
    int32_t lastRead = -1;
    int32_t closings = 0;
};
// The journal's record (true) or the hide-and-seek list's (false).
const ListAppRunRecord& getListAppRunRecord(bool journal);
void resetListAppRunRecords();

// Installs (false: removes) the creators of both apps.
void registerListApps(bool install = true);

} // namespace freespace
