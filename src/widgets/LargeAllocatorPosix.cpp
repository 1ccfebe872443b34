// Large arrays in huge pages: the POSIX side (mmap, madvise).
#include "widgets/LargeAllocator.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundedUp(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* mapLarge(std::size_t bytes) {
    const std::size_t length = roundedUp(bytes);
    // Mapped one huge page longer, then cut to a start on a huge page's
    // boundary: only whole aligned huge pages can be backed by one.
    const std::size_t mapped = length + kHugePage;
    void* memory =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    char* const start = static_cast<char*>(memory);
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    const std::size_t skip = (kHugePage - address % kHugePage) % kHugePage;
    char* const aligned = start + skip;
    if (skip > 0)
        ::munmap(start, skip);
    if (mapped > skip + length)
        ::munmap(aligned + length, mapped - skip - length);
    ::madvise(aligned, length, MADV_HUGEPAGE);
    return aligned;
}

void unmapLarge(void* memory, std::size_t bytes) noexcept {
    ::munmap(memory, roundedUp(bytes));
}
