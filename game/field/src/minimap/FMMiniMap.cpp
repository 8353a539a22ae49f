// The field minimap: its scene's nodes, the radar placement of the current map, the symbols of
// the player, NPCs, enemies and door and box gimmicks, and the per-frame layout.
#include "field/minimap/FMMiniMap.h"

#include <cmath>
#include <numbers>

#include "camera/CameraCFieldMap.h"
#include "core/gamemode/GameHost.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataNpcTables.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"

namespace {

// Keeps a minimap centred on the player by moving a window over the terrain image and placing
// cloned icons by field position. bindNodes has to come before setMap, which measures the nodes,
// and setMap before buildSymbols and the first update, which use the sizes, origin and scale it
// stores. In each visible frame layout moves the symbols, fades them near the edge and turns the
// frame with the camera, and then the scene is updated. Symbols hold plain pointers to characters
// and gimmicks, so removeSymbolOf must be called before such a target goes away.
constexpr int32_t kMiniMapCount = 368;
// Gimmick types with a symbol, and their icons.
struct MiniMapGimmickIcon {
    // Compared with the gimmick's type id in buildSymbols.
    int32_t type;
    const char* icon;
};
// A type missing from this table gets no symbol. The icon must name a node of the scene, since
// cloneIcon copies it from there.
constexpr MiniMapGimmickIcon kMiniMapGimmickIcons[] = {{1, "icon_fm_change"}, {2, "icon_wm_change"}, {19, "icon_box"}};

UIImage* miniMapImage(UIDataBase* scene, const char* name) {
    return scene != nullptr && scene->getRoot() != nullptr ? UIImage::find(scene->getRoot(), name) : nullptr;
}

void miniMapSetVisible(UINode* node, bool visible) {
    if (node != nullptr)
        node->setVisible(visible);
}

} // namespace

// Scales all four channels in place, alpha included, to two thirds: 0.9 becomes 0.6. The returned
// reference is the caller's own colour.
Vector4& FMMapSymbol::dimColour(Vector4& colour) const {
    for (int i = 0; i < 4; ++i)
        colour[i] *= 0.6666667f;
    return colour;
}

void FMMapSymbolCharacter::update(float) {
    if (m_node != nullptr && m_character != nullptr)
        m_node->setPosition(m_owner->toMiniMap(m_character->getPosition()));
}

void FMMapSymbolPlayer::update(float dt) {
    FMMapSymbolCharacter::update(dt);
    // The icon turns against the character's yaw from a half turn: yaw 0 gives pi, and a yaw of
    // three quarters of pi gives a quarter of pi.
    if (m_node != nullptr && m_character != nullptr)
        m_node->setRotationZ(std::numbers::pi_v<float> - m_character->getRotation().getY());
}

void FMMapSymbolGimmick::update(float) {
    if (m_node == nullptr || m_gimmick == nullptr)
        return;
    // An inactive gimmick is only hidden. Its node keeps the old place and is moved again once the
    // gimmick is active.
    m_node->setVisible(m_gimmick->isActive());
    if (!m_gimmick->isActive())
        return;
    m_node->setPosition(m_owner->toMiniMap(m_gimmick->getPosition()));
    // The direction in degrees plus a half turn, back in radians.
    m_node->setRotationZ(m_gimmick->getRotationY() + std::numbers::pi_v<float>);
}

FMMiniMap::FMMiniMap() : m_scene(std::make_unique<UIDataBase>()) {
    m_scene->load(kScenePath);
    m_ready = 1;
}

// The icon nodes live in the scene, so they are deleted while m_scene still exists.
FMMiniMap::~FMMiniMap() { clearSymbols(); }

void FMMiniMap::bindNodes() {
    m_terrain = miniMapImage(m_scene.get(), "terrain_img");
    m_frame = miniMapImage(m_scene.get(), "map_frame");
    m_pointRockIcon = miniMapImage(m_scene.get(), "pointrock_icon");
    m_stencil = miniMapImage(m_scene.get(), "stencil_terrain");
    m_pointRock = miniMapImage(m_scene.get(), "pointrock");
    m_mist = miniMapImage(m_scene.get(), "mist");
    // Both start hidden: layout shows the point rock when there is a target, and setMistVisible
    // switches the mist.
    miniMapSetVisible(m_pointRock, false);
    miniMapSetVisible(m_mist, false);
}

