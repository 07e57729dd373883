#ifndef LEXARO_CARD_HOTKEYS_H
#define LEXARO_CARD_HOTKEYS_H

// Keys that run four of the card's commands (Show/Hide, the next pair, I
// know it, Show it again) wherever the keyboard focus is, as the settings
// give them (SettingsData::KeyShowHide and the others). Windows has such
// keys (hotkeys_msw.cpp); the other desktops have none (hotkeys_gtk.cpp).

#include "card/commands.h"

#include <wx/string.h>

class wxWindow;
class wxAcceleratorEntry;

// Whether the desktop has such keys: the configuration file keeps them and
// the settings dialog offers them only where it has.
bool HasGlobalKeys();

// Whether `key` can be one: Ctrl or Alt (Shift may join them) with a letter,
// a digit, a function key, Space, Insert, Home, End, Page Up or Down, an
// arrow, Pause, or a digit or operator of the numeric pad; or a function
// key alone or with any of them. A desktop without such keys takes none.
bool IsGlobalKey(const wxAcceleratorEntry& key);

// Registers `keys` for `card`, once the old ones are let go; a key that
// cannot be had (another program holds it) is remembered as taken, and the
// card goes on without it. The keys go with the card.
void RegisterGlobalKeys(wxWindow& card, const GlobalKeyTexts& keys);

// The settings dialog's key fields, ID_KEY_BASE + GLOBAL_KEY_SHOWHIDE...:
// a global key pressed in one is the user's choice for its command, and
// goes there instead of running.
const int ID_KEY_BASE = 10021;

// Whether `key` (raw accelerator text), chosen for the command `index`
// (GLOBAL_KEY_SHOWHIDE...), is out of the card's reach: as the card last
// registered the command's key, or, for another key, as a registration
// tried now finds it. A key the card holds for another command is not.
bool IsGlobalKeyTaken(int index, const wxString& key);

#endif
