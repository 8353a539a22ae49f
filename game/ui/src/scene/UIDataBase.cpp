// UI scenes: the node factory, file loading, commands, clones, the camera and the per-frame walks.
#include "ui/scene/UIDataBase.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "ambrix/layout/AXPrimShapes2D.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/scene/UICommonStyleMgr.h"
#include "ui/scene/UIDataBaseMgr.h"
#include "ui/scene/UIDrawDevice.h"
#include "ui/nodes/UIFan.h"
#include "ui/nodes/UIFeed.h"
#include "ui/scene/UIFile.h"
#include "ui/nodes/UIImage.h"
#include "ui/widgets/UIMenu.h"
#include "ui/nodes/UIModel.h"
#include "ui/nodes/UINode.h"
#include "ui/nodes/UIPrimNodes.h"
#include "ui/nodes/UIRenderer.h"
#include "ui/widgets/UIScrollBar.h"
#include "ui/nodes/UISprite.h"
#include "ui/widgets/UISelector.h"
#include "ui/text/UIText.h"
#include "ui/text/UITextSlider.h"
#include "ui/nodes/UITraverser.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace {

// Graphics-context codes of the scene's render states.
constexpr uint32_t kFillSolid = 3;
constexpr uint32_t kCullOff = 1;
constexpr uint32_t kAlphaGreaterEqual = 4;
constexpr uint32_t kAlphaReference = 1;
// endStencilMask() puts this in place of kAlphaGreaterEqual; setupRenderStates() sets the usual
// function again.
constexpr uint32_t kStencilMaskEndAlphaFunc = 6;
constexpr uint32_t kDepthLessEqual = 3;
constexpr uint32_t kStencilAlways = 7;

// Files and the camera settings use degrees while nodes and the camera take radians, so
// runCommand() converts in both directions.
constexpr float kSceneDegToRad = 0.017453292f;
constexpr float kSceneRadToDeg = 57.29578f;

// Pops the file of a nested read when the read ends.
struct LoadScope {
    std::vector<std::string>& stack;
    // The path is copied into the stack, so the caller's string need not outlive the scope.
    explicit LoadScope(std::vector<std::string>& files, const char* path) : stack(files) { stack.emplace_back(path); }
    // Scopes nest, so the last entry is the one this scope pushed. Popping in the destructor also
    // covers early returns.
    ~LoadScope() { stack.pop_back(); }
};

} // namespace

// A scene made while no manager exists works, but is not registered.
UIDataBase::UIDataBase() : m_fullScreenSprite(std::make_unique<ambrix::AXPrimSprite2D>()) {
    if (UIDataBaseMgr* manager = UIDataBaseMgr::getInstance())
        manager->registerScene(this);
}

UIDataBase::~UIDataBase() {
    // Out of the registry first, so the per-frame walk never meets a scene being torn down.
    if (UIDataBaseMgr* manager = UIDataBaseMgr::getInstance())
        manager->unregisterScene(this);
    // Called here, while the members are still alive, so nodes are destroyed before the rest of
    // the scene they were created with.
    release();
    // The shader state manager keeps a pointer to the table it was given last.
    if (vxgl::CShaderStateManager* states = vxgl::CShaderStateManager::getInstance())
        if (states->getStateTable() == &m_renderParams)
            states->setStateTable(nullptr);
}

// Takes the pointer by reference to null the caller's variable; other copies of the pointer are
// not changed.
void UIDataBase::safeDelete(UIDataBase*& scene) {
    if (scene == nullptr)
        return;
    delete scene;
    scene = nullptr;
}

// Common path of the typed factories below. The scene owns the node from registration on, but the
// node has no parent until someone attaches it. Returns null when memory runs out, so callers have
// to check.
template <class T>
T* UIDataBase::makeNode() {
    auto* node = new (std::nothrow) T(this);
    if (node != nullptr)
        registerNode(node);
    return node;
}

// Ownership passes to m_nodes here; the caller's raw pointer must not be deleted.
void UIDataBase::registerNode(UINode* node) {
    SpinLockGuard guard(&m_nodeLock);
    m_nodes.emplace_back(node);
}

// Counts every node the scene owns, including those not attached to the tree.
size_t UIDataBase::getNodeCount() const {
    SpinLockGuard guard(&m_nodeLock);
    return m_nodes.size();
}

