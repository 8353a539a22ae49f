// The extras debug tool: its menus, the lock writes and the two unused service routines.
#include "menu/extra/debug/ExtraDebug.h"

#include "ambrix/input/Input.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/TextTable.h"
#include "save/achievement/AchievementManager.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/party/UserDataParty.h"
#include "ui/widgets/SimpleMenu.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "ui/widgets/UIMenu.h"

// Runs a debug menu that locks or unlocks wallpapers and movies in the system data. Every mode is
// one menu page served by the same enterMenu and updateMenu, which tell the pages apart by the
// current mode and pick the window by m_depth. A decision goes through decide, which either writes
// flags or calls goDeeper; goDeeper and goBack keep the mode stack and m_depth in step. Clearing
// this flag ends the tool: animate pops the mode, and the sequence that hosts it tests the same
// flag.
uint8_t extraDebugRunning = 1;

namespace {

// Sizes of the system data's knowledge arrays that the copy walks.
constexpr int32_t kExtraDebugItemCount = 265;
constexpr int32_t kExtraDebugRecipeCount = 33;
constexpr int32_t kExtraDebugMonsterCount = 146;
constexpr int32_t kExtraDebugFieldMapCount = 368;
constexpr int32_t kExtraDebugPotentialCount = 2;
constexpr int32_t kExtraDebugEffCount = 39;

// The order of the labels here and below is a contract with decide, which tests row numbers: row 0
// of the lock list writes an unlock and row 1 a lock.
const std::vector<std::string> kExtraDebugTopLabels = {"Extra解放", "項目全解放", "ギャラリー", "ムービー"};
const std::vector<std::string> kExtraDebugGalleryLabels = {"項目全解放",     "キャラクターギャラリー",
                                                           "原種ギャラリー", "コモンギャラリー",
                                                           "背景ギャラリー", "魔物ギャラリー"};
const std::vector<std::string> kExtraDebugMovieLabels = {"項目全解放", "一覧"};
const std::vector<std::string> kExtraDebugLockLabels = {"UNLOCK", "LOCK"};
const std::vector<std::string> kExtraDebugNoLabels;

// The window a mode shows in: its menu depth.
int32_t extraDebugDepthOf(int32_t mode) {
    if (mode == ExtraDebug::MODE_TOP)
        return 0;
    if (mode == ExtraDebug::MODE_GALLERY || mode == ExtraDebug::MODE_MOVIE)
        return 1;
    // The category lists and the movie list share depth 2. A full path is top 0, gallery 1, a
    // category 2, lock 3.
    return mode == ExtraDebug::MODE_LOCK ? 3 : 2;
}

} // namespace

// Returns references to constants that live as long as the program. List modes get the empty set,
// as rebuildLabels makes their labels from the catalog instead.
const std::vector<std::string>& ExtraDebug::getFixedLabels(int32_t mode) {
    switch (mode) {
    case MODE_TOP:
        return kExtraDebugTopLabels;
    case MODE_GALLERY:
        return kExtraDebugGalleryLabels;
    case MODE_MOVIE:
        return kExtraDebugMovieLabels;
    case MODE_LOCK:
        return kExtraDebugLockLabels;
    default:
        return kExtraDebugNoLabels;
    }
}

ExtraDebug::ExtraDebug(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_DEBUG_EXTRA) {
    extraDebugRunning = 1;
    m_labels.reserve(32);
    m_entries.reserve(64);
}

ExtraDebug::~ExtraDebug() {
    for (SimpleMenuCtrl*& window : m_windows) {
        destroyGameObject(window);
        window = nullptr;
    }
}

