// Base of the framework's and the game's singletons: the constructor publishes the object in a
// static pointer of T and the destructor clears it, so T::getInstance answers the live object or
// null. The owner creates and destroys the object; the base never creates one.
#pragma once

namespace ambrix {

template <class T>
class AXSingleton {
public:
    static T* getInstance() { return s_instance; }

protected:
    AXSingleton() { s_instance = static_cast<T*>(this); }
    ~AXSingleton() {
        if (s_instance == static_cast<T*>(this))
            s_instance = nullptr;
    }
    AXSingleton(const AXSingleton&) = delete;
    AXSingleton& operator=(const AXSingleton&) = delete;

private:
    static inline T* s_instance = nullptr;
};

} // namespace ambrix
