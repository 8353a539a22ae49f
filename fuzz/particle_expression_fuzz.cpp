// Fuzzes the particle expression checker: the first byte picks the result kind, the rest are the
// words. An expression the checker accepts is evaluated over a block with one placed pointer and
// one verified link, so every read it makes must stay inside what the checker allowed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vxgl/effect/ParticleExpression.h"

namespace {

// The object a placed pointer names: its second pointer-sized field is an operation table whose
// third entry writes a vector.
void writeVector(const void*, float* out) {
    for (int i = 0; i < 4; ++i)
        out[i] = float(i);
}

struct alignas(16) Nested {
    float head[2] = {1.0f, 2.0f};
    const void* table = nullptr;
    float tail[4] = {3.0f, 4.0f, 5.0f, 6.0f};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    static void (*const kTable[3])(const void*, float*) = {writeVector, writeVector, writeVector};
    static Nested nested;
    nested.table = kTable;
    const auto kind = vxgl::ExprKind(data[0] % 6);
    std::vector<uint32_t> words((size - 1) / 4);
    std::memcpy(words.data(), data + 1, words.size() * 4);

    alignas(16) uint8_t block[128] = {};
    const void* pointer = &nested;
    std::memcpy(block + 64, &pointer, sizeof pointer);
    const int32_t link = 96 - 72; // from byte 72 to byte 96
    std::memcpy(block + 72, &link, 4);

    const uint32_t pointers[1] = {64};
    const uint32_t links[1] = {72};
    vxgl::S_EXPR_CHECK check;
    check.dataBegin = reinterpret_cast<const uint8_t*>(words.data());
    check.dataEnd = check.dataBegin + words.size() * 4;
    check.blockSize = 64;
    check.pointerOffsets = pointers;
    check.pointerCount = 1;
    check.relativeOffsets = links;
    check.relativeCount = 1;
    check.nestedBlockSize = 32;
    if (!vxgl::checkExpression(kind, words.data(), check, nullptr, nullptr))
        return 0;
    vxgl::ExprCursor cursor = words.data();
    alignas(16) float out[16] = {};
    float c = 0.0f, s = 0.0f;
    switch (kind) {
    case vxgl::ExprKind::Scalar:
        vxgl::evalScalar(cursor, block);
        break;
    case vxgl::ExprKind::Vector:
        vxgl::evalVector(cursor, block, out);
        break;
    case vxgl::ExprKind::Matrix:
        vxgl::evalMatrix(cursor, block, out);
        break;
    case vxgl::ExprKind::Angle:
        vxgl::evalAngle(cursor, block, &c, &s);
        break;
    case vxgl::ExprKind::Action:
        vxgl::runAction(cursor, block);
        break;
    case vxgl::ExprKind::Reference:
        vxgl::evalReference(cursor, block);
        break;
    }
    return 0;
}
