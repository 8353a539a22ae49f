// Sprite nodes.
#include "ui/nodes/UISprite.h"

#include "ambrix/layout/AXPrimShapes2D.h"
#include "ui/nodes/UIRenderer.h"

// Draws a node as a sprite primitive it owns, refreshing colour and world matrix on each draw and
// leaving out the render call at zero alpha.
UISprite::UISprite(UINodeScene* owner) : UINode(owner), m_sprite(std::make_unique<ambrix::AXPrimSprite2D>()) {}

UISprite::~UISprite() = default;

void UISprite::draw(UIRendererBase& renderer) {
    if (m_sprite == nullptr)
        return;
    const ColorRGBA8& color = getEffectiveColor();
    m_sprite->setColor(color.toWord());
    m_sprite->setMatrix(getWorldMatrix());
    if (color.a != 0)
        m_sprite->draw(renderer.getContext());
}
