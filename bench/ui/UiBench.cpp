// Frame costs of the UI toolkit: building the draw data of a screen of 200 widgets and 2,000 glyphs
// (steady, and with every label laid out again), and relabelling every label after a language
// change. The budget is 1 ms of CPU per frame for the screen, 2 ms with every label laid out (and
// shaped) again, and one frame (16.7 ms) for a relabel.
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFont.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiLocalization.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/UiSprite.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

namespace
{
// One ready-made UI scene per benchmark: the constructor loads a string table, builds a root,
// camera, panels, sprites and labels, then runs one step and one build, so the timed loops start
// on a screen that has already been built once. The benchmarks then call the camera directly and
// never step the engine again, which leaves only UI work in their figures.
struct Screen
{
    // Constructed before the constructor body creates scene objects, and still alive while the
    // destructor body runs.
    Engine engine;
    UiCamera* camera = nullptr;
    // Borrowed pointers in creation order: labels[i] was made from key @K followed by i.
    std::vector<UiLabel*> labels;

    /// `labels` labels of 40 characters and 200 - labels sprites.
    explicit Screen(int labelCount, bool keyed)
    {
        Log::SetConsoleLevel(LogLevel::Error);
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        engine.Screen().width = 1080;
        engine.Screen().height = 1920;
        UiLocalization::Reset();
        std::string table = "{";
        // One entry per label, each with an English and a German text. The comma goes before every
        // entry but the first, so zero labels still give a valid empty table.
        for (int i = 0; i < labelCount; ++i)
            table += Cat(i ? "," : "", "\"@K", i, "\": {\"English\": \"Level ", 1000 + i,
                         ": Drag the wooden shapes onto outlines!\", \"German\": \"Stufe ", 1000 + i,
                         ": Zieh die Holzformen auf ihre Umrisse!!\"}");
        table += "}";
        UiLocalization::LoadTable(table, false, "bench");
        SceneObject* root = SceneObject::Create("UI Root");
        root->AddComponent<UiRoot>();
        SceneObject* cam = SceneObject::Create("Camera", root);
        camera = cam->AddComponent<UiCamera>();
        std::vector<SceneObject*> panels;
        for (int p = 0; p < 4; ++p)
        {
            panels.push_back(SceneObject::Create("Panel", cam));
            panels.back()->AddComponent<UiPanel>()->depth = p;
        }
        {
            for (int i = 0; i < 200 - labelCount; ++i)
            {
                // Neighbouring sprites go to different panels, and each panel's band starts 450
                // higher than the last. Sprite 57 goes to panel 1 at x = 7 * 100 - 450 = 250 and y
                // = 1 * 100 - 900 + 450 = -350.
                const int p = i % 4;
                SceneObject* o = SceneObject::Create("Sprite", panels[size_t(p)]);
                o->GetTransform().SetLocalPosition(
                    {float(i % 10) * 100 - 450, float(i / 40) * 100 - 900 + float(p) * 450, 0});
                auto* s = o->AddComponent<UiSprite>();
                s->SetSprite(i % 3 ? "button" : "star_full");
                s->type = i % 3 ? UiSpriteType::Sliced : UiSpriteType::Simple;
                s->size = {90, 90};
            }
        }
        for (int i = 0; i < labelCount; ++i)
        {
            SceneObject* o = SceneObject::Create("Label", cam);
            o->GetTransform().SetLocalPosition({0, float(i) * 36 - 900, 0});
            auto* l = o->AddComponent<UiLabel>();
            l->size = {1000, 40};
            l->fontSize = 32;
            // A keyed label can follow a later language change. The other kind gets the text
            // looked up once, here, so the table has to be loaded before this loop.
            if (keyed)
                l->SetKey(Cat("@K", i));
            else
                l->SetText(UiLocalization::Get(Cat("@K", i)));
            labels.push_back(l);
        }
        engine.Step(1.0f / 60.0f);
        camera->BuildDrawData(); // glyphs rasterised once, as in any frame after the first
    }
    // Localization is static state shared by every Screen, so it is reset at both ends to keep one
    // benchmark's table and language out of the next.
    ~Screen() { UiLocalization::Reset(); }
};

// Counts text quads from the batches whose alpha is coverage, at four vertices a glyph: 8,000 such
// vertices are 2,000 glyphs. Sprite batches are left out.
size_t Glyphs(const UiDrawData& d)
{
    size_t n = 0;
    for (const UiBatch& b : d.batches)
        if (b.alphaIsCoverage) n += b.vertices.size() / 4;
    return n;
}

// The steady case: 50 labels and 150 sprites, with nothing changed between builds. The glyph count
// inside the loop visits batches, not vertices.
void BM_BuildDrawData_200Widgets2000Glyphs(benchmark::State& state)
{
    Screen screen(50, false);
    size_t glyphs = 0;
    for (auto _ : state)
    {
        const UiDrawData* d = screen.camera->BuildDrawData();
        benchmark::DoNotOptimize(d);
        glyphs = Glyphs(*d);
    }
    state.counters["widgets"] = double(screen.camera->LastWidgetCount());
    state.counters["glyphs"] = double(glyphs);
}
BENCHMARK(BM_BuildDrawData_200Widgets2000Glyphs)->Unit(benchmark::kMicrosecond);

void BM_LayoutAndBuild_200Widgets2000Glyphs(benchmark::State& state)
{
    Screen screen(50, false);
    int flip = 0;
    for (auto _ : state)
    {
        // Every label gets a new text of the same length: all 2,000 glyphs are laid out again.
        for (size_t i = 0; i < screen.labels.size(); ++i)
            screen.labels[i]->SetText(
                Cat(flip ? "Level " : "Stufe ", 1000 + i, ": Drag the wooden shapes onto outlines!"));
        // Starting at 0 makes the first pass write "Stufe 1000: Drag...", which matches neither
        // table text, and flipping makes each pass differ from the one before. The same two sets
        // of texts keep coming back, unlike in the next benchmark.
        flip ^= 1;
        benchmark::DoNotOptimize(screen.camera->BuildDrawData());
    }
    // This extra build comes after the loop, so it is not timed.
    state.counters["glyphs"] = double(Glyphs(*screen.camera->BuildDrawData()));
}
BENCHMARK(BM_LayoutAndBuild_200Widgets2000Glyphs)->Unit(benchmark::kMicrosecond);

/// As above, but no text was seen before (the numbers change every frame), so every run of every
/// label is shaped anew: English, Russian and Japanese (in the Japanese font).
void BM_LayoutNewTextsAndBuild_200Widgets2000Glyphs(benchmark::State& state)
{
    static const char* const texts[] = {": Drag the wooden shapes onto outlines!",
                                        ": Перетащи деревянные фигуры на контуры!",
                                        "：木のピースを板の線に合わせて置こう。ネジを回して固定"};
    const int language = int(state.range(0));
    Screen screen(50, false);
    if (language == 2)
        for (UiLabel* l : screen.labels)
            l->SetFont(UiFontLibrary::Get(UiFontLibrary::Slot::Japanese));
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        // The step of 64 exceeds the 50 labels, so no number repeats: frame 1 uses 100064 to
        // 100113 and frame 2 starts at 100128. With more than 64 labels the ranges would overlap
        // and texts would recur.
        for (size_t i = 0; i < screen.labels.size(); ++i)
            screen.labels[i]->SetText(Cat(100000 + frame * 64 + int(i), texts[language]));
        benchmark::DoNotOptimize(screen.camera->BuildDrawData());
    }
    state.counters["glyphs"] = double(Glyphs(*screen.camera->BuildDrawData()));
    state.SetLabel(language == 0 ? "English" : language == 1 ? "Russian" : "Japanese");
}
BENCHMARK(BM_LayoutNewTextsAndBuild_200Widgets2000Glyphs)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// All 200 widgets are keyed labels, with no sprites. The language alternates, so each pass is a
// real change, and the switch is timed together with the build that follows it.
void BM_RelabelEveryLabelAfterALanguageChange(benchmark::State& state)
{
    Screen screen(200, true);
    bool german = false;
    for (auto _ : state)
    {
        german = !german;
        UiLocalization::SetLanguage(german ? "German" : "English");
        benchmark::DoNotOptimize(screen.camera->BuildDrawData());
    }
    state.counters["labels"] = double(screen.labels.size());
}
BENCHMARK(BM_RelabelEveryLabelAfterALanguageChange)->Unit(benchmark::kMicrosecond);

