// The option page and its variants.
#include "menu/option/OptionBase.h"

#include <cstdio>
#include <cstring>

#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/PadCaptions.h"
#include "data/text/PadConStrID.h"
#include "data/sound/SoundUtil.h"
#include "data/text/TextTable.h"
#include "menu/option/OptionItem.h"
#include "menu/option/OptionRunLog.h"
#include "menu/option/OptionWindow.h"
#include "save/saveload/SaveDataManager.h"
#include "save/systemdata/SystemData.h"

using Pad = ambrix::AXPadController;

namespace {

constexpr int32_t kButtonLeft = 12;
constexpr int32_t kButtonRight = 13;
constexpr float kSliderStep = 10.0f;

// Builds the text's name with at least three digits, so 7 looks up STR_OPTION_DEFINE_007.
int32_t optionText(int32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "STR_OPTION_DEFINE_%03d", number);
    return TextTable::nameToId(name);
}

// The compared fields of the block: (offset, width in bytes).
struct Field {
    int32_t offset;
    int32_t bytes;
};
// Within the first 40 bytes, 4 to 5 and 22 to 23 are left out, so a change there alone does not
// cause a save. A new setting needs an entry here to be noticed.
constexpr Field kComparedFields[] = {{0, 2},  {2, 2},  {6, 2},  {16, 2}, {18, 2}, {8, 2},  {10, 2},
                                     {12, 4}, {24, 4}, {28, 4}, {20, 2}, {32, 4}, {36, 4}};

} // namespace

OptionBase::OptionBase() {
    m_modes = createGameObject<UtilMode<OptionBase>>(this);
    if (m_modes != nullptr) {
        // The modes are numbered by the order in which they are added, so it has to agree with
        // kModeMain, kModeSave and kModeIdle.
        m_modes->addMode(&OptionBase::enterMain, &OptionBase::updateMain, nullptr);
        m_modes->addMode(&OptionBase::enterSave, &OptionBase::updateSave, nullptr);
        m_modes->addMode(nullptr, &OptionBase::updateIdle, nullptr);
    }
    m_cursor = createGameObject<PadConStrID>();
    if (m_cursor != nullptr) {
        m_cursor->setButtonText(Pad::kOptionDecide, true, optionText(3));
        m_cursor->setButtonText(Pad::kOptionCancel, true, optionText(4));
        m_cursor->setButtonText(Pad::kOptionVertical, true, optionText(6));
        m_cursor->setOption(Pad::kOptionWrapVertical, true);
        m_cursor->setOption(Pad::kOptionHorizontal, false);
        m_cursor->setOption(Pad::kOptionPageVertical, false);
    }
    // On a slider row both pads are updated in one frame, so they share out the input: m_cursor
    // takes vertical moves, decide and cancel, and m_slider has those switched off.
    m_slider = createGameObject<PadConNoStrID>(100.0f, 0.0f, 100.0f, int32_t(kSliderStep), optionText(2));
    if (m_slider != nullptr) {
        m_slider->setOption(Pad::kOptionVertical, false);
        m_slider->setOption(Pad::kOptionWrapHorizontal, false);
        m_slider->setOption(Pad::kOptionDecide, false);
        m_slider->setOption(Pad::kOptionCancel, false);
        m_slider->setOption(Pad::kOptionPageHorizontal, false);
    }
    // Taken before the page can change anything; this is the state settingsChanged compares with.
    std::memcpy(m_backup, SystemDataOption::getOptionBlock(), sizeof m_backup);
}

OptionBase::~OptionBase() { release(); }

void OptionBase::start() {
    if (m_modes != nullptr)
        m_modes->changeMode(kModeMain);
}

// Clearing each pointer after its object is destroyed keeps a second call from destroying it
// twice.
void OptionBase::release() {
    destroyGameObject(m_saver);
    m_saver = nullptr;
    destroyGameObject(m_window);
    m_window = nullptr;
    destroyGameObject(m_slider);
    m_slider = nullptr;
    destroyGameObject(m_cursor);
    m_cursor = nullptr;
    destroyGameObject(m_modes);
    m_modes = nullptr;
}

bool OptionBase::animate(float) { return true; }

// The modes run before the window, so a value stepped in this frame reaches the window's own
// update in the same frame. The end of the page is told by isFinished, not by this result.
bool OptionBase::update(float dt) {
    if (m_modes != nullptr)
        m_modes->update(dt);
    if (m_window != nullptr)
        m_window->update(dt);
    return true;
}

bool OptionBase::render() {
    if (m_window != nullptr)
        m_window->draw();
    return true;
}