void UIDataBase::deleteAllNodes() {
    SpinLockGuard guard(&m_nodeLock);
    // The root points into m_nodes, so it is cleared before its owner goes. The node destructors
    // run with m_nodeLock held.
    m_root = nullptr;
    m_nodes.clear();
}

void UIDataBase::release() {
    std::lock_guard<std::recursive_mutex> building(m_buildLock);
    // Nodes go before the animation and style tables, because the find methods hand out pointers
    // to styles that live in those tables.
    deleteAllNodes();
    m_animations.clear();
    m_styles.clear();
}

void UIDataBase::setupCamera(float nearPlane, float farPlane, float fovDegrees, bool orthographic) {
    const float fov = fovDegrees * kSceneDegToRad;
    // Places the eye so that the screen height exactly fills the field of view at z = 0, which
    // makes one unit there one screen unit. At 90 degrees the tangent is 1 and the eye sits half a
    // screen height back. The angle must be above 0, or this divides by zero.
    const float distance = (kScreenHeight * 0.5f) / std::tan(fov * 0.5f);
    const Vector4 eye(kScreenWidth * 0.5f, kScreenHeight * 0.5f, -distance, 1.0f);
    m_camera.setProjectionMode(orthographic);
    // The up vector points along -Y, so y grows down the screen.
    m_camera.setLookAt(eye, Vector3(kScreenWidth * 0.5f, kScreenHeight * 0.5f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 0.0f,
                       fov, nearPlane, farPlane, kScreenWidth / kScreenHeight, 0.0f);
    m_camera.updateMatrices(true, true);
}

// Brings the scene back to an empty state with default camera and render parameters. load() passes
// false because buildFromElement() makes the root itself.
void UIDataBase::reset(bool makeRoot) {
    std::lock_guard<std::recursive_mutex> building(m_buildLock);
    m_root = nullptr;
    release();
    m_renderParams = vxgl::S_SHADER_STATE_TABLE{};
    m_renderParams.ambient = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    // The assignment above wiped the table, so the camera pointer has to be set again each time.
    m_renderParams.camera = &m_camera;
    // An empty scene is orthographic; a loaded file is perspective unless it sets ortho.
    setupCamera(kDefaultNear, kDefaultFar, kDefaultFovDegrees, true);
    if (makeRoot)
        if (UINode* root = newNode()) {
            root->setName("root");
            m_root = root;
        }
    m_fullScreenSprite->setTexture(nullptr);
    m_fullScreenSprite->setRect(Vector3(0.0f, 0.0f, 0.0f), Vector2(kScreenWidth, kScreenHeight));
}

// The old content is gone before the new file is opened, so a null path or a failed open returns
// false and leaves a scene without a root. The lock is recursive because reset() and release()
// take it again.
bool UIDataBase::load(const char* path) {
    std::lock_guard<std::recursive_mutex> building(m_buildLock);
    m_animations.clear();
    m_styles.clear();
    reset(false);
    if (path == nullptr)
        return false;
    // Stored before the file is opened, so reload() can try again after a failure. A null path
    // leaves the previous one in place.
    m_path = path;
    // The common animations go in before the scene's own file is read, so they are there when its
    // nodes are built.
    m_animations.load(kCommonAnimPath);
    ambrix::AXXMLDocument document;
    const tinyxml2::XMLElement* element = openUiFile(document, path);
    if (element == nullptr)
        return false;
    // Marks the file as being read, so a nested loadInto() of the same path is refused.
    LoadScope scope(m_loading, path);
    return buildFromElement(*element);
}

bool UIDataBase::buildFromElement(const tinyxml2::XMLElement& element) {
    float fov = uiReadFloat(element, "camera_fov", kDefaultFovDegrees);
    // Written as a negated test so that NaN is caught too. It keeps the tangent in setupCamera()
    // above zero.
    if (!(fov > kSmallestFovDegrees))
        fov = kSmallestFovDegrees;
    setupCamera(uiReadFloat(element, "proj_to_near", kDefaultNear), uiReadFloat(element, "proj_to_far", kDefaultFar),
                fov, uiReadBool(element, "ortho", false));
    UINode* root = newNode();
    if (root == nullptr)
        return false;
    root->setName("root");
    // Set before the children are read, so a search from the root already works while they are
    // being built.
    m_root = root;
    root->loadXml(*this, element);
    return true;
}

bool UIDataBase::reload() {
    // load() assigns m_path, so it gets a pointer into a separate copy rather than into the string
    // it changes.
    const std::string path = m_path;
    return load(path.c_str());
}

// Reads another file's content into an existing node, without resetting the scene or touching its
// camera.
bool UIDataBase::loadInto(const char* path, UINode* node) {
    if (node == nullptr || path == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> building(m_buildLock);
    // Stops files that include each other: if A loads B and B asks for A, A is still on the stack
    // and the call fails. Reading one file twice in a row is allowed, because its entry is popped
    // in between. The depth limit bounds chains of different files.
    if (m_loading.size() >= size_t(kMaxLoadDepth) ||
        std::find(m_loading.begin(), m_loading.end(), path) != m_loading.end())
        return false;
    ambrix::AXXMLDocument document;
    const tinyxml2::XMLElement* element = openUiFile(document, path);
    if (element == nullptr)
        return false;
    LoadScope scope(m_loading, path);
    // The qualified call skips virtual dispatch, so the base reader runs whatever the node's real
    // type is.
    node->UINode::loadXml(*this, *element);
    return true;
}

void UIDataBase::buildChildren(UINode* node, const tinyxml2::XMLElement& element) {
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        // Commands run in document order, so one can reach siblings written above it but not those
        // that follow.
        if (std::strcmp(child->Name(), "command") == 0) {
            runCommand(node, *child);
            continue;
        }
        UINode* created = createNodeByName(child->Name());
        // An element that yields no node is skipped along with everything below it.
        if (created == nullptr)
            continue;
        // Attached before its attributes are read, so the node already knows its parent during
        // loadXml().
        created->attachTo(node, true);
        created->loadXml(*this, *child);
    }
}

// Loads and the warning switch apply even without a target. The set_ attributes need target_node
// to resolve from this node, and an attribute that is absent keeps the target's current value.
void UIDataBase::runCommand(UINode* node, const tinyxml2::XMLElement& element) {
    if (const char* file = element.Attribute("load_style"))
        m_styles.load(file);
    if (const char* file = element.Attribute("load_anim"))
        m_animations.load(file);
    s_warnings = uiReadBool(element, "enable_warning", s_warnings);
    const char* path = element.Attribute("target_node");
    UINode* target = path != nullptr ? UINode::findNode(node, path) : nullptr;
    if (target == nullptr)
        return;
    if (const char* text = element.Attribute("set_text"))
        if (UIText* textNode = target->asText())
            textNode->setString(text);
    if (UIImage* image = target->asImage()) {
        // -1 stands for an absent attribute, so index 0 can still be set. If both forms are given,
        // the resizing one runs last and wins.
        const int32_t keeping = element.IntAttribute("set_image_no", -1);
        if (keeping >= 0)
            image->setImageIndex(keeping, false);
        const int32_t resizing = element.IntAttribute("set_image_no_resizing", -1);
        if (resizing >= 0)
            image->setImageIndex(resizing, true);
        // The fallback sizes are read after the image change, so a resize above is kept unless the
        // command gives its own size.
        image->setSize(uiReadFloat(element, "set_size_w", image->getWidth()),
                       uiReadFloat(element, "set_size_h", image->getHeight()));
        // Works on a copy and stores it whole, so fields the command does not mention keep their
        // values.
        UINodeParam param = image->getNodeParam();
        param.parentSizeCopyW = uiReadBool(element, "set_parent_size_copy_w", param.parentSizeCopyW);
        param.parentSizeCopyH = uiReadBool(element, "set_parent_size_copy_h", param.parentSizeCopyH);
        param.sizeCopyOffsetW = uiReadFloat(element, "set_size_copy_w_offset", param.sizeCopyOffsetW);
        param.sizeCopyOffsetH = uiReadFloat(element, "set_size_copy_h_offset", param.sizeCopyOffsetH);
        image->setImageParam(param);
    }
    // Just the exact text "true" shows the node; other text hides it, and no attribute leaves it
    // alone.
    if (const char* visible = element.Attribute("set_visible"))
        target->setVisible(std::strcmp(visible, "true") == 0);
    const float ratioX = uiReadFloat(element, "set_pos_ratio_x", target->getPosRatio().x());
    const float ratioY = uiReadFloat(element, "set_pos_ratio_y", target->getPosRatio().y());
    // The vector form wins over the separate x and y attributes, which serve as its fallback.
    const Vector3 ratio = uiReadVector(element, "set_pos_ratio", Vector3(ratioX, ratioY, 0.0f));
    target->setPosRatio(Vector2(ratio.getX(), ratio.getY()));
    target->setPosition(uiReadVector(element, "set_pos", target->getPosition()));
    // Guarded, unlike the others, because sending an unchanged angle through degrees and back
    // could alter it by rounding.
    if (element.Attribute("set_rot") != nullptr)
        target->setRotation(uiReadVector(element, "set_rot", target->getRotation() * kSceneRadToDeg) * kSceneDegToRad);
    target->setScale(uiReadVector(element, "set_scale", target->getScale()));
    target->setColor(uiReadColor(element, "set_color", target->getColor()));
}

UINode* UIDataBase::newNode() { return makeNode<UINode>(); }
UIText* UIDataBase::newText() { return makeNode<UIText>(); }
UIImage* UIDataBase::newImage() { return makeNode<UIImage>(); }
UIMenu* UIDataBase::newMenu() { return makeNode<UIMenu>(); }
UIMenuItem* UIDataBase::newMenuItem() { return makeNode<UIMenuItem>(); }
UIAnimCtrl* UIDataBase::newAnimCtrl() { return makeNode<UIAnimCtrl>(); }
UIScrollBar* UIDataBase::newScrollBar() { return makeNode<UIScrollBar>(); }
UISprite* UIDataBase::newSprite() { return makeNode<UISprite>(); }
UIModel* UIDataBase::newModel() { return makeNode<UIModel>(); }
UIModelNode* UIDataBase::newModelNode() { return makeNode<UIModelNode>(); }
UIFeed* UIDataBase::newFeed() { return makeNode<UIFeed>(); }
UISelector* UIDataBase::newSelector() { return makeNode<UISelector>(); }
UIFan* UIDataBase::newFan() { return makeNode<UIFan>(); }
UITextSlider* UIDataBase::newTextSlider() { return makeNode<UITextSlider>(); }
UIQuads* UIDataBase::newQuads() { return makeNode<UIQuads>(); }
UILines* UIDataBase::newLines() { return makeNode<UILines>(); }

// Gives null for a kind outside the enum's range or when the allocation fails.
UINode* UIDataBase::createNodeOfKind(int32_t kind) {
    switch (kind) {
    case UI_NODE_KIND_NODE:
        return newNode();
    case UI_NODE_KIND_TEXT:
        return newText();
    case UI_NODE_KIND_IMAGE:
        return newImage();
    case UI_NODE_KIND_MENU:
        return newMenu();
    case UI_NODE_KIND_MENU_ITEM:
        return newMenuItem();
    case UI_NODE_KIND_ANIM_CTRL:
        return newAnimCtrl();
    case UI_NODE_KIND_SCROLL_BAR:
        return newScrollBar();
    case UI_NODE_KIND_SPRITE:
        return newSprite();
    case UI_NODE_KIND_MODEL:
        return newModel();
    case UI_NODE_KIND_MODEL_NODE:
        return newModelNode();
    case UI_NODE_KIND_FEED:
        return newFeed();
    case UI_NODE_KIND_SELECTOR:
        return newSelector();
    case UI_NODE_KIND_FAN:
        return newFan();
    case UI_NODE_KIND_TEXT_SLIDER:
        return newTextSlider();
    case UI_NODE_KIND_QUADS:
        return newQuads();
    case UI_NODE_KIND_LINES:
        return newLines();
    default:
        // Kinds whose widgets are not built yet are read as plain nodes, so their names and
        // children stay in the tree.
        return kind >= 0 && kind < UI_NODE_KIND_COUNT ? newNode() : nullptr;
    }
}

UINode* UIDataBase::createNodeByName(const char* elementName) {
    return createNodeOfKind(uiNodeKindFromName(elementName));
}

namespace {

// Nodes of the subtree, counted up to limit + 1.
size_t subtreeSize(const UINode* node, size_t limit) {
    // The remaining allowance is passed down, so large trees are not walked in full. With limit 2
    // and five leaf children the count goes 1, 2, 3 and stops; a result above the limit just means
    // "too many".
    size_t count = 1;
    for (const UINode* child = node->getFirstChild(); child != nullptr && count <= limit; child = child->getNextSibling())
        count += subtreeSize(child, limit - count + 1);
    return count;
}

// Once the whole copy exists, each node completes again what needs its cloned neighbours (an
// animation controller binds the copies of its targets, which may follow it).
void finishClone(UINode* copy, const UINode& source) {
    copy->cloneFrom(source);
    UINode* child = copy->getFirstChild();
    // Both child lists are walked in step, pairing by position, and the walk ends with the shorter
    // one.
    for (const UINode* from = source.getFirstChild(); from != nullptr && child != nullptr;
         from = from->getNextSibling(), child = child->getNextSibling())
        finishClone(child, *from);
}

} // namespace

UINode* UIDataBase::cloneTree(UINode* node, UINode* parent) {
    // A copy placed under the node itself or one of its descendants would add to the tree while it
    // is being walked.
    if (node == nullptr || parent == node || (parent != nullptr && parent->hasAncestor(node)))
        return nullptr;
    // Checked before anything is created, so a refusal leaves no partial copy behind.
    if (getNodeCount() + subtreeSize(node, kMaxNodes) > kMaxNodes)
        return nullptr;
    TrvCloneTree traverser(this, parent);
    node->traverse(traverser);
    UINode* copy = traverser.getCloneRoot();
    // The second pass has to wait until the traversal has built the whole copy.
    if (copy != nullptr)
        finishClone(copy, *node);
    return copy;
}

void UIDataBase::cloneChildren(UINode* node, UINode* parent) {
    if (node == nullptr)
        return;
    // The children are taken before cloning, so copies appended under node itself are not cloned
    // again.
    std::vector<UINode*> children;
    for (UINode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        children.push_back(child);
    for (UINode* child : children)
        cloneTree(child, parent);
}

// Marks the subtree first, then unlinks and destroys the marked nodes that this scene owns. The
// sweep covers all of m_nodes, so its cost grows with the scene and not with the subtree.
void UIDataBase::deleteNode(UINode* node) {
    if (node == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> building(m_buildLock);
    TrvMarkDeleteFlag marker(this);
    node->traverse(marker);
    SpinLockGuard guard(&m_nodeLock);
    // The root is dropped just when the marker really flagged it, so m_root never points to a node
    // erased below.
    if (node == m_root && node->testFlags(UINode::kFlagMarkedForDelete))
        m_root = nullptr;
    // Detached first, all of them, then destroyed: a marked node's children may be unmarked
    // nodes of another scene, which stay as they are.
    for (const std::unique_ptr<UINode>& n : m_nodes) {
        if (!n->testFlags(UINode::kFlagMarkedForDelete))
            continue;
        for (UINode* child = n->getFirstChild(); child != nullptr;) {
            // Read before detach(), which takes the child out of the sibling list.
            UINode* next = child->getNextSibling();
            if (!child->testFlags(UINode::kFlagMarkedForDelete))
                child->detach();
            child = next;
        }
        n->detach();
    }
    // By now the marked nodes are unlinked from parents and from surviving children, so destroying
    // them leaves no link to freed memory in the tree.
    std::erase_if(m_nodes, [](const std::unique_ptr<UINode>& n) { return n->testFlags(UINode::kFlagMarkedForDelete); });
}

// Null also when the path leads to a node that is not an animation controller.
UIAnimCtrl* UIDataBase::findAnimCtrl(const char* path) const {
    if (m_root == nullptr)
        return nullptr;
    UINode* node = UINode::findNode(m_root, path);
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}

namespace {

// A style of the scene's table, else of the shared one.
template <class Style>
const Style* findStyleWithFallback(const UIStyleTable& own, const std::string& name,
                                   const Style* (UIStyleTable::*finder)(const std::string&) const) {
    // The scene's own style hides a shared one of the same name.
    if (const Style* style = (own.*finder)(name))
        return style;
    UICommonStyleMgr* common = UICommonStyleMgr::getInstance();
    return common != nullptr ? (common->getStyleTable().*finder)(name) : nullptr;
}

} // namespace

// The style stays owned by its table, so a result from the scene's table must not be kept past
// release() or a new load.
const UIStyleImage* UIDataBase::findImageStyle(const std::string& name) const {
    return findStyleWithFallback(m_styles, name, &UIStyleTable::findImage);
}

const UIStyleImageList* UIDataBase::findImageListStyle(const std::string& name) const {
    return findStyleWithFallback(m_styles, name, &UIStyleTable::findImageList);
}

const UIStyleMenu* UIDataBase::findMenuStyle(const std::string& name) const {
    return findStyleWithFallback(m_styles, name, &UIStyleTable::findMenu);
}

const UIStyleScrollBar* UIDataBase::findScrollBarStyle(const std::string& name) const {
    return findStyleWithFallback(m_styles, name, &UIStyleTable::findScrollBar);
}

// Returns all flags after the change: with 0101 set, switching 0100 off gives 0001.
uint32_t UIDataBase::setUserFlags(uint32_t bits, bool on) {
    m_userFlags = on ? (m_userFlags | bits) : (m_userFlags & ~bits);
    return m_userFlags;
}

// Once a switch is installed it holds the state, and the local flag is used just when there is
// none.
void UIDataBase::setUnclampedFrameTime(bool on) {
    if (s_setFastFrames)
        s_setFastFrames(on);
    else
        s_unclampedFrameTime = on;
}

bool UIDataBase::isUnclampedFrameTime() { return s_isFastFrames ? s_isFastFrames() : s_unclampedFrameTime; }

void UIDataBase::setFastFrameSwitch(std::function<void(bool)> set, std::function<bool()> get) {
    s_setFastFrames = std::move(set);
    s_isFastFrames = std::move(get);
    // Cleared so that removing the switch later does not bring back an old local setting.
    s_unclampedFrameTime = false;
}

void UIDataBase::update(float dt) {
    ++m_updates;
    // An overlong frame is replaced by the default step, not cut to the limit, so after a stall
    // animations move on by one normal frame.
    if (dt > kLongestFrameSeconds && !isUnclampedFrameTime())
        dt = kDefaultFrameSeconds;
    if (m_root == nullptr)
        return;
    TrvAnimate traverser(this, dt);
    m_root->traverse(traverser);
}

void UIDataBase::handleInputs(float dt) {
    if (m_root == nullptr)
        return;
    TrvHandleInputs traverser(this, dt);
    m_root->traverse(traverser);
}

// Does the matrix, colour and cull passes ahead of drawing, so the next renderTree() can skip
// them.
void UIDataBase::prepareRender() {
    if (m_root != nullptr) {
        UINode::updateWorldMatrix(m_root, false);
        m_root->updateColor();
        m_root->updateCull();
    }
    m_prepared = true;
}

void UIDataBase::setupRenderStates() {
    vxgl::CDX11GraphicsDevice* device = getUIDrawDevice();
    vxgl::CShaderStateManager* states = device != nullptr ? getShaderStateManager(device) : nullptr;
    if (states == nullptr)
        return;
    // Whatever drew before may have left other state: the manager applies all of it again.
    states->setSceneSwitches();
    // The manager keeps this pointer, which is why the destructor takes it back.
    states->setStateTable(&m_renderParams);
    device->setRenderState12(kFillSolid);
    device->setCullMode(kCullOff);
    device->setAlphaTestFunc(kAlphaGreaterEqual, kAlphaReference);
    device->setAlphaTestEnable(true);
    device->setDepthFunc(kDepthLessEqual);
    device->setBlendEnable(0, true);
    // m_depth comes from the latest render() call; renderDepthSorted() does not change it.
    device->setDepthTestEnable(m_depth);
    device->setDepthWriteEnable(m_depth);
}

void UIDataBase::renderTree(UIRendererBase& renderer) {
    vxgl::CDX11GraphicsDevice* device = getUIDrawDevice();
    if (device == nullptr || getShaderStateManager(device) == nullptr)
        return;
    setupRenderStates();
    if (m_root == nullptr)
        return;
    // Without a preceding prepareRender() the passes run here.
    if (!m_prepared) {
        UINode::updateWorldMatrix(m_root, false);
        m_root->updateColor();
        m_root->updateCull();
    }
    // The preparation serves one draw; a second draw without a new prepareRender() computes
    // everything again.
    m_prepared = false;
    UIRendererTraverser traverser(&renderer, this);
    m_root->traverse(traverser);
}

void UIDataBase::render(bool depth, bool writeAlpha) {
    ++m_renders;
    vxgl::CDX11GraphicsDevice* device = getUIDrawDevice();
    if (m_root == nullptr || device == nullptr)
        return;
    // Has to be set before renderTree(), whose setupRenderStates() applies it over the two
    // disables below.
    m_depth = depth;
    // Taken from the device's record before anything changes, so the caller's depth state can be
    // put back at the end.
    m_savedDepthTest = device->getRecordCache().depthTest;
    m_savedDepthWrite = device->getRecordCache().depthWrite;
    device->setColorWriteMask(0, true, true, true, writeAlpha);
    device->setDepthTestEnable(false);
    device->setDepthWriteEnable(false);
    UINormalRenderer renderer(device);
    renderTree(renderer);
    device->setDepthTestEnable(m_savedDepthTest);
    device->setDepthWriteEnable(m_savedDepthWrite);
    // Leaves all four channels writable, whatever writeAlpha was; the mask is not saved like the
    // depth state.
    device->setColorWriteMask(0, true, true, true, true);
}

void UIDataBase::renderDepthSorted() {
    vxgl::CDX11GraphicsDevice* device = getUIDrawDevice();
    if (m_root == nullptr || device == nullptr || getShaderStateManager(device) == nullptr)
        return;
    m_savedDepthTest = device->getRecordCache().depthTest;
    m_savedDepthWrite = device->getRecordCache().depthWrite;
    UIDepthSortRenderer renderer(device);
    renderTree(renderer);
    // Comes before the depth state is restored, so whatever it draws still uses the scene's
    // states.
    renderer.flush();
    device->setDepthTestEnable(m_savedDepthTest);
    device->setDepthWriteEnable(m_savedDepthWrite);
}

void UIDataBase::clearAlpha() {
    vxgl::CDX11GraphicsDevice* device = getUIDrawDevice();
    if (device == nullptr)
        return;
    // Just the alpha channel is writable during the draw, so the colours on the target survive.
    device->setColorWriteMask(0, false, false, false, true);
    m_fullScreenSprite->draw(device);
    // From the second clear on the sprite writes alpha 0.
    m_fullScreenSprite->setBlendMode(0);
    device->setColorWriteMask(0, true, true, true, true);
}

void UIDataBase::endStencilMask() {
    vxgl::CDX11GraphicsDevice* device = getUIDrawDevice();
    if (device == nullptr)
        return;
    device->setRenderState25(false);
    device->setRenderState28(0xFFFFFFFFu);
    device->setRenderState26(kStencilAlways, 0, 0xFFFFFFFFu);
    device->setRenderState27(0, 0, 0);
    // Alpha writes stay off after this call, until something sets the mask again, as render()
    // does.
    device->setColorWriteMask(0, true, true, true, false);
    device->setAlphaTestFunc(kStencilMaskEndAlphaFunc, kAlphaReference);
    device->setAlphaTestEnable(true);
}

void UIDataBase::updateDirtyPrims() {
    // Does not wait: if another thread is loading or deleting nodes, this pass is skipped and a
    // later call does the work. A thread that already holds the recursive lock gets through.
    std::unique_lock<std::recursive_mutex> building(m_buildLock, std::try_to_lock);
    if (!building.owns_lock() || m_root == nullptr)
        return;
    UIUpdateDirtyPrimTraverser traverser(this);
    m_root->traverse(traverser);
}

void UIDataBase::freeRenderMemory() {
    if (m_root == nullptr)
        return;
    UIFreeRenderMemTraverser traverser;
    m_root->traverse(traverser);
}

// A scene without a root gives an empty string.
std::string UIDataBase::dump() const { return m_root != nullptr ? m_root->dump(0) : std::string(); }
