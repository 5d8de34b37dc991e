#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vantorel {

// Sets a diagnostic text where nothing may throw. Joining the pieces can only
// run out of memory; the text is then left empty, and the status beside it
// still tells the failure.
template <class... Pieces>
void AssignText(std::string& target, const Pieces&... pieces) noexcept
{
    try {
        target.clear();
        (target.append(std::string_view(pieces)), ...);
    } catch (const std::exception&) {
        target.clear();
    }
}

}  // namespace vantorel