// Compares bytes, not actions: a switch moved and then moved back counts as unchanged, and nothing
// is saved.
bool OptionBase::settingsChanged() const {
    const uint8_t* now = SystemDataOption::getOptionBlock();
    for (const Field& field : kComparedFields)
        if (std::memcmp(now + field.offset, m_backup + field.offset, size_t(field.bytes)) != 0)
            return true;
    return false;
}

// ---- mode 0: the list ----

void OptionBase::enterMain() {
    if (m_window == nullptr)
        m_window = createGameObject<OptionWindow>();
    if (m_cursor != nullptr) {
        m_cursor->setRows(OptionWindow::kRowCount, optionText(6));
        // The cursor cannot stop on the vibration row, though storeSwitch still handles it.
        m_cursor->disableCell(0, OptionWindow::kRowVibration);
    }
    if (m_window != nullptr) {
        m_window->loadValues();
        m_window->open();
    }
}

// Brings the window, the shared slider and the decide caption in line with m_row, which must be
// set beforehand. The caption is hidden on slider and switch rows, where decide does nothing, and
// comes back on the defaults row.
void OptionBase::focusRow(bool resetRepeat) {
    if (m_window == nullptr)
        return;
    m_window->setCursor(m_row);
    const int32_t kind = m_window->getCurrentKind();
    if (kind == OptionItem::kKindScroll) {
        if (m_slider != nullptr) {
            // One slider serves all the volume rows. Without this, going from a row at 80 to one
            // at 50 would make the next step start from 80.
            m_slider->setValue(m_window->getSliderValue());
            if (resetRepeat)
                m_slider->resetRepeatCount();
        }
        if (m_cursor != nullptr)
            m_cursor->setButtonText(Pad::kOptionDecide, false, -1);
    } else if (kind == OptionItem::kKindSwitch) {
        if (m_cursor != nullptr)
            m_cursor->setButtonText(Pad::kOptionDecide, false, -1);
    } else if (m_row == OptionWindow::kRowDefaults && m_cursor != nullptr) {
        m_cursor->setButtonText(Pad::kOptionDecide, true, optionText(3));
    }
}

int32_t OptionBase::updateMain(float dt) {
    // Input waits until the window has finished animating.
    if (m_window == nullptr || m_cursor == nullptr || m_window->isAnimating())
        return 0;
    // The first focus is set here and not in enterMain, once the opening animation is over.
    if (!m_firstUpdateDone) {
        m_firstUpdateDone = true;
        m_cursor->setCursor(m_row);
        focusRow(false);
    }
    // Decide, cancel and a row move each end the frame, so a move never also steps the value of
    // the row just reached.
    switch (m_cursor->update(dt)) {
    case Pad::kResultDecide:
        if (m_row == OptionWindow::kRowDefaults) {
            m_window->decideCurrent();
            restoreDefaults();
        }
        return 0;
    case Pad::kResultCancel:
        m_modes->changeMode(kModeSave);
        return 0;
    case Pad::kResultMoved:
        m_row = m_cursor->getRow();
        focusRow(true);
        return 0;
    default:
        break;
    }
    const int32_t kind = m_window->getCurrentKind();
    if (kind == OptionItem::kKindSwitch) {
        const int32_t caption = optionText(7);
        // Right is tested first, so with both buttons pressed the switch only steps forward.
        if (checkPadButton(kButtonRight, 1, caption))
            stepSwitch(true);
        else if (checkPadButton(kButtonLeft, 1, caption))
            stepSwitch(false);
    } else if (kind == OptionItem::kKindScroll && m_slider != nullptr) {
        if (m_slider->update(dt) == Pad::kResultMoved) {
            const float value = m_slider->getValue();
            m_window->setSliderValue(value);
            storeSlider(m_row, int32_t(value));
            // storeSlider has no row for the environment volume, so it is made to follow the sound
            // effect volume after each slider change.
            SystemDataOption::setEnvVolume(SystemDataOption::getSeVolume());
        }
    }
    return 0;
}

void OptionBase::stepSwitch(bool forward) {
    // The cast holds only on a switch row; updateMain checks the kind before calling.
    auto* item = static_cast<OptionSwitchItem*>(m_window->getCurrentItem());
    if (forward)
        item->next();
    else
        item->previous();
    storeSwitch(m_row, item->getIndex());
    SoundUtil::playSe(kSeSwitch);
}

