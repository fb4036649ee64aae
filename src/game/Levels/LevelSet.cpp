#include "game/Levels/LevelSet.h"

const std::vector<std::string>& DefaultStartOrder()
{
    // Few, large pieces first; more pieces and finer shapes later.
    static const std::vector<std::string> order = {
        "Heart", "Apple", "House", "Shield", "Mushroom", "PineTree", "Sailboat", "Star", "Rocket", "Guitar",
    };
    return order;
}
