#ifndef LEXARO_CARD_SNI_LAYOUT_H
#define LEXARO_CARD_SNI_LAYOUT_H

// What the card's item on the session bus (sni_gtk.cpp) sends, made without
// the bus: the menu as the com.canonical.dbusmenu interface gives it, its
// labels, and the icon's pixmaps. GLib's GVariant holds what goes out.

#include "card/commands.h"

#include <glib.h>

#include <string>
#include <vector>

class wxImage;

// A label with the toolkit's access key (`&`, `&&` for a literal one) as
// dbusmenu writes it (`_`, `__` for a literal one).
wxString MenuLabel(const wxString& label);

// The menu's item ids for `entries`, in order: a command's own id, and 1,
// 2, ... for the separators in their order. The root of the menu is 0.
std::vector<gint32> MenuItemIds(const std::vector<MenuEntry>& entries);

// The properties (a{sv}) of the menu's item `id`, the root's included; only
// those named in `names` unless it is empty. nullptr for an id the menu
// lacks. The reference is floating.
GVariant* MenuItemProperties(const std::vector<MenuEntry>& entries, gint32 id,
                             const std::vector<std::string>& names);

// GetLayout's layout (ia{sv}av) of the item `parent` with its children down
// to `depth` levels (-1: all of them), the properties as MenuItemProperties
// gives them. nullptr for an id the menu lacks. The reference is floating.
GVariant* MenuLayout(const std::vector<MenuEntry>& entries, gint32 parent, gint32 depth,
                     const std::vector<std::string>& names);

// An image as the bytes of a StatusNotifierItem's pixmap: ARGB32 in network
// byte order, row by row; a mask is transparency.
std::vector<guchar> PixmapBytes(const wxImage& image);

// The pixmaps (a(iiay)) of an icon: width, height and bytes of each image.
// The reference is floating.
GVariant* IconPixmaps(const std::vector<wxImage>& images);

#endif
