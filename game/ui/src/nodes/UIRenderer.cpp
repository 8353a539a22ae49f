// The scene renderers: plain drawing, masked drawing and depth-sorted drawing.
#include "ui/nodes/UIRenderer.h"

#include <algorithm>

#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UINode.h"
#include "ui/nodes/UIScreenPointer.h"
#include "ui/nodes/UITraverser.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace {

// Render states of the stencil masks (stencil test switch, write mask, comparison, operations),
// in the graphics context's codes.
constexpr uint32_t kMaskStencilAlways = 7;
constexpr uint32_t kMaskStencilEqual = 2;
constexpr uint32_t kMaskStencilReplace = 2;
constexpr uint32_t kMaskAlphaFunc = 6;
constexpr uint32_t kMaskAlphaReference = 16;

// Multiplies own and animated scale per axis; true only when all three products lie within
// kZeroScale of zero, so a node flattened on one axis still counts as visible.
bool isScaleZero(const UINode& node) {
    const Vector3& s = node.getScale();
    const Vector3& a = node.getAnimScale();
    const float e = UIRendererBase::kZeroScale;
    for (int i = 0; i < 3; ++i) {
        const float v = s[i] * a[i];
        // The negated range test makes a NaN product, which fails both comparisons, count as not
        // zero.
        if (!(v > -e && v < e))
            return false;
    }
    return true;
}

} // namespace

void UIRendererBase::notifyDrawn(UINode* node) { UIScreenPointer::notifyFeed(node->asFeed()); }

// A transparent or zero-scaled node is neither drawn nor reported to the screen pointer, but
// UIRendererTraverser still walks its children.
void UIRendererBase::enter(UINode* node) {
    if (node->getEffectiveColor().a == 0 || isScaleZero(*node))
        return;
    node->draw(*this);
    notifyDrawn(node);
}

void UINormalRenderer::setColorWrites(bool color, bool alpha) {
    if (vxgl::CDX11SynergisticGraphicsContext* context = getContext())
        context->setColorWriteMask(0, color, color, color, alpha);
}

// Draws through a short-lived base renderer that carries forcedBlend, so this renderer's own state
// stays as it was. Calling draw directly also bypasses the alpha and scale tests of
// UIRendererBase::enter.
void UINormalRenderer::drawWith(UINode* node, uint32_t forcedBlend) {
    UIRendererBase temporary(getContext(), forcedBlend);
    node->draw(temporary);
}

