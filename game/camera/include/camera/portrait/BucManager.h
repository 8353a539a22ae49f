// The owner of the four bust-up portraits (two pairs: 0 with 1, 2 with 3) and of their effect
// layers. As an executor it forwards the all-portrait commands into each portrait's own queue,
// runs the one-portrait commands with the pair rule (showing one portrait of a pair focuses both
// while the partner is visible, or always in single mode), and claims the all-portrait waits only
// while every portrait's queue is empty. A system message box and the extras menu each own one:
// they run its queue, update it every frame and draw it (which draws nothing).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "camera/portrait/Buc.h"
#include "camera/portrait/BucEffectManager.h"
#include "event/EventExec.h"

class BucManager : public EventExec {
public:
    static constexpr int32_t kPortraitCount = 4;
    // Show and hide through setPortrait take half a second.
    static constexpr int32_t kPortraitFadeHundredths = 50;
    static constexpr float kPairFocusSeconds = 0.5f;

    BucManager();
    ~BucManager() override;

    // Null outside 0..3 or for a slot whose portrait could not be made.
    Buc* getPortrait(int32_t index) const;
    static int32_t getPartner(int32_t index) { return index ^ 1; }
    BucEffectManager* getEffectManager() const { return m_effects.get(); }
    bool update(float dt);
    bool draw() { return true; }
    void setOffset(const Vector3& offset);
    // Queues, in the manager's own queue, the steps that change portrait index to id: a hide when
    // the portrait group changes on a shown portrait, the new id, and a show when one is due.
    void setPortrait(int32_t index, int32_t id);
    void setSingle(bool single) { m_single = single; }
    bool isSingle() const { return m_single; }

    // ---- executor ----
    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;

private:
    // The portrait of the command's element 1, null when it names none.
    Buc* addressed(const EventCmdArgList& cmd) const;
    void applyPairRule(int32_t index);
    void forwardToPortraits(uint32_t portraitCode, const EventCmdArgList& cmd);
    void queue(std::initializer_list<uint32_t> words);

    std::array<std::unique_ptr<Buc>, kPortraitCount> m_portraits;
    std::unique_ptr<BucEffectManager> m_effects;
    bool m_single = false;
};
