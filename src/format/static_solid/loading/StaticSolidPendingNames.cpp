/*
 * Keeps the list in order and free of duplicates by comparing a new name, case included, with
 * every listed one before appending it.
 */
#include "format/static_solid/loading/StaticSolidPendingNames.h"

#include <limits>
#include <new>

namespace DodoFormat {

bool StaticSolidPendingNames::Contains(std::string_view name) const
{
    for (const StaticSolidPendingName& pending : names_) {
        if (pending.fileName == name) {
            return true;
        }
    }
    return false;
}

bool StaticSolidPendingNames::Add(std::string_view name, bool expected)
{
    // The first entry wins: a name queued as optional stays optional when it is added again as
    // expected.
    if (name.empty() || Contains(name)) {
        return true;
    }
    // A name of 191 bytes is accepted and one of 192 refused. The count limit keeps the cast in
    // Count() exact.
    if (name.size() > MaxNameLength || names_.size() >= std::numeric_limits<u32>::max()) {
        return false;
    }
    try {
        names_.push_back(StaticSolidPendingName{std::string(name), expected});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace DodoFormat
