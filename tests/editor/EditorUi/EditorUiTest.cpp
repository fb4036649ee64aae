// The editors' panel layer driven headless: widgets found by path, clicked and typed into through the
// engine's input, exactly as a person's mouse and keyboard reach them.
#include "editor/EditorUi/EditorUi.h"
#include "editor/EditorUi/EditorUiDriver.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

namespace
{
class EditorUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.Screen().width = 1280;
        engine.Screen().height = 800;
        root = SceneObject::Create("Editor");
        ui = root->AddComponent<EditorUi>();
        owner = SceneObject::Create("Owner")->AddComponent<Component>();
    }
    Engine engine;
    SceneObject* root = nullptr;
    EditorUi* ui = nullptr;
    Component* owner = nullptr;
};

TEST_F(EditorUiTest, ClickingAButtonCallsItsOperationOnceAndThePanelGoesWithItsOwner)
{
    int pressed = 0;
    bool show = true;
    ui->AddPanel({"Tools", {20, 20}, {240, 120}}, owner,
                 [&](EditorUi& u)
                 {
                     if (u.Button("Trace")) ++pressed;
                 });
    EditorUiDriver drive(engine, *ui);
    ASSERT_TRUE(drive.Click("Tools/Trace"));
    EXPECT_EQ(pressed, 1);
    // The button lies inside its panel, which starts 20 px from the top-left corner (origin bottom-left).
    const Rect panel = *ui->ItemRect("Tools"), button = *ui->ItemRect("Tools/Trace");
    EXPECT_FLOAT_EQ(panel.x, 20);
    EXPECT_FLOAT_EQ(panel.y + panel.height, 800 - 20);
    EXPECT_TRUE(panel.Contains(button.Center()));
    // Over the panel ImGui has the pointer; away from it the scene tools have it.
    EXPECT_TRUE(ui->WantsPointer());
    drive.MoveTo({900, 100});
    drive.Step(2);
    EXPECT_FALSE(ui->WantsPointer());
    // A click beside the button does nothing.
    drive.ClickAt({900, 100});
    EXPECT_EQ(pressed, 1);

    SceneObject::Destroy(&owner->Object());
    drive.Step(2);
    EXPECT_FALSE(ui->HasPanel("Tools"));
    EXPECT_FALSE(ui->ItemRect("Tools/Trace"));
    (void)show;
}

TEST_F(EditorUiTest, TextFieldTakesUtf8TextEventsAndKeys)
{
    std::string name = "old";
    ui->AddPanel({"Save", {20, 20}, {400, 120}}, owner, [&](EditorUi& u) { u.InputText("Name", &name); });
    EditorUiDriver drive(engine, *ui);
    ASSERT_TRUE(drive.TypeInto("Save/Name", "Vogelhäuschen 鳥"));
    EXPECT_EQ(name, "Vogelhäuschen 鳥");
    EXPECT_TRUE(ui->WantsKeyboard());
    drive.Shortcut(Key::Backspace);
    EXPECT_EQ(name, "Vogelhäuschen "); // one character, all three bytes of it
    drive.Type("Nest");
    EXPECT_EQ(name, "Vogelhäuschen Nest");
}

TEST_F(EditorUiTest, HiddenPanelsAreNotDrawnAndDrawDataSitsOverTheGameUi)
{
    bool visible = false;
    int checks = 0;
    bool value = false;
    EditorPanelDesc desc{"Options", {-10, -10}, {200, 100}};
    desc.visible = [&] { return visible; };
    ui->AddPanel(desc, owner,
                 [&](EditorUi& u)
                 {
                     if (u.Checkbox("Snap", &value)) ++checks;
                 });
    EditorUiDriver drive(engine, *ui);
    drive.Step(2);
    EXPECT_FALSE(ui->ItemRect("Options/Snap"));
    EXPECT_FALSE(drive.PointAt("Options/Snap"));

    visible = true;
    ASSERT_TRUE(drive.Click("Options/Snap"));
    EXPECT_TRUE(value);
    EXPECT_EQ(checks, 1);
    // Anchored 10 px from the bottom-right corner.
    const Rect panel = *ui->ItemRect("Options");
    EXPECT_FLOAT_EQ(panel.x + panel.width, 1280 - 10);
    EXPECT_FLOAT_EQ(panel.y, 10);

    // The renderer gets the panel as textured triangles in window pixels, clipped to the panel.
    const UiDrawData* data = engine.BuildUiDrawData();
    ASSERT_NE(data, nullptr);
    ASSERT_FALSE(data->batches.empty());
    for (const UiBatch& b : data->batches)
    {
        ASSERT_TRUE(b.texture);
        ASSERT_EQ(b.indices.size() % 3, 0u);
        for (const UiVertex& v : b.vertices)
        {
            EXPECT_GE(v.position.x, panel.x - 1);
            EXPECT_LE(v.position.y, panel.y + panel.height + 1);
        }
        for (uint32_t i : b.indices)
            ASSERT_LT(i, b.vertices.size());
    }
    EXPECT_EQ(std::vector<std::string>{"Options"}, ui->DrawnPanels());

    SceneObject::Destroy(root);
    drive.Step();
    EXPECT_EQ(engine.OverlayDrawSource(), nullptr);
    EXPECT_EQ(EditorUi::Current(), nullptr);
}
} // namespace
