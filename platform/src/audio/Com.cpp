// Apartment entry per thread and a fixed registry of the classes this layer serves.
#include "platform/audio/Com.h"

#include <atomic>
#include <mutex>

#include "AudioClasses.h"
#include "AudioRecords.h"

namespace platform {
namespace audiorecords {

// An object is created in steps: CoCreateInstance has CoGetClassObject find the class factory,
// lets it build the object, then drops it. Both work only on a thread whose entry count is above
// zero. The three variables here can make one served class look unregistered, and they are read
// together under the lock. The count of live objects is separate and atomic, so it needs no lock.
std::mutex g_failureLock;
bool g_classFails = false;
CLSID g_failingClass{};

} // namespace audiorecords

using namespace audiorecords;

namespace {

thread_local int t_apartmentEntries = 0;
std::atomic<int32_t> g_liveObjects{0};

using FactoryMaker = IClassFactory* (*)();

FactoryMaker findClass(const CLSID& clsid) {
    if (clsid == CLSID_XAudio2)
        return &makeAudioEngineFactory;
    if (clsid == CLSID_AudioReverb)
        return &makeAudioReverbFactory;
    if (clsid == CLSID_AudioVolumeMeter)
        return &makeAudioVolumeMeterFactory;
    return nullptr;
}

bool classFails(const CLSID& clsid) {
    std::lock_guard<std::mutex> guard(g_failureLock);
    return g_classFails && g_failingClass == clsid;
}

} // namespace

// S_FALSE is still a success code, so a nested entry also needs its own CoUninitialize: after two
// entries and one exit the count is 1 and the thread can still create objects.
HRESULT CoInitializeEx(void*, uint32_t) { return t_apartmentEntries++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
    // An extra exit is ignored; a negative count would make the next first entry return S_FALSE.
    if (t_apartmentEntries > 0)
        --t_apartmentEntries;
}

bool isComInitialized() { return t_apartmentEntries > 0; }

HRESULT CoGetClassObject(const CLSID& clsid, uint32_t, void*, const IID& iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (!isComInitialized())
        return CO_E_NOTINITIALIZED;
    FactoryMaker maker = findClass(clsid);
    if (maker == nullptr || classFails(clsid))
        return REGDB_E_CLASSNOTREG;
    IClassFactory* factory = maker();
    if (factory == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT result = factory->QueryInterface(iid, object);
    // A successful QueryInterface holds its own reference, so this drops only the maker's. When
    // the query fails, it lets the unused factory go.
    factory->Release();
    return result;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT result = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(result))
        return result;
    result = factory->CreateInstance(outer, iid, object);
    factory->Release();
    return result;
}

int32_t liveComObjects() { return g_liveObjects.load(); }
void comObjectCreated() { g_liveObjects.fetch_add(1); }
void comObjectDestroyed() { g_liveObjects.fetch_sub(1); }

} // namespace platform
