// Large arrays on Windows: committed pages straight from VirtualAlloc, zeroed
// and aligned to 64 kB (huge pages there need a privilege a user lacks).
#include "widgets/LargeAllocator.h"

#include <windows.h>

void* mapLarge(std::size_t bytes) {
    void* memory = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void unmapLarge(void* memory, std::size_t /*bytes*/) noexcept {
    ::VirtualFree(memory, 0, MEM_RELEASE);
}
