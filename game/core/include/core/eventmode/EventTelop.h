// Captions laid over the picture during an event: one node of the caption scene at a time (the
// name captions 0..35 and the general captions 36..109), moved and faded as a whole or line by
// line, with waits on those movements. Position and alpha outlive a caption: the next one is
// shown where the last one stood.
#pragma once

#include <cstdint>
#include <string>

#include "camera/UtilMove.h"
#include "event/EventExec.h"
#include "ui/scene/UIDataBase.h"

class UINode;

class EventTelop : public EventExec {
public:
    static constexpr const char* kScenePath = "Saves/ui/q26_telop/uil_q26_telop01.xml";
    static constexpr uint32_t kShow = 0x75000037;
    static constexpr uint32_t kFade = 0x75000038;
    static constexpr uint32_t kMove = 0x75000039;
    static constexpr uint32_t kWaitFade = 0x7500003a;
    static constexpr uint32_t kWaitMove = 0x7500003b;
    static constexpr uint32_t kHold = 0x7500003c;
    static constexpr uint32_t kWait = 0x7500003d;
    static constexpr uint32_t kLineFade = 0x75000061;
    static constexpr uint32_t kWaitLineFade = 0x75000062;
    static constexpr int32_t kNameCaptions = 36;
    static constexpr int32_t kCaptionCount = 110;

    // Loads the caption scene.
    EventTelop();
    ~EventTelop() override;

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override { return cmd.getCode() == kWait; }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;

    void update(float dt);
    void render();
    // Numbers without a caption hide the shown one; the caption already shown stays untouched.
    void showCaption(int32_t number);
    void hideCaption();

    // "name05", "telop04"; empty for numbers that name no caption.
    static std::string captionNodeName(int32_t number);

    UIDataBase& getScene() { return m_scene; }
    UINode* getCaption() const { return m_caption; }
    const UtilMove<Vector3>& getPositionMover() const { return m_position; }
    const UtilMove<float>& getAlphaMover() const { return m_alpha; }
    // A line fade controller of the caption plays.
    bool isLineFading() const;

private:
    void fade(float from, float to, float seconds);
    void fadeLine(int32_t line, bool in, float seconds);

    UIDataBase m_scene;
    UINode* m_caption = nullptr;
    UtilMove<Vector3> m_position;
    UtilMove<float> m_alpha;
    bool m_positionMoving = true;
    bool m_alphaMoving = true;
};
