// A UI scene: a tree of UINode built from a UI scene file ("Saves/ui/...", document element
// "root") or in code, with the scene's own camera, named styles and animations. The owner loads or
// resets it, finds nodes by path, and once per frame calls update, handleInputs (interactive
// scenes) and render. The scene owns every node it created and destroys them with itself or on
// reset; it is listed with UIDataBaseMgr from construction to destruction.
//
// The scene works in a virtual screen of 1280 x 720 units; its camera looks at the centre (640,
// 360) with the up vector (0, -1, 0).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/scene/UIAnimSet.h"
#include "ui/nodes/UINodeScene.h"
#include "ui/scene/UIListedScene.h"
#include "ui/scene/UIStyleTable.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/SpinLock.h"

namespace tinyxml2 {
class XMLElement;
}
namespace ambrix {
class AXPrimSprite2D;
}

class UINode;
class UIText;
class UIImage;
class UIMenu;
class UIMenuItem;
class UIAnimCtrl;
class UIScrollBar;
class UISprite;
class UIRendererBase;
class UIModel;
class UIModelNode;
class UIFeed;
class UISelector;
class UIFan;
class UITextSlider;
class UIQuads;
class UILines;

class UIDataBase : public UIListedScene, public UINodeScene {
public:
    // Every file loads these animations first.
    static constexpr const char* kCommonAnimPath = "Saves/ui/uia_common.xml";
    // A frame longer than this counts as kDefaultFrameSeconds for the scene's animations.
    static constexpr float kLongestFrameSeconds = 0.16666667f;
    static constexpr float kDefaultFrameSeconds = 1.0f / 60.0f;
    static constexpr float kScreenWidth = 1280.0f;
    static constexpr float kScreenHeight = 720.0f;
    // Camera set up by reset (load takes the file's values, these as defaults).
    static constexpr float kDefaultNear = 1000.0f;
    static constexpr float kDefaultFar = 8500.0f;
    static constexpr float kDefaultFovDegrees = 30.0f;
    static constexpr float kSmallestFovDegrees = 1.0f;
    // Scene files that load further files ("load" attributes) or copy templates nest at most this
    // deep; a file that loads itself, directly or through others, is refused.
    static constexpr int32_t kMaxLoadDepth = 16;
    // Clones that would take the scene past this many nodes are refused: a few elements of a file
    // cloning each other's clones would otherwise double the tree with every element.
    static constexpr size_t kMaxNodes = 65536;

    UIDataBase();
    virtual ~UIDataBase();
    UIDataBase(const UIDataBase&) = delete;
    UIDataBase& operator=(const UIDataBase&) = delete;

    // Deletes an owned scene through the owner's pointer and clears it; nothing when null.
    static void safeDelete(UIDataBase*& scene);

    // Forgets every node, style and animation; with makeRoot the scene gets an empty root named
    // "root" for a tree built in code. The camera is orthographic.
    void reset(bool makeRoot = false);
    // Loads a scene file (a path under "ROOT:"); false when it is missing, not well-formed or its
    // document element is not "root", and the scene stays empty (no root).
    bool load(const char* path);
    bool reload();
    // The part of load after the file is open: the camera from the "root" element and the tree
    // built from it (the element's name is not checked here). False when the root cannot be made.
    bool buildFromElement(const tinyxml2::XMLElement& element);
    // Reads a further scene file's "root" element into node with the common node reader; false
    // (node unchanged) when the file cannot be read, or when it is already being read further up
    // (a file loading itself) or the files nest deeper than kMaxLoadDepth.
    bool loadInto(const char* path, UINode* node) override;
    void release();
    bool isLoaded() const { return m_root != nullptr; }
    const std::string& getPath() const { return m_path; }
    UINode* getRoot() const override { return m_root; }
    UIDataBase* getDataBase() override { return this; }

    // The steps the owner calls each frame; without a root they do nothing.
    virtual void update(float dt);
    // While set, scenes take long frame times as they are (a fast-forwarded conversation runs
    // several frames' worth per frame) instead of replacing them by the default frame time. The
    // flag is the application's fast-frame switch (its frame-speed controller, which also runs the
    // game faster while it is set) once one is installed; before that the library keeps its own.
    static void setUnclampedFrameTime(bool on);
    static bool isUnclampedFrameTime();
    // Installs the switch the two calls above forward to; empty functions remove it again.
    static void setFastFrameSwitch(std::function<void(bool)> set, std::function<bool()> get);
    virtual void handleInputs(float dt);
    // Brings matrices, colours and cull modes up to date now; the next render reuses them.
    void prepareRender();
    bool isPrepared() const { return m_prepared; }
    // Draws the tree in walk order with masks, on the graphics device; depth turns the depth test
    // and write on while this scene draws; writeAlpha lets it write the alpha channel.
    virtual void render(bool depth, bool writeAlpha);
    // Draws the drawable nodes sorted from the farthest z to the nearest.
    void renderDepthSorted();
    // The update, prepare and render walk of render with another renderer.
    void renderTree(UIRendererBase& renderer);
    // Render steps of the masks: clears the alpha channel through the full-screen sprite, and
    // ends a stencil-mask subtree.
    void clearAlpha();
    void endStencilMask();
    // Rebuilds the primitives of shown nodes whose parameters changed (nothing while another
    // thread resets, loads or cuts the tree); frees render memory.
    void updateDirtyPrims() override;
    void freeRenderMemory();
    std::string dump() const;