// Sets up stencil masking first, then takes one of three paths: writing the alpha mask, drawing
// under it, or plain drawing. The mask members stay set until leave() sees the same node, so a
// mask covers the node's whole subtree.
void UINormalRenderer::enter(UINode* node) {
    vxgl::CDX11SynergisticGraphicsContext* context = getContext();
    UIDataBase* scene = node->getScene();
    if (context != nullptr && node->getStencilMask() == UI_MASK_CREATE) {
        context->setRenderState25(true);
        // Starts from stencil 0; the mask's pixels are then replaced with the reference value 1.
        context->clear(vxgl::CLEAR_STENCIL, 0, 0.0f, 0);
        context->setRenderState28(0xFFFFFFFFu);
        context->setRenderState26(kMaskStencilAlways, 1, 0xFFFFFFFFu);
        context->setRenderState27(0, 0, kMaskStencilReplace);
        context->setAlphaTestFunc(kMaskAlphaFunc, kMaskAlphaReference);
        m_stencilCreateNode = node;
        // With colour and alpha writes off, the mask shape goes to the stencil without showing on
        // screen.
        setColorWrites(false, false);
    } else if (context != nullptr && node->getStencilMask() == UI_MASK_MASKED) {
        context->setRenderState25(true);
        context->setRenderState28(0xFFFFFFFFu);
        // Drawing passes only where the stencil equals the 1 written by the creating node.
        context->setRenderState26(kMaskStencilEqual, 1, 0xFFFFFFFFu);
        context->setRenderState27(0, 0, 0);
        m_stencilMaskedNode = node;
    }
    if (node->getAlphaMask() == UI_MASK_CREATE) {
        m_alphaMaskNode = node;
        m_creating = true;
        if (scene != nullptr)
            scene->clearAlpha();
    }
    if (m_creating) {
        // The mask goes into the alpha channel alone. Afterwards alpha writes stay off, so that
        // later colour drawing does not overwrite the finished mask.
        setColorWrites(false, true);
        drawWith(node, kUIBlendMaskCreate);
        setColorWrites(true, false);
        return;
    }
    if (node->getAlphaMask() == UI_MASK_MASKED)
        m_maskedNode = node;
    // Tests the remembered node rather than this node's own setting, so descendants of a masked
    // node are masked too.
    if (m_maskedNode != nullptr) {
        if (m_alphaMaskNode != nullptr && node->testFlags(UINode::kFlagAlphaMaskedProperly) && scene != nullptr) {
            // The multiply pass below alters the stored alpha, so a node with this flag gets the
            // mask rebuilt first. The walk uses a plain base renderer, which keeps m_creating and
            // the other mask members out of it.
            scene->clearAlpha();
            setColorWrites(false, true);
            UIRendererBase redraw(context, kUIBlendMaskRedraw);
            UIRendererTraverser walk(&redraw, scene);
            m_alphaMaskNode->traverse(walk);
        }
        setColorWrites(false, true);
        // Two draws: the first multiplies the node into the alpha mask, the second adds its colour
        // using the result. Blend kinds other than add and sub take the average variant.
        drawWith(node, kUIBlendMaskMultiply);
        setColorWrites(true, true);
        const int32_t blend = node->getBlendKind();
        drawWith(node, blend == UI_BLEND_ADD   ? kUIBlendMaskedAdd
                       : blend == UI_BLEND_SUB ? kUIBlendMaskedSub
                                               : kUIBlendMaskedAve);
        notifyDrawn(node);
        return;
    }
    node->draw(*this);
    notifyDrawn(node);
}

void UINormalRenderer::leave(UINode* node) {
    // Only the creating phase ends here; m_alphaMaskNode is kept because a later masked node may
    // need to redraw that subtree.
    if (node == m_alphaMaskNode)
        m_creating = false;
    if (node == m_maskedNode)
        m_maskedNode = nullptr;
    if (node == m_stencilCreateNode) {
        m_stencilCreateNode = nullptr;
        if (node->getScene() != nullptr)
            node->getScene()->endStencilMask();
    }
    if (node == m_stencilMaskedNode) {
        m_stencilMaskedNode = nullptr;
        if (node->getScene() != nullptr)
            node->getScene()->endStencilMask();
    }
}

UIDepthSortRenderer::UIDepthSortRenderer(vxgl::CDX11SynergisticGraphicsContext* context) : UIRendererBase(context) {
    m_entries.resize(kReserved);
}

// Only collects: nothing is drawn until flush(). Plain nodes are left out, and the visit number
// records the walk order for ties.
void UIDepthSortRenderer::enter(UINode* node) {
    if (node->getKind() == UI_NODE_KIND_NODE)
        return;
    if (m_next >= m_entries.size())
        m_entries.resize(m_entries.size() + kGrowth);
    m_entries[m_next] = Entry{node, int32_t(m_next)};
    ++m_next;
}

void UIDepthSortRenderer::flush() {
    // Cuts off the spare slots, which hold no node from this walk and would otherwise reach the
    // comparison below.
    m_entries.resize(m_next);
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        const float za = a.node->getWorldMatrix().at(3, 2);
        const float zb = b.node->getWorldMatrix().at(3, 2);
        // Larger z is drawn first. std::sort is not stable, so equal depths fall back to the visit
        // number: z values 5, 2, 5 are drawn as visits 0, 2, 1.
        if (za != zb)
            return za > zb;
        return a.visit < b.visit;
    });
    for (const Entry& entry : m_entries) {
        entry.node->draw(*this);
        notifyDrawn(entry.node);
    }
}
