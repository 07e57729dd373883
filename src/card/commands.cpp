#include "card/commands.h"

#include "card/card.h"
#include "card/dictionary.h"
#include "card/language.h"
#include "card/learning.h"
#include "card/settings.h"
#include "card/settings_dialog.h"
#include "core/names.h"
#include "remote/remote.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>

CommandState CommandStateIn(const MenuFacts& facts, int id)
{
    CommandState state;
    switch (id) {
    case ID_SETTINGS:
        state.enabled = !facts.settingsOpen;
        break;
    case ID_ABOUT:
        state.enabled = !facts.aboutOpen;
        break;
    case ID_KNOWN:
    case ID_AGAIN:
        state.shown = facts.learning;
        state.enabled = state.shown && facts.pairOnShow;
        break;
    case ID_SHOWHIDE:
        state.shown = facts.trayIcon;
        break;
    case ID_CLOSE:
        state.enabled = !facts.aboutOpen && !facts.settingsOpen;
        break;
    default:
        break;
    }
    return state;
}

std::vector<MenuEntry> MenuEntries(const MenuFacts& facts)
{
    std::vector<MenuEntry> entries;
    const auto append = [&facts, &entries](int id, const wxString& label) {
        const CommandState state = CommandStateIn(facts, id);
        if (state.shown)
            entries.push_back({id, label, state.enabled});
    };
    const auto separator = [&entries] { entries.push_back({wxID_SEPARATOR, wxString(), true}); };
    append(ID_SETTINGS, _("&Settings"));
    append(ID_ABOUT, _("&About"));
    separator();
    append(ID_STARTSTOP, facts.rotating ? _("S&top") : _("S&tart"));
    append(ID_KNOWN, _("I &know it"));
    append(ID_AGAIN, _("Show it a&gain"));
    append(ID_SHOWHIDE, facts.shown ? _("&Hide") : _("S&how"));
    separator();
    append(ID_CLOSE, _("&Close"));
    return entries;
}

MenuFacts lxMainWindow::GetMenuFacts() const
{
    MenuFacts facts;
    facts.rotating = m_timer.IsRunning();
    facts.shown = IsShownOnScreen();
    facts.trayIcon = HasTrayIcon();
    facts.aboutOpen = m_aboutOpen;
    facts.settingsOpen = m_settingsOpen;
    facts.learning = g_settings.LearnFromMarks;
    facts.pairOnShow = m_pairLine != NO_PAIR;
    return facts;
}

CommandState lxMainWindow::GetCommandState(int id) const
{
    return CommandStateIn(GetMenuFacts(), id);
}

std::vector<MenuEntry> lxMainWindow::GetMenuEntries() const
{
    return MenuEntries(GetMenuFacts());
}

void lxMainWindow::FillPopupMenu(wxMenu& menu)
{
    for (const MenuEntry& entry : GetMenuEntries()) {
        if (entry.id == wxID_SEPARATOR) {
            menu.AppendSeparator();
            continue;
        }
        menu.Append(entry.id, entry.label);
        menu.Enable(entry.id, entry.enabled);
    }
}

void lxMainWindow::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    FillPopupMenu(menu);
    wxPoint position = event.GetPosition();
    // A menu asked for from the keyboard has no position: open it at the card's corner.
    if (position == wxDefaultPosition)
        position = GetScreenPosition();
    position = ScreenToClient(position);
    const Opened opened(*this, m_menuOpen);
    PopupMenu(&menu, position.x, position.y);
}

void lxMainWindow::OnMenuCommand(wxCommandEvent& event)
{
    // A menu may outlive the card's close: the item's menu on the session
    // bus sends its commands after the click.
    if (m_closing)
        return;
    switch (event.GetId()) {
    case ID_SETTINGS: {
        const Opened opened(*this, m_settingsOpen);
        // TRANSLATORS: the settings dialog's title; %s is the program's name.
        SettingsDialogClass dialog(this, wxString::Format(_("%s - Settings"), g_appTitle));
        if (dialog.ShowModal() == wxID_OK) {
            g_settings = dialog.GetSettings();
            ApplySettings();
        }
        break;
    }
    case ID_ABOUT: {
        const Opened opened(*this, m_aboutOpen);
        // Once the dictionary has marks, the box tells the progress too.
        const wxString progress = ProgressSummary();
        wxMessageBox(g_appTitle + _(g_creditText) + (progress.empty() ? "" : "\n\n" + progress),
                     _("About"), wxOK, this);
        break;
    }
    case ID_STARTSTOP:
        ToggleTimer();
        break;
    case ID_SHOWHIDE:
        // A menu opened before the notification area went away must not
        // hide a card that nothing could bring back.
        if (!IsShownOnScreen() || HasTrayIcon())
            Show(!IsShownOnScreen());
        break;
    case ID_CLOSE:
        Close(false);
        break;
    case ID_KNOWN:
    case ID_AGAIN:
        MarkShownPair(event.GetId());
        break;
    default:
        break;
    }
}

bool lxMainWindow::RunRemoteCommand(RemoteCommand command, RemoteAnswer& answer)
{
    answer = RemoteAnswer::Ok;
    switch (command) {
    // What the card's menus offer while a dialog is open runs at once.
    case RemoteCommand::Pause:
    case RemoteCommand::Resume:
        if (m_timer.IsRunning() != (command == RemoteCommand::Resume))
            ToggleTimer();
        return true;
    // The command line can bring the card back, so it may hide it also
    // where no tray icon could.
    case RemoteCommand::Show:
    case RemoteCommand::Hide:
    case RemoteCommand::Toggle: {
        const bool show = command == RemoteCommand::Toggle ? !IsShown() : command == RemoteCommand::Show;
        if (show != IsShown())
            Show(show);
        return true;
    }
    default:
        break;
    }
    if (m_aboutOpen || m_settingsOpen || m_closing)
        return false;
    switch (command) {
    case RemoteCommand::Next:
        // A new pair from the first step of the show method, with a whole
        // interval to be seen in.
        m_pickNext = true;
        Advance();
        Refresh();
        if (m_timer.IsRunning())
            m_timer.Start(g_settings.TimerInterval, wxTIMER_CONTINUOUS);
        break;
    case RemoteCommand::Known:
    case RemoteCommand::Again: {
        const int id = command == RemoteCommand::Known ? ID_KNOWN : ID_AGAIN;
        const CommandState state = GetCommandState(id);
        if (!state.shown)
            answer = RemoteAnswer::LearningOff;
        else if (!state.enabled)
            answer = RemoteAnswer::NoPair;
        else
            MarkShownPair(id);
        break;
    }
    case RemoteCommand::Quit:
        CloseOnRequest();
        break;
    default:
        break;
    }
    return true;
}

void lxMainWindow::MarkShownPair(int id)
{
    // A menu opened before the pair went away may still offer the command.
    if (!GetCommandState(id).enabled)
        return;
    Progress* const progress = GetProgress(true);
    if (!progress)
        return;
    Schedule& schedule = progress->GetSchedule();
    if (id == ID_KNOWN)
        schedule.MarkKnown(g_dictionary, m_pairLine, ProgressNow());
    else
        schedule.MarkAgain(g_dictionary, m_pairLine, ProgressNow());
    // A save already due keeps its time; one waiting to try again is
    // brought forward.
    if (!m_progressTimer.IsRunning() || m_progressTimer.GetInterval() != PROGRESS_SAVE_DELAY)
        m_progressTimer.StartOnce(PROGRESS_SAVE_DELAY);
    UpdateToolTip();
}
