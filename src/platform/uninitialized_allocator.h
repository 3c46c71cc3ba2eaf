#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace plenwick {

// std::allocator whose vectors grow by `resize` without writing the new elements of a
// trivial type: a big list that workers fill in parallel is then faulted in by them, each
// its own part, instead of being zeroed first on one thread.
template <class T> class UninitializedAllocator : public std::allocator<T> {
public:
    using value_type = T;

    UninitializedAllocator() noexcept = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U> &) noexcept {}

    template <class U> void construct(U *place) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(place)) U;
    }
    template <class U, class... Arguments> void construct(U *place, Arguments &&...arguments)
    {
        std::construct_at(place, std::forward<Arguments>(arguments)...);
    }
};

} // namespace plenwick
