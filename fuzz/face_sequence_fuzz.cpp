// Fuzzes the face sequence reader over a heap of its own: key counts from the header must be in the
// data, a refused file leaves nothing allocated. A loaded sequence is evaluated at times forward,
// backward and past its end into both pose layouts of a three-bone face with two targets, so keys
// naming any target and cursors moving any way stay inside the keys and the bones.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/FaceSequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> memory(4u << 20);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    vxgl::CFaceSequenceData* sequence = vxgl::createFaceSequence(stream, &heap);
    if (sequence != nullptr) {
        vxgl::S_FACE_TARGET base, other;
        base.entries = {{{0, 0, 0}, 1, Quaternion(0, 0, 0, 1)}, {{0, 1, 0}, 2, Quaternion(0, 0, 0, 1)}};
        other.kind = vxgl::S_FACE_TARGET::kRotationOnly;
        other.entries = {{{1, 0, 0}, 2, Quaternion(0, 0, 1, 0)}, {{0, 0, 1}, 40, Quaternion(0, 1, 0, 0)}};
        vxgl::CFaceTargetSet* targets = vxgl::CFaceTargetSet::create({base, other});
        std::vector<vxgl::BoneTransform> pose(3, vxgl::BoneTransform{Vector4(1, 1, 1, 0), Quaternion(0, 0, 0, 1),
                                                                     Vector4(0, 0, 0, 1)});
        std::vector<Matrix4> matrices(3, Matrix4::identity());
        const vxgl::SkeletonView skeleton{pose.data(), 3, nullptr, nullptr, true};
        vxgl::S_FACE_CURSOR cursors[3];
        sequence->resetCursors(cursors);
        for (float t : {0.0f, 0.4f, 3.0f, 0.1f, -1.0f, 1e6f, 0.7f}) {
            sequence->apply(cursors, pose.data(), skeleton, targets, t);
            sequence->applyToMatrices(cursors, matrices.data(), skeleton, targets, t);
            for (uint32_t track = 0; track < 3; ++track)
                if (sequence->getKeyCount(track) != 0 && cursors[track].key >= sequence->getKeyCount(track))
                    std::abort();
        }
        targets->release();
        sequence->release();
    }
    if (heap.getUsedBlockCount() != 0)
        std::abort();
    return 0;
}
