// The talk state: one conversation with a non-player character. It holds the field still, lets a
// before-talk event take over, turns the NPC's head or body and the player towards each other,
// moves the talk camera, shows the NPC's message chain in a balloon, offers the NPC's choices in
// the shared dialog, runs the after-talk event and puts everything back at the end. The shop state
// derives from it and replaces single steps, so every step is a virtual operation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/UtilMode.h"
#include "event/Balloon.h"
#include "field/data/FMDataNpcTables.h"
#include "field/states/FMIState.h"

class CommonDialogWindow;
class FMICharacter;

class FMStateTalk : public FMIState {
public:
    static constexpr int32_t kStateId = 43;
    static constexpr int32_t kShopStateId = 39;

    enum SubMode : int32_t {
        TALK_BEFORE_EVENT = 0,
        TALK_MESSAGES = 1,
        TALK_HEAD_TURN = 2,
        TALK_BODY_TURN = 3,
        TALK_CAMERA = 4,
        TALK_BALLOON = 5,
        TALK_AFTER_EVENT = 6,
        TALK_CHOICES = 7,
        TALK_CLOSE_FOR_MISSION = 8,
        TALK_MISSION = 9,
        TALK_END = 10,
    };

    // The NPC turns only its head up to the field states' wide angle from its facing (half of it
    // for this character); beyond 90 degrees the head looks straight ahead.
    static constexpr int32_t kNarrowHeadChara = 16;
    static constexpr float kHeadStraightLimit = 1.5707964f;
    // The player glances aside (motion 40 or 30) when the NPC stands further than this off its
    // facing.
    static constexpr float kPlayerGlanceDegrees = 25.0f;
    // Mission records are 0..510.
    static constexpr int32_t kMissionCount = 511;
    // The twelve friend events after which the talk always continues: 683 + 20 k.
    static constexpr int32_t kFirstFriendEvent = 683;
    static constexpr int32_t kFriendEventStep = 20;
    static constexpr int32_t kFriendEventCount = 12;
    // The choice dialog's button caption.
    static constexpr int32_t kChoiceCaptionText = 0x40003E;

    FMStateTalk(FMICharacter* npc, int32_t npcFieldId, int32_t npcCharaId);
    ~FMStateTalk() override;

    void initialize() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    static bool isFriendEvent(int32_t eventId);
    static float headLimitFor(int32_t charaNumber);

    int32_t getSubMode() const { return m_runner != nullptr ? m_runner->currentMode() : -1; }
    FMICharacter* getNpc() const;
    static void hideFriendGauge();
    Balloon* getBalloon() const { return m_balloon.get(); }
    CommonDialogWindow* getChoiceDialog() const { return m_choiceDialog.get(); }
    const FMDataNpcMessage* getCurrentMessage() const { return m_currentMessage; }
    float getHorizontalAngle() const { return m_horizontalAngle; }
    bool isTurnAllowed() const { return m_turn; }
    bool hasEventStarted() const { return m_eventStarted; }

    // Whether the NPC's head joint is on the screen: balloons and choices run only then. The
    // field camera's projection answers unless a check is installed (headless runs).
    using OnScreenCheck = bool (*)(int32_t npcFieldId);
    static void setOnScreenCheck(OnScreenCheck check);

protected:
    virtual void enterBeforeEvent();
    virtual int32_t updateBeforeEvent(float dt);
    virtual void enterMessages();
    virtual int32_t updateMessages(float dt);
    virtual void enterHeadTurn();
    virtual int32_t updateHeadTurn(float dt);
    virtual void enterBodyTurn();
    virtual int32_t updateBodyTurn(float dt);
    virtual void enterCamera();
    virtual int32_t updateCamera(float dt);
    virtual void enterBalloon();
    virtual int32_t updateBalloon(float dt);
    virtual void enterAfterEvent();
    virtual int32_t updateAfterEvent(float dt);
    virtual void enterChoices();
    virtual int32_t updateChoices(float dt);
    virtual void enterEnd();
    virtual int32_t updateEnd(float dt);
    void enterCloseForMission();
    int32_t updateCloseForMission(float dt);
    void enterMission();
    int32_t updateMission(float dt);

    void changeSubMode(int32_t mode) { m_runner->changeMode(mode); }
    // The state's own id (43 for a talk, 39 for a shop) is the front of the queue again.
    bool isFront() const;
    bool isNpcOnScreen() const;
    // True when the world's executor reports that an event deleted every field character.
    static bool charactersDeleted();

    const FMDataNpcOutput* m_output = nullptr;
    const FMDataNpcPeople* m_people = nullptr;

private:
    // The NPC again by its field id, after an event may have removed it.
    void findNpcAgain();
    void buildMessages();
    // The next message of the chain became current: rebuild the list and show it, with a new talk
    // motion first when the message asks for one.
    void continueChain();
    // The NPC's current motion, or the current message's talk motion when it names one.
    void talkMotion(int32_t& number, int32_t& index) const;
    void turnPlayerToNpc();
    void followPlayerRotation();
    void drawTalk();

    std::unique_ptr<UtilMode<FMStateTalk>> m_runner;
    int32_t m_npcFieldId;
    int32_t m_savedThinkState = -1;
    int32_t m_talkCameraKind = -1;
    uint32_t m_npcSerial = 0;
    std::unique_ptr<Balloon> m_balloon;
    std::vector<BalloonMessageRecord> m_messages;
    const FMDataNpcMessage* m_currentMessage = nullptr;
    std::unique_ptr<CommonDialogWindow> m_choiceDialog;
    FMDataNpcChoice m_choice;
    bool m_turn = true;
    bool m_savedNeedMove = false;
    bool m_eventStarted = false;
    bool m_npcOnScreen = false;
    int32_t m_npcCharaId;
    float m_horizontalAngle = 0.0f;
};
