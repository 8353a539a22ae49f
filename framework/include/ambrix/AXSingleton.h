// The base of the game's one-of-a-kind objects: the constructor publishes the object as the
// instance of T, the destructor takes it back. Whoever creates the object owns it; getInstance only
// finds it (null before it exists and after it is gone).
#pragma once

namespace ambrix {

template <class T>
class AXSingleton {
public:
    static T* getInstance() { return s_instance; }

protected:
    AXSingleton() { s_instance = static_cast<T*>(this); }
    virtual ~AXSingleton() {
        if (s_instance == static_cast<T*>(this))
            s_instance = nullptr;
    }
    AXSingleton(const AXSingleton&) = delete;
    AXSingleton& operator=(const AXSingleton&) = delete;

private:
    static inline T* s_instance = nullptr;
};

} // namespace ambrix
