// The card's side of the progress: read on a thread of its own, adopted on
// the GUI thread, saved after marks and at the close.

#include "card/learning.h"

#include "card/card_api.h"
#include "card/dictionary.h"
#include "card/language.h"
#include "card/settings.h"
#include "core/entry.h"
#include "core/system.h"

#include <wx/app.h>
#include <wx/datetime.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::thread loading;
std::atomic<bool> loadingDone{false};
// Filled by the thread.
std::unique_ptr<Progress> loaded;
std::unique_ptr<Progress> current;

// The progress of a dictionary left behind whose file could not be written.
struct Unsaved
{
    wxString file;
    std::string text;
};
std::vector<Unsaved> unsaved;

// The end of the user's day, for what is due today.
ProgressTime EndOfToday()
{
    return static_cast<ProgressTime>((wxDateTime::Today() + wxDateSpan::Day()).GetTicks()) - 1;
}

// The dictionary's marks as they stand today; false where it has none.
bool CountMarks(BoxCounts& counts)
{
    const Progress* const progress = GetProgress(false);
    if (!progress)
        return false;
    counts = progress->GetSchedule().Count(EndOfToday());
    return counts.Marked() > 0;
}

wxString SaveFailure(const wxString& file, const wxString& reason)
{
    return wxString::Format(_("The progress with the dictionary could not be saved to %s:\n%s"),
                            file, reason);
}

} // namespace

ProgressTime ProgressNow()
{
    return static_cast<ProgressTime>(std::time(nullptr));
}

void EndLearning()
{
    GetProgress(true);
    current.reset();
    unsaved.clear();
}

void StartLearning()
{
    // What an earlier start read goes: LeaveLearning saved it.
    GetProgress(true);
    current.reset();
    loadingDone = false;
    const wxString name = g_dictionary.GetName();
    const ProgressTime now = ProgressNow();
    loading = std::thread([name, now] {
        auto progress = std::make_unique<Progress>();
        progress->Load(UserDataFolder(), CanonicalPath(name), g_dictionary, now);
        // What the file's text took on the way goes back.
        ReleaseFreeMemory();
        loaded = std::move(progress);
        loadingDone = true;
        if (wxTheApp)
            wxTheApp->CallAfter([] { CardProgressChanged(); });
    });
}

Progress* GetProgress(bool wait)
{
    if (loading.joinable() && (wait || loadingDone)) {
        loading.join();
        current = std::move(loaded);
    }
    return current.get();
}

void LeaveLearning()
{
    Progress* const progress = GetProgress(true);
    if (progress && progress->HasChanges() && progress->IsWritable()) {
        Unsaved left{progress->GetFile(), progress->Text(g_dictionary)};
        wxString error;
        if (!WriteProgressFile(left.file, left.text, error))
            unsaved.push_back(std::move(left));
    }
    current.reset();
}

size_t PickNextLine()
{
    Progress* const progress = g_settings.LearnFromMarks ? GetProgress(false) : nullptr;
    if (!progress)
        return PickLine(g_dictionary, RandomLineIndex);
    return progress->GetSchedule().Pick(g_dictionary, ProgressNow(), RandomLineIndex);
}

bool SaveLearning(wxString& message)
{
    message.clear();
    const auto tell = [&message](const wxString& file, const wxString& reason) {
        if (!message.empty())
            message += "\n\n";
        message += SaveFailure(file, reason);
    };
    for (auto left = unsaved.begin(); left != unsaved.end();) {
        wxString error;
        if (WriteProgressFile(left->file, left->text, error)) {
            left = unsaved.erase(left);
        } else {
            tell(left->file, error);
            ++left;
        }
    }
    Progress* const progress = GetProgress(false);
    wxString error;
    if (progress && !progress->Save(g_dictionary, error))
        tell(progress->GetFile(), error);
    return message.empty();
}

bool ForgetProgress(wxString& message)
{
    if (Progress* const progress = GetProgress(true))
        progress->GetSchedule().Forget();
    return SaveLearning(message);
}

wxString ProgressToolTip()
{
    BoxCounts counts;
    if (!CountMarks(counts))
        return wxString();
    return wxString::Format(_("Marked pairs: %lu, due today: %lu"),
                            static_cast<unsigned long>(counts.Marked()),
                            static_cast<unsigned long>(counts.due));
}

wxString ProgressSummary()
{
    BoxCounts counts;
    if (!CountMarks(counts))
        return wxString();
    const auto n = [&counts](int box) { return static_cast<unsigned long>(counts.inBox[box]); };
    return wxString::Format(_("In boxes 1 to 5: %lu, %lu, %lu, %lu, %lu; due today: %lu"), n(0),
                            n(1), n(2), n(3), n(4), static_cast<unsigned long>(counts.due));
}
