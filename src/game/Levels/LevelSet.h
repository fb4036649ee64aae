#pragma once
// The shipped level set.
#include <string>
#include <vector>

/// Record names of the first levels, in the order a new player meets them (easy to harder).
/// Saved level number n plays entry n - 1 while n is within the list.
const std::vector<std::string>& DefaultStartOrder();
