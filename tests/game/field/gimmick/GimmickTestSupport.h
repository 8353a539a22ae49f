// Support of the gimmick tests: placement records in field terms, a player whose brain answers
// what a test sets, and a fixture that leaves the field registry, the save lists, the seed and the
// gimmick hooks as it found them.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "field/FieldProbe.h"
#include "field/brain/FMBrainBase.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickPlayer.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "platform/system/Crt.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"

namespace gimmicktest {

// A record of a type at a position, size in metres; form 0 box, 1 cylinder.
inline FMGimmickProperty record(int32_t type, const Vector3& metres, const Vector3& size = Vector3(1.0f, 1.0f, 1.0f),
                                int32_t form = 1) {
    FMGimmickProperty r;
    r.fixID = 1;
    r.gimmickTypeTag = type;
    r.formTag = form;
    r.formParam = size;
    r.position = metres;
    return r;
}

// A plain gimmick built from a copy of r.
inline std::unique_ptr<FMGimmickBase> makeGimmick(const FMGimmickProperty& r, int32_t index = 0) {
    return std::make_unique<FMGimmickBase>(index, 0, new FMGimmickProperty(r));
}

class TestPlayerQueries final : public FMGimmickPlayerQueries {
public:
    bool isInAir(const FMICharacter&) const override { return inAir; }
    int32_t getSubState(const FMICharacter&) const override { return subState; }
    int32_t getBrainState(const FMICharacter&) const override { return brainState; }
    bool canAct(const FMICharacter&) const override { return ready; }
    float getWandProgress(const FMICharacter&) const override { return wandProgress; }
    Vector3 getWandHitPoint(const FMICharacter&) const override { return wandPoint; }
    float getWandHitRadius(const FMICharacter&) const override { return wandRadius; }
    float getAccessRadius(const FMICharacter&) const override { return radius; }

    bool inAir = false;
    int32_t subState = 0;
    int32_t brainState = 0;
    bool ready = true;
    float wandProgress = 0.0f;
    Vector3 wandPoint{0.0f};
    float wandRadius = 0.0f;
    float radius = 50.0f;
};

class GimmickTest : public ::testing::Test {
protected:
    void SetUp() override {
        FMGlobal::clear();
        releaseFieldMapLists();
        createFieldMapLists();
        UserDataEvent::reset();
        platform::srand(7);
        FMGimmickPlayer::setQueries(&queries);
    }
    void TearDown() override {
        FMGimmickPlayer::setQueries(nullptr);
        FMGlobal::clear();
        m_player.reset();
        releaseFieldMapLists();
        createFieldMapLists();
    }
    // A player at a position in field units, published.
    FMICharacter& player(const Vector3& position) {
        if (!m_player) {
            m_player = std::make_unique<FMICharacter>(1, -1, 0, 0);
            FieldProbe::setBrain(*m_player, &m_brain);
            FMGlobal::setPlayer(m_player.get());
        }
        m_player->setPosition(position);
        return *m_player;
    }

    TestPlayerQueries queries;
    FMBrainBase m_brain;
    std::unique_ptr<FMICharacter> m_player;
};

} // namespace gimmicktest
