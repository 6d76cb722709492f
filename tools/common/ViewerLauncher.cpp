/*
 * Finds out whether a viewer runs by making a messenger for its signature, and starts the program
 * when none answers. EnsureRunning ties the steps together: ask, find the program, spawn it, then
 * poll until a viewer answers or patience runs out. Start and Running share fPid, which is the
 * child's id until its end has been noticed, and -1 otherwise.
 */
#include "ViewerLauncher.h"

#include "ExitStatus.h"

#include <Messenger.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tools {

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kLookEvery{10};

// Owns the two spawn objects from initialisation to destruction; a copy would destroy the same
// ones twice, hence no copying.
class SpawnSettings {
public:
    SpawnSettings()
    {
        posix_spawn_file_actions_init(&fActions);
        posix_spawn_file_actions_addopen(&fActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fActions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // Errors stay visible on a terminal; a pipe must not be held open.
        if (!isatty(STDERR_FILENO))
            posix_spawn_file_actions_addopen(&fActions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_init(&fAttributes);
        // A session of its own, so that the terminal's signals stay with the
        // client; default signal handling and no blocked signals.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // Blocked and ignored signals are inherited across a program start, so a client that
        // blocks SIGTERM or ignores SIGPIPE would otherwise hand that on to the viewer.
        posix_spawnattr_setsigmask(&fAttributes, &none);
        posix_spawnattr_setsigdefault(&fAttributes, &all);
        posix_spawnattr_setflags(&fAttributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                   POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&fAttributes);
        posix_spawn_file_actions_destroy(&fActions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    int Spawn(const std::string& program, pid_t* pid) const
    {
        // The list must end in a null pointer; the cast is there only because the call's signature
        // wants non-const strings.
        std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
        // A bare name is looked up on PATH; a path is taken as it is.
        const bool searched = program.find('/') == std::string::npos;
        // The result is the error number itself, 0 on success; errno is not the place to look.
        return (searched ? posix_spawnp : posix_spawn)(pid, program.c_str(), &fActions,
                                                       &fAttributes, argv.data(), environ);
    }

private:
    posix_spawn_file_actions_t fActions;
    posix_spawnattr_t fAttributes;
};

bool Executable(const fs::path& path)
{
    // Taking an error code keeps a missing file from throwing. The file type is checked too, since
    // a directory can also pass the X_OK test.
    std::error_code error;
    return fs::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

} // namespace

ViewerLauncher::ViewerLauncher(std::string signature) : fSignature(std::move(signature)) {}

std::string ViewerLauncher::FindProgram()
{
    std::error_code error;
    // The link names the running program's own file, whatever the working directory or the name it
    // was called by.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path folder = self.parent_path();
        // For a client in /b/tools/x the candidates are /b/tools/x/zentrel and then /b/zentrel,
        // once the ".." parts are folded away.
        for (const fs::path& candidate : {folder / "zentrel", folder / ".." / ".." / "zentrel"})
            if (Executable(candidate))
                return candidate.lexically_normal().string();
    }
    // Without a slash, so Spawn searches PATH for it.
    return "zentrel";
}

std::optional<int> ViewerLauncher::EnsureRunning(const std::string& signature, bool noStart,
                                                 const Writer& notes)
{
    ViewerLauncher launcher(signature);
    if (launcher.Answers())
        return std::nullopt;
    if (noStart) {
        notes("no viewer runs under " + signature + ", and --no-start forbids starting one");
        return kExitNoViewer;
    }
    std::string error;
    if (!launcher.Start(FindProgram(), &error)) {
        notes("no viewer runs, and " + error);
        return kExitNoViewer;
    }
    // Holds for the whole process: the exit status of any other child ending after this cannot be
    // collected either.
    std::signal(SIGCHLD, SIG_IGN);
    return std::nullopt;
}

bool ViewerLauncher::Answers() const
{
    BMessenger messenger(fSignature.c_str());
    return messenger.IsValid();
}

bool ViewerLauncher::Running()
{
    // Needed before waitpid, which takes -1 to mean any child.
    if (fPid <= 0)
        return false;
    int status = 0;
    // WNOHANG makes this return at once, with 0 while the child lives; its id or an error both
    // count as ended.
    if (waitpid(fPid, &status, WNOHANG) == 0)
        return true;
    fPid = -1;
    return false;
}

bool ViewerLauncher::Start(const std::string& program, std::string* error,
                           std::chrono::milliseconds patience)
{
    const SpawnSettings settings;
    const int failed = settings.Spawn(program, &fPid);
    if (failed != 0) {
        fPid = -1;
        *error = "could not start the viewer " + program + " (" + std::strerror(failed) + ")";
        return false;
    }
    // Another viewer may win the start and ours end at once: an answer under
    // the signature is what counts, until the deadline.
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!Answers()) {
        // Once the child has ended Running is not asked again; the result only picks the error
        // text, and the wait goes on.
        ended = ended || !Running();
        if (std::chrono::steady_clock::now() >= deadline) {
            *error = ended ? "the viewer " + program + " ended at once"
                           : "the viewer " + program + " took no messages within " +
                                 std::to_string(patience.count()) + " ms";
            return false;
        }
        std::this_thread::sleep_for(kLookEvery);
    }
    return true;
}

} // namespace tools
