// The framework field's terrain drawing: the stream-water texture of the water shader, the depth
// pre-pass targets, the terrain shader's fade range, and the forward, deferred and shadow passes
// of the terrain.
#include <cstdio>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/resource/TypedLoaders.h"
#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/WaterShaders.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/terrain/Terrain.h"
#include "vxgl/terrain/TerrainDisplayList.h"

namespace ambrix {

void AXField::loadStreamWater() {
    releaseStreamWater();
    m_streamWater = loadTexture(kStreamWaterTexturePath, kFieldLoadChannel, -1);
    if (m_streamWater == nullptr)
        return;
    m_streamWater->waitUntilSettled();
    auto* shader = dynamic_cast<vxgl::CStreamWaterShader*>(findResourceByName(kStreamWaterShaderName));
    if (shader != nullptr)
        shader->setStreamTextureSet(dynamic_cast<vxgl::CDX11TexContext*>(m_streamWater->getResource()));
}

void AXField::releaseStreamWater() {
    if (m_streamWater == nullptr)
        return;
    if (auto* shader = dynamic_cast<vxgl::CStreamWaterShader*>(findResourceByName(kStreamWaterShaderName)))
        shader->setStreamTextureSet(nullptr);
    m_streamWater->release();
    m_streamWater = nullptr;
}

void AXField::createPrepassTargets() {
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (device == nullptr || !device->isDeviceCreated())
        return;
    const int32_t width = getScreenWidth();
    const int32_t height = getScreenHeight();
    if (width <= 0 || height <= 0)
        return;
    const int32_t formats[kPrepassTargets] = {kPrepassColorFormat, kPrepassColorFormat, kPrepassDepthFormat};
    for (uint32_t i = 0; i < kPrepassTargets; ++i)
        m_prepassTargets[i] = device->createRenderTarget(uint32_t(width), uint32_t(height), 1, formats[i], 0, 0);
    // The depth target is read unfiltered.
    if (vxgl::CDX11Texture* depth = m_prepassTargets[kPrepassTargets - 1])
        depth->setFilters(0, 0, 0);
}

void AXField::setBeginFadeShadow(float value) {
    m_beginFadeShadow = value;
    if (auto* shader = dynamic_cast<vxgl::CShader*>(m_terrainShader))
        shader->setParameterByName(kBeginFadeShadowParameter, vxgl::PARAM_TYPE_FLOAT, 1, &m_beginFadeShadow);
}

void AXField::setEndFadeShadow(float value) {
    m_endFadeShadow = value;
    if (auto* shader = dynamic_cast<vxgl::CShader*>(m_terrainShader))
        shader->setParameterByName(kEndFadeShadowParameter, vxgl::PARAM_TYPE_FLOAT, 1, &m_endFadeShadow);
}

vxgl::CDX11SynergisticGraphicsContext* AXField::recordingContext() const {
    if (m_renderManager != nullptr)
        if (vxgl::CDX11SynergisticGraphicsContext* context = m_renderManager->getRecordingContext())
            return context;
    return vxgl::getGraphicsDevice();
}

bool AXField::drawPrepass(vxgl::CDX11SynergisticGraphicsContext* context, uint32_t clearMask) {
    vxgl::CDX11Surface* colors[2] = {};
    for (uint32_t i = 0; i < 2; ++i)
        colors[i] = m_prepassTargets[i] != nullptr ? m_prepassTargets[i]->getSurface(0) : nullptr;
    vxgl::CDX11Texture* depthTarget = m_prepassTargets[kPrepassTargets - 1];
    vxgl::CDX11Surface* depth = depthTarget != nullptr ? depthTarget->getSurface(0) : nullptr;
    if (colors[0] == nullptr || colors[1] == nullptr || depth == nullptr)
        return false;
    if (!context->pushRenderTargets(colors, depth, 2, true, clearMask, 0, 1.0f, 0))
        return false;
    m_terrain->preRender(context, m_displayList);
    ++m_terrainDraws;
    context->popRenderTargets(kPrepassPop);
    return true;
}

void AXField::drawTerrainColor(vxgl::CDX11SynergisticGraphicsContext* context) {
    const vxgl::S_TEXTURE_DATA* prepass[2] = {};
    for (uint32_t i = 0; i < 2; ++i)
        prepass[i] = m_prepassTargets[i] != nullptr ? &m_prepassTargets[i]->getData() : nullptr;
    m_terrain->draw(context, m_displayList, prepass[0], prepass[1], nullptr, nullptr);
    ++m_terrainDraws;
}

namespace {

// The colour passes' states: depth tested and written, target 0 not blended.
void fieldTerrainStates(vxgl::CDX11SynergisticGraphicsContext* context) {
    context->setDepthTestEnable(true);
    context->setDepthWriteEnable(true);
    context->setBlendEnable(0, false);
}

} // namespace

void AXField::renderForward(vxgl::CDX11SynergisticGraphicsContext* context) {
    if (!m_terrainEnabled || !m_loaded || context == nullptr || m_terrain == nullptr || m_displayList == nullptr)
        return;
    fieldTerrainStates(context);
    drawPrepass(context, kForwardPrepassClear);
    drawTerrainColor(context);
}

void AXField::preRenderTerrain(vxgl::CDX11SynergisticGraphicsContext* context) {
    if (!m_terrainEnabled || !m_loaded || context == nullptr || m_terrain == nullptr || m_displayList == nullptr)
        return;
    fieldTerrainStates(context);
    context->beginEventf("PreRenderTerrain");
    context->setSamplerStageFilter(1, 7, 1);
    // Only the main batches of the chunks that pre-render load the pre-pass colour, and nothing
    // but the pre-render reads its depth: when no chunk in view pre-renders, the pass would clear
    // that depth and draw nothing, and on a tiled device its targets' scene would still be
    // begun, flushed and waited for. It is left out then.
    if (m_terrain->preRendersAny(m_displayList))
        drawPrepass(context, kDeferredPrepassClear);
    context->setSamplerStageFilter(1, 0, 0);
    context->endEvent();
}

void AXField::renderTerrain(vxgl::CDX11SynergisticGraphicsContext* context) {
    if (!m_terrainEnabled || !m_loaded || context == nullptr || m_terrain == nullptr || m_displayList == nullptr)
        return;
    fieldTerrainStates(context);
    drawTerrainColor(context);
}

bool AXField::heightAt(const Vector3& position, Vector4* out) const {
    const vxgl::CHeightField* field = m_terrain != nullptr ? m_terrain->getHeightField() : nullptr;
    if (field == nullptr || out == nullptr)
        return false;
    vxgl::S_COLL_HEIGHT_FIELD_QUERY query{};
    query.x = position.getX();
    query.z = position.getZ();
    vxgl::queryHeightField(*field, query);
    *out = Vector4(position.getX(), query.height, position.getZ(), 1.0f);
    return true;
}

bool AXField::rendersShadowInto(const vxgl::CDX11SynergisticGraphicsContext* context) const {
    return m_terrainEnabled && m_loaded && context != nullptr && m_terrain != nullptr && m_shadowDisplayList != nullptr;
}

// The render manager skips a face with nothing to draw, so this must answer true whenever
// renderShadow would draw: both go through rendersShadowInto. An empty list draws nothing.
bool AXField::drawsTerrainShadow() const {
    return rendersShadowInto(recordingContext()) && m_shadowDisplayList->getCount() > 0;
}

void AXField::renderShadow(vxgl::CDX11SynergisticGraphicsContext* context) {
    if (!rendersShadowInto(context))
        return;
    m_terrain->drawShadowMap(context, m_shadowDisplayList);
    ++m_terrainDraws;
}

} // namespace ambrix
