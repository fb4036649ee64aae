#include "editor/PuzzleEditor/PuzzleEditorScene.h"

#include "editor/EditorUi/EditorUi.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"

void RegisterPuzzleEditorScene()
{
    Engine::Get().Scenes().Register(
        "PuzzleEditor",
        [](Scene&)
        {
            SceneObject* root = SceneObject::Create("PuzzleEditor");
            SceneObject* cam = SceneObject::Create("Editor Camera", root);
            Camera* camera = cam->AddComponent<Camera>();
            camera->background = Rgba::Hex(0x2b2f36);
            auto* ui = root->AddComponent<EditorUi>();
            ui->AddPanel({"Puzzle editor", {10, 10}, {360, 120}}, nullptr,
                         [](EditorUi& u) { u.Text("The puzzle editor's panels are being built."); });
        });
}
