// The base of the game's one-of-a-kind objects: the constructor publishes the object as the
// instance of T, the destructor takes it back. Whoever creates the object owns it; getInstance only
// finds it (null before it exists and after it is gone).
#pragma once

namespace ambrix {

template <class T>
class AXSingleton {
public:
    // The base is kept and cast when asked for: while the base is being built or torn down the
    // object is not yet (or no longer) a T, and casting it then is undefined.
    static T* getInstance() { return static_cast<T*>(s_instance); }

protected:
    AXSingleton() { s_instance = this; }
    virtual ~AXSingleton() {
        if (s_instance == this)
            s_instance = nullptr;
    }
    AXSingleton(const AXSingleton&) = delete;
    AXSingleton& operator=(const AXSingleton&) = delete;

private:
    static inline AXSingleton* s_instance = nullptr;
};

} // namespace ambrix
