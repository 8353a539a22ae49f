// One full-screen picture: choosing its texture, its quad, camera, pan and fade.
#include "core/picture/Ipu.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/resource/TypedLoaders.h"
#include "core/gamemode/FrameDevice.h"
#include "core/picture/IpuPictureTable.h"
#include "core/picture/ScreenCaptureList.h"
#include "data/tags/TagTables.h"
#include "save/systemdata/UserDataSystem.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace {

// tan(pi / 8): the eye distance at which a rectangle of the screen's height fills the view.
constexpr float kHalfViewTangent = 0.41421356f;
// Pictures load on the loader's third queue, at the lowest priority; the texture is kept until
// the picture changes.
constexpr int32_t kIpuTextureChannel = 2;
constexpr int32_t kIpuTexturePriority = -1;
// Linear minification and magnification for the screen capture.
constexpr int32_t kCaptureFilter = 1;

std::atomic<int32_t> g_ipuTexturesLoaded{0};
std::atomic<int32_t> g_ipuTexturesMissing{0};

// Position as four floats, the colour word, the texture coordinates: 28 bytes a vertex.
const vxgl::S_VERTEX_ELEMENT kIpuVertexElements[3] = {
    {0, 0, vxgl::VERTEX_TYPE_FLOAT4, 0, vxgl::VERTEX_USAGE_POSITION, 0},
    {0, 16, vxgl::VERTEX_TYPE_BGRA8N, 0, vxgl::VERTEX_USAGE_COLOR, 0},
    {0, 20, vxgl::VERTEX_TYPE_FLOAT2, 0, vxgl::VERTEX_USAGE_TEXCOORD, 0},
};
static_assert(sizeof(Ipu::Vertex) == Ipu::kVertexStride);

// The picture's texture record: the first texture of its file.
vxgl::S_TEXTURE_DATA* firstTextureOf(vxgl::CResource* resource) {
    auto* file = dynamic_cast<vxgl::CDX11TexContext*>(resource);
    return file != nullptr ? file->getEntry(0) : nullptr;
}

} // namespace

Ipu::Ipu(int32_t shader)
    : m_shader(shader), m_width(ambrix::getScreenWidth()), m_height(ambrix::getScreenHeight()) {
    placeCamera(float(m_width), float(m_height), 0.0f, 0.0f);
    createBundle();
}

void Ipu::DeclarationRelease::operator()(vxgl::CDX11VertexDeclaration* declaration) const {
    declaration->release();
}

void Ipu::StreamRelease::operator()(vxgl::CDX11VertexStream* stream) const {
    if (stream->isLocked())
        stream->unlock();
    stream->release();
}

void Ipu::CaptureRelease::operator()(vxgl::CDX11Texture* texture) const { texture->release(); }

void Ipu::createBundle() {
    if (vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice()) {
        m_declaration.reset(device->getVertexDeclaration(kIpuVertexElements, 3));
        m_stream.reset(device->createVertexStream(nullptr, kStreamBytes, 1));
    }
    findShader();
}

// The shader is a row of the shader table; a picture made before the table has loaded (the
// loading screen's) finds it at its first draw after the load.
vxgl::CShader* Ipu::findShader() {
    if (m_pShader != nullptr || m_shader < 0 || size_t(m_shader) >= ambrix::shaderTableEntries().size())
        return m_pShader;
    m_pShader = dynamic_cast<vxgl::CShader*>(ambrix::getResourceByIndex(size_t(m_shader)));
    if (m_pShader == nullptr)
        return nullptr;
    m_alphaParam = m_pShader->getParamIndex("fAlphaRate");
    if (m_shader == kIpuRateShader) {
        const float one = 1.0f;
        const float widthRate = 1.0f / float(m_width > 0 ? m_width : 1);
        const float heightRate = 1.0f / float(m_height > 0 ? m_height : 1);
        // A shader without one of the parameters leaves it out.
        for (const auto& [name, value] : {std::pair{"rate", &one}, std::pair{"widthRate", &widthRate},
                                          std::pair{"heightRate", &heightRate}})
            if (const int32_t index = m_pShader->getParamIndex(name); index >= 0)
                m_pShader->setParam(uint32_t(index), vxgl::PARAM_TYPE_FLOAT, 1, value, nullptr);
    }
    return m_pShader;
}

