/*
 * Reads polygon files into a catalogue on the first request, then adds meshes and a picture to an
 * entry when they are first asked for. Lookups go through Find, which triggers the loading.
 * Replacing the catalogue, by Reset or the session reset, invalidates the pointers and references
 * that Names and Polygon gave out, while meshes and pictures held by shared pointer live on.
 */
#include "game/Levels/WoodPieces.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/GameState.h"
#include "game/Levels/MeshGenerator.h"
#include "game/Levels/PieceImageCreator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

using nlohmann::json;

namespace WoodPieces
{
namespace
{
// The points are set at loading; the other members stay null until first requested.
struct Shape
{
    std::vector<Vec2> points;
    std::shared_ptr<Mesh> mesh, shadow;
    std::shared_ptr<Texture2D> picture;
};

struct Catalogue
{
    // Kept apart from an empty list, so a folder without usable shapes is not scanned again on
    // each call.
    bool loaded = false;
    std::vector<std::string> names;
    // Map entries do not move when others are added, so a Shape pointer from Find holds until the
    // catalogue is replaced.
    std::map<std::string, Shape> shapes;
};

Catalogue& C()
{
    static Catalogue c;
    return c;
}
// A cache of the asset folder's pieces: it lives across scene loads and goes with the session.
const Tollendal::Joinwright::GameStateReset
    kCatalogueReset("WoodPieces", Tollendal::Joinwright::GameStateKind::Session, [] { C() = Catalogue{}; });

/// The polygon of one file, or an error naming what is wrong.
bool ParseShape(const std::string& text, std::vector<Vec2>& out, std::string& error)
{
    // The false turns exceptions off: bad text gives a discarded value, tested next.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return (error = "is not valid JSON"), false;
    if (!j.is_object() || !j.contains("m_Points") || !j["m_Points"].is_array())
        return (error = "has no list \"m_Points\" of [x, y] pairs"), false;
    const json& pts = j["m_Points"];
    if (pts.size() < 3 || pts.size() > 512)
        return (error = Cat("has ", pts.size(), " points (a shape needs 3 to 512)")), false;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        const json& p = pts[i];
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
            return (error = Cat("m_Points[", i, "] is not a pair of numbers")), false;
        const Vec2 v(p[0].get<float>(), p[1].get<float>());
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || std::abs(v.x) > 50 || std::abs(v.y) > 50)
            return (error = Cat("m_Points[", i, "] lies outside -50 to 50 board units")), false;
        // A later bad point leaves earlier ones in the output, so the caller must drop the list
        // when an error is set.
        out.push_back(v);
    }
    // Counter-clockwise, as the mesh generator expects.
    float area = 0;
    // The shoelace sum gives twice the signed area, positive for counter-clockwise; the modulo
    // joins the last point to the first. The unit square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1
    // + 0 = 2.
    for (size_t i = 0; i < out.size(); ++i)
    {
        const Vec2 a = out[i], b = out[(i + 1) % out.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::abs(area) < 1e-4f) return (error = "encloses no area"), false;
    if (area < 0) std::reverse(out.begin(), out.end());
    return true;
}

void EnsureLoaded()
{
    Catalogue& c = C();
    if (c.loaded) return;
    // Set before reading, so broken files are reported once and not on every lookup.
    c.loaded = true;
    for (const AssetFile& file : Assets::ListFolder(kFolder, ".json"))
    {
        std::string error;
        std::vector<Vec2> points;
        const auto text = Assets::ReadFile(file.path);
        if (!text)
            error = "cannot be read";
        else
            ParseShape(*text, points, error);
        // The error text is the failure flag for both the reading and the parsing; ParseShape's
        // return value is not needed.
        if (!error.empty())
        {
            Log::Error(
                Cat("[WoodPieces] ", kFolder, "/", file.name, ".json ", error, "; the shape is left out"));
            continue;
        }
        c.names.push_back(file.name);
        c.shapes[file.name].points = std::move(points);
    }
    if (c.names.empty())
        Log::Warning(Cat("[WoodPieces] no wood-piece shapes in the asset folder \"", kFolder,
                         "\"; the board editor's palette is empty (check --assets)"));
}

Shape* Find(const std::string& name)
{
    EnsureLoaded();
    auto it = C().shapes.find(name);
    return it == C().shapes.end() ? nullptr : &it->second;
}
} // namespace

const std::vector<std::string>& Names()
{
    EnsureLoaded();
    return C().names;
}

const std::vector<Vec2>* Polygon(const std::string& name)
{
    Shape* s = Find(name);
    return s ? &s->points : nullptr;
}

// The slab and its shadow stand-in are built together, from one triangulation of the outline.
void BuildMeshes(Shape& s, const std::string& name)
{
    // Only the missing one of the two is filled in below, so a mesh already handed out stays the
    // shared one.
    if (s.mesh && s.shadow) return;
    MeshGenerator::PieceMeshes built = MeshGenerator::BuildPieceMeshes(s.points, 1.0f, false);
    if (!s.mesh)
    {
        s.mesh = std::move(built.slab);
        s.mesh->name = name;
    }
    if (!s.shadow) s.shadow = std::move(built.shadow);
}

std::shared_ptr<Mesh> PieceMesh(const std::string& name)
{
    Shape* s = Find(name);
    if (!s) return nullptr;
    BuildMeshes(*s, name);
    return s->mesh;
}

std::shared_ptr<Mesh> ShadowMesh(const std::string& name)
{
    Shape* s = Find(name);
    if (!s) return nullptr;
    BuildMeshes(*s, name);
    return s->shadow;
}

std::shared_ptr<Texture2D> Picture(const std::string& name)
{
    Shape* s = Find(name);
    if (!s) return nullptr;
    // Needs just the outline, so a preview can be shown without building the slab.
    if (!s->picture) s->picture = PieceImageCreator::CreatePreviewTextureFromOutline(s->points);
    return s->picture;
}

std::string TemplatePath(const std::string& name)
{
    return std::string(kFolder) + "/" + name;
}

void RegisterTemplates()
{
    // The callback holds its own copy of the name and looks the meshes up when it runs. It
    // therefore keeps no reference into the catalogue, and after a reset it reads the shapes
    // again.
    for (const std::string& name : Names())
        Templates::Register(TemplatePath(name),
                            [name](SceneObject& root)
                            {
                                root.AddComponent<MeshFilter>()->mesh = PieceMesh(name);
                                root.AddComponent<MeshRenderer>()->shadowMesh = ShadowMesh(name);
                            });
}

void Reset()
{
    // Also clears the loaded flag, which is what makes the next lookup read the folder again.
    C() = Catalogue{};
}
} // namespace WoodPieces
