// The field's grass: its build from the grass resource, its frame step and its draw.
#include "ambrix/field/AXFieldGrass.h"

#include <array>
#include <cstring>

#include "ambrix/env/EnvData.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/GrassShaders.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/system/Log.h"

namespace ambrix {

namespace {

constexpr vxgl::S_GUST_PARAMETERS kInitialGust = {2.0f, 0.5f, 3.0f, 3.0f, 8.0f, 0.3f, 7.0f, 5.0f};
constexpr std::array<float, vxgl::grass::CWind::kValueCount> kWindValues = {1.0f, 3.0f, 0.5f, 2.0f, 5.0f, 0.7f, 0.5f};
constexpr float kFadeStart = 2500.0f;
constexpr float kFadeEnd = 5000.0f;
constexpr float kNearClip = 10.0f;

float headerFloat(const AXResourceGrass& resource, int index) {
    float value = 0.0f;
    std::memcpy(&value, &resource.header[index], sizeof value);
    return value;
}

// The cell's type index: the first byte of its word, signed.
int32_t cellType(uint32_t cell) { return int32_t(int8_t(cell & 0xFFu)); }

// Says why the resource cannot be built from, or null when it can.
const char* checkGrassResource(const AXResourceGrass& resource) {
    const uint64_t rows = resource.header[4];
    const uint64_t columns = resource.header[5];
    if (uint64_t(resource.fourth.size()) != rows * columns)
        return "the cell table does not hold rows x columns cells";
    uint64_t elements = 0;
    for (const std::array<uint32_t, 3>& type : resource.second)
        elements += type[2];
    if (elements > resource.third.size())
        return "the block types count more elements than the element table holds";
    for (const std::array<uint32_t, 3>& element : resource.third)
        if (element[2] >= resource.first.size())
            return "an element names a parameter record past the parameter table";
    for (uint32_t cell : resource.fourth)
        if (cellType(cell) >= 0 && size_t(cellType(cell)) >= resource.second.size())
            return "a cell names a block type that does not exist";
    return nullptr;
}

} // namespace

AXFieldGrass::AXFieldGrass() : m_lookup(&findResourceByName) {}

AXFieldGrass::~AXFieldGrass() { release(); }

void AXFieldGrass::setShaderLookup(FieldShaderLookup lookup) { m_lookup = lookup != nullptr ? lookup : &findResourceByName; }

void AXFieldGrass::lookUpShaders() {
    m_forward = dynamic_cast<vxgl::CGrassShader*>(m_lookup(kForwardShaderName));
    m_gbuffer = dynamic_cast<vxgl::CGrassShader*>(m_lookup(kGBufferShaderName));
}

bool AXFieldGrass::initialize(const AXResourceGrass* resource, vxgl::CDX11TexContext* materialSet,
                              const AXFieldGrassData* data) {
    release();
    if (resource == nullptr)
        return false;
    if (const char* fault = checkGrassResource(*resource)) {
        debugPrintf("field grass: %s; no grass is built\n", fault);
        return false;
    }
    m_materialSet = materialSet;
    if (materialSet != nullptr)
        for (int32_t i = 0; i < materialSet->getCount(); ++i)
            if (vxgl::S_TEXTURE_DATA* stage = materialSet->getEntry(i))
                stage->setAddressModes(kAddressMode, kAddressMode);

    vxgl::grass::S_SCENE_DESC desc;
    desc.extentX = headerFloat(*resource, 0);
    desc.extentZ = headerFloat(*resource, 1);
    desc.scale = headerFloat(*resource, 3);
    desc.cellsX = int32_t(resource->header[4]);
    desc.cellsZ = int32_t(resource->header[5]);
    desc.blockCapacity = kBlockCapacity;
    desc.drawDistance = kDrawDistance;
    desc.budgetBytes = kBudgetBytes;
    desc.mode = 0;
    auto scene = std::make_unique<vxgl::grass::CScene>();
    if (!scene->create(desc, kBladesPerBlock)) {
        debugPrintf("field grass: the grass scene cannot be made for %d x %d cells\n", int(desc.cellsX),
                          int(desc.cellsZ));
        return false;
    }
    if (data != nullptr) {
        scene->setHeightCallback(data->heightSource, data->heightUser);
        if (data->hasSecondary)
            scene->setSourceValues(data->secondary[0], data->secondary[1]);
    }
    scene->setEnabled(true);
    scene->markForUpdate();

    size_t nextElement = 0;
    for (const std::array<uint32_t, 3>& typeRecord : resource->second) {
        const int32_t type = scene->addBlockType(int32_t(typeRecord[0]), int32_t(typeRecord[1]));
        for (uint32_t n = 0; n < typeRecord[2]; ++n, ++nextElement) {
            const std::array<uint32_t, 3>& record = resource->third[nextElement];
            vxgl::grass::CScene::Element element;
            element.row = int32_t(record[0]);
            element.column = int32_t(record[1]);
            std::memcpy(element.parameters.data(), resource->first[record[2]].data(), sizeof element.parameters);
            scene->addElement(type, element);
        }
    }
    const int32_t columns = int32_t(resource->header[5]);
    for (size_t i = 0; i < resource->fourth.size(); ++i) {
        const int32_t type = cellType(resource->fourth[i]);
        if (type < 0)
            continue;
        const int32_t row = int32_t(i / size_t(columns));
        const int32_t column = int32_t(i % size_t(columns));
        if (!scene->placeBlock(row, column, type)) {
            debugPrintf("field grass: cell (%d, %d) cannot be placed; the cells after it stay empty\n", int(row),
                              int(column));
            break;
        }
    }
    m_scene = std::move(scene);

    m_gust = std::make_unique<vxgl::CGust>();
    m_gust->setParameters(kInitialGust);
    m_gust->setDirection(Vector4(1.0f, 0.0f, 1.0f, 0.0f), 0.0f);
    m_wind = std::make_unique<vxgl::grass::CWind>();
    m_wind->setValues(kWindValues);

    lookUpShaders();
    m_windShaders.clear();
    for (vxgl::CGrassShader* shader : {m_forward, m_gbuffer}) {
        if (shader == nullptr)
            continue;
        shader->setFarClipBegin(kFadeStart);
        shader->setFarClipEnd(kFadeEnd);
        shader->setNearClip(kNearClip);
        m_windShaders.push_back(shader);
    }
    return true;
}

void AXFieldGrass::release() {
    for (vxgl::CGrassShader* shader : {m_forward, m_gbuffer})
        if (shader != nullptr)
            shader->setTextureImpl(1, nullptr, nullptr);
    m_forward = nullptr;
    m_gbuffer = nullptr;
    m_windShaders.clear();
    m_wind.reset();
    m_gust.reset();
    m_scene.reset();
    m_materialSet = nullptr;
}

void AXFieldGrass::applyEnvironment(const EnvData* environment) {
    if (m_gust == nullptr || environment == nullptr)
        return;
    const EnvGust& gust = environment->gust;
    m_gust->setParameters({gust.power, gust.powerRandom, gust.powerToMaxTime, gust.powerToIntervalTime,
                           gust.powerMaxTime, gust.intervalPower, gust.intervalTime, gust.intervalTimeRandom});
    const Quaternion turn(gust.targetQuaternion[0], gust.targetQuaternion[1], gust.targetQuaternion[2],
                          gust.targetQuaternion[3]);
    Vector3 direction;
    rotateByQuaternion(&direction, turn, Vector3(0.0f, 0.0f, 1.0f));
    m_gust->setDirection(Vector4(direction.getX(), direction.getY(), direction.getZ(), 0.0f), gust.delayTimeRange);
}

void AXFieldGrass::update(float dt, const Vector4& eye, vxgl::CDX11SynergisticGraphicsContext* context) {
    if (m_gust != nullptr) {
        m_gust->update(dt);
        if (m_wind != nullptr)
            m_wind->followGust(*m_gust);
    }
    for (vxgl::CGrassShader* shader : m_windShaders) {
        if (m_wind != nullptr)
            shader->applyWind(*m_wind);
        shader->setEyePosition(eye);
    }
    if (m_scene != nullptr) {
        m_scene->setCamera(eye);
        m_scene->update(context);
    }
}

bool AXFieldGrass::draw(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (!m_enabled || m_gust == nullptr || m_scene == nullptr)
        return false;
    vxgl::CGrassShader* shader = getRenderPathSwitch() != 0 ? m_gbuffer : m_forward;
    if (shader == nullptr)
        return false;
    // The states the grass changes, put back when it is done.
    const auto& cache = context.getRecordCache();
    const bool savedAlphaTest = cache.alphaTest;
    const uint32_t savedAlphaFunc = cache.alphaFunc;
    const uint32_t savedAlphaReference = cache.alphaReference;
    const bool savedBlend = cache.blendEnable[0];
    const uint32_t savedCull = cache.cullMode;
    const auto restore = [&] {
        context.setAlphaTestEnable(savedAlphaTest);
        context.setAlphaTestFunc(savedAlphaFunc, savedAlphaReference);
        context.setBlendEnable(0, savedBlend);
        context.setCullMode(savedCull);
    };
    context.setAlphaTestEnable(true);
    context.setAlphaTestFunc(kAlphaComparison, kAlphaReference);
    context.setBlendEnable(0, false);
    context.setCullMode(kCullMode);
    if (!shader->begin()) {
        restore();
        return false;
    }
    const float materialColors[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0.1f, 0.1f, 0.1f, 4.0f}, {0, 0, 0, 0}};
    const uint32_t passes = shader->getPassCountCommitted();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        if (!shader->setPass(int32_t(pass)))
            continue;
        shader->selectFormatVariant(kMaterialFlags, materialColors);
        shader->apply();
        context.setVertexDeclaration(m_scene->getVertexDeclaration());
        context.setIndexStream(m_scene->getIndexStream());
        for (const vxgl::grass::CScene::Block& block : m_scene->getBlocks()) {
            if (block.elementCount == 0)
                continue;
            // Four corners and two triangles per blade.
            context.setVertexStream(0, block.vertices, kVertexStride, 0, false);
            context.drawIndexedPrimitive(kTriangleList, 0, 6 * block.elementCount);
        }
        shader->clearPass();
    }
    shader->end();
    restore();
    return true;
}

} // namespace ambrix
