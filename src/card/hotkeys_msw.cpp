// Windows' global keys: registered with RegisterHotKey on a hidden child
// window of the card, each running its command through the commands' rule.

#include "card/hotkeys.h"

#include "card/card_api.h"

#include <wx/accel.h>
#include <wx/dialog.h>
#include <wx/window.h>

#include <windows.h>

namespace {

// A program's own keys take the identifiers 0 to 0xBFFF: one for each
// command, and one for the dialog's tries.
const int FIRST_KEY_ID = 0x1000;
const int TRIAL_KEY_ID = FIRST_KEY_ID + GLOBAL_KEY_COUNT;

// The keys a combination can end in besides letters, digits and function
// keys, with Windows' codes for them.
const struct
{
    int code;
    UINT virtualKey;
} NAMED_KEYS[] = {
    {WXK_SPACE, VK_SPACE},
    {WXK_INSERT, VK_INSERT},
    {WXK_HOME, VK_HOME},
    {WXK_END, VK_END},
    {WXK_PAGEUP, VK_PRIOR},
    {WXK_PAGEDOWN, VK_NEXT},
    {WXK_LEFT, VK_LEFT},
    {WXK_RIGHT, VK_RIGHT},
    {WXK_UP, VK_UP},
    {WXK_DOWN, VK_DOWN},
    {WXK_PAUSE, VK_PAUSE},
    {WXK_NUMPAD_ADD, VK_ADD},
    {WXK_NUMPAD_SUBTRACT, VK_SUBTRACT},
    {WXK_NUMPAD_MULTIPLY, VK_MULTIPLY},
    {WXK_NUMPAD_DIVIDE, VK_DIVIDE},
    {WXK_NUMPAD_DECIMAL, VK_DECIMAL},
};

bool IsFunctionKey(int code)
{
    return WXK_F1 <= code && code <= WXK_F24;
}

// Windows' code for a key of the toolkit; 0 for a key the card does not take.
UINT VirtualKey(int code)
{
    // Windows' codes for letters and digits are their upper-case characters.
    if (('A' <= code && code <= 'Z') || ('0' <= code && code <= '9'))
        return static_cast<UINT>(code);
    if (IsFunctionKey(code))
        return VK_F1 + (code - WXK_F1);
    if (WXK_NUMPAD0 <= code && code <= WXK_NUMPAD9)
        return VK_NUMPAD0 + (code - WXK_NUMPAD0);
    for (const auto& named : NAMED_KEYS) {
        if (named.code == code)
            return named.virtualKey;
    }
    return 0;
}

// Windows' modifiers and key for a raw key text; false for a text that
// names no key the card takes. A key held down runs its command once.
bool WindowsKey(const wxString& key, UINT& modifiers, UINT& virtualKey)
{
    wxAcceleratorEntry entry;
    if (key.empty() || !entry.FromString(key) || !IsGlobalKey(entry))
        return false;
    modifiers = MOD_NOREPEAT;
    if (entry.GetFlags() & wxACCEL_ALT)
        modifiers |= MOD_ALT;
    if (entry.GetFlags() & wxACCEL_CTRL)
        modifiers |= MOD_CONTROL;
    if (entry.GetFlags() & wxACCEL_SHIFT)
        modifiers |= MOD_SHIFT;
    virtualKey = VirtualKey(entry.GetKeyCode());
    return true;
}

// Each command's key as the card last registered it (empty for none), and
// whether Windows refused it.
struct Registration
{
    wxString key;
    bool taken = false;
};
Registration g_registrations[GLOBAL_KEY_COUNT];

// The hidden window the keys are registered for, a child of the card's, so
// that they go with it.
class GlobalKeysWindow : public wxWindow
{
public:
    explicit GlobalKeysWindow(wxWindow& card)
    {
        Create(&card, wxID_ANY, wxDefaultPosition, wxSize(0, 0));
        Hide();
    }

    ~GlobalKeysWindow() override;

    // `keys` in place of those registered before.
    void Register(const GlobalKeyTexts& keys);

private:
    void Unregister();
    void OnHotKey(wxKeyEvent& event);

