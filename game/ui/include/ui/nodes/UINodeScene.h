// The UI scene as its nodes see it while they load and build themselves: the root paths are
// found from, further files loaded into a node, subtrees copied, child elements built, text nodes
// made, the named styles and the scene's animations. The scene (UIDataBase) implements it and
// hands it to every node it makes, so a node knows its scene without knowing the scene's class;
// getDataBase answers the scene itself for the code above the nodes.
#pragma once

#include <string>

namespace tinyxml2 {
class XMLElement;
}

class UIAnimSet;
class UIDataBase;
class UINode;
class UIStyleImage;
class UIStyleImageList;
class UIStyleMenu;
class UIStyleScrollBar;
class UIText;

class UINodeScene {
public:
    virtual UIDataBase* getDataBase() = 0;
    virtual UINode* getRoot() const = 0;
    // Loads the file's nodes as children of node; false (node unchanged) when it cannot be read.
    virtual bool loadInto(const char* path, UINode* node) = 0;
    // Copies node's subtree as the last child of parent.
    virtual UINode* cloneTree(UINode* node, UINode* parent) = 0;
    virtual void cloneChildren(UINode* node, UINode* parent) = 0;
    virtual void buildChildren(UINode* node, const tinyxml2::XMLElement& element) = 0;
    virtual UIText* newText() = 0;
    virtual const UIStyleImage* findImageStyle(const std::string& name) const = 0;
    virtual const UIStyleImageList* findImageListStyle(const std::string& name) const = 0;
    virtual const UIStyleMenu* findMenuStyle(const std::string& name) const = 0;
    virtual const UIStyleScrollBar* findScrollBarStyle(const std::string& name) const = 0;
    virtual UIAnimSet& getAnimSet() = 0;

protected:
    ~UINodeScene() = default;
};
