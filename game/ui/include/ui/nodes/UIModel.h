// 3D characters in a UI scene. A "model" node (UIModel) shows the game character named by its
// "chara_tag" through a render manager of its own, placed by the node's world matrix, tinted by
// the node's colour and drawn over a cleared depth buffer. A "model_node" child (UIModelNode)
// follows one node (bone) of that character, so UI parts can hang on a hand or a head.
//
// The characters themselves belong to the character system, a layer above the UI toolkit: it
// registers the maker (setUIModelCharacterMaker) through which a model node gets its character.
// Without a maker, or for a tag that names no character, a model node shows nothing and its
// model nodes act as plain nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/nodes/UINode.h"

namespace ambrix {
class RenderManager;
}

class Quaternion;

// What a UI model asks of the character it shows.
class UIModelCharacter {
public:
    virtual ~UIModelCharacter() = default;
    // The model node of that name; -1 when the model has none.
    virtual int32_t findNodeIndex(const char* name) const = 0;
    // Refreshes the node matrices without advancing the motion, then gives node index's matrix;
    // false when there is no such node.
    virtual bool getNodeMatrix(int32_t index, Matrix4* out) = 0;
    virtual void setRootTransform(const Vector3& position, const Quaternion& rotation, const Vector3& scale) = 0;
    // Channels 0..1.
    virtual void setColor(const Vector4& colour) = 0;
    // Motions (the model binding of animation controllers): the current motion number, starting
    // another, the current motion's length and placing its time.
    virtual int32_t getMotionNo() const = 0;
    virtual void changeMotion(int32_t motion) = 0;
    virtual float getMotionLength() const = 0;
    virtual void setMotionTime(float time) = 0;
};

// Makes the character of a character id in the model's render manager (and adds it to draw
// list 0 there); null when it cannot.
using UIModelCharacterMaker = std::unique_ptr<UIModelCharacter> (*)(int32_t charaId, ambrix::RenderManager& manager);
// Null removes the maker.
void setUIModelCharacterMaker(UIModelCharacterMaker maker);
// The maker installed; null without one.
UIModelCharacterMaker getUIModelCharacterMaker();

class UIModel final : public UINode {
public:
    // Axes of a root scale below this are drawn at this scale.
    static constexpr float kSmallestScale = 0.05f;
    static constexpr int32_t kRenderCapacity = 1024;
    // Fog record 0 of the model's render manager (kind, start, end; the colour is white).
    static constexpr int32_t kFogKind = 0;
    static constexpr float kFogStart = 0.0f;
    static constexpr float kFogEnd = 1.0f;

    explicit UIModel(UINodeScene* owner);
    ~UIModel() override;

    int32_t getKind() const override { return UI_NODE_KIND_MODEL; }
    UIModel* asModel() override { return this; }
    // The frame time of the render manager stays 0: the character does not advance by itself.
    void update(float dt) override;
    void draw(UIRendererBase& renderer) override;
    // Makes the character first, so that model nodes below can find its bones.
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) override;

    // The model node of that name; -1 without a character or such a node.
    int32_t findNodeIndex(const char* name) const;
    UIModelCharacter* getCharacter() const { return m_character.get(); }
    ambrix::RenderManager* getRenderManager() const { return m_renderManager.get(); }
    int32_t getCharaId() const { return m_charaId; }
    uint32_t getDrawCount() const { return m_drawCount; }

private:
    std::unique_ptr<ambrix::RenderManager> m_renderManager;
    std::unique_ptr<UIModelCharacter> m_character;
    int32_t m_charaId = -1;
    uint32_t m_drawCount = 0;
};

class UIModelNode final : public UINode {
public:
    explicit UIModelNode(UINodeScene* owner) : UINode(owner) {}

    int32_t getKind() const override { return UI_NODE_KIND_MODEL_NODE; }
    UIModelNode* asModelNode() override { return this; }
    void copyFrom(const UINode& source) override;
    void cloneFrom(const UINode& source) override;
    // The bone's matrix, then the node's own local matrix.
    void updateLocalMatrix() override;
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) override;

    // Looks the node name up in the parent model's character; nothing when the parent is no model.
    void resolveNode();
    const std::string& getNodeName() const { return m_nodeName; }
    void setNodeName(const std::string& name) { m_nodeName = name; }
    int32_t getNodeIndex() const { return m_nodeIndex; }

private:
    std::string m_nodeName;
    int32_t m_nodeIndex = -1;
};
