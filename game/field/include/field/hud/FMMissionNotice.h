// The field's mission cards (layout "05_field_mission"): a card slides in when a mission is issued
// (kind 0), when an achievement target advances (kind 1) or when a mission is cleared (kind 2),
// plays its sound, shows a clear mark when the target is reached, stays 4 s and slides out. Cards
// come one after another and only while the player moves freely.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>

#include "camera/UtilMove.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class FMMissionNotice {
public:
    enum Kind : int32_t { kIssued = 0, kTargetAdvanced = 1, kCleared = 2 };
    enum State : int32_t { kShown = 0, kClearShown = 1, kLeaving = 2, kDone = 4 };
    static constexpr float kLifeSeconds = 4.0f;
    static constexpr int32_t kMissionIdMax = 510;
    static constexpr int32_t kTargetIdMax = 1240;

    explicit FMMissionNotice(int32_t kind);
    ~FMMissionNotice();
    FMMissionNotice(const FMMissionNotice&) = delete;
    FMMissionNotice& operator=(const FMMissionNotice&) = delete;

    // Fills the mission's fields (kinds 0 and 2, ids 0 to 510) or the target's (kind 1, ids 0 to
    // 1240); other ids leave the card's texts as they are.
    void setContent(int32_t id);
    void update(float dt);
    void draw();
    void playIn();
    void playOut();
    void playClearOut();
    void showClear();
    bool isAnimating() const;

    // "progress/goal" with the progress capped at the goal.
    static std::string formatTargetPoints(int32_t progress, int32_t goal);

    UtilMove<float>& getLife() { return m_life; }
    int32_t getState() const { return m_state; }
    void setState(int32_t state) { m_state = state; }
    int32_t getKind() const { return m_kind; }
    int32_t getId() const { return m_id; }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    void fillMission();
    void fillTarget();

    UtilMove<float> m_life;
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_clearInAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_clearOutAnim = nullptr;
    int32_t m_state = kShown;
    int32_t m_kind;
    int32_t m_id = -1;
};

class FMMissionNoticeList {
public:
    struct Request {
        int32_t id;
        int32_t kind;
    };
    static constexpr int32_t kIssuedSe = 276;
    static constexpr int32_t kTargetSe = 277;
    static constexpr int32_t kClearedSe = 278;

    FMMissionNoticeList() = default;
    ~FMMissionNoticeList();
    FMMissionNoticeList(const FMMissionNoticeList&) = delete;
    FMMissionNoticeList& operator=(const FMMissionNoticeList&) = delete;

    void addMissionIssued(int32_t id);
    void addMissionCleared(int32_t id);
    // A target already waiting is not queued twice.
    void addTargetAdvanced(int32_t id);
    // mayStartCard: whether a waiting card may come in now (the field lets one in only while free
    // movement is in front); a list without a field around it starts them at once.
    void update(float dt, bool mayStartCard = true);
    void draw();
    // Drops the oldest card once it has moved past its first state.
    void dropStartedCard();

    const std::deque<Request>& getRequests() const { return m_requests; }
    FMMissionNotice* getCard() const { return m_notices.empty() ? nullptr : m_notices.front().get(); }

private:
    void step(bool mayStartCard);

    std::list<std::unique_ptr<FMMissionNotice>> m_notices;
    std::deque<Request> m_requests;
    int32_t m_layoutSetting = 0;
};
