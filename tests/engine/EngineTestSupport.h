#pragma once
// Shared pieces of the engine suites: an engine per test and a component that writes its
// lifecycle calls into a journal, so a test can compare the order of what happened.
#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineTesting
{
/// A frame length that is exact in binary, so clocks add up without rounding.
inline constexpr float kFrame = 0.125f;

using Journal = std::vector<std::string>;

class EngineTest : public ::testing::Test
{
protected:
    Journal journal; // declared first: the engine's teardown still writes into it
    Engine engine;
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
