/*
 * Maps asset paths to builder functions in one shared registry; Instantiate looks up a path,
 * creates a root object and lets the builder fill it.
 */
#include "engine/scene/Templates.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <map>

namespace Templates
{
namespace
{
std::map<std::string, TemplateBuilder, std::less<>>& Registry()
{
    // Built on the first call, so code that registers during static initialisation finds it ready.
    static std::map<std::string, TemplateBuilder, std::less<>> s_registry;
    return s_registry;
}
} // namespace

void Register(const std::string& path, TemplateBuilder builder)
{
    // A second registration of a path replaces the first.
    Registry()[path] = std::move(builder);
}
void Unregister(const std::string& path)
{
    Registry().erase(path);
}
bool Exists(std::string_view path)
{
    return Registry().find(path) != Registry().end();
}
void Clear()
{
    Registry().clear();
}

SceneObject* Instantiate(std::string_view path, SceneObject* parent, IfMissing ifMissing)
{
    auto it = Registry().find(path);
    if (it == Registry().end())
    {
        if (ifMissing == IfMissing::Warn) Log::Warning(Cat("No object template at '", path, "'"));
        return nullptr;
    }
    size_t slash = path.rfind('/');
    // "A/B/C" gives "C"; a path without a slash is the name itself.
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    SceneObject* root = SceneObject::Create(name, parent);
    // Runs a copy, since replacing or erasing this entry would destroy the function during its own
    // call.
    TemplateBuilder builder = it->second; // the builder may register templates itself
    builder(*root);
    return root;
}
} // namespace Templates
