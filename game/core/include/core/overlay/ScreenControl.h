// The screen adjustment mode (SCREEN_CONTROLLER, type 15): a check picture over a black background
// while the player moves the two screen-area values of the options (horizontal and vertical
// percent, 80 to 100) with the direction input. Decide or START confirms; the mode then writes the
// system data file when asked to and removes itself.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/GameModeBase.h"

namespace ambrix {
class AXPadConSystem;
}
class Ipu;
class SaveDataManager;

class ScreenControl final : public GameModeBase {
public:
    static constexpr int32_t kGridSize = 102;
    static constexpr int32_t kAreaMin = 80;
    static constexpr int32_t kAreaMax = 100;
    static constexpr int32_t kCheckPicture = 8;      // IPU_GAZOU_CHECK
    static constexpr int32_t kBackgroundPicture = 2; // IPU_BLACK_BG
    static constexpr int32_t kPictureShader = 24;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr int32_t kConfirmSound = 256;

    enum State : int32_t {
        STATE_NEW = -1,
        STATE_FADE_IN = 0,
        STATE_ADJUST = 1,
        STATE_CONFIRMED = 2,
        STATE_SAVING = 3,
        STATE_CLOSING = 4,
        STATE_CLOSING_2 = 5,
        STATE_DONE = 6,
    };

    ScreenControl(GameModeManager* manager, bool saveAfter);
    ~ScreenControl() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    int32_t getState() const { return m_state; }
    ambrix::AXPadConSystem* getController() { return m_pController.get(); }
    const Ipu* getPicture() const { return m_pPicture.get(); }
    const SaveDataManager* getSaveManager() const { return m_pSaveManager.get(); }

private:
    void storeAreas();
    void onMoved();

    std::unique_ptr<ambrix::AXPadConSystem> m_pController;
    std::unique_ptr<Ipu> m_pPicture;
    std::unique_ptr<Ipu> m_pBackground;
    int32_t m_state = STATE_NEW;
    bool m_saveAfter;
    std::unique_ptr<SaveDataManager> m_pSaveManager;
};
