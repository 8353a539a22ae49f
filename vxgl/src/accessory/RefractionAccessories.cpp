// The refraction pre-pass, refraction and light-transmission accessories.
#include "vxgl/accessory/RefractionAccessories.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

namespace {

// Read by render workers while the render manager's thread raises and lowers it.
std::atomic<bool> g_prePassActive{false};

} // namespace

// The release store pairs with the acquire load below: a worker that sees the new value also sees
// what the setting thread wrote before it.
void setRefractionPrePassActive(bool active) { g_prePassActive.store(active, std::memory_order_release); }

bool isRefractionPrePassActive() { return g_prePassActive.load(std::memory_order_acquire); }

// ---- pre-pass ----

uint32_t CRefractionPrePassAccessory::thresholdReference(float value) {
    // Scales 0..1 to 0..255 and drops the fraction: 0.75 gives 191.25 and so 191. Clamping comes
    // before the cast because converting a negative or too large float to an unsigned integer is
    // undefined; 2.0 gives 255.
    return uint32_t(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

const S_PARAM_SET_DESC* CRefractionPrePassAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 1, kRefractionPrePassParameterRows);
}

bool CRefractionPrePassAccessory::onAttach(CShader* shader) {
    if (CShaderParamBlock* table = accessoryTable(shader))
        table->setFloat(m_declaration.firstRow, 0.75f);
    m_savedReference = 0;
    return true;
}

// Reads the threshold from the row on each call, so a changed value is picked up the next time it
// is applied. Without a table the reference is 0.
uint32_t CRefractionPrePassAccessory::currentReference(CShader* shader) const {
    const CShaderParamBlock* table = accessoryTable(shader);
    return table != nullptr ? thresholdReference(rowFloats(table, m_declaration.firstRow)[0]) : 0;
}

bool CRefractionPrePassAccessory::begin(CShader* shader) {
    if (!isRefractionPrePassActive() || shader == nullptr)
        return true;
    CDX11SynergisticGraphicsContext* context = shader->getContext();
    if (context == nullptr)
        return true;
    // Must be read before the call below replaces it, since end restores this value.
    m_savedReference = context->getRecordCache().alphaReference;
    // The comparison function is passed back unchanged; just the reference differs.
    context->setAlphaTestFunc(context->getRecordCache().alphaFunc, currentReference(shader));
    return true;
}

void CRefractionPrePassAccessory::applyTextures(CShader* shader) {
    if (!isRefractionPrePassActive() || shader == nullptr)
        return;
    // Applies the reference again, so a threshold changed since begin takes effect.
    if (CDX11SynergisticGraphicsContext* context = shader->getContext())
        context->setAlphaTestFunc(context->getRecordCache().alphaFunc, currentReference(shader));
}

void CRefractionPrePassAccessory::end(CShader* shader) {
    // Tests the same flag as begin, so the flag has to stay the same between the two calls for the
    // saved reference to be restored.
    if (!isRefractionPrePassActive() || shader == nullptr)
        return;
    if (CDX11SynergisticGraphicsContext* context = shader->getContext())
        context->setAlphaTestFunc(context->getRecordCache().alphaFunc, m_savedReference);
}

void CRefractionPrePassAccessory::registerCreator() {
    static CRefractionPrePassAccessoryCreator creator;
    (void)creator;
}

CShaderAccessory* CRefractionPrePassAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                                const CShaderFile*) {
    return memory != nullptr ? new (memory) CRefractionPrePassAccessory() : nullptr;
}

// ---- refraction ----

void CRefractionAccessory::computeWorldToTexture(float out[3][4], const Matrix4& p) {
    // Remaps clip space to texture space while keeping w for the later divide. An x/w of -1
    // becomes 0 and 1 becomes 1; y is flipped, so a y/w of 1 becomes 0.
    Matrix4 w;
    for (int r = 0; r < 4; ++r) {
        const float x = p.at(r, 0);
        const float y = p.at(r, 1);
        const float z = p.at(r, 2);
        const float h = p.at(r, 3);
        w.at(r, 0) = 0.5f * x + 0.5f * h;
        w.at(r, 1) = -0.5f * y + 0.5f * h;
        w.at(r, 2) = z;
        w.at(r, 3) = h;
    }
    // The z column is left out. Each output row holds one matrix column, so a texture component is
    // the dot product of that row with the position.
    const int columns[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        for (int r = 0; r < 4; ++r)
            out[i][r] = w.at(r, columns[i]);
    }
}

