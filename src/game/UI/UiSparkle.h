#pragma once
// A burst of small sparkles drawn in the UI (a particle effect for widgets): Play spreads a ring of
// star sprites outward from the object, fading and shrinking; looping keeps new bursts coming until
// Stop. The sprites are children of the effect's object.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>
#include <vector>

class UiSprite;

class UiSparkle : public Component
{
public:
    std::string sprite = "sparkle";
    int count = 8;
    float radius = 110;    ///< UI units travelled by each sparkle
    float size = 40;       ///< UI units at the start
    float lifetime = 0.6f; ///< seconds of one burst
    bool looping = false;
    Rgba color{1.0f, 0.93f, 0.55f, 1.0f};
    int depth = 30;

    void Play();
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    void Update() override;
    void OnDisable() override;

private:
    void Clear();
    std::vector<Handle<UiSprite>> m_Sparks;
    std::vector<Vec2> m_Directions;
    float m_Age = 0;
    bool m_Playing = false;
};
