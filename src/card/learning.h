#ifndef LEXARO_CARD_LEARNING_H
#define LEXARO_CARD_LEARNING_H

// The progress the user made with the dictionary on the card (Progress, in
// the core): read on a thread of its own once the card's first picture is
// out (or a new dictionary is loaded), so that the start waits for none of
// it, and saved shortly after a mark and when the card closes.

#include "core/progress.h"

#include <wx/string.h>

// The time of a mark or a pick: now.
ProgressTime ProgressNow();

// Starts reading the progress of g_dictionary; the card is told once it is
// read (lxMainWindow::ProgressChanged).
void StartLearning();
// The progress of g_dictionary once it is read; null before (`wait` waits
// for it) and without a dictionary.
Progress* GetProgress(bool wait);
// Saves the progress of g_dictionary and lets it go, before the dictionary
// is replaced or closed; a text that could not be written is kept and
// written by the next SaveLearning.
void LeaveLearning();

// Waits for the thread and drops the progress and every text not written,
// at the end, once the card has saved what it could.
void EndLearning();

// The line of the next pick: by the user's marks where "Learn from my marks"
// is on and they are read, otherwise as any line is picked.
size_t PickNextLine();

// Writes what changed. On failure `message` tells the user which file could
// not be written and why, a paragraph for each.
bool SaveLearning(wxString& message);

// Drops every mark of the dictionary, and saves that, as SaveLearning does.
bool ForgetProgress(wxString& message);

// The line the tray icon's tooltip adds once the dictionary has marks, and
// the About box's words on the progress; empty without marks.
wxString ProgressToolTip();
wxString ProgressSummary();

#endif