void ExtraDebug::start() {
    for (int32_t mode = 0; mode < MODE_COUNT; ++mode)
        m_modes.addMode(&ExtraDebug::enterMenu, &ExtraDebug::updateMenu, nullptr);
    m_modes.setHooks(nullptr, nullptr, &ExtraDebug::onModeChange);
    for (SimpleMenuCtrl*& window : m_windows) {
        window = createGameObject<SimpleMenuCtrl>(kWindowPlacement);
        if (window != nullptr) {
            // Windows start disabled and inactive; enterMenu turns on the one at the current
            // depth.
            window->setEnabled(false);
            window->setActive(false);
        }
    }
    m_savedCursor.fill(0);
    m_catalog.countCategories();
    m_modes.changeMode(MODE_TOP);
}

// Another update pass in the same frame, so a new menu opens without a frame's gap.
void ExtraDebug::onModeChange() { setRepeat(true); }

bool ExtraDebug::animate(float dt) {
    // updateMenu clears the flag during update, so the mode is popped in a later animate pass and
    // not in the middle of its own menu handling.
    if (extraDebugRunning == 0)
        popMode(getLayer());
    for (SimpleMenuCtrl* window : m_windows)
        if (window != nullptr)
            window->updateInput(dt);
    return true;
}

bool ExtraDebug::update(float dt) {
    // The modes run before the windows, so updateMenu reads a menu's result before that window's
    // own update in this pass.
    m_modes.update(dt);
    for (SimpleMenuCtrl* window : m_windows)
        if (window != nullptr)
            window->update(dt);
    return true;
}

bool ExtraDebug::render() {
    for (SimpleMenuCtrl* window : m_windows)
        if (window != nullptr)
            window->draw();
    return true;
}

SimpleMenuCtrl* ExtraDebug::getWindow(int32_t depth) const {
    return depth >= 0 && depth < kWindowCount ? m_windows[size_t(depth)] : nullptr;
}

void ExtraDebug::rebuildLabels(int32_t mode) {
    m_labels.clear();
    // Only list modes refill m_entries. Entering the lock page leaves it alone, which lets decide
    // look up the entry chosen on the list below. The test relies on the category modes and the
    // movie list being consecutive values.
    if (mode >= MODE_CATEGORY_FIRST && mode <= MODE_MOVIE_LIST) {
        m_entries.clear();
        if (mode == MODE_MOVIE_LIST) {
            m_listKind = kListKindMovies;
            m_catalog.listMovies(m_entries, true);
        } else {
            // The offset from the first category mode is the category itself, so
            // MODE_CATEGORY_FIRST + 2 lists category 2.
            m_listKind = mode - MODE_CATEGORY_FIRST;
            m_catalog.listWallpapers(m_listKind, m_entries, true);
        }
        for (const ExtraEntry& entry : m_entries)
            m_labels.emplace_back(TextTable::getText(entry.textId));
        return;
    }
    m_labels = getFixedLabels(mode);
}

void ExtraDebug::enterMenu() {
    const int32_t mode = m_modes.currentMode();
    rebuildLabels(mode);
    SimpleMenuCtrl* window = getWindow(m_depth);
    if (window == nullptr)
        return;
    // The items go in before the cursor is set, since the saved cursor is a row among them.
    window->setItems(m_labels, "", true);
    window->setEnabled(true);
    window->setActive(true);
    window->setRows(kVisibleRows);
    // Puts the cursor back on the row goDeeper stored for this depth, or on row 0 if none has been
    // stored since start.
    window->setCursor(m_savedCursor[size_t(m_depth)]);
    // Some rows, such as the unlock-all ones, stay on the same page, so the menu must go on taking
    // input after a result.
    if (SimpleMenu* menu = window->getMenu(); menu != nullptr && menu->getMenu() != nullptr)
        menu->getMenu()->setDisableOnResult(false);
    const bool isList = mode >= MODE_CATEGORY_FIRST && mode <= MODE_MOVIE_LIST;
    if (PadConStrID* pad = window->getPadController(); isList && pad != nullptr)
        pad->setRowsString(int32_t(m_entries.size()), "");
}

