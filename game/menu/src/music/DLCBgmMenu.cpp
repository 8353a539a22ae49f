// The music selection screen.
#include "menu/music/DLCBgmMenu.h"

#include <cstdio>
#include <string>

#include "ambrix/input/Input.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "data/sound/SoundUtil.h"
#include "data/text/TextTable.h"
#include "event/Balloon.h"
#include "menu/music/DLCBgmInfoPanel.h"
#include "save/sections/UserDataDLCBgm.h"
#include "ui/overlays/CaptionGp.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/widgets/UIMenu.h"
#include "ui/nodes/UINode.h"
#include "ui/nodes/UIScreenPointer.h"
#include "ui/text/UIText.h"

namespace {

// Both tables are indexed by page number, so entry n of one must match entry n of the other: the
// menu node of a page and the model its lines are cloned from.
constexpr const char* kMenuPageNodes[DLCBgmMenu::kPageCount] = {"page01/menu", "page02/menu", "page03/menu"};
constexpr const char* kMenuLineFormats[DLCBgmMenu::kPageCount] = {"line_format01", "line_format02", "line_format03"};

// Builds the text's name with a number padded to three digits: "STR_MENU_DEFINE_" and 7 give
// "STR_MENU_DEFINE_007".
int32_t menuTextNumbered(const char* prefix, int32_t number) {
    char name[40];
    std::snprintf(name, sizeof name, "%s%03d", prefix, number);
    return TextTable::nameToId(name);
}
int32_t menuExtraText(int32_t number) { return menuTextNumbered("STR_EXTRA_DEFINE_", number); }
int32_t menuDefineText(int32_t number) { return menuTextNumbered("STR_MENU_DEFINE_", number); }

bool menuPressed(int button, int32_t captionNumber) {
    return ambrix::isButtonInput(button, 1, TextTable::getText(menuExtraText(captionNumber)));
}

// Accepts a null line, so the result of addLine() can be passed straight in; showLinePart() does
// the same.
void setLineText(UINode* line, const char* path, int32_t id) {
    if (UIText* text = line != nullptr ? line->findText(path) : nullptr)
        text->setTextById(id);
}

void showLinePart(UINode* line, const char* path, bool on) {
    if (UINode* node = line != nullptr ? UINode::findNode(line, path) : nullptr)
        node->setVisible(on);
}

// The index of the element of a list shown at a menu's cursor; -1 when the list is empty.
template <class T>
int32_t rowAtCursor(const UIMenu* menu, const std::vector<T>& list) {
    if (menu == nullptr)
        return -1;
    const int32_t row = menu->getCursor();
    // Menu lines are added in the order of the list, so the cursor row is also the list index. A
    // row the list does not reach counts as none: row 4 with three elements gives -1.
    return row >= 0 && row < int32_t(list.size()) ? row : -1;
}

// Kept outside the screen object because the destructor writes it and dlcBgmRunRecord() is read
// afterwards. The count adds up over several runs, while the other values are those of the last
// one.
DLCBgmRunRecord g_runRecord;

} // namespace

const DLCBgmRunRecord& dlcBgmRunRecord() { return g_runRecord; }

std::string describeDLCBgmRun(const DLCBgmRunRecord& record) {
    std::string line = "music selection: ended ";
    // One run reads "ended once", three read "ended 3 times".
    line += record.ended == 1 ? "once" : std::to_string(record.ended) + " times";
    line += " (opened by mode " + std::to_string(record.openerType) + "); target 0 holds " +
            std::to_string(record.targetTracks[0]) + " track(s), target 1 holds " + std::to_string(record.targetTracks[1]);
    return line;
}

IGameMode* DLCBgmMenu::create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    return createGameObject<DLCBgmMenu>(&manager, data.m_dlcBgmArg);
}

// Uninstalling registers a null creator for the same mode type.
void installDLCBgmMode(bool install) {
    registerGameModeCreator(GAME_MODE_TYPE_DLCBGM, install ? &DLCBgmMenu::create : nullptr);
}

