#include "platform.h"

#include <wx/app.h>
#include <wx/taskbar.h>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gtk/gtkx.h>
#endif

namespace {

#ifdef GDK_WINDOWING_X11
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
#endif

} // namespace

bool IsTrayIconShown(const wxTaskBarIcon& icon)
{
#ifdef GDK_WINDOWING_X11
    if (!icon.IsIconInstalled())
        return false;
    GtkPlug* plug = TrayPlug();
    return plug && gtk_plug_get_embedded(plug);
#else
    wxUnusedVar(icon);
    return false;
#endif
}

void WatchTrayIcon(wxTaskBarIcon& icon, const std::function<void()>& changed)
{
#ifdef GDK_WINDOWING_X11
    GtkPlug* plug = icon.IsIconInstalled() ? TrayPlug() : nullptr;
    if (plug)
        g_signal_connect_data(plug, "notify::embedded", G_CALLBACK(OnEmbeddedChanged),
                              new std::function<void()>(changed), DeleteCallback,
                              GConnectFlags(0));
#else
    wxUnusedVar(icon);
    wxUnusedVar(changed);
#endif
}