int32_t ExtraDebug::updateMenu(float) {
    SimpleMenuCtrl* window = getWindow(m_depth);
    if (window == nullptr)
        return 0;
    const int32_t mode = m_modes.currentMode();
    const int32_t result = window->getResult();
    // Result 0 is a decision and 1 a cancel; with any other value nothing happens in this pass.
    if (result == 0) {
        decide(mode, window->getCursor());
    } else if (result == 1) {
        // Cancelling the top page ends the whole tool; on any other page it goes up one level.
        if (mode == MODE_TOP)
            extraDebugRunning = 0;
        else
            goBack();
    }
    return 0;
}

void ExtraDebug::decide(int32_t mode, int32_t row) {
    switch (mode) {
    case MODE_TOP:
        if (row == 0)
            SystemData::setFlagRecord0(true);
        else if (row == 1)
            unlockAll();
        else if (row == 2)
            goDeeper(row, MODE_GALLERY);
        else if (row == 3)
            goDeeper(row, MODE_MOVIE);
        break;
    case MODE_GALLERY:
        // Row 0 unlocks all wallpapers. Rows 1 to kCategoryCount open category row - 1, so row 3
        // opens MODE_CATEGORY_FIRST + 2.
        if (row == 0)
            unlockAllWallpapers();
        else if (row >= 1 && row <= kCategoryCount)
            goDeeper(row, MODE_CATEGORY_FIRST + row - 1);
        break;
    case MODE_MOVIE:
        if (row == 0)
            unlockAllMovies();
        else if (row == 1)
            goDeeper(row, MODE_MOVIE_LIST);
        break;
    case MODE_LOCK: {
        // The entry chosen on the list below, read from the list that list built.
        m_targetId = m_selected >= 0 && m_selected < int32_t(m_entries.size()) ? m_entries[size_t(m_selected)].id : -1;
        // With an invalid selection m_targetId is -1 and setEntryLock writes nothing. The page
        // closes after either choice.
        if (row == 0)
            setEntryLock(m_listKind, 1);
        else if (row == 1)
            setEntryLock(m_listKind, 0);
        goBack();
        break;
    }
    default:
        if (mode >= MODE_CATEGORY_FIRST && mode <= MODE_MOVIE_LIST) {
            // The lock page has a cursor of its own, so the chosen list row is kept here for it to
            // read.
            m_selected = row;
            goDeeper(row, MODE_LOCK);
        }
        break;
    }
}

void ExtraDebug::goDeeper(int32_t row, int32_t nextMode) {
    // Moves exactly one level down or changes nothing. From a list at depth 2 only the lock page,
    // at depth 3, is accepted.
    if (m_depth + 1 >= kWindowCount || extraDebugDepthOf(nextMode) != m_depth + 1)
        return;
    m_savedCursor[size_t(m_depth)] = row;
    if (SimpleMenuCtrl* window = getWindow(m_depth))
        window->setEnabled(false);
    // enterMenu finds its window through m_depth, so the depth is raised before the new mode is
    // pushed.
    ++m_depth;
    m_modes.pushMode(nextMode);
}

void ExtraDebug::goBack() {
    // The top page has nothing above it, so m_depth never drops below 0 here.
    if (m_depth <= 0)
        return;
    SimpleMenuCtrl* window = getWindow(m_depth);
    if (window != nullptr)
        window->setEnabled(false);
    // Lowered before the mode below is entered again, so that enterMenu fills that mode's window
    // and not the one being closed. The pointer taken above still refers to the closing window.
    --m_depth;
    if (window != nullptr)
        window->setActive(false);
    // The menu below is entered again and rebuilds its list.
    m_modes.popMode();
    m_modes.changeMode(m_modes.currentMode());
}

// Writes the flag of the entry in m_targetId, which the caller must set first. Kinds below
// kCategoryCount are wallpaper categories and go to the ipu flags, while kListKindMovies goes to
// the movie flags; a negative id or kind is ignored.
void ExtraDebug::setEntryLock(int32_t kind, int32_t value) {
    if (m_targetId < 0 || kind < 0)
        return;
    if (kind < kCategoryCount)
        SystemData::ipu().set(m_targetId, value != 0);
    else if (kind == kListKindMovies)
        SystemData::movie().set(m_targetId, value != 0);
}

