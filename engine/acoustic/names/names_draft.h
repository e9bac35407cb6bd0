// A names object in the making: phones, maps and states are added one by one, and the pools grow with them.
#pragma once

#include "acoustic/names/names.h"

namespace zyn {

class NamesDraft {
public:
    // Each answers the new index. A new phone has no states and no duration bounds.
    size_t addPhone(std::string_view name);
    size_t addMap(std::string_view name, size_t phone, uint16_t minDuration, uint16_t maxDuration);
    size_t addState(std::string_view name);

    // The object so far. Adding to it moves its arrays.
    Names& names() { return *names_; }
    Triphone& phone(size_t index) { return names_->phones[index]; }

    // Null when more was added than the 16-bit counts can hold.
    Owned<Names> finish();

private:
    template <class T>
    size_t append(T*& array, uint16_t& count, const T& element);

    Owned<Names> names_ = makeRecord<Names>();
    bool overflowed_ = false;
};

}  // namespace zyn
