// Full-screen pictures: the picture table's files, showing and erasing, cross-fades, the shake,
// the event commands and their waits, and the camera that frames a picture on any screen size and
// the view its draws install.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "HeapTestSupport.h"
#include "RecordedCommands.h"
#include "SceneTargets.h"
#include "TestTextures.h"
#include "ambrix/system/AppProfile.h"
#include "ambrix/core/GraphicsSettings.h"
#include "core/picture/IpuManager.h"
#include "core/picture/IpuPictureTable.h"
#include "core/picture/ScreenCaptureList.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ResourceLoader.h"
#include "vxgl/system/System.h"
#include "save/systemdata/UserDataSystem.h"
#include "vxgl/dx11/Texture.h"

namespace {

EventCmdArgList command(std::vector<uint32_t> words) { return EventCmdArgList(std::move(words)); }

TEST(IpuPictureTable, FilesSizesAndReusedRows) {
    struct Case {
        int32_t id;
        const char* file; // "" for none
    };
    const Case cases[] = {
        {0, ""},
        {1, ""},
        {2, "bg_black.g1t"},
        {10, "zoz_wall.g1t"},
        {17, "tu_mission_07.g1t"},
        {18, "tu_mission_01.g1t"},
        {38, "tu_battle_18.g1t"},
        {39, "tu_battle_01.g1t"},
        {44, "tu_battle_24.g1t"},
        {45, "tu_battle_01.g1t"},
        {76, "tu_levelup_02.g1t"},
        {100, "tu_system_01.g1t"},
        {101, "ChapterTitle_001.g1t"},
        {117, "ChapterTitle_017.g1t"},
        {118, "ChapterTitle_001.g1t"},
        {134, "ChapterTitle_017.g1t"},
        {147, "TimeZone_013.g1t"},
        {150, "logo_tern.g1t"},
        {233, "design_image_2dback_26.g1t"},
        {234, "dummy_00.g1t"},
        {276, "database_word_41.g1t"},
        {277, "logo_tern.g1t"},
        {292, "database_help_07.g1t"},
        {293, "database_help_01.g1t"},
        {375, "database_help_90.g1t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const IpuPicture* picture = getIpuPicture(c.id);
        ASSERT_NE(picture, nullptr);
        EXPECT_STREQ(picture->file, c.file);
        EXPECT_EQ(picture->folder != nullptr, *c.file != '\0');
    }
    EXPECT_EQ(getIpuPicture(-1), nullptr);
    EXPECT_EQ(getIpuPicture(376), nullptr);
    EXPECT_EQ(getIpuPicturePath(2, ambrix::kLanguageEnglish), "Res_EN/Ipu/bg_black.g1t");
    EXPECT_EQ(getIpuPicturePath(2, 0), "Ipu/bg_black.g1t");
    EXPECT_EQ(getIpuPicturePath(1, ambrix::kLanguageEnglish), "");
    const IpuPicture* black = getIpuPicture(2);
    EXPECT_EQ(std::make_pair(black->width, black->height), std::make_pair(256, 256));
    EXPECT_EQ(std::make_pair(black->scaleX, black->scaleY), std::make_pair(5.0f, 3.0f));
    EXPECT_EQ(getIpuPicture(235)->width, 1115);
    EXPECT_EQ(getIpuPicture(235)->height, 627);
}

class PictureDisplayTest : public testing::Test {
protected:
    void TearDown() override {
        UserDataSystem::reset();
        ambrix::setGraphicsSettingsProfile(nullptr);
    }
    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST_F(PictureDisplayTest, ShowingReloadsOnlyForAnotherIdOrForce) {
    UserDataSystem::reset();
    IpuManager pictures;
    EXPECT_EQ(pictures.show(3, false), 3);
    const Ipu* picture = pictures.getPicture(0);
    EXPECT_EQ(picture->getLoadCount(), 1u);
    EXPECT_FLOAT_EQ(picture->getAlpha(), 1.0f);
    EXPECT_EQ(picture->getSource(), Ipu::SOURCE_TEXTURE);
    EXPECT_EQ(picture->getQuad()[3].x, 1280.0f);
    EXPECT_EQ(picture->getQuad()[3].u, 1.0f);
    pictures.show(3, false);
    EXPECT_EQ(picture->getLoadCount(), 1u);
    pictures.show(3, true);
    EXPECT_EQ(picture->getLoadCount(), 2u);
    // The black cover's quad is its 256 x 256 texture scaled 5 x 3.
    pictures.show(2, false);
    EXPECT_EQ(picture->getQuad()[3].x, 1280.0f);
    EXPECT_EQ(picture->getQuad()[3].y, 768.0f);
    EXPECT_TRUE(pictures.render());
    // The eraser, an id without a file and ids outside the table remove the picture.
    for (int32_t id : {1, 400, -5}) {
        pictures.show(3, false);
        EXPECT_EQ(pictures.show(id, false), -1);
        EXPECT_EQ(pictures.getPictureCount(), 0u);
    }
    EXPECT_FALSE(pictures.render());
    // Every id of the table shown counts as seen; the others are not marked.
    std::vector<int32_t> seen;
    for (int32_t id = 0; id < kIpuTableSize; ++id)
        if (UserDataSystem::ipu().test(id))
            seen.push_back(id);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
    // The capture uses the screen copy.
    pictures.show(IPU_CAPTURE, false);
    EXPECT_EQ(pictures.getPicture(0)->isCapture(), 1);
    EXPECT_EQ(pictures.getPicture(0)->getSource(), Ipu::SOURCE_CAPTURE);
}

// The capture is a screen-size texture of the device, listed for the next frame's copy; the
// device's blitter copies the framework's shared target 2 (the last frame's screen) into it, so
// the picture shows the screen that was there before it.
TEST_F(PictureDisplayTest, TheCaptureIsADeviceTextureThatTheNextFrameCopiesTheScreenInto) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    const testsupport::SceneTargets targets(device.get());
    DeviceScreenCaptureBlitter blitter;
    ScreenCaptureList::setBlitter(&blitter);
    ScreenCaptureList::create();
    {
        IpuManager pictures;
        pictures.show(IPU_CAPTURE, false);
        const Ipu& picture = *pictures.getPicture(0);
        vxgl::CDX11Texture* capture = picture.getCaptureTexture();
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(capture->getSurface(0)->getWidth(), ambrix::getScreenWidth());
        EXPECT_EQ(capture->getSurface(0)->getHeight(), ambrix::getScreenHeight());
        EXPECT_EQ(ScreenCaptureList::size(), 1u);

        const vxgl::S_RENDER_TARGET_SET* outer = device->getRenderTargetSet();
        const testsupport::RecordedCommands recorded(*device.get());
        ScreenCaptureList::blitAll();
        EXPECT_EQ(ScreenCaptureList::size(), 0u) << "copied once";
        EXPECT_EQ(device->getRenderTargetSet(), outer) << "the screen's target is popped again";
        const auto copies = recorded.operands("COPY_RENDER_TARGET");
        ASSERT_EQ(copies.size(), 1u);
        ASSERT_GE(copies[0].size(), 10u);
        const uint64_t destination = uint64_t(copies[0][8]) | uint64_t(copies[0][9]) << 32;
        EXPECT_EQ(destination, uint64_t(reinterpret_cast<uintptr_t>(capture->getSurface(0))));
        // Choosing the capture again keeps its texture and lists it once more (once), so that it
        // shows the screen of that moment.
        pictures.show(IPU_CAPTURE, true);
        pictures.show(IPU_CAPTURE, true);
        EXPECT_EQ(pictures.getPicture(0)->getCaptureTexture(), capture);
        EXPECT_EQ(ScreenCaptureList::size(), 1u);
    }
    // Without the shared target nothing is pushed and the entry waits for a frame that has one.
    ambrix::setSceneRenderTargets(nullptr, 0, nullptr);
    {
        IpuManager pictures;
        pictures.show(IPU_CAPTURE, false);
        const testsupport::RecordedCommands recorded(*device.get());
        ScreenCaptureList::blitAll();
        EXPECT_EQ(recorded.count("COPY_RENDER_TARGET"), 0);
        EXPECT_EQ(ScreenCaptureList::size(), 1u);
    }
    EXPECT_EQ(ScreenCaptureList::size(), 0u) << "a destroyed picture leaves the list";
    ScreenCaptureList::release();
    ScreenCaptureList::setBlitter(nullptr);
}

// Showing a picture waits until its file has been read (here: found missing), so the picture's
// first frame is drawn with what the file gave.
TEST_F(PictureDisplayTest, ShowingWaitsForThePicturesFile) {
    ASSERT_TRUE(ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
    {
        IpuManager pictures;
        const int32_t missingBefore = Ipu::getTexturesMissing();
        ASSERT_EQ(pictures.show(IPU_WHITE_BG, false), IPU_WHITE_BG);
        EXPECT_EQ(Ipu::getTexturesMissing(), missingBefore + 1) << "settled before show answers";
        EXPECT_TRUE(pictures.getPicture(0)->isActive());
        EXPECT_EQ(pictures.getPicture(0)->getTexture(), nullptr);
        // Pictures are read on the loader's third queue.
        const std::string& path = pictures.getPicture(0)->getTexturePath();
        ambrix::AXResourceHandle* entry = ambrix::findResource(path.substr(path.rfind('/') + 1).c_str());
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_EQ(entry->getChannel(), 2);
        entry->release();
        // Showing it again without force neither reloads nor waits again.
        pictures.show(IPU_WHITE_BG, false);
        EXPECT_EQ(Ipu::getTexturesMissing(), missingBefore + 1);
    }
    ambrix::terminateResourceLoader();
}

TEST_F(PictureDisplayTest, CrossFadeRetiresTheOldPictureOnceTheNewOneIsOpaque) {
    IpuManager pictures;
    pictures.show(IPU_WHITE_BG, false);
    pictures.crossFade(IPU_BLACK_BG, 0.5f);
    ASSERT_EQ(pictures.getPictureCount(), 2u);
    EXPECT_FLOAT_EQ(pictures.getPicture(0)->getAlpha(), 1.0f) << "the old picture stays fully visible";
    float t = 0.0f;
    while (pictures.isAnyFading() && t < 2.0f) {
        pictures.update(0.1f);
        t += 0.1f;
    }
    EXPECT_NEAR(t, 0.5f, 0.11f);
    EXPECT_EQ(pictures.getPictureCount(), 1u);
    EXPECT_EQ(pictures.getNewestId(), IPU_BLACK_BG);
    EXPECT_FLOAT_EQ(pictures.getPicture(0)->getAlpha(), 1.0f);
}

TEST_F(PictureDisplayTest, CrossFadeToNoPictureEndsAndRemovesThePictures) {
    // The eraser, or an id outside the table from an event: nothing fades in, so the fade wait
    // must finish and the old picture must go rather than wait for ever.
    for (int32_t id : {int32_t(IPU_ERASE), 400}) {
        SCOPED_TRACE(id);
        IpuManager pictures;
        pictures.show(IPU_WHITE_BG, false);
        pictures.execCommand(command({IpuManager::kCmdCrossFade, uint32_t(id), 50}));
        for (int i = 0; i < 10; ++i)
            pictures.update(0.1f);
        EXPECT_FALSE(pictures.isAnyFading());
        EXPECT_TRUE(pictures.updateCommand(0.1f, command({IpuManager::kCmdWaitFade})));
        EXPECT_EQ(pictures.getPictureCount(), 0u);
    }
}

TEST_F(PictureDisplayTest, CommandsAndTheirWaits) {
    IpuManager pictures;
    EXPECT_TRUE(pictures.isMyCommand(command({IpuManager::kCmdShow})));
    EXPECT_TRUE(pictures.isMyCommand(command({IpuManager::kCmdLogo})));
    EXPECT_FALSE(pictures.isMyCommand(command({IpuManager::kCmdLogo + 1})));
    EXPECT_TRUE(pictures.isMyWaitCommand(command({IpuManager::kCmdWait})));

    pictures.execCommand(command({IpuManager::kCmdRateShader, 1}));
    pictures.execCommand(command({IpuManager::kCmdCrossFade, 101, 50}));
    EXPECT_EQ(pictures.getNewestId(), 101);
    EXPECT_EQ(pictures.getPicture(0)->getShader(), kIpuRateShader);
    const EventCmdArgList waitFade = command({IpuManager::kCmdWaitFade});
    EXPECT_FALSE(pictures.updateCommand(0.1f, waitFade));
    for (int i = 0; i < 6; ++i)
        pictures.update(0.1f);
    EXPECT_TRUE(pictures.updateCommand(0.1f, waitFade));

    // A shake of 0.3 s offsets the picture by at most the amplitude, then ends.
    const EventCmdArgList waitShake = command({IpuManager::kCmdWaitShake});
    pictures.execCommand(command({IpuManager::kCmdShake, 250, 30}));
    EXPECT_FALSE(pictures.updateCommand(0.1f, waitShake));
    float largest = 0.0f;
    for (int i = 0; i < 2; ++i) {
        pictures.update(0.1f);
        largest = std::max(largest, std::fabs(pictures.getPicture(0)->getEye()[0] - 640.0f));
    }
    EXPECT_LE(largest, 2.5f);
    pictures.update(0.2f);
    EXPECT_TRUE(pictures.updateCommand(0.1f, waitShake));
    EXPECT_FLOAT_EQ(pictures.getPicture(0)->getEye()[0], 640.0f);
    // An endless shake never ends, and its wait finishes at once.
    pictures.execCommand(command({IpuManager::kCmdShake, 100, uint32_t(-100)}));
    for (int i = 0; i < 50; ++i)
        pictures.update(0.1f);
    EXPECT_EQ(pictures.getShakeSecondsLeft(), -1.0f);
    EXPECT_TRUE(pictures.updateCommand(0.1f, waitShake));
    pictures.setShake(0.0f, 0.0f);

    // A pan from (0, 0) to (100, 50) over 1 s.
    const EventCmdArgList waitMove = command({IpuManager::kCmdWaitMove});
    pictures.execCommand(command({IpuManager::kCmdMove, 0, 0, 0, 10000, 5000, 0, 100}));
    EXPECT_FALSE(pictures.updateCommand(0.1f, waitMove));
    for (int i = 0; i < 11; ++i)
        pictures.update(0.1f);
    EXPECT_TRUE(pictures.updateCommand(0.1f, waitMove));
    EXPECT_FLOAT_EQ(pictures.getPicture(0)->getEye()[0], 640.0f + 100.0f);
    EXPECT_FLOAT_EQ(pictures.getPicture(0)->getEye()[1], 360.0f + 50.0f);

    // The logo command shows the maker's logo only without a field world.
    pictures.execCommand(command({IpuManager::kCmdLogo}));
    EXPECT_EQ(pictures.getNewestId(), kIpuMarlLogo);
    IpuManager::setFieldWorldQuery([] { return true; });
    pictures.execCommand(command({IpuManager::kCmdLogo}));
    IpuManager::setFieldWorldQuery(nullptr);
    EXPECT_EQ(pictures.getPictureCount(), 0u);
    EXPECT_TRUE(pictures.updateCommand(0.1f, waitMove)) << "no picture: nothing moves";
}

TEST_F(PictureDisplayTest, CameraFramesThePictureOnAnyScreen) {
    ambrix::AppProfile profile(nullptr);
    profile.setInt("Graphics", "ScreenWidth", 1920);
    profile.setInt("Graphics", "ScreenHeight", 1080);
    ambrix::setGraphicsSettingsProfile(&profile);
    IpuManager pictures;
    pictures.show(3, false);
    pictures.update(0.0f);
    const float* eye = pictures.getPicture(0)->getEye();
    // The camera frames 1280 x 720 at depth 0, so the picture fills the 1920 x 1080 screen.
    EXPECT_FLOAT_EQ(eye[0], 640.0f);
    EXPECT_FLOAT_EQ(eye[1], 360.0f);
    EXPECT_NEAR(eye[2], -360.0f / std::tan(0.3926991f), 0.01f);
    EXPECT_FLOAT_EQ(pictures.getPicture(0)->getAspect(), 1280.0f / 720.0f);
}

TEST_F(PictureDisplayTest, TheViewTheDrawInstallsMapsThePictureOntoTheWholeScreen) {
    IpuManager pictures;
    pictures.show(3, false);
    pictures.update(0.0f);
    const Ipu& picture = *pictures.getPicture(0);
    const vxgl::S_CAMERA& view = picture.getView();
    EXPECT_EQ(std::memcmp(view.viewProjection.raw(), picture.getViewProjection(), 64), 0);
    EXPECT_FLOAT_EQ(view.nearPlane, Ipu::kNearPlane);
    EXPECT_FLOAT_EQ(view.farPlane, Ipu::kFarPlane);
    // The quad's corners (row vectors through the world-to-projection) land on the screen's
    // corners, the first vertex at the top left; all at one depth inside the clip range.
    const auto clip = [&](const Ipu::Vertex& vertex) {
        const float in[4] = {vertex.x, vertex.y, vertex.z, vertex.w};
        float out[4] = {};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                out[c] += in[r] * view.viewProjection.at(r, c);
        return std::array<float, 3>{out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    };
    const float expected[4][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    for (size_t i = 0; i < 4; ++i) {
        const std::array<float, 3> at = clip(picture.getQuad()[i]);
        EXPECT_NEAR(at[0], expected[i][0], 1e-4f) << "vertex " << i;
        EXPECT_NEAR(at[1], expected[i][1], 1e-4f) << "vertex " << i;
        EXPECT_GT(at[2], 0.0f) << "vertex " << i;
        EXPECT_LT(at[2], 1.0f) << "vertex " << i;
    }
}

} // namespace
