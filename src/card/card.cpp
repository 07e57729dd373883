// The card's window: the pair on show and its rotation, drawing, dragging,
// hiding and closing, and the commands it carries out for every way in.

#include "card/card.h"

#include "card/card_api.h"
#include "card/commands.h"
#include "card/desktop.h"
#include "card/dictionary.h"
#include "card/hotkeys.h"
#include "card/language.h"
#include "card/learning.h"
#include "card/listener.h"
#include "card/settings.h"
#include "card/settings_dialog.h"
#include "card/sni.h"
#include "card/tray.h"
#include "core/entry.h"
#include "core/names.h"
#include "core/system.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/bmpbndl.h>
#include <wx/dcbuffer.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <cstdio>

#include "card/window.xpm"

lxMainWindow* g_mainWindow = nullptr;

// clang-format off
wxBEGIN_EVENT_TABLE(lxMainWindow, wxFrame)
    EVT_ERASE_BACKGROUND(lxMainWindow::OnEraseBackground)
    EVT_PAINT(lxMainWindow::OnPaint)
    EVT_CLOSE(lxMainWindow::OnClose)
    EVT_CONTEXT_MENU(lxMainWindow::OnContextMenu)
    EVT_MENU_RANGE(ID_FIRST_COMMAND, ID_LAST_COMMAND, lxMainWindow::OnMenuCommand)
    EVT_MOTION(lxMainWindow::OnMotion)
    EVT_LEFT_DOWN(lxMainWindow::OnLeftDown)
    EVT_LEFT_UP(lxMainWindow::OnLeftUp)
    EVT_LEFT_DCLICK(lxMainWindow::OnLeftDClick)
    EVT_MOUSE_CAPTURE_LOST(lxMainWindow::OnMouseCaptureLost)
    EVT_TIMER(ID_ROTATION_TIMER, lxMainWindow::OnTimer)
    EVT_TIMER(ID_PROGRESS_TIMER, lxMainWindow::OnProgressTimer)
    EVT_TIMER(ID_TRAY_TIMER, lxMainWindow::OnTrayTimer)
    EVT_SHOW(lxMainWindow::OnShow)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

const long CARD_STYLE = wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP | wxFULL_REPAINT_ON_RESIZE
                        | wxBORDER_NONE;

// Ends every open modal dialog and menu as if it was cancelled.
void EndMenusAndDialogs()
{
    for (wxWindow* window : wxTopLevelWindows) {
        wxDialog* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    }
    CancelNativeMenusAndDialogs();
}

// What each show method shows of a pair: on the tick that begins it, and on
// the next one (the same view where the method has one view per pair).
struct Views
{
    int first;
    int second;
};

const Views SHOW_METHOD_VIEWS[SHOW_METHOD_COUNT] = {
    {SHOWN_BOTH, SHOWN_BOTH},               // 0 Term + Translation
    {SHOWN_TERM, SHOWN_TERM},               // 1 Only Term
    {SHOWN_TRANSLATION, SHOWN_TRANSLATION}, // 2 Only Translation
    {SHOWN_TERM, SHOWN_TRANSLATION},        // 3 Term / Translation
    {SHOWN_TERM, SHOWN_BOTH},               // 4 Term / Term + Translation
    {SHOWN_TRANSLATION, SHOWN_TERM},        // 5 Translation / Term
    {SHOWN_TRANSLATION, SHOWN_BOTH},        // 6 Translation / Term + Translation
};

bool IsShowMethod(int showType)
{
    return showType >= 0 && showType < SHOW_METHOD_COUNT;
}

// The card's frame icon.
wxIcon AppIcon()
{
    return wxIcon(window_xpm);
}

} // namespace

bool IsOneViewMethod(int showType)
{
    return IsShowMethod(showType)
           && SHOW_METHOD_VIEWS[showType].first == SHOW_METHOD_VIEWS[showType].second;
}

