// Memory for the result table's large arrays (its rows' bytes, their
// offsets, a sort's work space), taken from the system in huge pages where
// it has them.  A listing of a million records touches some 100 MB for the
// first time; in pages of 4 kB that is 25 000 page faults, which cost more
// than reading the records, and in transparent huge pages of 2 MB it is
// fifty.  Small arrays come from the usual heap.  LargeAllocatorPosix.cpp
// and LargeAllocatorWindows.cpp are the two sides of it.
#pragma once

#include <cstddef>
#include <new>

// Maps `bytes` of zeroed memory aligned to the huge page size and asks the
// kernel to back it with huge pages (a request only: without them it is
// backed by small pages; on Windows it is plain committed pages).  Throws
// std::bad_alloc when there is no memory.
// Gives it back with unmapLarge(memory, bytes), the same bytes.
void* mapLarge(std::size_t bytes);
void unmapLarge(void* memory, std::size_t bytes) noexcept;

// From this size on, memory is mapped in huge pages.
constexpr std::size_t kLargeBytes = std::size_t{1} << 21;

// An allocator for std::vector: mapped memory from kLargeBytes on, the heap
// below.
template <typename T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> explicit LargeAllocator(const LargeAllocator<U>& /*other*/) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBytes)
            return static_cast<T*>(mapLarge(bytes));
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* memory, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBytes)
            unmapLarge(memory, bytes);
        else
            ::operator delete(memory);
    }
    template <typename U> bool operator==(const LargeAllocator<U>& /*other*/) const { return true; }
    template <typename U> bool operator!=(const LargeAllocator<U>& /*other*/) const {
        return false;
    }
};