DLCBgmMenu::DLCBgmMenu(GameModeManager* manager, int32_t openerType, const DLCBgm* catalogue)
    : GameModeBase(manager, GAME_MODE_TYPE_DLCBGM), m_catalogue(catalogue), m_modes(this),
      m_openerType(openerType) {
    // The catalogue is chosen in a fixed order: the one passed in, then the application's, then
    // one of the screen's own. The selection is built from it, so this has to be settled first.
    if (m_catalogue == nullptr)
        m_catalogue = DLCBgm::getInstance();
    if (m_catalogue == nullptr) {
        // Without the application's catalogue the screen reads its own (empty lists when the
        // files are absent), so every page still opens and closes.
        m_ownCatalogue = std::make_unique<DLCBgm>();
        m_catalogue = m_ownCatalogue.get();
    }
    m_selection = std::make_unique<DLCBgmSelection>(*m_catalogue);
    // The order of these calls defines the mode numbers, from 0 for the targets to 5 for the
    // question on leaving, and has to agree with the kMode constants. The two questions share
    // updateQuestion(), which tells them apart by the current mode.
    m_modes.addMode(&DLCBgmMenu::enterTargets, &DLCBgmMenu::updateTargets, nullptr);
    m_modes.addMode(&DLCBgmMenu::enterSources, &DLCBgmMenu::updateSources, nullptr);
    m_modes.addMode(&DLCBgmMenu::enterTracks, &DLCBgmMenu::updateTracks, nullptr);
    m_modes.addMode(&DLCBgmMenu::enterWholeSource, &DLCBgmMenu::updateWholeSource, nullptr);
    m_modes.addMode(&DLCBgmMenu::enterAskWholeSource, &DLCBgmMenu::updateQuestion, nullptr);
    m_modes.addMode(&DLCBgmMenu::enterAskLeave, &DLCBgmMenu::updateQuestion, nullptr);
}

DLCBgmMenu::~DLCBgmMenu() {
    // m_started is set at the end of start(), so a screen that was created but never started
    // touches neither the selection nor the run record. The entries are counted after leave(), so
    // the record describes the state the screen leaves behind.
    if (m_started) {
        m_selection->leave(IpuManager::hasFieldWorld());
        ++g_runRecord.ended;
        g_runRecord.openerType = m_openerType;
        for (int32_t target = 0; target < 2; ++target)
            g_runRecord.targetTracks[target] = UserDataDLCBgm::countEntries(target);
    }
    // The info panel holds a node of the m_main scene, so it is released before that scene is
    // reset.
    m_question.reset();
    m_balloon.reset();
    m_caption.reset();
    m_info.reset();
    m_main.reset();
    m_background.reset();
}

// Brings the screen up in an order the steps depend on: scenes first, then the selection and the
// menu pages, then the lists that fill them, the info panel, and the first mode. It resets both
// scenes before loading.
void DLCBgmMenu::start() {
    m_background.reset();
    m_background.load(kBackgroundScene);
    if (UIAnimCtrl* in = m_background.findAnimCtrl("get_in"))
        in->play();
    m_main.reset();
    m_main.load(kMainScene);

    m_caption = std::make_unique<CaptionWheel>(CaptionWheel::kMusicCaption);
    m_caption->fadeIn();
    m_caption->setPosition(CaptionWheel::kScreenX, CaptionWheel::kScreenY);

    m_selection->begin();

    // A scene without a root or without a page leaves a null entry. The methods that use pages
    // test for this, and pageInput() moves the player off a missing page.
    for (int32_t page = 0; page < kPageCount; ++page)
        m_pages[page] = m_main.getRoot() != nullptr ? m_main.getRoot()->findMenu(kMenuPageNodes[page]) : nullptr;
    // Filled before the first mode change because enterTargets() marks the lines from m_targets.
    // The sources are collected once for the whole visit; their menu lines are built later, by
    // openSources().
    fillTargets();
    m_catalogue->collectSources(m_sources);

    // Created before changeMode(), since enterTargets() sets the panel's view and skips it when
    // there is no panel.
    m_info = std::make_unique<DLCBgmInfoPanel>(&m_main);
    m_info->setView(DLCBgmInfoPanel::kViewList);
    m_modes.setHooks(nullptr, nullptr, &DLCBgmMenu::onModeChange);
    m_modes.changeMode(kModeTargets);
    playAnimation("page01/enter");
    playAnimation("info_enter");
    refreshInfo();

    m_balloon = std::make_unique<Balloon>();
    m_question = std::make_unique<SimpleMenuCtrl>(SimpleMenuCtrl::PLACE_BALLOON);
    // The order of the two items matters: updateQuestion() takes cursor 0 as yes.
    m_question->setItems(std::vector<int32_t>{menuDefineText(kTextYes), menuDefineText(kTextNo)}, menuExtraText(kTextMoveCaption), true);
    // Stays disabled, and therefore undrawn, until askQuestion() enables it.
    m_question->setEnabled(false);
    m_active = true;
    m_popRequested = false;
    m_started = true;
}

