// The command line's commands run on the card: the listening thread asks
// the GUI thread and waits for the answer, or for a dialog to close.

#include "card/listener.h"

#include "card/card_api.h"
#include "card/language.h"
#include "core/system.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How the card took a command: run, kept waiting by a dialog or by the card
// not being there yet, or gone.
enum class Outcome
{
    Done,
    Wait,
    Gone
};

struct Listener
{
    RemoteServer server;
    std::mutex mutex;
    std::condition_variable changed;
    // The GUI thread's part, under `mutex`.
    bool cardReady = false;
    bool cardWasThere = false;
    bool stopping = false;
    // The answer of the command on the GUI thread, counted so that a late
    // answer to an earlier question is not taken for the current one.
    unsigned asked = 0;
    unsigned answered = 0;
    Outcome outcome = Outcome::Wait;
    RemoteAnswer answer = RemoteAnswer::Refused;
};

Listener* g_listener = nullptr;

// On the GUI thread: runs `command` on the card if it can run now.
void RunOnCard(Listener& listener, unsigned question, RemoteCommand command)
{
    bool ready, gone;
    {
        const std::lock_guard<std::mutex> lock(listener.mutex);
        ready = listener.cardReady;
        gone = listener.cardWasThere && !ready;
    }
    Outcome outcome = gone ? Outcome::Gone : Outcome::Wait;
    RemoteAnswer answer = RemoteAnswer::Refused;
    const CommandRow* row = CommandOfWord(command);
    if (ready && row) {
        const CommandAnswer ran = RunCardCommand(row->command, CommandSource::CommandLine);
        if (ran != CommandAnswer::Busy && ran != CommandAnswer::NoCard) {
            outcome = Outcome::Done;
            answer = RemoteAnswerOf(ran);
        }
    }
    const std::lock_guard<std::mutex> lock(listener.mutex);
    if (question == listener.asked) {
        listener.answered = question;
        listener.outcome = outcome;
        listener.answer = answer;
    }
    listener.changed.notify_all();
}

// On the listening thread: asks the GUI thread to run `command` and waits
// for its outcome; Gone when the program ends meanwhile.
Outcome AskCard(Listener& listener, RemoteCommand command, RemoteAnswer& answer)
{
    std::unique_lock<std::mutex> lock(listener.mutex);
    if (listener.stopping)
        return Outcome::Gone;
    const unsigned question = ++listener.asked;
    wxTheApp->CallAfter([&listener, question, command] {
        // The listener may have ended while this waited.
        if (g_listener == &listener)
            RunOnCard(listener, question, command);
    });
    listener.changed.wait(lock, [&] { return listener.stopping || listener.answered == question; });
    if (listener.answered != question)
        return Outcome::Gone;
    answer = listener.answer;
    return listener.outcome;
}

bool HandleCommand(Listener& listener, RemoteCommand command, RemoteAnswer& answer)
{
    const Clock::time_point arrived = Clock::now();
    for (;;) {
        const Outcome outcome = AskCard(listener, command, answer);
        if (outcome == Outcome::Gone) {
            // The card closes: a --quit has what it asked for.
            answer = RemoteAnswer::Ok;
            return command == RemoteCommand::Quit;
        }
        if (outcome == Outcome::Done)
            break;
        bool cardThere;
        {
            const std::lock_guard<std::mutex> lock(listener.mutex);
            cardThere = listener.cardReady;
        }
        const int limit = cardThere ? REMOTE_BUSY_WAIT_MS : REMOTE_START_WAIT_MS;
        if (Clock::now() - arrived >= std::chrono::milliseconds(limit)) {
            answer = RemoteAnswer::Busy;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (command != RemoteCommand::Quit || answer != RemoteAnswer::Ok)
        return true;
    // --quit ends when the card has saved and gone, and the program ends.
    std::unique_lock<std::mutex> lock(listener.mutex);
    listener.changed.wait(lock, [&] { return listener.stopping; });
    return true;
}

} // namespace

void StartListening()
{
    g_listener = new Listener;
    Listener& listener = *g_listener;
    std::string error;
    if (!listener.server.Start(
            RemoteAddress(RemoteHomeFolder()),
            [&listener](RemoteCommand command, RemoteAnswer& answer) {
                return HandleCommand(listener, command, answer);
            },
            error)) {
        // TRANSLATORS: %s is the reason, as the system gives it.
        std::fprintf(
            stderr, "lexaro: %s\n",
            static_cast<const char*>(
                wxString::Format(_("commands cannot reach the card: %s"), wxString::FromUTF8(error))
                    .utf8_str()));
    }
}

void SetCardReady(bool ready)
{
    if (!g_listener)
        return;
    const std::lock_guard<std::mutex> lock(g_listener->mutex);
    g_listener->cardReady = ready;
    if (ready)
        g_listener->cardWasThere = true;
    g_listener->changed.notify_all();
}

void StopListening()
{
    if (!g_listener)
        return;
    {
        const std::lock_guard<std::mutex> lock(g_listener->mutex);
        g_listener->stopping = true;
        g_listener->changed.notify_all();
    }
    g_listener->server.Stop();
    delete g_listener;
    g_listener = nullptr;
}
