// Line and quad nodes.
#include "ui/nodes/UIPrimNodes.h"

#include "ambrix/layout/AXPrimShapes2D.h"
#include "ui/nodes/UIRenderer.h"

// Draws line and quad nodes through a primitive each node owns, giving it the node's world matrix
// and then drawing it with the renderer's context only while the effective alpha is not zero.
UILines::UILines(UINodeScene* owner) : UINode(owner), m_primitive(std::make_unique<ambrix::AXPrimLines2D>()) {}
UILines::~UILines() = default;

void UILines::draw(UIRendererBase& renderer) {
    if (!m_primitive)
        return;
    m_primitive->setMatrix(getWorldMatrix());
    if (getEffectiveColor().a == 0)
        return;
    ++m_drawCount;
    m_primitive->draw(renderer.getContext());
}

UIQuads::UIQuads(UINodeScene* owner) : UINode(owner), m_primitive(std::make_unique<ambrix::AXPrimQuads2D>()) {}
UIQuads::~UIQuads() = default;

void UIQuads::draw(UIRendererBase& renderer) {
    if (!m_primitive)
        return;
    const ColorRGBA8 colour = getEffectiveColor();
    // Colour and matrix reach the primitive even at zero alpha; only the count and the draw are
    // skipped.
    m_primitive->setColor(colour.toWord());
    m_primitive->setMatrix(getWorldMatrix());
    if (colour.a == 0)
        return;
    ++m_drawCount;
    m_primitive->draw(renderer.getContext());
}
