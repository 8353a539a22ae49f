// The layout render utility's quad and viewport fill, and the renderer's view record.
#include "screenlayout/LayoutRenderUtil.h"

#include <cmath>
#include <cstring>
#include <new>

#include "screenlayout/LayoutShader.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/TextureFactory.h"

namespace vxgl::scl {

namespace {

// Draws a texture over the bound viewport, and keeps a view's camera, eye offset and zoom
// together. setupQuad must have supplied a device before the drawing calls do anything;
// copyTextureToTarget binds a target and then draws through drawTextureOverViewport. The view
// record works on a borrowed camera: orbit and perspective zoom change the stored eye offset and
// place the eye from it, while followCamera reads changes made directly to the camera back into
// the record. restoreCamera returns to the last state copied from the camera.
constexpr uint32_t kTexturedQuadProgram = 3;
constexpr uint32_t kPixelStage = 4;

void takeState(S_LAYOUT_CAMERA_STATE* state, const CCamera& camera) {
    state->eye = camera.getEye();
    state->target = camera.getTarget();
    state->up = camera.getUp();
    state->roll = camera.getRoll();
    state->fov = camera.getFov();
    state->nearPlane = camera.getNear();
    state->farPlane = camera.getFar();
    state->aspect = camera.getAspect();
    state->zoom = camera.getZoom();
    state->orthographic = camera.isOrthographic();
}

Vector4 offsetOf(const CCamera& camera) {
    const Vector4& eye = camera.getEye();
    const Vector3& target = camera.getTarget();
    // The fourth component is 0 because this is a direction; placeEye adds it to the target and
    // writes 1 for a point.
    return Vector4(eye[0] - target[0], eye[1] - target[1], eye[2] - target[2], 0.0f);
}

float lengthOf(const Vector4& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void placeEye(CCamera* camera, const Vector4& offset) {
    const Vector3& target = camera->getTarget();
    camera->setEye(Vector4(target[0] + offset[0], target[1] + offset[1], target[2] + offset[2], 1.0f));
    camera->updateMatrices(true, true);
}

} // namespace

// ---- render utility ----

CLayoutRenderUtil* CLayoutRenderUtil::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CLayoutRenderUtil), 16, prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    return new (memory) CLayoutRenderUtil(allocator);
}

void CLayoutRenderUtil::destroySelf() {
    IMemoryAllocator* allocator = m_ownerAllocator;
    this->~CLayoutRenderUtil();
    if (allocator != nullptr)
        allocator->free(this);
}

bool CLayoutRenderUtil::setupQuad(CDX11GraphicsDevice* device, CLayoutShader* shader, const void* vertexDeclaration,
                                  float width, float height) {
    // Drops an earlier quad so that a repeated setup does not leak it. With a null device the
    // utility is then left empty.
    releaseQuad();
    if (device == nullptr)
        return false;
    m_device = device;
    m_shader = shader;
    m_vertexDeclaration = vertexDeclaration;
    const float w = width * 0.5f;
    const float h = height * 0.5f;
    struct Vertex {
        float position[3];
        float coords[6];
        uint32_t colour;
    };
    // Nine floats and one 32-bit colour take 36 + 4 bytes.
    static_assert(sizeof(Vertex) == 40);
    // The corners run upper left, lower left, upper right, lower right, centred on the origin:
    // width 200 gives x from -100 to 100. The first coordinate pair has v = 0 at the top, the
    // other two have v = 1 there.
    const Vertex vertices[4] = {
        {{-w, h, 0.0f}, {0, 0, 0, 1, 0, 1}, 0xFFFFFFFFu},
        {{-w, -h, 0.0f}, {0, 1, 0, 0, 0, 0}, 0xFFFFFFFFu},
        {{w, h, 0.0f}, {1, 0, 1, 1, 1, 1}, 0xFFFFFFFFu},
        {{w, -h, 0.0f}, {1, 1, 1, 0, 1, 0}, 0xFFFFFFFFu},
    };
    const uint32_t indices[4] = {0, 1, 2, 3};
    m_quadVertices = device->createVertexStream(vertices, kQuadVertexBytes, 1);
    m_quadIndices = device->createIndexStream(indices, kQuadIndexBytes, 2, 1);
    m_texContext = device->createTexContext(1);
    // After a partial failure the objects that were made stay held until releaseQuad or the next
    // setupQuad.
    return m_quadVertices != nullptr && m_quadIndices != nullptr && m_texContext != nullptr;
}

