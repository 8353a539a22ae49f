// The loading sequence's shared resources: the six textures, then the three models and the motion,
// are read in order and held until released, and one that cannot be read fails its step while the
// others are still held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "core/app/AppSteps.h"
#include "core/app/SharedResourceSteps.h"

namespace {

class SharedResourceStepTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        // The base fixture is set up before the steps are installed, and TearDown undoes this in
        // reverse, releasing the resources while the base fixture still stands.
        ResourceLoaderTest::SetUp();
        installSharedTextureStep();
        installSharedModelStep();
    }
    void TearDown() override {
        // Runs even after a test that has already released everything, so both releases must
        // accept having nothing to release.
        releaseSharedTextures();
        releaseSharedModels();
        // Installed steps outlast the fixture object, so each is set back to null to keep it out
        // of later tests.
        setAppStep(APP_STEP_LOAD_SHARED_TEXTURES, nullptr);
        setAppStep(APP_STEP_LOAD_SHARED_MODELS, nullptr);
        ResourceLoaderTest::TearDown();
    }
};

TEST_F(SharedResourceStepTest, TheSixTexturesLoadInOrderAndStayHeldUntilReleased) {
    std::vector<std::string> expected;
    for (const char* path : kSharedTexturePaths) {
        // Each file holds its own path as its content, so the bytes that reach the reader tell
        // which file was read and in what order.
        writeResource(path, restest::bytesOf(path));
        expected.push_back(path);
    }
    EXPECT_EQ(runAppStep(APP_STEP_LOAD_SHARED_TEXTURES), APP_STEP_DONE);
    std::vector<std::string> read;
    for (const auto& call : readers.calls()) {
        EXPECT_EQ(call.kind, "texture");
        read.push_back(call.bytes);
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(getLoadedSharedTextureCount(), 6);
    // Counts the live resource objects themselves, apart from the step's own tally, so a texture
    // counted but already freed would show here.
    EXPECT_EQ(restest::BytesResource::live.load(), 6);
    releaseSharedTextures();
    EXPECT_EQ(getLoadedSharedTextureCount(), 0);
}

TEST_F(SharedResourceStepTest, ATextureThatCannotBeReadFailsTheStep) {
    for (const char* path : kSharedTexturePaths)
        writeResource(path, restest::bytesOf(std::string(path) == "ui/sys_white.g1t" ? "FAIL" : path));
    EXPECT_EQ(runAppStep(APP_STEP_LOAD_SHARED_TEXTURES), APP_STEP_FAILED);
    // Only textures that were read successfully count: 6 paths less the one holding "FAIL" leaves
    // 5, even though the step as a whole reports failure.
    EXPECT_EQ(getLoadedSharedTextureCount(), 5) << "the textures after it are still read";
}

TEST_F(SharedResourceStepTest, TheModelsThenTheMotionLoadFromTheirContainersAndAFailureStillReadsTheRest) {
    // Each a one-section container, packed as the game's files are.
    const auto write = [&](const char* path, const std::string& section, const std::string& bytes) {
        writeResource(path, compressed(container({{section, restest::bytesOf(bytes)}})));
    };
    write(kSharedModelPaths[0], "item.g1m", "item");
    write(kSharedModelPaths[1], "cursor.g1m", "FAIL");
    write(kSharedModelPaths[2], "floor.g1m", "floor");
    write(kSharedMotionPath, "cursor.g1a", "spin");
    EXPECT_EQ(runAppStep(APP_STEP_LOAD_SHARED_MODELS), APP_STEP_FAILED);
    std::vector<std::string> read;
    for (const auto& call : readers.calls())
        read.push_back(call.kind + ":" + call.bytes);
    // The failing model appears in the calls too: its container was unpacked and its bytes reached
    // the reader, which turned them down.
    EXPECT_EQ(read, (std::vector<std::string>{"model:item", "model:FAIL", "model:floor", "motion:spin"}));
    // The motion shares the models' count: item, floor and spin make 3, with the cursor model
    // missing.
    EXPECT_EQ(getLoadedSharedModelCount(), 3);

    // With the cursor file mended, a release and a second run show that the failure leaves nothing
    // behind: the count goes from 3 to 0, then to 4 for three models and one motion.
    write(kSharedModelPaths[1], "cursor.g1m", "cursor");
    releaseSharedModels();
    EXPECT_EQ(getLoadedSharedModelCount(), 0);
    EXPECT_EQ(runAppStep(APP_STEP_LOAD_SHARED_MODELS), APP_STEP_DONE);
    EXPECT_EQ(getLoadedSharedModelCount(), 4);
}

} // namespace