    // The factory: a new unattached node of the class, listed with the scene; the caller links it.
    UINode* newNode();
    UIText* newText() override;
    UIImage* newImage();
    UIMenu* newMenu();
    UIMenuItem* newMenuItem();
    UIAnimCtrl* newAnimCtrl();
    UIScrollBar* newScrollBar();
    UISprite* newSprite();
    UIModel* newModel();
    UIModelNode* newModelNode();
    UIFeed* newFeed();
    UISelector* newSelector();
    UIFan* newFan();
    UITextSlider* newTextSlider();
    UIQuads* newQuads();
    UILines* newLines();
    // A kind 0..15 (null for another value); kinds whose widgets are not built are plain nodes.
    UINode* createNodeOfKind(int32_t kind);
    UINode* createNodeByName(const char* elementName);
    // Copies node's subtree as the last child of parent (null: unattached); null when parent is
    // node itself or lies below it, or when the copy would exceed kMaxNodes.
    UINode* cloneTree(UINode* node, UINode* parent) override;
    void cloneChildren(UINode* node, UINode* parent) override;
    // Removes node and its subtree from the tree and destroys them.
    void deleteNode(UINode* node);
    // The child elements of a node element: node kinds become children, "command" elements run.
    void buildChildren(UINode* node, const tinyxml2::XMLElement& element) override;
    void runCommand(UINode* node, const tinyxml2::XMLElement& element);

    UIAnimCtrl* findAnimCtrl(const char* path) const;
    UIAnimSet& getAnimSet() override { return m_animations; }
    size_t getAnimationCount() const override { return m_animations.size(); }
    UIStyleTable& getStyleTable() { return m_styles; }
    // The scene's own style first, then the shared one of UICommonStyleMgr.
    const UIStyleImage* findImageStyle(const std::string& name) const override;
    const UIStyleImageList* findImageListStyle(const std::string& name) const override;
    const UIStyleMenu* findMenuStyle(const std::string& name) const override;
    const UIStyleScrollBar* findScrollBarStyle(const std::string& name) const override;

    uint32_t setUserFlags(uint32_t bits, bool on);
    bool testUserFlags(uint32_t bits) const { return (m_userFlags & bits) != 0; }
    const vxgl::CCamera& getCamera() const { return m_camera; }
    const vxgl::S_SHADER_STATE_TABLE& getRenderParams() const { return m_renderParams; }
    // Puts the scene's render states back (after a node drew with states of its own, as a model).
    void setupRenderStates();
    // The UI library's diagnostic switch ("enable_warning" of a command).
    static bool isWarningEnabled() { return s_warnings; }

    // Calls of update and render since construction (with or without a root).
    uint32_t getUpdateCount() const { return m_updates; }
    uint32_t getRenderCount() const { return m_renders; }
    size_t getNodeCount() const override;

private:
    static inline bool s_unclampedFrameTime = false;
    static inline std::function<void(bool)> s_setFastFrames;
    static inline std::function<bool()> s_isFastFrames;
    static inline bool s_warnings = true;

    template <class T>
    T* makeNode();
    void registerNode(UINode* node);
    void setupCamera(float nearPlane, float farPlane, float fovDegrees, bool orthographic);
    void deleteAllNodes();

    std::vector<std::unique_ptr<UINode>> m_nodes;
    UINode* m_root = nullptr;
    vxgl::CCamera m_camera;
    vxgl::S_SHADER_STATE_TABLE m_renderParams{};
    std::string m_path;
    UIStyleTable m_styles;
    UIAnimSet m_animations;
    bool m_depth = false;
    bool m_savedDepthTest = true;
    bool m_savedDepthWrite = true;
    uint32_t m_userFlags = 0;
    std::unique_ptr<ambrix::AXPrimSprite2D> m_fullScreenSprite;
    mutable SpinLock m_nodeLock{10, 0};
    // Held while the tree is reset, loaded or cut; the registry's per-frame walk skips a scene
    // another thread is building instead of walking half a tree.
    std::recursive_mutex m_buildLock;
    bool m_prepared = false;
    // Files being read by load and loadInto, outermost first.
    std::vector<std::string> m_loading;
    uint32_t m_updates = 0;
    uint32_t m_renders = 0;
};

// The root node of a scene (null before it has one).
inline UINode* getOwnedUiNode(const UIDataBase* scene) { return scene != nullptr ? scene->getRoot() : nullptr; }
