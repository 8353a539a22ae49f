// One full-screen picture: choosing its texture, its quad, camera, pan and fade.
#include "core/picture/Ipu.h"

#include <atomic>
#include <cmath>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/resource/TypedLoaders.h"
#include "core/picture/IpuPictureTable.h"
#include "core/picture/ScreenCaptureList.h"
#include "ambrix/language/LanguageSetting.h"
#include "save/systemdata/UserDataSystem.h"

namespace {

// tan(pi / 8): the eye distance at which a rectangle of the screen's height fills the view.
constexpr float kHalfViewTangent = 0.41421356f;
// Pictures load on the framework's texture channel, kept until the picture changes.
constexpr int32_t kIpuTextureChannel = 0;

std::atomic<int32_t> g_ipuTexturesLoaded{0};
std::atomic<int32_t> g_ipuTexturesMissing{0};

} // namespace

Ipu::Ipu(int32_t shader)
    : m_shader(shader), m_width(ambrix::getScreenWidth()), m_height(ambrix::getScreenHeight()) {
    placeCamera(float(m_width), float(m_height), 0.0f, 0.0f);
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
    m_texture.reset(ambrix::loadTexture(path.c_str(), kIpuTextureChannel, 0));
    m_textureCounted = false;
    if (m_texture == nullptr) {
        g_ipuTexturesMissing.fetch_add(1);
        m_textureCounted = true;
    }
}

void Ipu::pollTexture() {
    if (m_texture == nullptr || m_textureCounted || !m_texture->isSettled())
        return;
    m_textureCounted = true;
    (m_texture->getResource() != nullptr ? g_ipuTexturesLoaded : g_ipuTexturesMissing).fetch_add(1);
}

vxgl::CResource* Ipu::getTexture() const {
    return m_texture != nullptr && m_texture->isSettled() ? m_texture->getResource() : nullptr;
}

int32_t Ipu::getTexturesLoaded() { return g_ipuTexturesLoaded.load(); }
int32_t Ipu::getTexturesMissing() { return g_ipuTexturesMissing.load(); }

void Ipu::useCapture() {
    m_isActive = true;
    m_isCapture = 1;
    if (m_captureTarget == nullptr) {
        m_captureTarget = std::make_unique<uint32_t[]>(size_t(m_width) * size_t(m_height));
        if (ScreenCaptureList::exists())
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
    const float u = 1.0f, v = 1.0f;
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, h}, {w, 0.0f}, {w, h}};
    const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, v}, {u, 0.0f}, {u, v}};
    for (size_t i = 0; i < 4; ++i)
        m_quad[i] = {corners[i][0], corners[i][1], 0.0f, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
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
    return true;
}
