// The event characters' movers and targets, from the event movers and the position targets.
#include "camera/CharaCameraServices.h"

#include "camera/EventMoverFactory.h"
#include "camera/PositionTarget.h"
#include "camera/effect/EffectManager.h"
#include "event/chara/EventExecChara.h"

namespace {

// The result speaks only for the position. chara is set independently of it and is null for the
// kinds that do not name a character.
bool resolveCharaLookTarget(int32_t kind, int32_t id, int32_t subIndex, Vector3& position,
                            const Chara*& chara) {
    const bool found = findTargetPosition(kind, id, subIndex, position, nullptr);
    const bool namesCharacter = kind == OBJ_TYPE_CHARA || kind == OBJ_TYPE_FIELDMAP_CHARA ||
                                kind == OBJ_TYPE_CHARA_SELF || kind == OBJ_TYPE_FIELDMAP_CHARA_ID;
    chara = namesCharacter ? queryEventChara(kind, id) : nullptr;
    return found;
}

Vector3 readCharaCommandTarget(const EventCmdArgList& cmd, int32_t& cursor) {
    return readTargetPosition(cmd, cursor, nullptr);
}

// Any event character of the game modes, not only the registry's resident ones.
Chara* findCommandChara(int32_t id) {
    return queryEventChara(OBJ_TYPE_CHARA, id);
}

CharaEffectHost* eventNodeEffectHost() {
    return getEventEffectManager();
}

} // namespace

// The state is read after the step, so the call that completes the move already returns false.
bool CharaEventMover::update(float dt) {
    m_move->update(dt);
    return m_move->isMoving();
}

// Facing mode 0 means the move has no turn target, and target is then left untouched.
bool CharaEventMover::getTurnTarget(Vector3& target) const {
    return m_move->getFacingMode() != 0 && m_move->getFacing(target);
}

CharaMover* buildCharaEventMover(const EventCmdArgList& cmd, int32_t& cursor, const Vector3& start) {
    // A negative cursor starts at word 0; converted directly it would become a huge index.
    size_t at = size_t(cursor < 0 ? 0 : cursor);
    MoveData* move = nullptr;
    createMoveData(cmd, at, start, move);
    // Written back even when no mover was made, so the caller goes on after the words that were
    // read.
    cursor = int32_t(at);
    return move != nullptr ? new CharaEventMover(move) : nullptr;
}

// Chara and EventExecChara get these functions as pointers, and the ones in the unnamed namespace
// can be reached from other files only this way. A change to a signature here must match the
// corresponding setter.
void installCharaCameraServices() {
    Chara::setMoveBuilder(&buildCharaEventMover);
    Chara::setLookTargetResolver(&resolveCharaLookTarget);
    Chara::setBattleYawSource(&queryBattleFacingYaw);
    EventExecChara::setTargetReaders({&readCharaCommandTarget, &readTargetRotation});
    EventExecChara::setCharaFinder(&findCommandChara);
    EventExecChara::setNodeEffectHostSource(&eventNodeEffectHost);
}
