// Creators of post-effect functors, keyed by a type id computed from the functor type's name. The
// twelve built-in creators are static objects, complete (ids computed, unlinked) before main runs;
// the post-effect system links them into its creator chain when it starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "vxgl/posteffect/PostEffectFunctor.h"

namespace vxgl {

// The type id of a functor name: s[0] + sum over k of s[k] * 31^(k+1) over the name's bytes as
// signed 8-bit values, in wrapping 32-bit arithmetic; 0 for no name. "abc" gives 3,046,591.
constexpr int32_t computePostEffectTypeId(const char* name) {
    if (name == nullptr)
        return 0;
    uint32_t id = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[0])));
    uint32_t power = 31;
    for (const char* p = name; *p != '\0'; ++p) {
        id += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p))) * power;
        power *= 31;
    }
    return static_cast<int32_t>(id);
}

class IPostEffectFunctorCreator {
public:
    virtual ~IPostEffectFunctorCreator() = default;
    // Builds the functor in memory when id is this creator's and memory is given; else null.
    virtual CPostEffectFunctor* construct(void* memory, int32_t id) = 0;
    // The functor's size for this creator's id; 0 for any other id.
    virtual size_t getSize(int32_t id) const = 0;
    virtual IPostEffectFunctorCreator* getNext() const = 0;
    virtual void setNext(IPostEffectFunctorCreator* next) = 0;
    virtual const char* getName() const = 0;
    virtual int32_t getTypeId() const = 0;
};

template <class F> class CPostEffectFunctorCreator final : public IPostEffectFunctorCreator {
public:
    explicit constexpr CPostEffectFunctorCreator(const char* name)
        : m_name(name), m_typeId(computePostEffectTypeId(name)) {}

    CPostEffectFunctor* construct(void* memory, int32_t id) override {
        return id == m_typeId && memory != nullptr ? new (memory) F : nullptr;
    }
    size_t getSize(int32_t id) const override { return id == m_typeId ? sizeof(F) : 0; }
    IPostEffectFunctorCreator* getNext() const override { return m_next; }
    void setNext(IPostEffectFunctorCreator* next) override { m_next = next; }
    const char* getName() const override { return m_name; }
    int32_t getTypeId() const override { return m_typeId; }

private:
    const char* m_name;
    int32_t m_typeId;
    IPostEffectFunctorCreator* m_next = nullptr;
};

inline constexpr int kBuiltInPostEffectCreatorCount = 12;
// The built-in creators in their fixed order (Default, DOFMerge, MGF, Once, SwitchTex, RenderStar,
// BrightnessAndContrast, ImabeBasedColorCorrect, MRT, RenderLensFlare, RenderAnamorphicStar,
// RenderHexDOF).
IPostEffectFunctorCreator* const* getBuiltInPostEffectCreators();

} // namespace vxgl
