// The school map menu: building its windows from the place records, its 25 modes, the message
// line, the changing-room question and how it closes.
#include "field/schoolmap/SchoolMapMenuController.h"

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/PadConStrID.h"
#include "data/story/SchoolMapData.h"
#include "data/text/TextTable.h"
#include "field/hud/FMHudElementBase.h"
#include "field/schoolmap/SchoolMapPlaceWindow.h"
#include "field/schoolmap/SchoolMapTopSelect.h"
#include "screenlayout/AnimatorBase.h"
#include "ui/widgets/CommonDialogWindow.h"

namespace {

// Runs the school map as a numbered mode machine over a top list of areas, one window per place
// with children, and a question dialog. The constructor loads the layouts, builds the windows and
// registers the modes; start() enters mode 0, and update() runs the current mode before moving the
// animations on. The usual path is 0, 1, 4 for the top list, then 5, 6, 7 for a place window, and
// 8, 10 or 23 to close. m_current is the window taking input and m_parent the one above it, if
// any. The owner polls isFinished() to learn when the screen is gone.
constexpr int32_t kSchoolMapResultDecided = 0;
constexpr int32_t kSchoolMapResultCancelled = 1;

} // namespace

void SchoolMapMenuController::registerFactory() {
    SchoolMapMenu::setFactory([]() -> SchoolMapMenu* { return createGameObject<SchoolMapMenuController>(); });
}

// The layouts must be loaded before buildWindows(), because the windows look up their panes and
// animators by name while they are constructed.
SchoolMapMenuController::SchoolMapMenuController() {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr)
        m_layout->load(kLayoutName);
    m_markerLayout = ambrix::AXLayout::create();
    if (m_markerLayout != nullptr)
        m_markerLayout->load(kMarkerLayoutName);
    // The marker templates only give the markers their clones.
    fmhud::setVisible(fmhud::findPane(m_markerLayout, "Root_sclmap_add_m"), false);
    fmhud::setVisible(fmhud::findPane(m_markerLayout, "Root_sclmap_add_s"), false);
    m_message = fmhud::findPane(m_layout, "Txt_msg_00");
    m_inAnim = fmhud::createAnimator(m_layout, "Tag_school_map_in");
    m_outAnim = fmhud::createAnimator(m_layout, "Tag_school_map_out");
    buildWindows();

    using M = SchoolMapMenuController;
    // A mode's number is its place in this list, and the changeMode() calls use those numbers
    // directly. A mode inserted in the middle would shift the later ones and send those calls to
    // the wrong place.
    m_modes.addMode(&M::enterOpen, &M::updateOpen, nullptr);                 // 0
    m_modes.addMode(nullptr, &M::updateWaitOpen, nullptr);                   // 1
    m_modes.addMode(nullptr, &M::updateToMode3, nullptr);                    // 2
    m_modes.addMode(nullptr, &M::updateToMode4, nullptr);                    // 3
    m_modes.addMode(&M::enterTopList, &M::updateTopList, nullptr);           // 4
    m_modes.addMode(&M::enterPlace, &M::updatePlace, nullptr);               // 5
    m_modes.addMode(&M::enterCheckWindow, &M::updateCheckWindow, nullptr);   // 6
    m_modes.addMode(nullptr, &M::updatePlaceList, nullptr);                  // 7
    m_modes.addMode(&M::enterDecided, &M::updateToMode9, nullptr);           // 8
    m_modes.addMode(nullptr, &M::updateWait, nullptr);                       // 9
    m_modes.addMode(&M::enterConfirmed, &M::updateToMode11, nullptr);        // 10
    m_modes.addMode(nullptr, &M::updateWait, nullptr);                       // 11
    m_modes.addMode(&M::enterChangeWindow, &M::updateChangeWindow, nullptr); // 12
    m_modes.addMode(nullptr, &M::updateToMode7, nullptr);                    // 13
    m_modes.addMode(&M::enterAsk, &M::updateAsk, nullptr);                   // 14
    m_modes.addMode(nullptr, &M::updateAskOpening, nullptr);                 // 15
    m_modes.addMode(nullptr, &M::updateAskInput, nullptr);                   // 16
    m_modes.addMode(&M::enterAskClose, &M::updateAskClose, nullptr);         // 17
    m_modes.addMode(nullptr, &M::updateAskClosing, nullptr);                 // 18
    m_modes.addMode(&M::enterBackToTop, &M::updateBackToTop, nullptr);       // 19
    m_modes.addMode(nullptr, &M::updateToMode2, nullptr);                    // 20
    m_modes.addMode(nullptr, &M::updateWait, nullptr);                       // 21
    m_modes.addMode(nullptr, &M::updateWait, nullptr);                       // 22
    m_modes.addMode(&M::enterCancelled, &M::updateToMode24, nullptr);        // 23
    m_modes.addMode(nullptr, &M::updateWait, nullptr);                       // 24
}