// Times the first build of 100 Korean labels after a font reset, and counts the font faces opened
// during it. Creating and destroying the labels happens with the timer paused.
void BM_NewLanguageFontOpensOnce(benchmark::State& state)
{
    Screen screen(0, false);
    int opened = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        UiFontLibrary::Reset(); // a fresh start: the Korean font is not open yet
        auto korean = UiFontLibrary::Get(UiFontLibrary::Slot::Korean);
        std::vector<SceneObject*> made;
        for (int i = 0; i < 100; ++i)
        {
            SceneObject* o =
                SceneObject::Create("Korean", screen.camera->Root() ? &screen.camera->Object() : nullptr);
            auto* l = o->AddComponent<UiLabel>();
            l->size = {800, 60};
            l->SetFont(korean);
            l->SetText("다음 레벨로 가기");
            made.push_back(o);
        }
        // Read after the font was fetched and the texts set, so the difference covers only faces
        // opened by the timed build.
        const int before = UiFont::FaceLoadCount();
        state.ResumeTiming();
        benchmark::DoNotOptimize(screen.camera->BuildDrawData());
        state.PauseTiming();
        opened = UiFont::FaceLoadCount() - before;
        // Removed at once, or the labels would pile up and the third pass would build 300 instead
        // of 100.
        for (SceneObject* o : made)
            SceneObject::DestroyImmediate(o);
        state.ResumeTiming();
    }
    // Holds the count from the last pass, not a sum over the three.
    state.counters["faces_opened_for_100_labels"] = double(opened);
}
BENCHMARK(BM_NewLanguageFontOpensOnce)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

JW_BENCHMARK_MAIN()
