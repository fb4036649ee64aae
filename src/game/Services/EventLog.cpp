#include "game/Services/EventLog.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "game/GameState.h"
#include "game/Gameplay/Plank.h"

#include <nlohmann/json.hpp>

#include <deque>

namespace EventLog
{
namespace
{
// A "save" line is written only once its values are on disk, and every line after it waits behind
// it, so the log keeps its order and a run stopped hard never logs a save the disk does not hold.
// The main thread does not wait for the disk: the preference store tells when the write is done.
struct Held
{
    std::string text;
    bool save = false;
};
struct State
{
    FILE* file = nullptr;
    bool ownsFile = false;
    long lines = 0;
    std::deque<Held> held;
    int savesOnDisk = 0;     ///< held saves the store has finished writing
    uint64_t generation = 0; ///< a new one per Open, so a late word of a closed log does nothing
};
State& S()
{
    static State s;
    return s;
}

void WriteText(const std::string& text)
{
    State& s = S();
    std::fputs(text.c_str(), s.file);
    std::fputc('\n', s.file);
    // Each line reaches the file at once: a run stopped hard (a crash, SIGKILL) keeps every line
    // written up to that moment, which is what a run's log is checked for.
    std::fflush(s.file);
    ++s.lines;
}

/// Writes the held lines up to the first save not yet on disk.
void Release()
{
    State& s = S();
    while (s.file && !s.held.empty())
    {
        Held& h = s.held.front();
        if (h.save)
        {
            if (s.savesOnDisk == 0) break;
            --s.savesOnDisk;
        }
        WriteText(h.text);
        s.held.pop_front();
    }
}

void Write(nlohmann::ordered_json& line, bool save = false)
{
    State& s = S();
    if (!s.file) return;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!save && s.held.empty())
    {
        WriteText(text);
        return;
    }
    s.held.push_back({std::move(text), save});
    if (!save) return;
    const auto onDisk = [generation = s.generation]
    {
        if (S().generation != generation) return;
        ++S().savesOnDisk;
        Release();
    };
    if (Engine::Exists())
        Engine::Get().Preferences().WhenWritten(onDisk);
    else
        onDisk();
}

nlohmann::ordered_json Header(const char* event)
{
    nlohmann::ordered_json j;
    const bool engine = Engine::Exists();
    j["frame"] = engine ? int64_t(Engine::Get().Frame()) : int64_t(0);
    j["time"] = engine ? Engine::Get().Time().time : 0.0;
    j["event"] = event;
    return j;
}

nlohmann::ordered_json ParamJson(const Value& v)
{
    using Tollendal::Joinwright::Gameplay::Plank;
    if (v.IsNone()) return nullptr;
    if (const bool* b = v.As<bool>()) return *b;
    if (const int* i = v.As<int>()) return *i;
    if (const float* f = v.As<float>()) return double(*f);
    if (const std::string* s = v.As<std::string>()) return *s;
    if (const Vec3* p = v.As<Vec3>())
        return nlohmann::ordered_json::array({double(p->x), double(p->y), double(p->z)});
    if (Plank* plank = v.AsComponent<Plank>()) return plank->m_PieceIndex;
    if (const auto* o = v.As<Handle<SceneObject>>())
        if (SceneObject* obj = o->Get()) return obj->Name();
    return nullptr;
}
} // namespace

bool Open(const std::string& path, std::string& error)
{
    Close();
    State& s = S();
    if (path == "-")
    {
        s.file = stdout;
        s.ownsFile = false;
    }
    else
    {
        s.file = std::fopen(path.c_str(), "w");
        if (!s.file)
        {
            error = Cat("cannot open the event log file ", path, " for writing");
            return false;
        }
        s.ownsFile = true;
    }
    s.lines = 0;
    return true;
}

void Close()
{
    State& s = S();
    if (!s.file) return;
    if (!s.held.empty())
    {
        // The last saves are waited for here, once, at the end of the session.
        if (Engine::Exists()) Engine::Get().Preferences().WaitForWrites();
        s.savesOnDisk = int(s.held.size());
        Release();
    }
    s.held.clear();
    s.savesOnDisk = 0;
    ++s.generation;
    std::fflush(s.file);
    if (s.ownsFile) std::fclose(s.file);
    s.file = nullptr;
    s.ownsFile = false;
}

bool IsOpen()
{
    return S().file != nullptr;
}
long LinesWritten()
{
    return S().lines;
}

void UiEvent(const std::string& name, const Value& param, bool delivered)
{
    if (!IsOpen()) return;
    auto j = Header("ui");
    j["name"] = name;
    j["param"] = ParamJson(param);
    j["delivered"] = delivered;
    Write(j);
}

void LevelStart(const std::string& level, int pieces, int number)
{
    if (!IsOpen()) return;
    auto j = Header("level_start");
    j["level"] = level;
    j["pieces"] = pieces;
    j["number"] = number;
    Write(j);
}

void LevelComplete(const std::string& level)
{
    if (!IsOpen()) return;
    auto j = Header("level_complete");
    j["level"] = level;
    Write(j);
}

void Save(const std::vector<std::pair<std::string, int>>& values)
{
    if (!IsOpen()) return;
    auto j = Header("save");
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values)
        obj[key] = value;
    j["values"] = obj;
    Write(j, true);
}

void Analytics(const std::string& name, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    if (!IsOpen()) return;
    auto j = Header("analytics");
    j["name"] = name;
    nlohmann::ordered_json flat = nlohmann::ordered_json::array();
    for (const auto& [k, v] : pairs)
    {
        flat.push_back(k);
        flat.push_back(v);
    }
    j["pairs"] = flat;
    Write(j);
}
void Window(const std::string& name, bool open)
{
    if (!IsOpen()) return;
    auto j = Header("window");
    j["name"] = name;
    j["open"] = open;
    Write(j);
}

void Purchase(const std::string& kind, const std::string& item, int price, int coinsLeft,
              const std::vector<int>& roulette)
{
    if (!IsOpen()) return;
    auto j = Header("purchase");
    j["kind"] = kind;
    j["item"] = item;
    j["price"] = price;
    j["coins"] = coinsLeft;
    j["roulette"] = roulette;
    Write(j);
}

namespace
{
using Tollendal::Joinwright::GameStateKind;
using Tollendal::Joinwright::GameStateReset;
const GameStateReset kStaticsReset("EventLog", GameStateKind::Session, [] { Close(); });
} // namespace

} // namespace EventLog

namespace EventLog
{
void Editor(const std::string& what, const std::string& level)
{
    nlohmann::ordered_json j = Header("editor");
    j["what"] = what;
    j["level"] = level;
    Write(j);
}
} // namespace EventLog
