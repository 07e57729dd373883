// Runs /bin/sh -c COMMAND, waits for it and writes to file descriptor 3 the
// largest resident size in KiB of the shell and of every process it ran;
// exits with the shell's status. It is small, where a process forked from
// the bench would carry the bench's own size until its exec, which the
// kernel counts as the child's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 127;
    const pid_t pid = fork();
    if (pid == 0) {
        close(3);
        execl("/bin/sh", "sh", "-c", argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 127;
    dprintf(3, "%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
}
