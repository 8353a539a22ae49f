/*
 * Opens a Vulkan device for the GPU benchmarks, makes their resources and reads results back to
 * the CPU. Each maker starts from a null pointer, lets the device fill it and passes it to keep(),
 * so a failure shows up as a null in one shared list that allMade() can check after a whole batch.
 * open() or openDevice() has to succeed before any maker is called, since they use the device
 * directly. close() walks the same list backwards, so views and other dependents go before what
 * they were made from.
 */
#include "GpuBenchDevice.h"

#include "platform/gpu/GpuExecutor.h"
#include "shaderprograms/ShaderPrograms.h"

#include <cstdlib>
#include <cstring>

namespace benchgpu {

using namespace platform::gpu;

// Binding as a shader resource as well as a render target lets a later pass sample what was drawn.
// open() also starts from this description for its read-back texture.
Texture2DDesc GpuBenchDevice::targetDesc() {
    Texture2DDesc desc;
    desc.Width = kTargetWidth;
    desc.Height = kTargetHeight;
    desc.Format = kFormatR8G8B8A8Unorm;
    desc.BindFlags = kBindRenderTarget | kBindShaderResource;
    return desc;
}

Viewport GpuBenchDevice::targetViewport() { return Viewport{0, 0, float(kTargetWidth), float(kTargetHeight), 0, 1}; }

// An empty string means success. On failure the context stays null, which close() allows for.
std::string GpuBenchDevice::openDevice() {
    std::string why;
    if (!executorAvailable(Executor::Vulkan, &why))
        return "no Vulkan device: " + why;
    // Set before CreateDevice, so it is already off when the device is made.
    setDeviceRecords(false);
    if (CreateDevice(&m_device, Executor::Vulkan) != kOk)
        return "the Vulkan device could not be made";
    m_device->GetImmediateContext(&m_context);
    return std::string();
}

// The individual results are not tested on the way: a failed target is kept as null,
// renderTargetView() passes that null on, and the single allMade() at the end reports it.
std::string GpuBenchDevice::open() {
    if (std::string why = openDevice(); !why.empty())
        return why;

    const Texture2DDesc desc = targetDesc();
    m_target = texture(desc);
    m_targetView = renderTargetView(m_target);
    Texture2DDesc readDesc = desc;
    // One texel is enough because readTexel() copies a 1 x 1 box into it. As in Direct3D 11, a
    // staging texture has no bind flags and needs CPU read access to be mapped for reading.
    readDesc.Width = readDesc.Height = 1;
    readDesc.Usage = kUsageStaging;
    readDesc.BindFlags = 0;
    readDesc.CPUAccessFlags = kCpuAccessRead;
    m_readBack = texture(readDesc);
    return allMade() ? std::string() : "the target or its read-back could not be made";
}

// Clearing the context's state first drops its bindings to the objects about to be released. The
// pointers are nulled and the list emptied at the end, so a second call, such as the destructor's
// after an explicit close(), does nothing.
void GpuBenchDevice::close() {
    if (m_context != nullptr)
        m_context->ClearState();
    // Failed makers leave nulls in the list, so each entry is tested before its release.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
        if (*it != nullptr)
            (*it)->Release();
    m_made.clear();
    if (m_context != nullptr)
        m_context->Release();
    if (m_device != nullptr)
        m_device->Release();
    m_context = nullptr;
    m_device = nullptr;
    m_target = nullptr;
    m_targetView = nullptr;
    m_readBack = nullptr;
}

// An empty list counts as made, so the answer means something only after the makers have run.
bool GpuBenchDevice::allMade() const {
    for (const Object* object : m_made)
        if (object == nullptr)
            return false;
    return true;
}

Shader* GpuBenchDevice::program(uint32_t stage, std::span<const uint8_t> bytes) {
    Shader* shader = nullptr;
    if (!bytes.empty())
        m_device->CreateShader(int(stage), bytes.data(), bytes.size(), &shader);
    return keep(shader);
}

// The vertex program's bytes are needed as well as the elements, because the layout is matched
// against that program's inputs.
InputLayout* GpuBenchDevice::inputLayout(std::span<const InputElementDesc> elements,
                                         std::span<const uint8_t> vertexProgram) {
    InputLayout* layout = nullptr;
    m_device->CreateInputLayout(elements.data(), uint32_t(elements.size()), vertexProgram.data(),
                                vertexProgram.size(), &layout);
    return keep(layout);
}

// An immutable buffer cannot be written after creation, so its data has to be supplied here. The
// two zero pitches have no meaning for a buffer.
Buffer* GpuBenchDevice::immutableBuffer(uint32_t bindFlags, const void* data, uint32_t bytes) {
    BufferDesc desc;
    desc.ByteWidth = bytes;
    desc.Usage = kUsageImmutable;
    desc.BindFlags = bindFlags;
    const SubresourceData initial{data, 0, 0};
    Buffer* buffer = nullptr;
    m_device->CreateBuffer(&desc, &initial, &buffer);
    return keep(buffer);
}

Texture2D* GpuBenchDevice::texture(const Texture2DDesc& desc, const SubresourceData* initial) {
    Texture2D* made = nullptr;
    m_device->CreateTexture2D(&desc, initial, &made);
    return keep(made);
}

Texture2D* GpuBenchDevice::sampledTexture(uint32_t side, const uint8_t* texels) {
    Texture2DDesc desc;
    desc.Width = desc.Height = side;
    desc.Format = kFormatR8G8B8A8Unorm;
    desc.Usage = kUsageImmutable;
    desc.BindFlags = kBindShaderResource;
    // The row pitch is side * 4 bytes, 1,024 for a side of 256, so texels must hold side * side *
    // 4 bytes with no padding between rows.
    const SubresourceData initial{texels, side * 4, 0};
    return texture(desc, &initial);
}

RasterizerState* GpuBenchDevice::unculledRasterizer() {
    RasterizerDesc desc;
    desc.CullMode = kCullNone;
    return rasterizerState(desc);
}

DepthStencilState* GpuBenchDevice::noDepthTest() {
    DepthStencilDesc desc;
    desc.DepthEnable = 0;
    return depthStencilState(desc);
}

// The pixel program, its textures, samplers and constants are left for the caller to bind, so
// cases can share this setup and differ in their pixel stage. The stride must match the layout,
// which is 36 bytes for the one made by texturedQuadDraw().
void GpuBenchDevice::bindTexturedQuadDraw(const TexturedQuadDraw& draw, Buffer* stream, uint32_t stride) {
    const uint32_t offset = 0;
    const Viewport viewport = targetViewport();
    m_context->OMSetRenderTargets(1, &m_targetView, nullptr);
    m_context->OMSetBlendState(draw.blend, nullptr, 0xFFFFFFFFu);
    m_context->OMSetDepthStencilState(draw.depth, 0);
    m_context->RSSetState(draw.rasterizer);
    m_context->RSSetViewports(1, &viewport);
    m_context->IASetInputLayout(draw.layout);
    m_context->IASetVertexBuffers(0, 1, &stream, &stride, &offset);
    m_context->IASetPrimitiveTopology(kTopologyTriangleList);
    m_context->VSSetShader(draw.vertexProgram);
}

TexturedQuadDraw GpuBenchDevice::texturedQuadDraw() {
    TexturedQuadDraw draw;
    BlendDesc blendDesc;
    // Colour is source * alpha + target * (1 - alpha), so alpha 0.25 keeps three quarters of the
    // target. The alpha channel uses one and zero, which replaces the target's alpha with the
    // source's. The mask 0xF writes all four channels.
    blendDesc.RenderTarget[0] = {1,         kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOpAdd,
                                 kBlendOne, kBlendZero,     kBlendOpAdd,       0xF};
    draw.blend = blendState(blendDesc);
    draw.rasterizer = unculledRasterizer();
    draw.depth = noDepthTest();

    // Held in a variable because both the vertex program and the input layout are made from the
    // same bytes.
    const std::span<const uint8_t> vertexBytes = shaderprograms::findProgram("primitive2d_vertex");
    draw.vertexProgram = program(0, vertexBytes);
    draw.pixelProgram = program(4, shaderprograms::findProgram("primitive2d_textured"));
    // The offsets follow from the sizes before them: three floats of position end at 12, four of
    // colour at 28, and two of texture coordinate at 36, the vertex stride.
    const InputElementDesc elements[] = {
        {"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0},
        {"COLOR", 0, kFormatR32G32B32A32Float, 0, 12, kInputPerVertex, 0},
        {"TEXCOORD", 0, kFormatR32G32Float, 0, 28, kInputPerVertex, 0},
    };
    draw.layout = inputLayout(elements, vertexBytes);
    return draw;
}

// A null texture, left by a failed maker, is not passed to the device; the view stays null and is
// kept, so allMade() reports the failure. The other two view makers do the same.
View* GpuBenchDevice::renderTargetView(Texture2D* of) {
    View* view = nullptr;
    if (of != nullptr)
        m_device->CreateRenderTargetView(of, nullptr, &view);
    return keep(view);
}

View* GpuBenchDevice::shaderResourceView(Texture2D* of) {
    View* view = nullptr;
    if (of != nullptr)
        m_device->CreateShaderResourceView(of, nullptr, &view);
    return keep(view);
}

View* GpuBenchDevice::depthStencilView(Texture2D* of) {
    View* view = nullptr;
    if (of != nullptr)
        m_device->CreateDepthStencilView(of, nullptr, &view);
    return keep(view);
}

BlendState* GpuBenchDevice::blendState(const BlendDesc& desc) {
    BlendState* state = nullptr;
    m_device->CreateBlendState(&desc, &state);
    return keep(state);
}

RasterizerState* GpuBenchDevice::rasterizerState(const RasterizerDesc& desc) {
    RasterizerState* state = nullptr;
    m_device->CreateRasterizerState(&desc, &state);
    return keep(state);
}

DepthStencilState* GpuBenchDevice::depthStencilState(const DepthStencilDesc& desc) {
    DepthStencilState* state = nullptr;
    m_device->CreateDepthStencilState(&desc, &state);
    return keep(state);
}

SamplerState* GpuBenchDevice::samplerState(const SamplerDesc& desc) {
    SamplerState* state = nullptr;
    m_device->CreateSamplerState(&desc, &state);
    return keep(state);
}

// Needs the staging texel made by open(); openDevice() alone does not create it. On failure texel
// is left as it was.
bool GpuBenchDevice::readTexel(Texture2D* from, uint32_t x, uint32_t y, uint8_t (&texel)[4]) {
    // The right and bottom edges are exclusive, so x + 1 and y + 1 select exactly one texel.
    const Box corner{x, y, 0, x + 1, y + 1, 1};
    m_context->CopySubresourceRegion(m_readBack, 0, 0, 0, 0, from, 0, &corner);
    m_context->Flush();
    MappedSubresource mapped;
    // Mapping for read with no flags waits until the GPU has finished the copy, so a timed frame
    // includes its GPU work.
    if (m_context->Map(m_readBack, 0, kMapRead, 0, &mapped) != kOk)
        return false;
    std::memcpy(texel, mapped.pData, 4);
    m_context->Unmap(m_readBack, 0);
    return true;
}

bool GpuBenchDevice::readTarget(Texture2D* from, std::vector<uint8_t>& picture) {
    // Starting from the source's own description keeps size and format equal, which CopyResource
    // requires. The copy is not passed to keep(), so it is released below whether or not the map
    // succeeded.
    Texture2DDesc frameDesc = from->GetDesc();
    frameDesc.Usage = kUsageStaging;
    frameDesc.BindFlags = 0;
    frameDesc.CPUAccessFlags = kCpuAccessRead;
    Texture2D* frame = nullptr;
    if (m_device->CreateTexture2D(&frameDesc, nullptr, &frame) != kOk)
        return false;
    m_context->CopyResource(frame, from);
    MappedSubresource mapped;
    const bool read = m_context->Map(frame, 0, kMapRead, 0, &mapped) == kOk;
    if (read) {
        const size_t row = size_t(frameDesc.Width) * 4;
        picture.assign(row * frameDesc.Height, 0);
        // The mapped rows may be padded to RowPitch, so they are copied one at a time into packed
        // rows. At 1280 x 720 a packed row is 5,120 bytes and the picture 3,686,400.
        for (uint32_t y = 0; y < frameDesc.Height; ++y)
            std::memcpy(&picture[y * row], static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch,
                        row);
        m_context->Unmap(frame, 0);
    }
    frame->Release();
    return read;
}

// Alpha is not compared, and the tolerance is inclusive: 130 against 128 passes with a tolerance
// of 2 and fails with 1.
bool texelNear(const uint8_t* texel, const uint8_t (&rgb)[3], int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(texel[c]) - int(rgb[c])) > tolerance)
            return false;
    return true;
}

} // namespace benchgpu
