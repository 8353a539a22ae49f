// Instance contexts: stream copies, shadow copies, the write cycle, batch records and offsets, and
// the instance writers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../dx11/Dx11TestSupport.h"
#include "platform/display/GpuDisplay.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/model/ModelInstanceContext.h"

namespace {

using vxgl::CModelInstanceContext;
using vxgl::S_INSTANCE_BATCH;

class ModelInstanceContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    }
    void TearDown() override {
        m_device->release();
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
    }
    CModelInstanceContext* make(uint8_t streams, uint8_t extraCopies, uint8_t extraSets = 0) {
        m_desc.source = &m_source;
        m_desc.streamCount = streams;
        m_desc.capacity = 4;
        for (int i = 0; i < 4; ++i) {
            m_desc.strides[i] = 48;
            m_desc.streamTags[i] = uint8_t(10 + i);
        }
        return m_desc.createInstanceContext(1, extraCopies, &m_allocator, extraSets);
    }

    dx11test::CountingAllocator m_deviceAllocator;
    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    int m_data = 1;
    vxgl::S_MODEL_INSTANCING_DESC::Source m_source{&m_data};
    vxgl::S_MODEL_INSTANCING_DESC m_desc{};
};

TEST_F(ModelInstanceContextTest, CopiesShareOrOwnTheirStreams) {
    CModelInstanceContext* shared = make(1, 0, 1);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getRefCount(), 1);
    EXPECT_EQ(shared->getStreamTag(0), 10);
    vxgl::CDX11VertexStream* stream = shared->getStream(0, 0);
    EXPECT_EQ(stream->getSize(), 2u * 4 * 48) << "extra sets: two sets of four records";
    EXPECT_EQ(stream->getStride(), 48);
    EXPECT_EQ(shared->getStream(1, 0), stream);
    EXPECT_EQ(shared->getStream(2, 0), stream);
    EXPECT_EQ(stream->getRefCount(), 3) << "extra copies 0: one stream held three times";
    shared->release();

    CModelInstanceContext* one = make(2, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one->getStream(1, 1), one->getStream(0, 1));
    EXPECT_EQ(one->getStream(2, 1), one->getStream(1, 1)) << "copy 2 holds copy 1's stream";
    one->release();

    m_source.data = nullptr;
    EXPECT_EQ(make(1, 0), nullptr) << "a source without data";
}

TEST_F(ModelInstanceContextTest, OffsetsWritersAndBatches) {
    S_INSTANCE_BATCH batch{};
    uint16_t cursor = 10;
    batch.pCursor = &cursor;
    batch.counts[0] = 2;
    batch.counts[1] = 0;
    batch.counts[2] = 3;
    batch.computeOffsets();
    EXPECT_EQ(batch.offsets[0], 10);
    EXPECT_EQ(batch.offsets[1], 12);
    EXPECT_EQ(batch.offsets[2], 12);
    for (uint32_t i = 3; i < S_INSTANCE_BATCH::kSlots; ++i)
        EXPECT_EQ(batch.offsets[i], 15) << i;
    EXPECT_EQ(cursor, 15);

    CModelInstanceContext* context = make(1, 1);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->enableShadowCopies(nullptr));
    S_INSTANCE_BATCH records[2] = {};
    int keys[2];
    context->attachBatch(&keys[0], &records[0]);
    context->attachBatch(&keys[1], &records[1]);
    EXPECT_EQ(context->findBatch(&keys[0]), &records[0]);
    EXPECT_EQ(records[1].next, &records[0]);
    EXPECT_EQ(records[1].pOwner, context);

    context->setInstanceWriter(&CModelInstanceContext::writeInstanceMatrix, true);
    ASSERT_TRUE(context->isWriteOpen());
    EXPECT_EQ(context->getMappedStream(0), context->getShadowBlock(0, 0));
    // Slot 9 (row 1, column 1) from offset 2: the remaining count picks the record.
    S_INSTANCE_BATCH& batch0 = records[0];
    batch0.offsets[9] = 2;
    batch0.counts[9] = 1;
    Matrix4 world = Matrix4::identity();
    world.at(3, 0) = 5.0f;
    const vxgl::S_SCENE_DRAW_ENTRY entry{1, 1, nullptr, &batch0, &world};
    EXPECT_FALSE(CModelInstanceContext::writeInstanceMatrix(nullptr, entry));
    const auto* shadow = static_cast<const float*>(context->getShadowBlock(0, 0));
    EXPECT_EQ(shadow[12 * 3 + 3], 5.0f) << "record 3, row 0 carries column 0 with the translation in w";
    batch0.counts[9] = 0;
    EXPECT_TRUE(CModelInstanceContext::writeInstanceMatrix(nullptr, entry)) << "the slot is complete";
    EXPECT_EQ(shadow[12 * 2 + 3], 5.0f);
    // A position past what the stream holds is not written.
    batch0.offsets[9] = 40;
    batch0.counts[9] = 2;
    EXPECT_FALSE(CModelInstanceContext::writeInstanceMatrix(nullptr, entry));

    context->setInstanceWriter(nullptr, false);
    EXPECT_FALSE(context->isWriteOpen());
    EXPECT_TRUE(context->isShadowDirty(0, 0));
    EXPECT_FALSE(context->isShadowDirty(1, 0)) << "only the current copy";

    context->detachBatch(&keys[1]);
    EXPECT_EQ(context->getBatchList(), &records[0]) << "the next record becomes the head";
    EXPECT_EQ(records[1].pOwner, nullptr);
    context->detachBatch(&keys[1]); // no record: nothing
    context->release();
}

TEST_F(ModelInstanceContextTest, AWriteWithoutExtraCopiesPairsOpenAndClose) {
    CModelInstanceContext* context = make(1, 0);
    ASSERT_NE(context, nullptr);
    context->setInstanceWriter(&CModelInstanceContext::writeInstanceMatrixColor, true);
    EXPECT_TRUE(context->isWriteOpen()) << "the writer is kept, so the close unlocks what the open locked";
    EXPECT_NE(context->getMappedStream(0), nullptr);
    EXPECT_TRUE(context->getStream(0, 0)->isLocked());
    context->setInstanceWriter(nullptr, false);
    EXPECT_FALSE(context->getStream(0, 0)->isLocked());
    context->setInstanceWriter(nullptr, false); // nothing open: nothing changes
    context->release();

    vxgl::S_VERTEX_ELEMENT elements[4];
    EXPECT_EQ(CModelInstanceContext::setInstanceMatrixColorElements(elements, 2, 5, 1, 5, 2, 5, 3, 10, 1), 4u);
    EXPECT_EQ(elements[3].offset, 48);
    EXPECT_EQ(elements[2].usageIndex, 3);
    EXPECT_EQ(elements[0].type, 3);
    EXPECT_EQ(elements[0].stream, 2);
}

} // namespace
