// Event characters shown by UI model nodes.
#include "event/chara/UiModelCharacters.h"

#include <memory>

#include "ambrix/render/RenderManager.h"
#include "event/chara/CharaRegistry.h"
#include "ui/nodes/UIModel.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"

namespace {

// Draw list of the model's render manager the character joins.
constexpr int32_t kUiModelDrawList = 0;

// Lets UI model nodes show event characters by forwarding their calls to a Chara. Installing
// registers a maker, which creates the character in the render manager's scene, adds it to the
// draw list and wraps it. The wrapper then owns the character but only refers to the manager, so
// the manager must outlive it.
class UiModelChara final : public UIModelCharacter {
public:
    UiModelChara(Chara* chara, ambrix::RenderManager& manager) : m_chara(chara), m_manager(manager) {}
    ~UiModelChara() override {
        // Leaves the draw list before being destroyed, so the manager isn't left holding a dead
        // pointer.
        m_manager.removeObject(m_chara);
        destroyChara(m_chara);
    }
    UiModelChara(const UiModelChara&) = delete;
    UiModelChara& operator=(const UiModelChara&) = delete;

    int32_t findNodeIndex(const char* name) const override { return m_chara->findNodeIndex(name); }
    bool getNodeMatrix(int32_t index, Matrix4* out) override {
        // A frame of no time: the node matrices follow the pose without the motion moving on.
        m_chara->advanceMotion(0.0f);
        m_chara->computePose();
        // Read after computePose so it reflects the current motion frame; with no matrix for the
        // index, out stays untouched.
        const Matrix4* matrix = m_chara->getNodeWorldMatrix(index);
        if (matrix == nullptr)
            return false;
        *out = *matrix;
        return true;
    }
    void setRootTransform(const Vector3& position, const Quaternion& rotation, const Vector3& scale) override {
        Matrix4 root;
        Matrix4::composeScaleRotationTranslation(&root, scale, rotation, position);
        m_chara->setLocalMatrix(&root);
    }
    void setColor(const Vector4& colour) override { m_chara->setColor(colour); }
    int32_t getMotionNo() const override { return m_chara->getMotionNo(); }
    void changeMotion(int32_t motion) override { m_chara->changeMotion(motion, 0.0f, -1.0f, -1.0f, true, 1.0f); }
    float getMotionLength() const override {
        // The answer is the range's end, not its span: a range from 10 to 40 gives 40.
        float start = 0.0f, end = 0.0f;
        m_chara->m_motion.getCurrentRange(&start, &end);
        return end;
    }
    void setMotionTime(float time) override { m_chara->m_motion.setCurrentFrame(time); }

private:
    Chara* m_chara;
    ambrix::RenderManager& m_manager;
};

std::unique_ptr<UIModelCharacter> makeUiModelChara(int32_t charaId, ambrix::RenderManager& manager) {
    Chara* chara = createChara(charaId, manager.getScene(), -1, -1, false);
    // Checked before addObject, so a failed creation leaves nothing in the draw list to undo.
    if (chara == nullptr)
        return nullptr;
    manager.addObject(chara, kUiModelDrawList);
    return std::make_unique<UiModelChara>(chara, manager);
}

} // namespace

void installUiModelCharacters() { setUIModelCharacterMaker(&makeUiModelChara); }
// Only clears the maker; characters already made are still destroyed by their own wrappers.
void removeUiModelCharacters() { setUIModelCharacterMaker(nullptr); }
