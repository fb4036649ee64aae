#pragma once
// Object templates: builder functions registered under their asset path ("Screw",
// "UserInterface/Windows/Window_Settings", …). They hold the designer-set values.
// A missing template is an answer of none, never a crash.
#include <functional>
#include <string>
#include <string_view>

class SceneObject;

/// Fills a freshly created root object of the template (named after the path's last segment).
using TemplateBuilder = std::function<void(SceneObject& root)>;

namespace Templates
{
void Register(const std::string& path, TemplateBuilder builder);
void Unregister(const std::string& path);
bool Exists(std::string_view path);
/// What Instantiate does when no template has the path.
enum class IfMissing
{
    Warn,  ///< log a warning that names the path (for everything a player's action asked for)
    Quiet, ///< say nothing: the caller reports it in its own words or has a stand-in
};
/// Builds the template under `parent` (or as a root of the active scene). nullptr when no template
/// has that path.
SceneObject* Instantiate(std::string_view path, SceneObject* parent = nullptr,
                         IfMissing ifMissing = IfMissing::Warn);
void Clear();
} // namespace Templates
