// One bust-up portrait: the large character picture beside a speech balloon or system message, at
// one of four places (0..3). The picture itself is not drawn here: the portrait keeps its id, a
// show state and a focus state with a timed focus move, marks the ids it shows in the system
// save data, and runs the portrait commands and waits of event scripts. No step makes a portrait
// visible, so its move and focus waits end at once.
#pragma once

#include <cstdint>

#include "camera/UtilMove.h"
#include "event/EventExec.h"
#include "ui/scene/UIDataBase.h"
#include "vxgl/math/Vector.h"

class BucIcon;

class Buc : public EventExec {
public:
    // showState and focusState.
    static constexpr int32_t kStateNone = -1;
    static constexpr int32_t kShown = 0;
    static constexpr int32_t kHidden = 1;
    static constexpr int32_t kFocused = 0;
    static constexpr int32_t kUnfocused = 1;

    explicit Buc(int32_t index);
    ~Buc() override;

    // Portrait ids: the valid ids and their groups (an unknown id counts as group -1).
    static bool isValidPortraitId(int32_t id);
    static int32_t getPortraitGroup(int32_t id);

    // Marks a valid id as seen in the system save data; an invalid id resets the portrait, a valid
    // one is kept and the visible flag applied to the scene again.
    void setChara(int32_t id);
    // Invisible, no id, movers at rest at zero, no show or focus state.
    void reset();
    // The picture is not drawn, so showing and hiding change nothing.
    void show(float) {}
    void hide(float) {}
    // Focus moves (0,0,0) -> (1,1,0) over seconds; once until an unfocus.
    void focus(float seconds);
    // Only a visible portrait that is not already unfocused.
    void unfocus(float seconds);
    void setVisible(bool visible, bool force);
    bool isMoving() const;
    bool isFocusMoving() const;
    // Advances the movers and an attached icon.
    bool update(float dt);
    void render() { m_scene.render(0, 0); }

    // What the save messages ask of a portrait: fading takes no action, and a portrait is busy
    // while it moves.
    void fadeTo(float) {}
    bool isBusy() const { return isMoving(); }
    // Asked by owners; a portrait answers no and ignores the vector.
    bool isExtraActive() const { return false; }
    void setExtraVector(const Vector3&) {}

    void setOffset(const Vector3& offset) { m_offset = offset; }
    const Vector3& getOffset() const { return m_offset; }
    int32_t getIndex() const { return m_index; }
    int32_t getPortraitId() const { return m_portraitId; }
    int32_t getShowState() const { return m_showState; }
    int32_t getFocusState() const { return m_focusState; }
    bool isVisible() const { return m_visible; }
    const UIDataBase& getScene() const { return m_scene; }
    // The movers, for owners that drive a portrait's motion.
    UtilMove<Vector3>& getVectorMover() { return m_vectorMover; }
    UtilMove<float>& getScalarMover() { return m_scalarMover; }
    const UtilMove<Vector3>& getFocusMover() const { return m_focusMover; }

    // ---- executor ----
    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool isMyQueryCommand(const EventCmdArgList& cmd) override;
    bool execImmediate(const EventCmdArgList&) override { return false; }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    // Handled; the result is left as it is.
    bool execQuery(const EventCmdArgList&, EventQueryResult&) override { return true; }

private:
    bool addressesMe(const EventCmdArgList& cmd) const { return cmd.hasArgument(1) && cmd.getInt(1) == m_index; }

    UIDataBase m_scene;
    BucIcon* m_icon = nullptr;
    int32_t m_portraitId = -1;
    int32_t m_index;
    int32_t m_showState = kStateNone;
    int32_t m_focusState = kStateNone;
    bool m_visible = false;
    UtilMove<Vector3> m_vectorMover;
    UtilMove<Vector3> m_focusMover;
    UtilMove<float> m_scalarMover;
    Vector3 m_offset{0.0f, 0.0f, 0.0f};
};
