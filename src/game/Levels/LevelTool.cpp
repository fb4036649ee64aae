#include "game/Levels/LevelTool.h"

#include <cstdio>

int RunLevelsCommand(const std::vector<std::string>& args)
{
    std::fprintf(stderr, "joinwright levels: '%s' is not available yet\n", args.empty() ? "" : args[0].c_str());
    return 2;
}
