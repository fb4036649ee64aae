// soundgen: writes every sound of the game into the sound folder, or checks that the folder matches.
//   soundgen [--out DIR] [--check]
#include "soundgen/Sounds.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Compares the whole content, not size or time. A file that is missing or cannot be opened counts
// as different, so main reports or writes it.
bool SameBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

// Exit code 2 keeps a wrong command line apart from 1, which stands for differing files or a
// failure.
int Usage()
{
    std::fprintf(stderr, "usage: soundgen [--out DIR] [--check]\n"
                         "  writes the game's sounds into DIR (default: the project's assets/Sounds);\n"
                         "  --check writes nothing and exits 1 when a file is missing or differs\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    fs::path out = JW_DEFAULT_SOUND_DIR;
    bool check = false;
    for (int i = 1; i < argc; ++i)
    {
        // `--out` as the last argument has no directory to take, so it ends in Usage like an
        // unknown option.
        if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else
            return Usage();
    }

    std::vector<SoundGen::GeneratedFile> files;
    try
    {
        // All files are made in memory before the folder is touched, so an exception here leaves
        // the old sounds as they were.
        files = SoundGen::GenerateAll();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }

    std::error_code ec;
    // create_directories also returns false when the folder already exists, so only `ec` tells a
    // real failure. With --check the test stops at `!check` and creates nothing.
    if (!check && !fs::create_directories(out, ec) && ec)
    {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    int differing = 0;
    size_t total = 0;
    for (const auto& f : files)
    {
        fs::path path = out / f.fileName;
        total += f.bytes.size();
        // Comparing first means that a matching file is not rewritten and keeps its modification
        // time.
        bool same = SameBytes(path, f.bytes);
        if (check)
        {
            if (!same)
            {
                ++differing;
                std::printf("differs: %s\n", path.string().c_str());
            }
            continue;
        }
        if (!same)
        {
            std::ofstream o(path, std::ios::binary | std::ios::trunc);
            o.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
            if (!o)
            {
                std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
                return 1;
            }
        }
        std::printf("%-9s %-24s %6.2f s %8zu bytes\n", same ? "unchanged" : "wrote", f.fileName.c_str(),
                    f.seconds, f.bytes.size());
    }
    if (check)
    {
        if (differing)
            std::printf("%d file(s) differ from the generator; run soundgen to rewrite them\n", differing);
        else
            std::printf("all %zu files match the generator\n", files.size());
        return differing ? 1 : 0;
    }
    std::printf("%zu files, %zu bytes in %s\n", files.size(), total, out.string().c_str());
    return 0;
}
