// The free-form 2D nodes of a UI scene: "lines" (UILines) and "quads" (UIQuads). Each owns one
// framework primitive, empty when made, and draws it in the node's place with the node's world
// matrix. Scene files give them only the common node attributes, so as loaded they draw nothing;
// code fills their primitives through getPrimitive. A clone gets a new, empty primitive.
#pragma once

#include <memory>

#include "ui/nodes/UINode.h"

namespace ambrix {
class AXPrimLines2D;
class AXPrimQuads2D;
} // namespace ambrix

class UILines final : public UINode {
public:
    explicit UILines(UINodeScene* owner);
    ~UILines() override;
    int32_t getKind() const override { return UI_NODE_KIND_LINES; }
    UILines* asLines() override { return this; }
    // The lines keep their own colours; the node's alpha only decides whether they draw.
    void draw(UIRendererBase& renderer) override;
    ambrix::AXPrimLines2D* getPrimitive() const { return m_primitive.get(); }
    uint32_t getDrawCount() const { return m_drawCount; }

private:
    std::unique_ptr<ambrix::AXPrimLines2D> m_primitive;
    uint32_t m_drawCount = 0;
};

class UIQuads final : public UINode {
public:
    explicit UIQuads(UINodeScene* owner);
    ~UIQuads() override;
    int32_t getKind() const override { return UI_NODE_KIND_QUADS; }
    UIQuads* asQuads() override { return this; }
    // Every vertex takes the node's effective colour.
    void draw(UIRendererBase& renderer) override;
    ambrix::AXPrimQuads2D* getPrimitive() const { return m_primitive.get(); }
    uint32_t getDrawCount() const { return m_drawCount; }

private:
    std::unique_ptr<ambrix::AXPrimQuads2D> m_primitive;
    uint32_t m_drawCount = 0;
};