bool DLCBgmMenu::animate(float) { return true; }

bool DLCBgmMenu::update(float dt) {
    const UIAnimCtrl* infoEnter = m_main.findAnimCtrl("info_enter");
    if (m_active || (infoEnter != nullptr && infoEnter->isPlaying())) {
        // The modes run first, so a question or balloon opened in this frame also gets its update
        // in the same frame.
        m_modes.update(dt);
        if (m_caption != nullptr)
            m_caption->update(dt);
        if (m_balloon != nullptr)
            m_balloon->update(dt);
        if (m_question != nullptr)
            m_question->update(dt);
        m_background.update(dt);
        m_main.update(dt);
        return true;
    }
    // The main menu removes the screen itself; any other opener leaves that to the screen.
    if (m_openerType != GAME_MODE_TYPE_MENU && !m_popRequested) {
        // Remembers the request, so that popMode() is called once even if update() runs again
        // before the screen is gone.
        m_popRequested = true;
        popMode(0);
    }
    return false;
}

bool DLCBgmMenu::render() {
    // Drawn from back to front: background, pages and panel, balloon, answers, caption.
    m_background.render(false, false);
    m_main.render(false, false);
    if (m_balloon != nullptr)
        m_balloon->draw();
    if (m_question != nullptr && m_question->isEnabled())
        m_question->draw();
    if (m_caption != nullptr)
        m_caption->draw();
    UIScreenPointer::update(0.0f);
    return true;
}

UIMenu* DLCBgmMenu::getPage(int32_t page) const {
    return page >= 0 && page < kPageCount ? m_pages[page] : nullptr;
}

int32_t DLCBgmMenu::getCurrentTarget() const {
    // m_targets holds target numbers in line order, so the row at the cursor is translated into a
    // number here. The result is -1 with an empty list or without the page, and callers test for
    // that.
    const int32_t at = rowAtCursor(m_pages[kPageTargets], m_targets);
    return at >= 0 ? m_targets[size_t(at)] : -1;
}

int32_t DLCBgmMenu::getCurrentSource() const {
    // The sources are product text ids, in the order collectSources() gave them. As with the
    // targets, -1 means there is nothing at the cursor.
    const int32_t at = rowAtCursor(m_pages[kPageSources], m_sources);
    return at >= 0 ? m_sources[size_t(at)] : -1;
}

void DLCBgmMenu::onModeChange() { setRepeat(true); }

// ---- the pages' contents ----

UINode* DLCBgmMenu::addLine(int32_t page, const char* format) {
    UIMenu* menu = m_pages[page];
    UINode* model = m_main.getRoot() != nullptr ? UINode::findNode(m_main.getRoot(), format) : nullptr;
    // Without the page or the model no line is made and the result is null, which setLineText()
    // and showLinePart() accept.
    if (menu == nullptr || model == nullptr)
        return nullptr;
    UINode* line = m_main.cloneTree(model, nullptr);
    if (line == nullptr)
        return nullptr;
    // The clone is made visible explicitly, so the model in the scene can itself stay hidden.
    line->setVisible(true);
    menu->addItem(line);
    return line;
}

void DLCBgmMenu::fillTargets() {
    // The list and the menu lines are rebuilt together, because the cursor row is used as an index
    // into m_targets.
    m_targets = m_selection->listTargets();
    if (m_pages[kPageTargets] != nullptr)
        m_pages[kPageTargets]->clearItems();
    // listTargets() must return numbers that the catalogue's getTarget() knows, since the entry is
    // read directly.
    for (int32_t target : m_targets)
        setLineText(addLine(kPageTargets, kMenuLineFormats[kPageTargets]), "category_text",
                m_catalogue->getTarget(target)->explain);
}

