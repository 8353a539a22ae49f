// The framework's drawable model: it turns loaded resource handles (up to three model files and a
// texture, or one framework container holding several files) into engine model objects, places
// them with three stacked transform layers, fades their colour, lets another model carry it on
// one of its nodes, keeps its culling box, changes material parameters per instance, and joins
// the render manager's lists. The characters and placed field objects derive from it.
//
// Per frame the owner calls animateIfActive (colour, motion, pose, children) and then
// updateIfActive (matrices, skinning, children's matrices and boxes); an update runs only in
// frames where animate saw a change. A linked model is stepped by its parent, never by its owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "ambrix/model/AXCharacterMatrix.h"
#include "ambrix/model/AXClothModelObject.h"
#include "ambrix/curve/AXCurve.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/system/SpinLock.h"

namespace vxgl {
class CResource;
class CScene;
} // namespace vxgl

namespace ambrix {

class AXModelBase;
class AXResourceHandle;
struct FieldWindSource;
class AXLightSet;
class RenderManager;

// The resource handles a model is built from; any may be null.
struct ModelResourceRequest {
    static constexpr int kModelHandles = 3;
    AXResourceHandle* container = nullptr;
    AXResourceHandle* model[kModelHandles] = {};
    AXResourceHandle* texture = nullptr;
};
void clearResourceRequest(ModelResourceRequest& request);

// A further model file of a container load, drawn as its own model object.
struct SubModelEntry {
    AXClothModelObject* object = nullptr;
    const char* name = nullptr; // the file name of its resource entry
    bool enabled = true;
    int32_t nameFlags = 0;
    int32_t drawKind = -1;
    void* materialCopy = nullptr;
};

struct ChildLink {
    AXModelBase* child = nullptr;
    int32_t node = -1;
};

// Culling box in world space: centre, the rows of its rotation, half extents.
struct OrientedBox {
    Vector4 centre{0.0f, 0.0f, 0.0f, 0.0f};
    float axes[3][4] = {};
    Vector4 halfExtents{0.0f, 0.0f, 0.0f, 0.0f};
};

// A parameter of a model object's material table: block and parameter index; {-1, -1} ends the
// references of one model object.
struct ParameterRef {
    int32_t block = -1;
    int32_t parameter = -1;
};

// File-name markers of classifyName, bit i for the i-th text.
inline constexpr int kNameMarkerCount = 19;
inline constexpr int kNameFlagAdditive = 15;
inline constexpr int kNameFlagSubtractive = 16;

// Blend kind (-1 undecided, 0 normal, 1 additive, 2 subtractive) from the name markers; any
// current value other than -1 is kept.
int32_t blendKindFromFlags(int32_t flags, int32_t current);
// Scene-coordinator group of a blend kind: 4 additive, 5 subtractive, 3 otherwise.
int32_t drawGroupFromBlendKind(int32_t kind);
using DrawGroupFunction = int32_t (*)(int32_t);
DrawGroupFunction getDrawGroupFunction();

class AXModelBase {
public:
    static constexpr int kMainModels = 3;
    // The model is visible from this alpha on.
    static constexpr float kVisibleAlpha = 0.05f;
    // The frame time load animates with once loaded.
    static constexpr float kLoadAnimateSeconds = 0.1f;
    // Extra half extent added to every axis of the culling box.
    static constexpr float kBoundsMargin = 1.0f;
    static constexpr int32_t kWorkBlockLine = 653;
    static constexpr const char* kWorkBlockFile = "Model\\AXModelBase";

    AXModelBase();
    virtual ~AXModelBase();
    AXModelBase(const AXModelBase&) = delete;
    AXModelBase& operator=(const AXModelBase&) = delete;

