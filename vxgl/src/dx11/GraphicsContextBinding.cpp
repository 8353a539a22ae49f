// Binding of programs, views, samplers, buffers and declarations, the preparation of each draw,
// the draws and the dispatch of the executing graphics context.
#include "vxgl/dx11/GraphicsContext.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/InputLayoutSet.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/system/Log.h"

#include <algorithm>
#include <cstring>

namespace vxgl {

namespace {

// GPU topology of the primitive codes 0-4; 0 for codes that draw nothing.
constexpr uint32_t kPrimitiveTopologies[8] = {
    platform::gpu::kTopologyPointList, platform::gpu::kTopologyLineList,     platform::gpu::kTopologyLineStrip,
    platform::gpu::kTopologyTriangleList, platform::gpu::kTopologyTriangleStrip, 0, 0, 0,
};

// What a drop line calls the program bound at a stage.
const char* programName(const CDX11ShaderConstTable* program) {
    if (program == nullptr)
        return "none";
    return program->getDebugName()[0] != '\0' ? program->getDebugName() : "unnamed";
}

} // namespace

// Each reason is counted here and in the services, but printed only the first time in this
// context, so a draw that fails every frame does not flood the log. fetch_add returns the earlier
// count, so exactly one caller sees 0 even when several arrive together.
void CDX11GraphicsContext::dropDraw(DroppedDraw reason) {
    const uint64_t before = m_droppedDraws[int(reason)].fetch_add(1, std::memory_order_relaxed);
    if (m_services != nullptr)
        m_services->countDroppedDraw(reason);
    if (before != 0)
        return;
    if (reason == DroppedDraw::NoComputeProgram)
        debugPrintf("dx11: dispatch dropped (%s)\n", getDroppedDrawName(reason));
    else
        debugPrintf("dx11: draw dropped (%s): vertex program %s, pixel program %s\n",
                    getDroppedDrawName(reason), programName(m_shaders[0]), programName(m_shaders[4]));
}

// Marks a slot dirty when the buffer bound there is too small for the new program, so that
// flushConstantBuffers puts the program's own buffer in its place. With 64 bytes bound and a block
// of 256 the bit is set; an empty slot has size 0 and is caught the same way.
void CDX11GraphicsContext::checkConstantBufferSizes(int stage, const CDX11ShaderConstTable* shader) {
    // Each block is checked against what is bound at its own slot: a program's blocks are in slot
    // order but need not start at slot 0 (one that declares only b1 has b1 as its first block).
    const S_CONSTANT_BLOCK* blocks = shader->getBlocks();
    for (uint32_t i = 0; i < shader->getBlockCount(); ++i) {
        const auto slot = uint32_t(blocks[i].slot);
        if (slot < uint32_t(kConstantSlots) && m_boundSizes[stage][slot] < uint32_t(blocks[i].size))
            m_dirtyMasks[stage] |= 1u << slot;
    }
}

// Uploads the dirty slots that the program declares into the program's own buffers and binds
// those. Called by prepareDraw for the graphics stages and by dispatch for compute, after all
// constant writes for that draw are in the shadow.
void CDX11GraphicsContext::flushConstantBuffers(int stage, const CDX11ShaderConstTable* shader) {
    const S_CONSTANT_BLOCK* blocks = shader->getBlocks();
    for (uint32_t i = 0; i < shader->getBlockCount(); ++i) {
        const S_CONSTANT_BLOCK& block = blocks[i];
        const auto slot = uint32_t(block.slot);
        if (slot >= uint32_t(kConstantSlots) || (m_dirtyMasks[stage] & (1u << slot)) == 0)
            continue;
        platform::gpu::MappedSubresource mapped;
        // Discard hands back memory with undefined contents, while draws already queued keep the
        // old ones. So the whole block is copied each time, not only the bytes that changed.
        if (platform::gpu::succeeded(m_context->Map(block.buffer, 0, platform::gpu::kMapWriteDiscard, 0, &mapped))) {
            // The shadow may be smaller than the block only when the device could not grow it.
            const uint32_t bytes = std::min(uint32_t(block.size), m_shadowSizes[stage][slot]);
            if (m_shadowData[stage][slot] != nullptr)
                std::memcpy(mapped.pData, m_shadowData[stage][slot], bytes);
            m_context->Unmap(block.buffer, 0);
        }
        // This is also where a buffer from setConstantBuffer gives way to the program's own, once
        // constants of its slot have changed.
        if (m_boundBuffers[stage][slot] != block.buffer) {
            m_context->SetConstantBuffers(stage, slot, 1, &block.buffer);
            m_boundBuffers[stage][slot] = block.buffer;
            m_boundSizes[stage][slot] = uint32_t(block.size);
        }
    }
    m_dirtyMasks[stage] = 0;
}

// Common path of the six setters; it trusts the stage number. A new program can have its blocks in
// other places or sizes, so the constants the context supplies itself are written again and the
// bound buffers are measured against it.
void CDX11GraphicsContext::bindShader(int stage, CDX11ShaderConstTable* shader) {
    CDX11ShaderConstTable* previous = m_shaders[stage];
    if (shader == previous)
        return;
    // Batched 2D primitives were meant for the old program, so they are drawn before it is
    // replaced.
    flushPrimitive2D();
    m_context->SetShader(stage, shader ? shader->getShader() : nullptr);
    m_shaders[stage] = shader;
    if (shader == nullptr)
        return;
    switch (stage) {
    case 0: {
        const auto* vertex = static_cast<const CDX11HLVertexShader*>(shader);
        const auto* old = static_cast<const CDX11HLVertexShader*>(previous);
        // An input layout fits a set of vertex inputs, not one program. Two programs that share a
        // set can keep the layout, which saves a lookup at the next draw.
        if (old == nullptr || old->getInputLayoutSet() != vertex->getInputLayoutSet())
            m_stateDirty |= STATE_DIRTY_VERTEX_DECLARATION;
        writeClipPlanes(0);
        checkConstantBufferSizes(0, shader);
        break;
    }
    case 1: {
        checkConstantBufferSizes(1, shader);
        const uint32_t points = static_cast<const CDX11HLHullShader*>(shader)->getControlPointCount();
        // The patch topology contains the control point count. Going from 3 to 4 points leaves the
        // primitive code equal but the topology wrong, so the remembered code is dropped and
        // prepareDraw sets it again.
        if (points != m_controlPoints) {
            m_controlPoints = points;
            if (m_primitiveCode == PRIMITIVE_PATCH_LIST)
                m_primitiveCode = PRIMITIVE_NONE;
        }
        break;
    }
    case 2:
        writeClipPlanes(2);
        checkConstantBufferSizes(2, shader);
        break;
    case 3:
        writePointSprite(true, true, true);
        writeClipPlanes(3);
        checkConstantBufferSizes(3, shader);
        break;
    case 4:
        writeAlphaTest();
        checkConstantBufferSizes(4, shader);
        break;
    default:
        checkConstantBufferSizes(5, shader);
        break;
    }
}

// Each setter ties a program type to its stage number. The static casts in bindShader and
// prepareDraw depend on these pairs.
void CDX11GraphicsContext::setVertexShader(CDX11HLVertexShader* shader) { bindShader(0, shader); }
void CDX11GraphicsContext::setHullShader(CDX11HLHullShader* shader) { bindShader(1, shader); }
void CDX11GraphicsContext::setDomainShader(CDX11HLDomainShader* shader) { bindShader(2, shader); }
void CDX11GraphicsContext::setGeometryShader(CDX11HLGeometryShader* shader) { bindShader(3, shader); }
void CDX11GraphicsContext::setPixelShader(CDX11HLPixelShader* shader) { bindShader(4, shader); }
void CDX11GraphicsContext::setComputeShader(CDX11HLComputeShader* shader) { bindShader(5, shader); }

// Checks nothing and does not flush; setTextureView has validated the stage and slot and drawn the
// pending batch before calling it.
void CDX11GraphicsContext::bindSampler(int stage, uint32_t slot, uint64_t key) {
    platform::gpu::SamplerState* state = findSamplerState(key);
    m_context->SetSamplers(stage, slot, 1, &state);
    m_samplerKeys[stage][slot] = key;
}

// Sets a view and its sampler together, sending only the half that differs. A null view puts the
// slot back to no view and the default sampler, and does so without comparing first.
void CDX11GraphicsContext::setTextureView(int stage, uint32_t slot, platform::gpu::View* view, uint64_t samplerKey) {
    if (!validStage(stage) || !validSlot(slot, kSamplerSlots))
        return;
    if (view == nullptr) {
        if (m_views[stage][slot] != nullptr)
            flushPrimitive2D();
        platform::gpu::View* none = nullptr;
        m_context->SetShaderResources(stage, slot, 1, &none);
        m_context->SetSamplers(stage, slot, 1, &m_defaultSampler);
        m_views[stage][slot] = nullptr;
        m_samplerKeys[stage][slot] = kNoSamplerKey;
        return;
    }
    const bool keyDiffers = m_samplerKeys[stage][slot] != samplerKey;
    const bool viewDiffers = m_views[stage][slot] != view;
    if (!keyDiffers && !viewDiffers)
        return;
    flushPrimitive2D();
    if (keyDiffers)
        bindSampler(stage, slot, samplerKey);
    if (viewDiffers) {
        m_context->SetShaderResources(stage, slot, 1, &view);
        // The shadow keeps a plain pointer and takes no reference, so the view must stay alive as
        // long as it is recorded here; reapplyState sends it again.
        m_views[stage][slot] = view;
    }
}

void CDX11GraphicsContext::setTexture(int stage, uint32_t slot, const S_TEXTURE_DATA* texture) {
    if (texture == nullptr) {
        setTextureView(stage, slot, nullptr, kNoSamplerKey);
        return;
    }
    // A record without the selected view binds nothing and leaves the slot as it is.
    platform::gpu::View* view = texture->getSelectedView();
    if (view != nullptr)
        setTextureView(stage, slot, view, texture->samplerKey);
}

// Shares m_views with setTextureView, so each sees what the other bound, but it leaves the sampler
// alone and accepts slots up to kResourceSlots. A null buffer, or one whose shader view is null,
// unbinds the slot.
void CDX11GraphicsContext::setShaderResource(int stage, uint32_t slot, const CDX11Buffer* buffer) {
    if (!validStage(stage) || !validSlot(slot, kResourceSlots))
        return;
    platform::gpu::View* view = buffer ? buffer->getShaderView() : nullptr;
    if (view == m_views[stage][slot])
        return;
    flushPrimitive2D();
    m_context->SetShaderResources(stage, slot, 1, &view);
    m_views[stage][slot] = view;
}

void CDX11GraphicsContext::setComputeUAV(uint32_t slot, platform::gpu::View* view) {
    if (!validSlot(slot, kUavSlots) || view == m_computeUavs[slot])
        return;
    flushPrimitive2D();
    m_computeUavs[slot] = view;
    m_context->CSSetUnorderedAccessViews(slot, 1, &view, nullptr);
}

// Keeps m_outputUavCount at the highest used slot plus one, gaps included, and makes no GPU
// binding itself.
void CDX11GraphicsContext::setOutputUAV(uint32_t slot, platform::gpu::View* view) {
    if (!validSlot(slot, kUavSlots) || view == m_outputUavs[slot])
        return;
    flushPrimitive2D();
    m_outputUavs[slot] = view;
    if (view != nullptr) {
        m_outputUavCount = std::max(m_outputUavCount, slot + 1);
    } else if (slot + 1 >= m_outputUavCount) {
        // Walks down past empty slots. With slots 0, 1 and 3 in use the count is 4; clearing slot
        // 3 also skips the empty slot 2 and gives 2, while clearing slot 1 leaves 4.
        uint32_t count = slot;
        while (count > 0 && m_outputUavs[count - 1] == nullptr)
            --count;
        m_outputUavCount = count;
    }
    // The render-target stack binds the views with its targets when it applies a set.
}

void CDX11GraphicsContext::setStreamOutputTarget(uint32_t index, platform::gpu::Buffer* buffer, uint32_t offset) {
    if (!validSlot(index, kStreamOutSlots) || (buffer == m_streamOut[index] && offset == m_streamOutOffsets[index]))
        return;
    m_streamOut[index] = buffer;
    m_streamOutOffsets[index] = offset;
    // The GPU call replaces every stream output slot, so the whole table goes along even when one
    // entry changed; sending a single slot would unbind the others.
    m_context->SOSetTargets(kStreamOutSlots, m_streamOut, m_streamOutOffsets);
}

void CDX11GraphicsContext::setVertexBuffer(uint32_t slot, CDX11VertexStream* stream, uint32_t stride, uint32_t offset,
                                           int32_t stepFlag) {
    if (!validSlot(slot, kVertexSlots))
        return;
    if (stream == m_vertexStreams[slot] && stride == m_vertexStrides[slot] && offset == m_vertexOffsets[slot])
        return;
    flushPrimitive2D();
    m_vertexStreams[slot] = stream;
    m_vertexStrides[slot] = stride;
    m_vertexOffsets[slot] = offset;
    // A null stream is only recorded and the GPU slot keeps its old buffer. The next real stream
    // differs from the recorded null and is therefore bound.
    if (stream == nullptr)
        return;
    platform::gpu::Buffer* buffer = stream->getBuffer();
    m_context->IASetVertexBuffers(slot, 1, &buffer, &stride, &offset);
    stream->setStride(int32_t(stride));
    // The step flags are an input of the layout lookup in prepareDraw, so a change needs another
    // layout even when the declaration stays the same.
    if (stepFlag != m_stepFlags[slot]) {
        m_stepFlags[slot] = stepFlag;
        m_stateDirty |= STATE_DIRTY_VERTEX_DECLARATION;
    }
}

void CDX11GraphicsContext::setIndexBuffer(CDX11IndexStream* stream) {
    if (stream == m_indexStream)
        return;
    flushPrimitive2D();
    m_indexStream = stream;
    if (stream != nullptr)
        m_context->IASetIndexBuffer(stream->getBuffer(), stream->getFormat(), 0);
}

// Compared by address, so a declaration changed in place would not be noticed. The layout is not
// looked up here because it also depends on the vertex program, which may be set later.
void CDX11GraphicsContext::setVertexDeclaration(const CDX11VertexDeclaration* declaration) {
    if (declaration == m_declaration)
        return;
    flushPrimitive2D();
    m_declaration = declaration;
    m_stateDirty |= STATE_DIRTY_VERTEX_DECLARATION;
}

// Data is uploaded even when the buffer is already bound, since its contents may be new; null data
// only binds. The source must hold as many bytes as the buffer's size, or its byte width if that
// is smaller.
void CDX11GraphicsContext::setConstantBuffer(int stage, uint32_t slot, CDX11ConstantBuffer* buffer, const void* data) {
    if (!validStage(stage) || !validSlot(slot, kConstantSlots))
        return;
    platform::gpu::Buffer* gpuBuffer = buffer ? buffer->getBuffer() : nullptr;
    if (gpuBuffer != nullptr && data != nullptr) {
        platform::gpu::MappedSubresource mapped;
        if (platform::gpu::succeeded(m_context->Map(gpuBuffer, 0, platform::gpu::kMapWriteDiscard, 0, &mapped))) {
            std::memcpy(mapped.pData, data, size_t(std::min<uint64_t>(buffer->getSize(), gpuBuffer->GetDesc().ByteWidth)));
            m_context->Unmap(gpuBuffer, 0);
        }
    }
    if (gpuBuffer == m_boundBuffers[stage][slot])
        return;
    m_context->SetConstantBuffers(stage, slot, 1, &gpuBuffer);
    m_boundBuffers[stage][slot] = gpuBuffer;
    // The size is kept for checkConstantBufferSizes: if a program bound later declares a larger
    // block, that slot is marked dirty and the program's own buffer takes over.
    m_boundSizes[stage][slot] = buffer ? uint32_t(buffer->getSize()) : 0;
    // The shadow is not uploaded over the caller's buffer until constants of the slot change.
    m_dirtyMasks[stage] &= ~(1u << slot);
}

void CDX11GraphicsContext::unbindAll() {
    // A pushed target set still draws with what is bound: only a context outside every set lets go.
    if (m_setIndex >= 0)
        return;
    setPrimitiveVertexShader(nullptr);
    setPrimitivePixelShader(m_pixelSelection2D, nullptr);
    for (int stage = 0; stage < kStages; ++stage)
        bindShader(stage, nullptr);
    // Index stream, declaration and vertex streams are only forgotten, not unbound on the GPU. The
    // next stream set differs from null and is sent again.
    m_indexStream = nullptr;
    for (uint32_t slot = 0; slot < uint32_t(kSamplerSlots); ++slot)
        setTextureView(4, slot, nullptr, kNoSamplerKey);
    m_declaration = nullptr;
    m_stateDirty |= STATE_DIRTY_VERTEX_DECLARATION;
    std::fill(std::begin(m_vertexStreams), std::end(m_vertexStreams), nullptr);
}

// Brings the GPU up to date with the shadow just before a draw, so that state changed many times
// between draws is sent once. On false the caller must not draw; the drop has been counted, and
// dirty bits not yet handled stay set for the next try.
bool CDX11GraphicsContext::prepareDraw(uint32_t code) {
    if (code != m_primitiveCode) {
        uint32_t topology = 0;
        if (code == PRIMITIVE_PATCH_LIST) {
            // Patches need the hull program's input control points.
            if (m_controlPoints == 0 || m_controlPoints > 32) {
                reportIgnoredOnce(IgnoredInput::PatchWithoutControlPoints, "patch draw skipped");
                dropDraw(DroppedDraw::NoTopology);
                return false;
            }
            // The count is 1 to 32 at this point, and the topology number is the base plus the
            // count, so a hull program with 3 control points gives the base plus 3.
            topology = platform::gpu::kTopologyPatchListBase + m_controlPoints;
        } else if (code < 8) {
            // Codes 5 to 7 find 0 here. Together with codes outside the table they end in the zero
            // test below, so no invalid topology reaches the GPU.
            topology = kPrimitiveTopologies[code];
        } else if (code != PRIMITIVE_NONE) {
            reportIgnoredOnce(IgnoredInput::UndefinedCode, "primitive code");
        }
        if (topology == 0) {
            dropDraw(DroppedDraw::NoTopology);
            return false;
        }
        m_context->IASetPrimitiveTopology(topology);
        m_primitiveCode = code;
    }
    const auto* vertex = static_cast<const CDX11HLVertexShader*>(m_shaders[0]);
    // Tested on every draw and not only when state changed, because the layout lookup below reads
    // through this pointer.
    if (vertex == nullptr) {
        dropDraw(DroppedDraw::NoVertexProgram);
        return false;
    }
    if (m_stateDirty & STATE_DIRTY_VERTEX_DECLARATION) {
        CDX11InputLayoutSet* set = vertex->getInputLayoutSet();
        if (set == nullptr) {
            dropDraw(DroppedDraw::NoInputLayout);
            return false;
        }
        // A program that reads only system values (or nothing) draws with no layout, as the GPU
        // allows; the declaration, if any, is not read.
        platform::gpu::InputLayout* layout = nullptr;
        if (set->readsVertexInputs()) {
            layout = set->getInputLayout(m_declaration, m_stepFlags, vertex);
            if (layout == nullptr) {
                dropDraw(DroppedDraw::NoInputLayout);
                return false;
            }
        }
        m_context->IASetInputLayout(layout);
        // Cleared only after the layout is bound. A draw dropped for lack of a layout leaves the
        // bit set, so the next draw looks again.
        m_stateDirty &= ~STATE_DIRTY_VERTEX_DECLARATION;
    }
    if (m_stateDirty & STATE_DIRTY_RASTERIZER) {
        m_context->RSSetState(findRasterizerState(packRasterizerKey(m_rasterizerKey)));
        m_stateDirty &= ~STATE_DIRTY_RASTERIZER;
    }
    if (m_stateDirty & STATE_DIRTY_BLEND) {
        m_context->OMSetBlendState(findBlendState(m_blendKey), nullptr, 0xFFFFFFFFu);
        m_stateDirty &= ~STATE_DIRTY_BLEND;
    }
    if (m_stateDirty & STATE_DIRTY_DEPTH_STENCIL) {
        // The stencil reference travels with the state object, so code that changes only the
        // reference still has to set the depth-stencil dirty bit.
        m_context->OMSetDepthStencilState(findDepthStencilState(packDepthStencilKey(m_depthStencilKey)),
                                          m_stencilReference);
        m_stateDirty &= ~STATE_DIRTY_DEPTH_STENCIL;
    }
    if (m_dirtyMasks[0] != 0 && m_shaders[0] != nullptr)
        flushConstantBuffers(0, m_shaders[0]);
    // Compute is left out because dispatch flushes its constants itself. A stage without a program
    // keeps its dirty bits, so the writes are uploaded once a program is bound there.
    for (int stage : {1, 2, 3, 4})
        if (m_shaders[stage] != nullptr && m_dirtyMasks[stage] != 0)
            flushConstantBuffers(stage, m_shaders[stage]);
    return true;
}

void CDX11GraphicsContext::draw(uint32_t code, uint32_t startVertex, uint32_t vertexCount) {
    if (!prepareDraw(code))
        return;
    // The GPU call takes the count before the start, the reverse of this method's order. m_draws
    // goes up only for draws that were really submitted, here and in the methods below.
    m_context->Draw(vertexCount, startVertex);
    ++m_draws;
}

void CDX11GraphicsContext::drawIndexed(uint32_t code, uint32_t startIndex, uint32_t indexCount) {
    // Tested before prepareDraw, so a draw that cannot happen sends no state to the GPU.
    if (m_indexStream == nullptr) {
        reportIgnoredOnce(IgnoredInput::DrawWithoutBuffer, "indexed draw without an index buffer");
        dropDraw(DroppedDraw::NoIndexBuffer);
        return;
    }
    if (!prepareDraw(code))
        return;
    m_context->DrawIndexed(indexCount, startIndex, 0);
    ++m_draws;
}

void CDX11GraphicsContext::drawIndexedInstancedAll(uint32_t code, uint32_t instanceCount) {
    if (m_indexStream == nullptr) {
        reportIgnoredOnce(IgnoredInput::DrawWithoutBuffer, "indexed draw without an index buffer");
        dropDraw(DroppedDraw::NoIndexBuffer);
        return;
    }
    if (!prepareDraw(code))
        return;
    // Draws the stream's full index count from its beginning, so the caller needs to know only the
    // number of instances.
    m_context->DrawIndexedInstanced(m_indexStream->getIndexCount(), instanceCount, 0, 0, 0);
    ++m_draws;
}

void CDX11GraphicsContext::drawIndexedInstanced(uint32_t code, uint32_t startIndex, uint32_t indexCount,
                                                uint32_t instanceCount) {
    if (m_indexStream == nullptr) {
        reportIgnoredOnce(IgnoredInput::DrawWithoutBuffer, "indexed draw without an index buffer");
        dropDraw(DroppedDraw::NoIndexBuffer);
        return;
    }
    if (!prepareDraw(code))
        return;
    m_context->DrawIndexedInstanced(indexCount, instanceCount, startIndex, 0, 0);
    ++m_draws;
}

void CDX11GraphicsContext::drawInstanced(uint32_t code, uint32_t vertexCount, uint32_t instanceCount,
                                         uint32_t startVertex, uint32_t startInstance) {
    if (!prepareDraw(code))
        return;
    m_context->DrawInstanced(vertexCount, instanceCount, startVertex, startInstance);
    ++m_draws;
}

// The GPU reads vertex and instance counts from the argument buffer, so they are not known here.
// The offset is in bytes.
void CDX11GraphicsContext::drawInstancedIndirect(uint32_t code, const CDX11Buffer* arguments, uint32_t offset) {
    if (arguments == nullptr || arguments->getBuffer() == nullptr) {
        reportIgnoredOnce(IgnoredInput::DrawWithoutBuffer, "indirect draw without an argument buffer");
        dropDraw(DroppedDraw::NoArgumentBuffer);
        return;
    }
    if (!prepareDraw(code))
        return;
    m_context->DrawInstancedIndirect(arguments->getBuffer(), offset);
    ++m_draws;
}

// The vertex count comes from the GPU's own record of what stream output wrote to the buffer bound
// at vertex slot 0, so such a buffer has to be bound there first.
void CDX11GraphicsContext::drawAuto(uint32_t code) {
    if (!prepareDraw(code))
        return;
    m_context->DrawAuto();
    ++m_draws;
}

// Copies the caller's vertices into the shared 2D vertex buffer, used as a ring, and draws them at
// once. The data can be freed on return. It replaces the stream bound at vertex slot 0, which
// stays replaced after the draw.
void CDX11GraphicsContext::drawInlineVertices(uint32_t code, uint32_t count, const void* data, uint32_t stride) {
    if (m_stream2D == nullptr || data == nullptr) {
        dropDraw(DroppedDraw::NoVertexData);
        return;
    }
    // The pending batch uses the same buffer and ring position, so it has to be finished before
    // the position is read and the buffer is mapped again.
    flushPrimitive2D();
    const uint32_t capacity = m_resourceConfig.vertexCapacity2D;
    const uint64_t bytes = uint64_t(count) * stride;
    // Rounds up to whole units so that the next data starts on a unit boundary. If a unit were 32
    // bytes, 5 vertices of 20 bytes would be 100 bytes and take 4 units.
    const uint64_t units = (bytes + kVertexUnit2D - 1) / kVertexUnit2D;
    if (bytes == 0)
        return;
    if (units > capacity) {
        dropDraw(DroppedDraw::NoVertexData);
        return;
    }
    // Data is not split across the end of the ring. With a capacity of 1000 and position 900, a
    // request for 200 units starts over at 0.
    if (m_ringPosition + units > capacity)
        m_ringPosition = 0;
    platform::gpu::Buffer* buffer = m_stream2D->getBuffer();
    platform::gpu::MappedSubresource mapped;
    // Past the start, no-overwrite promises the GPU that vertices it may still be reading are not
    // touched, which holds because writing only moves forward. At position 0 that promise would be
    // false after a wrap, so discard asks for fresh memory.
    const uint32_t mapType =
        m_ringPosition != 0 ? platform::gpu::kMapWriteNoOverwrite : platform::gpu::kMapWriteDiscard;
    if (!platform::gpu::succeeded(m_context->Map(buffer, 0, mapType, 0, &mapped))) {
        dropDraw(DroppedDraw::NoVertexData);
        return;
    }
    std::memcpy(static_cast<uint8_t*>(mapped.pData) + size_t(m_ringPosition) * kVertexUnit2D, data, size_t(bytes));
    m_context->Unmap(buffer, 0);
    // Remembered before the position moves on, since the binding below needs the place where this
    // data begins.
    const uint32_t position = m_ringPosition;
    m_ringPosition += uint32_t(units);
    // Later 2D primitives go after these vertices; a new batch starts with fresh maps.
    m_batchStart2D = m_batchCount2D = m_ringPosition;
    // The ring position goes into the byte offset of the binding, so the draw can start at vertex
    // 0 whatever the stride is, even when the offset is no multiple of it.
    setVertexBuffer(0, m_stream2D, stride, position * kVertexUnit2D, 1);
    if (prepareDraw(code)) {
        m_context->Draw(count, 0);
        ++m_draws;
    }
}

// Compute needs no topology, layout or output state, so prepareDraw is bypassed and only the
// compute stage's constants are brought up to date.
void CDX11GraphicsContext::dispatch(uint32_t x, uint32_t y, uint32_t z) {
    if (m_shaders[5] == nullptr) {
        dropDraw(DroppedDraw::NoComputeProgram);
        return;
    }
    if (m_dirtyMasks[5] != 0)
        flushConstantBuffers(5, m_shaders[5]);
    m_context->Dispatch(x, y, z);
    ++m_dispatches;
}

void CDX11GraphicsContext::copyResource(platform::gpu::Resource* destination, platform::gpu::Resource* source) {
    if (destination != nullptr && source != nullptr)
        m_context->CopyResource(destination, source);
}

} // namespace vxgl