// The windows and the top list hold pointers to panes and animators of the two layouts, so the
// layouts are deleted last.
SchoolMapMenuController::~SchoolMapMenuController() {
    for (SchoolMapPlaceWindow* window : m_placeWindows)
        destroyGameObject(window);
    m_placeWindows.clear();
    m_topSelect.reset();
    destroyGameObject(m_dialog);
    ambrix::deleteLayout(m_markerLayout);
    ambrix::deleteLayout(m_layout);
}

// ---- building ----

void SchoolMapMenuController::buildWindows() {
    // Records without a parent form the top list. Its marks are added only after build(), as they
    // take their person and event flags from the finished windows.
    const SchoolMapData* data = SchoolMapData::getInstance();
    std::vector<int32_t> topAreas;
    for (const SchoolMapEntry& entry : data->getEntries())
        if (entry.parent == -1)
            topAreas.push_back(entry.index);
    m_topSelect = std::make_unique<SchoolMapTopSelect>(m_layout, topAreas);
    build(topAreas);
    // An area without a window gets no mark, yet still counts as a row: i remains the row in the
    // top list.
    for (size_t i = 0; i < topAreas.size(); ++i)
        if (SchoolMapPlaceWindow* window = findWindowOf(topAreas[i]))
            m_topSelect->addMark(m_markerLayout, int32_t(i), window->getPersonFlag(),
                                          window->getEventFlag());
}

// Makes a window for each listed record that has children. The index in the list becomes the
// window's kind, and a skipped record still uses up its number: if row 1 has no children, the
// window of row 2 still gets kind 2.
void SchoolMapMenuController::build(const std::vector<int32_t>& list) {
    const SchoolMapData* data = SchoolMapData::getInstance();
    for (size_t i = 0; i < list.size(); ++i) {
        const std::vector<int32_t> children = data->getChildren(list[i]);
        if (children.empty())
            continue;
        SchoolMapPlaceWindow* window = createGameObject<SchoolMapPlaceWindow>(m_layout, int32_t(i), children);
        if (window == nullptr)
            continue;
        window->setRecordIndex(list[i]);
        window->addRowMarkers(m_markerLayout);
        // The window is registered before its floors are built, and summaries() comes last,
        // because it finds the floor windows through m_placeWindows and reads flags that are
        // complete only by then.
        m_placeWindows.push_back(window);
        buildFloors(children, int32_t(i));
        summaries(children, window);
    }
}

// Does the same one level down, where kind stays that of the area and the index becomes the floor.
// It calls build() again for the children, and the recursion ends at records that have none.
void SchoolMapMenuController::buildFloors(const std::vector<int32_t>& list, int32_t kind) {
    const SchoolMapData* data = SchoolMapData::getInstance();
    for (size_t j = 0; j < list.size(); ++j) {
        const std::vector<int32_t> children = data->getChildren(list[j]);
        if (children.empty())
            continue;
        SchoolMapPlaceWindow* window =
            createGameObject<SchoolMapPlaceWindow>(m_layout, kind, int32_t(j), children);
        if (window == nullptr)
            continue;
        window->setRecordIndex(list[j]);
        window->addRowMarkers(m_markerLayout);
        m_placeWindows.push_back(window);
        build(children);
        summaries(children, window);
    }
}

// Lifts the person and event flags of the windows below onto this window's rows. The walk ends at
// the first row without a window of its own, so a building with four floor windows gets up to four
// summary markers, while a list that starts with a plain place gets none.
void SchoolMapMenuController::summaries(const std::vector<int32_t>& list, SchoolMapPlaceWindow* window) {
    for (size_t j = 0; j < list.size(); ++j) {
        const SchoolMapPlaceWindow* below = findWindowOf(list[j]);
        if (below == nullptr) {
            // The row markers once more: their clones exist already and are reused.
            window->addRowMarkers(m_markerLayout);
            return;
        }
        window->addSummaryMarker(m_markerLayout, int32_t(j), below->getPersonFlag(), below->getEventFlag());
    }
}