    // ---- virtual operations (slots 1 to 29) ----
    virtual void releaseResources();
    virtual bool isLoaded();
    // Builds the model objects from the request (waiting for its handles); a second call only
    // binds the materials to the scene. The framework's quit flag ends it with the model unloaded.
    // Answers whether the model is loaded afterwards.
    virtual bool load(vxgl::CScene* scene);
    virtual void addToRenderer(RenderManager* renderManager);
    virtual void removeFromRenderer(RenderManager* renderManager);
    // Called by a render manager as it lists (true) or unlists (false) this model.
    void noteRegistration(RenderManager* renderManager, bool listed);
    virtual void animateIfActive(float dt);
    virtual void animate(float dt);
    virtual void updateIfActive();
    virtual void update();
    // Brackets the frame's simulation step (swing bones, cloth): begin evaluates the current
    // model object's bones from the frame's pose and placement, so that the step reads this
    // frame's parents; end keeps the bones the step moved over every later evaluation of the pose
    // and builds the skinning palette from them, and the cloth sheets' points become the vertices
    // of their cloth meshes (of the current model object and every sub-model), so that what the
    // step did is drawn.
    void beginSimulation();
    void endSimulation();
    // The field's wind, or null where there is none.
    virtual void updateSwing(const FieldWindSource* wind) {}
    virtual void updateCloth(const FieldWindSource* wind) {}
    // The field's hook, run by the render manager on every object of a frame before the opaque
    // passes: the field's light list (null outside a field). The base takes nothing from it.
    virtual void updateForField(const AXLightSet* lights) {}
    virtual vxgl::CResource* getExtraResource() { return nullptr; }
    virtual void setColor(const Vector4& color);
    virtual void refresh();
    virtual void setVisible(bool visible, const char* name);
    virtual void setSubModelVisible(bool visible, int32_t index) {}
    virtual void setSubModelVisibleIfShown(bool visible, int32_t index) {}
    virtual bool isVisible() { return m_color[3] >= kVisibleAlpha; }
    // Whether setVisible (without a name) last left the model drawn.
    bool isDrawEnabled() const { return m_drawEnabled; }
    virtual int32_t findSubModel(const char* name) { return 0; }
    virtual bool hasAttachedEffects() { return false; }
    virtual void setLocalMatrix(const Matrix4* matrix);
    virtual bool hook22() { return true; }
    // Slot 23: a box {minimum, maximum} taken to where the model draws it now. The base keeps it
    // as given; a field object whose motion carries its root moves it with the root.
    struct CornerBox {
        Vector4 minimum{0.0f, 0.0f, 0.0f, 0.0f};
        Vector4 maximum{0.0f, 0.0f, 0.0f, 0.0f};
    };
    virtual CornerBox hook23(const CornerBox& box) { return box; }
    virtual void onBinaryLoaded() {}
    virtual void onShapeLoaded() {}
    virtual bool onLoaded() { return true; }
    virtual bool advanceMotion(float dt) { return false; }
    virtual void computePose();
    virtual bool usesCommonDrawPriority() { return false; }

    // ---- model objects, linking, drawing ----
    AXClothModelObject* getCurrentModelObject() const;
    AXModelBase* getParent() const { return m_parent; }
    AXCharacterLayers& getLayers() { return m_transforms; }
    // seconds <= 0 sets the colour at once and stops a running fade.
    void fadeColor(const Vector4& color, float seconds, int32_t curveKind);
    // Hangs this model on node of parent's current model object; nothing for a null parent or
    // without a current model object.
    void linkTo(AXModelBase* parent, int32_t node);
    void unlink();
    void addChild(AXModelBase* child, int32_t node);
    void removeChild(AXModelBase* child);
    // A copy of the children (under the lock).
    std::vector<ChildLink> getChildren();
    void setCameraDistance(float distance);
    void setDrawKind(int32_t kind);
    void assignDrawGroups();
    const char* getFirstModelName() const;
    static int32_t classifyName(const char* name);
    void applyNameFlags(const char* name);
    void computeBounds();
    // The model data's box as a vector from its least to its greatest corner, in the model's own
    // units (no scale, no margin); zero without model data.
    Vector3 getBoundingExtent() const;
    void bindToScene(vxgl::CScene* scene);
    // Waits for every set handle not yet finished (container, models, texture); returns at once
    // when the framework quits.
    void waitResourceRequest();
    void releaseResourceRequest();

