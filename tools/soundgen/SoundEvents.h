#pragma once
// Every sound and music event the game plays, under the name it plays it by. The sound generator makes
// one file per entry (assets/Sounds/<name>.wav); the tests check that the committed folder has them all
// and that the game plays no event missing here. Add a name here together with its recipe in Sounds.cpp.
#include <array>
#include <string_view>

namespace SoundGen
{
enum class EventKind
{
    Effect, ///< plays once
    Loop,   ///< loops while it plays (marked in sounds.json)
    Music,  ///< a music track (always loops)
};

struct SoundEvent
{
    std::string_view name;
    EventKind kind;
    std::string_view use; ///< where the game plays it
};

inline constexpr std::array kSoundEvents{
    SoundEvent{"plankdrop_1", EventKind::Effect, "a plank falls onto the board; the screen shakes"},
    SoundEvent{"board_thump", EventKind::Effect, "a piece is finished"},
    SoundEvent{"whoosh", EventKind::Effect, "the board slides"},
    SoundEvent{"screw_dropping_2", EventKind::Effect, "a screw drops into its hole"},
    SoundEvent{"screwing_nice", EventKind::Loop, "screwing at rating NICE"},
    SoundEvent{"screwing_good", EventKind::Loop, "screwing at rating GOOD"},
    SoundEvent{"screwing_great", EventKind::Loop, "screwing at rating GREAT"},
    SoundEvent{"screwing_excellent", EventKind::Loop, "screwing at rating EXCELLENT"},
    SoundEvent{"screwing_perfect", EventKind::Loop, "screwing at rating PERFECT"},
    SoundEvent{"star_pling", EventKind::Effect, "a star lands; the coin counter grows"},
    SoundEvent{"coin_reward", EventKind::Effect, "the star circle pays its coins"},
    SoundEvent{"gallery_unlock", EventKind::Effect,
               "the gallery shows a new object; the star circle is full"},
    SoundEvent{"finalpiece_reveal", EventKind::Effect, "the finished object lifts, spins and is revealed"},
    SoundEvent{"Plop_1", EventKind::Effect, "each step of the shop's random pick"},
    SoundEvent{"shape_wrong", EventKind::Effect, "a shape dropped on an outline that is not its own"},
    SoundEvent{"Music_Track_01", EventKind::Music, "the music of the main screen"},
};
} // namespace SoundGen
