// Devices of the Vulkan executor: made on the machine's Vulkan device (Mesa's software one here),
// the way they fail where none can be made, and the choice of executor from NERITH_GPU.
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "platform/system/Environment.h"
#include "FreshProcess.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace platform::gpu;

TEST(VulkanDeviceTest, VulkanDeviceIsMadeWhereTheExecutorIsAvailable) {
    std::string why;
    ASSERT_TRUE(executorAvailable(Executor::Vulkan, &why)) << why;
    Device* device = nullptr;
    ASSERT_EQ(CreateDevice(&device, Executor::Vulkan), kOk);
    EXPECT_EQ(deviceExecutor(*device), Executor::Vulkan);
    EXPECT_TRUE(GpuTest(device).validationErrors().empty());
    device->Release();

    ASSERT_EQ(CreateDevice(&device, Executor::Record), kOk);
    EXPECT_EQ(deviceExecutor(*device), Executor::Record);
    device->Release();
}

TEST(VulkanDeviceTest, NoVulkanDriverMakesTheExecutorUnavailableAndTheDeviceFail) {
    // The loader finds no driver through a manifest list that names none that exists.
    ScopedVariable files("VK_DRIVER_FILES", "/nonexistent/no-driver.json");
    ScopedVariable icds("VK_ICD_FILENAMES", "/nonexistent/no-driver.json");
    std::string why;
    EXPECT_FALSE(executorAvailable(Executor::Vulkan, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(executorAvailable(Executor::Record));

    // Reported once per process, naming the way out: the process must not have reported it before.
    nerith_test::expectInAFreshProcess([] {
        testing::internal::CaptureStderr();
        Device* device = nullptr;
        EXPECT_EQ(CreateDevice(&device, Executor::Vulkan), kErrorFail);
        EXPECT_EQ(device, nullptr);
        {
            ScopedVariable choice("NERITH_GPU", "vulkan");
            EXPECT_EQ(CreateDevice(&device), kErrorFail);
        }
        const std::string printed = testing::internal::GetCapturedStderr();
        const size_t first = printed.find("NERITH_GPU=record");
        EXPECT_NE(first, std::string::npos) << printed;
        EXPECT_EQ(printed.find("NERITH_GPU=record", first + 1), std::string::npos) << printed;
    });
    Device* device = nullptr;
    EXPECT_EQ(CreateDevice(&device, Executor::Vulkan), kErrorFail);
    ASSERT_EQ(CreateDevice(&device), kOk);
    EXPECT_EQ(deviceExecutor(*device), Executor::Record);
    device->Release();
}

TEST(VulkanDeviceTest, ExecutorFollowsNerithGpu) {
    {
        ScopedVariable choice("NERITH_GPU", nullptr);
        EXPECT_EQ(executorFromEnvironment(), Executor::Record);
    }
    {
        ScopedVariable choice("NERITH_GPU", "vulkan");
        EXPECT_EQ(executorFromEnvironment(), Executor::Vulkan);
        Device* device = nullptr;
        ASSERT_EQ(CreateDevice(&device), kOk);
        EXPECT_EQ(deviceExecutor(*device), Executor::Vulkan);
        device->Release();
    }
    {
        ScopedVariable choice("NERITH_GPU", "metal");
        platform::resetReportedSettings(); // each setting's replacement is said once per process
        testing::internal::CaptureStderr();
        EXPECT_EQ(executorFromEnvironment(), Executor::Record);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("NERITH_GPU=metal"), std::string::npos) << printed;
    }
}

} // namespace
