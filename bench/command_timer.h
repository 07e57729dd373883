// Times a shell command from outside, as a user's shell would run it, so
// that the tool and the programs it is weighed against are measured alike.
#ifndef LEXARO_BENCH_COMMAND_TIMER_H
#define LEXARO_BENCH_COMMAND_TIMER_H

#include <string>

struct CommandRun
{
    // From the fork to the command's end, in seconds.
    double seconds = 0;
    // The largest resident size of the shell or any process it ran, in
    // bytes; 0 when it is not known.
    double peakBytes = 0;
    // The shell's exit status; -1 when it could not be run or was killed.
    int status = -1;
};

// Runs `command` with /bin/sh -c, through spawn_measured, and waits for it.
CommandRun TimeCommand(const std::string& command);

#endif
