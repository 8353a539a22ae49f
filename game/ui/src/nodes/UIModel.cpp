// Model and model-node nodes.
#include "ui/nodes/UIModel.h"

#include <tinyxml2.h>

#include <cmath>

#include "ambrix/render/RenderManager.h"
#include "data/tags/TagTables.h"
#include "ui/scene/UIDataBase.h"
#include "ui/scene/UIDrawDevice.h"
#include "ui/nodes/UIRenderer.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/math/Quaternion.h"

namespace {

// Shared by every model node. While it is null, loadXml looks up the tag but makes no character.
UIModelCharacterMaker g_maker = nullptr;

constexpr float kClearDepth = 1.0f;

} // namespace

// Has to be set before scenes with a chara_tag are loaded, since the maker is consulted only while
// a node loads.
void setUIModelCharacterMaker(UIModelCharacterMaker maker) { g_maker = maker; }

UIModelCharacterMaker getUIModelCharacterMaker() { return g_maker; }

// Each model node owns a render manager of its own. Its cameraBlock points into the owner's data
// base instead of holding a copy, so camera changes are seen at once and the data base must
// outlive this use. Without an owner the pointer is left as it is.
UIModel::UIModel(UINodeScene* owner) : UINode(owner), m_renderManager(std::make_unique<ambrix::RenderManager>()) {
    m_renderManager->initialize(nullptr, kRenderCapacity);
    // The character is seen through the scene's own camera.
    if (owner != nullptr)
        m_renderManager->cameraBlock = &owner->getDataBase()->getCamera().getBlock();
    m_renderManager->getLightSet().setAmbient(Vector4(1.0f, 1.0f, 1.0f, 1.0f), -1);
    // Fog record 0 of the model's own frame (the one its passes read): the plain kind from 0 to 1
    // in white.
    m_renderManager->setParallelLight(0, ambrix::ScatteringParam(kFogKind, kFogStart, kFogEnd, Vector4(1.0f, 1.0f, 1.0f, 1.0f)));
}

UIModel::~UIModel() {
    // The character leaves the render manager's lists before the manager goes.
    m_character.reset();
    m_renderManager.reset();
}

void UIModel::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    // The character is made before the base call because the base builds the children, and a model
    // node among them asks findNodeIndex for its bone while it loads. In the other order it would
    // get -1.
    if (const char* tag = element.Attribute("chara_tag")) {
        m_charaId = findTagByScan(TagGroup::Chara, tag);
        // An unknown tag gives -1 and no character; a character that already exists is kept.
        if (m_charaId != -1 && g_maker != nullptr && !m_character)
            m_character = g_maker(m_charaId, *m_renderManager);
    }
    UINode::loadXml(scene, element);
}

int32_t UIModel::findNodeIndex(const char* name) const {
    return m_character && name != nullptr ? m_character->findNodeIndex(name) : -1;
}

void UIModel::update(float) { m_renderManager->setFrameTime(0.0f); }

void UIModel::draw(UIRendererBase& renderer) {
    if (!m_character)
        return;
    const Matrix4& world = getWorldMatrix();
    Vector3 scale(1.0f, 1.0f, 1.0f);
    Matrix4 rotation = Matrix4::identity();
    // The matrix rows are the scaled axes: a row (0,2,0) has length 2 and gives scale 2 and the
    // unit axis (0,1,0). The quaternion below needs these unit axes.
    for (int row = 0; row < 3; ++row) {
        const Vector4& axis = world.row(row);
        const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        scale[row] = length < kSmallestScale ? kSmallestScale : length;
        // A row of zero length keeps its identity axis instead of being divided by zero, while its
        // scale is raised to kSmallestScale.
        if (length > 0.0f)
            for (int column = 0; column < 3; ++column)
                rotation.at(row, column) = axis[column] / length;
    }
    Quaternion q;
    Quaternion::fromRotationMatrix(&q, rotation);
    m_character->setRootTransform(world.translation(), q, scale);
    const ColorRGBA8 colour = getEffectiveColor();
    m_character->setColor(Vector4(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f));
    ++m_drawCount;
    vxgl::CDX11SynergisticGraphicsContext* context = renderer.getContext();
    // Clearing depth alone keeps the picture drawn so far, while the depths of earlier nodes no
    // longer hide the character.
    if (context != nullptr)
        context->clear(vxgl::CLEAR_DEPTH, 0, kClearDepth, 0);
    else
        context = getUIDrawDevice();
    if (context != nullptr)
        m_renderManager->render(*context);
    // The model's passes leave their own render states behind, so those of the UI are set again
    // for the nodes drawn next.
    if (UIDataBase* scene = getScene())
        scene->setupRenderStates();
}

// ---- model nodes ----

void UIModelNode::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    UINode::loadXml(scene, element);
    if (const char* name = element.Attribute("node_name"))
        m_nodeName = name;
    // Resolved after the name is final, since it may come from a template or from the attribute.
    resolveNode();
}

void UIModelNode::resolveNode() {
    UINode* parent = getParent();
    // Only the direct parent is asked. If it is not a model the index stays as it was.
    if (UIModel* model = parent != nullptr ? parent->asModel() : nullptr)
        m_nodeIndex = model->findNodeIndex(m_nodeName.c_str());
}

void UIModelNode::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    // The index is left out because it belongs to the character of the source's parent; cloneFrom
    // looks it up again under the new one.
    if (source.getKind() == UI_NODE_KIND_MODEL_NODE && &source != this)
        m_nodeName = static_cast<const UIModelNode&>(source).m_nodeName;
}

void UIModelNode::cloneFrom(const UINode& source) {
    UINode::cloneFrom(source);
    resolveNode();
}

void UIModelNode::updateLocalMatrix() {
    UINode::updateLocalMatrix();
    UINode* parent = getParent();
    UIModel* model = parent != nullptr ? parent->asModel() : nullptr;
    if (model == nullptr || m_nodeIndex < 0 || model->getCharacter() == nullptr)
        return;
    Matrix4 bone;
    // Without a bone matrix the node keeps the plain local matrix that the base has just built.
    if (!model->getCharacter()->getNodeMatrix(m_nodeIndex, &bone))
        return;
    Matrix4 local;
    // The bone comes first in the product, so with row vectors a point goes through the bone, then
    // the node's own transform, then the model's world matrix.
    Matrix4::multiply(&local, bone, getLocalMatrix());
    setLocalMatrix(local);
}
