// Character tests over fixture tables in a temporary ROOT: (also mounted as RES:), with motion
// files that load as in-memory motions of a fixed length, and the save data's flags and party
// reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CharaTables.h"
#include "MountedRootSupport.h"
#include "ambrix/Model/MotionEntry.h"
#include "data/PartyData.h"
#include "event/chara/CharaRegistry.h"
#include "save/UserDataEvent.h"
#include "save/UserDataParty.h"
#include "vxgl/model/MotionData.h"

namespace charatest {

using namespace charatables;

// Every motion file loads as a motion of this many seconds.
inline constexpr float kMotionSeconds = 2.0f;

class FixedMotionResource final : public ambrix::MotionResource {
public:
    FixedMotionResource() : m_data(new vxgl::CMotionData(kMotionSeconds, {})) {}
    bool isSettled() const override { return true; }
    vxgl::CMotionData* getMotionData() override { return m_data; }
    void release() override {
        delete m_data;
        delete this;
    }

private:
    vxgl::CMotionData* m_data;
};

inline ambrix::MotionResource* loadFixedMotion(const char*) {
    return new FixedMotionResource();
}

class CharaFixtureTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        MountedRootTest::SetUp();
        std::string res = "Z:" + m_folder.string();
        std::replace(res.begin(), res.end(), '/', '\\');
        ASSERT_EQ(m_system->getFileDevice()->registerAlias(res.c_str(), "RES:", 0), vxgl::kFileOk);
        ambrix::setMotionLoader(&loadFixedMotion);
        UserDataEvent::reset();
        resetParty();
        initCharaRegistry();
    }
    void TearDown() override {
        finalCharaRegistry();
        setCharaCreateFunction(nullptr);
        setCharaCostumeService(nullptr);
        ambrix::setMotionLoader(nullptr);
        UserDataEvent::reset();
        resetParty();
        CharaDataTable::destroy();
        MountedRootTest::TearDown();
    }

    // Writes the tables (without a language the game reads them from "Saves/") and loads them.
    void load(const CharaTableSet& set) {
        FolderTableSink sink(m_folder, {"Saves"});
        ASSERT_TRUE(set.writeTo(sink));
        ASSERT_TRUE(CharaDataTable::getInstance()->load());
    }
    static std::string baseTag(int32_t base) {
        return std::string(CharaDataTable::getCharaBaseName(base)).substr(std::string("CHARA_BASE_").size());
    }
    // The party's reset reads the party records, which it makes on this test's heaps: they go
    // with them.
    static void resetParty() {
        UserDataParty::reset();
        PartyData::releaseInstance();
    }
    static std::string charaTag(int32_t id) { return CharaDataTable::getCharaIdName(id); }
};

} // namespace charatest
