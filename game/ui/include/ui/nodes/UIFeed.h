// A feed node of a UI scene (element "feed"): the system "feed" sprite (the page-on marker of
// balloons) centred on the node. Scenes that want feeds say so with their user flags: bit 1 makes
// the sprite when the node is made, bit 2 draws it.
#pragma once

#include <memory>

#include "ui/nodes/UINode.h"
#include "ui/nodes/UITextureRef.h"

namespace ambrix {
class AXPrimSprite2D;
}

class UIFeed final : public UINode {
public:
    static constexpr const char* kTexturePath = "ui/sys_feed.g1t";
    static constexpr uint32_t kSceneMakesFeeds = 1;
    static constexpr uint32_t kSceneDrawsFeeds = 2;

    explicit UIFeed(UINodeScene* owner);
    ~UIFeed() override;
    int32_t getKind() const override { return UI_NODE_KIND_FEED; }
    UIFeed* asFeed() override { return this; }
    void draw(UIRendererBase& renderer) override;

    ambrix::AXPrimSprite2D* getPrimitive() const { return m_sprite.get(); }
    const UITextureRef& getTextureRef() const { return m_texture; }
    uint32_t getDrawCount() const { return m_drawCount; }

private:
    std::unique_ptr<ambrix::AXPrimSprite2D> m_sprite;
    UITextureRef m_texture;
    uint32_t m_drawCount = 0;
};
