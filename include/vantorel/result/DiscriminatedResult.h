#pragma once

#include <cstddef>
#include <utility>
#include <variant>

namespace vantorel {

// Either the value that was asked for (success) or an error (failure). Made
// only through Success and Failure. Asking for the alternative that is not
// held throws std::bad_variant_access.
template <typename T, typename E>
class DiscriminatedResult {
public:
    static DiscriminatedResult Success(T value)
    {
        return DiscriminatedResult(std::in_place_index<0>, std::move(value));
    }
    static DiscriminatedResult Failure(E error)
    {
        return DiscriminatedResult(std::in_place_index<1>, std::move(error));
    }

    explicit operator bool() const noexcept { return storage_.index() == 0; }

    T& Value() & { return std::get<0>(storage_); }
    const T& Value() const& { return std::get<0>(storage_); }
    // Moves the value out of a result that is going away.
    T Value() && { return std::get<0>(std::move(storage_)); }

    E& Error() & { return std::get<1>(storage_); }
    const E& Error() const& { return std::get<1>(storage_); }
    E Error() && { return std::get<1>(std::move(storage_)); }

private:
    template <std::size_t Index, typename Alternative>
    DiscriminatedResult(std::in_place_index_t<Index> index, Alternative&& alternative)
        : storage_(index, std::forward<Alternative>(alternative))
    {
    }

    std::variant<T, E> storage_;
};

}  // namespace vantorel
