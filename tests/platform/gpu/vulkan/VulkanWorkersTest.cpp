// The compute workers of Mesa's software Vulkan device, found among the threads the device starts
// and bound one to a processor (gpu/vulkan/VulkanWorkers.h): which threads the names single out,
// and on the machine's device, that each worker the executor's context found has a processor of
// its own.
#include "gpu/vulkan/VulkanWorkers.h"
#include "gpu/vulkan/VulkanContext.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::gpu::vulkan::processThreads;
using platform::gpu::vulkan::softwareComputeWorkers;
using platform::gpu::vulkan::VulkanContext;

TEST(VulkanWorkersTest, TheWorkersAreTheUnnamedThreadsAfterTheRasterizers) {
    // The queue thread, two rasterizer threads, two compute workers, the shader cache's thread.
    EXPECT_EQ(
        softwareComputeWorkers({"game", "llvmpipe-0", "llvmpipe-1", "game", "game", "game:disk$0"}, "game"),
        (std::vector<size_t>{3, 4}));
    // The cache's thread not started, or not named yet.
    EXPECT_EQ(softwareComputeWorkers({"game", "llvmpipe-0", "llvmpipe-1", "game", "game"}, "game"),
              (std::vector<size_t>{3, 4}));
    EXPECT_EQ(softwareComputeWorkers({"game", "llvmpipe-0", "llvmpipe-1", "game", "game", "game"}, "game"),
              (std::vector<size_t>{3, 4}));
    // Four of each.
    EXPECT_EQ(softwareComputeWorkers({"game", "llvmpipe-0", "llvmpipe-1", "llvmpipe-2", "llvmpipe-3", "game",
                                      "game", "game", "game", "game:disk$0"},
                                     "game"),
              (std::vector<size_t>{5, 6, 7, 8}));
}

TEST(VulkanWorkersTest, NamesOfAnotherFormFindNoWorkers) {
    // A rasterizer thread not named yet: the run of rasterizers breaks off.
    EXPECT_TRUE(softwareComputeWorkers({"game", "llvmpipe-0", "game", "game", "game"}, "game").empty());
    // Fewer workers than rasterizers.
    EXPECT_TRUE(softwareComputeWorkers({"game", "llvmpipe-0", "llvmpipe-1", "game"}, "game").empty());
    // A named thread among the workers.
    EXPECT_TRUE(
        softwareComputeWorkers({"game", "llvmpipe-0", "llvmpipe-1", "game", "audio", "game:disk$0"}, "game")
            .empty());
    // Other threads before the device's.
    EXPECT_TRUE(
        softwareComputeWorkers({"game", "game", "llvmpipe-0", "llvmpipe-1", "game", "game"}, "game").empty());
    // No rasterizer threads, or only one (a device of one thread runs nothing on workers).
    EXPECT_TRUE(softwareComputeWorkers({"game", "game", "game"}, "game").empty());
    EXPECT_TRUE(softwareComputeWorkers({"game", "llvmpipe-0", "game"}, "game").empty());
    EXPECT_TRUE(softwareComputeWorkers({}, "game").empty());
}

std::string firstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

TEST(VulkanWorkersTest, OnTheSoftwareDeviceEachWorkerHasAProcessorOfItsOwn) {
    const std::vector<pid_t> before = processThreads();
    std::string why;
    std::unique_ptr<VulkanContext> context = VulkanContext::create(false, nullptr, &why);
    if (!context)
        GTEST_SKIP() << "no Vulkan device: " << why;
    if (context->workerPlacement().empty())
        GTEST_SKIP() << "not Mesa's software device: " << context->properties().deviceName;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    const int processors = CPU_COUNT(&allowed);
    // The threads the device started that are bound to one processor, and the rasterizer threads
    // (as many as workers).
    std::set<int> boundTo;
    int bound = 0;
    int rasterizers = 0;
    for (pid_t thread : processThreads()) {
        if (std::find(before.begin(), before.end(), thread) != before.end())
            continue;
        const std::string task = "/proc/self/task/" + std::to_string(thread);
        if (firstLine(task + "/comm").rfind("llvmpipe-", 0) == 0)
            ++rasterizers;
        cpu_set_t set;
        CPU_ZERO(&set);
        // A thread the system places keeps the process's whole set, which on one processor is
        // one processor too: only a set narrower than the process's is a binding.
        if (sched_getaffinity(thread, sizeof(set), &set) != 0 || CPU_COUNT(&set) != 1 ||
            CPU_EQUAL(&set, &allowed))
            continue;
        ++bound;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                boundTo.insert(cpu);
    }
    // On one processor the device may draw on the submitting thread and start no rasterizer.
    if (processors >= 2)
        ASSERT_GE(rasterizers, 1) << context->workerPlacement();
    if (processors < 2 || rasterizers < processors) {
        // A processor is left idle for each worker: the system places them.
        EXPECT_EQ(bound, 0) << context->workerPlacement();
        return;
    }
    EXPECT_EQ(bound, rasterizers) << context->workerPlacement();
    EXPECT_EQ(int(boundTo.size()), processors) << context->workerPlacement();
    for (int cpu : boundTo)
        EXPECT_TRUE(CPU_ISSET(cpu, &allowed)) << cpu;
    EXPECT_NE(context->workerPlacement().find("bound one to a processor"), std::string::npos)
        << context->workerPlacement();
}

} // namespace
