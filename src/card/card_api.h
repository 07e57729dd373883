#ifndef LEXARO_CARD_CARD_API_H
#define LEXARO_CARD_CARD_API_H

// What the rest of the program asks of the card, without its window's
// header: the ways a command comes in (the tray icon, the item on the
// session bus, the command line's listener, the global keys), the settings
// dialog and the learning reach the card through these alone. Each does
// nothing, or gives nothing, where no card is (card.cpp).

#include "card/commands.h"

#include <memory>
#include <vector>

class wxMenu;
struct SettingsData;

// Carries `command` out, as the rule decides for `source` (DecideCommand),
// and tells what it came to.
CommandAnswer RunCardCommand(Command command, CommandSource source);

// The card's menu as it is now, and put into `menu`.
std::vector<MenuEntry> CardMenuEntries();
void FillCardMenu(wxMenu& menu);

// A menu of the card's that the toolkit opens (the tray icon's), marked open
// for as long as this lives: a close request that comes meanwhile ends it.
class CardMenuOpen
{
public:
    CardMenuOpen();
    ~CardMenuOpen();
    CardMenuOpen(const CardMenuOpen&) = delete;
    CardMenuOpen& operator=(const CardMenuOpen&) = delete;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

// The icons' tooltip: the title, and a line on the progress.
wxString CardToolTip();

// Makes `settings` the program's settings and brings the running card in
// line with them: the settings dialog's OK and its Apply.
void CommitSettings(const SettingsData& settings);

// Tells the card that the progress with its dictionary was read or
// forgotten.
void CardProgressChanged();

#endif
