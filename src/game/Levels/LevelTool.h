#pragma once
// The designers' level tool inside the executable: `joinwright levels check|mesh|preview ...`.
#include <string>
#include <vector>

/// `args` are the words after "levels". Returns the process exit status.
int RunLevelsCommand(const std::vector<std::string>& args);
