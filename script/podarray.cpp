#include "script/podarray.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

#ifdef __linux__
// Blocks from this size on are mapped on their own, in whole large pages.
constexpr size_t Large = size_t(1) << 20;
constexpr size_t LargePage = size_t(2) << 20;

size_t Mapped(size_t bytes)
{
    return (bytes + LargePage - 1) & ~(LargePage - 1);
}

// `bytes` (a multiple of LargePage) of fresh memory that starts on a large page, so all of it can be backed by them.
void *MapAligned(size_t bytes)
{
    void *raw = mmap(nullptr, bytes + LargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + LargePage - 1) & ~uintptr_t(LargePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const size_t tail = start + bytes + LargePage - (aligned + bytes))
        munmap(reinterpret_cast<void *>(aligned + bytes), tail);
    return reinterpret_cast<void *>(aligned);
}
#endif

}  // namespace

void *TPodBlock::Resize(void *old, size_t oldBytes, size_t used, size_t bytes)
{
#ifdef __linux__
    if (bytes >= Large) {
        const size_t size = Mapped(bytes);
        if (old && oldBytes >= Large && Mapped(oldBytes) == size)
            return old;
        void *block = MapAligned(size);
        if (old && oldBytes >= Large) {
            // The old pages move into the start of the new block as they are, nothing is copied.
            if (mremap(old, Mapped(oldBytes), Mapped(oldBytes), MREMAP_MAYMOVE | MREMAP_FIXED, block) == MAP_FAILED) {
                std::memcpy(block, old, used);
                munmap(old, Mapped(oldBytes));
            }
        } else if (old) {
            std::memcpy(block, old, used);
            std::free(old);
        }
        madvise(block, size, MADV_HUGEPAGE);   // a hint: where large pages are off, small ones serve
        return block;
    }
#else
    Q_UNUSED(oldBytes);
    Q_UNUSED(used);
#endif
    void *block = std::realloc(old, bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void TPodBlock::Free(void *block, size_t bytes)
{
    if (!block)
        return;
#ifdef __linux__
    if (bytes >= Large) {
        munmap(block, Mapped(bytes));
        return;
    }
#else
    Q_UNUSED(bytes);
#endif
    std::free(block);
}