// Finds x and y such that 1 / distance = x + y * depth, where b is the plane at the viewport's
// minimum depth and a the one at its maximum. With b = 1, a = 100 and a 0..1 range, x = 1 and y =
// -0.99; depth 1 then gives 0.01, a distance of 100.
void CRefractionAccessory::computeDepthToDistance(float* outX, float* outY, float b, float a,
                                                  const CDX11SynergisticGraphicsContext* context) {
    // Without a context the full 0..1 depth range is assumed.
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
    if (context != nullptr) {
        const S_VIEWPORT viewport = context->getViewport();
        minDepth = viewport.minDepth;
        maxDepth = viewport.maxDepth;
    }
    // Undoes the viewport's depth scaling, so the two limits must differ.
    const float s = 1.0f / (maxDepth - minDepth);
    *outX = (1.0f + (a - b) * minDepth * s / a) / b;
    *outY = s * (b - a) / (b * a);
}

CRefractionAccessory::~CRefractionAccessory() {
    m_first.drop();
    m_second.drop();
}

const S_PARAM_SET_DESC* CRefractionAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 8, kRefractionParameterRows);
}

bool CRefractionAccessory::onAttach(CShader* shader) {
    // A refused binding only hides the transform from the programs; the shader still works.
    if (CShaderParamBlock* table = accessoryTable(shader))
        (void)table->bindArraySource(m_declaration.firstRow + ROW_WORLD_TO_TEXTURE, m_worldToTexture,
                                     sizeof(m_worldToTexture));
    return true;
}

bool CRefractionAccessory::begin(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    const S_CAMERA* camera = accessoryCamera(shader);
    if (table == nullptr || camera == nullptr)
        return true;
    const uint32_t f = m_declaration.firstRow;
    const Vector4& e = camera->eye;
    const Vector4& t = camera->target;
    table->setFloat3(f + ROW_CAMERA_POS, e[0], e[1], e[2]);
    const float d[3] = {t[0] - e[0], t[1] - e[1], t[2] - e[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // If eye and target coincide there is no direction to normalise, and the row keeps its
    // previous value.
    if (length > 0.0f)
        table->setFloat3(f + ROW_CAMERA_DIR, d[0] / length, d[1] / length, d[2] / length);

    // The transform is refreshed just while a scene texture is set. A texture supplied after begin
    // therefore gets a current transform at the next begin.
    if (m_first.binding != nullptr || m_second.binding != nullptr) {
        computeWorldToTexture(m_worldToTexture, camera->viewProjection);
        // The bound array was changed in place, so its three rows must be marked dirty by hand.
        table->markRangeDirty(f + ROW_WORLD_TO_TEXTURE, 0, 3);
    }

    Matrix4 inverseView;
    // This inverse relies on the view being a pure rotation and translation. Its first two rows
    // are then the camera's x and y axes in world space.
    Matrix4::invertOrthonormal(&inverseView, camera->view);
    table->setFloat3(f + ROW_VIEW_X, inverseView.at(0, 0), inverseView.at(0, 1), inverseView.at(0, 2));
    table->setFloat3(f + ROW_VIEW_Y, inverseView.at(1, 0), inverseView.at(1, 1), inverseView.at(1, 2));

    const bool reversed = (camera->flags & S_CAMERA::kReversedDepth) != 0;
    // Reversed depth swaps the planes, so b stays the plane at minimum depth. With near 1 and far
    // 100, b = 100 and a = 1 give x = 0.01 and y = 0.99, and depth 1 now means distance 1.
    const float a = reversed ? camera->nearPlane : camera->farPlane;
    const float b = reversed ? camera->farPlane : camera->nearPlane;
    float x = 0.0f;
    float y = 0.0f;
    computeDepthToDistance(&x, &y, b, a, shader->getContext());
    table->setFloat2(f + ROW_DEPTH_TO_DISTANCE, x, y);
    return true;
}

void CRefractionAccessory::applyTextures(CShader* shader) {
    // Each scene texture is looked up by its own usage, so a shader may use either one alone; a
    // negative entry is skipped.
    const int32_t first = usageEntry(shader, kUsageFirstScene);
    if (first >= 0)
        shader->setPixelTextureEntry(uint32_t(first), m_first.binding);
    const int32_t second = usageEntry(shader, kUsageSecondScene);
    if (second >= 0)
        shader->setPixelTextureEntry(uint32_t(second), m_second.binding);
}

void CRefractionAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    // The kinds are the same usage codes that applyTextures looks up, which keeps each texture
    // with its entry.
    if (kind == int32_t(kUsageFirstScene))
        m_first.take(texture, binding);
    else if (kind == int32_t(kUsageSecondScene))
        m_second.take(texture, binding);
}

void CRefractionAccessory::registerCreator() {
    static CRefractionAccessoryCreator creator;
    (void)creator;
}

CShaderAccessory* CRefractionAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                         const CShaderFile*) {
    return memory != nullptr ? new (memory) CRefractionAccessory() : nullptr;
}

// ---- light transmission ----

void CLightTransmissionAccessory::registerCreator() {
    static CLightTransmissionAccessoryCreator creator;
    (void)creator;
}

CShaderAccessory* CLightTransmissionAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                                const CShaderFile*) {
    return memory != nullptr ? new (memory) CLightTransmissionAccessory() : nullptr;
}

} // namespace vxgl
