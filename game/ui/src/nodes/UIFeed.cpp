// Feed nodes.
#include "ui/nodes/UIFeed.h"

#include "ambrix/layout/AXPrimShapes2D.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ResourceLoader.h"
#include "ambrix/resource/TypedLoaders.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIRenderer.h"

namespace {

// The typed texture load of the feed sprite: the lookup channel, the default scope.
constexpr int32_t kFeedLoadChannel = 2;
constexpr int32_t kFeedLoadScope = -1;

} // namespace

UIFeed::UIFeed(UINodeScene* owner) : UINode(owner) {
    if (owner == nullptr || !owner->getDataBase()->testUserFlags(kSceneMakesFeeds))
        return;
    m_sprite = std::make_unique<ambrix::AXPrimSprite2D>();
    ambrix::AXResourceHandle* handle = ambrix::findResource(kTexturePath);
    if (handle == nullptr)
        handle = ambrix::loadTexture(kTexturePath, kFeedLoadChannel, kFeedLoadScope);
    if (handle != nullptr) {
        handle->waitUntilSettled();
        m_texture = UITextureRef(handle, 0);
        handle->release();
    }
    const float w = float(m_texture.getWidth());
    const float h = float(m_texture.getHeight());
    m_sprite->setTextureRecord(m_texture.getTexture());
    m_sprite->setUVRect(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    m_sprite->setRect(Vector3(-w * 0.5f, -h * 0.5f, 0.0f), Vector2(w, h));
}

UIFeed::~UIFeed() = default;

void UIFeed::draw(UIRendererBase& renderer) {
    UIDataBase* scene = getScene();
    if (!m_sprite || scene == nullptr || !scene->testUserFlags(kSceneDrawsFeeds))
        return;
    // The colour with the parents' folded in, as every node draws: a menu fading out takes its
    // feeds with it.
    const ColorRGBA8 colour = getEffectiveColor();
    m_sprite->setColor(colour.toWord());
    m_sprite->setMatrix(getWorldMatrix());
    if (colour.a == 0)
        return;
    ++m_drawCount;
    m_sprite->draw(renderer.getContext());
}
