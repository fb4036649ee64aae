#pragma once
// Growing and shrinking arrays by one element. An empty vector stands for a missing array.
#include "engine/core/Log.h"

#include <vector>

namespace ArrayHelper
{
/// Appends `elToAdd` (a missing array becomes a one-element array); returns the appended element.
template <class T> T& AddArrayElement(std::vector<T>& array, T elToAdd)
{
    array.push_back(std::move(elToAdd));
    return array.back();
}

/// Appends a default-constructed element and returns it.
template <class T> T& AddArrayElement(std::vector<T>& array)
{
    array.emplace_back();
    return array.back();
}

/// Removes the element at `index`, order kept. Outside 0 … length - 1: logs
/// "invalid index in DeleteArrayElement: <index>" as a warning and leaves the array unchanged.
template <class T> void DeleteArrayElement(std::vector<T>& array, int index)
{
    if (index < 0 || size_t(index) >= array.size())
    {
        Log::Warning(Cat("invalid index in DeleteArrayElement: ", index));
        return;
    }
    array.erase(array.begin() + index);
}
} // namespace ArrayHelper