    // ---- material parameters by name (prefix of the parameter's name, first match per block) ----
    void setParameterInt(const char* name, int32_t value);
    void setParameterFloat(const char* name, float value);
    void setParameterVector3(const char* name, const Vector3& value);
    void setParameterVector4(const char* name, const Vector4& value);
    void findParameters(const char* name, std::vector<ParameterRef>* list);
    // Every parameter of exactly that name holding four floats whose fourth is a node index (0 or
    // above) of its model object takes that node's position (its matrix's row 3) as x, y, z.
    // Shaders that centre an effect on a bone read such parameters.
    void setParametersToNodePositions(const char* name);
    void setParameterIntByRefs(const std::vector<ParameterRef>& list, int32_t value);
    void setParameterFloatByRefs(const std::vector<ParameterRef>& list, float value);
    void setParameterVector3ByRefs(const std::vector<ParameterRef>& list, const Vector3& value);
    void setParameterVector4ByRefs(const std::vector<ParameterRef>& list, const Vector4& value);

    // ---- fields (owners write the request, layers, current index and drawing fields) ----
    int32_t m_profileTag = 0;
    AXClothModelObject* m_modelObjects[kMainModels] = {};
    std::vector<SubModelEntry> m_subModels;
    AXCharacterLayers m_transforms;
    ModelResourceRequest m_request;
    WorkArena m_workArena;
    AXCurve<Vector4> m_colorCurve;
    Vector4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
    OrientedBox m_bounds;
    float m_boundsScale = 1.0f;
    bool m_drawGroupsAssigned = false;
    bool m_drawEnabled = true;
    bool m_castsShadow = true;
    // The model bounces the main light into the light propagation volume.
    bool m_castsLight = false;
    std::atomic<bool> m_visibleThisFrame{true};
    std::atomic<bool> m_shadowVisibleThisFrame{true};
    bool m_viewExcluded = false;
    int16_t m_drawPriority = 0;
    int32_t m_cullFlags = 1;
    int32_t m_currentModel = 0;
    std::atomic<float> m_cameraDistance{0.0f};
    int32_t m_renderList = 0;
    // The render managers whose lists hold this model (kept by the managers): the model leaves
    // them when destroyed, so no frame sees a model whose owner is gone.
    std::vector<RenderManager*> m_registeredIn;
    void* m_materialCopies[kMainModels] = {};
    int32_t m_nameFlags = 0;
    int32_t m_drawKind = -1;
    Matrix4 m_linkedWorld = Matrix4::identity();
    // Shared with loading threads and the render manager's visibility workers.
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_changed{false};
    std::atomic<bool> m_updatePending{false};
    AXModelBase* m_parent = nullptr;
    int32_t m_parentNode = -1;
    std::vector<ChildLink> m_children;
    SpinLock m_childrenLock{-1, 0};

protected:
    // The model objects in the parameter traversal order (sub-models, then main objects 0 to 2)
    // that hold their own copy of the material table.
    std::vector<vxgl::CModelObject*> parameterObjects() const;
    // The local matrix: identity x layer 0 x layer 1 x layer 2.
    Matrix4 localMatrix() const;
    // While linked: m_linkedWorld = the parent's node matrix x local.
    void updateLinkedWorld(const Matrix4& local);
    // True when the framework's quit flag is set.
    static bool quitRequested();

private:
    template <class Writer>
    void writeParameterByName(const char* name, Writer write);
    template <class Writer>
    void writeParameterByRefs(const std::vector<ParameterRef>& list, Writer write);
    // The container path of load: false when it ended early or found no model.
    bool loadFromContainer();
    bool loadFromHandles();
    void setupModelObject(AXClothModelObject* object, vxgl::CResource* model, vxgl::CResource* texture);
    void allocateWork();
    void dropSubModels();
};

} // namespace ambrix
