// Character tests over fixture tables in a temporary ROOT: (also mounted as RES:), with motion
// files that load as in-memory motions of a fixed length, and the save data's flags and party
// reset around each test.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CharaTables.h"
#include "MountedRootSupport.h"
#include "ambrix/model/MotionEntry.h"
#include "ambrix/resource/ResourceLoader.h"
#include "data/battle/PartyData.h"
#include "event/chara/CharaRegistry.h"
#include "save/sections/UserDataEvent.h"
#include "save/party/UserDataParty.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/system/System.h"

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

// A skeleton of a root and the named nodes under it (node i + 1 named names[i]), one group of
// all nodes; no materials.
inline vxgl::S_MODEL_DATA_DESC namedNodeModel(const std::vector<std::string>& names) {
    vxgl::S_MODEL_DATA_DESC desc;
    vxgl::S_MODEL_NODE root;
    root.id = 1;
    desc.nodes = {root};
    for (const std::string& name : names) {
        vxgl::S_MODEL_NODE node;
        node.parent = 0;
        node.id = vxgl::hashName(name.c_str(), uint32_t(name.size()));
        desc.nodes.push_back(node);
    }
    vxgl::S_MODEL_GROUP group;
    group.nodeCount = uint32_t(desc.nodes.size());
    group.paletteEntryCount = 1;
    group.meshes = {{0, {0}}};
    desc.groups = {group};
    desc.paletteSets = {{0}};
    return desc;
}

// Characters built on in-memory models, with the resource loader running.
class CharaModelTest : public CharaFixtureTest {
protected:
    void SetUp() override {
        CharaFixtureTest::SetUp();
        ASSERT_TRUE(ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
    }
    void TearDown() override {
        for (Chara* chara : m_built)
            delete chara;
        ambrix::terminateResourceLoader();
        CharaFixtureTest::TearDown();
    }
    // A character of the ids built on the model (the test keeps it until its end).
    // prepare (when given) completes the model data before the character is built on it.
    Chara* buildOnModel(int32_t charaId, int32_t baseId, const vxgl::S_MODEL_DATA_DESC& desc,
                        const std::function<void(vxgl::CModelData*)>& prepare = {}) {
        Chara* chara = new Chara(charaId, baseId);
        m_built.push_back(chara);
        const std::string name = "model" + std::to_string(m_built.size()) + ".g1m";
        vxgl::CModelData* model = vxgl::CModelData::create(desc);
        if (prepare)
            prepare(model);
        chara->m_request.model[0] = ambrix::registerResource(name.c_str(), model, 0);
        chara->build(nullptr);
        return chara;
    }

private:
    std::vector<Chara*> m_built;
};

} // namespace charatest