void DLCBgmMenu::fillSources() {
    if (m_pages[kPageSources] != nullptr)
        m_pages[kPageSources]->clearItems();
    // A source is itself a text id, so it serves as the line's text without a lookup in the
    // catalogue.
    for (int32_t source : m_sources)
        setLineText(addLine(kPageSources, kMenuLineFormats[kPageSources]), "source_text", source);
}

void DLCBgmMenu::fillTracks() {
    // Cleared before the source is tested, so that without a source the page ends up empty and
    // does not keep the tracks of the previous one.
    m_tracks.clear();
    const int32_t source = getCurrentSource();
    if (source >= 0)
        m_catalogue->collectTracksOfProduct(source, m_tracks);
    if (m_pages[kPageTracks] != nullptr)
        m_pages[kPageTracks]->clearItems();
    for (const DLCBgmTrackRef& pair : m_tracks) {
        UINode* line = addLine(kPageTracks, kMenuLineFormats[kPageTracks]);
        DLCBgmTrack track;
        m_catalogue->getTrack(pair.first, pair.second, track);
        // A track whose event does not allow it yet still gets a line, with a substitute title and
        // neither icon. Leaving it out would shift the rows against m_tracks.
        const bool visible = DLCBgmSelection::isVisible(track.event);
        setLineText(line, "music_text", visible ? track.title : menuExtraText(kTextLocked));
        showLinePart(line, "playicon", visible && !track.loop);
        showLinePart(line, "repeaticon", visible && track.loop);
    }
}

bool DLCBgmMenu::isCurrentSourceAssigned() const {
    const int32_t target = getCurrentTarget();
    const int32_t source = getCurrentSource();
    const DlcBgmPlace* places = target >= 0 ? UserDataDLCBgm::getTrack(target) : nullptr;
    if (places == nullptr || source < 0)
        return false;
    // The save data stores pack and track position, not the product, so each place is resolved
    // through the catalogue and the product compared. Empty places and those the catalogue cannot
    // resolve are passed over.
    for (int32_t p = 0; p < UserDataDLCBgm::kPlaceCount; ++p) {
        DLCBgmTrack track;
        if (!places[p].isEmpty() && m_catalogue->getTrack(places[p].firstId, places[p].secondId, track) &&
            track.product == source)
            return true;
    }
    return false;
}

// The mark means something different on each page: a target has at least one entry, a source
// supplies at least one track to the current target, or a track is itself assigned to it. The last
// two depend on the cursor of the targets page, which keeps its row while the other pages are
// open.
void DLCBgmMenu::refreshMarks(int32_t page) {
    UIMenu* menu = m_pages[page];
    if (menu == nullptr)
        return;
    const int32_t target = getCurrentTarget();
    const DlcBgmPlace* places = target >= 0 ? UserDataDLCBgm::getTrack(target) : nullptr;
    for (int32_t i = 0; i < menu->getItemCount(); ++i) {
        bool marked = false;
        if (page == kPageTargets && i < int32_t(m_targets.size())) {
            marked = UserDataDLCBgm::trackHasEntry(m_targets[size_t(i)]);
        } else if (page == kPageSources && places != nullptr && i < int32_t(m_sources.size())) {
            // The loop stops as soon as marked is true; going on would overwrite the hit with the
            // result of the next place.
            for (int32_t p = 0; p < UserDataDLCBgm::kPlaceCount && !marked; ++p) {
                DLCBgmTrack track;
                marked = !places[p].isEmpty() &&
                         m_catalogue->getTrack(places[p].firstId, places[p].secondId, track) &&
                         track.product == m_sources[size_t(i)];
            }
        } else if (page == kPageTracks && target >= 0 && i < int32_t(m_tracks.size())) {
            marked = UserDataDLCBgm::containsEntry(target, m_tracks[size_t(i)].first, m_tracks[size_t(i)].second);
        }
        // Written for unmarked lines too, so marks that no longer apply disappear.
        showLinePart(menu->getItemNode(i), "checked", marked);
    }
    menu->setScrollCaptionById(menuExtraText(kTextMoveCaption));
    menu->relayout();
}

