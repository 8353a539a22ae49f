// What the title mode hears from its menu controller: notify(1) once an entry has been decided.
#pragma once

#include <cstdint>

class TitleObserver {
public:
    virtual ~TitleObserver() = default;
    virtual void notify(int32_t what) = 0;
};
