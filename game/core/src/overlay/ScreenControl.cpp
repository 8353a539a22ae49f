// The screen adjustment mode.
#include "core/overlay/ScreenControl.h"

#include <algorithm>

#include "ambrix/input/AXPadConSystem.h"
#include "ambrix/input/Input.h"
#include "core/picture/Ipu.h"
#include "data/sound/SoundUtil.h"
#include "save/saveload/SaveDataManager.h"
#include "save/systemdata/SystemDataOption.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace {

// Lets the player adjust the screen area with the pad while a check picture is shown over a
// background. The saved area seeds a grid controller, each move is clamped and stored at once, and
// confirming fades the picture out before the optional save and the close. The animate method
// steps the states but waits during a fade, so it depends on update to advance the picture.
constexpr int kScreenNewlyPressed = 1;

} // namespace

ScreenControl::ScreenControl(GameModeManager* manager, bool saveAfter)
    : GameModeBase(manager, GAME_MODE_TYPE_SCREEN_CONTROLLER), m_saveAfter(saveAfter) {}

ScreenControl::~ScreenControl() = default;

void ScreenControl::start() {
    if (m_pController == nullptr) {
        m_pController = std::make_unique<ambrix::AXPadConSystem>(kGridSize, kGridSize, "");
        m_pController->setPosition(kAreaMax, kAreaMax);
        m_pController->setPosition(SystemDataOption::getScreenAreaX(), SystemDataOption::getScreenAreaY());
        m_pController->setOption(ambrix::AXPadController::kOptionWrapVertical, false);
        m_pController->setOption(ambrix::AXPadController::kOptionWrapHorizontal, false);
        m_pController->setOption(ambrix::AXPadController::kOptionInvertVertical, true);
    }
    if (m_pPicture == nullptr) {
        m_pPicture = std::make_unique<Ipu>(kPictureShader);
        // Showing a new picture resets its fade to full alpha, so the fade-in has to be started
        // afterwards.
        m_pPicture->show(kCheckPicture, false);
        m_pPicture->fadeIn(kFadeSeconds);
        m_pBackground = std::make_unique<Ipu>(kPictureShader);
        m_pBackground->show(kBackgroundPicture, false);
        // The background gets no further updates, so this one places its camera to frame the
        // picture; a step of 0 is enough for that.
        m_pBackground->update(0.0f);
    }
    m_state = STATE_FADE_IN;
    if (m_saveAfter)
        m_pSaveManager = std::make_unique<SaveDataManager>(getManager());
}

// Column is X and row is Y. This sets the options only; writing them out is left to
// saveSystemData.
void ScreenControl::storeAreas() {
    SystemDataOption::setScreenAreaX(m_pController->getColumn());
    SystemDataOption::setScreenAreaY(m_pController->getRow());
}

void ScreenControl::onMoved() {
    // Clamping comes first because storeAreas reads the values back from the controller.
    m_pController->setColumn(std::clamp(m_pController->getColumn(), kAreaMin, kAreaMax));
    m_pController->setCursor(std::clamp(m_pController->getRow(), kAreaMin, kAreaMax));
    storeAreas();
}

bool ScreenControl::animate(float dt) {
    // Holds back state changes and input alike, so STATE_CONFIRMED is handled only once the
    // fade-out has ended.
    if (m_pPicture != nullptr && m_pPicture->isFading())
        return true;
    switch (m_state) {
    case STATE_FADE_IN:
        m_state = STATE_ADJUST;
        break;
    case STATE_CONFIRMED:
        storeAreas();
        if (m_saveAfter && m_pSaveManager != nullptr) {
            m_pSaveManager->saveSystemData();
            m_state = STATE_SAVING;
        } else {
            m_state = STATE_CLOSING;
        }
        break;
    case STATE_SAVING:
        // Zero means the save is still running; any other result closes the screen.
        if (m_pSaveManager->poll() != 0)
            m_state = STATE_CLOSING;
        break;
    case STATE_CLOSING:
        m_state = STATE_CLOSING_2;
        break;
    case STATE_CLOSING_2:
        m_pSaveManager.reset();
        m_state = STATE_DONE;
        popMode(0);
        break;
    default:
        break;
    }
    // Relies on the order of the states: those after STATE_ADJUST take no input, so a second press
    // cannot confirm again. A fade-in that has just ended falls through and reads input in the
    // same frame.
    if (m_state > STATE_ADJUST)
        return true;
    const int32_t result =
        m_pController != nullptr ? m_pController->update(dt) : ambrix::AXPadController::kResultNone;
    if (ambrix::isButtonInput(ambrix::INPUT_START, kScreenNewlyPressed) ||
        ambrix::isButtonInput(ambrix::INPUT_CIRCLE, kScreenNewlyPressed)) {
        SoundUtil::playSe(kConfirmSound);
        m_pPicture->fadeOut(kFadeSeconds);
        m_state = STATE_CONFIRMED;
    }
    // A move made in the same frame as the confirmation is still clamped and stored.
    if (result == ambrix::AXPadController::kResultMoved)
        onMoved();
    return true;
}

bool ScreenControl::update(float dt) {
    if (m_pPicture != nullptr)
        m_pPicture->update(dt);
    return true;
}

// Both pictures draw without the depth test, and the modes drawn after this one get it back on.
bool ScreenControl::render() {
    // The start method creates both pictures together, so this check covers the background as
    // well.
    if (m_pPicture == nullptr)
        return true;
    vxgl::CDX11GraphicsDevice* device = getRenderDevice();
    if (device != nullptr)
        device->setDepthTestEnable(false);
    // Without the depth test the later draw covers the earlier one, so the background must come
    // first.
    m_pBackground->render();
    m_pPicture->render();
    if (device != nullptr)
        device->setDepthTestEnable(true);
    return true;
}
