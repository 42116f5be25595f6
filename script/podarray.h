#pragma once

// A growable array of plain data (no constructors, no destructors) kept with malloc and realloc. Growing a large
// array moves its pages instead of copying them, and new room is not written until it is used: a text of many
// thousand lines costs no more memory traffic than its own bytes.

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class TPodArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TPodArray() = default;
    TPodArray(const TPodArray &other) { *this = other; }
    TPodArray(TPodArray &&other) noexcept { swap(other); }
    ~TPodArray() { std::free(items); }
    TPodArray &operator=(const TPodArray &other)
    {
        if (this != &other) {
            count = 0;
            Grow(other.count);
            if (other.count)
                std::memcpy(items, other.items, size_t(other.count) * sizeof(T));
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
    }

    qsizetype size() const { return count; }
    T *data() { return items; }
    const T *data() const { return items; }
    T &operator[](qsizetype i) { return items[i]; }
    const T &operator[](qsizetype i) const { return items[i]; }
    void clear() { count = 0; }

    // Makes room for `more` items at the end, not yet written; answers where they go.
    T *Extend(qsizetype more)
    {
        Grow(count + more);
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
        void *moved = std::realloc(items, size_t(grown) * sizeof(T));
        if (!moved)
            throw std::bad_alloc();
        items = static_cast<T *>(moved);
        capacity = grown;
    }

    T *items = nullptr;
    qsizetype count = 0;
    qsizetype capacity = 0;
};
