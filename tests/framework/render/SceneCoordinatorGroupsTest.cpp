// The scene coordinators' numbered draw groups: the fixed states of each row, the empty window
// that records nothing, the override blend word, and the depth-sorted group's runs with their
// parameter blocks, recorded on a graphics device's recording context.
#include "HeapTestSupport.h"
#include "PostEffectRuntime.h"

#include "ambrix/render/AXSceneCoordinator.h"
#include "platform/GpuTest.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/Shader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ambrix::AXSceneCoordinator;
using ambrix::SceneCoordinatorKind;

namespace {

// A slot shader that refuses to begin: its run is skipped, the states around it stay recorded.
class RefusingGroupShader final : public vxgl::CShader {
public:
    bool begin() override { return false; }
};

class RunHostLog final : public ambrix::ISemiTransRunHost {
public:
    void loadCharacterParameters() override { calls.push_back("chara"); }
    void loadFieldParameters() override { calls.push_back("field"); }
    void beginRunScene(vxgl::CScene*) override { calls.push_back("begin"); }
    void endRunScene(vxgl::CScene*) override { calls.push_back("end"); }
    bool writesFieldSemiTransDepth() const override { return depthWrite; }
    std::vector<std::string> calls;
    bool depthWrite = false;
};

class SceneCoordinatorGroupsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceHeap);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_scene = vxgl::CScene::create(m_device, &m_deviceHeap);
        ASSERT_NE(m_scene, nullptr);
        m_scene->setShader(1, &m_first);
        m_scene->setShader(2, &m_second);
        for (int i = 0; i < 4; ++i)
            m_sets[i].materialKey = 1;
    }
    void TearDown() override {
        if (m_scene != nullptr) {
            m_scene->setShader(1, nullptr);
            m_scene->setShader(2, nullptr);
            m_scene->release();
        }
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
    }
    std::vector<vxgl::S_SG_PRIMITIVE_ENTRY> entries(int count) {
        std::vector<vxgl::S_SG_PRIMITIVE_ENTRY> list;
        for (int i = 0; i < count; ++i)
            list.push_back({&m_records[i], &m_sets[i]});
        return list;
    }
    // A known starting state, unlike every row's.
    void resetStates() {
        m_device->setDepthWriteEnable(false);
        m_device->setAlphaTestEnable(false);
        m_device->setBlendEnable(0, false);
        m_device->setBlendMode(0x110000);
        m_device->setCullMode(1);
        m_device->setDepthFunc(7);
    }
    std::vector<std::string> commandsSince(const uint32_t* from) const {
        const uint32_t* to = static_cast<const uint32_t*>(m_device->getCursor());
        std::vector<std::string> names;
        std::string text = vxgl::disassembleDisplayList(from, to);
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            names.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return names;
    }
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }

    testsupport::SmallFrameworkHeaps m_heaps;
    testsupport::CountedPostEffectHeap m_deviceHeap;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    RefusingGroupShader m_first;
    RefusingGroupShader m_second;
    vxgl::CScene* m_scene = nullptr;
    vxgl::S_SG_PRIMSET_OBJECT m_records[4];
    vxgl::S_SG_PRIMSET m_sets[4];
};

struct RowCase {
    const char* name;
    SceneCoordinatorKind kind;
    int group;
    bool depthWrite;
    int alphaTest; // -1: the caller's (false after resetStates)
    bool blend;
    uint32_t blendWord;
    uint32_t cull; // after the group
};