Ipu::~Ipu() {
    if (m_captureTarget != nullptr && ScreenCaptureList::exists())
        ScreenCaptureList::remove(m_captureTarget.get());
}

void Ipu::show(int32_t id, bool force) {
    if (id >= 0 && id < kIpuTableSize)
        UserDataSystem::ipu().set(id);
    if (id != m_pictureId || force) {
        const IpuPicture* picture = getIpuPicture(id);
        if (picture != nullptr && picture->folder != nullptr) {
            loadTexture(getIpuPicturePath(id, ambrix::getLanguage()));
        } else if (id == 0) {
            useCapture();
        } else {
            m_isActive = false;
            id = -1;
        }
        startFade(1.0f, 1.0f, 0.0f);
    }
    m_pictureId = id;
    buildQuad();
}

void Ipu::TextureRelease::operator()(ambrix::AXResourceHandle* handle) const {
    handle->cancelOrWaitUntilSettled();
    handle->release();
}

void Ipu::loadTexture(const std::string& path) {
    m_isActive = true;
    m_texturePath = path;
    m_source = SOURCE_TEXTURE;
    ++m_loadCount;
    m_texture.reset(ambrix::loadTexture(path.c_str(), kIpuTextureChannel, kIpuTexturePriority));
    m_textureCounted = false;
    if (m_texture == nullptr) {
        g_ipuTexturesMissing.fetch_add(1);
        m_textureCounted = true;
        return;
    }
    // Showing a picture waits for its file, so its first frame already draws the texture (and the
    // quad's texture coordinates follow the texture's size).
    m_texture->waitUntilSettled();
    pollTexture();
}

void Ipu::pollTexture() {
    if (m_texture == nullptr || m_textureCounted || !m_texture->isSettled())
        return;
    m_textureCounted = true;
    (m_texture->getResource() != nullptr ? g_ipuTexturesLoaded : g_ipuTexturesMissing).fetch_add(1);
    // The texture's size is known now: the quad's texture coordinates follow it.
    buildQuad();
}

vxgl::CResource* Ipu::getTexture() const {
    return m_texture != nullptr && m_texture->isSettled() ? m_texture->getResource() : nullptr;
}

int32_t Ipu::getTexturesLoaded() { return g_ipuTexturesLoaded.load(); }
int32_t Ipu::getTexturesMissing() { return g_ipuTexturesMissing.load(); }

void Ipu::useCapture() {
    m_isActive = true;
    m_isCapture = 1;
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (m_captureTarget == nullptr && device != nullptr && m_width > 0 && m_height > 0) {
        m_captureTarget.reset(device->createRenderTarget(uint32_t(m_width), uint32_t(m_height), 1,
                                                         device->getBackBufferFormat(), 0, 0));
        if (m_captureTarget != nullptr) {
            // Sampled through its linear view with linear filtering, as the scene targets are.
            m_captureTarget->switchShaderView(0);
            m_captureTarget->setFilters(kCaptureFilter, kCaptureFilter, 0);
        }
    }
    // Listed (once) each time the capture is chosen, so it shows the screen of that moment.
    if (m_captureTarget != nullptr && ScreenCaptureList::exists()) {
        ScreenCaptureList::remove(m_captureTarget.get());
        ScreenCaptureList::add(m_captureTarget.get());
    }
    m_texturePath.clear();
    m_texture.reset();
    m_source = SOURCE_CAPTURE;
}

void Ipu::buildQuad() {
    const IpuPicture* picture = getIpuPicture(m_pictureId);
    const float w = picture != nullptr ? float(picture->width) * picture->scaleX : float(m_width);
    const float h = picture != nullptr ? float(picture->height) * picture->scaleY : float(m_height);
    float u = 1.0f, v = 1.0f;
    // A texture picture maps one texel to one unit of the quad; a texture that failed to load (or
    // has no size) keeps the whole-texture coordinates.
    if (m_source == SOURCE_TEXTURE)
        if (const vxgl::S_TEXTURE_DATA* texture = firstTextureOf(getTexture());
            texture != nullptr && texture->width > 0 && texture->height > 0) {
            u = w / float(texture->width);
            v = h / float(texture->height);
        }
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, h}, {w, 0.0f}, {w, h}};
    const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, v}, {u, 0.0f}, {u, v}};
    for (size_t i = 0; i < 4; ++i)
        m_quad[i] = {corners[i][0], corners[i][1], 0.0f, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
    m_quadUploaded = false;
}

