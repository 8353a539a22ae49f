// A small field for the script tests: a character core with a player, enemies and NPCs, a brain
// that answers from a few settings and remembers what it was told, and model characters whose
// motions all play for one second.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "field/FieldProbe.h"
#include "FieldCharacterFrame.h"
#include "event/chara/Chara.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/character/FMElementHelper.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"

namespace scripttest {

// A model character without files whose motions 0 to 99 each last one second.
class TimedModel final : public Chara {
public:
    static constexpr int32_t kMotionCount = 100;
    TimedModel() : Chara(-1, 0), m_data(1.0f, {}) {
        for (int32_t motion = 0; motion < kMotionCount; ++motion) {
            ambrix::MotionEntry entry;
            entry.id = motion;
            entry.motionData = &m_data;
            addMotion(entry);
        }
    }
    // The motion it plays, as "11 loop" or "21 once".
    std::string playing() const {
        return std::to_string(m_motion.current().id) + (m_motion.current().loop ? " loop" : " once");
    }
    float getMotionSpeed() const { return m_motion.current().speed; }
    float getMotionTime() const { return m_motion.current().frame; }

private:
    vxgl::CMotionData m_data;
};

// An enemy brain in miniature: the player is in range within `range` of the character's origin,
// and within `maxRange` in its largest range.
class RecordingBrain final : public FMBrainBase {
public:
    bool update(float dt) override {
        FMBrainBase::update(dt);
        setMoveDelta(stepMover(dt));
        stepRotationAndScale(dt);
        return true;
    }
    void setThinkState(int32_t state) override { thinkState = state; }
    int32_t getThinkState() const override { return thinkState; }
    float getWaitTime() const override { return waitTime; }
    float getMoveSpeed() const override { return moveSpeed; }
    Vector3 getRandomRangePosition() const override { return strollTarget; }
    Vector3 getOriginPosition() const override { return origin; }
    bool isRangeIn(const Vector3& p) const override { return distance(p) <= range; }
    bool isMaxRangeIn(const Vector3& p) const override { return distance(p) <= maxRange; }
    void setObjectivePointInPath(const Vector3& p) override {
        objective = p;
        needMove = true;
    }
    bool isNeedMove() const override { return needMove; }

    int32_t thinkState = THINK_STATE_NORMAL;
    float waitTime = 1.0f;
    float moveSpeed = 100.0f;
    float range = 300.0f;
    float maxRange = 600.0f;
    Vector3 origin{0.0f, 0.0f, 0.0f};
    Vector3 strollTarget{100.0f, 0.0f, 0.0f};
    Vector3 objective{0.0f, 0.0f, 0.0f};
    bool needMove = false;

private:
    float distance(const Vector3& p) const {
        const float dx = p.getX() - origin.getX(), dz = p.getZ() - origin.getZ();
        return std::sqrt(dx * dx + dz * dz);
    }
};

// One character with its model and brain, in view of the camera.
struct FieldActor {
    FieldActor(int32_t tag, int32_t charaId, bool withBrain = true)
        : character(std::make_unique<FMICharacter>(tag, charaId)) {
        character->setModel(&model);
        if (withBrain)
            FieldProbe::setBrain(*character, &brain);
        character->setInView(true);
    }
    void update(float dt) { runCharacterFrame(*character, dt); }
    TimedModel model;
    RecordingBrain brain;
    std::unique_ptr<FMICharacter> character;
};

// Registers itself as the current field while it lives.
class FieldScene {
public:
    FieldScene() : player(1, 0, false) {
        core.setPlayer(player.character.get());
        FMGlobal::setCharacterCore(&core);
        FMGlobal::setElementHelper(&elements);
    }
    ~FieldScene() { FMGlobal::clear(); }
    FieldActor& addEnemy(int32_t tag, int32_t charaId) {
        enemies.push_back(std::make_unique<FieldActor>(tag, charaId));
        FieldProbe::addEnemy(core, enemies.back()->character.get());
        return *enemies.back();
    }
    FieldActor& addNpc(int32_t tag, int32_t charaId) {
        npcs.push_back(std::make_unique<FieldActor>(tag, charaId));
        FieldProbe::addNpc(core, npcs.back()->character.get());
        return *npcs.back();
    }

    FMCharacterCore core;
    FMElementHelper elements;
    FieldActor player;
    std::vector<std::unique_ptr<FieldActor>> enemies;
    std::vector<std::unique_ptr<FieldActor>> npcs;
};

} // namespace scripttest
