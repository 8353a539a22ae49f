// Fuzzes the compiled-script reader: any byte string given to sq_readclosure must load or fail
// cleanly, whatever counts, sizes and tags it claims. A closure that loads is serialized again but
// not run (the bytes may describe a program that never ends).
#include "squirrel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr SQInteger kStackSize = 1024;

struct ByteSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

SQInteger readBytes(SQUserPointer up, SQUserPointer out, SQInteger size)
{
    auto* src = static_cast<ByteSource*>(up);
    size_t left = src->size - src->pos;
    if (size < 0 || static_cast<size_t>(size) > left) {
        return 0;
    }
    std::memcpy(out, src->data + src->pos, static_cast<size_t>(size));
    src->pos += static_cast<size_t>(size);
    return size;
}

SQInteger discardBytes(SQUserPointer, SQUserPointer, SQInteger size) { return size; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HSQUIRRELVM v = sq_open(kStackSize);
    if (!v) {
        return 0;
    }
    ByteSource src{data, size, 0};
    if (SQ_SUCCEEDED(sq_readclosure(v, readBytes, &src))) {
        sq_writeclosure(v, discardBytes, nullptr);
        sq_poptop(v);
    }
    sq_close(v);
    return 0;
}
