/*
 * Builds one fontconfig configuration per call, from the given folders with or without the
 * system's fonts, and answers each request from it. A request goes through its families in order
 * and takes the closest upright face covering its languages; if none fits, it takes the first
 * suitable face of a sorted sans-serif list. Fontconfig objects are freed by hand, so a face's
 * strings are copied out before the set that owns them is destroyed.
 */
#include "engine/ui/UiFontQuery.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

namespace
{
// The pointer is good only while the string lives; a temporary lasts until the end of the call it
// is passed to.
const FcChar8* Str(const std::string& s)
{
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

bool CoversAll(FcPattern* font, const std::vector<std::string>& languages)
{
    FcLangSet* langs = nullptr;
    // A face without language data passes only when no language is asked for. The set belongs to
    // the pattern and must not be freed here.
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch || !langs) return languages.empty();
    for (const std::string& l : languages)
        if (FcLangSetHasLang(langs, Str(l)) == FcLangDifferentLang) return false;
    return true;
}

std::optional<UiFontFace> FaceOf(FcPattern* font, const std::string& family)
{
    FcChar8* file = nullptr;
    // A face without a file is useless to the caller, while a missing index means face 0 and a
    // missing family name falls back to the one given.
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    UiFontFace face;
    face.path = reinterpret_cast<const char*>(file);
    face.index = index;
    FcChar8* fam = nullptr;
    face.family = FcPatternGetString(font, FC_FAMILY, 0, &fam) == FcResultMatch && fam
                      ? reinterpret_cast<const char*>(fam)
                      : family;
    return face;
}

/// How far a face is from the wanted weight at normal width (0: exactly it).
int Distance(FcPattern* font, int weight)
{
    // Values the pattern lacks count as regular and normal. One unit of weight weighs as much as
    // ten of width: a face 20 off in weight scores 200, a variable one with matching values 5.
    int w = FC_WEIGHT_REGULAR, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &w);
    FcPatternGetInteger(font, FC_WIDTH, 0, &width);
    FcBool variable = FcFalse;
    FcPatternGetBool(font, FC_VARIABLE, 0, &variable);
    // A variable face opens at its default instance, which need not be the weight asked for.
    return std::abs(w - weight) * 10 + std::abs(width - FC_WIDTH_NORMAL) + (variable ? 5 : 0);
}

// Owns the configuration and frees it once, hence no copies. config may be null after
// construction, which Find checks.
struct Config
{
    FcConfig* config = nullptr;
    Config(const std::vector<std::string>& folders, bool systemFonts)
    {
        config = systemFonts ? FcInitLoadConfigAndFonts() : FcConfigCreate();
        if (!config) return;
        // File by file: a folder added whole wants a cache folder, which a bare configuration lacks.
        for (const std::string& folder : folders)
        {
            // Each increment sets ec anew, so an entry that cannot be examined is skipped, while a
            // failed increment ends the walk of that folder.
            std::error_code ec;
            for (std::filesystem::recursive_directory_iterator
                     it(folder, std::filesystem::directory_options::skip_permission_denied, ec),
                 end;
                 !ec && it != end; it.increment(ec))
                if (it->is_regular_file(ec)) FcConfigAppFontAddFile(config, Str(it->path().string()));
        }
    }
    ~Config()
    {
        if (config) FcConfigDestroy(config);
    }
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;
};

std::optional<UiFontFace> FindOne(const Config& cfg, const UiFontRequest& request)
{
    const int weight = request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    // The listed patterns carry only these properties, so whatever CoversAll, FaceOf and Distance
    // read must be named here.
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, FC_WIDTH, FC_LANG, FC_VARIABLE, nullptr);
    std::optional<UiFontFace> found;
    for (const std::string& family : request.families)
    {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, Str(family));
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcFontSet* set = FcFontList(cfg.config, pattern, objects);
        FcPatternDestroy(pattern);
        if (!set) continue;
        int best = std::numeric_limits<int>::max();
        FcPattern* bestFont = nullptr;
        for (int i = 0; i < set->nfont; ++i)
        {
            FcPattern* font = set->fonts[i];
            if (!CoversAll(font, request.languages)) continue;
            const int d = Distance(font, weight);
            // On a tie the first face listed stays. There is no upper limit, so a bold request can
            // get a regular face when the family has nothing closer.
            if (d < best)
            {
                best = d;
                bestFont = font;
            }
        }
        // Must run before the set is destroyed, because bestFont points into it.
        if (bestFont) found = FaceOf(bestFont, family);
        FcFontSetDestroy(set);
        if (found) break;
    }
    FcObjectSetDestroy(objects);
    if (found) return found;

    // None of the families: the configuration's own choice of a sans-serif face for the languages.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, Str("sans-serif"));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    if (!request.languages.empty())
    {
        FcLangSet* langs = FcLangSetCreate();
        for (const std::string& l : request.languages)
            FcLangSetAdd(langs, Str(l));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    // Both substitutions must come before the sort: they apply the configuration's rules and fill
    // in defaults for the pattern.
    FcConfigSubstitute(cfg.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the list untrimmed, so faces that add no new characters are still there for
    // the language check.
    FcFontSet* sorted = FcFontSort(cfg.config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!sorted) return std::nullopt;
    for (int i = 0; i < sorted->nfont && !found; ++i)
    {
        FcPattern* font = sorted->fonts[i];
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        // Sorting ranks by slant and language but does not filter, so both are checked again; the
        // nearest face that passes wins.
        if (slant == FC_SLANT_ROMAN && CoversAll(font, request.languages)) found = FaceOf(font, "");
    }
    FcFontSetDestroy(sorted);
    return found;
}
} // namespace

std::vector<std::optional<UiFontFace>> UiFontQuery::Find(const std::vector<UiFontRequest>& requests,
                                                         const std::vector<std::string>& folders,
                                                         bool systemFonts)
{
    // One entry per request in the same order, since Search matches them to slots by position.
    // Without a configuration they all stay empty.
    std::vector<std::optional<UiFontFace>> out(requests.size());
    Config cfg(folders, systemFonts);
    if (!cfg.config) return out;
    for (size_t i = 0; i < requests.size(); ++i)
        out[i] = FindOne(cfg, requests[i]);
    return out;
}
