#ifndef LEXARO_CARD_CARD_H
#define LEXARO_CARD_CARD_H

// The card's window, lxMainWindow: the pair on show and its rotation
// through the show methods, its drawing, dragging, hiding and closing, its
// menu and the commands it carries out, the tray icon it owns. The rest of
// the program reaches it through card/card_api.h.

#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <vector>

class wxDC;
class wxMenu;
class MyTaskBarIcon;
struct CardFacts;
struct MenuEntry;
enum class Command;
enum class CommandAnswer;
enum class CommandSource;
struct SettingsData;

// What the card shows of the current pair.
enum
{
    SHOWN_BOTH = 0,
    SHOWN_TERM = 1,
    SHOWN_TRANSLATION = 2
};

const int ID_ROTATION_TIMER = 1;
const int ID_PROGRESS_TIMER = 2;
const int ID_TRAY_TIMER = 3;

// How long a hidden card waits, once no tray holds its icon or its item,
// for one to take them again before it comes back (milliseconds): a
// notification area that is there docks the icon, and a panel that
// restarts (XFCE's settings restart it) comes back with its watcher and
// notification area in a second or two.
const int TRAY_RETURN_WAIT = 5000;

// A mark reaches the progress file this many milliseconds after it was
// given, with the marks given meanwhile; a save that failed is tried again
// after the longer time.
const int PROGRESS_SAVE_DELAY = 5000;
const int PROGRESS_RETRY_DELAY = 60000;

// The line of the pair on show where none is: no dictionary, or a line
// without a pair shown in place of one.
const size_t NO_PAIR = static_cast<size_t>(-1);

// Show methods 0 to 2 show one view per pair; 3 to 6 show two views on two ticks.
bool IsOneViewMethod(int showType);

// The view a show method shows on a step that begins a pair (`newPair`) or
// continues it; an unknown method keeps `current`.
int ViewForStep(int showType, bool newPair, int current);

// Draws the whole card into `rect`: fill, one-pixel border and the texts of
// view `shown`, centred, in the fonts and colours of `settings`.
void RenderCard(wxDC& dc, const wxRect& rect, const wxString& term, const wxString& translation,
                int shown, const SettingsData& settings);

class lxMainWindow;
// The card, while it lives (not owning: the card destroys itself when it
// closes).
extern lxMainWindow* g_mainWindow;

class lxMainWindow : public wxFrame
{
public:
    lxMainWindow();
    ~lxMainWindow() override;

    // A hidden card comes back where it was, without taking the focus.
    bool Show(bool show = true) override;

    // Brings the running card in line with a replaced g_settings.
    void ApplySettings();
    // A stop signal reaches the card here and closes it as the Close command
    // does; an open menu or dialog of the card is cancelled first (Opened).
    void CloseOnRequest();
    void ToggleTimer();
    // Whether an icon of the card's sits in a tray, where it can bring a
    // hidden card back: the item on the session bus shown by a host of the
    // desktop's, or the tray icon in a notification area.
    bool HasTrayIcon() const;
    // Told when the tray icon enters or leaves a notification area, or a
    // host starts or stops showing the item.
    void TrayIconChanged();
    // Told when the progress with the dictionary was read or forgotten: a
    // pair on show that the marks keep away makes way for another.
    void ProgressChanged();

    // Marks a menu or a dialog of the card as open for as long as it lives:
    // a close request that comes meanwhile ends it, and the card closes once
    // the last one has returned.
    class Opened
    {
    public:
        Opened(const Opened&) = delete;
        Opened& operator=(const Opened&) = delete;
        ~Opened();

    private:
        friend class lxMainWindow;
        Opened(lxMainWindow& card, bool& open);

        lxMainWindow& m_card;
        bool& m_open;
    };
    // For the tray's menu, which the toolkit opens.
    Opened MenuOpened();

    // Carries `command` out where the commands' rule lets it
    // (DecideCommand), and tells what it came to.
    CommandAnswer RunCommand(Command command, CommandSource source);
    // What of the card's state the commands and its menu depend on.
    CardFacts GetFacts() const;
    std::vector<MenuEntry> GetMenuEntries() const;

    const wxString& GetTerm() const { return m_term; }
    const wxString& GetTranslation() const { return m_translation; }
    int GetShown() const { return m_shown; }
    size_t GetPairLine() const { return m_pairLine; }
    bool IsRotating() const { return m_timer.IsRunning(); }
    int GetRotationInterval() const { return m_timer.GetInterval(); }
    MyTaskBarIcon* GetTaskBarIcon() const { return m_taskBarIcon; }
    // The icons' tooltip: the title, and a line on the progress.
    const wxString& GetTrayToolTip() const { return m_toolTip; }

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // The card's own menu's commands.
    void OnMenuCommand(wxCommandEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    // Where the card is on the screen, or was when it was hidden.
    wxPoint GetPlace() const;
    // Moves the card with the pointer at `pointer` on the screen.
    void DragTo(const wxPoint& pointer);
    void OnTimer(wxTimerEvent& event);
    void OnProgressTimer(wxTimerEvent& event);
    void OnTrayTimer(wxTimerEvent& event);
    void OnShow(wxShowEvent& event);

    // Carries a pending close request one step further: an open menu or
    // dialog is ended first, and its return calls this again.
    void CloseIfRequested();
    // What the first moment need not wait for: the frame and tray icons.
    void FinishStartUp();
    // Puts the tray icon in where a notification area can take it, unless
    // it is in.
    void InstallTrayIcon();
    // Tells the user, or a stop signal's standard error, what could not be
    // saved: each failure is a paragraph of `message`.
    void TellSaveFailed(const wxString& message);
    // "I know it" or "Show it again" on the pair on show.
    void MarkShownPair(Command command);
    // A new pair from the first step of the show method, with a whole
    // interval to be seen in.
    void ShowNextPair();
    // The tray icon's tooltip: the title, and a line on the progress once
    // the dictionary has marks.
    void UpdateToolTip();
    wxString ToolTipText() const;
    void DrawCard();
    void Advance();
    void PickNextPair();

    wxPoint m_dragOffset;
    // Where the card was when it was last hidden, once it has been shown.
    wxPoint m_hiddenPlace;
    bool m_shownBefore = false;
    wxTimer m_timer;
    // Saves the progress shortly after a mark.
    wxTimer m_progressTimer;
    // Runs while a hidden card waits for a tray to come back (TRAY_RETURN_WAIT).
    wxTimer m_trayTimer;
    wxString m_term;
    wxString m_translation;
    int m_shown = SHOWN_BOTH;
    size_t m_pairLine = NO_PAIR;
    wxString m_toolTip;
    // The day UpdateToolTip counted what is due for.
    wxDateTime m_toolTipDay;
    bool m_pickNext = true;
    bool m_aboutOpen = false;
    bool m_settingsOpen = false;
    bool m_closeRequested = false;
    bool m_menuOpen = false;
    bool m_closing = false;
    bool m_startUpDue = true;
    // A host showed the item while the tray icon's menu was open: the icon
    // goes once the menu has closed.
    bool m_trayChangeWaits = false;
    MyTaskBarIcon* m_taskBarIcon = nullptr;

    wxDECLARE_EVENT_TABLE();
};

#endif
