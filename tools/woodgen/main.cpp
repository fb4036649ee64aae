// Writes every procedural texture of the game scene as PNG: `woodgen [--out DIR]`.
#include "engine/core/Engine.h"
#include "game/Looks/WoodTextures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    std::string out = JW_DEFAULT_TEXTURE_DIR;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: woodgen [--out DIR]\n");
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    Engine engine; // the generators log through the engine's facilities
    for (const auto& t : GameLooks::GenerateAllTextures())
    {
        const std::string path = (std::filesystem::path(out) / (t->name + ".png")).string();
        if (!t->SavePng(path))
        {
            std::fprintf(stderr, "woodgen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