void CLayoutRenderUtil::releaseQuad() {
    if (m_ownerAllocator != nullptr) {
        if (m_quadVertices != nullptr)
            m_quadVertices->release();
        if (m_quadIndices != nullptr)
            m_quadIndices->release();
        if (m_texContext != nullptr)
            m_texContext->release();
    }
    m_quadVertices = nullptr;
    m_quadIndices = nullptr;
    m_texContext = nullptr;
    // setupQuad took no reference on the shader, the device or the declaration, so they are only
    // forgotten.
    m_shader = nullptr;
    m_device = nullptr;
    m_vertexDeclaration = nullptr;
}

void CLayoutRenderUtil::drawTextureOverViewport(const S_TEXTURE_DATA* texture) {
    // The context saves one render state at a time: while a caller's is saved the push cannot
    // be made, and nothing is drawn (the closing pop would end the caller's state).
    if (m_device == nullptr || m_device->isRenderState2D())
        return;
    m_device->pushRenderState();
    // The push returns no result here; the 2D state tells whether it took effect.
    if (!m_device->isRenderState2D())
        return;
    const CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = m_device->getRecordCache();
    // Copied by value, because cache refers to the context's live record, which the setters below
    // can change.
    const bool blend = cache.blendEnable[0];
    const bool alphaTest = cache.alphaTest;
    if (blend)
        m_device->setBlendEnable(0, false);
    if (alphaTest)
        m_device->setAlphaTestEnable(false);
    m_device->setShaderProgram(kTexturedQuadProgram, nullptr);
    m_device->setTexture(kPixelStage, 0, texture);
    // Both stay 0 when no viewport is bound, and the fill then gets an empty rectangle.
    float width = 0.0f, height = 0.0f;
    if (const S_RENDER_TARGET_SET* set = m_device->getRenderTargetSet()) {
        if (set->viewports != nullptr && set->viewportCount > 0) {
            width = float(set->viewports[0].width);
            height = float(set->viewports[0].height);
        }
    }
    const float destination[4] = {0.0f, 0.0f, width, height};
    const float source[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    m_device->fillRect(destination, source, 0xFFFFFFFFu, 0.0f);
    m_device->setBlendEnable(0, blend);
    m_device->setAlphaTestEnable(alphaTest);
    m_device->popRenderState();
}

bool CLayoutRenderUtil::copyTextureToTarget(CDX11Surface* target, const S_TEXTURE_DATA* texture) {
    if (m_device == nullptr || target == nullptr)
        return false;
    CDX11Surface* colors[1] = {target};
    if (!m_device->pushColorTargets(colors, 1, true, CLEAR_COLOR, 0))
        return false;
    drawTextureOverViewport(texture);
    // True means that the target was bound and unbound again. It does not prove a draw, since
    // drawTextureOverViewport can return early without reporting it.
    return m_device->popRenderTargets() != nullptr;
}

// ---- view record ----

bool S_LAYOUT_VIEW_RECORD::attachCamera(CCamera* newCamera) {
    // The camera is borrowed: it must outlive the record or be detached by attaching null.
    camera = newCamera;
    if (camera == nullptr)
        return true;
    eyeOffset = offsetOf(*camera);
    orthographic = camera->isOrthographic() ? 1 : 0;
    takeState(&cameraState, *camera);
    return true;
}

void S_LAYOUT_VIEW_RECORD::followCamera(bool copyState) {
    if (camera == nullptr)
        return;
    if (camera->isOrthographic()) {
        zoom = camera->getZoom();
        orthographic = 1;
    } else {
        const Vector4 offset = offsetOf(*camera);
        // On a change from orthographic to perspective the zoom starts again at 1, as the old
        // factor came from no distance that could be compared.
        if (orthographic != 0) {
            zoom = 1.0f;
            orthographic = 0;
        } else {
            // A zero old offset allows no ratio, so the zoom then keeps its value.
            const float before = lengthOf(eyeOffset);
            if (before > 0.0f)
                zoom = zoom * lengthOf(offset) / before;
        }
        eyeOffset = offset;
    }
    if (copyState)
        takeState(&cameraState, *camera);
}

void S_LAYOUT_VIEW_RECORD::restoreCamera() {
    if (camera == nullptr)
        return;
    const S_LAYOUT_CAMERA_STATE& s = cameraState;
    // The user value comes from the camera itself because the saved state does not hold one.
    camera->setLookAt(s.eye, s.target, s.up, s.roll, s.fov, s.nearPlane, s.farPlane, s.aspect, camera->getUserValue());
    // setLookAt is given neither zoom nor projection mode, so both are put back separately, ahead
    // of the matrix update at the end.
    camera->setZoom(s.zoom);
    camera->setProjectionMode(s.orthographic);
    eyeOffset = offsetOf(*camera);
    zoom = 1.0f;
    camera->updateMatrices(true, true);
}

void S_LAYOUT_VIEW_RECORD::panCamera(float a, float b) {
    if (camera == nullptr)
        return;
    camera->updateMatrices(false, false);
    const Matrix4& view = camera->getView();
    // The view matrix's first and second columns: the camera's right and up axes.
    const float dx = a * view.at(0, 0) + b * view.at(0, 1);
    const float dy = a * view.at(1, 0) + b * view.at(1, 1);
    const float dz = a * view.at(2, 0) + b * view.at(2, 1);
    const Vector4& eye = camera->getEye();
    const Vector3& target = camera->getTarget();
    // Eye and target move by the same vector, so eyeOffset stays right without being touched. With
    // an identity view, a = 3 and b = 2 move both by (3, 2, 0).
    camera->setEye(Vector4(eye[0] + dx, eye[1] + dy, eye[2] + dz, eye[3]));
    camera->setTarget(Vector3(target[0] + dx, target[1] + dy, target[2] + dz));
    camera->updateMatrices(true, true);
}

void S_LAYOUT_VIEW_RECORD::orbitByPointer(float dx, float dy) {
    if (camera == nullptr || camera->isOrthographic() || viewHeight == 0)
        return;
    // A drag over the full view height turns half a circle: at height 600, 300 pixels give a
    // quarter turn. The check above keeps a zero height out of this division.
    const float c = 3.14159265358979f / float(viewHeight);
    orbit(-c * dx, c * dy);
}

// Turns the eye about the target by one rotation made of both angles, using Rodrigues' formula;
// the distance to the target is kept. For a = 0.3 and b = 0.4 the eye turns by 0.5 radians about a
// single slanted axis.
void S_LAYOUT_VIEW_RECORD::orbit(float a, float b) {
    if (camera == nullptr)
        return;
    const float angle = std::sqrt(a * a + b * b);
    // Also keeps a zero angle out of the divisions that build the axis.
    if (std::fabs(angle) <= kLayoutTolerance)
        return;
    camera->updateMatrices(false, false);
    const Matrix4& view = camera->getView();
    float k[3];
    // The axis mixes the camera's right and up directions: a alone turns about up, b alone about
    // the reverse of right. Dividing by the angle gives it unit length, which the formula needs.
    for (int i = 0; i < 3; ++i)
        k[i] = -b / angle * view.at(i, 0) + a / angle * view.at(i, 1);
    // A copy, since eyeOffset is overwritten one component at a time while all three old values
    // are still needed.
    const float v[3] = {eyeOffset[0], eyeOffset[1], eyeOffset[2]};
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    const float cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    for (int i = 0; i < 3; ++i)
        eyeOffset[i] = v[i] * c + cross[i] * s + k[i] * kv * (1.0f - c);
    placeEye(camera, eyeOffset);
}

// x is a relative step: 1 doubles the zoom and, in perspective, halves the eye's distance from 100
// to 50; -0.5 halves the zoom and doubles the distance. x = -1 is refused because it would divide
// by zero.
void S_LAYOUT_VIEW_RECORD::zoomBy(float x) {
    if (camera == nullptr || x + 1.0f == 0.0f)
        return;
    zoom = zoom * (x + 1.0f);
    // Distance does not change the size of an orthographic picture, so the factor goes to the
    // camera and the eye stays where it is.
    if (orthographic != 0) {
        camera->setZoom(zoom);
        camera->updateMatrices(false, true);
        return;
    }
    for (int i = 0; i < 3; ++i)
        eyeOffset[i] = eyeOffset[i] / (x + 1.0f);
    placeEye(camera, eyeOffset);
}

} // namespace vxgl::scl
