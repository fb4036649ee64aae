#include "game/Looks/GameLooks.h"

#include <array>

namespace GameLooks
{
namespace
{
int Clamp(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

std::shared_ptr<Material> Make(const char* name, const char* shader, Rgba color, int queue = RenderQueue::Geometry)
{
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->SetColor(color);
    m->renderQueue = queue;
    return m;
}
} // namespace

const char* WoodName(int i)
{
    static const std::array<const char*, kWoodCount> names{"Bamboo", "Distressed", "Painted", "Oak", "Plywood", "Plastic"};
    return names[size_t(Clamp(i, kWoodCount))];
}

const char* ScrewName(int i)
{
    static const std::array<const char*, kScrewCount> names{"Type1", "Type2", "Type3", "Type4", "Type5", "Type6"};
    return names[size_t(Clamp(i, kScrewCount))];
}

std::shared_ptr<Material> WoodMaterial(int i)
{
    static std::array<std::shared_ptr<Material>, kWoodCount> cache;
    static const std::array<Rgba, kWoodCount> colors{Rgba::Hex(0xd9c27a), Rgba::Hex(0x9c7b5b), Rgba::Hex(0x4f8fc0),
                                                     Rgba::Hex(0xc08a4f), Rgba::Hex(0xe0c49a), Rgba::Hex(0xe85d5d)};
    auto& m = cache[size_t(Clamp(i, kWoodCount))];
    if (!m) m = Make(WoodName(i), "Wood", colors[size_t(Clamp(i, kWoodCount))]);
    return m;
}

std::shared_ptr<Mesh> ScrewHeadMesh(int i)
{
    static std::array<std::shared_ptr<Mesh>, kScrewCount> cache;
    auto& m = cache[size_t(Clamp(i, kScrewCount))];
    if (!m)
    {
        m = std::make_shared<Mesh>();
        m->name = std::string("ScrewHead_") + ScrewName(i);
    }
    return m;
}

std::shared_ptr<Material> ScrewMaterial(int i)
{
    static std::array<std::shared_ptr<Material>, kScrewCount> cache;
    static const std::array<Rgba, kScrewCount> colors{Rgba::Hex(0xb8bcc2), Rgba::Hex(0xd4af37), Rgba::Hex(0x3a3d42),
                                                      Rgba::Hex(0xb87333), Rgba::Hex(0x6fb7e0), Rgba::Hex(0xe0e0e0)};
    auto& m = cache[size_t(Clamp(i, kScrewCount))];
    if (!m) m = Make(ScrewName(i), "Metal", colors[size_t(Clamp(i, kScrewCount))]);
    return m;
}

std::shared_ptr<Mesh> ScrewBodyMesh()
{
    static std::shared_ptr<Mesh> m = [] {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "ScrewBody";
        return mesh;
    }();
    return m;
}

std::shared_ptr<Material> ChalkMaterial()
{
    static auto m = [] {
        auto mat = Make("Chalk", "Chalk", Rgba::White(), RenderQueue::Transparent);
        mat->SetColor("_TintColor", Rgba(1, 1, 1, 1));
        return mat;
    }();
    return m;
}

std::shared_ptr<Material> BoardMaterial()
{
    static auto m = Make("Board", "Wood", Rgba::Hex(0x5a3e2b));
    return m;
}

std::shared_ptr<Material> BackgroundMaterial()
{
    static auto m = Make("Background", "Unlit", Rgba::Hex(0xf3e6d3), RenderQueue::Background);
    return m;
}

std::shared_ptr<Material> DragCopyMaterial()
{
    static auto m = [] {
        auto mat = Make("DragCopy", "Wood", Rgba::White(), RenderQueue::Transparent);
        mat->SetColor("_bLayerColorA", Rgba(1, 1, 1, 0.6f));
        return mat;
    }();
    return m;
}
} // namespace GameLooks
