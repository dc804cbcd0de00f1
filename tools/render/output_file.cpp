/*
 * Writes output files so that a regular target is replaced only by a complete file. OpenOutput
 * opens a part file beside the target, and CloseOutput renames it over the target or removes it.
 * The standard output and targets such as devices or pipes are written directly. Paths of open
 * part files stand in a fixed table shared by the threads and the signal handler, so each
 * successful OpenOutput needs one CloseOutput to free its slot.
 */
#include "output_file.h"

#include "utf8_arguments.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{

constexpr int PART_SLOTS = 64; // new files open at once: one per thread of the tile writer

// The paths of the new files open now, for the signal handler, which may not allocate:
// each slot is claimed by the thread that opens a file and cleared when it closes it.
char gPartPaths[PART_SLOTS][4096];
std::atomic<bool> gPartUsed[PART_SLOTS];

int ClaimSlot(const std::string &path)
{
    // The path must fit together with its terminating zero.
    if (path.size() >= sizeof gPartPaths[0])
        return -1;
    for (int i = 0; i < PART_SLOTS; i++) {
        bool expected = false;
        // The exchange succeeds for just one thread per free slot, so two threads cannot claim the
        // same one.
        if (gPartUsed[i].compare_exchange_strong(expected, true)) {
            std::memcpy(gPartPaths[i], path.c_str(), path.size() + 1);
            return i;
        }
    }
    return -1;
}

void ReleaseSlot(const std::string &path)
{
    for (int i = 0; i < PART_SLOTS; i++)
        if (gPartUsed[i].load() && path == gPartPaths[i]) {
            gPartUsed[i].store(false);
            return;
        }
}

extern "C" void OnStopSignal(int signal)
{
    for (int i = 0; i < PART_SLOTS; i++)
        if (gPartUsed[i].load())
            std::remove(gPartPaths[i]);
    // With the default action restored, raising the signal again ends the process as that signal
    // normally would.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A file that nobody may write is refused even where this user could replace it, as an
// administrator can: the protection says that the file is to be kept.
bool MayWrite(const std::filesystem::path &path)
{
    std::error_code ec;
    const std::filesystem::perms p = std::filesystem::status(path, ec).permissions();
    const std::filesystem::perms anyWrite = std::filesystem::perms::owner_write |
                                            std::filesystem::perms::group_write |
                                            std::filesystem::perms::others_write;
    if (ec || (p & anyWrite) == std::filesystem::perms::none)
        return false;
#ifdef _WIN32
    return _waccess(path.c_str(), 2) == 0;
#else
    return access(path.c_str(), W_OK) == 0;
#endif
}

// Binary mode keeps Windows from turning line feeds into CR LF, which would corrupt a PNG.
FILE *OpenForWriting(const std::filesystem::path &path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

} // namespace

bool OpenOutput(const std::string &target, Output *out, std::string *error)
{
    namespace fs = std::filesystem;
    *out = Output{};
    if (target == "-") {
        out->file = stdout;
        return true;
    }
    std::error_code ec;
    const fs::path path = PathFromUtf8(target);
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        *error = std::strerror(EISDIR);
        return false;
    }
    out->target = path;
    // A device or pipe is opened in place, since a rename would put a regular file where it stood.
    // The empty temporary path later tells CloseOutput so.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        out->file = OpenForWriting(path);
    } else {
        if (fs::exists(status) && !MayWrite(path)) {
            *error = "the file is write-protected";
            return false;
        }
        // A link to a file is kept, and the file it points to replaced.
        std::error_code link;
        if (fs::exists(status) && fs::is_symlink(fs::symlink_status(path, link))) {
            out->target = fs::canonical(path, link);
            if (link) {
                *error = link.message();
                return false;
            }
        }
        // One generator per thread, as the engine has no locking of its own.
        thread_local std::mt19937 random(std::random_device{}());
        // Built from the resolved target, so the part file shares its folder and the rename stays
        // within one directory.
        out->temporary = out->target;
        out->temporary += ".part-" + std::to_string(random() % 1000000000u);
        // Claimed before the file is created, so that a signal arriving just after the opening
        // finds the path in the table.
        if (ClaimSlot(out->temporary.string()) < 0) {
            *error = "too many files open at once";
            return false;
        }
        out->file = OpenForWriting(out->temporary);
        if (!out->file)
            ReleaseSlot(out->temporary.string());
    }
    if (!out->file) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

bool CloseOutput(Output *out, bool whole, std::string *error)
{
    // The standard output is flushed but not closed. When whole is false the caller's earlier
    // message is kept.
    if (out->file == stdout) {
        if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && whole) {
            *error = std::strerror(errno);
            return false;
        }
        return whole;
    }
    // Closing writes out the buffered rest, so a full disk may show only here; the file then
    // counts as incomplete.
    if (std::fclose(out->file) != 0 && whole) {
        whole = false;
        *error = std::strerror(errno);
    }
    out->file = nullptr;
    if (out->temporary.empty())
        return whole;
    std::error_code ec;
    bool kept = false;
    if (whole) {
        // If the rename fails, the target keeps its former contents and the part file is removed
        // below.
        std::filesystem::rename(out->temporary, out->target, ec);
        kept = !ec;
        if (ec)
            *error = ec.message();
    }
    if (!kept)
        std::filesystem::remove(out->temporary, ec);
    // Released last, so a signal during the steps above can still remove the part file.
    ReleaseSlot(out->temporary.string());
    return kept;
}

bool WriteWholeFile(const std::string &target, const std::string &text, std::string *error)
{
    Output out;
    if (!OpenOutput(target, &out, error))
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out.file) == text.size();
    if (!written)
        *error = std::strerror(errno);
    // Called after a short write too: passing false discards the part file, leaves a regular
    // target as it was and frees the slot.
    return CloseOutput(&out, written, error);
}

// Call this before the first OpenOutput; a signal that arrives earlier ends the process without
// removing part files.
void RemovePartFilesOnSignal()
{
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}
