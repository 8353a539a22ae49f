// The field's grass: its build from the grass layout, its frame step and its draw.
#include "ambrix/field/AXFieldGrass.h"

#include <array>
#include <cstring>

#include "ambrix/env/EnvData.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/GrassShaders.h"
#include "vxgl/system/Log.h"

namespace ambrix {

namespace {

// The wind's values at creation.
constexpr const char* kModelColourParameter = "cvColor";
// The same value goes to setTextureImpl and into the entry of atlasTextureList, so both routes
// name one texture slot; change it in one place and the atlas follows in both.
constexpr uint32_t kStageTextureUsage = 1;
constexpr float kWindAttributeX = 5.0f;
constexpr float kWindAttributeY = 0.7f;
constexpr float kWindAttributeW = 0.5f;
constexpr float kWindFrequencyMin = 1.0f;
constexpr float kWindFrequencyMax = 3.0f;
constexpr float kWindAmplitudeMin = 0.5f;
constexpr float kWindAmplitudeMax = 2.0f;
// Cell ids 1 to 31 are placeable; the scene has 32 type slots and the last one's id is 0.
constexpr size_t kMaxLayoutTypes = vxgl::grass::CScene::kTypeSlots - 1;

// Copies the bits instead of converting the number: the word 0x3F800000 gives 1.0f, where a cast
// would give 1065353216.0f. memcpy is the form of this that does not break the aliasing rules.
float wordFloat(uint32_t word) {
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The blades' texture list: the material set's first texture at the stage texture slot's register
// code.
const vxgl::S_MATERIAL_TEXTURE_LIST& atlasTextureList() {
    // Built by the first call and kept until the program ends, so the returned reference stays
    // good for draws that hold on to it.
    static const vxgl::S_MATERIAL_TEXTURE_LIST list = [] {
        vxgl::S_MATERIAL_TEXTURE_LIST made{};
        made.totalCount = 1;
        made.primaryCount = 0;
        made.specialIndex = -1;
        made.entries[0] = vxgl::S_MATERIAL_TEXTURE_LIST_ENTRY{0, 0, uint16_t(kStageTextureUsage), 0, 0, 0};
        return made;
    }();
    return list;
}

} // namespace

// Returns the first broken rule as a text literal that needs no freeing, or null when the layout
// holds. initialize indexes the tables without further tests, so a rule dropped here turns into a
// read past a table's end there. The tables are, in order, parameter records, types, elements and
// cells.
const char* checkGrassLayout(const AXResourceGrass& resource) {
    // Read as signed, so a word with its top bit set becomes negative and is refused below
    // together with 0.
    const int32_t rows = int32_t(resource.header[4]);
    const int32_t columns = int32_t(resource.header[5]);
    if (rows < 1 || columns < 1)
        return "rows and columns must be at least 1";
    // The product is taken in 64 bits: 65536 rows by 65536 columns would wrap to 0 in 32 bits and
    // match an empty cell table.
    if (uint64_t(resource.fourth.size()) != uint64_t(rows) * uint64_t(columns))
        return "the cell table does not hold rows x columns cells";
    if (resource.second.size() > kMaxLayoutTypes)
        return "more grass types than cells can name";
    uint64_t elements = 0;
    for (const std::array<uint32_t, 3>& type : resource.second) {
        if (type[0] < 1 || type[1] < 1)
            return "a grass type has an atlas division of 0";
        if (type[2] > vxgl::grass::CBlock::kMaxElements)
            return "a grass type has more elements than a block holds";
        elements += type[2];
    }
    // Types own consecutive runs of the element table, with no start index stored. Two types with
    // 3 and 5 elements therefore need exactly 8 entries, or the runs would slip against the table.
    if (elements != resource.third.size())
        return "the grass types' element counts do not add up to the element table";
    for (const std::array<uint32_t, 3>& element : resource.third)
        if (element[2] >= resource.first.size())
            return "an element names a parameter record past the parameter table";
    // A negative cell, such as 0xFFFFFFFF read as -1, is an empty one and passes. With two types,
    // cells 0 and 1 are good and 2 is refused.
    for (uint32_t cell : resource.fourth)
        if (int32_t(cell) >= 0 && uint64_t(cell) >= resource.second.size())
            return "a cell names a grass type that does not exist";
    return nullptr;
}

AXFieldGrass::AXFieldGrass() : m_lookup(&findResourceByName) {}

AXFieldGrass::~AXFieldGrass() { release(); }

// Null brings back the default lookup, which keeps m_lookup callable. A new lookup has no effect
// on shaders already held; they are fetched again at the next initialize.
void AXFieldGrass::setShaderLookup(FieldShaderLookup lookup) { m_lookup = lookup != nullptr ? lookup : &findResourceByName; }

// The casts give null both for a name that is not found and for a shader of another type, so later
// code has to test only for null.
void AXFieldGrass::lookUpShaders() {
    m_forward = dynamic_cast<vxgl::CGrassShader*>(m_lookup(kForwardShaderName));
    m_gbuffer = dynamic_cast<vxgl::CGrassShader*>(m_lookup(kGBufferShaderName));
}

// Builds in dependent steps: check, scene, types with their elements, cell map, wind, then
// shaders. A false return leaves no grass behind, not even an earlier one. Missing wind or shaders
// do not make it fail: the scene still updates, and draw returns false when the shader it needs is
// absent.
bool AXFieldGrass::initialize(const AXResourceGrass* resource, vxgl::CDX11TexContext* materialSet,
                              const AXFieldGrassData* data, vxgl::CDX11GraphicsDevice* device) {
    // Runs before the checks, while the old shader pointers are still held, because release needs
    // them to unbind the former atlas.
    release();
    if (resource == nullptr)
        return false;
    if (const char* fault = checkGrassLayout(*resource)) {
        debugPrintf("field grass: %s; no grass is built\n", fault);
        return false;
    }
    if (device == nullptr)
        device = vxgl::getGraphicsDevice();
    vxgl::grass::S_SCENE_DESC desc;
    // Header words 0, 1 and 3 carry float bits, while 4 and 5 are plain integers that
    // checkGrassLayout has already tested.
    desc.extentX = wordFloat(resource->header[0]);
    desc.extentZ = wordFloat(resource->header[1]);
    desc.scale = wordFloat(resource->header[3]);
    desc.rows = int32_t(resource->header[4]);
    desc.columns = int32_t(resource->header[5]);
    desc.maxBlocks = kMaxBlocks;
    desc.drawDistance = kDrawDistance;
    desc.memoryBudget = kMemoryBudget;
    desc.arrayMode = 0;
    m_scene = vxgl::grass::CScene::create(device, nullptr, desc, kBladesPerBlock);
    if (m_scene == nullptr) {
        debugPrintf("field grass: the grass scene cannot be made for %d x %d cells\n", int(desc.rows),
                    int(desc.columns));
        return false;
    }
    // The height source is set before update first runs on the scene. Flat heights are passed on
    // only when the data says it has them.
    if (data != nullptr) {
        m_scene->setHeightCallback(data->heightSource, data->heightUser);
        if (data->hasFlatHeights)
            m_scene->setFlatHeights(data->flatHeights[0], data->flatHeights[1]);
    }

    // Runs on across the types and is not reset for each one: with 3 and 5 elements the first type
    // takes entries 0 to 2 and the second 3 to 7.
    size_t nextElement = 0;
    for (const std::array<uint32_t, 3>& typeRecord : resource->second) {
        const uint8_t id = m_scene->addGrassType(typeRecord[0], typeRecord[1]);
        vxgl::grass::CGrassResource* type = m_scene->getGrassType(id);
        // Position in m_typeIds is the layout's type index and the value is the scene's id. Cells
        // are translated through it below, so the push must happen once for each type, in table
        // order.
        m_typeIds.push_back(id);
        for (uint32_t n = 0; n < typeRecord[2]; ++n, ++nextElement) {
            const std::array<uint32_t, 3>& record = resource->third[nextElement];
            // The element's third word picks its size and density record, so several elements can
            // share one record.
            const std::array<uint32_t, 5>& blade = resource->first[record[2]];
            vxgl::grass::S_ELEMENT_PARAMETERS element;
            element.atlasRow = record[0];
            element.atlasColumn = record[1];
            element.widthMin = wordFloat(blade[0]);
            element.widthRange = wordFloat(blade[1]);
            element.heightMin = wordFloat(blade[2]);
            element.heightRange = wordFloat(blade[3]);
            element.density = wordFloat(blade[4]);
            // A failure halfway through leaves a scene with part of its types, so release takes
            // the whole build down before returning.
            if (type == nullptr || type->addElement(element) == nullptr) {
                debugPrintf("field grass: no memory for the grass types; no grass is built\n");
                release();
                return false;
            }
        }
    }
    // Starts at 0, the id that stays for empty cells. If the scene gave its two types the ids 1
    // and 2, the cells -1, 0, 1 become 0, 1, 2.
    std::vector<uint8_t> typeMap(resource->fourth.size(), 0);
    for (size_t i = 0; i < resource->fourth.size(); ++i)
        if (int32_t(resource->fourth[i]) >= 0)
            typeMap[i] = m_typeIds[resource->fourth[i]];
    m_scene->loadTypeMap(typeMap.data());
    m_scene->setTrimToMaxBlocks(true);
    m_scene->setUprightNormals(true);

    m_gust = std::make_unique<vxgl::CGustState>();
    m_gust->setParameters(kInitialGust);
    m_gust->setDirection(Vector4(1.0f, 0.0f, 1.0f, 0.0f), 0.0f);
    // The wind may be null from here on; update then still steps the gust and the scene but leaves
    // the shaders' wind alone.
    m_wind = vxgl::grass::CWind::create(nullptr);
    if (m_wind != nullptr) {
        m_wind->setAttributeX(kWindAttributeX);
        m_wind->setAttributeY(kWindAttributeY);
        m_wind->setAttributeW(kWindAttributeW);
        m_wind->setFrequencyMin(kWindFrequencyMin);
        m_wind->setFrequencyMax(kWindFrequencyMax);
        m_wind->setAmplitudeMin(kWindAmplitudeMin);
        m_wind->setAmplitudeMax(kWindAmplitudeMax);
    }

    // No reference is taken here and release only clears the pointer, so the caller must keep the
    // set alive for as long as the grass may draw.
    m_materialSet = materialSet;
    if (materialSet != nullptr)
        for (int32_t i = 0; i < materialSet->getCount(); ++i)
            if (vxgl::S_TEXTURE_DATA* stage = materialSet->getEntry(i))
                stage->setAddressModes(kAddressMode, kAddressMode);
    lookUpShaders();
    // Holds just the shaders that were found, which lets update walk the list without null tests.
    m_windShaders.clear();
    for (vxgl::CGrassShader* shader : {m_forward, m_gbuffer}) {
        if (shader == nullptr)
            continue;
        shader->setFarClipBegin(kFarClipBegin);
        shader->setFarClipEnd(kFarClipEnd);
        shader->setNearClip(kNearClip);
        m_windShaders.push_back(shader);
    }
    return true;
}

// May be called at any time and more than once, since each pointer is tested before use and
// cleared afterwards. The destructor, a new initialize and a failed build all come through here.
void AXFieldGrass::release() {
    // draw leaves the atlas set on the shader, and the shader is not owned here. Clearing the
    // texture first keeps it from pointing at a material set that may go away.
    for (vxgl::CGrassShader* shader : {m_forward, m_gbuffer})
        if (shader != nullptr)
            shader->setTextureImpl(kStageTextureUsage, nullptr, nullptr);
    m_forward = nullptr;
    m_gbuffer = nullptr;
    m_windShaders.clear();
    m_typeIds.clear();
    if (m_wind != nullptr)
        m_wind->release();
    m_wind = nullptr;
    m_gust.reset();
    if (m_scene != nullptr) {
        m_scene->reset();
        m_scene->release();
    }
    m_scene = nullptr;
    m_materialSet = nullptr;
}

// Changes only the gust's state. The blades see it after the next update, which carries the gust
// into the wind and the wind into the shaders.
void AXFieldGrass::applyEnvironment(const EnvData* environment) {
    if (m_gust != nullptr && environment != nullptr)
        applyGustBlock(*m_gust, *environment);
}

// The order is a chain: gust, wind from the gust, shaders from the wind, then camera and scene.
// Moving a later step ahead of an earlier one would make it work with the previous frame's values.
void AXFieldGrass::update(float dt, const vxgl::S_CAMERA* view, vxgl::CDX11GraphicsDevice* device) {
    if (m_gust == nullptr || m_scene == nullptr)
        return;
    m_gust->update(dt);
    if (m_wind != nullptr)
        m_wind->updateFromGustState(*m_gust);
    // Both shaders are fed although draw uses one, so a change of render path finds the other with
    // current wind and eye position.
    for (vxgl::CGrassShader* shader : m_windShaders) {
        if (m_wind != nullptr)
            shader->applyWind(*m_wind);
        if (view != nullptr)
            shader->setEyePosition(view->eye);
    }
    // The camera goes in before the scene's update so that the update works from this frame's
    // view. Without a view the scene keeps the camera it had.
    if (view != nullptr)
        m_scene->setCamera(vxgl::CCamera(*view));
    m_scene->update(device);
}

// False means nothing was drawn because the grass is off or not built, the path's shader is
// missing, or begin failed. True means the passes were gone through, even if no block had blades.
bool AXFieldGrass::draw(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (!m_enabled || m_gust == nullptr || m_scene == nullptr)
        return false;
    // There is no fallback to the other shader: when the one for the current path is missing, the
    // grass is left out.
    vxgl::CGrassShader* shader = getRenderPathSwitch() != 0 ? m_gbuffer : m_forward;
    if (shader == nullptr)
        return false;
    // The states the grass changes, put back when it is done.
    const auto& cache = context.getRecordCache();
    // Read into locals before the first setter, because restore needs the values from before the
    // change. A state newly changed below needs a saved value here and a line in restore.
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
    // A failed begin gets no matching end, but the four states have been changed by now and must
    // still go back.
    if (!shader->begin()) {
        restore();
        return false;
    }
    // The model colour: white, so the blades show their atlas as it is (no model object colours
    // the grass, and the row starts at zero).
    static constexpr float kModelColour[4] = {1, 1, 1, 1};
    shader->setParameterByName(kModelColourParameter, vxgl::PARAM_TYPE_FLOAT4, 1, kModelColour);
    const float materialColors[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0.1f, 0.1f, 0.1f, 4.0f}, {0, 0, 0, 0}};
    const uint32_t passes = shader->getPassCountCommitted();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        if (!shader->setPass(int32_t(pass)))
            continue;
        shader->selectFormatVariant(kMaterialFlags, materialColors);
        // The material set's first texture is the blades' atlas at the stage texture (usage 1),
        // which the release unbinds again.
        if (m_materialSet != nullptr && m_materialSet->getCount() > 0) {
            shader->setTextureImpl(kStageTextureUsage, m_materialSet->getEntry(0), m_materialSet);
            // The grass shader keeps only its own texture kinds from that call: the atlas reaches
            // its stage texture slot through the material set as the draw's texture list, by the
            // slot's register code.
            shader->setTextureList(atlasTextureList(), m_materialSet, 0);
        }
        // Comes after the variant and the textures are chosen and before the first draw, so that
        // the draws below run with these settings.
        shader->apply();
        // One declaration and one index buffer serve the whole scene; between blocks only the
        // vertex stream changes.
        context.setVertexDeclaration(m_scene->getVertexDeclaration());
        context.setIndexStream(m_scene->getIndexBuffer());
        for (uint32_t n = 0; n < m_scene->getBlockCount(); ++n) {
            const vxgl::grass::CBlock* block = m_scene->getBlock(n);
            vxgl::CDX11VertexStream* buffer = block->getVertexBuffer();
            // A block whose build found no buffer yet is tried again at the next update.
            if (buffer == nullptr || block->getBladeCount() == 0)
                continue;
            context.setVertexStream(0, buffer, kVertexStride, 0, false);
            // Draws from the start of the shared index buffer, with the count cut to the blades
            // the block really holds.
            context.drawIndexedPrimitive(kTriangleList, 0,
                                         vxgl::grass::CScene::kIndicesPerBlade * block->getBladeCount());
        }
        shader->clearPass();
    }
    shader->end();
    restore();
    return true;
}

} // namespace ambrix