// A null result also serves as the test that a record has no lower level to enter.
SchoolMapPlaceWindow* SchoolMapMenuController::findWindowOf(int32_t recordIndex) const {
    for (SchoolMapPlaceWindow* window : m_placeWindows)
        if (window->getRecordIndex() == recordIndex)
            return window;
    return nullptr;
}

// ---- per frame ----

void SchoolMapMenuController::start() { m_modes.changeMode(0); }

// The mode runs first, so an animation it starts is already moved on by the layout updates of the
// same frame.
void SchoolMapMenuController::update(float dt) {
    m_modes.update(dt);
    if (m_dialog != nullptr)
        m_dialog->animate(dt);
    if (m_markerLayout != nullptr)
        m_markerLayout->update(dt);
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void SchoolMapMenuController::render() {
    if (m_layout != nullptr)
        m_layout->draw();
    if (m_markerLayout != nullptr)
        m_markerLayout->draw();
    // Drawn last, so the question lies over the map and its markers.
    if (m_dialog != nullptr)
        m_dialog->draw();
}

bool SchoolMapMenuController::isFinished() const {
    // Before any screen animation has been started there is none to wait for, and m_finished alone
    // decides.
    const vxgl::scl::CAnimatorBase* playing =
        m_screenAnimation == kAnimationIn ? m_inAnim : m_screenAnimation == kAnimationOut ? m_outAnim : nullptr;
    return !fmhud::isPlaying(playing) && m_finished != 0;
}

// A null record leaves the current line standing, while a record without a text clears it.
void SchoolMapMenuController::showComment(const int32_t* record) {
    if (record == nullptr)
        return;
    const char* text = SchoolMapData::getInstance()->getCommentText(*record);
    ambrix::setPaneText(m_message, text != nullptr ? text : "");
}

void SchoolMapMenuController::openScreen() {
    if (m_open != 0)
        return;
    m_open = 1;
    fmhud::playOnce(m_inAnim);
    m_screenAnimation = kAnimationIn;
}

// The flag is stored even when the screen was already closed, but the out animation and the hiding
// of panes happen once per opening. isFinished() still holds back until that animation ends.
void SchoolMapMenuController::closeScreen(uint8_t finished) {
    if (m_open != 0) {
        m_open = 0;
        fmhud::playOnce(m_outAnim);
        m_screenAnimation = kAnimationOut;
        // The top picture stays visible only when no area has been chosen, as after a cancel in
        // the top list.
        m_topSelect->setTopPicVisible(m_chosenTopRow == -1);
        for (size_t i = 0; i < m_placeWindows.size(); ++i)
            m_placeWindows[i]->closeWithSelection(int32_t(i) == m_chosenTopRow);
    }
    m_finished = finished;
}

// ---- modes ----

void SchoolMapMenuController::enterOpen() {
    openScreen();
    m_topSelect->open();
    showComment(m_topSelect->getSelectedEntry());
}

int32_t SchoolMapMenuController::updateOpen(float) {
    m_modes.changeMode(1);
    return 0;
}

int32_t SchoolMapMenuController::updateWaitOpen(float) {
    // Input waits for both the screen and the top list to come to rest.
    if (!fmhud::isPlaying(m_inAnim) && !m_topSelect->isAnimating())
        m_modes.changeMode(4);
    return 0;
}

int32_t SchoolMapMenuController::updateToMode3(float) {
    m_modes.changeMode(3);
    return 0;
}

int32_t SchoolMapMenuController::updateToMode4(float) {
    m_modes.changeMode(4);
    return 0;
}

// Forgets the earlier choice each time the top list takes over; closeScreen() reads the -1 as no
// area chosen.
void SchoolMapMenuController::enterTopList() {
    m_chosenTopRow = -1;
    m_chosenTopRecord = nullptr;
    m_current = nullptr;
}

int32_t SchoolMapMenuController::updateTopList(float dt) {
    // The marks come in once the list has stopped moving. This is checked each frame, so it also
    // brings them back after a return from a place window.
    if (!m_topSelect->areMarksShown() && !m_topSelect->isAnimating())
        m_topSelect->showMarks();
    m_topSelect->updateInput(dt);
    const int32_t result = m_topSelect->getResult();
    if (result == kSchoolMapResultDecided) {
        m_chosenTopRecord = m_topSelect->getSelectedEntry();
        // Without a selected entry the decision is dropped and the list keeps running.
        if (m_chosenTopRecord != nullptr) {
            m_chosenTopRow = m_topSelect->getCursor();
            m_modes.changeMode(5);
        }
    } else if (result == kSchoolMapResultCancelled) {
        m_modes.changeMode(23);
    }
    showComment(m_topSelect->getSelectedEntry());
    return 0;
}

// The top list steps aside only if the area has a window. If not, m_current becomes null and
// updatePlace() goes to mode 23, which closes the menu as a cancel does.
void SchoolMapMenuController::enterPlace() {
    SchoolMapPlaceWindow* window = m_chosenTopRecord != nullptr ? findWindowOf(*m_chosenTopRecord) : nullptr;
    if (window != nullptr) {
        m_topSelect->enter();
        window->open();
    }
    m_current = window;
}

int32_t SchoolMapMenuController::updatePlace(float) {
    m_modes.changeMode(m_current != nullptr ? 6 : 23);
    return 0;
}

void SchoolMapMenuController::enterCheckWindow() {
    if (m_current == nullptr)
        m_finished = 1;
}

int32_t SchoolMapMenuController::updateCheckWindow(float) {
    if (m_current != nullptr)
        m_modes.changeMode(7);
    return 0;
}

// Mode 7 serves area windows and floor windows alike; m_current says which one gets the input.
int32_t SchoolMapMenuController::updatePlaceList(float dt) {
    if (m_current == nullptr)
        return 0;
    if (!m_current->areMarkersShown() && !m_current->isAnimating())
        m_current->showMarkers();
    m_current->update(dt);
    m_lastPlaceResult = m_current->getLastResult();
    if (m_lastPlaceResult == kSchoolMapResultDecided) {
        // Points into the window's own row list, so it stays usable in later modes as long as that
        // window exists.
        m_chosenPlace = m_current->getCurrentRecord();
        // The changing room is tested first because it asks a question instead of being chosen at
        // once. Next come places with a window of their own, which open it through mode 12; the
        // rest are final choices and go to mode 8.
        if (m_chosenPlace != nullptr && *m_chosenPlace == SchoolMapData::kChangingRoom)
            m_modes.changeMode(14);
        else if (m_chosenPlace != nullptr && findWindowOf(*m_chosenPlace) != nullptr)
            m_modes.changeMode(12);
        else
            m_modes.changeMode(8);
    } else if (m_lastPlaceResult == kSchoolMapResultCancelled) {
        // Cancel climbs one level: from a floor window to its parent through mode 12, from an area
        // window to the top list through mode 19.
        m_modes.changeMode(m_parent != nullptr ? 12 : 19);
    }
    showComment(m_current->getCurrentRecord());
    return 0;
}

// Closing as a plain choice sets m_decided, a yes to the changing-room question sets m_confirmed,
// and a cancel sets neither; m_finished is 1 in the three cases.
void SchoolMapMenuController::enterDecided() {
    closeScreen(1);
    m_decided = 1;
}

int32_t SchoolMapMenuController::updateToMode9(float) {
    m_modes.changeMode(9);
    return 0;
}

// Keeps its mode for good. Modes 9, 11 and 24 rest here after the screen was told to close, while
// update() goes on moving the out animation.
int32_t SchoolMapMenuController::updateWait(float) { return 0; }

void SchoolMapMenuController::enterConfirmed() {
    closeScreen(1);
    m_confirmed = 1;
    // The dialog is still open when yes is chosen, so it closes together with the screen.
    if (m_dialog != nullptr)
        m_dialog->close();
}

int32_t SchoolMapMenuController::updateToMode11(float) {
    m_modes.changeMode(11);
    return 0;
}

// One mode serves both directions: a set m_parent means going up, a null one going down to the
// window of m_chosenPlace.
void SchoolMapMenuController::enterChangeWindow() {
    if (m_parent != nullptr) {
        // Back up one level, to the building's window.
        if (m_current != nullptr)
            m_current->close();
        // The parent was never closed when its child opened, so it is told to take over again and
        // needs no open().
        m_parent->leaveChild();
        m_current = m_parent;
        m_parent = nullptr;
        return;
    }
    SchoolMapPlaceWindow* found = m_chosenPlace != nullptr ? findWindowOf(*m_chosenPlace) : nullptr;
    if (found != nullptr) {
        if (m_current != nullptr)
            m_current->enterChild();
        found->open();
    }
    // m_parent must take the old window before m_current is overwritten, or the way back would be
    // lost.
    m_parent = m_current;
    m_current = found;
}

int32_t SchoolMapMenuController::updateChangeWindow(float) {
    m_modes.changeMode(m_current != nullptr ? 13 : 19);
    return 0;
}

int32_t SchoolMapMenuController::updateToMode7(float) {
    m_modes.changeMode(7);
    return 0;
}

void SchoolMapMenuController::enterAsk() {
    // A closed dialog is kept after its question ends, so the one from an earlier question is
    // destroyed before the pointer is replaced.
    destroyGameObject(m_dialog);
    m_dialog = createGameObject<CommonDialogWindow>();
    // Without a dialog the modes still run through: 15 and 16 pass on at once, 17 and 18 follow,
    // and mode 7 resumes the place list.
    if (m_dialog == nullptr)
        return;
    m_dialog->setContent(TextTable::getText(kTextChangingRoomQuestion),
                         {TextTable::getText(kTextChangingRoomYes), TextTable::getText(kTextChangingRoomNo)},
                         kSchoolMapTextBack, true);
    // Starts on the second answer, no, so pressing decide straight away does not confirm.
    m_dialog->setCursor(1);
    m_dialog->open();
    if (PadConStrID* pad = m_dialog->getPadController())
        pad->setButtonText(ambrix::AXPadController::kOptionCancel, true, kSchoolMapTextBack);
}

int32_t SchoolMapMenuController::updateAsk(float) {
    m_modes.changeMode(15);
    return 0;
}

int32_t SchoolMapMenuController::updateAskOpening(float) {
    // A missing dialog counts as one that has finished opening, so the menu cannot hang here.
    if (m_dialog == nullptr || !m_dialog->isAnimating())
        m_modes.changeMode(16);
    return 0;
}

int32_t SchoolMapMenuController::updateAskInput(float dt) {
    if (m_dialog == nullptr) {
        m_modes.changeMode(17);
        return 0;
    }
    m_dialog->updateInput(dt);
    const int32_t result = m_dialog->getResult();
    // Cursor 0 is yes and leads to mode 10. A decision on no and a cancel both close only the
    // question; any other result keeps it waiting.
    if (result == kSchoolMapResultDecided && m_dialog->getCursor() == 0)
        m_modes.changeMode(10);
    else if (result == kSchoolMapResultDecided || result == kSchoolMapResultCancelled)
        m_modes.changeMode(17);
    return 0;
}

void SchoolMapMenuController::enterAskClose() {
    if (m_dialog != nullptr)
        m_dialog->close();
}

int32_t SchoolMapMenuController::updateAskClose(float) {
    m_modes.changeMode(18);
    return 0;
}

int32_t SchoolMapMenuController::updateAskClosing(float) {
    // m_current was not touched by the question, so mode 7 goes on with the same window and cursor
    // row.
    if (m_dialog == nullptr || !m_dialog->isAnimating())
        m_modes.changeMode(7);
    return 0;
}

// The area window closes while the top list returns. Modes 20, 2 and 3 then lead to mode 4, which
// clears m_current.
void SchoolMapMenuController::enterBackToTop() {
    if (m_current != nullptr)
        m_current->close();
    m_topSelect->back();
}

int32_t SchoolMapMenuController::updateBackToTop(float) {
    m_modes.changeMode(20);
    return 0;
}

int32_t SchoolMapMenuController::updateToMode2(float) {
    m_modes.changeMode(2);
    return 0;
}

// Used for a cancel in the top list and for an area without a window.
void SchoolMapMenuController::enterCancelled() { closeScreen(1); }

int32_t SchoolMapMenuController::updateToMode24(float) {
    m_modes.changeMode(24);
    return 0;
}
