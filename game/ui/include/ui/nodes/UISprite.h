// A UI scene node (element "sprite") that draws one white 2D sprite primitive tinted with the
// node's effective colour at its world matrix. Whoever places the sprite sets its rectangle, UVs
// and texture through getPrimitive.
#pragma once

#include <memory>

#include "ui/nodes/UINode.h"

namespace ambrix {
class AXPrimSprite2D;
}

class UISprite final : public UINode {
public:
    explicit UISprite(UINodeScene* owner);
    ~UISprite() override;

    int32_t getKind() const override { return UI_NODE_KIND_SPRITE; }
    UISprite* asSprite() override { return this; }
    // Colour and matrix go to the primitive; it is drawn unless the colour is fully transparent.
    void draw(UIRendererBase& renderer) override;

    ambrix::AXPrimSprite2D* getPrimitive() const { return m_sprite.get(); }

private:
    std::unique_ptr<ambrix::AXPrimSprite2D> m_sprite;
};