void FMMiniMap::setMap(int32_t mapNumber) {
    // Valid numbers are 0 to 367. With any other number, or while the game is quitting, the former
    // map and its measures stay.
    if (getGameHost().isQuitRequested() || mapNumber < 0 || mapNumber >= kMiniMapCount)
        return;
    m_mapNumber = mapNumber;
    if (m_terrain != nullptr)
        m_terrain->setImageIndex(mapNumber, false);
    // Without a record for the map, the origin and scale keep their former values.
    const FMDataInformation* information = FMDataInformation::getInstance();
    if (const FMMapRecord* record = information != nullptr ? information->getMapInfo(mapNumber) : nullptr) {
        // The record's radar origin and its scale in percent.
        m_originX = record->value2[0];
        m_originY = record->value2[1];
        m_scaleX = m_scaleY = record->value3 * 0.01f;
    }
    if (const UIImage* background = miniMapImage(m_scene.get(), "map_bg")) {
        // This is the size of the visible window; layout takes half of it to each side of the
        // player.
        m_backgroundWidth = background->getWidth();
        m_backgroundHeight = background->getHeight();
    }
    m_frameHalfWidth = m_frame != nullptr ? m_frame->getWidth() * 0.5f : 0.0f;
    if (m_terrain != nullptr) {
        m_left = m_terrain->getPosition().getX();
        m_top = m_terrain->getPosition().getY();
        m_right = m_left + m_terrain->getWidth();
        m_bottom = m_top + m_terrain->getHeight();
        // Near the edge of a map the window reaches past the terrain image. Border addressing
        // shows the border colour there instead of repeating the map.
        m_terrain->setAddressModes(UIImage::kAddressBorder, UIImage::kAddressBorder);
    }
    // The strip between the outer and this inner rectangle, kBorder wide, is where alphaAt fades
    // the symbols.
    m_innerLeft = m_left + kBorder;
    m_innerTop = m_top + kBorder;
    m_innerRight = m_right - kBorder;
    m_innerBottom = m_bottom - kBorder;
}

Vector3 FMMiniMap::toMiniMap(const Vector3& fieldPosition) const {
    // Field x and z become map x and y, and the height is dropped. With scale 0.5 and origin 30, a
    // field x of 200 gives 70; a terrain scroll of 20 then makes it 50.
    Vector3 position(fieldPosition.getX() * m_scaleX - m_originX, fieldPosition.getZ() * m_scaleY - m_originY, 0.0f);
    if (m_terrain != nullptr) {
        position.x() -= m_terrain->getScrollOffset().x();
        position.y() -= m_terrain->getScrollOffset().y();
    }
    return position;
}

// Gives full alpha inside the inner rectangle, none outside the outer one and a linear fade
// between. Halfway through the border the result is 127. The value stays within 0 to 255, which
// layout needs when it narrows it to a byte.
int32_t FMMiniMap::alphaAt(float x, float y) const {
    if (x >= m_innerLeft && x <= m_innerRight && y >= m_innerTop && y <= m_innerBottom)
        return 255;
    if (x < m_left || x > m_right || y < m_top || y > m_bottom)
        return 0;
    float depth = 0.0f;
    // The sides are tested before top and bottom, so in a corner only the horizontal distance
    // counts: a quarter in from the left and halfway in from the top gives 63.
    if (x < m_innerLeft)
        depth = x - m_left;
    else if (x > m_innerRight)
        depth = m_right - x;
    else if (y < m_innerTop)
        depth = y - m_top;
    else if (y > m_innerBottom)
        depth = m_bottom - y;
    return int32_t(255.0f * depth / kBorder);
}

Vector3 FMMiniMap::pointWithinReach(const Vector3& player, const Vector3& point) {
    Vector3 offset = point - player;
    const float length = std::sqrt(offset.getX() * offset.getX() + offset.getY() * offset.getY());
    // A farther point is pulled in along the same direction. If the reach were 5, an offset of (6,
    // 8), length 10, would become (3, 4). The division happens only beyond the reach, so a point
    // on the player's own place is not divided by zero.
    if (length > kPointReach)
        offset = offset * (kPointReach / length);
    return player + offset;
}

// Returns null when the icon or the parent node is missing, and buildSymbols then adds no symbol
// for that target.
UIImage* FMMiniMap::cloneIcon(const char* icon, const char* parent) {
    UIImage* source = miniMapImage(m_scene.get(), icon);
    UINode* under = m_scene->getRoot() != nullptr ? UINode::findNode(m_scene->getRoot(), parent) : nullptr;
    if (source == nullptr || under == nullptr)
        return nullptr;
    auto* copy = static_cast<UIImage*>(m_scene->cloneTree(source, under));
    if (copy != nullptr)
        copy->centreImage();
    return copy;
}