void DLCBgmMenu::clearMarks(int32_t page) {
    if (UIMenu* menu = m_pages[page])
        for (int32_t i = 0; i < menu->getItemCount(); ++i)
            showLinePart(menu->getItemNode(i), "checked", false);
}

void DLCBgmMenu::setDecideEnabled(int32_t page, bool on) {
    if (m_pages[page] != nullptr)
        m_pages[page]->setDecideEnabled(on);
}

void DLCBgmMenu::refreshInfo() {
    // With no target at the cursor the panel keeps its last content.
    if (m_info != nullptr && getCurrentTarget() >= 0)
        m_info->showTarget(*m_catalogue, getCurrentTarget());
}

void DLCBgmMenu::showSource() {
    if (m_info != nullptr && getCurrentSource() >= 0)
        m_info->showSource(*m_catalogue, getCurrentSource());
}

void DLCBgmMenu::playAnimation(const char* path) {
    if (UIAnimCtrl* controller = m_main.findAnimCtrl(path))
        controller->play();
}

UIMenu* DLCBgmMenu::pageInput(int32_t page, float dt, int32_t fallbackMode) {
    UIMenu* menu = m_pages[page];
    // A null result means the mode has already been changed or the screen is being left, so the
    // caller has to return without doing anything more. A negative fallback mode stands for
    // leaving the screen.
    if (menu == nullptr) {
        // A scene without the page: back to where the player came from.
        if (fallbackMode >= 0)
            m_modes.changeMode(fallbackMode);
        else
            leaveScreen();
        return nullptr;
    }
    menu->handleInput(dt);
    return menu;
}

void DLCBgmMenu::openSources(int32_t mode) {
    // The lines are rebuilt and the cursor put on the first one before showSource(), which reads
    // the source at the cursor. The mode decides what the page is for: choosing single tracks or
    // using a whole source.
    fillSources();
    if (m_pages[kPageSources] != nullptr)
        m_pages[kPageSources]->setCursor(0);
    showSource();
    playAnimation("page01/exit");
    playAnimation("page02/enter");
    m_modes.changeMode(mode);
}

void DLCBgmMenu::backToTargets() {
    playAnimation("page02/exit");
    playAnimation("page01/enter");
    m_modes.changeMode(kModeTargets);
}

void DLCBgmMenu::enterSourcePage(bool marks) {
    setDecideEnabled(kPageSources, true);
    if (m_info != nullptr)
        m_info->setView(DLCBgmInfoPanel::kViewPack);
    // Marks are shown on the page in use. The sources page serves two modes and is re-entered from
    // the tracks or a question without being rebuilt, so its marks are cleared explicitly when the
    // mode has none.
    clearMarks(kPageTargets);
    if (marks)
        refreshMarks(kPageSources);
    else
        clearMarks(kPageSources);
}

void DLCBgmMenu::leaveScreen() {
    playAnimation("page01/exit");
    playAnimation("info_exit");
    if (m_caption != nullptr)
        m_caption->fadeOut();
    // Starts the end of the screen without removing it: update() sees the flag and takes care of
    // the rest.
    m_active = false;
}

// ---- mode 0: the targets ----

void DLCBgmMenu::enterTargets() {
    refreshMarks(kPageTargets);
    setDecideEnabled(kPageTargets, true);
    if (m_info != nullptr)
        m_info->setView(DLCBgmInfoPanel::kViewList);
    refreshInfo();
}

