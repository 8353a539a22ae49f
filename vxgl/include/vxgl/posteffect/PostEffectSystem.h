// The post-effect system's creator chain: the built-in functor creators linked in table order when
// the system starts, unlinked when it is released, and looked up by type id when a package asks
// for a functor. Post-effect packages and their parameter containers stand in for the package
// reader: a package runs by logging itself to the stand-in log, and its parameters keep the values
// written to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/posteffect/PostEffectFunctorCreator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11Texture;

// A package's named float parameters.
class CPostEffectParameters {
public:
    // Declares a parameter of count floats (zeros); answers its handle.
    int32_t declare(const std::string& name, uint32_t count);
    // -1 when the name is not declared.
    int32_t getHandle(const char* name) const;
    // Writes up to the parameter's size; false for an unknown name or handle.
    bool setValues(const char* name, const float* values, uint32_t count);
    bool setValues(int32_t handle, const float* values, uint32_t count);
    const std::vector<float>* getValues(const char* name) const;
    // The parameter's declared float count; 0 for an unknown handle.
    uint32_t getCount(int32_t handle) const;
    // Binds a texture to the parameter (null unbinds); false for an unknown handle.
    bool bindTexture(int32_t handle, const CDX11Texture* texture);
    // The bound texture; null when none is bound or the name is not declared.
    const CDX11Texture* getTexture(const char* name) const;
    // The resource bound to parameter entry i; null when none is bound or i is not an entry.
    const CDX11Texture* getEntryResource(uint32_t i) const {
        return i < m_entries.size() ? m_entries[i].texture : nullptr;
    }

private:
    struct Entry {
        std::string name;
        std::vector<float> values;
        const CDX11Texture* texture = nullptr;
    };
    std::vector<Entry> m_entries;
};

// A post-effect package: a named shader set with its parameter instances.
class CPostEffect : public CResource {
public:
    explicit CPostEffect(std::string name) : m_name(std::move(name)) {}
    void destroySelf() override { delete this; }

    // Draws the effect from source into the current target.
    void run(const CDX11Texture* source, int32_t technique, CPostEffectParameters* parameters);
    // Parameter instance i; null outside the instances (one here).
    CPostEffectParameters* getParameterInstance(int32_t i) { return i == 0 ? &m_parameters : nullptr; }
    const std::string& getName() const { return m_name; }
    const CDX11Texture* getLastSource() const { return m_lastSource; }

private:
    std::string m_name;
    CPostEffectParameters m_parameters;
    const CDX11Texture* m_lastSource = nullptr;
};

class CPostEffectSystem {
public:
    // Links each built-in creator, in table order, at the tail of the chain unless it is in the
    // chain already (so a second start links nothing twice).
    void initialize();
    // Unlinks the built-in creators (next = null) and empties the chain.
    void release();

    IPostEffectFunctorCreator* getHead() const { return m_head; }
    // The first creator of the chain that answers a size for the id; null when none does.
    IPostEffectFunctorCreator* findCreator(int32_t typeId) const;

private:
    IPostEffectFunctorCreator* m_head = nullptr;
};

} // namespace vxgl
