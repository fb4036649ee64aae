#pragma once
// Random picks from lists, drawn from the engine's one random source.
#include "engine/core/Random.h"

#include <algorithm>
#include <vector>

namespace ListExtension
{
/// An element at an index drawn uniformly from 0 … count - 1; the element type's default
/// (none, 0) for an empty list.
template <class T> T PickRandom(const std::vector<T>& list)
{
    if (list.empty()) return T{};
    return list[size_t(Random::Range(0, int(list.size())))];
}

/// The same with the index drawn from 0 … min(maxIndex, count) - 1 (`maxIndex` is exclusive and
/// taken as at least 1).
template <class T> T PickRandom(const std::vector<T>& list, int maxIndex)
{
    if (list.empty()) return T{};
    const int bound = std::min(std::max(maxIndex, 1), int(list.size()));
    return list[size_t(Random::Range(0, bound))];
}

/// As PickRandom, and the drawn element is removed from the list.
template <class T> T RemoveRandom(std::vector<T>& list)
{
    if (list.empty()) return T{};
    const size_t i = size_t(Random::Range(0, int(list.size())));
    T picked = std::move(list[i]);
    list.erase(list.begin() + long(i));
    return picked;
}
} // namespace ListExtension
