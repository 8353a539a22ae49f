// Class factories of the COM classes this layer serves (the registry in Com.cpp knows them).
#pragma once

#include <atomic>

#include "platform/audio/AudioEffects.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Com.h"

namespace platform {

// Declares the functions that hand out class factories and holds the factory type they share. A
// factory passes each creation request to its stored function, and it deletes itself when its last
// reference is released.
IClassFactory* makeAudioEngineFactory();
IClassFactory* makeAudioReverbFactory();
IClassFactory* makeAudioVolumeMeterFactory();

// A factory over a creation function: counted as a live object while it exists.
class SimpleClassFactory final : public IClassFactory {
public:
    using Create = HRESULT (*)(const IID& iid, void** object);
    explicit SimpleClassFactory(Create create) : m_create(create) { comObjectCreated(); }
    ~SimpleClassFactory() { comObjectDestroyed(); }

    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (iid == IID_IClassFactory || iid == IID_IUnknown) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return uint32_t(++m_references); }
    uint32_t Release() override {
        // The result of the atomic decrement is kept in a local, because once the count has
        // dropped another thread's release may delete the object.
        const int32_t left = --m_references;
        if (left == 0)
            delete this;
        return uint32_t(left);
    }
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // Aggregation is refused after the out pointer has been cleared, so the caller sees null
        // with the error.
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return m_create(iid, object);
    }
    // Nothing is counted here: a lock does not keep the factory alive, only references do.
    HRESULT LockServer(bool) override { return S_OK; }

private:
    // The first reference belongs to whoever called new.
    std::atomic<int32_t> m_references{1};
    Create m_create;
};

} // namespace platform
