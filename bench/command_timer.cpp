/*
 * Forks spawn_measured for the command and takes its peak through a pipe, while the parent's
 * steady clock runs from before the fork until the child is reaped.
 */
#include "command_timer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

CommandRun TimeCommand(const std::string& command)
{
    CommandRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // spawn_measured tells the peak on descriptor 3.
        close(pipeEnds[0]);
        if (dup2(pipeEnds[1], 3) < 0)
            _exit(127);
        execl(LEXARO_SPAWN_MEASURED_BIN, "spawn_measured", command.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Closed before the read, or a child that ends without writing would leave it waiting forever.
    close(pipeEnds[1]);
    char peak[32] = {};
    const ssize_t count = pid < 0 ? -1 : read(pipeEnds[0], peak, sizeof peak - 1);
    close(pipeEnds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A peak of "2048" KiB becomes 2097152 bytes.
    run.peakBytes = count > 0 ? 1024.0 * std::atof(peak) : 0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