// Vibration and comskip list their "on" choice first, so index 0 is stored as 1 and any other as
// 0. The remaining rows store the index as it is.
void OptionBase::storeSwitch(int32_t row, int32_t index) {
    switch (row) {
    case OptionWindow::kRowVibration:
        SystemDataOption::setVibration(index == 0 ? 1 : 0);
        break;
    case OptionWindow::kRowComskip:
        SystemDataOption::setKeepAutoForward(index == 0 ? 1 : 0);
        break;
    case OptionWindow::kRowEventSkip:
        SystemDataOption::setEventSkipMode(index);
        break;
    case OptionWindow::kRowCameraUpDown:
        SystemDataOption::setCameraInvertY(index);
        break;
    case OptionWindow::kRowCameraLeftRight:
        SystemDataOption::setCameraInvertX(index);
        break;
    case OptionWindow::kRowDifficulty:
        SystemDataOption::setGameOptionLevel(index);
        break;
    default:
        break;
    }
}

void OptionBase::storeSlider(int32_t row, int32_t value) {
    switch (row) {
    case OptionWindow::kRowBgm:
        SystemDataOption::setBgmVolume(value);
        break;
    case OptionWindow::kRowVoice:
        SystemDataOption::setVoiceVolume(value);
        break;
    case OptionWindow::kRowSe:
        SystemDataOption::setSeVolume(value);
        break;
    case OptionWindow::kRowMovie:
        SystemDataOption::setMovieVolume(value);
        break;
    default:
        break;
    }
}

void OptionBase::restoreDefaults() {
    // Also applies the volumes and switches vibration on; the screen offsets stay.
    SystemDataOption::resetToDefaults();
    // The window and the slider keep values of their own, so both are refreshed after the reset.
    m_window->loadValues();
    if (m_window->getCurrentKind() == OptionItem::kKindScroll && m_slider != nullptr)
        m_slider->setValue(m_window->getSliderValue());
}

// ---- mode 1: closing and saving ----

void OptionBase::enterSave() {
    if (m_window != nullptr)
        m_window->close();
    // Leaving m_saver null tells updateSave that there is nothing to wait for.
    if (!settingsChanged())
        return;
    // A play-through that has cleared the game hands its unlocks to the system data first.
    SystemData::mergeIfClear();
    m_saver = createGameObject<SaveDataManager>(m_owner);
    if (m_saver != nullptr)
        m_saver->saveSystemData();
}

// Runs each frame after cancel: waits for the window to close, then for the save to settle, and
// marks the page finished before going idle.
int32_t OptionBase::updateSave(float) {
    if (m_window != nullptr && m_window->isAnimating())
        return 0;
    if (m_saver == nullptr) {
        m_finished = true;
        OptionRunLog::noteFinished(m_pageType, m_backup, SystemDataOption::getOptionBlock(), false, 0);
        m_modes->changeMode(kModeIdle);
        return 0;
    }
    const int32_t status = m_saver->poll();
    // Neither 0 nor the pending status is an outcome yet, so polling goes on next frame.
    if (status == 0 || status == kSavePollPending)
        return 0;
    m_saveStatus = status;
    m_saved = status == kSavePollSaved;
    // The master select page ends only on these three outcomes. With any other it stays in this
    // mode and polls again, while the other pages end on whatever outcome arrives.
    if (m_pageType == kPageMasterSelect) {
        m_finished = status == kSavePollSaved || status == kSavePollSaveAbandoned ||
                     status == kSavePollSystemNotRestored;
        if (!m_finished)
            return 0;
    } else {
        m_finished = true;
    }
    OptionRunLog::noteFinished(m_pageType, m_backup, SystemDataOption::getOptionBlock(), true, status);
    // Going idle keeps the finish from being logged again on the next frame.
    m_modes->changeMode(kModeIdle);
    return 0;
}

// ---- mode 2: idle ----

int32_t OptionBase::updateIdle(float) { return 0; }

// ---- the pages ----

bool OptionTitle::update(float dt) {
    const bool result = OptionBase::update(dt);
    // Asked once: a second request before the manager runs them would pop the title as well.
    if (result && isFinished() && !m_popRequested && getOwnerManager() != nullptr) {
        m_popRequested = true;
        getOwnerManager()->requestPop(0);
    }
    return true;
}

bool OptionOther::update(float dt) {
    const bool result = OptionBase::update(dt);
    // isFinished stays true from the end of the save on, so m_popRequested limits this to one
    // request.
    if (result && isFinished() && !m_popRequested && getOwnerManager() != nullptr) {
        m_popRequested = true;
        getOwnerManager()->requestPop(0);
    }
    return true;
}

// Puts the active channel back to full volume whichever way the page goes, including when
// Option::createPage replaces it.
OptionMasterSelect::~OptionMasterSelect() { SoundUtil::setBgmVolumeNow(1.0f, SoundUtil::kActiveBgmChannel); }
