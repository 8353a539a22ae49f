// Scene node links and transforms.
#include "ambrix/model/AXNode.h"

#include <new>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"

namespace ambrix {

// Keeps a scene tree as a parent link plus a singly linked list of siblings, with a local and a
// world matrix per node. The insertion methods detach a node from its old parent before linking it
// in, so it stands in one child list at a time. Changing links does not refresh any world matrix;
// updateWorldMatrix recomputes them on request, from the root of the parent chain down to the
// node.
AXNode::AXNode() : m_local(Matrix4::identity()), m_world(Matrix4::identity()) {}

AXNode::~AXNode() = default;

int32_t AXNode::addChildFront(AXNode* node) {
    // Detaching comes first: were node already the first child here, the next line would link it
    // to itself.
    node->detach();
    node->m_nextSibling = m_firstChild;
    m_firstChild = node;
    node->m_parent = this;
    return 0;
}

int32_t AXNode::addChild(AXNode* node) {
    AXNode* last = lastChild();
    if (last == nullptr || last == node)
        return last == node ? 0 : addChildFront(node);
    return insertAfter(last, node);
}

int32_t AXNode::insertAfter(AXNode* sibling, AXNode* node) {
    if (sibling == nullptr || sibling->m_parent != this)
        return kNotAChild;
    if (sibling == node)
        return 0;
    // When node directly follows sibling, detaching changes sibling's next link, so that link is
    // read only afterwards.
    node->detach();
    node->m_nextSibling = sibling->m_nextSibling;
    sibling->m_nextSibling = node;
    node->m_parent = this;
    return 0;
}

bool AXNode::removeChild(AXNode* node) {
    // link points at the pointer that leads to the current child, so unlinking the first child
    // needs no case of its own.
    for (AXNode** link = &m_firstChild; *link != nullptr; link = &(*link)->m_nextSibling) {
        if (*link == node) {
            *link = node->m_nextSibling;
            node->m_parent = nullptr;
            node->m_nextSibling = nullptr;
            return true;
        }
    }
    return false;
}

void AXNode::detach() {
    if (m_parent != nullptr)
        m_parent->removeChild(this);
}

AXNode* AXNode::lastChild() const {
    AXNode* child = m_firstChild;
    while (child != nullptr && child->m_nextSibling != nullptr)
        child = child->m_nextSibling;
    return child;
}

void AXNode::updateWorldMatrix() {
    if (m_parent == nullptr) {
        m_world = m_local;
        return;
    }
    m_parent->updateWorldMatrix();
    Matrix4::multiply(&m_world, m_parent->m_world, m_local);
}

AXNode* AXNode::clone(const AXNode& description) {
    AXNode* node = createObject<AXNode>(getHeapByKind(HEAP_KIND_USER), vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT});
    if (node == nullptr)
        return nullptr;
    node->m_parent = description.m_parent;
    node->m_firstChild = description.m_firstChild;
    node->m_nextSibling = description.m_nextSibling;
    node->m_local = description.m_local;
    node->m_name = description.m_name;
    return node;
}

} // namespace ambrix
