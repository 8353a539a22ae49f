// A UI scene described by an XML file ("Saves/ui/..."): the game-over screen, menus built from the
// shared templates and the button-help shade are scenes. The scene loads its file through the
// framework's XML documents (with the language rewrite), is advanced once per frame and rendered
// by its owner. The node tree, styles and widgets of the UI toolkit grow on this base; here a
// scene is its document and the frames in which it was advanced and rendered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/UINode.h"

namespace ambrix {
class AXXMLDocument;
}

class UIDataBase {
public:
    UIDataBase();
    virtual ~UIDataBase();
    UIDataBase(const UIDataBase&) = delete;
    UIDataBase& operator=(const UIDataBase&) = delete;

    // Forgets the loaded scene.
    void reset();
    // Loads a scene file (a path under "ROOT:"); false when it is missing or not well-formed, and
    // the scene stays empty.
    bool load(const char* path);
    bool isLoaded() const { return m_document != nullptr; }
    const std::string& getPath() const { return m_path; }

    virtual void update(float dt);
    virtual void handleInputs(float dt) {}
    virtual void render(int32_t a, int32_t b);

    // The scene's root node (it exists also while nothing is loaded); its children are the
    // elements of the scene file's document element.
    UINode& getRoot() { return *m_root; }
    const UINode& getRoot() const { return *m_root; }
    // Nodes of the kind at a path below the root; null when there is none of that kind.
    UIImage* findImage(const std::string& path);
    UIText* findText(const std::string& path);

    uint32_t getUpdateCount() const { return m_updates; }
    // Frames in which the scene was drawn: rendered while its root was visible.
    uint32_t getRenderCount() const { return m_renders; }

private:
    std::unique_ptr<UINode> m_root;
    std::unique_ptr<ambrix::AXXMLDocument> m_document;
    std::string m_path;
    uint32_t m_updates = 0;
    uint32_t m_renders = 0;
};
