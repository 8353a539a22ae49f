// The compute workers of Mesa's software Vulkan device, placed one to a processor.
//
// lavapipe (llvmpipe's Vulkan driver) runs a dispatch on a pool of compute worker threads that
// it starts with the device, one a processor of the process's set by default (LP_NUM_THREADS
// sets another count), and gives each worker a fixed share of the dispatch's workgroups: with two
// workers a half each, taken from the pool's queue as each wakes, and a worker that finds the
// other's share still queued when it is done with its own takes that too. The queue thread that
// executes the command buffer wakes all the workers at once and then waits for them. While it
// still runs, only the other processors are idle; with as many workers as processors, Linux puts
// two woken workers on one idle processor, and when the queue thread sleeps a moment later the
// second one, having run just before, counts as cache-hot and is not pulled onto the processor
// that went idle. It waits behind the first worker, which takes its share as well: the dispatch
// runs on one processor while another idles. Bound one to a processor, the workers run side by
// side. With fewer workers than processors an idle processor is left for each, and nothing is
// bound.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::gpu::vulkan {

// The threads of this process by thread id, in increasing order (empty where the system does not
// list them).
std::vector<pid_t> processThreads();

// Of the threads vkCreateDevice started on lavapipe, named in the order they started (`own` is the
// name of the thread that made the device, which a thread keeps until it names itself), the
// compute workers' positions: the device starts its queue thread, then its rasterizer threads
// named "llvmpipe-0" on, then as many compute workers, which keep `own`, then at most a few other
// threads (the shader cache's). Empty when the names are not of that form.
std::vector<size_t> softwareComputeWorkers(const std::vector<std::string>& names, const std::string& own);

// Binds the compute workers among the threads in `after` and not in `before` (started by
// vkCreateDevice on lavapipe) one to each processor of the calling thread's set, round robin,
// when there are at least as many workers as processors. First waits (a fifth of a second at
// most) until each new thread has named itself or sleeps: a thread names itself as it starts, and
// a worker keeps the name it was started with and sleeps until work comes. Says what it did, or
// why it did nothing.
std::string placeSoftwareWorkers(const std::vector<pid_t>& before, const std::vector<pid_t>& after);

} // namespace platform::gpu::vulkan