int32_t DLCBgmMenu::updateTargets(float dt) {
    UIMenu* menu = pageInput(kPageTargets, dt, -1);
    if (menu == nullptr)
        return 0;
    const int32_t target = getCurrentTarget();
    // Result 0 decides on the line at the cursor, 1 goes back and 2 refreshes the panel for the
    // line at the cursor. The other buttons are looked at for any other result, so one frame does
    // not carry out two actions.
    switch (menu->getResult()) {
    case 0:
        if (target < 0)
            break; // nothing to decide on an empty list
        openSources(kModeSources);
        break;
    case 1:
        // The question appears only when there is something to keep or restore; otherwise the
        // screen closes directly.
        if (m_selection->hasChanges())
            m_modes.changeMode(kModeAskLeave);
        else
            leaveScreen();
        break;
    case 2:
        refreshInfo();
        break;
    default:
        if (menuPressed(ambrix::INPUT_SQUARE, kTextWholeCaption)) {
            SoundUtil::playSe(kSeButton);
            openSources(kModeWholeSource);
        } else if (target >= 0 && UserDataDLCBgm::trackHasEntry(target) &&
                   menuPressed(ambrix::INPUT_TRIANGLE, kTextClearCaption)) {
            SoundUtil::playSe(kSeButton);
            // The target is cleared first, so playTarget() works on the emptied target. Marks and
            // panel are refreshed last, as both read the save data that has just changed.
            m_selection->clearTarget(target);
            m_selection->playTarget(target, DLCBgmSelection::kNoPair);
            refreshMarks(kPageTargets);
            refreshInfo();
        }
        break;
    }
    return 0;
}

// ---- mode 1: the sources, to choose tracks ----

void DLCBgmMenu::enterSources() { enterSourcePage(true); }

int32_t DLCBgmMenu::updateSources(float dt) {
    UIMenu* menu = pageInput(kPageSources, dt, kModeTargets);
    if (menu == nullptr)
        return 0;
    switch (menu->getResult()) {
    case 0:
        if (getCurrentSource() < 0)
            break;
        playAnimation("page02/exit");
        playAnimation("page03/enter");
        // Reads the source at the cursor of the sources page, which stays as it is while the
        // tracks are shown. The cursor is set to the first track after the new lines are in place.
        fillTracks();
        if (m_pages[kPageTracks] != nullptr)
            m_pages[kPageTracks]->setCursor(0);
        m_modes.changeMode(kModeTracks);
        break;
    case 1:
        backToTargets();
        break;
    case 2:
        showSource();
        break;
    default:
        // The caption is passed to the button query only when the current target uses this source,
        // because the first test cuts the condition short.
        if (isCurrentSourceAssigned() && menuPressed(ambrix::INPUT_TRIANGLE, kTextClearCaption)) {
            SoundUtil::playSe(kSeButton);
            m_selection->removeSource(getCurrentTarget(), getCurrentSource());
            refreshMarks(kPageSources);
        }
        break;
    }
    return 0;
}

// ---- mode 2: the tracks of a source ----

void DLCBgmMenu::enterTracks() {
    setDecideEnabled(kPageTracks, true);
    if (m_info != nullptr)
        m_info->setView(DLCBgmInfoPanel::kViewList);
    refreshInfo();
    clearMarks(kPageSources);
    refreshMarks(kPageTracks);
}

int32_t DLCBgmMenu::updateTracks(float dt) {
    UIMenu* menu = pageInput(kPageTracks, dt, kModeSources);
    if (menu == nullptr)
        return 0;
    // The target still comes from the cursor of the targets page, so decisions here apply to the
    // target chosen two pages earlier.
    const int32_t target = getCurrentTarget();
    const int32_t at = rowAtCursor(menu, m_tracks);
    switch (menu->getResult()) {
    case 1:
        setDecideEnabled(kPageTracks, false);
        playAnimation("page03/exit");
        playAnimation("page02/enter");
        m_modes.changeMode(kModeSources);
        break;
    case 0:
        // A hidden track, an eleventh one or an empty list change nothing.
        if (at >= 0)
            m_selection->decideTrack(target, m_tracks[size_t(at)]);
        // Refreshed after each decision without asking whether anything changed, so marks and
        // panel follow the save data in either case.
        refreshMarks(kPageTracks);
        refreshInfo();
        setDecideEnabled(kPageTracks, true);
        break;
    case 2:
        break;
    default:
        if (menuPressed(ambrix::INPUT_SQUARE, kTextPreviewCaption)) {
            SoundUtil::playSe(kSeButton);
            // A preview leaves marks and panel alone, unlike a decision, which refreshes both.
            if (at >= 0)
                m_selection->previewTrack(target, m_tracks[size_t(at)]);
        } else if (isCurrentSourceAssigned() && menuPressed(ambrix::INPUT_TRIANGLE, kTextClearCaption)) {
            SoundUtil::playSe(kSeButton);
            // Removes the tracks of the whole source from the target, not just the one at the
            // cursor, so the marks of the entire page are refreshed.
            m_selection->removeSource(target, getCurrentSource());
            refreshMarks(kPageTracks);
            refreshInfo();
        }
        break;
    }
    return 0;
}

