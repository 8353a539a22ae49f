// The least star field: what it keeps and how its values are checked.
#include "vxgl/sky/SkyObjects.h"

namespace vxgl {

std::unique_ptr<CStarField> CStarField::create(const uint8_t* data, size_t size, CDX11TexContext* texture) {
    if (data == nullptr || size == 0 || texture == nullptr)
        return nullptr;
    auto stars = std::make_unique<CStarField>();
    stars->m_data.assign(data, data + size);
    stars->m_texture = texture;
    return stars;
}

} // namespace vxgl
