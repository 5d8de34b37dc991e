#pragma once

#include <algorithm>
#include <vector>

// The engine's lists of pointers keep no order on removal: the last element
// moves into the hole. Those orders are part of the physics results.

template <typename T, typename U>
bool ContainsValue(const std::vector<T>& list, const U& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Removes the first element equal to value; false when there is none.
template <typename T, typename U>
bool EraseByMovingLast(std::vector<T>& list, const U& value)
{
    const auto found = std::find(list.begin(), list.end(), value);
    if (found == list.end()) {
        return false;
    }
    *found = list.back();
    list.pop_back();
    return true;
}
