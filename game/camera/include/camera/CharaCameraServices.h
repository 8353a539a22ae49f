// What event characters take from this library: their movers are the event movers, and the
// targets their commands and look-at name are position targets. Installed once by the game-mode
// manager.
#pragma once

#include <cstdint>

#include "camera/MoveData.h"
#include "event/chara/Chara.h"

// An event mover driving a character: the mover's position each frame, its facing as the turn
// target, and its near-end notice as the pre-wait.
class CharaEventMover final : public CharaMover {
public:
    explicit CharaEventMover(MoveData* move) : m_move(move) {}
    ~CharaEventMover() override { delete m_move; }
    CharaEventMover(const CharaEventMover&) = delete;
    CharaEventMover& operator=(const CharaEventMover&) = delete;

    bool update(float dt) override;
    bool isMoving() const override { return m_move->isMoving(); }
    Vector3 getPosition() const override { return m_move->getPosition(); }
    bool getTurnTarget(Vector3& target) const override;
    void setPreWait(float seconds) override { m_move->setNearEndThreshold(seconds); }
    bool isPreWaiting() const override { return m_move->isMoving() && m_move->isNearEndPending(); }
    MoveData* getMove() const { return m_move; }

private:
    MoveData* m_move;
};

// The mover of a move description at the cursor, from start; null for an unknown kind.
CharaMover* buildCharaEventMover(const EventCmdArgList& cmd, int32_t& cursor, const Vector3& start);
void installCharaCameraServices();
