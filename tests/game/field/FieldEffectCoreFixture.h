// A field with just enough around its effect core for effects to play: the stage with a
// framework field, the world, the character core with a player, the field camera, the effect
// table and the core itself, all registered with the field's globals; plus a visual effect table
// parsed from the test's text.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "HeapTestSupport.h"
#include "ambrix/field/AXField.h"
#include "camera/effect/EffectManager.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataEffect.h"
#include "field/effect/FMEffectCore.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMStage.h"
#include "field/effect/FMVisualEffectTable.h"
#include "field/world/FMWorld.h"

namespace fieldtest {

class EffectCoreTest : public ::testing::Test {
protected:
    // The core set up, and the visual effect groups of the text parsed (groups many of them).
    void setUpEffectCore(const char* groupsText, size_t groups) {
        setUpCore();
        const std::string text = groupsText;
        ASSERT_TRUE(FMVisualEffectTable::getInstance()->parse(text.data(), text.size()));
        ASSERT_EQ(FMVisualEffectTable::getInstance()->getGroups().size(), groups);
    }
    // The core set up, without visual effect groups.
    void setUpCore() {
        m_effectTable.initialize(0);
        m_stage.setField(&m_field);
        m_characters.setPlayer(&m_player);
        ASSERT_TRUE(m_camera.create());
        FMGlobal::setWorld(&m_world);
        FMGlobal::setStage(&m_stage);
        FMGlobal::setCharacterCore(&m_characters);
        FMGlobal::setPlayer(&m_player);
        FMGlobal::setFieldCamera(&m_camera);
        m_core = std::make_unique<FMEffectCore>();
        m_core->initialize();
        ASSERT_NE(m_core->getEffectManager(), nullptr);
    }
    void TearDown() override {
        FMVisualEffectTable::destroyInstance();
        m_core.reset();
        m_camera.destroy();
        FMGlobal::clear();
    }

    EffectManager& effects() { return *m_core->getEffectManager(); }
    bool alive(int32_t handle) { return effects().getEffectObject(handle) != nullptr; }

    testsupport::SmallFrameworkHeaps m_heaps;
    FMDataEffect m_effectTable;
    ambrix::AXField m_field;
    FMStage m_stage;
    FMWorld m_world;
    FMCharacterCore m_characters;
    FMICharacter m_player{0, 0};
    FMFieldCamera m_camera;
    std::unique_ptr<FMEffectCore> m_core;
};

} // namespace fieldtest
