// The desktop on GTK: X11 on Wayland, fonts and theme beside the start, a
// window without a frame, stop signals, menus ended, whether the tray icon
// sits in a notification area.

#include "card/desktop.h"
#include "card/listener.h"

#include <wx/app.h>
#include <wx/taskbar.h>
#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <pango/pangocairo.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

void PreferX11Backend()
{
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    // Without a Wayland session, or without an X server beside it, GTK's
    // own choice is already the right one.
    if (std::getenv("GDK_BACKEND") || !isSet("WAYLAND_DISPLAY") || !isSet("DISPLAY"))
        return;
    // GDK tries the listed backends in order, so Wayland still works when
    // the X server cannot be reached.
    setenv("GDK_BACKEND", "x11,wayland", 0);
}

namespace {

// The fonts loaded beside the theme, and the thread that loads them.
std::thread fontLoader;
PangoFontMap* preloadedFonts = nullptr;

} // namespace

// GTK's theme takes the longest to load, on one core; the dictionary loads
// beside it, and so do the card's fonts. Pango's default font map belongs to
// the thread that made it, so the fonts load into a map of their own, which
// the program takes over once the card is shown: fontconfig's set-up, the
// font files and their shaping tables then wait in it for the first paint.
void StartFontsAndTheme(const wxString& termFont, const wxString& translationFont)
{
    const std::string fonts[] = {termFont.utf8_string(), translationFont.utf8_string()};
    fontLoader = std::thread([fonts] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* context = pango_font_map_create_context(map);
        for (const std::string& font : fonts) {
            PangoFontDescription* description = pango_font_description_from_string(font.c_str());
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, description);
            // Latin and Cyrillic letters: the scripts of the sample dictionary.
            pango_layout_set_text(layout, u8"Aa \u042F\u044F", -1);
            int width, height;
            pango_layout_get_pixel_size(layout, &width, &height);
            g_object_unref(layout);
            pango_font_description_free(description);
        }
        g_object_unref(context);
        preloadedFonts = map;
    });
    gtk_settings_get_default();
}

void UsePreloadedFonts()
{
    if (!fontLoader.joinable())
        return;
    fontLoader.join();
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(preloadedFonts));
    g_object_unref(preloadedFonts);
    preloadedFonts = nullptr;
}

void KeepFrameless(wxTopLevelWindow& window)
{
    // The toolkit keeps a top-level window's outer size and place as asked,
    // by the frame that the window manager's _NET_FRAME_EXTENTS give, and
    // holds the first show back until the manager has answered a request
    // for them. xfwm4 answers that request with the frame of a decorated
    // window, also for one without decorations, and sets no frame once the
    // window is mapped: the toolkit then takes the frame off the card's size
    // and, through its cache of frames, off its place, on every start. The
    // card never has a frame: the toolkit's watch on the extents goes, and
    // with it the held-back show.
    GtkWidget* widget = window.GetHandle();
    g_signal_handlers_disconnect_matched(
        widget, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
        g_signal_lookup("property-notify-event", GTK_TYPE_WIDGET), 0, nullptr, nullptr,
        static_cast<wxTopLevelWindowGTK*>(&window));
    window.m_decorSize = wxTopLevelWindowGTK::DecorSize();
}

wxPoint WindowPlace(const wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (!gdkWindow || !gtk_widget_get_mapped(widget) || !GDK_IS_X11_WINDOW(gdkWindow))
        return window.GetPosition();
    // The card has no frame: its own window's origin is its place.
    int x, y;
    gdk_window_get_origin(gdkWindow, &x, &y);
    return wxPoint(x, y);
}

void PrepareToShowAt(wxTopLevelWindow& window, const wxPoint& place)
{
    GtkWindow* gtkWindow = GTK_WINDOW(window.GetHandle());
    // GTK forgets where a window was when it hides it, and a window manager
    // then places it as a new window: the place is asked for again.
    gtk_window_move(gtkWindow, place.x, place.y);
    // The toolkit sets this back after every map.
    gtk_window_set_focus_on_map(gtkWindow, false);
}

bool CanTellWindowPlace()
{
    return GDK_IS_X11_DISPLAY(gdk_display_get_default());
}

void FlushDisplay()
{
    gdk_display_flush(gdk_display_get_default());
}

namespace {

void (*stopHandler)() = nullptr;

void OnStopSignal(int)
{
    stopHandler();
}

} // namespace

// The toolkit calls the handler from its event loop, not from inside the signal.
void HandleStopSignals(void (*stop)())
{
    stopHandler = stop;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        wxTheApp->SetSignalHandler(signal, OnStopSignal);
}

void CancelNativeMenusAndDialogs()
{
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
        if (child && GTK_IS_MENU_SHELL(child) && gtk_widget_get_visible(child))
            gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
        if (GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget)
            && gtk_window_get_modal(GTK_WINDOW(widget)))
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
    }
    g_list_free(windows);
}

namespace {

// The toolkit's tray icon docks into a notification area through a plug
// window of GTK's, embedded exactly while the icon sits there; GTK docks it
// again by itself whenever a notification area appears. The program has one
// tray icon, so its plug is the one among the top-level windows.
GtkPlug* TrayPlug()
{
    GtkPlug* plug = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item && !plug; item = item->next) {
        if (GTK_IS_PLUG(item->data) && g_str_equal(G_OBJECT_TYPE_NAME(item->data), "GtkTrayIcon"))
            plug = GTK_PLUG(item->data);
    }
    g_list_free(windows);
    return plug;
}

// GTK tells of the change while it rebuilds or removes the icon: the
// program hears of it from its own event loop, once that work is done.
void OnEmbeddedChanged(GObject*, GParamSpec*, gpointer data)
{
    wxTheApp->CallAfter(*static_cast<std::function<void()>*>(data));
}

void DeleteCallback(gpointer data, GClosure*)
{
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

bool CanShowTrayIcon()
{
    return GDK_IS_X11_DISPLAY(gdk_display_get_default());
}

bool IsTrayIconShown(const wxTaskBarIcon& icon)
{
    if (!icon.IsIconInstalled())
        return false;
    GtkPlug* plug = TrayPlug();
    return plug && gtk_plug_get_embedded(plug);
}

void WatchTrayIcon(wxTaskBarIcon& icon, const std::function<void()>& changed)
{
    GtkPlug* plug = icon.IsIconInstalled() ? TrayPlug() : nullptr;
    if (plug)
        g_signal_connect_data(plug, "notify::embedded", G_CALLBACK(OnEmbeddedChanged),
                              new std::function<void()>(changed), DeleteCallback, GConnectFlags(0));
}

int RunCommandLine(const wxArrayString&)
{
    return REMOTE_START_CARD;
}
