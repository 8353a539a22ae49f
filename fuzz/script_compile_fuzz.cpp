// Fuzzes the script compiler: any byte string given to sq_compilebuffer must compile or fail cleanly.
// A program that compiles is also serialized and read back, which exercises the writer on every
// shape of function the compiler can produce. Nothing is run, since a valid program may not end.
#include "squirrel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr SQInteger kStackSize = 1024;
// Larger inputs only slow the fuzzer down without reaching new compiler paths.
constexpr size_t kMaxInput = 64 * 1024;

struct ByteSink {
    std::vector<uint8_t> bytes;
    size_t readPos = 0;
};

SQInteger writeBytes(SQUserPointer up, SQUserPointer data, SQInteger size)
{
    auto* sink = static_cast<ByteSink*>(up);
    const auto* p = static_cast<const uint8_t*>(data);
    sink->bytes.insert(sink->bytes.end(), p, p + size);
    return size;
}

SQInteger readBytes(SQUserPointer up, SQUserPointer data, SQInteger size)
{
    auto* sink = static_cast<ByteSink*>(up);
    size_t left = sink->bytes.size() - sink->readPos;
    if (size < 0 || static_cast<size_t>(size) > left) {
        return 0;
    }
    std::memcpy(data, sink->bytes.data() + sink->readPos, static_cast<size_t>(size));
    sink->readPos += static_cast<size_t>(size);
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    HSQUIRRELVM v = sq_open(kStackSize);
    if (!v) {
        return 0;
    }
    const auto* source = reinterpret_cast<const SQChar*>(data);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, source, static_cast<SQInteger>(size), "fuzz", SQFalse))) {
        ByteSink sink;
        if (SQ_SUCCEEDED(sq_writeclosure(v, writeBytes, &sink))) {
            SQInteger top = sq_gettop(v);
            if (SQ_SUCCEEDED(sq_readclosure(v, readBytes, &sink))) {
                sq_settop(v, top);
            }
        }
        sq_poptop(v);
    }
    sq_close(v);
    return 0;
}