int ViewForStep(int showType, bool newPair, int current)
{
    if (!IsShowMethod(showType))
        return current;
    const Views& views = SHOW_METHOD_VIEWS[showType];
    return newPair ? views.first : views.second;
}

void RenderCard(wxDC& dc, const wxRect& rect, const wxString& term, const wxString& translation,
                int shown, const SettingsData& settings)
{
    dc.SetPen(wxPen(settings.BorderColor, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(settings.BackColor, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(rect);

    wxRect inner = rect;
    inner.Inflate(-1, -1);
    dc.SetBackgroundMode(wxTRANSPARENT);

    // The trailing and leading line feeds put the term just above the
    // middle line and the translation just below it, each in its own font.
    const int centred = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
#ifdef __WXMSW__
    // A text that gives no font leaves this default font object, which is
    // not valid: Windows then draws with the drawing context's own font.
    wxFont font;
#else
    // A text that gives no font leaves the toolkit's normal font: GTK draws
    // nothing at all with a font that is not valid.
    wxFont font = *wxNORMAL_FONT;
#endif
    if (shown == SHOWN_BOTH || shown == SHOWN_TERM) {
        font.SetNativeFontInfoUserDesc(settings.TermFont);
        dc.SetFont(font);
        dc.SetTextForeground(settings.TermColor);
        dc.DrawLabel(shown == SHOWN_BOTH ? term + "\n" : term, inner, centred);
    }
    if (shown == SHOWN_BOTH || shown == SHOWN_TRANSLATION) {
        font.SetNativeFontInfoUserDesc(settings.TranslationFont);
        dc.SetFont(font);
        dc.SetTextForeground(settings.TranslationColor);
        dc.DrawLabel(shown == SHOWN_BOTH ? "\n" + translation : translation, inner, centred);
    }

    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

lxMainWindow::lxMainWindow()
    : wxFrame(nullptr, wxID_ANY, g_appTitle, wxDefaultPosition, wxDefaultSize, CARD_STYLE, "frame"),
      m_dragOffset(0, 0)
{
    KeepFrameless(*this);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Advance();

    m_timer.SetOwner(this, ID_ROTATION_TIMER);
    m_timer.Start(g_settings.TimerInterval, wxTIMER_CONTINUOUS);
    m_progressTimer.SetOwner(this, ID_PROGRESS_TIMER);
    m_trayTimer.SetOwner(this, ID_TRAY_TIMER);

    // Installed once the card's first picture is on the screen (FinishStartUp).
    m_taskBarIcon = new MyTaskBarIcon;
}

lxMainWindow::~lxMainWindow()
{
    // A stop signal or a tray change arriving now must find no card.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    // A --quit that waits for the card's end is answered.
    SetCardReady(false);
    StopStatusItem();
    delete m_taskBarIcon;
}

void lxMainWindow::FinishStartUp()
{
    EndStartUpHeap();
    SetIcon(AppIcon());
    m_toolTip = ToolTipText();
    // Where the session bus can be reached, a host of the desktop's may show
    // the card's item instead of the tray icon: the icon waits for the
    // item's first word (TrayIconChanged), which comes at once.
    if (!StartStatusItem([] {
            if (g_mainWindow)
                g_mainWindow->TrayIconChanged();
        }))
        InstallTrayIcon();
    // The marks are read once the card is on the screen; until then the
    // pick is the plain one.
    StartLearning();
    RegisterGlobalKeys(*this, GlobalKeysOf(g_settings));
}

void lxMainWindow::InstallTrayIcon()
{
    if (!CanShowTrayIcon() || m_taskBarIcon->IsIconInstalled())
        return;
    // Installed also where no notification area is there yet: a panel that
    // starts after the card takes the icon as soon as it appears.
    m_taskBarIcon->SetIcon(TrayIcon(wxTheApp->GetTraits()->GetDesktopEnvironment()), m_toolTip);
    WatchTrayIcon(*m_taskBarIcon, [] {
        if (g_mainWindow)
            g_mainWindow->TrayIconChanged();
    });
}

bool lxMainWindow::HasTrayIcon() const
{
    return IsStatusItemShown() || IsTrayIconShown(*m_taskBarIcon);
}

void lxMainWindow::TrayIconChanged()
{
    if (m_closing)
        return;
    // Where a host shows the item, the tray icon goes, but not from under
    // its own open menu; where none does, it comes back, to be taken by a
    // notification area that is there or comes later.
    m_trayChangeWaits = false;
    if (IsStatusItemShown()) {
        if (m_menuOpen)
            m_trayChangeWaits = true;
        else
            m_taskBarIcon->RemoveIcon();
    } else {
        InstallTrayIcon();
    }
    // Once no tray is left, nothing could bring a hidden card back; a tray
    // that is there or a panel that restarts gets a moment to take the icon
    // or the item first.
    if (IsShown() || HasTrayIcon())
        m_trayTimer.Stop();
    else if (!m_trayTimer.IsRunning())
        m_trayTimer.StartOnce(TRAY_RETURN_WAIT);
    UpdateStatusItem();
}

void lxMainWindow::OnTrayTimer(wxTimerEvent&)
{
    if (!m_closing && !IsShown() && !HasTrayIcon())
        Show(true);
}

bool lxMainWindow::Show(bool show)
{
    if (show && !IsShown())
        PrepareToShowAt(*this, GetPlace());
    else if (!show && IsShown())
        m_hiddenPlace = WindowPlace(*this);
    m_shownBefore = m_shownBefore || show;
    return wxFrame::Show(show);
}

wxPoint lxMainWindow::GetPlace() const
{
    return IsShown() || !m_shownBefore ? WindowPlace(*this) : m_hiddenPlace;
}

void lxMainWindow::OnShow(wxShowEvent&)
{
    // The menus offer Show or Hide.
    UpdateStatusItem();
}

void lxMainWindow::ProgressChanged()
{
    // The card's first pair came before the marks were read: one they keep
    // away goes at once.
    Progress* const progress = GetProgress(false);
    if (progress && g_settings.LearnFromMarks && m_pairLine != NO_PAIR
        && progress->GetSchedule().IsLeftOut(m_pairLine, ProgressNow())) {
        m_pickNext = true;
        Advance();
        Refresh();
    }
    UpdateToolTip();
}

wxString lxMainWindow::ToolTipText() const
{
    const wxString progress = ProgressToolTip();
    return progress.empty() ? g_appTitle : g_appTitle + "\n" + progress;
}

void lxMainWindow::UpdateToolTip()
{
    m_toolTipDay = wxDateTime::Today();
    const wxString text = ToolTipText();
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    // Before the start-up installs the icon, it takes the tooltip then.
    if (m_taskBarIcon->IsIconInstalled())
        m_taskBarIcon->SetIcon(TrayIcon(wxTheApp->GetTraits()->GetDesktopEnvironment()), m_toolTip);
    UpdateStatusItem();
}

void lxMainWindow::ApplySettings()
{
    if (g_settings.FileName != g_dictionary.GetName()) {
        LeaveLearning();
        m_pairLine = NO_PAIR;
        if (LoadDictionary())
            StartLearning();
        m_pickNext = true;
        Advance();
        UpdateToolTip();
    }

    const wxRect rect = GetScreenRect();
    if (g_settings.Width != rect.width || g_settings.Height != rect.height) {
        SetSize(g_settings.Width, g_settings.Height);
        if (IsShownOnScreen()) {
            Show(false);
            Show(true);
        }
    }

    Refresh();

    if (m_timer.GetInterval() != g_settings.TimerInterval)
        m_timer.Start(g_settings.TimerInterval, wxTIMER_CONTINUOUS);
    RegisterGlobalKeys(*this, GlobalKeysOf(g_settings));
    // Learning on or off, and the rotation, change the menus.
    UpdateStatusItem();
}

void lxMainWindow::CloseOnRequest()
{
    m_closeRequested = true;
    CloseIfRequested();
}

// Deleting the card inside a menu's or a dialog's loop would pull it from
// under the code that opened them: those end first, and their return comes
// back here.
void lxMainWindow::CloseIfRequested()
{
    if (!m_closeRequested)
        return;
    // A menu and a dialog can be open inside each other, in either order;
    // while the card closes, only the box about a failed save can be open.
    if (m_menuOpen || m_aboutOpen || m_settingsOpen || m_closing) {
        EndMenusAndDialogs();
        return;
    }
    Close(false);
}

lxMainWindow::Opened::Opened(lxMainWindow& card, bool& open) : m_card(card), m_open(open)
{
    m_open = true;
    // The dialogs' commands are disabled while they are open.
    UpdateStatusItem();
}

lxMainWindow::Opened::~Opened()
{
    m_open = false;
    UpdateStatusItem();
    // The menu's loop is still on the stack: the tray icon goes after it.
    if (m_card.m_trayChangeWaits && !m_card.m_menuOpen)
        m_card.CallAfter(&lxMainWindow::TrayIconChanged);
    m_card.CloseIfRequested();
}

lxMainWindow::Opened lxMainWindow::MenuOpened()
{
    return Opened(*this, m_menuOpen);
}

void lxMainWindow::OnEraseBackground(wxEraseEvent&)
{
}

void lxMainWindow::OnClose(wxCloseEvent&)
{
    // A second request while a failed save is being told changes nothing.
    if (m_closing)
        return;
    m_closing = true;
    // Nothing more is started from the item's menu.
    StopStatusItem();
    // Where the window system keeps the card's place to itself, the saved
    // place stays as it was.
    if (CanTellWindowPlace()) {
        const wxPoint place = GetPlace();
        g_settings.PosX = place.x;
        g_settings.PosY = place.y;
    }
    const wxSize size = GetSize();
    g_settings.Width = size.x;
    g_settings.Height = size.y;
    // One box tells every failure.
    wxString message, reason;
    if (!SaveSettings(reason))
        message = wxString::Format(_("The settings could not be saved to %s:\n%s"),
                                   ConfigFilePath(), reason);
    wxString progressMessage;
    if (!SaveLearning(progressMessage))
        message += (message.empty() ? "" : "\n\n") + progressMessage;
    if (!message.empty())
        TellSaveFailed(message);
    Destroy();
    // The card is deleted, and the program ends, at the next idle time: after
    // a box ended by a stop signal, no other event may come to bring it.
    wxWakeUpIdle();
}

void lxMainWindow::TellSaveFailed(const wxString& message)
{
    // A stop signal comes from a logout or a kill: nobody may be there to
    // answer a box, and the end must not wait for one. Each failure is a
    // line there.
    if (m_closeRequested) {
        for (size_t start = 0;;) {
            const size_t end = message.find("\n\n", start);
            wxString line = message.substr(start, end == wxString::npos ? end : end - start);
            line.Replace("\n", " ");
            std::fprintf(stderr, "%s\n", static_cast<const char*>(line.utf8_str()));
            if (end == wxString::npos)
                return;
            start = end + 2;
        }
    }
    // The card and its icon go first: while the box is open, nothing can be
    // started from them.
    m_timer.Stop();
    Hide();
    m_taskBarIcon->RemoveIcon();
    wxMessageBox(message, g_appTitle, wxOK);
}

void lxMainWindow::OnPaint(wxPaintEvent&)
{
    DrawCard();
    // Making the tray icon takes GTK about 10 ms, which the card's first
    // picture need not wait for: it comes once that picture has gone out.
    if (m_startUpDue) {
        m_startUpDue = false;
        CallAfter(&lxMainWindow::FinishStartUp);
    }
}

void lxMainWindow::DrawCard()
{
    wxBufferedPaintDC dc(this);
    RenderCard(dc, GetClientRect(), m_term, m_translation, m_shown, g_settings);
}

void lxMainWindow::OnTimer(wxTimerEvent&)
{
    Advance();
    Refresh();
    // What is due today changes with the day.
    if (wxDateTime::Today() != m_toolTipDay)
        UpdateToolTip();
}

void lxMainWindow::OnProgressTimer(wxTimerEvent&)
{
    // The user hears of a failure only when the card closes; until then
    // the save is tried again, as the disk may get room.
    wxString message;
    if (!SaveLearning(message))
        m_progressTimer.StartOnce(PROGRESS_RETRY_DELAY);
}

void lxMainWindow::Advance()
{
    const int showType = g_settings.ShowType;
    if (IsOneViewMethod(showType))
        m_pickNext = true;
    if (m_pickNext) {
        // After a failed reload there is nothing to pick from: the card
        // keeps its last pair until a usable dictionary is configured.
        if (g_dictionary.GetLineCount() == 0)
            return;
        PickNextPair();
    }
    m_shown = ViewForStep(showType, m_pickNext, m_shown);
    if (!IsOneViewMethod(showType))
        m_pickNext = !m_pickNext;
}

void lxMainWindow::PickNextPair()
{
    const bool hadPair = m_pairLine != NO_PAIR;
    const size_t line = PickNextLine();
    const wxString text = g_dictionary.GetLine(line);
    SplitEntry(text, m_term, m_translation);
    m_pairLine = IsEntryLine(text) ? line : NO_PAIR;
    // The marks are enabled only while a pair is on show.
    if (hadPair != (m_pairLine != NO_PAIR))
        UpdateStatusItem();
}

void lxMainWindow::ToggleTimer()
{
    if (m_timer.IsRunning())
        m_timer.Stop();
    else
        m_timer.Start(g_settings.TimerInterval, wxTIMER_CONTINUOUS);
    UpdateStatusItem();
}

void lxMainWindow::OnLeftDown(wxMouseEvent& event)
{
    CaptureMouse();
    // The card has no frame: the pressed point in it is its offset from
    // the card's place.
    m_dragOffset = event.GetPosition();
}

// While the card moves, a pointer event's place in the card is counted from
// where the X server had the card when the event came about, which can be
// a move behind ours; and GTK merges motion, so that the last move before
// the release may come only with the release. The pointer's place on the
// screen is asked for instead, and the release moves the card once more.
void lxMainWindow::DragTo(const wxPoint& pointer)
{
    Move(pointer.x - m_dragOffset.x, pointer.y - m_dragOffset.y);
}

void lxMainWindow::OnMotion(wxMouseEvent& event)
{
    if (event.Dragging() && event.LeftIsDown())
        DragTo(wxGetMousePosition());
}

void lxMainWindow::OnLeftUp(wxMouseEvent&)
{
    if (!HasCapture())
        return;
    DragTo(wxGetMousePosition());
    ReleaseMouse();
}

void lxMainWindow::OnLeftDClick(wxMouseEvent&)
{
    ToggleTimer();
}

void lxMainWindow::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
}

CardFacts lxMainWindow::GetFacts() const
{
    CardFacts facts;
    facts.rotating = m_timer.IsRunning();
    facts.shown = IsShownOnScreen();
    facts.trayIcon = HasTrayIcon();
    facts.aboutOpen = m_aboutOpen;
    facts.settingsOpen = m_settingsOpen;
    facts.learning = g_settings.LearnFromMarks;
    facts.pairOnShow = m_pairLine != NO_PAIR;
    facts.closing = m_closing;
    return facts;
}

std::vector<MenuEntry> lxMainWindow::GetMenuEntries() const
{
    return MenuEntries(GetFacts());
}

void lxMainWindow::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    FillCardMenu(menu);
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
    if (const CommandRow* row = CommandOfMenuId(event.GetId()))
        RunCommand(row->command, CommandSource::CardMenu);
}

CommandAnswer lxMainWindow::RunCommand(Command command, CommandSource source)
{
    const CommandAnswer answer = DecideCommand(GetFacts(), command, source);
    if (answer != CommandAnswer::Done)
        return answer;
    switch (command) {
    case Command::Settings: {
        const Opened opened(*this, m_settingsOpen);
        // TRANSLATORS: the settings dialog's title; %s is the program's name.
        SettingsDialogClass dialog(this, wxString::Format(_("%s - Settings"), g_appTitle));
        if (dialog.ShowModal() == wxID_OK)
            CommitSettings(dialog.GetSettings());
        break;
    }
    case Command::About: {
        const Opened opened(*this, m_aboutOpen);
        // Once the dictionary has marks, the box tells the progress too.
        const wxString progress = ProgressSummary();
        wxMessageBox(g_appTitle + _(g_creditText) + (progress.empty() ? "" : "\n\n" + progress),
                     _("About"), wxOK, this);
        break;
    }
    case Command::StartStop:
        ToggleTimer();
        break;
    case Command::Pause:
    case Command::Resume:
        if (m_timer.IsRunning() != (command == Command::Resume))
            ToggleTimer();
        break;
    case Command::ShowHide:
    case Command::Show:
    case Command::Hide: {
        const bool show = command == Command::ShowHide ? !IsShown() : command == Command::Show;
        if (show != IsShown())
            Show(show);
        break;
    }
    case Command::Known:
    case Command::Again:
        MarkShownPair(command);
        break;
    case Command::Next:
        ShowNextPair();
        break;
    case Command::Close:
        // The command line's close is a request like a stop signal's: what
        // cannot be saved is told on standard error, not in a box.
        if (source == CommandSource::CommandLine)
            CloseOnRequest();
        else
            Close(false);
        break;
    }
    return answer;
}

void lxMainWindow::ShowNextPair()
{
    m_pickNext = true;
    Advance();
    Refresh();
    if (m_timer.IsRunning())
        m_timer.Start(g_settings.TimerInterval, wxTIMER_CONTINUOUS);
}

void lxMainWindow::MarkShownPair(Command command)
{
    Progress* const progress = GetProgress(true);
    if (!progress)
        return;
    Schedule& schedule = progress->GetSchedule();
    if (command == Command::Known)
        schedule.MarkKnown(g_dictionary, m_pairLine, ProgressNow());
    else
        schedule.MarkAgain(g_dictionary, m_pairLine, ProgressNow());
    // A save already due keeps its time; one waiting to try again is
    // brought forward.
    if (!m_progressTimer.IsRunning() || m_progressTimer.GetInterval() != PROGRESS_SAVE_DELAY)
        m_progressTimer.StartOnce(PROGRESS_SAVE_DELAY);
    UpdateToolTip();
}

CommandAnswer RunCardCommand(Command command, CommandSource source)
{
    return g_mainWindow ? g_mainWindow->RunCommand(command, source) : CommandAnswer::NoCard;
}

std::vector<MenuEntry> CardMenuEntries()
{
    return g_mainWindow ? g_mainWindow->GetMenuEntries() : std::vector<MenuEntry>();
}

void FillCardMenu(wxMenu& menu)
{
    for (const MenuEntry& entry : CardMenuEntries()) {
        if (entry.id == wxID_SEPARATOR) {
            menu.AppendSeparator();
            continue;
        }
        menu.Append(entry.id, entry.label);
        menu.Enable(entry.id, entry.enabled);
    }
}

struct CardMenuOpen::Data
{
    explicit Data(lxMainWindow& card) : opened(card.MenuOpened()) {}
    lxMainWindow::Opened opened;
};

CardMenuOpen::CardMenuOpen() : m_data(g_mainWindow ? new Data(*g_mainWindow) : nullptr)
{
}

CardMenuOpen::~CardMenuOpen() = default;

wxString CardToolTip()
{
    return g_mainWindow ? g_mainWindow->GetTrayToolTip() : wxString();
}

void CommitSettings(const SettingsData& settings)
{
    g_settings = settings;
    if (g_mainWindow)
        g_mainWindow->ApplySettings();
}

void CardProgressChanged()
{
    if (g_mainWindow)
        g_mainWindow->ProgressChanged();
}
