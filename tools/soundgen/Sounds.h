#pragma once
// The game's sounds, made from their recipes. Same bytes on every run.
#include "soundgen/SoundEvents.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SoundGen
{
struct GeneratedFile
{
    std::string fileName; ///< "<event>.wav", or the manifest "sounds.json"
    std::vector<uint8_t> bytes;
    double seconds = 0; ///< length of the sound (0 for the manifest)
};

/// The file of one event.
GeneratedFile Generate(const SoundEvent& event);
/// The manifest that marks the looping events for the mixer backend.
GeneratedFile Manifest();
/// Every event's file, in the order of kSoundEvents, then the manifest.
std::vector<GeneratedFile> GenerateAll();

/// A 16-bit PCM WAV file (RIFF, "fmt ", "data"; nothing else).
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int rate, int channels);
} // namespace SoundGen
