#pragma once

// A growable array of plain data (no constructors, no destructors). New room is not written until it is used, and
// a large array lives in a mapping of its own (TPodBlock): growing it moves its pages instead of copying them, and
// it is backed by large pages where the system offers them. A compile of a long program fills several arrays of
// many megabytes; kept this way they cost little more than writing their own bytes.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

// The memory under a TPodArray: small blocks from malloc, large ones mapped on their own.
namespace TPodBlock {
// A block of `bytes` holding the first `used` bytes of `old` (of `oldBytes`, nullptr for none); `old` is given up.
// Raises std::bad_alloc when there is no memory.
void *Resize(void *old, size_t oldBytes, size_t used, size_t bytes);
void Free(void *block, size_t bytes);
// Makes the bytes of `block` (of `blockBytes`) from `ready` up to at least `need` ready to be written, in one call
// for many pages rather than one page fault each; answers how far the block is ready now.
size_t Prepare(void *block, size_t blockBytes, size_t ready, size_t need);
// The same for the whole of any fresh buffer about to be written from start to end.
void Prefault(void *buffer, size_t bytes);
}  // namespace TPodBlock

template <typename T>
class TPodArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TPodArray() = default;
    TPodArray(const TPodArray &other) { *this = other; }
    TPodArray(TPodArray &&other) noexcept { swap(other); }
    ~TPodArray() { TPodBlock::Free(items, size_t(capacity) * sizeof(T)); }
    TPodArray &operator=(const TPodArray &other)
    {
        if (this != &other) {
            count = 0;
            Grow(other.count);
            if (other.count)
                std::memcpy(static_cast<void *>(items), other.items, size_t(other.count) * sizeof(T));
            count = other.count;
        }
        return *this;
    }
    TPodArray &operator=(TPodArray &&other) noexcept
    {
        swap(other);
        return *this;
    }
    void swap(TPodArray &other) noexcept
    {
        std::swap(items, other.items);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
        std::swap(ready, other.ready);
    }

    qsizetype size() const { return count; }
    bool empty() const { return count == 0; }
    T *data() { return items; }
    const T *data() const { return items; }
    T *begin() { return items; }
    T *end() { return items + count; }
    const T *begin() const { return items; }
    const T *end() const { return items + count; }
    T &operator[](qsizetype i) { return items[i]; }
    const T &operator[](qsizetype i) const { return items[i]; }
    T &back() { return items[count - 1]; }
    void clear() { count = 0; }

    // Room for `total` items without moving; the room is not touched before it is used.
    void reserve(qsizetype total) { Grow(total); }
    // `total` items, each `value`.
    void assign(qsizetype total, const T &value)
    {
        count = 0;
        T *const from = Extend(total);
        std::fill(from, from + total, value);
    }
    // Cuts to `total` items, or adds items of `value` up to it.
    void resize(qsizetype total, const T &value = T{})
    {
        if (total <= count)
            count = std::max<qsizetype>(total, 0);
        else {
            const qsizetype more = total - count;
            T *const from = Extend(more);
            std::fill(from, from + more, value);
        }
    }

    // Makes room for `more` items at the end, not yet written; answers where they go.
    T *Extend(qsizetype more)
    {
        Grow(count + more);
        if (count + more > ready)
            ready = qsizetype(TPodBlock::Prepare(items, size_t(capacity) * sizeof(T), size_t(ready) * sizeof(T),
                                                 size_t(count + more) * sizeof(T))
                              / sizeof(T));
        T *at = items + count;
        count += more;
        return at;
    }
    void push_back(const T &item) { *Extend(1) = item; }

private:
    void Grow(qsizetype need)
    {
        if (need <= capacity)
            return;
        const qsizetype grown = std::max(need, capacity * 2 + 1024 / qsizetype(sizeof(T)) + 1);
        items = static_cast<T *>(TPodBlock::Resize(items, size_t(capacity) * sizeof(T), size_t(count) * sizeof(T),
                                                   size_t(grown) * sizeof(T)));
        capacity = grown;
        ready = std::min(ready, count);
    }

    T *items = nullptr;
    qsizetype count = 0;
    qsizetype capacity = 0;
    qsizetype ready = 0;   // items from the start known to be ready for writing
};
