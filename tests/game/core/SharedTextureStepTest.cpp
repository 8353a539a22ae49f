// The loading sequence's shared textures: the six are read in order and held until released, and
// one that cannot be read fails the step while the others are still held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "core/AppSteps.h"
#include "core/SharedTextureSteps.h"

namespace {

class SharedTextureStepTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        ResourceLoaderTest::SetUp();
        // The step table outlives a single test, so the step is installed for each one and
        // TearDown clears its entry again.
        installSharedTextureStep();
    }
    void TearDown() override {
        // The held textures go first, while the base fixture that loaded them is still set up.
        releaseSharedTextures();
        setAppStep(APP_STEP_LOAD_SHARED_TEXTURES, nullptr);
        ResourceLoaderTest::TearDown();
    }
};

TEST_F(SharedTextureStepTest, TheSixTexturesLoadInOrderAndStayHeldUntilReleased) {
    std::vector<std::string> expected;
    for (const char* path : kSharedTexturePaths) {
        // Each file holds its own path as content, so the bytes a reader receives tell which file
        // was read and in what order.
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
    EXPECT_EQ(restest::BytesResource::live.load(), 6);
    releaseSharedTextures();
    EXPECT_EQ(getLoadedSharedTextureCount(), 0);
}

TEST_F(SharedTextureStepTest, ATextureThatCannotBeReadFailsTheStep) {
    // One file's content is FAIL, which the test reader refuses; the others hold their paths. The
    // step carries on past the refusal and reports failure at the end, so 6 - 1 = 5 textures stay
    // held until TearDown releases them.
    for (const char* path : kSharedTexturePaths)
        writeResource(path, restest::bytesOf(std::string(path) == "ui/sys_white.g1t" ? "FAIL" : path));
    EXPECT_EQ(runAppStep(APP_STEP_LOAD_SHARED_TEXTURES), APP_STEP_FAILED);
    EXPECT_EQ(getLoadedSharedTextureCount(), 5) << "the textures after it are still read";
}

} // namespace
