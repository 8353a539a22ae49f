// The framework post-effect manager: the running screen-space effects in three ordered lists
// (1 drawn after the 3D scene, 2 after every game mode, 0 advanced but never drawn here), the
// per-frame advance that drops finished effects, the scene and post passes over the shared render
// targets, and the base effect that copies the result to the screen. Game thread only.
//
// Frame order: beginScene before the modes draw; a render manager with a 3D scene runs endPost,
// draws list 1 over shared target 2, beginPost without colour clear and sets postPassDone; after
// every mode, endScene when postPassDone else endPost, renderList 2, present, postPassDone = 0.
// The passes record on the recording context they are given; the set a pass opens (the scene's or
// the post pass's) is popped by the pass that closes it only when its push was taken, so a refused
// push never pops a set someone else pushed.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/render/AXPostEffectObject.h"

namespace vxgl {
class CPostEffect;
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
} // namespace vxgl

namespace ambrix {

struct EnvData;

class AXPostEffectManager {
public:
    static constexpr int32_t kLists = 3;
    static constexpr const char* kBaseName = "base";
    static constexpr const char* kBasePackage = "PostEffectBase.vps";
    static constexpr uint32_t kEndPostPopFlags = 0x40000001;
    // The event the presentation's draws are recorded under.
    static constexpr const char* kPresentEvent = "AXPostEffectManager::present";

    AXPostEffectManager() = default;
    virtual ~AXPostEffectManager();
    AXPostEffectManager(const AXPostEffectManager&) = delete;
    AXPostEffectManager& operator=(const AXPostEffectManager&) = delete;

    // Makes the three lists and the base effect.
    virtual void initialize();
    // Destroys every effect and the base effect, frees the lists.
    virtual void finalize();
    // Drops finished effects, then animates every list in order.
    virtual void update(float dt);
    // Draws each effect of list i through shared target 1, swapping targets 1 and 2 after each.
    virtual int32_t renderList(vxgl::CDX11SynergisticGraphicsContext& context, int32_t list);
    // Pushes shared target 0 with the shared depth, all cleared.
    virtual bool beginScene(vxgl::CDX11SynergisticGraphicsContext& context, uint32_t clearColor);
    // Depth test and write off; pushes shared target 2 with the context's frame depth, clearing
    // depth and stencil (and colour when asked).
    virtual bool beginPost(vxgl::CDX11SynergisticGraphicsContext& context, bool clearColor);
    // Pops the open set (copying the depth), then copies shared target 0, where the scene was
    // drawn, into shared target 2, the post effects' source.
    virtual void endPost(vxgl::CDX11SynergisticGraphicsContext& context);
    // endPost before list `list` is drawn: when that list replaces the source with a picture of
    // its own without reading the source's pixels (listReplacesSource), the copy into shared
    // target 2 is left out, as nothing would read it. Answers whether it was left out: a caller
    // that then cannot draw the list makes the copy with copySceneIntoSource.
    bool endPostBefore(vxgl::CDX11SynergisticGraphicsContext& context, int32_t list);
    // Copies shared target 0, the scene, into shared target 2 and makes it the source.
    void copySceneIntoSource(vxgl::CDX11SynergisticGraphicsContext& context);
    // Whether drawing list `list` now makes the next source without reading the current one (a
    // derived manager whose pass of that list draws from the scene target itself).
    virtual bool listReplacesSource(int32_t list) const { return false; }
    // Pops the open set.
    virtual void endScene(vxgl::CDX11SynergisticGraphicsContext& context);
    virtual void setEnvironment(EnvData* environment) {}
    virtual AXPostEffectObject* getExtraEffect() { return nullptr; }

    // Starts the object and appends it (the manager owns it from here); a list outside 0 .. 2 or
    // a manager not initialised refuses it (false; the caller keeps the object).
    bool addEffect(AXPostEffectObject* object, int32_t list);
    void removeFinished();
    // Removes every effect without a time limit.
    void removeUnlimited();
    // Destroys every effect without stopping it.
    void clearAll();
    bool isEmpty() const;
    // Draws the base effect from source into the current target.
    void present();
    // The base package's technique for presenting source into context's current target: 1, the
    // copy that loads each pixel's own texel, when the package has it, source has the target's
    // size and viewport 0 covers the whole target from its corner; 0, the filtered copy, otherwise.
    static int32_t presentTechnique(const vxgl::CPostEffect* package, const vxgl::CDX11Texture* source,
                                    const vxgl::CDX11SynergisticGraphicsContext& context);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const vxgl::CDX11Texture* getSource() const { return m_source; }
    // The input of the next pass (a pass of a derived manager that writes a shared target).
    void setSource(const vxgl::CDX11Texture* source) { m_source = source; }
    bool isPostPassDone() const { return m_postPassDone; }
    // Whether the scene's or the post pass's set is pushed and not yet popped.
    bool isSetOpen() const { return m_setOpen; }
    void setPostPassDone(bool done) { m_postPassDone = done; }
    AXPostEffectObject* getBaseEffect() const { return m_baseEffect; }
    // A copy of list i (empty outside the lists or before initialize).
    std::vector<AXPostEffectObject*> getList(int32_t list) const;

private:
    // endPost's steps, the copy of the scene into the source only when asked.
    void endPostCopying(vxgl::CDX11SynergisticGraphicsContext& context, bool copyScene);
    template <class Predicate>
    void removeWhere(Predicate predicate);

    std::vector<AXPostEffectObject*>* m_lists = nullptr;
    AXPostEffectObject* m_baseEffect = nullptr;
    bool m_enabled = true;
    const vxgl::CDX11Texture* m_source = nullptr;
    bool m_postPassDone = false;
    bool m_setOpen = false;
    bool m_reserved = false;
};

} // namespace ambrix
