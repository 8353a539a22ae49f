// The least sky objects: what they keep and how their values are checked.
#include "vxgl/sky/SkyObjects.h"

#include <cmath>

namespace vxgl {

// A grid with no cells, or a layer count outside 1 to kMaxLayers, yields null. The layer setters
// and advance index m_layers by m_desc.layerCount and rely on this bound.
std::unique_ptr<CCloudPlane> CCloudPlane::create(const S_CLOUD_PLANE_DESC& desc) {
    if (desc.cellsX == 0 || desc.cellsZ == 0 || desc.layerCount < 1 || desc.layerCount > uint32_t(kMaxLayers))
        return nullptr;
    auto plane = std::make_unique<CCloudPlane>();
    plane->m_desc = desc;
    plane->m_originX = desc.originX;
    plane->m_originZ = desc.originZ;
    return plane;
}

void CCloudPlane::setLayerFrequency(int32_t layer, float x, float z) {
    if (layer < 0 || uint32_t(layer) >= m_desc.layerCount)
        return;
    Layer& target = m_layers[size_t(layer)];
    const float frequency[2] = {x, z};
    for (int i = 0; i < 2; ++i) {
        // Scaling the offset with the frequency keeps their quotient constant, so the pattern does
        // not jump: an offset of 0.5 at frequency 2 becomes 1.0 at frequency 4. A previous
        // frequency of zero has no ratio, and the offset then stays as it is.
        if (target.frequency[i] != 0.0f)
            target.scrollOffset[i] *= frequency[i] / target.frequency[i];
        target.frequency[i] = frequency[i];
    }
}

void CCloudPlane::setScrollSpeed(int32_t layer, float x, float z) {
    if (layer < 0 || uint32_t(layer) >= m_desc.layerCount)
        return;
    m_layers[size_t(layer)].scrollSpeed[0] = x;
    m_layers[size_t(layer)].scrollSpeed[1] = z;
}

// The position is the plane's centre, while the stored origin lies half a width and half a depth
// back from it: width 200 centred on x 50 gives an origin of -50.
void CCloudPlane::setPosition(const Vector4& position) {
    m_originX = position.getX() - getWidth() * 0.5f;
    m_originZ = position.getZ() - getDepth() * 0.5f;
    m_height = position.getY();
}

void CCloudPlane::advance(float dt) {
    for (uint32_t i = 0; i < m_desc.layerCount; ++i)
        for (int axis = 0; axis < 2; ++axis)
            m_layers[i].scrollOffset[axis] += m_layers[i].scrollSpeed[axis] * dt;
    ++m_advances;
}

void CCloudPlane::setTexture(int32_t slot, const CDX11Texture* texture) {
    if (slot >= 0 && slot < kTextureSlots)
        m_textures[size_t(slot)] = texture;
}

std::unique_ptr<CCloudParticleTexture> CCloudParticleTexture::create(CDX11TexContext* texture, int32_t columns,
                                                                     int32_t rows) {
    if (texture == nullptr || columns <= 0 || rows <= 0)
        return nullptr;
    auto atlas = std::make_unique<CCloudParticleTexture>();
    atlas->m_texture = texture;
    atlas->m_columns = columns;
    atlas->m_rows = rows;
    return atlas;
}

std::unique_ptr<CCloudParticleObject> CCloudParticleObject::create(uint32_t capacity, CCloudParticleTexture* atlas) {
    if (capacity == 0)
        return nullptr;
    auto object = std::make_unique<CCloudParticleObject>();
    object->m_atlas = atlas;
    object->m_capacity = capacity;
    object->m_count = capacity;
    return object;
}

// The scaler goes through its setter so that m_fadeRate follows the new field; copying the field
// alone would keep the old rate.
void CCloudParticleObject::reset(float size, const S_CLOUD_PARTICLE_FIELD& field) {
    m_field = field;
    m_size = size;
    setFadeOutScaler(field.fadeOutScaler);
}

// A count above the capacity is refused and changes nothing. Lowering the count pulls the target
// down with it, but raising it again does not bring the target back: target 80 with count 50
// becomes 50, and stays 50 at count 100.
bool CCloudParticleObject::setCount(uint32_t count) {
    if (count > m_capacity)
        return false;
    m_count = count;
    if (m_targetCount > count)
        m_targetCount = count;
    return true;
}

void CCloudParticleObject::setShaderVariant(uint32_t word, const Vector4 colors[4]) {
    m_variant = word;
    for (size_t i = 0; i < m_variantColors.size(); ++i)
        m_variantColors[i] = colors[i];
}

// A scaler of 2 gives a rate of 1/60. With a zero scaler, or one whose rate is not finite, the
// last good rate stays in use, although the field still records the scaler as given.
void CCloudParticleObject::setFadeOutScaler(float scaler) {
    const float rate = 1.0f / (30.0f * scaler);
    if (scaler != 0.0f && std::isfinite(rate))
        m_fadeRate = rate;
    m_field.fadeOutScaler = scaler;
}

void CCloudParticleObject::setThickness(float thickness) {
    m_thickness = thickness < 0.0f ? 0.0f : (thickness > kMaxThickness ? kMaxThickness : thickness);
    // NaN fails both comparisons of the clamp and would pass straight through it.
    if (std::isnan(thickness))
        m_thickness = 0.0f;
}

void CCloudParticleObject::update(float dt) {
    m_time += dt;
    ++m_updates;
}

std::unique_ptr<CCloudDisplayList> CCloudDisplayList::create(uint32_t particles, uint32_t streams) {
    if (particles == 0 || streams == 0)
        return nullptr;
    auto list = std::make_unique<CCloudDisplayList>();
    list->m_capacity = particles;
    list->m_streams = streams;
    return list;
}

// A list that is already open cannot be begun again; close must come first. The fill count
// restarts at zero for each recording.
bool CCloudDisplayList::begin(const S_CAMERA* camera) {
    if (m_open || camera == nullptr)
        return false;
    m_open = true;
    m_filled = 0;
    return true;
}

// Takes the particles' target count, not their full count, cut to the list's capacity. A second
// fill replaces the first and does not add to it.
void CCloudDisplayList::fill(const CCloudParticleObject& particles) {
    if (!m_open)
        return;
    const uint32_t count = particles.getTargetCount();
    m_filled = count < m_capacity ? count : m_capacity;
}

void CCloudDisplayList::close() {
    if (!m_open)
        return;
    m_open = false;
    ++m_closedFrames;
}

// Counts a draw when a shader is given and the list is not being recorded.
void CCloudDisplayList::draw(CDX11SynergisticGraphicsContext*, CShader* shader) {
    if (shader != nullptr && !m_open)
        ++m_draws;
}

} // namespace vxgl