TEST_F(SceneCoordinatorGroupsTest, EachRowSetsItsStatesAndLeavesItsAfterStates) {
    using K = SceneCoordinatorKind;
    const RowCase cases[] = {
        {"O0", K::Opaque, 0, true, 1, false, 0x554400, 1},
        {"O1", K::Opaque, 1, false, 1, false, 0x554400, 1},
        {"O2", K::Opaque, 2, false, -1, true, 0x554400, 1},
        {"O3", K::Opaque, 3, true, 1, true, 0x554400, 2},
        {"O4", K::Opaque, 4, false, 0, true, 0x554400, 3},
        {"A0", K::AlphaAdd, 0, false, 0, true, 0x114400, 1},
        {"A2", K::AlphaAdd, 2, false, 0, true, 0x114400, 1},
        {"S0", K::AlphaSub, 0, false, 0, true, 0x554400, 1},
        {"S2", K::AlphaSub, 2, false, 0, true, 0x554400, 1},
        {"Z0", K::SemiTransZSort, 0, true, 1, false, 0x554400, 2},
        {"N0", K::Normal, 0, true, 1, false, 0x554400, 1},
        {"N2", K::Normal, 2, false, 0, true, 0x554400, 1},
    };
    for (const RowCase& c : cases) {
        AXSceneCoordinator coordinator("c", c.kind);
        ASSERT_TRUE(coordinator.setup(4, 8, 8));
        coordinator.setPrimitiveSets(entries(2), entries(2));
        resetStates();
        coordinator.drawNumberedGroup(m_scene, c.group, nullptr);
        const auto& cache = m_device->getRecordCache();
        EXPECT_TRUE(cache.depthTest) << c.name;
        EXPECT_EQ(cache.depthFunc, 3u) << c.name;
        EXPECT_EQ(cache.depthWrite, c.depthWrite) << c.name;
        EXPECT_EQ(cache.alphaTest, c.alphaTest == 1) << c.name;
        EXPECT_EQ(cache.blendEnable[0], c.blend) << c.name;
        EXPECT_EQ(cache.blendWords[0], c.blendWord) << c.name;
        EXPECT_EQ(cache.cullMode, c.cull) << c.name;
    }
    // The subtractive rows draw with the reverse-subtract word before they put alpha blending back.
    AXSceneCoordinator sub("sub", K::AlphaSub);
    ASSERT_TRUE(sub.setup(4, 8, 8));
    sub.setPrimitiveSets(entries(1), {});
    resetStates();
    const uint32_t* from = cursor();
    sub.drawGroup0(m_scene, nullptr);
    const std::vector<std::string> lines = commandsSince(from);
    int blendModes = 0;
    for (const std::string& line : lines)
        blendModes += line.rfind("BLEND_MODE", 0) == 0 ? 1 : 0;
    EXPECT_EQ(blendModes, 2) << "0x114422 while drawing, 0x554400 after";

    // The opaque coordinator's translucent partition with depth writes (row OW).
    AXSceneCoordinator opaque("o", K::Opaque);
    ASSERT_TRUE(opaque.setup(4, 8, 8));
    opaque.setPrimitiveSets({}, entries(1));
    resetStates();
    opaque.drawTranslucentWithDepthWrite(m_scene, nullptr);
    EXPECT_TRUE(m_device->getRecordCache().depthWrite);
    EXPECT_TRUE(m_device->getRecordCache().blendEnable[0]);
}

TEST_F(SceneCoordinatorGroupsTest, EmptyWindowsRecordNothingAndWindowsCountFromTheirStart) {
    AXSceneCoordinator opaque("o", SceneCoordinatorKind::Opaque);
    ASSERT_TRUE(opaque.setup(4, 8, 8));
    opaque.setPrimitiveSets(entries(3), {});
    resetStates();
    const uint32_t* from = cursor();
    for (int group = 0; group < 5; ++group)
        if (group == 2 || group == 4)
            opaque.drawNumberedGroup(m_scene, group, nullptr);
    EXPECT_EQ(cursor(), from) << "the translucent partition is empty";
    opaque.setWindow(0, 3, 8);
    opaque.drawGroup0(m_scene, nullptr);
    EXPECT_EQ(cursor(), from) << "a window starting at the partition's end";

    struct WindowCase {
        uint32_t start, length, count;
    };
    for (const WindowCase& w : {WindowCase{0, 8, 3}, WindowCase{1, 8, 2}, WindowCase{1, 1, 1}, WindowCase{5, 2, 0}}) {
        opaque.setWindow(0, w.start, w.length);
        EXPECT_EQ(opaque.windowCount(0), w.count) << w.start << "+" << w.length;
    }
    AXSceneCoordinator shadow("s", SceneCoordinatorKind::ShadowMap);
    ASSERT_TRUE(shadow.setup(4, 8, 8));
    shadow.setPrimitiveSets({}, entries(2));
    shadow.coordinatePartitions(m_scene);
    EXPECT_EQ(cursor(), from) << "the shadow coordinator never draws its second partition";
}

