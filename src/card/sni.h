#ifndef LEXARO_CARD_SNI_H
#define LEXARO_CARD_SNI_H

// The card's icon as a StatusNotifierItem on the session bus, with its menu
// (com.canonical.dbusmenu): what the panels of today's Linux desktops show,
// on X11 and on Wayland, where a host of theirs is registered with the
// watcher (org.kde.StatusNotifierWatcher). sni_gtk.cpp speaks it over GIO;
// Windows has its own notification area and no such bus (sni_msw.cpp).
// The program has one item: these act on it.

#include <functional>

// Starts the item: it looks for a watcher on the session bus and registers
// with each one that appears. `changed` runs from the event loop once the
// item knows whether a host shows it, and whenever that changes. False, and
// nothing started, where no session bus can be reached.
bool StartStatusItem(const std::function<void()>& changed);

// Takes the item off the bus; `changed` no longer runs.
void StopStatusItem();

// Whether the item is registered with a watcher that has a host.
bool IsStatusItemShown();

// Tells the hosts what changed of the card: the menu, where its layout is
// not the one they have, and the tooltip.
void UpdateStatusItem();

#endif