bool Ipu::uploadQuad() {
    void* memory = nullptr;
    m_stream->lock(&memory, vxgl::GPU_LOCK_DISCARD);
    if (memory == nullptr)
        return false;
    std::memcpy(memory, m_quad.data(), kStreamBytes);
    m_stream->unlock();
    m_quadUploaded = true;
    return true;
}

void Ipu::hide() {
    m_isActive = false;
    m_pictureId = -1;
}

void Ipu::startFade(float from, float to, float seconds) {
    m_fadeFrom = from;
    m_fadeTo = to;
    m_fadeSeconds = seconds;
    m_fadeElapsed = 0.0f;
    m_isFading = seconds > 0.0f;
    m_fadeArrived = !m_isFading;
    m_alpha = m_isFading ? from : to;
}

Vector3 Ipu::getPosition() const {
    if (m_moveSeconds <= 0.0f || m_moveElapsed >= m_moveSeconds)
        return Vector3(m_moveTo[0], m_moveTo[1], 0.0f);
    const float k = m_moveElapsed / m_moveSeconds;
    return Vector3(m_moveFrom[0] + (m_moveTo[0] - m_moveFrom[0]) * k, m_moveFrom[1] + (m_moveTo[1] - m_moveFrom[1]) * k,
                   0.0f);
}

void Ipu::moveTo(const Vector3& from, const Vector3& to, float seconds) {
    m_moveFrom[0] = from.getX();
    m_moveFrom[1] = from.getY();
    m_moveTo[0] = to.getX();
    m_moveTo[1] = to.getY();
    m_moveSeconds = seconds;
    m_moveElapsed = 0.0f;
}

void Ipu::setOffset(float x, float y) {
    m_offset[0] = x;
    m_offset[1] = y;
}

void Ipu::placeCamera(float width, float height, float x, float y) {
    m_eye[0] = width / 2.0f + x;
    m_eye[1] = height / 2.0f + y;
    m_eye[2] = -(height / 2.0f) / kHalfViewTangent;
    m_aspect = width / height;
    Matrix4 view, projection, viewProjection;
    if (!Matrix4::lookAtRH(&view, Vector3(m_eye[0], m_eye[1], m_eye[2]), Vector3(m_eye[0], m_eye[1], 0.0f),
                           Vector3(0.0f, -1.0f, 0.0f)) ||
        !Matrix4::perspectiveFovRH(&projection, kFieldOfView, m_aspect, kNearPlane, kFarPlane))
        return; // a degenerate screen keeps the last framing
    Matrix4::multiply(&viewProjection, view, projection);
    std::memcpy(m_viewProjection, viewProjection.raw(), sizeof(m_viewProjection));
    m_view.eye = Vector4(m_eye[0], m_eye[1], m_eye[2], 1.0f);
    m_view.target = Vector4(m_eye[0], m_eye[1], 0.0f, 1.0f);
    m_view.up = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    m_view.baseView = view;
    m_view.view = view;
    m_view.projection = projection;
    m_view.viewProjection = viewProjection;
    m_view.nearPlane = kNearPlane;
    m_view.farPlane = kFarPlane;
    m_view.fov = kFieldOfView;
    m_view.aspect = m_aspect;
    m_view.zoom = 1.0f;
}

