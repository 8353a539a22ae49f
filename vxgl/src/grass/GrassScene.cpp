// The least grass scene: block types, their elements and the blocks placed in cells.
#include "vxgl/grass/GrassScene.h"

namespace vxgl::grass {

bool CScene::create(const S_SCENE_DESC& desc, uint32_t bladesPerBlock) {
    *this = CScene();
    if (desc.cellsX <= 0 || desc.cellsZ <= 0 || desc.blockCapacity == 0 || bladesPerBlock == 0)
        return false;
    m_desc = desc;
    m_bladesPerBlock = bladesPerBlock;
    m_created = true;
    return true;
}

int32_t CScene::addBlockType(int32_t rows, int32_t columns) {
    m_types.push_back({rows, columns, {}});
    return int32_t(m_types.size()) - 1;
}

bool CScene::addElement(int32_t type, const Element& element) {
    if (type < 0 || size_t(type) >= m_types.size())
        return false;
    m_types[size_t(type)].elements.push_back(element);
    return true;
}

bool CScene::placeBlock(int32_t cellX, int32_t cellZ, int32_t type) {
    if (!m_created || cellX < 0 || cellX >= m_desc.cellsX || cellZ < 0 || cellZ >= m_desc.cellsZ || type < 0 ||
        size_t(type) >= m_types.size() || m_blocks.size() >= m_desc.blockCapacity)
        return false;
    m_blocks.push_back({type, cellX, cellZ, uint32_t(m_types[size_t(type)].elements.size()), nullptr});
    return true;
}

void CScene::update(CDX11SynergisticGraphicsContext*) {
    // Element counts follow the types, so elements added after placing are drawn too.
    for (Block& block : m_blocks)
        block.elementCount = uint32_t(m_types[size_t(block.type)].elements.size());
    m_updatePending = false;
    ++m_updates;
}

} // namespace vxgl::grass
