#ifndef LEXARO_CARD_LISTENER_H
#define LEXARO_CARD_LISTENER_H

// Commands from the command line (`lexaro --next`) reach the card here: a
// thread takes them from the channel (remote/remote.h) and has the card run
// them on the GUI thread, one at a time, in the order they came.

#include "remote/remote.h"

#include <wx/arrstr.h>

// Starts listening; called while the instance lock is held, before the
// dictionary loads. Where it cannot listen, the card runs without commands
// and says why on standard error.
void StartListening();
// Whether the card runs the commands from now on (true once it is shown,
// false once it is gone): commands that come before it is there wait for it.
void SetCardReady(bool ready);
// Stops listening, as the program ends: a --quit waiting for it is answered.
void StopListening();

// Runs the command a command line gives (`arguments` as the toolkit took
// them, the program's name first) where the card's own program takes it:
// on Windows, writing to the console the program was started from. Returns
// the exit status, or REMOTE_START_CARD when the card is to start as a plain
// start does. On Linux the small `lexaro` program takes the commands and
// starts the card without arguments: the card ignores any it is given.
int RunCommandLine(const wxArrayString& arguments);

// A command that finds a dialog of the card open waits this long for it to
// close, and one that comes before the card is shown waits this long for it.
const int REMOTE_BUSY_WAIT_MS = 2000;
const int REMOTE_START_WAIT_MS = 10000;

#endif
