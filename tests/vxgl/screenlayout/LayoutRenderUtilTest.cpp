// The layout render utility's quad and viewport fill over a recording device, and the view
// record's zoom, orbit and restore moves of a camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "LayoutDeviceTestSupport.h"
#include "screenlayout/LayoutRenderUtil.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/GpuBuffers.h"

using vxgl::scl::CLayoutRenderUtil;
using vxgl::scl::S_LAYOUT_VIEW_RECORD;

namespace {

class RenderUtilFixture : public scldraw::LayoutDeviceFixture {
protected:
    // The utility is released before the base tears the device down, because its quad buffers were
    // made by that device. The null check covers a test that stopped before creating it.
    void TearDown() override {
        if (m_util != nullptr)
            m_util->release();
        m_util = nullptr;
        scldraw::LayoutDeviceFixture::TearDown();
    }
    CLayoutRenderUtil* m_util = nullptr;
};

TEST_F(RenderUtilFixture, UnitQuadHoldsFourVerticesAndAStripOfFourIndices) {
    m_util = CLayoutRenderUtil::create(&m_allocator);
    m_util->addRef();
    ASSERT_TRUE(m_util->setupQuad(m_device, nullptr, nullptr, 64.0f, 32.0f));
    const std::vector<uint8_t>& bytes = vertexBytes(m_util->getQuadVertices());
    // Four vertices of 40 bytes each.
    ASSERT_EQ(bytes.size(), 160u);
    // The columns are x, y, z and the first texture pair. The quad is centred on the origin, so 64
    // by 32 gives corners at 32 and 16. In strip order it runs top left, bottom left, top right,
    // bottom right, with texture row 0 at the top.
    const float expected[4][5] = {{-32, 16, 0, 0, 0}, {-32, -16, 0, 0, 1}, {32, 16, 0, 1, 0}, {32, -16, 0, 1, 1}};
    for (int v = 0; v < 4; ++v) {
        const scldraw::LayoutVertexView vertex = scldraw::readLayoutVertex(bytes, 40, uint32_t(v));
        EXPECT_EQ(vertex.position[0], expected[v][0]) << v;
        EXPECT_EQ(vertex.position[1], expected[v][1]) << v;
        EXPECT_EQ(vertex.coords[0], expected[v][3]) << v;
        EXPECT_EQ(vertex.coords[1], expected[v][4]) << v;
        EXPECT_EQ(vertex.coords[3], 1.0f - expected[v][4]) << v;  // the second pair runs upwards
        EXPECT_EQ(vertex.colour, 0xFFFFFFFFu);
    }
    const std::vector<uint8_t> indices = indexBytes(m_util->getQuadIndices());
    // Four indices of 32 bits; reading them as 16-bit values would give eight.
    ASSERT_EQ(indices.size(), 16u);
    uint32_t words[4];
    std::memcpy(words, indices.data(), 16);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(words[i], i);
}

TEST_F(RenderUtilFixture, TextureOverTheViewportRecordsAFillBetweenSavedStates) {
    m_util = CLayoutRenderUtil::create(&m_allocator);
    m_util->addRef();
    ASSERT_TRUE(m_util->setupQuad(m_device, nullptr, nullptr, 64.0f, 32.0f));
    ASSERT_TRUE(m_device->beginFrame());
    // Blending is switched on beforehand so that the fill has something to turn off and put back;
    // with it off already, no change would be recorded.
    m_device->setBlendEnable(0, true);
    // The cursor is taken after the setup, so the commands read back are those of the one draw
    // call.
    const uint32_t* from = m_device->getCursor();
    vxgl::S_TEXTURE_DATA texture{};
    m_util->drawTextureOverViewport(&texture);
    const std::vector<scldraw::RecordedCommand> commands =
        scldraw::readRecordedCommands(from, m_device->getCursor());
    std::vector<uint32_t> numbers;
    // Texture bindings are left out of the order check, which is about the saved state enclosing
    // everything else.
    for (const scldraw::RecordedCommand& command : commands)
        if (command.number != vxgl::DLCMD_SHADER_RESOURCE)
            numbers.push_back(command.number);
    // The save, blending off, the fill, blending on and the restore make five.
    ASSERT_GE(numbers.size(), 5u);
    EXPECT_EQ(numbers.front(), uint32_t(vxgl::DLCMD_PUSH_RENDER_STATE));
    EXPECT_EQ(numbers.back(), uint32_t(vxgl::DLCMD_POP_RENDER_STATE));
    const scldraw::RecordedCommand* fill = nullptr;
    for (const scldraw::RecordedCommand& command : commands)
        if (command.number == vxgl::DLCMD_2D_RECT)
            fill = &command;
    ASSERT_NE(fill, nullptr);
    float rect[8];
    // Word 0 is the command itself. The eight floats fill words 1 to 8, which puts the colour in
    // word 9.
    std::memcpy(rect, fill->words.data() + 1, sizeof(rect));
    // The fill has the size given to setupQuad, not one taken from the texture, which is empty
    // here.
    EXPECT_EQ(rect[2], 64.0f);
    EXPECT_EQ(rect[3], 32.0f);
    EXPECT_EQ(rect[6], 1.0f);
    EXPECT_EQ(fill->words[9], 0xFFFFFFFFu);
    // Blending went off for the fill and came back.
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_BLEND_ENABLE), 2u);
    EXPECT_TRUE(m_device->getRecordCache().blendEnable[0]);

    // Inside a caller's saved state nothing is drawn, and the caller's state stays saved.
    m_device->pushRenderState();
    ASSERT_TRUE(m_device->isRenderState2D());
    // An unmoved cursor proves that nothing was recorded, not even a save and a restore that
    // cancel out.
    const uint32_t* inside = m_device->getCursor();
    m_util->drawTextureOverViewport(&texture);
    EXPECT_EQ(m_device->getCursor(), inside);
    // Had the call popped a state it did not push, the caller's own pop below would no longer
    // match its push.
    EXPECT_TRUE(m_device->isRenderState2D());
    m_device->popRenderState();
    m_device->endFrame();
}

