// A development tool for the extras: plain list windows that unlock or lock single wallpapers and
// movies in the system data, unlock whole categories, or set the clear flag that the event-based
// unlock rules need. Each menu depth has its own window; going back rebuilds the menu below with
// its cursor where it was left. Not reachable from the running game: the factory builds nothing
// for its type, and only SequenceExtraDebug asks for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/UtilMode.h"
#include "menu/extra/catalogue/ExtraCatalog.h"

class SimpleMenuCtrl;

// 1 while the extras debug tool runs; 0 asks the mode and its sequence to end.
extern uint8_t extraDebugRunning;

class ExtraDebug final : public GameModeBase {
public:
    static constexpr int32_t kWindowCount = 8;
    static constexpr int32_t kVisibleRows = 12;
    static constexpr int32_t kWindowPlacement = 1;
    static constexpr int32_t kButtonLeave = 9; // R3

    enum Mode : int32_t {
        MODE_TOP = 0,
        MODE_GALLERY = 1,
        MODE_MOVIE = 2,
        MODE_CATEGORY_FIRST = 3, // modes 3..7: wallpaper categories 0..4
        MODE_CATEGORY_LAST = 7,
        MODE_MOVIE_LIST = 8,
        MODE_LOCK = 9,
        MODE_COUNT = 10,
    };
    // What the lock menu changes: 0..4 a wallpaper category, 5 the movies.
    static constexpr int32_t kListKindMovies = 5;
    static constexpr int32_t kCategoryCount = 5;

    explicit ExtraDebug(GameModeManager* manager);
    ~ExtraDebug() override;
    ExtraDebug(const ExtraDebug&) = delete;
    ExtraDebug& operator=(const ExtraDebug&) = delete;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    // Writes the picture or movie bit of targetId: kinds 0..4 the "ipu" set, 5 the "movie" set.
    // Nothing for a negative id or kind; the bit sets ignore ids outside their range.
    void setEntryLock(int32_t kind, int32_t value);
    void unlockCategory(int32_t category);
    void unlockAllWallpapers();
    void unlockAllMovies();
    void unlockAll();

    // Service routines kept with the tool; nothing calls them. The first copies what the system
    // data recorded (events, event flags, knowledge, active members) into the current game with
    // the goal checks paused; the second raises the system data's knowledge to its top level.
    static void copySystemDataToGame();
    static void setAllKnowledge();
    static constexpr int32_t kKnowledgeAll = 10;

    // The menu labels of a mode as the tool shows them (the list modes' come from the catalogue).
    static const std::vector<std::string>& getFixedLabels(int32_t mode);

    int32_t getMode() const { return m_modes.currentMode(); }
    int32_t getDepth() const { return m_depth; }
    SimpleMenuCtrl* getWindow(int32_t depth) const;
    int32_t getListKind() const { return m_listKind; }
    int32_t getSelected() const { return m_selected; }
    int32_t getTargetId() const { return m_targetId; }
    const std::vector<std::string>& getLabels() const { return m_labels; }
    const std::vector<ExtraEntry>& getEntries() const { return m_entries; }

private:
    void enterMenu();
    int32_t updateMenu(float dt);
    void onModeChange();
    void rebuildLabels(int32_t mode);
    void decide(int32_t mode, int32_t row);
    void goDeeper(int32_t row, int32_t nextMode);
    void goBack();

    UtilMode<ExtraDebug> m_modes{this};
    std::array<SimpleMenuCtrl*, kWindowCount> m_windows{};
    int32_t m_depth = 0;
    std::array<int32_t, kWindowCount> m_savedCursor{};
    int32_t m_listKind = -1;
    int32_t m_selected = -1;
    int32_t m_targetId = -1;
    ExtraCatalog m_catalog;
    std::vector<std::string> m_labels;
    std::vector<ExtraEntry> m_entries;
};