TEST_F(SceneCoordinatorGroupsTest, OverrideBlendWordReplacesTheRowsWhereTheRowTakesIt) {
    const ambrix::S_AX_DRAW_GROUP_OVERRIDE override{this, 0x114400};
    AXSceneCoordinator opaque("o", SceneCoordinatorKind::Opaque);
    ASSERT_TRUE(opaque.setup(4, 8, 8));
    opaque.setPrimitiveSets(entries(1), {});
    resetStates();
    opaque.drawGroup0(m_scene, &override);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x114400u);
    const ambrix::S_AX_DRAW_GROUP_OVERRIDE none{this, -1};
    opaque.drawGroup0(m_scene, &none);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x554400u) << "a negative word is no override";

    AXSceneCoordinator sorted("z", SceneCoordinatorKind::SemiTransZSort);
    ASSERT_TRUE(sorted.setup(4, 8, 8));
    sorted.setPrimitiveSets(entries(1), {});
    resetStates();
    sorted.drawGroup0(m_scene, &override);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x554400u) << "Z0 takes no override";
}

TEST_F(SceneCoordinatorGroupsTest, SortedRunsSelectTheirBlockOncePerKindChange) {
    RunHostLog host;
    AXSceneCoordinator sorted("z", SceneCoordinatorKind::SemiTransZSort);
    sorted.setSemiTransHost(&host);
    ASSERT_TRUE(sorted.setup(4, 8, 8));
    // Runs: shader of slot 1 (kind 0), slot 2 (kind 2), slot 1 (kind 7).
    m_sets[1].materialKey = 2;
    m_records[0].flags = 0;
    m_records[1].flags = 2;
    m_records[2].flags = 7;
    std::vector<vxgl::S_SG_PRIMITIVE_ENTRY> list = entries(3);
    list.insert(list.begin() + 1, vxgl::S_SG_PRIMITIVE_ENTRY{nullptr, nullptr});
    sorted.setPrimitiveSets({}, list);
    resetStates();
    sorted.drawGroup2(m_scene, nullptr);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"chara", "begin", "end", "begin", "end", "field", "begin", "end"}))
        << "kinds 0 and 2 load the character block once; kind 7 the field block; skipped runs still open their scene";
    EXPECT_EQ(sorted.getParameterBlockState(), 1);
    const auto& cache = m_device->getRecordCache();
    EXPECT_EQ(cache.blendWords[0], 0x114422u) << "kind 7 changes no state: kind 2's stays";
    EXPECT_EQ(cache.cullMode, 1u) << "the cull mode of the entry comes back";

    // An empty window resets the block state and records nothing.
    sorted.setPrimitiveSets({}, {});
    const uint32_t* from = cursor();
    host.calls.clear();
    sorted.drawGroup2(m_scene, nullptr);
    EXPECT_EQ(sorted.getParameterBlockState(), 0);
    EXPECT_EQ(cursor(), from);
    EXPECT_TRUE(host.calls.empty());

    // Kind 3 writes depth as the field says.
    host.depthWrite = true;
    AXSceneCoordinator::applySemiTransState(m_device, 3, host.depthWrite);
    EXPECT_TRUE(m_device->getRecordCache().depthWrite);
    AXSceneCoordinator::applySemiTransState(m_device, 1, false);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x114400u);
    AXSceneCoordinator::applySemiTransState(m_device, 6, false);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x114400u) << "kind 6 changes nothing";
}

} // namespace
