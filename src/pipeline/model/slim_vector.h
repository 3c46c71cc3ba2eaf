#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace plenwick {

// A vector one pointer wide: its size and capacity sit in front of its elements in their one
// allocation, and an empty one allocates nothing. A table row keeps two lists that are empty
// on almost every row (its AI context and its unmapped cells); as std::vectors they took 48
// bytes a row, as these 16, which over a table of millions of narrow rows is a good part of
// its memory. It offers the part of std::vector's interface that rows are used through, with
// the same meaning (copies are deep and take exactly their size), so the code reading rows
// stays as it was. Elements must move without throwing, which lets growth move them.
template <typename T> class SlimVector {
    static_assert(std::is_nothrow_move_constructible_v<T>);
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T &;
    using const_reference = const T &;
    using iterator = T *;
    using const_iterator = const T *;

    SlimVector() noexcept = default;
    SlimVector(std::initializer_list<T> items) : SlimVector(items.begin(), items.end()) {}
    template <std::forward_iterator It> SlimVector(It first, It last)
    {
        reserve(size_t(std::distance(first, last)));
        for (; first != last; ++first)
            emplace_back(*first);
    }
    SlimVector(const SlimVector &other) : SlimVector(other.begin(), other.end()) {}
    SlimVector(SlimVector &&other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    SlimVector &operator=(const SlimVector &other)
    {
        if (this != &other) {
            SlimVector copy(other);
            swap(copy);
        }
        return *this;
    }
    SlimVector &operator=(SlimVector &&other) noexcept
    {
        SlimVector taken(std::move(other));
        swap(taken);
        return *this;
    }
    SlimVector &operator=(std::initializer_list<T> items)
    {
        SlimVector copy(items);
        swap(copy);
        return *this;
    }
    ~SlimVector() { release(); }

    void swap(SlimVector &other) noexcept { std::swap(m_block, other.m_block); }

    size_t size() const noexcept { return m_block ? m_block->size : 0; }
    size_t capacity() const noexcept { return m_block ? m_block->capacity : 0; }
    bool empty() const noexcept { return size() == 0; }

    T *data() noexcept { return m_block ? elements(m_block) : nullptr; }
    const T *data() const noexcept { return m_block ? elements(m_block) : nullptr; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    T &operator[](size_t i) noexcept { return data()[i]; }
    const T &operator[](size_t i) const noexcept { return data()[i]; }
    T &front() noexcept { return data()[0]; }
    const T &front() const noexcept { return data()[0]; }
    T &back() noexcept { return data()[size() - 1]; }
    const T &back() const noexcept { return data()[size() - 1]; }

    void reserve(size_t wanted)
    {
        if (wanted > capacity())
            regrow(wanted, nullptr);
    }
    void push_back(const T &item) { emplace_back(item); }
    void push_back(T &&item) { emplace_back(std::move(item)); }
    // As with std::vector, the arguments may refer to an element of this vector.
    template <typename... Args> T &emplace_back(Args &&...args)
    {
        if (size() < capacity()) {
            T *made = new (end()) T(std::forward<Args>(args)...);
            ++m_block->size;
            return *made;
        }
        const size_t grown = std::max<size_t>(1, capacity() * 2);
        T *made = nullptr;
        regrow(grown, [&](T *at) { made = new (at) T(std::forward<Args>(args)...); });
        return *made;
    }
    void pop_back() noexcept
    {
        back().~T();
        --m_block->size;
    }
    // Keeps the allocation, as std::vector does.
    void clear() noexcept
    {
        if (!m_block)
            return;
        std::destroy(begin(), end());
        m_block->size = 0;
    }

    friend bool operator==(
        const SlimVector &a, const SlimVector &b) requires std::equality_comparable<T>
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(
        const SlimVector &a, const std::vector<T> &b) requires std::equality_comparable<T>
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

    // Where a row's list is handed on as a std::vector (a prompt's context), as before.
    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

private:
    struct Header {
        uint32_t size;
        uint32_t capacity;
    };
    // The elements start at the first multiple of their alignment after the header.
    static constexpr size_t elementsOffset
        = (sizeof(Header) + alignof(T) - 1) / alignof(T) * alignof(T);

    static T *elements(Header *block)
    {
        return std::launder(
            reinterpret_cast<T *>(reinterpret_cast<char *>(block) + elementsOffset));
    }
    static const T *elements(const Header *block)
    {
        return std::launder(
            reinterpret_cast<const T *>(reinterpret_cast<const char *>(block) + elementsOffset));
    }

    // A new block of `wanted` capacity takes the elements; `append`, when given, first makes
    // one more after them there (so that it may still read the old ones).
    template <typename Append> void regrow(size_t wanted, Append append)
    {
        if (wanted > UINT32_MAX)
            throw std::length_error("SlimVector is too long");
        auto *block = static_cast<Header *>(::operator new(elementsOffset + wanted * sizeof(T)));
        const size_t count = size();
        if constexpr (!std::is_same_v<Append, std::nullptr_t>) {
            try {
                append(elements(block) + count);
            } catch (...) {
                ::operator delete(block);
                throw;
            }
        }
        block->size = uint32_t(count + (std::is_same_v<Append, std::nullptr_t> ? 0 : 1));
        block->capacity = uint32_t(wanted);
        if (m_block)
            std::uninitialized_move(begin(), end(), elements(block));
        release();
        m_block = block;
    }
    void release() noexcept
    {
        if (!m_block)
            return;
        std::destroy(begin(), end());
        ::operator delete(m_block);
        m_block = nullptr;
    }

    Header *m_block = nullptr;
};

} // namespace plenwick