void ExtraDebug::unlockCategory(int32_t category) {
    // Uses m_entries as working space. That doesn't disturb the list pages, because rebuildLabels
    // fills it again whenever one is entered.
    m_catalog.listWallpapers(category, m_entries, true);
    for (const ExtraEntry& entry : m_entries) {
        m_targetId = entry.id;
        setEntryLock(category, 1);
    }
}

void ExtraDebug::unlockAllWallpapers() {
    for (int32_t category = 0; category < kCategoryCount; ++category)
        unlockCategory(category);
}

void ExtraDebug::unlockAllMovies() {
    m_entries.clear();
    m_catalog.listMovies(m_entries, true);
    for (const ExtraEntry& entry : m_entries) {
        m_targetId = entry.id;
        setEntryLock(kListKindMovies, 1);
    }
}

void ExtraDebug::unlockAll() {
    unlockAllWallpapers();
    unlockAllMovies();
}

// Copies events, flags, knowledge levels and party slots from the system data to the user data.
// The achievement manager, if there is one, is disabled before the first write and enabled after
// the last, so an early return added between them would leave it off.
void ExtraDebug::copySystemDataToGame() {
    AchievementManager* achievements = AchievementManager::getInstance();
    if (achievements != nullptr)
        achievements->setEnabled(false);
    for (int32_t event = 0; event < SystemData::kEventCount; ++event)
        UserDataEvent::setExecuted(event, SystemData::getEventData(event) != 0, -1);
    for (int32_t flag = 0; flag < SystemData::kFlagCount; ++flag)
        UserDataEvent::setFlagValue(flag, SystemData::getEventFlag(flag));
    for (int32_t i = 0; i < kExtraDebugItemCount; ++i)
        UserDataKnowledge::setItemLevel(i, SystemData::getItem(i), true);
    for (int32_t i = 0; i < kExtraDebugRecipeCount; ++i)
        UserDataKnowledge::setRecipeLevel(i, SystemData::getRecipe(i), true);
    for (int32_t i = 0; i < kExtraDebugMonsterCount; ++i)
        UserDataKnowledge::setMonsterLevel(i, SystemData::getMonster(i), true);
    for (int32_t i = 0; i < kExtraDebugFieldMapCount; ++i)
        UserDataKnowledge::setFieldMapLevel(i, SystemData::getFieldMap(i), true);
    for (int32_t i = 0; i < kExtraDebugPotentialCount; ++i)
        UserDataKnowledge::setPotentialLevel(i, SystemData::getPotential(i), true);
    for (int32_t i = 0; i < kExtraDebugEffCount; ++i)
        UserDataKnowledge::setEffLevel(i, SystemData::getEff(i), true);
    // Only slots with a value above 0 are activated; the others keep their present state and are
    // not switched off.
    for (int32_t slot = 0; slot < SystemData::kPartyCount; ++slot)
        if (SystemData::getParty(slot) > 0)
            UserDataParty::setMemberActive(slot, true);
    if (achievements != nullptr)
        achievements->setEnabled(true);
}

// Writes kKnowledgeAll over the items, effs, potentials and monsters in the system data; recipes
// and field maps keep their levels.
void ExtraDebug::setAllKnowledge() {
    for (int32_t i = 0; i < kExtraDebugItemCount; ++i)
        SystemData::setItem(i, kKnowledgeAll);
    for (int32_t i = 0; i < kExtraDebugEffCount; ++i)
        SystemData::setEff(i, kKnowledgeAll);
    for (int32_t i = 0; i < kExtraDebugPotentialCount; ++i)
        SystemData::setPotential(i, kKnowledgeAll);
    for (int32_t i = 0; i < kExtraDebugMonsterCount; ++i)
        SystemData::setMonster(i, kKnowledgeAll);
}
