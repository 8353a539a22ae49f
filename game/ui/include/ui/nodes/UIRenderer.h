// The drawing side of a scene's render walk. UIRendererTraverser hands each shown node of the
// scene to a renderer:
// - UIRendererBase draws a node unless its effective alpha is 0 or its scale is about 0; with a
//   forced blend word (not 0) the node draws with it in place of its own blend. The mask drawing
//   uses such temporary renderers.
// - UINormalRenderer draws in walk order and carries the alpha-mask and stencil-mask subtrees
//   that nodes ask for with "alpha_mask" and "stencil_mask": a mask begins at the enter of the
//   node whose mode asks for it and ends at its leave; the alpha-mask node stays remembered for
//   the masked nodes that follow it.
// - UIDepthSortRenderer only collects nodes; flush draws them from the farthest z to the nearest,
//   equal depths in walk order.
#pragma once

#include <cstdint>
#include <vector>

namespace vxgl {
class CDX11SynergisticGraphicsContext;
}

class UINode;

// Packed blend words of the graphics context the mask drawing uses (4-bit fields from the low
// end: colour op, alpha op, colour source, alpha source, colour destination, alpha destination).
inline constexpr uint32_t kUIBlendMaskCreate = 0x111144;    // maximum of source and destination
inline constexpr uint32_t kUIBlendMaskRedraw = 0x1100;      // source replaces destination
inline constexpr uint32_t kUIBlendMaskMultiply = 0x440000;  // destination x source alpha
inline constexpr uint32_t kUIBlendMaskedAdd = 0x118800;     // source x destination alpha, added
inline constexpr uint32_t kUIBlendMaskedSub = 0x118822;     // the same, subtracted
inline constexpr uint32_t kUIBlendMaskedAve = 0x998800;     // src x dst alpha + dst x (1 - dst alpha)

class UIRendererBase {
public:
    // Components of scale x animation scale strictly inside this distance of 0 count as 0.
    static constexpr float kZeroScale = 625.0f / 524288.0f;

    explicit UIRendererBase(vxgl::CDX11SynergisticGraphicsContext* context, uint32_t forcedBlend = 0)
        : m_context(context), m_forcedBlend(forcedBlend) {}
    virtual ~UIRendererBase() = default;

    virtual void enter(UINode* node);
    virtual void leave(UINode* node) {}

    vxgl::CDX11SynergisticGraphicsContext* getContext() const { return m_context; }
    void setForcedBlend(uint32_t word) { m_forcedBlend = word; }
    uint32_t getForcedBlend() const { return m_forcedBlend; }

protected:
    // The notice of the screen pointer after a node was drawn.
    static void notifyDrawn(UINode* node);

private:
    vxgl::CDX11SynergisticGraphicsContext* m_context;
    uint32_t m_forcedBlend;
};

class UINormalRenderer final : public UIRendererBase {
public:
    explicit UINormalRenderer(vxgl::CDX11SynergisticGraphicsContext* context) : UIRendererBase(context) {}
    void enter(UINode* node) override;
    void leave(UINode* node) override;

    UINode* getAlphaMaskNode() const { return m_alphaMaskNode; }
    bool isCreatingMask() const { return m_creating; }

private:
    void setColorWrites(bool color, bool alpha);
    void drawWith(UINode* node, uint32_t forcedBlend);

    UINode* m_alphaMaskNode = nullptr;
    bool m_creating = false;
    UINode* m_maskedNode = nullptr;
    UINode* m_stencilCreateNode = nullptr;
    UINode* m_stencilMaskedNode = nullptr;
};

class UIDepthSortRenderer final : public UIRendererBase {
public:
    static constexpr size_t kReserved = 64;
    static constexpr size_t kGrowth = 32;

    explicit UIDepthSortRenderer(vxgl::CDX11SynergisticGraphicsContext* context);
    // Collects every node but plain ones (kind 0); draws nothing.
    void enter(UINode* node) override;
    // Draws the collected nodes sorted by the z of their world matrices, largest first.
    void flush();
    size_t getCollectedCount() const { return m_next; }

private:
    struct Entry {
        UINode* node;
        int32_t visit;
    };
    uint32_t m_next = 0;
    std::vector<Entry> m_entries;
};