    wxDECLARE_EVENT_TABLE();
};

GlobalKeysWindow* g_keysWindow = nullptr;

// clang-format off
wxBEGIN_EVENT_TABLE(GlobalKeysWindow, wxWindow)
    EVT_HOTKEY(FIRST_KEY_ID + GLOBAL_KEY_SHOWHIDE, GlobalKeysWindow::OnHotKey)
    EVT_HOTKEY(FIRST_KEY_ID + GLOBAL_KEY_NEXT, GlobalKeysWindow::OnHotKey)
    EVT_HOTKEY(FIRST_KEY_ID + GLOBAL_KEY_KNOWN, GlobalKeysWindow::OnHotKey)
    EVT_HOTKEY(FIRST_KEY_ID + GLOBAL_KEY_AGAIN, GlobalKeysWindow::OnHotKey)
wxEND_EVENT_TABLE()
// clang-format on

GlobalKeysWindow::~GlobalKeysWindow()
{
    Unregister();
    for (Registration& registration : g_registrations)
        registration = Registration();
    if (g_keysWindow == this)
        g_keysWindow = nullptr;
}

void GlobalKeysWindow::Unregister()
{
    for (int i = 0; i < GLOBAL_KEY_COUNT; ++i) {
        if (!g_registrations[i].key.empty() && !g_registrations[i].taken)
            ::UnregisterHotKey(GetHWND(), FIRST_KEY_ID + i);
    }
}

void GlobalKeysWindow::Register(const GlobalKeyTexts& keys)
{
    // All go first, so that two commands can swap their keys.
    Unregister();
    for (int i = 0; i < GLOBAL_KEY_COUNT; ++i) {
        Registration& registration = g_registrations[i];
        registration.key = keys[i];
        registration.taken = false;
        if (registration.key.empty())
            continue;
        UINT modifiers, virtualKey;
        registration.taken =
            !WindowsKey(registration.key, modifiers, virtualKey)
            || !::RegisterHotKey(GetHWND(), FIRST_KEY_ID + i, modifiers, virtualKey);
    }
}

void GlobalKeysWindow::OnHotKey(wxKeyEvent& event)
{
    const int index = event.GetId() - FIRST_KEY_ID;
    // Windows takes the card's keys before any window sees them, the
    // settings dialog's too: in one of its key fields a key is the user's
    // choice for a command, and goes there as if it was pressed there.
    wxWindow* focus = wxWindow::FindFocus();
    const int focusId = focus ? focus->GetId() : wxID_NONE;
    if (focus && dynamic_cast<wxDialog*>(wxGetTopLevelParent(focus)) && ID_KEY_BASE <= focusId
        && focusId < ID_KEY_BASE + GLOBAL_KEY_COUNT) {
        wxAcceleratorEntry key;
        key.FromString(g_registrations[index].key);
        wxKeyEvent pressed(wxEVT_CHAR_HOOK);
        pressed.m_keyCode = key.GetKeyCode();
        pressed.SetAltDown((key.GetFlags() & wxACCEL_ALT) != 0);
        pressed.SetControlDown((key.GetFlags() & wxACCEL_CTRL) != 0);
        pressed.SetShiftDown((key.GetFlags() & wxACCEL_SHIFT) != 0);
        pressed.SetEventObject(focus);
        focus->GetEventHandler()->ProcessEvent(pressed);
        return;
    }
    // While a dialog of the card is open, only Show/Hide runs; the others'
    // keys are dropped, not kept for later.
    if (const CommandRow* row = CommandOfKey(index))
        RunCardCommand(row->command, CommandSource::GlobalKey);
}

} // namespace

bool HasGlobalKeys()
{
    return true;
}

bool IsGlobalKey(const wxAcceleratorEntry& key)
{
    const int flags = key.GetFlags();
    if ((flags & ~(wxACCEL_ALT | wxACCEL_CTRL | wxACCEL_SHIFT)) != 0
        || VirtualKey(key.GetKeyCode()) == 0)
        return false;
    // Shift alone with a character would take a capital letter from
    // typing in every program.
    return IsFunctionKey(key.GetKeyCode()) || (flags & (wxACCEL_ALT | wxACCEL_CTRL)) != 0;
}

void RegisterGlobalKeys(wxWindow& card, const GlobalKeyTexts& keys)
{
    if (!g_keysWindow) {
        // No window is made before a key is wanted.
        bool wanted = false;
        for (const wxString& key : keys)
            wanted = wanted || !key.empty();
        if (!wanted)
            return;
        g_keysWindow = new GlobalKeysWindow(card);
    }
    g_keysWindow->Register(keys);
}

bool IsGlobalKeyTaken(int index, const wxString& key)
{
    if (key.empty())
        return false;
    if (key == g_registrations[index].key)
        return g_registrations[index].taken;
    for (const Registration& registration : g_registrations) {
        if (registration.key == key && !registration.taken)
            return false;
    }
    // A registration of the thread's own, let go at once.
    UINT modifiers, virtualKey;
    if (!WindowsKey(key, modifiers, virtualKey)
        || !::RegisterHotKey(nullptr, TRIAL_KEY_ID, modifiers, virtualKey))
        return true;
    ::UnregisterHotKey(nullptr, TRIAL_KEY_ID);
    return false;
}
