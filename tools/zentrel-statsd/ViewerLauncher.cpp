/*
 * Locates the viewer program, spawns it apart from the caller's session and polls until an
 * application answers under the signature. Start runs Spawn and then WaitUntilAnswering, which
 * also watches the new process for an early end. It changes the handling of SIGCHLD for the whole
 * process, and only after the waiting is over.
 */
#include "ViewerLauncher.h"

#include <Messenger.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const std::string kViewerName = "zentrel";
constexpr std::chrono::milliseconds kPollInterval{50};

std::string DirectoryOfThisProgram()
{
    char path[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. An
    // empty result stands for failure and makes FindViewer fall back to the bare name.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    const std::string program(path, size_t(length));
    return program.substr(0, program.rfind('/'));
}

bool IsExecutable(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string ViewerLauncher::FindViewer()
{
    const std::string here = DirectoryOfThisProgram();
    if (!here.empty()) {
        // From /build/tools/zentrel-statsd the candidates are /build/tools/zentrel-statsd/zentrel
        // and then /build/zentrel.
        for (const std::string& candidate :
             {here + "/" + kViewerName, here + "/../../" + kViewerName})
            if (IsExecutable(candidate))
                return candidate;
    }
    return kViewerName;
}

bool ViewerLauncher::Start(const std::string& program, const std::string& signature,
                           std::string* error)
{
    pid_t pid = -1;
    if (!Spawn(program, &pid, error))
        return false;
    // Must come before SIGCHLD is ignored: from then on the kernel discards exit statuses and
    // waitpid could not report how the viewer ended. That holds for later children of this process
    // too.
    const bool answering = WaitUntilAnswering(pid, signature, error);
    // Nobody waits for the viewer: the kernel reaps it when it ends.
    std::signal(SIGCHLD, SIG_IGN);
    return answering;
}

bool ViewerLauncher::Spawn(const std::string& program, pid_t* pid, std::string* error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The caller's blocked and ignored signals are not the viewer's.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so these are set back to their default action.
    for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set take effect only with their flags. The new session keeps a
    // Ctrl+C in the caller's terminal from reaching the viewer.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // Returns the error number itself instead of setting errno. A name without a slash is looked
    // up on PATH.
    const int failure = posix_spawnp(pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        *error = "cannot start the viewer " + program + ": " + std::strerror(failure);
    return failure == 0;
}

bool ViewerLauncher::WaitUntilAnswering(pid_t pid, const std::string& signature, std::string* error)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (BMessenger(signature.c_str()).IsValid())
            return true;
        // A viewer that ends with 0 found another one starting: wait for that.
        int status = 0;
        // Once the process is reaped, pid becomes -1 and the test above zero skips waitpid, which
        // would take -1 as any child. After an exit with 0 the loop goes on polling until the
        // deadline; another status, or death by a signal (shown as -1), ends it at once.
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                *error = "the viewer ended at once (status " +
                         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
                return false;
            }
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    *error = "the viewer did not answer within 5 s";
    return false;
}
