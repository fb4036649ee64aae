// uiart: writes the UI atlas (ui_atlas.png and ui_atlas.json) into a folder, by default assets/UI.
//   uiart [OUTPUT_DIR]
#include "uiart/UiArt.h"

#include "engine/render/Texture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Build fills the picture and its description together in memory, and nothing is written unless it
// succeeds. The PNG goes out before the JSON, so a failure on the JSON leaves the new picture on
// disk. Each reported failure returns 1.
int main(int argc, char** argv)
{
    const std::filesystem::path out = argc > 1 ? argv[1] : JW_DEFAULT_UI_DIR;
    std::error_code ec;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(out, ec);
    Texture2D atlas(UiArt::kAtlasSize, UiArt::kAtlasSize, false, true);
    nlohmann::json doc;
    if (!UiArt::Build(atlas, doc))
    {
        std::fprintf(stderr, "uiart: the sprites do not fit into %d x %d pixels\n", UiArt::kAtlasSize,
                     UiArt::kAtlasSize);
        return 1;
    }
    if (!atlas.SavePng((out / "ui_atlas.png").string()))
    {
        std::fprintf(stderr, "uiart: cannot write %s\n", (out / "ui_atlas.png").string().c_str());
        return 1;
    }
    std::ofstream json(out / "ui_atlas.json");
    json << doc.dump(1) << "\n";
    // A failed open also sets the stream's fail state, so this test catches it too.
    if (!json)
    {
        std::fprintf(stderr, "uiart: cannot write %s\n", (out / "ui_atlas.json").string().c_str());
        return 1;
    }
    std::printf("uiart: wrote %zu sprites to %s\n", doc["sprites"].size(), out.string().c_str());
    return 0;
}
