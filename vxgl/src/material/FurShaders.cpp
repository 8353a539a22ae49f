// The shell fur shaders.
#include "vxgl/material/FurShaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/accessory/FurAccessories.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace {

using M = CShaderStateManager;

// Row indices follow the order of this array, and the derived table counts on from it, so
// inserting a row here shifts the rows of both fur shaders.
const S_PARAM_ROW_DESC kFurShaderRows[] = {
    {"vTF", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT3, 0, 0},
    {"vOmega", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"vASp", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
    {"FurUV", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
};
constexpr uint8_t kFurBoth = PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL;
// The first six rows have an empty stage mask: they are inputs that apply() reads on the CPU. The
// last four hold the values it computes from them for each shell, and those go to both stages.
const S_PARAM_ROW_DESC kFurUtilShaderRows[] = {
    {"EndDif", 0, PARAM_TYPE_FLOAT4, 0, 0},        {"EndAmb", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"lLen", 0, PARAM_TYPE_FLOAT, 0, 0},           {"nLayer", 0, PARAM_TYPE_INT, 0, 0},
    {"RoC", 0, PARAM_TYPE_FLOAT2, 0, 0},           {"Offset", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"vOfSc", kFurBoth, PARAM_TYPE_FLOAT4, 0, 0},  {"curDif", kFurBoth, PARAM_TYPE_FLOAT4, 0, 0},
    {"curSpc", kFurBoth, PARAM_TYPE_FLOAT4, 0, 0}, {"curAmb", kFurBoth, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_SET_DESC kFurShaderDescription = {nullptr, 0, 4, kFurShaderRows};
// Chains to the base description: its four rows take indices 0 to 3, and these ten take 4 to 13.
const S_PARAM_SET_DESC kFurUtilShaderDescription = {&kFurShaderDescription, 4, 10, kFurUtilShaderRows};

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kShellScaleFloor = 0.00001f;
// A pass count no real layer count is expected to reach. The true end of drawing is the first
// setPass() that returns false.
constexpr int32_t kDrawUntilSetPassFails = 65535;

// Shared by all shell shaders in the process. Zero or less turns the depth write test in
// CFurUtilShader::apply() off.
float g_furDepthWriteThreshold = 0.0f;

// Returns a pointer to the row's elements, not a copy, and checks no bounds. Callers must test
// rowCount first, and must copy the values if they mean to modify them.
const float* rowValue(const CShaderParamBlock* table, uint32_t row) {
    return reinterpret_cast<const float*>(table->row(row).elements());
}
// The copy reads the integer bits without breaking the aliasing rules. As with rowValue(), the
// caller checks that the row exists.
int32_t rowInt(const CShaderParamBlock* table, uint32_t row) {
    int32_t value = 0;
    std::memcpy(&value, table->row(row).elements(), 4);
    return value;
}
// Null when the shader has no state manager, so each caller tests the result before touching
// material rows.
CShaderParamBlock* materialBlock(const CShader* shader) {
    const CShaderStateManager* manager = shader->getStateManager();
    return manager != nullptr ? manager->getBlock(M::BLOCK_MATERIAL) : nullptr;
}

} // namespace

// Bends a fraction t while keeping 0 and 1 fixed. Multiplying by fabs keeps the sign: zero gives
// power 1, a straight line; a positive exponent holds values low until near the tip, and a
// negative one raises them early. For t = 0.5 and 0.44, the power is exp(1.065), about 2.9, and
// the result about 0.134.
float furCurve(float t, float exponent) { return std::pow(t, std::exp(5.5f * std::fabs(exponent) * exponent)); }

// ---- fur base ----

const S_PARAM_SET_DESC* CFurShader::getParameterDescription() { return &kFurShaderDescription; }

CFurShader::CFurShader() { m_flags |= FLAG_CLASS_OPTION; }

CFurShader::~CFurShader() { setDirectionRing(nullptr); }

// Writes the row defaults, then works out which pass numbers come before the shells. Without a
// "Dir" accessory the pass numbers keep the values they already had.
bool CFurShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr && m_ownTable->rowCount >= kRows) {
        m_ownTable->setFloat3(ROW_TF, 0.0f, -0.4f, 0.0f);
        const float omega[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_ownTable->setVector4(ROW_OMEGA, omega);
    }
    const auto* direction = dynamic_cast<const CFurDirectionMapAccessory*>(findAccessory("Dir"));
    if (direction == nullptr)
        return true;
    // The direction pass, if enabled, is pass 0 and pushes the base pass back by one; -1 marks a
    // pass that is not drawn. With both, direction is 0, base is 1 and the shells start at 2; with
    // neither, the shells start at 0.
    if (direction->isDirectionPassEnabled()) {
        m_directionPass = 0;
        m_basePass = direction->getDrawBase() ? 1 : -1;
        m_prePassCount = direction->getDrawBase() ? 2 : 1;
    } else {
        m_directionPass = -1;
        m_basePass = direction->getDrawBase() ? 0 : -1;
        m_prePassCount = direction->getDrawBase() ? 1 : 0;
    }
    return true;
}

// Keeps two numbers apart: drawnPass counts what is drawn, while filePass picks the pass in the
// shader file, which many shells share. drawnPass is stored first, even if the base call then
// fails. A direction pass also fails when its target cannot be bound.
bool CFurShader::selectPass(int32_t drawnPass, int32_t filePass) {
    m_drawnPass = drawnPass;
    if (!CShader::setPass(filePass))
        return false;
    return !isDrawingDirectionPass() || bindDirectionTarget();
}

bool CFurShader::setPass(int32_t pass) { return selectPass(pass, pass); }

// The ring steps back one entry each frame the target is not already bound, so a ring of two
// alternates between frames.
bool CFurShader::bindDirectionTarget() {
    if (m_ring == nullptr || m_ring->count() == 0 || m_context == nullptr)
        return false;
    // selectPass() and apply() both come here for the same pass. Finding the current entry already
    // bound ends the second call without another ring step or push.
    const S_RENDER_TARGET_SET* targets = m_context->getRenderTargetSet();
    if (targets != nullptr && targets->colorCount > 0 &&
        targets->colors[0] == m_ring->entry(m_ring->currentIndex()).surface)
        return true;
    // Adding count - 1 steps back by one without going below zero at index 0: with two entries, 0
    // becomes 1.
    m_ring->setCurrentIndex(m_ring->currentIndex() + m_ring->count() - 1);
    CDX11Surface* surface = m_ring->entry(m_ring->currentIndex()).surface;
    if (!m_context->pushColorTargets(&surface, 1, true, 0, 0))
        return false;
    m_pushedDirectionTarget = true;
    return true;
}

// Only a target this shader pushed is popped.
void CFurShader::clearPass2() {
    if (isDrawingDirectionPass() && m_pushedDirectionTarget && m_context != nullptr)
        m_context->popRenderTargets();
    // Reset even when nothing was popped, so a later pass cannot pop a target on the strength of
    // an old push.
    m_pushedDirectionTarget = false;
    CShader::clearPass2();
}

void CFurShader::apply() {
    if (m_directionPass >= 0 && m_ring != nullptr && m_ring->count() != 0) {
        if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
            commitParameterSet();
        refreshTechnique();
        uint32_t k = 0;
        bool bind = true;
        if (isDrawingDirectionPass()) {
            bind = bindDirectionTarget();
            k = 2;
        } else if (isDrawingShells()) {
            k = 1;
        } else {
            bind = false;
        }
        // A negative entry means the shader has no register for that kind, so the shared kind is
        // tried next. If both are missing, no texture is set.
        int32_t entry = getRegisterEntry(kDirectionKind);
        if (entry < 0)
            entry = getRegisterEntry(kDirectionSharedKind);
        if (bind && entry >= 0)
            setPixelTextureEntry(uint32_t(entry), m_ring->entry(k % m_ring->count()).view);
    }
    CShader::apply();
}

// The ring is held only until the flush. It has to be set again before the next direction pass,
// because bindDirectionTarget() fails without one.
void CFurShader::flushDeferredParameters() {
    setDirectionRing(nullptr);
    CShader::flushDeferredParameters();
}

const S_TEXTURE_DATA* CFurShader::getCurrentRingTexture() const {
    return m_ring != nullptr && m_ring->count() != 0 ? m_ring->entry(m_ring->currentIndex()).view : nullptr;
}

// Passing the ring already held leaves its reference untouched; passing null gives it up, as the
// destructor and the flush do.
void CFurShader::setDirectionRing(CFurDirectionRing* ring) {
    if (ring == m_ring)
        return;
    replaceReference(m_ring, ring);
}

// ---- fur shells ----

const S_PARAM_SET_DESC* CFurUtilShader::getParameterDescription() { return &kFurUtilShaderDescription; }

void CFurUtilShader::setFurDepthWriteThreshold(float threshold) { g_furDepthWriteThreshold = threshold; }
float CFurUtilShader::getFurDepthWriteThreshold() { return g_furDepthWriteThreshold; }

bool CFurUtilShader::prepareTextureSlots() {
    if (!CFurShader::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr && m_ownTable->rowCount > ROW_CUR_AMB) {
        // Alpha 0 at the tip makes the shells fade out along their length, while the colour runs
        // towards white.
        const float endDif[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        const float endAmb[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float offset[4] = {0.405105f, 0.868689f, 1.0f, 0.4f};
        m_ownTable->setVector4(ROW_END_DIF, endDif);
        m_ownTable->setVector4(ROW_END_AMB, endAmb);
        m_ownTable->setFloat(ROW_LENGTH, 1.0f);
        m_ownTable->setInt(ROW_LAYERS, 12);
        m_ownTable->setFloat2(ROW_ROC, 0.44f, 0.0f);
        m_ownTable->setVector4(ROW_OFFSET, offset);
    }
    m_blendColorEnabled = findAccessory("BlendColor") != nullptr;
    return true;
}

// The base call is made for its effects and its count is dropped. The layer row feeds only CPU
// code, so its dirty bit is cleared here and a new layer count alone leaves no pending change.
uint32_t CFurUtilShader::getPassCountCommitted() {
    CShader::getPassCountCommitted();
    if (m_ownTable != nullptr && m_ownTable->rowCount > ROW_LAYERS)
        m_ownTable->dirtyMask &= ~CShaderParamBlock::rowBit(ROW_LAYERS);
    return kDrawUntilSetPassFails;
}

// Accepts the pre-passes plus one pass per layer, reading the layer count afresh. With one
// pre-pass and 12 layers, passes 0 to 12 succeed and 13 fails; passes 1 to 12 all use file pass 1
// and differ only in the rows that apply() computes.
bool CFurUtilShader::setPass(int32_t pass) {
    const int32_t layers = m_ownTable != nullptr && m_ownTable->rowCount > ROW_LAYERS ? rowInt(m_ownTable, ROW_LAYERS) : 0;
    if (pass < 0 || pass >= m_prePassCount + layers)
        return false;
    return selectPass(pass, std::min(pass, m_prePassCount));
}

void CFurUtilShader::apply() {
    const int32_t n = m_drawnPass;
    CShaderParamBlock* table = m_ownTable;
    CShaderParamBlock* material = materialBlock(this);
    if (table != nullptr && table->rowCount > ROW_CUR_AMB) {
        if (n == 0)
            m_layerCount = rowInt(table, ROW_LAYERS);
        // Taken on the first shell pass, before the code below changes blending or depth writes.
        // Saving later would record the shell settings, and the flush would restore those instead
        // of the caller's.
        if (n == m_prePassCount && m_context != nullptr) {
            const auto& cache = m_context->getRecordCache();
            m_savedBlend = cache.blendEnable[0];
            m_savedDepthWrite = cache.depthWrite;
            m_savedState28 = cache.stencilWriteMask;
            m_stateSaved = true;
        }
        // Without layers there is no shell to place (t would divide by zero).
        if (n >= m_prePassCount && m_layerCount > 0 && material != nullptr) {
            if (m_context != nullptr && !m_context->getRecordCache().blendEnable[0])
                m_context->setBlendEnable(0, true);
            const float* diffuse = rowValue(material, M::ROW_DIFF);
            const float* ambient = rowValue(material, M::ROW_AMB);
            const float* specular = rowValue(material, M::ROW_SPEC);
            float endDif[4];
            float endAmb[4];
            // Copied because the tint below multiplies them in place. Tinting the rows themselves
            // would compound the colour with each shell.
            std::memcpy(endDif, rowValue(table, ROW_END_DIF), sizeof endDif);
            std::memcpy(endAmb, rowValue(table, ROW_END_AMB), sizeof endAmb);
            if (m_blendColorEnabled && m_manager != nullptr) {
                const float* colour = m_manager->getGlobalColour();
                for (int c = 0; c < 4; ++c) {
                    endDif[c] *= colour[c];
                    endAmb[c] *= colour[c];
                }
            }
            const float* offset = rowValue(table, ROW_OFFSET);
            const float length = rowValue(table, ROW_LENGTH)[0];
            const float* roc = rowValue(table, ROW_ROC);
            const float t = float(n + 1) / float(m_layerCount);
            // Each curve has its own exponent: u fades diffuse alpha, g sets ambient alpha and
            // scales specular colour. With the defaults 0.44 and 0, t = 0.5 gives u of about 0.134
            // and g of 0.5.
            const float u = furCurve(t, roc[0]);
            const float g = furCurve(t, roc[1]);
            float D[4];
            float A[4];
            for (int c = 0; c < 3; ++c) {
                D[c] = (1.0f - t) * diffuse[c] + t * endDif[c];
                A[c] = (1.0f - t) * ambient[c] + t * endAmb[c];
            }
            // Alpha follows the curve u while the colours above blend linearly. From alpha 1 to 0
            // with u = 0.134, the shell keeps about 0.866.
            D[3] = (1.0f - u) * diffuse[3] + u * endDif[3];
            A[3] = g;
            // The sideways shift has a squared and a linear part, so strands bend more towards the
            // tip. With the defaults, t = 0.5 gives -(0.25 + 0.2) = -0.45, and t = 1 gives -1.4.
            const float k = -(offset[2] * t * t + offset[3] * t) * length;
            // Holds the x and y shift, the distance along the strand, and t itself, floored so
            // that it stays above zero.
            const float O[4] = {k * offset[0], k * offset[1], length * t, std::max(t, kShellScaleFloor)};
            const float S[4] = {g * specular[0], g * specular[1], g * specular[2], specular[3]};
            table->setVector4(ROW_CUR_DIF, D);
            table->setVector4(ROW_CUR_AMB, A);
            table->setVector4(ROW_CUR_SPC, S);
            table->setVector4(ROW_OFFSET_SCALE, O);
            if (g_furDepthWriteThreshold > 0.0f && m_context != nullptr && m_stateSaved) {
                // Shells at or above the threshold get the saved states back; fainter ones write
                // no depth. The saved values are used because an earlier shell may have changed
                // the current ones. With threshold 0.5 and alpha fading from 1 to 0, the default
                // curve keeps t = 0.5 (0.866) and stops t = 0.9 (about 0.26).
                const bool opaque = D[3] >= g_furDepthWriteThreshold;
                m_context->setDepthWriteEnable(opaque ? m_savedDepthWrite : false);
                m_context->setRenderState28(opaque ? m_savedState28 : 0);
            }
        }
    }
    // Runs last, so the shell rows are already written when the base class applies the parameters.
    CFurShader::apply();
}

// Undoes what the shell passes did to the device state. Nothing is restored unless a shell pass
// saved it, and clearing m_stateSaved keeps a second flush from restoring old values.
void CFurUtilShader::flushDeferredParameters() {
    const int32_t layers = m_ownTable != nullptr && m_ownTable->rowCount > ROW_LAYERS ? rowInt(m_ownTable, ROW_LAYERS) : 0;
    if (layers > 0 && m_stateSaved && m_context != nullptr) {
        m_context->setBlendEnable(0, m_savedBlend);
        m_context->setDepthWriteEnable(m_savedDepthWrite);
        m_context->setRenderState28(m_savedState28);
    }
    m_stateSaved = false;
    CFurShader::flushDeferredParameters();
}

// ---- legacy shell fur ----

const S_PARAM_SET_DESC* CLegacyFurShader::getParameterDescription() { return getFurParameterDescription(); }

CLegacyFurShader::CLegacyFurShader() { m_flags |= FLAG_CLASS_OPTION; }

// Fills two rows of three: rotation first, then scale per output axis, with the translation in the
// third column. Scale 2 and 1 with a quarter turn gives about (0, -2, tx) and (1, 0, ty). The
// angle is in radians, whereas the parameter row holds degrees.
void CLegacyFurShader::makePoreTransform(float scaleX, float scaleY, float radians, float translateX,
                                         float translateY, float out[6]) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    out[0] = c * scaleX;
    out[1] = -s * scaleX;
    out[2] = translateX;
    out[3] = s * scaleY;
    out[4] = c * scaleY;
    out[5] = translateY;
}

bool CLegacyFurShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    CShaderParamBlock* table = m_ownTable;
    // A table without all the fur rows is not an error: the defaults are skipped and the call
    // still succeeds.
    if (table == nullptr || table->rowCount <= ROW_FUR)
        return true;
    table->setFloat(ROW_EMISSION, 20.0f / 255.0f);
    const float root[4] = {0.0f, 0.0f, 0.0f, 48.0f / 255.0f};
    const float end[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    table->setVector4(ROW_ROOT, root);
    table->setVector4(ROW_END, end);
    table->setFloat(ROW_PORE_SCALE, 1.0f);
    table->setFloat3(ROW_PORE_SR, 1.0f, 1.0f, 0.0f);
    table->setFloat2(ROW_PORE_T, 0.0f, 0.0f);
    table->setFloat(ROW_LENGTH, 1.0f);
    table->setInt(ROW_LAYERS, 12);
    table->setInt(ROW_EQUAL, 0);
    table->setFloat2(ROW_ROC, 0.44f, 0.0f);
    makePoreTransform(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_poreTransform);
    // Ties the row to the member array. apply() later refills that array and marks the row dirty
    // instead of binding it again, so the array must live as long as the binding.
    table->bindArraySource(ROW_PORE_TRANSFORM, m_poreTransform, sizeof m_poreTransform);
    return true;
}

int32_t CLegacyFurShader::getLayers() const {
    return m_ownTable != nullptr && m_ownTable->rowCount > ROW_LAYERS ? rowInt(m_ownTable, ROW_LAYERS) : 0;
}

uint32_t CLegacyFurShader::getPassCountCommitted() {
    CShader::getPassCountCommitted();
    if (m_ownTable != nullptr && m_ownTable->rowCount > ROW_LAYERS)
        m_ownTable->dirtyMask &= ~CShaderParamBlock::rowBit(ROW_LAYERS);
    return kDrawUntilSetPassFails;
}

// Pass 0 is the base and each layer adds one, so 12 layers accept passes 0 to 12. All shells share
// file pass 1, and m_shellPass, stored only on success, tells them apart.
bool CLegacyFurShader::setPass(int32_t pass) {
    if (pass < 0 || pass >= getLayers() + 1)
        return false;
    if (!CShader::setPass(pass == 0 ? 0 : 1))
        return false;
    m_shellPass = pass;
    return true;
}

// Position of the current shell, 0 for the base pass and 1 for the last layer. Unless equal
// spacing is on, the power 0.6 moves shells outwards and packs them closer near the tip: shell 6
// of 12 sits at about 0.66 instead of 0.5.
float CLegacyFurShader::shellFraction() const {
    const int32_t layers = getLayers();
    if (m_shellPass <= 0 || layers <= 0 || m_ownTable == nullptr)
        return 0.0f;
    const float t = float(m_shellPass) / float(layers);
    return rowInt(m_ownTable, ROW_EQUAL) != 0 ? t : std::pow(t, 0.6f);
}

void CLegacyFurShader::apply() {
    CShaderParamBlock* table = m_ownTable;
    CShaderParamBlock* material = materialBlock(this);
    if (table != nullptr && table->rowCount > ROW_FUR && material != nullptr) {
        const int32_t n = m_shellPass;
        // The shells overwrite material rows, so the base pass saves them first for
        // flushDeferredParameters() to put back.
        if (n == 0) {
            m_layerCount = getLayers();
            for (uint32_t i = 0; i < 3; ++i)
                std::memcpy(m_savedMaterial[i], rowValue(material, M::ROW_DIFF + i), sizeof m_savedMaterial[i]);
            m_materialSaved = true;
        } else if (n > 0 && getLayers() > 0) {
            const float t = shellFraction();
            const float* roc = rowValue(table, ROW_ROC);
            const float* root = rowValue(table, ROW_ROOT);
            const float* end = rowValue(table, ROW_END);
            // Colour blends linearly from root to end, but alpha takes the curve. Both ends come
            // from this shader's own rows, so the diffuse and ambient written for one shell do not
            // feed into the next.
            const float u = furCurve(t, roc[0]);
            const float K[4] = {(1.0f - t) * root[0] + t * end[0], (1.0f - t) * root[1] + t * end[1],
                                (1.0f - t) * root[2] + t * end[2], (1.0f - u) * root[3] + u * end[3]};
            material->setVector4(M::ROW_DIFF, K);
            material->setVector4(M::ROW_AMB, K);
            const float v = 1.0f - furCurve(t, roc[1]);
            const float* specular = rowValue(material, M::ROW_SPEC);
            const float scaled[4] = {v * specular[0], v * specular[1], v * specular[2], specular[3]};
            material->setVector4(M::ROW_SPEC, scaled);
            table->setFloat2(ROW_FUR, t * rowValue(table, ROW_LENGTH)[0], rowValue(table, ROW_PORE_SCALE)[0]);
        }
        // A request to switch pore mapping off clears the pore rows.
        if (m_workingSet != nullptr && readParameterSetWord(m_workingSet, 0) != 0 &&
            readParameterSetWord(m_liveSet, 0) == 0) {
            // With scale and translation both zero, a matrix rebuilt from these rows has zero in
            // all six entries.
            table->setFloat3(ROW_PORE_SR, 0.0f, 0.0f, 0.0f);
            table->setFloat2(ROW_PORE_T, 0.0f, 0.0f);
        }
        // The matrix is derived from these two rows, so it is rebuilt only after one of them
        // changes, and before the base apply().
        if (table->isDirty(ROW_PORE_SR) || table->isDirty(ROW_PORE_T)) {
            const float* sr = rowValue(table, ROW_PORE_SR);
            const float* tr = rowValue(table, ROW_PORE_T);
            makePoreTransform(sr[0], sr[1], sr[2] * kDegreesToRadians, tr[0], tr[1], m_poreTransform);
            // The array was refilled directly, which the block cannot notice, so the row has to be
            // marked by hand.
            if (table->row(ROW_PORE_TRANSFORM).hasStorage())
                table->markRangeDirty(ROW_PORE_TRANSFORM, 0, 2);
        }
    }
    CShader::apply();
}

// Puts the saved material rows back, since they belong to the state manager's block and would
// otherwise keep the last shell's colours. Clearing the flag means the next restore needs a new
// base pass.
void CLegacyFurShader::flushDeferredParameters() {
    CShaderParamBlock* material = materialBlock(this);
    if (getLayers() > 0 && m_materialSaved && material != nullptr) {
        for (uint32_t i = 0; i < 3; ++i)
            material->setVector4(M::ROW_DIFF + i, m_savedMaterial[i]);
    }
    m_materialSaved = false;
    CShader::flushDeferredParameters();
}

// A candidate whose first word is zero cannot serve a request where it is nonzero. The reverse can
// pass, since apply() then clears the pore rows, but only if there is no file or the file has at
// most one parameter set.
bool CLegacyFurShader::isParameterSetEqual(const uint8_t* candidate, const uint8_t* requested) {
    if (readParameterSetWord(candidate, 0) == 0 && readParameterSetWord(requested, 0) != 0)
        return false;
    return m_file == nullptr || m_file->getParameterSetCount() <= 1;
}

} // namespace vxgl
