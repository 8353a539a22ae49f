// Fuzzes the skeleton and motion views of model and motion file images: the first eight bytes give
// the node table's and the bone records' offsets, the rest is the image. A skeleton that binds
// answers every bone, node and parent query, also against itself as the parent; a motion's track
// lists of the first motions answer their counts, node ids, data blocks and bones.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vxgl/model/ModelSkeleton.h"

namespace {

uint32_t readModelFuzzWord(const uint8_t* data) {
    uint32_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    const size_t nodeTable = readModelFuzzWord(data);
    const size_t boneRecords = readModelFuzzWord(data + 4);
    const uint8_t* image = data + 8;
    const size_t imageSize = size - 8;

    vxgl::S_MODEL_SKELETON skeleton;
    const bool bound = skeleton.bind(image, imageSize, nodeTable, boneRecords);
    const int32_t bones = skeleton.getBoneCount();
    const int32_t nodes = skeleton.getNodeIdCount();
    if (!bound && (bones != 0 || nodes != 0))
        __builtin_trap();
    for (int32_t i = -1; i <= bones && i < 300; ++i) {
        (void)skeleton.getParentBone(i, &skeleton);
        (void)skeleton.getParentBone(i, nullptr);
    }
    for (int32_t i = -1; i <= nodes && i < 300; ++i)
        (void)skeleton.getNodeBone(i);

    for (int32_t motion = -1; motion < 4; ++motion) {
        vxgl::S_MOTION_BINDING binding;
        binding.skeleton = bound ? &skeleton : nullptr;
        binding.trackList = vxgl::getMotionTrackList(image, imageSize, motion, &binding.trackListBytes);
        const int32_t tracks = binding.getTrackCount();
        if (binding.trackList == nullptr && tracks != 0)
            __builtin_trap();
        for (int32_t i = -1; i <= tracks && i < 300; ++i) {
            (void)binding.getTrackNodeId(i);
            if (const uint8_t* block = binding.getTrackData(i))
                if (block < image || block > image + imageSize)
                    __builtin_trap();
            (void)binding.getTrackBone(i);
        }
    }
    return 0;
}
