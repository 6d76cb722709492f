/*
 * Connects to a viewer by its signature and, when none answers, spawns the viewer program and
 * polls until one does. ConnectStarting drives the rest: it tries Connect, takes a path from
 * ProgramPath, passes it to Start, then repeats Connect until it yields a messenger or the
 * patience runs out. The signature is the only state kept between calls. Failures come back as
 * null or false with a sentence in `error`.
 */
#include "ViewerLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kProgram = "zentrel";
constexpr auto kRetryDelay = std::chrono::milliseconds(10);

// Directories usually carry the execute bit too, so access() alone would accept a folder of that
// name. stat() follows links, so a link to a regular file counts.
bool IsProgram(const std::filesystem::path& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// Expects a status that waitpid filled in for a child that has ended: whatever did not exit was
// then killed by a signal. An exit code of 3 gives "exited with status 3".
std::string ExitText(int status)
{
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    return std::string("ended by signal ") + strsignal(WTERMSIG(status));
}

} // namespace

ViewerLauncher::ViewerLauncher(std::string signature) : fSignature(std::move(signature)) {}

std::unique_ptr<BMessenger> ViewerLauncher::Connect(std::string* error) const
{
    status_t status = B_OK;
    auto messenger = std::make_unique<BMessenger>(fSignature.c_str(), &status);
    if (status == B_OK && messenger->IsValid())
        return messenger;
    *error = "no viewer runs under " + fSignature;
    return nullptr;
}

// The viewer beside this program, or in the build tree the one two folders
// up; else the bare name, for a search of PATH.
std::string ViewerLauncher::ProgramPath()
{
    // With an error code the call does not throw; if the link cannot be read, the bare name below
    // is used.
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        // From /b/tools/feed/zentrel-feed this tries /b/tools/feed/zentrel, then
        // /b/tools/feed/../../zentrel, which is returned as /b/zentrel.
        for (const auto& candidate :
             {self.parent_path() / kProgram, self.parent_path() / ".." / ".." / kProgram}) {
            if (IsProgram(candidate))
                return candidate.lexically_normal();
        }
    }
    return kProgram;
}

// True means only that the process was spawned, not that it takes messages yet. The child is left
// unreaped; the caller gets its pid for that.
bool ViewerLauncher::Start(const std::string& program, pid_t* pid, std::string* error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Errors stay visible on a terminal; a pipe must not be held open.
    if (!isatty(STDERR_FILENO))
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // A session of its own, and the signal state of a fresh program.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Signals ignored here would stay ignored in the new program, and blocked ones blocked, so
    // both are reset.
    for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGHUP})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and default set above take effect only with their flags set here.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // A name without a slash is searched for in PATH. Both calls return the error number itself,
    // which is why strerror gets `spawned` and not errno.
    const int spawned =
        program.find('/') == std::string::npos
            ? posix_spawnp(pid, program.c_str(), &actions, &attributes, argv, environ)
            : posix_spawn(pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        *error = "no viewer runs and " + program + " could not be started (" +
                 std::strerror(spawned) + ")";
        return false;
    }
    return true;
}

std::unique_ptr<BMessenger> ViewerLauncher::ConnectStarting(std::chrono::milliseconds patience,
                                                            std::string* error) const
{
    if (auto messenger = Connect(error))
        return messenger;
    const std::string program = ProgramPath();
    pid_t pid = -1;
    if (!Start(program, &pid, error))
        return nullptr;
    // Another viewer may win the start and ours end at once: the socket is
    // what counts, until the deadline.
    std::string ended;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Comes before the deadline check, so even a patience of zero gets one attempt after the
        // start.
        if (auto messenger = Connect(error))
            return messenger;
        int status = 0;
        // WNOHANG keeps the loop polling while the child runs. Once it is reaped, pid becomes -1
        // so that it is not waited for again, and its ending is kept for the final message.
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
            ended = ", and it " + ExitText(status);
            pid = -1;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(kRetryDelay);
    }
    *error = "no viewer runs, and " + program + " did not take messages within " +
             std::to_string(patience.count()) + " ms" + ended;
    return nullptr;
}
