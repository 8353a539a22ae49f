// A UI scene: a tree of UINode built from a UI scene file ("Saves/ui/...", document element
// "root") or in code, with the scene's own named styles and animations. The owner loads or resets
// it, finds nodes by path, and once per frame calls update, handleInputs (interactive scenes) and
// render. The scene owns every node it created and destroys them with itself or on reset.
//
// The game-over screen, the message log, the simple menus and the development screens are
// scenes. The camera and the node renderers come with the drawing walk; render here prepares
// nothing and counts the frames it was asked to draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/UIAnimSet.h"
#include "ui/UIStyleTable.h"

namespace tinyxml2 {
class XMLElement;
}

class UINode;
class UIAnimCtrl;

class UIDataBase {
public:
    // Every file loads these animations first.
    static constexpr const char* kCommonAnimPath = "Saves/ui/uia_common.xml";
    // A frame longer than this counts as kDefaultFrameSeconds for the scene's animations.
    static constexpr float kLongestFrameSeconds = 0.16666667f;
    static constexpr float kDefaultFrameSeconds = 1.0f / 60.0f;

    UIDataBase();
    virtual ~UIDataBase();
    UIDataBase(const UIDataBase&) = delete;
    UIDataBase& operator=(const UIDataBase&) = delete;

    // Forgets every node, style and animation; with makeRoot the scene gets an empty root named
    // "root" for a tree built in code.
    void reset(bool makeRoot = false);
    // Loads a scene file (a path under "ROOT:"); false when it is missing, not well-formed or its
    // document element is not "root", and the scene stays empty (no root).
    bool load(const char* path);
    // Reads a further scene file's "root" element into node with the common node reader; false
    // (node unchanged) when the file cannot be read.
    bool loadInto(const char* path, UINode* node);
    bool isLoaded() const { return m_root != nullptr; }
    const std::string& getPath() const { return m_path; }
    UINode* getRoot() const { return m_root; }

    // The steps the owner calls each frame; without a root they do nothing.
    virtual void update(float dt);
    // While set, scenes take long frame times as they are (a fast-forwarded conversation runs
    // several frames' worth per frame) instead of replacing them by the default frame time.
    static void setUnclampedFrameTime(bool on) { s_unclampedFrameTime = on; }
    static bool isUnclampedFrameTime() { return s_unclampedFrameTime; }
    virtual void handleInputs(float dt);
    virtual void render(int32_t depth, int32_t writeAlpha);

    // A new unattached node of a kind (0..15; null for another value or a kind not built).
    UINode* createNodeOfKind(int32_t kind);
    UINode* createNodeByName(const char* elementName);
    // Copies node's subtree as the last child of parent (null: unattached); null when parent is
    // node itself or lies below it.
    UINode* cloneTree(UINode* node, UINode* parent);
    void cloneChildren(UINode* node, UINode* parent);
    // Removes node and its subtree from the tree and destroys them.
    void deleteNode(UINode* node);
    // The child elements of a node element: node kinds become children, "command" elements run.
    void buildChildren(UINode* node, const tinyxml2::XMLElement& element);

    UIAnimCtrl* findAnimCtrl(const char* path) const;
    UIAnimSet& getAnimSet() { return m_animations; }
    UIStyleTable& getStyleTable() { return m_styles; }
    const UIStyleMenu* findMenuStyle(const std::string& name) const { return m_styles.findMenu(name); }

    // Calls of update and render since construction (with or without a root).
    uint32_t getUpdateCount() const { return m_updates; }
    uint32_t getRenderCount() const { return m_renders; }
    size_t getNodeCount() const { return m_nodes.size(); }

private:
    static inline bool s_unclampedFrameTime = false;

    template <class T>
    T* newNode();
    bool readRootElement(const char* path, UINode* node, bool asScene);
    void runCommand(UINode* node, const tinyxml2::XMLElement& element);
    UINode* copyNode(const UINode& source, UINode* parent);
    void finishClone(UINode* copy, const UINode& source);
    void deleteAllNodes();

    std::vector<std::unique_ptr<UINode>> m_nodes;
    UINode* m_root = nullptr;
    std::string m_path;
    UIAnimSet m_animations;
    UIStyleTable m_styles;
    uint32_t m_updates = 0;
    uint32_t m_renders = 0;
};
