// The scene and its coordinators as far as the render passes call them: a scene begins with a
// coordinator and a camera block, a coordinator draws a list of objects, the scene's current
// shader is set and ended. Until the model subsystem exists, each call is logged to the stand-in
// log and answers what the test asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxgl {

class CSceneCoordinator {
public:
    explicit CSceneCoordinator(std::string name) : m_name(std::move(name)) {}
    // Draws the objects of a draw list.
    void draw(const std::vector<const void*>& objects);
    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
};

class CModelObject;

class CScene {
public:
    // Binds each mesh of the object to its shader in the scene (asking the scene's shader-request
    // callback once for a missing one); with perInstance, the object's per-instance parameter
    // blocks are registered with those shaders too. False when a shader stays missing.
    bool bindMaterials(CModelObject* object, bool perInstance);
    // False when the scene cannot begin (answer set by tests through setBeginResult).
    bool beginScene(CSceneCoordinator* coordinator, const void* cameraBlock);
    void endScene();
    // Sets (null: ends) the scene's current shader; answers whether a shader was current.
    bool setCurrentShader(const void* shader);

    void setBeginResult(bool result) { m_beginResult = result; }
    void setCurrentShaderForTest(const void* shader) { m_currentShader = shader; }

private:
    bool m_beginResult = true;
    const void* m_currentShader = nullptr;
};

} // namespace vxgl
