// Fuzzes both motion readers through the reader that tells them apart, over a heap of its own: a
// file loads into one block or is refused, and either way the heap holds nothing afterwards. A
// loaded motion is evaluated everywhere: every channel of every object at times inside and
// outside its range, and every packed bone entry into matrices and pose records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/model/MotionData2.h"
#include "vxgl/model/MotionFile.h"

namespace {

void evaluateCurveMotion(const vxgl::CMotionData& motion) {
    const vxgl::BoneTransform bind{Vector4(1, 1, 1, 0), Quaternion(0, 0, 0, 1), Vector4(0, 0, 0, 1)};
    for (uint32_t object = 0; object < motion.getObjectCount() && object < 8; ++object) {
        for (uint32_t entry = 0; entry < motion.getEntryCount(object) && entry < 64; ++entry) {
            for (float t : {0.0f, motion.getLength() * 0.5f, motion.getLength()}) {
                vxgl::MotionSample sample;
                vxgl::CMotionData::evaluateBonePose(&sample, motion.getChannel(object, entry), bind, t);
                Vector4 eye, target;
                float values[3];
                motion.evaluateCamera(object, &eye, &target, values, entry, t);
                vxgl::S_MOTION_SPOT_LIGHT spot;
                motion.evaluateSpotLight(entry, &spot, object, t);
                vxgl::S_MOTION_AMBIENT_LIGHT ambient;
                motion.evaluateAmbientLight(entry, &ambient, object, t);
                vxgl::S_MOTION_DIRECTIONAL_LIGHT light;
                motion.evaluateDirectionalLight(entry, &light, object, t);
                float value;
                motion.evaluateValue(&value, entry, t);
            }
        }
    }
}

void evaluatePackedMotion(const vxgl::CMotionData2& motion) {
    for (uint32_t entry = 0; entry < motion.getBoneEntryCount() && entry < 256; ++entry) {
        for (float t : {-1.0f, 0.0f, 0.5f, 1e9f}) {
            const uint32_t frame = motion.toFrame(t);
            Matrix4 m;
            motion.evaluateBoneMatrix(&m, entry, frame);
            vxgl::BoneTransform record{Vector4(1, 1, 1, 0), Quaternion(0, 0, 0, 1), Vector4(0, 0, 0, 1)};
            motion.blendIntoQuaternionPose(&record, entry, frame, 0.5f, nullptr);
            motion.blendIntoRotationVectorPose(&record, entry, frame, 0.5f, &record);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> memory(8u << 20);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    vxgl::CResource* motion = vxgl::readMotionFile(stream, &heap);
    if (motion != nullptr) {
        if (motion->getRefCount() != 1 || heap.getUsedBlockCount() != 1)
            std::abort();
        if (const auto* curves = dynamic_cast<const vxgl::CMotionData*>(motion))
            evaluateCurveMotion(*curves);
        else if (const auto* packed = dynamic_cast<const vxgl::CMotionData2*>(motion))
            evaluatePackedMotion(*packed);
        motion->release();
    }
    if (heap.getUsedBlockCount() != 0)
        std::abort();
    return 0;
}
