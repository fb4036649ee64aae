#pragma once
// How much a recording backend keeps: its most recent calls, never more than kRecordingLimit, so a
// long run with one installed stays in bounded memory.
#include <cstddef>
#include <utility>
#include <vector>

inline constexpr size_t kRecordingLimit = size_t(1) << 16;

/// Appends `entry`; a list at the limit first drops its older half.
template <class T> void RecordBounded(std::vector<T>& list, T entry)
{
    if (list.size() >= kRecordingLimit) list.erase(list.begin(), list.begin() + long(kRecordingLimit / 2));
    list.push_back(std::move(entry));
}
