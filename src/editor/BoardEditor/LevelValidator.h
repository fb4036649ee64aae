#pragma once
// Judges whether the board being composed in the board level editor is a playable level, describes
// it as plain data (LevelSetup) and builds from such a description a level object made of the
// game's own planks with their screw positions.
//
// It searches below its own scene object: the pieces are the active Plank_Editor components, the
// screws the active Screw_Editor components, in hierarchy order (depth first, parents first,
// children in sibling order). A screw belongs to the piece it lies below.
#include "engine/scene/Component.h"
#include "game/Levels/BoardLevel.h"

#include <string>
#include <vector>

class Plank_Editor;
class Screw_Editor;

class LevelValidator : public Component
{
public:
    using PlankSetup = BoardPlankSetup;
    using LevelSetup = BoardLevelSetup;

    /// Asset path of the empty level that built pieces are added to.
    std::string m_BaseLevelTemplate = "BoardEditor/BaseLevel";

    /// Most screws a board may hold (screws not on a piece count too).
    static constexpr int kMaxScrews = 8;

    /// True for a valid board; otherwise false with the first failing rule's message.
    bool ValidateLevel(std::string& errorMessage) const;
    /// The description of the current board, or nullptr when it is not valid.
    std::shared_ptr<LevelSetup> CreateLevelSetup(const std::string& name) const;
    /// The description of the board as it is, valid or not (undo, reopening, tests).
    LevelSetup DescribeBoard(const std::string& name) const;
    /// A new level object built from the description: "Plank i" objects with a Plank, the wood
    /// piece's template below each and "Screw j" markers. nullptr (with an error naming the piece)
    /// when a wood piece template does not exist.
    SceneObject* BuildLevelObjectbFromLevelSetup(const LevelSetup& levelSetup) const;

    std::vector<Plank_Editor*> Pieces() const;
    std::vector<Screw_Editor*> Screws() const;
};
