#include "script/podarray.h"

#include <algorithm>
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
constexpr size_t Page = 4096;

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

// Faults in the pages of [from, to) in one call; a kernel without it leaves them to fault one by one.
void Populate(char *from, char *to)
{
    const auto first = reinterpret_cast<uintptr_t>(from) & ~uintptr_t(Page - 1);
    const auto last = (reinterpret_cast<uintptr_t>(to) + Page - 1) & ~uintptr_t(Page - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_POPULATE_WRITE);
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
        madvise(block, size, MADV_HUGEPAGE);   // a hint: where large pages are off, small ones serve
        if (old && oldBytes >= Large) {
            // The old pages move into the start of the new block as they are, nothing is copied.
            if (mremap(old, Mapped(oldBytes), Mapped(oldBytes), MREMAP_MAYMOVE | MREMAP_FIXED, block) == MAP_FAILED) {
                std::memcpy(block, old, used);
                munmap(old, Mapped(oldBytes));
            }
        } else if (old) {
            Populate(static_cast<char *>(block), static_cast<char *>(block) + used);
            std::memcpy(block, old, used);
            std::free(old);
        }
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

size_t TPodBlock::Prepare(void *block, size_t blockBytes, size_t ready, size_t need)
{
#ifdef __linux__
    if (blockBytes >= Large) {
        // A large page's worth at a time: what a filling array uses next, and never much more.
        const size_t until = std::min(Mapped(blockBytes), (need + LargePage - 1) & ~(LargePage - 1));
        Populate(static_cast<char *>(block) + ready, static_cast<char *>(block) + until);
        return until;
    }
#else
    Q_UNUSED(block);
    Q_UNUSED(ready);
    Q_UNUSED(need);
#endif
    return blockBytes;
}

void TPodBlock::Prefault(void *buffer, size_t bytes)
{
#ifdef __linux__
    if (bytes >= Large)
        Populate(static_cast<char *>(buffer), static_cast<char *>(buffer) + bytes);
#else
    Q_UNUSED(buffer);
    Q_UNUSED(bytes);
#endif
}
