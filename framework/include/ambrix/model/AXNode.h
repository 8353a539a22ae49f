// Scene nodes: a tree of named local transforms whose world matrices follow their parents, and the
// effect node that follows a model object.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/math/Matrix4.h"

namespace ambrix {

class AXNode {
public:
    // Answer of insertAfter when the sibling is not this node's child.
    static constexpr int32_t kNotAChild = 5;

    AXNode();
    virtual ~AXNode();
    AXNode(const AXNode&) = delete;
    AXNode& operator=(const AXNode&) = delete;

    // Detaches node from its parent and makes it the first child; answers 0.
    int32_t addChildFront(AXNode* node);
    // Appends node after the last child; answers 0.
    int32_t addChild(AXNode* node);
    // Links node after sibling; 5 when sibling is not a child of this node (nothing moves then).
    int32_t insertAfter(AXNode* sibling, AXNode* node);
    // Unlinks node from the children; true when it was one.
    bool removeChild(AXNode* node);
    // Leaves the parent, when there is one.
    void detach();
    AXNode* lastChild() const;
    // World = parent's world x local, the parent brought up to date first; a root copies local.
    void updateWorldMatrix();
    // A new node (User heap) with the description's links, local matrix and name.
    static AXNode* clone(const AXNode& description);

    AXNode* getParent() const { return m_parent; }
    AXNode* getFirstChild() const { return m_firstChild; }
    AXNode* getNextSibling() const { return m_nextSibling; }
    Matrix4& localMatrix() { return m_local; }
    const Matrix4& worldMatrix() const { return m_world; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

private:
    AXNode* m_parent = nullptr;
    AXNode* m_firstChild = nullptr;
    AXNode* m_nextSibling = nullptr;
    Matrix4 m_local;
    Matrix4 m_world;
    std::string m_name;
};

class AXEffectNode : public AXNode {
public:
    void* modelObject = nullptr;
    void* modelPointer = nullptr;
    uint32_t attachment = 0;
};

} // namespace ambrix
