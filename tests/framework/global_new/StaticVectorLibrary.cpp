// A library whose start-up builds a container with static storage, for the test that such objects
// of a library loaded while the heaps are bound come from the system allocator.
#include <vector>

namespace {

std::vector<int> g_numbers(64, 7);

} // namespace

extern "C" const int* nerith_test_static_numbers() {
    return g_numbers.data();
}