// ---- mode 3: the sources, to use a whole one ----

void DLCBgmMenu::enterWholeSource() { enterSourcePage(false); }

int32_t DLCBgmMenu::updateWholeSource(float dt) {
    UIMenu* menu = pageInput(kPageSources, dt, kModeTargets);
    if (menu == nullptr)
        return 0;
    switch (menu->getResult()) {
    case 0:
        // Nothing is assigned yet. The mode changes to the question, and updateQuestion() carries
        // the choice out once it is answered with yes.
        if (getCurrentSource() >= 0)
            m_modes.changeMode(kModeAskWholeSource);
        break;
    case 1:
        // Deciding is switched off while the page goes out; enterSourcePage() switches it on
        // again.
        setDecideEnabled(kPageSources, false);
        backToTargets();
        break;
    case 2:
        showSource();
        break;
    default:
        break;
    }
    return 0;
}

// ---- modes 4 and 5: the questions ----

void DLCBgmMenu::askQuestion(int32_t textId, int32_t balloonMode, int32_t frameKind) {
    if (m_balloon != nullptr) {
        BalloonMessageRecord record;
        record.mode = balloonMode;
        record.frameKind = frameKind;
        record.textId = textId;
        m_balloon->addMessage(record, true);
        m_balloon->showMessage(0, true);
    }
    if (m_question != nullptr) {
        // The cursor is put back on the first answer, so a question does not open on the one
        // picked last time.
        m_question->setEnabled(true);
        m_question->setCursor(0);
    }
}

void DLCBgmMenu::closeQuestion() {
    if (m_balloon != nullptr)
        m_balloon->startClose();
    if (m_question != nullptr)
        m_question->setEnabled(false);
}

void DLCBgmMenu::enterAskWholeSource() { askQuestion(menuExtraText(kTextAskWholeSource), BALLOON_MODE_SYSTEM, 3); }

void DLCBgmMenu::enterAskLeave() { askQuestion(menuExtraText(kTextAskLeave), BALLOON_MODE_BUCSYS, 2); }

int32_t DLCBgmMenu::updateQuestion(float dt) {
    if (m_question == nullptr)
        return 0;
    m_question->updateInput(dt);
    const int32_t result = m_question->getResult();
    // Result 0 is an answer and 1 a cancel. With anything else the question stays open and is
    // looked at again in the next frame.
    if (result != 0 && result != 1)
        return 0;
    // Yes takes both a decision and the cursor on the first item: result 0 with cursor 1 is a no,
    // and a cancel is never a yes, wherever the cursor stands.
    const bool yes = result == 0 && m_question->getCursor() == 0;
    // Closed before the branches, so that each way out below leaves no balloon or answers on the
    // screen.
    closeQuestion();
    if (m_modes.currentMode() == kModeAskWholeSource) {
        if (!yes) {
            // Here a no and a cancel mean the same: back to the list of sources, with the cursor
            // where it was.
            m_modes.changeMode(kModeWholeSource);
            return 0;
        }
        // The source is still the one at the cursor, because the menu pages receive no input while
        // a question is open.
        m_selection->useWholeSource(getCurrentSource());
        setDecideEnabled(kPageSources, false);
        backToTargets();
        return 0;
    }
    // Leaving with changes: a cancel goes back to the targets; an answer keeps or restores.
    if (result == 1) {
        refreshInfo();
        m_modes.changeMode(kModeTargets);
        return 0;
    }
    // Both answers leave the screen; they differ only in the flag given to finish(), which has to
    // run before the screen is closed down.
    m_selection->finish(yes);
    leaveScreen();
    return 0;
}
