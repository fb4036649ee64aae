/*
 * Holds integers and texts by key in memory and keeps them in one checksummed JSON file. The
 * constructor resolves links, clears old temporaries and calls Load, which reads through
 * ReadLimited and Parse and may turn to the ".bak" copy. Flush turns the values into text with
 * Serialize and passes it to WriteSnapshot, either in the call or through WriterLoop on its own
 * thread. The calling thread alone touches the values and the WhenWritten queue; m_mutex guards
 * what both threads share, namely the pending text, the tickets, the flags and the last problem.
 */
#include "engine/services/Preferences.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// The stored type decides, not the content: a text such as "5" is not converted, so it answers the
// fallback just as a missing key does, but with a warning.
int MemoryPreferences::GetInt(const std::string& key, int fallback) const
{
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (const int* i = std::get_if<int>(&it->second)) return *i;
    Log::Warning(Cat("Preferences: \"", key, "\" holds a text where a whole number belongs; ", fallback,
                     " is used instead"));
    return fallback;
}

// A key that holds an integer is not turned into text; it answers the fallback, here without a
// warning.
std::string MemoryPreferences::GetString(const std::string& key, const std::string& fallback) const
{
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

// ---- the file's text ----

namespace
{
// Table-driven CRC-32, one byte per step, low bit first. The table is built once, on the first
// call.
uint32_t Crc32(std::string_view data)
{
    static const auto table = []
    {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            // Eight shifts, one per bit. For i = 128 the first seven only move the bit down to 1,
            // and the eighth drops it and leaves 0xEDB88320 as the entry.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Load and save must both come through here, since any difference in the compact form changes the
// sum. The replace handler keeps dump from throwing on invalid UTF-8; Serialize writes the file
// with the same replacement, so the sum still matches when the text is read back.
std::string ChecksumOf(const nlohmann::json& object)
{
    // Over the compact form of the values: independent of spacing, and the object's keys are sorted.
    const std::string compact = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // "crc32:" and eight hex digits make 14 characters, 15 with the terminator. Parse relies on
    // that length of 14 to recognise a checksum.
    char buf[16];
    std::snprintf(buf, sizeof buf, "crc32:%08x", Crc32(compact));
    return buf;
}

std::string Shown(const nlohmann::json& v)
{
    std::string s = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A value longer than 40 bytes is cut to 37 plus three dots, so a log line gets 40 bytes of it
    // at most.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Takes the error as a value because errno may change between the failing call and this one.
SaveProblem ProblemFromErrno(int err, const std::string& what)
{
    SaveProblem p;
    switch (err)
    {
    case ENOSPC:
    case EDQUOT:
        p.kind = SaveProblem::Kind::DiskFull;
        break;
    case EROFS:
    case EACCES:
    case EPERM:
        p.kind = SaveProblem::Kind::ReadOnly;
        break;
    default:
        p.kind = SaveProblem::Kind::Other;
    }
    p.detail = Cat(what, ": ", std::strerror(err));
    return p;
}

// write() may take only part of the data: if 4 of 10 bytes go out, the loop moves on by 4 and asks
// for the remaining 6. On false, errno tells the reason. An injected error fails before any byte
// is written.
bool WriteAll(int fd, const char* data, size_t n, int injectErrno)
{
    if (injectErrno && n > 0)
    {
        errno = injectErrno;
        return false;
    }
    while (n > 0)
    {
        ssize_t w = ::write(fd, data, n);
        if (w < 0)
        {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

// The outcome decides what Load may do with the file: Damaged lets it be set aside and replaced,
// while IoError and NotAFile block every write for the run.
enum class ReadOutcome
{
    Missing,
    Ok,
    Damaged,  ///< readable but not what a save is (too large)
    IoError,  ///< an error from the system: not the file's fault
    NotAFile, ///< a directory, FIFO, device or socket in its place
};
// `text` is to be used only when the outcome is Ok; `why` completes a log message for the failures
// and stays empty for Missing.
struct ReadResult
{
    ReadOutcome outcome = ReadOutcome::Missing;
    std::string text;
    std::string why;
};

const char* KindOfFile(mode_t m)
{
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a regular file";
}

/// Reads a regular file of at most `limit` bytes without ever blocking on a FIFO or reading a device.
ReadResult ReadLimited(const std::string& path, size_t limit, int injectErrno)
{
    ReadResult r;
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer. The type is
    // then checked on the open descriptor, so the file checked is the one that is read, even if
    // the path is replaced meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        if (errno == ENOENT)
        {
            r.outcome = ReadOutcome::Missing;
            return r;
        }
        r.outcome = ReadOutcome::IoError;
        r.why = std::strerror(errno);
        return r;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
    {
        r.outcome = ReadOutcome::IoError;
        r.why = std::strerror(errno);
    }
    else if (!S_ISREG(st.st_mode))
    {
        r.outcome = ReadOutcome::NotAFile;
        r.why = Cat("it is ", KindOfFile(st.st_mode), ", not a file");
    }
    else if (size_t(st.st_size) > limit)
    {
        r.outcome = ReadOutcome::Damaged;
        r.why = Cat("it holds ", st.st_size, " bytes, more than a save can (", limit / 1024, " KB)");
    }
    else
    {
        r.outcome = ReadOutcome::Ok;
        char buf[16384];
        for (;;)
        {
            // The comma expression sets errno and yields -1, so an injected error takes the same
            // path as a real failed read.
            ssize_t n = injectErrno ? (errno = injectErrno, -1) : ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
            {
                r.outcome = ReadOutcome::IoError;
                r.why = std::strerror(errno);
                // A partly read text must not pass for the file's content.
                r.text.clear();
                break;
            }
            if (n == 0) break;
            r.text.append(buf, size_t(n));
            // The size from fstat is only a snapshot. Checking after each block of at most 16384
            // bytes keeps the text from growing past the limit by more than one block.
            if (r.text.size() > limit) // grew while being read
            {
                r.outcome = ReadOutcome::Damaged;
                r.why = Cat("it holds more than a save can (", limit / 1024, " KB)");
                break;
            }
        }
    }
    ::close(fd);
    return r;
}

/// A name beside `path` that nothing else uses: "<path>.corrupt", then "<path>.1.corrupt", ...
std::string FreeAsideName(const std::string& path)
{
    std::error_code ec;
    std::string aside = path + ".corrupt";
    // symlink_status looks at the name itself, so a link whose target is gone still counts as
    // taken.
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)) && n < 10000; ++n)
        aside = Cat(path, ".", n, ".corrupt");
    return aside;
}

// Signal 0 delivers nothing and only checks that the process exists; EPERM means it does but may
// not be signalled. The test for pid > 0 comes first because kill() takes zero and negative
// numbers as process groups.
bool ProcessAlive(long pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

/// Temporary files left by flushes of processes that no longer run (a crash, a kill) are removed.
void RemoveStaleTemporaries(const std::string& target)
{
    const fs::path t(target);
    const std::string prefixes[] = {t.filename().string() + ".tmp-", t.filename().string() + ".bak.tmp-"};
    std::error_code ec;
    // A bare file name has no parent path, and its temporaries lie in the current folder.
    const fs::path dir = t.has_parent_path() ? t.parent_path() : fs::path(".");
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        size_t skip = 0;
        for (const auto& prefix : prefixes)
            if (name.compare(0, prefix.size(), prefix) == 0) skip = prefix.size();
        if (skip == 0) continue;
        // WriteSnapshot ends its names with process id and sequence number, so what follows the
        // prefix is like "4321-7", and strtol stops at the dash with 4321.
        const long pid = std::strtol(name.c_str() + skip, nullptr, 10);
        // Files of this very process are left alone too: another store in it may be writing one
        // now.
        if (pid == long(::getpid()) || ProcessAlive(pid)) continue;
        // Its own error code, because one in `ec` would end the loop and leave the remaining files
        // unvisited.
        std::error_code rm;
        fs::remove(it->path(), rm);
    }
}
} // namespace

// Values are taken over only after the whole text has passed the syntax, object and checksum
// tests, so a failed result carries an error and no values. A single unusable value does not fail
// the parse; it goes to `dropped`.
FilePreferences::ParseResult FilePreferences::Parse(std::string_view text)
{
    ParseResult r;
    nlohmann::json j;
    try
    {
        j = nlohmann::json::parse(text);
    }
    catch (const nlohmann::json::parse_error& e)
    {
        r.error = Cat("not JSON at byte ", e.byte, ": ", e.what());
        return r;
    }
    catch (const nlohmann::json::exception& e) // a number too large for a double, ...
    {
        r.error = Cat("not JSON: ", e.what());
        return r;
    }
    if (!j.is_object())
    {
        r.error = "the file does not hold a JSON object";
        return r;
    }
    // A file written with a checksum must still have it: one flipped bit in its key's name would
    // otherwise pass for a file of an older version. The checksum's value gives it away.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != kChecksumKey && it->is_string() && it->get_ref<const std::string&>().size() == 14 &&
            it->get_ref<const std::string&>().rfind("crc32:", 0) == 0)
        {
            r.error = "its checksum is stored under a damaged name";
            return r;
        }
    std::string checksum;
    if (auto c = j.find(kChecksumKey); c != j.end())
    {
        r.hadChecksum = true;
        // A checksum that is not a text becomes "?", which can never equal a computed one, so it
        // is reported as a mismatch.
        checksum = c->is_string() ? c->get<std::string>() : std::string("?");
        // Serialize computes the sum before adding its key, so the key has to go before the sum is
        // computed again.
        j.erase(c);
        if (checksum != ChecksumOf(j))
        {
            r.error = "its checksum does not match its values (the file was damaged or edited)";
            return r;
        }
    }
    for (auto it = j.begin(); it != j.end(); ++it)
    {
        const nlohmann::json& v = it.value();
        // The library also answers is_number_integer() for unsigned numbers, so those are excluded
        // from the signed branch: 18446744073709551615 read as int64_t would turn into -1. Thus -5
        // takes the signed branch, 100 the unsigned one and 100.0 the floating one, while
        // 3000000000 and 4.5 are dropped. The range is tested before each cast, since converting
        // an out-of-range double to int is undefined.
        if (v.is_string())
            r.values[it.key()] = v.get<std::string>();
        else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= INT_MIN &&
                 v.get<int64_t>() <= INT_MAX)
            r.values[it.key()] = int(v.get<int64_t>());
        else if (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(INT_MAX))
            r.values[it.key()] = int(v.get<uint64_t>());
        else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
                 v.get<double>() == std::floor(v.get<double>()) && v.get<double>() >= double(INT_MIN) &&
                 v.get<double>() <= double(INT_MAX))
            r.values[it.key()] = int(v.get<double>()); // 100.0 is the whole number 100
        else
            r.dropped.push_back(Cat("\"", it.key(), "\" holds ", Shown(v),
                                    ", which is neither a whole number from -2147483648 to 2147483647 nor "
                                    "a text"));
    }
    r.ok = true;
    return r;
}

std::string FilePreferences::Serialize(const ValueMap& values)
{
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values)
    {
        // The name is reserved: a value stored under it would be overwritten by the checksum
        // below.
        if (k == kChecksumKey) continue;
        if (const int* i = std::get_if<int>(&v))
            j[k] = *i;
        else
            j[k] = std::get<std::string>(v);
    }
    const std::string sum = ChecksumOf(j);
    j[kChecksumKey] = sum;
    // Indented for reading. The spacing can differ from the checksummed form because Parse
    // computes the sum from the values, not from these bytes.
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// ---- the store ----

FilePreferences::FilePreferences(std::string path, FilePreferencesOptions options) : m_path(std::move(path))
{
    // A symlinked save stays a symlink: read and write its target.
    // The chain of links is followed by hand: its end may not exist yet.
    std::error_code ec;
    fs::path target = m_path;
    // The limit of 40 hops ends a chain of links that runs in a circle.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++hops)
    {
        fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    m_target = target.lexically_normal().string();
    RemoveStaleTemporaries(m_target);
    m_kind = options.kind;
    m_fallback = options.fallback;
    // Load uses m_target and the two message texts, so they are set before it. The thread starts
    // last, which is why Load can touch the shared members without the lock.
    Load(options.readErrno);
    if (options.background) m_writer = std::thread([this] { WriterLoop(); });
}

FilePreferences::~FilePreferences()
{
    if (m_writer.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the lock so that the writer cannot miss it between testing its condition
            // and going to sleep.
            m_stop = true;
        }
        m_wake.notify_all();
        m_writer.join(); // the writer finishes the pending snapshot first
    }
}

// Fills m_values and decides whether this run may write. Unreadable files are left in place and
// block writing; damaged ones are moved aside, so that the next flush can create a new file.
void FilePreferences::Load(int readErrno)
{
    const ReadResult main = ReadLimited(m_target, kMaxFileSize, readErrno);
    if (main.outcome == ReadOutcome::Missing) return;

    // The last good copy, for when the file itself cannot be used.
    auto useBackup = [this](std::string& note)
    {
        const std::string bak = m_target + ".bak";
        ReadResult b = ReadLimited(bak, kMaxFileSize, 0);
        if (b.outcome != ReadOutcome::Ok) return false;
        ParseResult p = Parse(b.text);
        if (!p.ok) return false;
        m_values = std::move(p.values);
        note = Cat("the last good copy ", bak, " is used");
        return true;
    };

    if (main.outcome == ReadOutcome::IoError || main.outcome == ReadOutcome::NotAFile)
    {
        m_blocked.kind = SaveProblem::Kind::Unreadable;
        m_blocked.detail = Cat("the save file ", m_path, " could not be read (", main.why, ")");
        // m_blocked stays for the whole run and drives IsWriteBlocked(); m_problem is the copy
        // that Problem() hands out.
        m_problem = m_blocked;
        std::string note;
        const bool backup = useBackup(note);
        Log::Error(Cat(m_kind, " ", m_path, " could not be read: ", main.why,
                       ". It is left as it is and nothing is saved in this run; ",
                       backup ? note + " meanwhile" : m_fallback + " meanwhile",
                       main.outcome == ReadOutcome::NotAFile ? ". Move it away and start again"
                                                             : ". Check the disk and its permissions"));
        return;
    }

    ParseResult parsed;
    std::string why = main.why;
    if (main.outcome == ReadOutcome::Ok)
    {
        parsed = Parse(main.text);
        why = parsed.error;
    }
    if (main.outcome == ReadOutcome::Ok && parsed.ok)
    {
        m_values = std::move(parsed.values);
        if (parsed.dropped.empty()) return;
        for (const auto& d : parsed.dropped)
            Log::Warning(Cat(m_kind, " ", m_path, ": ", d, "; it is dropped and its default used"));
        // The original is kept aside once, as it was; the next flush writes the file without them.
        std::error_code ec;
        const std::string aside = FreeAsideName(m_target);
        fs::copy_file(m_target, aside, ec);
        Log::Warning(Cat(m_kind, " ", m_path, ": ",
                         ec ? Cat("it could not be copied aside (", ec.message(), ")")
                            : Cat("the original was kept as ", aside)));
        return;
    }

    // Damaged: set it aside, then fall back to the last good copy.
    m_wasCorrupt = true;
    const std::string aside = FreeAsideName(m_target);
    std::error_code ec;
    fs::rename(m_target, aside, ec);
    if (ec)
    {
        ec.clear();
        // When renaming fails, a copy is tried; the damaged file then remains in its place. From
        // here on `ec` tells whether either way worked.
        fs::copy_file(m_target, aside, ec);
    }
    std::string note;
    const bool backup = useBackup(note);
    const std::string then = backup ? note : m_fallback;
    if (ec)
        Log::Error(Cat(m_kind, " ", m_path, " is damaged (", why, ") and could not be set aside (",
                       ec.message(), "); ", then, " and the next save replaces it"));
    else
        Log::Error(
            Cat(m_kind, " ", m_path, " is damaged (", why, "); it was kept as ", aside, " and ", then));
}

// With a writer thread, true means only that no problem is known so far: the snapshot handed over
// now is still unwritten, and its failure shows in Problem() or a later Flush.
bool FilePreferences::Flush()
{
    ++flushes;
    if (IsWriteBlocked())
    {
        if (!m_blockedReported)
            Log::Error(
                Cat("Progress is not saved in this run: ", m_blocked.detail, " and is not written over"));
        m_blockedReported = true;
        return false;
    }
    // Serialized on the calling thread, so the writer works on its own text and m_values needs no
    // lock.
    std::string text = Serialize(m_values);
    if (!m_writer.joinable()) return WriteSnapshot(text);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = std::move(text); // an older snapshot not yet written is simply replaced
        m_pendingTicket = ++m_flushTicket;
    }
    m_wake.notify_one();
    return Problem().kind == SaveProblem::Kind::None;
}