// Only adds to m_symbols, so clearSymbols has to run before a rebuild or targets get a second
// icon.
void FMMiniMap::buildSymbols() {
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    if (characters != nullptr && characters->getPlayer() != nullptr) {
        if (UIImage* node = cloneIcon("icon_player", "player_node")) {
            // A starting place at the middle of the visible window; the symbol's own update
            // replaces it in the next layout.
            if (m_stencil != nullptr)
                node->setPosition(m_stencil->getPosition() +
                                  Vector3(m_backgroundWidth * 0.5f, m_backgroundHeight * 0.5f, 0.0f));
            m_symbols.push_back(std::make_unique<FMMapSymbolPlayer>(this, node, characters->getPlayer()));
        }
    }
    if (characters != nullptr) {
        for (size_t i = 0; i < characters->getNpcCount(); ++i) {
            const FMICharacter* npc = characters->getNpcAt(i);
            const FMDataNpcOutput* data = npc != nullptr ? npc->getNpcData() : nullptr;
            if (data == nullptr)
                continue;
            // callMenu values 0 to 8 give the shop icon; -1 or 9 gives the ordinary one. NPCs
            // without data were already passed over.
            const bool shop = data->callMenu >= 0 && data->callMenu <= 8;
            if (UIImage* node = cloneIcon(shop ? "icon_shop" : "icon_npc", "npc_node"))
                m_symbols.push_back(std::make_unique<FMMapSymbolCharacter>(this, node, npc));
        }
        for (size_t i = 0; i < characters->getEnemyCount(); ++i)
            if (const FMICharacter* enemy = characters->getEnemyAt(i))
                if (UIImage* node = cloneIcon("icon_monster", "enemy_node"))
                    m_symbols.push_back(std::make_unique<FMMapSymbolCharacter>(this, node, enemy));
    }
    if (const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager()) {
        for (const FMGimmickBase* gimmick : gimmicks->getPlacedGimmicks()) {
            if (gimmick == nullptr)
                continue;
            // The types in the table differ from one another, so a gimmick gets at most one symbol
            // although the loop does not stop at a match.
            for (const MiniMapGimmickIcon& icon : kMiniMapGimmickIcons)
                if (gimmick->getTypeId() == icon.type)
                    if (UIImage* node = cloneIcon(icon.icon, "gimmick_node"))
                        m_symbols.push_back(std::make_unique<FMMapSymbolGimmick>(this, node, gimmick));
        }
    }
}

void FMMiniMap::clearSymbols() {
    // The scene deletes the nodes first, while the symbols still hold the pointers to them.
    for (const std::unique_ptr<FMMapSymbol>& symbol : m_symbols)
        if (symbol->getNode() != nullptr)
            m_scene->deleteNode(symbol->getNode());
    m_symbols.clear();
}

void FMMiniMap::removeSymbolOf(const void* target) {
    // Targets are matched by address alone. Only the first match is removed, and an unknown target
    // changes nothing.
    for (auto it = m_symbols.begin(); it != m_symbols.end(); ++it)
        if ((*it)->getTarget() == target) {
            if ((*it)->getNode() != nullptr)
                m_scene->deleteNode((*it)->getNode());
            m_symbols.erase(it);
            // The erase has made the iterator invalid, so the loop must not go on.
            return;
        }
}

void FMMiniMap::update(float dt) {
    // A hidden map does no layout, so its symbols keep their old places until it is shown again.
    if (m_visible == 0)
        return;
    layout(dt);
    m_scene->update(dt);
}

void FMMiniMap::draw() {
    if (m_visible != 0)
        m_scene->render(0, 1);
}

void FMMiniMap::setMistVisible(bool visible) { miniMapSetVisible(m_mist, visible); }

void FMMiniMap::layout(float dt) {
    for (const std::unique_ptr<FMMapSymbol>& symbol : m_symbols) {
        symbol->update(dt);
        // Channel 3 is the alpha. It is taken after the symbol's update, so the fade fits this
        // frame's position.
        if (UIImage* node = symbol->getNode())
            node->setColourChannel(3, uint8_t(alphaAt(node->getPosition().getX(), node->getPosition().getY())));
    }
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    if (player != nullptr) {
        const Vector3 q = toMiniMap(player->getPosition());
        // The rectangle is left, top, right, bottom around the player. With a window of 200 by 100
        // and the player at (300, 400) it is (200, 350, 400, 450).
        if (m_terrain != nullptr)
            m_terrain->setSourceRect(Vector4(q.getX() - m_backgroundWidth * 0.5f, q.getY() - m_backgroundHeight * 0.5f,
                                             q.getX() + m_backgroundWidth * 0.5f, q.getY() + m_backgroundHeight * 0.5f));
        // A negative x or z in the target means there is nothing to point at, and the marker is
        // hidden.
        if (m_pointTarget.getX() >= 0.0f && m_pointTarget.getZ() >= 0.0f) {
            if (m_pointRock != nullptr) {
                m_pointRock->setVisible(true);
                m_pointRock->centreImage();
                m_pointRock->setPosition(pointWithinReach(q, toMiniMap(m_pointTarget)));
            }
            if (m_pointRockIcon != nullptr)
                m_pointRockIcon->setImageIndex(0, false);
        } else {
            miniMapSetVisible(m_pointRock, false);
        }
    }
    const FMFieldCamera* camera = FMGlobal::getFieldCamera();
    if (CameraCFieldMap* controller = camera != nullptr ? camera->getFieldMapController() : nullptr) {
        const float yaw = controller->getYaw();
        // The frame, the stencil and the point rock turn together by the camera's yaw. Without a
        // camera controller they keep their last rotation.
        for (UIImage* node : {m_frame, m_stencil, m_pointRock})
            if (node != nullptr)
                node->setRotationZ(yaw);
    }
}