TEST_F(RenderUtilFixture, TheQuadComesWithAOneSlotTextureContext) {
    m_util = CLayoutRenderUtil::create(&m_allocator);
    m_util->addRef();
    EXPECT_EQ(m_util->getTexContext(), nullptr);
    ASSERT_TRUE(m_util->setupQuad(m_device, nullptr, nullptr, 64.0f, 32.0f));
    ASSERT_NE(m_util->getTexContext(), nullptr);
    // The vertices and the context belong to the quad and go with it, while the utility itself
    // stays usable until its last reference is released.
    m_util->releaseQuad();
    EXPECT_EQ(m_util->getTexContext(), nullptr);
    EXPECT_EQ(m_util->getQuadVertices(), nullptr);
}

// The eye stands 100 units along z from the target at the origin, so its z value can be read
// directly as the viewing distance.
vxgl::CCamera perspectiveCamera() {
    vxgl::CCamera camera;
    camera.setLookAt(Vector4(0.0f, 0.0f, 100.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f),
                     Vector3(0.0f, 1.0f, 0.0f), 0.0f, 0.785f, 1.0f, 1000.0f, 1.5f, 0.0f);
    return camera;
}

TEST(LayoutViewRecordTest, FreshRecordAndZoomMoves) {
    S_LAYOUT_VIEW_RECORD record;
    EXPECT_EQ(record.viewWidth, 1280);
    EXPECT_EQ(record.viewHeight, 720);
    EXPECT_EQ(record.zoom, 1.0f);
    vxgl::CCamera camera = perspectiveCamera();
    ASSERT_TRUE(record.attachCamera(&camera));
    // The offset is the eye relative to the target, which is the origin here.
    EXPECT_EQ(record.eyeOffset[2], 100.0f);
    // A zoom step of 0 must leave both the camera and the zoom as they were.
    record.zoomBy(0.0f);
    EXPECT_EQ(camera.getEye()[2], 100.0f);
    EXPECT_EQ(record.zoom, 1.0f);
    // A step of 1 divides the distance by 1 + 1, from 100 to 50, and multiplies the zoom by the
    // same 2.
    record.zoomBy(1.0f);
    EXPECT_EQ(camera.getEye()[2], 50.0f);
    EXPECT_EQ(record.zoom, 2.0f);
    // The camera goes back to the state copied when it was attached, and the zoom is reset along
    // with it.
    record.restoreCamera();
    EXPECT_EQ(camera.getEye()[2], 100.0f);
    EXPECT_EQ(record.zoom, 1.0f);
}

