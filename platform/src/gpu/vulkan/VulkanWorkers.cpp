// The compute workers of Mesa's software Vulkan device, placed one to a processor (see the header).
#include "VulkanWorkers.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#if defined(__linux__)
#include <sched.h>

#include <dirent.h>
#endif

namespace platform::gpu::vulkan {

namespace {

#if defined(__linux__)
std::string firstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string threadName(pid_t thread) {
    return firstLine("/proc/self/task/" + std::to_string(thread) + "/comm");
}

// The thread's scheduling state ('R' running, 'S' sleeping, ...), or 0 when it is gone.
char threadState(pid_t thread) {
    const std::string stat = firstLine("/proc/self/task/" + std::to_string(thread) + "/stat");
    // "tid (name) state ...": the name may hold spaces and parentheses; the state follows the last ')'.
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}
#endif

} // namespace

std::vector<pid_t> processThreads() {
    std::vector<pid_t> threads;
#if defined(__linux__)
    if (DIR* folder = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(folder))
            if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
                threads.push_back(pid_t(std::strtol(entry->d_name, nullptr, 10)));
        closedir(folder);
    }
    std::sort(threads.begin(), threads.end());
#endif
    return threads;
}

std::vector<size_t> softwareComputeWorkers(const std::vector<std::string>& names, const std::string& own) {
    const std::string rasterizer = "llvmpipe-";
    const auto first = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& name) { return name.rfind(rasterizer, 0) == 0; });
    const size_t start = size_t(first - names.begin());
    // The rasterizer threads: llvmpipe-0, llvmpipe-1, ... one after another.
    size_t count = 0;
    while (start + count < names.size() && names[start + count] == rasterizer + std::to_string(count))
        ++count;
    if (count < 2 || start + 2 * count > names.size())
        return {};
    // Before them only the queue thread, after them as many unnamed workers, then few others.
    if (start > 1 || names.size() - (start + 2 * count) > 2)
        return {};
    for (size_t i = 0; i < start; ++i)
        if (names[i] != own)
            return {};
    std::vector<size_t> workers;
    for (size_t i = start + count; i < start + 2 * count; ++i) {
        if (names[i] != own)
            return {};
        workers.push_back(i);
    }
    return workers;
}

std::string placeSoftwareWorkers(const std::vector<pid_t>& before, const std::vector<pid_t>& after) {
#if defined(__linux__)
    std::vector<pid_t> started;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    // A thread names itself as it starts: one that still has the creating thread's name and is
    // not asleep may not have started yet. Each worker keeps that name and sleeps until work comes.
    const std::string own = firstLine("/proc/thread-self/comm");
    std::vector<std::string> names;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (;;) {
        names.clear();
        bool settled = true;
        for (pid_t thread : started) {
            names.push_back(threadName(thread));
            const char state = threadState(thread);
            if (names.back() == own && state != 'S' && state != 'D' && state != 0)
                settled = false;
        }
        if (settled || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::vector<size_t> workers = softwareComputeWorkers(names, own);
    if (workers.empty())
        return "no compute workers found among the " + std::to_string(started.size()) +
               " threads the device started";
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return "the processors this thread may use are unknown";
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    const std::string counts = std::to_string(workers.size()) + " compute workers, " +
                               std::to_string(processors.size()) + " processors";
    if (processors.size() < 2 || workers.size() < processors.size())
        return counts + ": left where the system puts them";
    size_t bound = 0;
    for (size_t i = 0; i < workers.size(); ++i) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processors[i % processors.size()], &one);
        if (sched_setaffinity(started[workers[i]], sizeof(one), &one) == 0)
            ++bound;
    }
    return counts + ": " + std::to_string(bound) + " bound one to a processor";
#else
    (void)before;
    (void)after;
    return "threads are placed on Linux only";
#endif
}

} // namespace platform::gpu::vulkan
