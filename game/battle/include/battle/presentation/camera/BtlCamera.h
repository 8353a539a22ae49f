// The battle camera: the game's camera with the two links the battle's framing controllers need,
// the character manager (which the camera answers for as the controllers' view of the battle
// characters) and the stage. The battle creates it before the stage and gives it each stage it
// makes; every battle controller the camera creates is told where the characters and the stage
// are.
#pragma once

#include <cstdint>

#include "camera/Camera.h"
#include "camera/CameraCPreset.h"

class BtlChara;
class BtlCharaMgr;
class BtlField;

class BtlCamera : public Camera, public CameraBattleCharacters {
public:
    explicit BtlCamera(BtlCharaMgr* charaMgr) : m_charaMgr(charaMgr) {}
    ~BtlCamera() override = default;
    BtlCamera(const BtlCamera&) = delete;
    BtlCamera& operator=(const BtlCamera&) = delete;

    // The base's controller change, then the links: the preset (4) and the second player camera
    // (6) get the characters and the stage, the player camera (5) the characters; other kinds
    // none. A controller made before the stage link was set keeps a null stage until its kind is
    // set again.
    void setControllerType(int32_t kind) override;
    void setStage(BtlField* stage) { m_stage = stage; }
    BtlField* getStage() const { return m_stage; }
    BtlCharaMgr* getCharaMgr() const { return m_charaMgr; }

    // The battle's animate resets the controller's frame step; the controllers keep none yet.
    void resetController() {}
    void setFieldOfView(float radians) { setFov(radians); }
    float getFieldOfView() const { return getFov(); }

    // ---- the battle characters as the framing controllers see them: the current character is
    // the manager's actor, the active one its target; a selector frames those that have not
    // escaped; each with its model's place and yaw, its focus offset and its record's camera
    // height and radius ----
    bool getCurrentChara(CameraFramedChara& out) override;
    bool getActiveChara(CameraFramedChara& out) override;
    void selectCharas(int32_t selector, std::vector<CameraFramedChara>& out) override;

private:
    static void frame(const BtlChara& chara, CameraFramedChara& out);

    BtlCharaMgr* m_charaMgr;
    BtlField* m_stage = nullptr;
};