TEST(LayoutViewRecordTest, FollowingScalesTheZoomByTheEyeDistanceAndPanningMovesEyeAndTarget) {
    S_LAYOUT_VIEW_RECORD record;
    vxgl::CCamera camera = perspectiveCamera();
    record.attachCamera(&camera);
    camera.setEye(Vector4(0.0f, 0.0f, 50.0f, 1.0f));
    // The new distance is 50 where the record had 100, so the zoom becomes 1 * 50 / 100. This runs
    // the other way from zoomBy, where a nearer eye raises the zoom.
    record.followCamera(false);
    EXPECT_FLOAT_EQ(record.zoom, 0.5f);
    EXPECT_EQ(record.eyeOffset[2], 50.0f);
    EXPECT_EQ(record.cameraState.eye[2], 100.0f);  // not copied
    // With true the record also takes over the camera's state, so the copy now holds the eye at
    // 50.
    record.followCamera(true);
    EXPECT_EQ(record.cameraState.eye[2], 50.0f);
    // To an orthographic camera: the zoom is its scale; back to perspective: 1 again.
    camera.setProjectionMode(true);
    camera.setZoom(3.0f);
    record.followCamera(false);
    EXPECT_EQ(record.zoom, 3.0f);
    EXPECT_EQ(record.orthographic, 1);
    camera.setProjectionMode(false);
    record.followCamera(false);
    EXPECT_EQ(record.zoom, 1.0f);
    EXPECT_EQ(record.orthographic, 0);

    // The camera looks down -z with y up: right is +x, up is +y.
    record.panCamera(2.0f, 3.0f);
    EXPECT_NEAR(camera.getEye()[0], 2.0f, 1e-4f);
    EXPECT_NEAR(camera.getEye()[1], 3.0f, 1e-4f);
    EXPECT_NEAR(camera.getTarget()[0], 2.0f, 1e-4f);
    EXPECT_NEAR(camera.getTarget()[1], 3.0f, 1e-4f);
    // Panning shifts eye and target by the same vector, so the distance and the direction of view
    // stay what they were.
    EXPECT_NEAR(camera.getEye()[2], 50.0f, 1e-4f);
}

TEST(LayoutViewRecordTest, OrbitsKeepTheDistanceAndTinyOrOrthographicOnesDoNothing) {
    S_LAYOUT_VIEW_RECORD record;
    vxgl::CCamera camera = perspectiveCamera();
    record.attachCamera(&camera);
    // The angle is too small to count and is dropped, which is why exact comparisons hold here.
    record.orbit(0.001f, 0.0f);
    EXPECT_EQ(camera.getEye()[0], 0.0f);
    EXPECT_EQ(camera.getEye()[2], 100.0f);
    record.orbit(3.14159265f / 2.0f, 0.0f);  // a quarter turn about the up axis
    // The check is on the size alone, so it does not fix which way a positive angle turns. After a
    // quarter turn the whole distance of 100 lies along x.
    EXPECT_NEAR(std::fabs(camera.getEye()[0]), 100.0f, 1e-3f);
    EXPECT_NEAR(camera.getEye()[2], 0.0f, 1e-3f);
    EXPECT_NEAR(camera.getEye()[1], 0.0f, 1e-3f);

    vxgl::CCamera flat = perspectiveCamera();
    flat.setProjectionMode(true);
    S_LAYOUT_VIEW_RECORD orthographic;
    orthographic.attachCamera(&flat);
    // Pointer movement large enough to turn a perspective camera leaves an orthographic one in
    // place.
    orthographic.orbitByPointer(200.0f, 100.0f);
    EXPECT_EQ(flat.getEye()[2], 100.0f);
    EXPECT_EQ(flat.getEye()[0], 0.0f);
}

} // namespace
