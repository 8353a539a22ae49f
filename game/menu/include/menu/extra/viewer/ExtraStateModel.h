// The extras model viewer: a character model in a small scene of its own (camera, render manager,
// the light of "Saves/field/EXTRA.xml") chosen from the entry list page. The left stick moves the
// model within its row's ranges, the right stick turns it (the pitch within the row's limits),
// R1 and L1 zoom within the row's field of view, SQUARE steps through the row's motions and their
// voices (each plays once, then the looping base motion comes back) and TRIANGLE / CROSS hide and
// show the pages. No extras state opens it; a caller pushes it above the hub or the top menu.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "menu/extra/catalogue/ExtraCatalog.h"
#include "menu/extra/core/ExtraStateBase.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class RenderManager;
}
class Camera;
class Chara;

class ExtraStateModel final : public ExtraStateBase {
public:
    static constexpr size_t kReservedEntries = 128;
    static constexpr int32_t kListRows = 10;
    static constexpr float kNear = 10.0f;
    static constexpr float kFar = 10000.0f;
    static constexpr float kEyeDistance = 350.0f;
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kStickFloor = 0.01f;
    // Field units per second at full deflection, and radians per frame of the turn.
    static constexpr float kMoveSpeed = 50.0f;
    static constexpr float kTurnStep = 0.04f;
    static constexpr float kMotionBlend = 0.2f;
    static constexpr float kTimerWrap = 60.0f;
    static constexpr int32_t kButtonL1 = 4;
    static constexpr int32_t kButtonR1 = 7;
    static constexpr int32_t kVoiceChannel = 0;

    // Lists the models, fills and opens the list page, sets up the camera and the render manager
    // with the mode's post effects and reads the lighting file.
    explicit ExtraStateModel(ExtraCore* core);
    ~ExtraStateModel() override;

    // The controls: the camera controller, then (with a model) the sticks and the zoom.
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    void onClose() override;

    // Applies the lighting file to the render manager and the mode's glow; the motion list starts
    // from its first entry.
    void loadLighting();
    // Replaces the model by the one of the chosen row.
    void loadModel();

    const std::vector<ExtraEntry>& getEntries() const { return m_entries; }
    bool isActive() const { return m_active; }
    bool isMotionPending() const { return m_motionPending; }
    int32_t getMotionIndex() const { return m_motionIndex; }
    const Vector3& getPosition() const { return m_position; }
    float getTimer() const { return m_timer; }
    Chara* getModel() const { return m_model; }
    Camera* getCamera() const { return m_camera.get(); }
    ambrix::RenderManager* getRenderManager() const { return m_renderer.get(); }
    const ExtraModelRow& getRow() const { return m_row; }

private:
    void destroyModel();
    void playMotion(int32_t motion, float blend, bool loop);
    void readMoveStick(float dt);
    void readTurnStick();
    void readZoom();
    void stepMotionList();

    std::vector<ExtraEntry> m_entries;
    bool m_active = true;
    bool m_motionPending = false;
    std::unique_ptr<ambrix::RenderManager> m_renderer;
    std::unique_ptr<Camera> m_camera;
    Chara* m_model = nullptr;
    ExtraModelRow m_row{};
    float m_timer = 0.0f;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    int32_t m_motionIndex = 0;
};