int32_t Ipu::update(float dt) {
    pollTexture();
    if (m_moveSeconds > 0.0f && m_moveElapsed < m_moveSeconds)
        m_moveElapsed += dt;
    if (!m_isActive)
        return 0;
    float width = float(ambrix::getScreenWidth());
    float height = float(ambrix::getScreenHeight());
    const Vector3 position = getPosition();
    float px = position.getX(), py = position.getY();
    if (const IpuPicture* picture = getIpuPicture(m_pictureId)) {
        // The camera frames the picture's own size, so it fills any screen.
        const float kx = float(picture->width) / width / picture->scaleX / m_scale[0];
        const float ky = float(picture->height) / height / picture->scaleY / m_scale[1];
        width *= kx;
        height *= ky;
        px *= kx;
        py *= ky;
    }
    px *= width / 1280.0f;
    py *= height / 720.0f;
    placeCamera(width, height, px + m_offset[0], py + m_offset[1]);
    if (!m_isFading) {
        const int32_t result = m_fadeArrived ? 1 : 2;
        m_fadeArrived = false;
        return result;
    }
    m_fadeElapsed += dt;
    if (m_fadeElapsed >= m_fadeSeconds) {
        m_alpha = m_fadeTo;
        m_isFading = false;
        m_fadeArrived = false;
        return 1;
    }
    m_alpha = m_fadeFrom + (m_fadeTo - m_fadeFrom) * (m_fadeElapsed / m_fadeSeconds);
    return 0;
}

bool Ipu::render() {
    pollTexture();
    if (!m_isActive)
        return false;
    ++m_drawCount;
    vxgl::CShader* shader = findShader();
    // Drawn by a mode's render or by the loading thread: with the device of the frame it draws in.
    if (shader == nullptr || m_declaration == nullptr || m_stream == nullptr || getDrawingDevice() == nullptr)
        return true;
    if (!m_quadUploaded && !uploadQuad())
        return true;
    drawQuad(*shader);
    return true;
}

bool Ipu::drawQuad(vxgl::CShader& shader) {
    vxgl::CDX11GraphicsDevice& context = *getDrawingDevice();
    if (m_alphaParam >= 0)
        shader.setParam(uint32_t(m_alphaParam), vxgl::PARAM_TYPE_FLOAT, 1, &m_alpha, nullptr);
    // The picture's camera becomes the world-to-projection for its draw: a 4x3 local-to-world
    // block cannot carry a perspective projection. The lights and fog of the table in force stay.
    vxgl::CShaderStateManager* states = shader.getStateManager();
    const vxgl::S_SHADER_STATE_TABLE* savedTable =
        states != nullptr ? states->getInstalledStateTable() : nullptr;
    if (states != nullptr) {
        if (const vxgl::S_SHADER_STATE_TABLE* current = states->getStateTable(); current != &m_viewTable)
            m_viewTable = *current;
        m_viewTable.camera = &m_view;
        states->setStateTable(&m_viewTable);
    }
    const auto restoreTable = [&] {
        if (states != nullptr && savedTable != &m_viewTable)
            states->setStateTable(savedTable);
    };
    if (!shader.begin()) {
        restoreTable();
        return false;
    }
    context.beginEventf("%s", getTagName(TagGroup::Ipu, m_pictureId, "IPU_NONE"));
    const bool depthTest = context.getRecordCache().depthTest;
    const bool depthWrite = context.getRecordCache().depthWrite;
    context.setDepthTestEnable(false);
    context.setDepthWriteEnable(false);
    vxgl::S_TEXTURE_DATA* texture = m_source == SOURCE_TEXTURE ? firstTextureOf(getTexture())
                                    : m_source == SOURCE_CAPTURE && m_captureTarget != nullptr
                                        ? &m_captureTarget->getData()
                                        : nullptr;
    const uint32_t passes = shader.getPassCountCommitted();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        shader.setPass(int32_t(pass));
        shader.setParamRange(0, 1);
        shader.setMatrixParam(0, Matrix4::identity().raw());
        shader.commitParams();
        shader.apply();
        context.setPixelTexture(0, texture);
        context.setVertexDeclaration(m_declaration.get());
        context.setVertexStream(0, m_stream.get(), kVertexStride, 0);
        context.drawPrimitive(kQuadStrip, 0, 4);
        ++m_deviceDrawCount;
        shader.clearPass();
    }
    shader.flushDeferredParameters();
    shader.end();
    restoreTable();
    context.setDepthTestEnable(depthTest);
    context.setDepthWriteEnable(depthWrite);
    context.endEvent();
    return true;
}