SaveProblem FilePreferences::Problem() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problem;
}

void FilePreferences::SetProblem(SaveProblem p)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_problem = std::move(p);
}

void FilePreferences::WaitForWrites()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // m_pending is already empty while the writer is busy with a snapshot, so m_writing must
        // be tested as well.
        m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
    }
    // Runs after the lock is released, because the calls may flush and so take m_mutex again.
    RunDueWhenWritten();
}

void FilePreferences::WhenWritten(std::function<void()> done)
{
    uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only flushes handed to the writer get tickets. A store without the thread, or one
        // blocked from writing, keeps ticket 0 here and runs the call at once unless others wait.
        if (m_writtenTicket < m_flushTicket) ticket = m_flushTicket;
    }
    // Nothing outstanding, or calls already waiting: keep them in the order they were asked.
    if (ticket == 0 && m_whenWritten.empty())
        done();
    else
        m_whenWritten.emplace_back(ticket, std::move(done));
}

void FilePreferences::Tick()
{
    if (!m_whenWritten.empty()) RunDueWhenWritten();
}

void FilePreferences::RunDueWhenWritten()
{
    uint64_t written = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        written = m_writtenTicket;
    }
    size_t due = 0;
    // Stops at the first call not yet due, which keeps the order. Tickets may skip: if flush 3
    // replaces flush 2 before it is written, the written ticket goes from 1 to 3, and calls
    // waiting for 2 become due then.
    while (due < m_whenWritten.size() && m_whenWritten[due].first <= written)
        ++due;
    if (due == 0) return;
    // A call may flush and ask again: take the due ones out before running them.
    std::vector<std::pair<uint64_t, std::function<void()>>> run(
        std::make_move_iterator(m_whenWritten.begin()),
        std::make_move_iterator(m_whenWritten.begin() + long(due)));
    m_whenWritten.erase(m_whenWritten.begin(), m_whenWritten.begin() + long(due));
    for (auto& [ticket, done] : run)
        done();
}

