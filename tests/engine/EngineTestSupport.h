#pragma once
// Shared pieces of the engine suites: an engine per test and a component that writes its
// lifecycle calls into a journal, so a test can compare the order of what happened.
#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/services/Analytics.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineTesting
{
/// A frame length that is exact in binary, so clocks add up without rounding.
inline constexpr float kFrame = 0.125f;

using Journal = std::vector<std::string>;

/// An engine whose audio, haptics and analytics record every call, for tests to assert on (the
/// engine's own defaults are null backends that keep nothing).
class RecordingEngine : public Engine
{
public:
    RecordingEngine()
    {
        SetAudio(std::make_unique<RecordingAudio>());
        SetHaptics(std::make_unique<RecordingHaptics>());
        SetAnalytics(std::make_unique<RecordingAnalytics>());
    }
};

class EngineTest : public ::testing::Test
{
protected:
    Journal journal; // declared first: the engine's teardown still writes into it
    RecordingEngine engine;
    void Step(int frames = 1, float dt = kFrame)
    {
        for (int i = 0; i < frames; ++i)
            engine.Step(dt);
    }
};

/// Writes "<tag>.<call>" for every lifecycle call.
class Recorder : public Component
{
public:
    Recorder(Journal* journal, std::string tag) : m_journal(journal), m_tag(std::move(tag)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& what) { m_journal->push_back(m_tag + "." + what); }
    const std::string& Tag() const { return m_tag; }

private:
    Journal* m_journal;
    std::string m_tag;
};
} // namespace EngineTesting