void FilePreferences::WriterLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        // The condition also holds once m_stop is set, but the loop ends only when nothing is
        // pending, so a snapshot handed over before the stop is still written.
        m_wake.wait(lock, [this] { return m_pending || m_stop; });
        if (!m_pending) break; // stopped with nothing left to write
        std::string text = std::move(*m_pending);
        const uint64_t ticket = m_pendingTicket;
        m_pending.reset();
        m_writing = true;
        // WriteSnapshot takes m_mutex to read and set the problem, so holding it here would
        // deadlock; it would also make Flush wait for the disk.
        lock.unlock();
        WriteSnapshot(text);
        lock.lock();
        m_writing = false;
        // Advances after a failed write too, so waiting calls are not held back by a full disk.
        m_writtenTicket = ticket;
        m_idle.notify_all();
    }
    m_idle.notify_all();
}

bool FilePreferences::WriteSnapshot(const std::string& text)
{
    const fs::path target(m_target);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Every flush has its own temporary file, so two writers never share one.
    static std::atomic<uint64_t> s_seq{0}; // unique across the stores of this process too
    const uint64_t seq = ++s_seq;
    // RemoveStaleTemporaries reads the process id out of this name, so the two must change
    // together.
    const std::string tmp = Cat(m_target, ".tmp-", ::getpid(), "-", seq);
    auto fail = [&](int err, const std::string& what)
    {
        SaveProblem p = ProblemFromErrno(err, what);
        // Said once while the same cause lasts; every later save tries again.
        if (Problem().detail != p.detail)
            Log::Error(Cat("Progress could not be saved: ", p.detail, " (the next save tries again)"));
        else
            Log::Debug(Cat("Progress could not be saved again: ", p.detail));
        SetProblem(std::move(p));
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errno, Cat("cannot create ", tmp));
    const size_t half = text.size() / 2;
    bool ok = WriteAll(fd, text.data(), half, injectWriteErrno);
    if (ok && crashAfterPartialWrite && !crashAfterPartialWrite())
    {
        ::close(fd); // the "crash": the temporary file stays half written, the real one untouched
        return false;
    }
    // The data must be on disk before the rename: otherwise a power loss could leave the new name
    // on an incomplete file.
    ok = ok && WriteAll(fd, text.data() + half, text.size() - half, injectWriteErrno) && ::fsync(fd) == 0;
    // Kept now because close() may overwrite errno.
    int err = errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        err = errno;
    }
    if (!ok)
    {
        ::unlink(tmp.c_str());
        return fail(err, Cat("cannot write ", m_target));
    }
    // Keep the file being replaced as the last good copy: a hard link costs no copy.
    const std::string bak = m_target + ".bak";
    const std::string bakTmp = Cat(bak, ".tmp-", ::getpid(), "-", seq);
    // link() does not replace an existing name, so the link gets a temporary name and is renamed
    // over the old ".bak". Without a target, as on a first save, link() fails and the existing
    // copy stays. The save goes on without a new backup in either case.
    if (::link(m_target.c_str(), bakTmp.c_str()) == 0)
    {
        if (std::rename(bakTmp.c_str(), bak.c_str()) != 0) ::unlink(bakTmp.c_str());
    }
    // Replaces the name in one step, so a reader finds either the old file or the new one. The
    // ".bak" link still leads to the old content.
    if (std::rename(tmp.c_str(), m_target.c_str()) != 0)
    {
        err = errno;
        ::unlink(tmp.c_str());
        return fail(err, Cat("cannot replace ", m_target));
    }
    // Make the rename itself durable.
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0)
    {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (Problem().kind != SaveProblem::Kind::None) Log::Info(Cat("Progress is saved again to ", m_path));
    SetProblem({});
    return true;
}
