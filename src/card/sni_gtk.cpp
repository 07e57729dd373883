// The item on the session bus over GIO's GDBus: registered with each
// watcher, its menu served as dbusmenu, its clicks run as the card's commands.

#include "card/sni.h"

#include "card/card_api.h"
#include "card/sni_layout.h"
#include "core/names.h"

#include <wx/app.h>
#include <wx/image.h>

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "card/sni_icons.xpm"

namespace {

// The three watcher strings address one remote object, which the item calls; the ITEM and MENU
// strings are the objects the card itself exports. OnBus looks the exported interfaces up by these
// names in INTERFACES, so a name changed here must change there too.
const char WATCHER_NAME[] = "org.kde.StatusNotifierWatcher";
const char WATCHER_PATH[] = "/StatusNotifierWatcher";
const char WATCHER_INTERFACE[] = "org.kde.StatusNotifierWatcher";
const char ITEM_PATH[] = "/StatusNotifierItem";
const char ITEM_INTERFACE[] = "org.kde.StatusNotifierItem";
const char MENU_PATH[] = "/MenuBar";
const char MENU_INTERFACE[] = "com.canonical.dbusmenu";
// A watcher may own its name a moment before its object is there: a
// registration it refuses is tried again, this many times, this often (ms).
const int REGISTER_TRIES = 20;
// OnRegistered counts a refusal before it compares, so the twentieth refusal starts no further
// timer: one chain makes at most 20 calls with 19 waits between them, 19 * 250 ms = 4750 ms of
// waiting. A watcher that appears anew starts the count at 0.
const guint REGISTER_RETRY_MS = 250;

// StartStatusItem parses this once, and GDBus checks calls and property reads against it before
// they reach the handlers. The types here and the GVariant format strings in the handlers must
// therefore agree: GetLayout, for instance, takes "(iias)" and has to answer "(u(ia{sv}av))".
const char INTERFACES[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg name="revision" type="u"/>
      <arg name="parent" type="i"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg name="id" type="i"/>
      <arg name="timestamp" type="u"/>
    </signal>
  </interface>
</node>)xml";

// The item, from StartStatusItem to StopStatusItem.
struct Item
{
    // Called by Tell alone, and only where the answer differs from the last one given.
    std::function<void()> changed;
    // Answers to calls made for an earlier start, or before the watcher last
    // came or went, are for a registration that no longer stands: each call
    // carries the turn it was made in.
    guint turn = 0;
    // Passed to the calls that wait for an answer, so that StopStatusItem can end them all at
    // once.
    GCancellable* cancellable = nullptr;
    // Null until OnBus has the connection, and for good where that fails. The ids below are set
    // only after it, so a bus that is not null is also the sign that there is something to undo.
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* interfaces = nullptr;
    guint itemObject = 0;
    guint menuObject = 0;
    guint nameOwner = 0;
    guint watcherWatch = 0;
    guint watcherSignals = 0;
    // The bus name the item owns, which is also what it hands to the watcher as its address.
    std::string name;
    // A full reference held for the item's whole life; each read of the property is given one
    // more.
    GVariant* icon = nullptr;
    // Registration needs both this and `watcher`, and they can become true in either order.
    bool named = false;
    bool watcher = false;
    // The registrations this watcher refused.
    int refusals = 0;
    // True once the present watcher has accepted the item. A host is asked for only after that.
    bool registered = false;
    bool host = false;
    // Whether `changed` has run, and whether a host showed the item then.
    bool told = false;
    // What IsStatusItemShown answers: the state last told, not one worked out anew.
    bool shown = false;
    // The menu and the tooltip as the hosts have them.
    std::vector<MenuEntry> menu;
    // Rises by one with each menu that differs. The menu taken at the start is revision 1, so the
    // first change is announced as 2.
    guint32 revision = 1;
    wxString toolTip;
};

// Null while no item is started. The handlers of the watcher, the name and the exported objects
// use it without a test, which holds because StopStatusItem ends them before it deletes the item.
Item* g_item = nullptr;
// Outlives every item and is never set back, so that a late answer for one item cannot match the
// turn of the next.
guint g_turns = 0;

// The item, if a call made in `turn` is still its own.
Item* ItemOfTurn(gpointer turn)
{
    // The turn travels as a number packed into the pointer, not as the address of an item, so it
    // can be compared even after its item is deleted. Example: a call made in turn 3 is answered
    // after the watcher has come back and made the turn 4; the result is null and the answer is
    // dropped.
    return g_item && g_item->turn == GPOINTER_TO_UINT(turn) ? g_item : nullptr;
}

// GIO would start a bus of its own (dbus-launch) where none is known: the
// card uses only a bus the session has.
bool HasSessionBus()
{
    // An empty variable counts as unset here, as it does for the runtime directory below.
    const char* const address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    // Without an address in the environment, the socket named "bus" in the user's runtime
    // directory is the usual place of the session bus. Only its existence is tested; whether it
    // answers is found out in OnBus.
    const char* const runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime
           && g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
}

// Takes over `parameters`, which may be null for a signal without arguments.
void Emit(const char* path, const char* interface, const char* signal, GVariant* parameters)
{
    // GIO consumes the floating reference of `parameters` when it sends. Before there is a bus
    // nobody consumes it, so it is sunk and released here. Nothing is lost by the dropped signal:
    // the item keeps the new state, and hosts read that once it is registered.
    if (g_item->bus)
        g_dbus_connection_emit_signal(g_item->bus, nullptr, path, interface, signal, parameters,
                                      nullptr);
    else if (parameters)
        g_variant_unref(g_variant_ref_sink(parameters));
}

// Brings the hosts' menu in line with the card's: a new revision and
// LayoutUpdated where it differs. Whether it did.
bool UpdateMenu()
{
    // The entries are built afresh and compared as a whole, so this can be called at every
    // occasion, and a menu that did not change costs no signal and no revision.
    std::vector<MenuEntry> menu = CardMenuEntries();
    if (menu == g_item->menu)
        return false;
    g_item->menu = std::move(menu);
    // The revision rises before the signal is made, so the signal carries the number that a
    // GetLayout following it will answer. The 0 is the menu's root: the hosts are to fetch the
    // whole layout again.
    ++g_item->revision;
    Emit(MENU_PATH, MENU_INTERFACE, "LayoutUpdated", g_variant_new("(ui)", g_item->revision, 0));
    return true;
}

// Works out whether the item can be seen and reports it if that is news. All three conditions are
// needed: a watcher may be running with no host that draws its items.
void Tell()
{
    const bool shown = g_item->watcher && g_item->registered && g_item->host;
    // `told` lets the first report through even when it is "not shown", which equals the initial
    // value of `shown`; the card waits for that answer too.
    if (g_item->told && shown == g_item->shown)
        return;
    // Stored before the call, so that IsStatusItemShown already gives the new state inside
    // `changed`.
    g_item->told = true;
    g_item->shown = shown;
    g_item->changed();
}

// An empty array has no element to take its type from, so the type is given.
GVariant* NoPixmaps()
{
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// The card's tooltip as its title line and the lines below it.
GVariant* ToolTip()
{
    const wxString text = g_item->toolTip;
    // A text without a line break is all title: BeforeFirst then gives the whole text and
    // AfterFirst an empty one. "a\nb\nc" becomes the title "a" and the description "b\nc".
    const wxString title = text.BeforeFirst('\n');
    const wxString description = text.AfterFirst('\n');
    // The "@" takes the finished array and its floating reference; the strings are copied, so the
    // converted temporaries need to live only as long as this call.
    return g_variant_new("(s@a(iiay)ss)", "", NoPixmaps(),
                         static_cast<const char*>(title.utf8_str()),
                         static_cast<const char*>(description.utf8_str()));
}

// The value for one property of the item. GDBus takes over the reference returned, floating or
// not.
GVariant* ItemProperty(const gchar* name)
{
    const std::string property = name;
    if (property == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (property == "Id")
        return g_variant_new_string("lexaro");
    if (property == "Title")
        return g_variant_new_string(g_appTitle.utf8_str());
    if (property == "Status")
        return g_variant_new_string("Active");
    if (property == "WindowId")
        return g_variant_new_int32(0);
    // The stored icon is not floating, so GDBus will release one reference for each read; without
    // the extra one here the first read would use up the item's own.
    if (property == "IconPixmap")
        return g_variant_ref(g_item->icon);
    if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap")
        return NoPixmaps();
    if (property == "ToolTip")
        return ToolTip();
    if (property == "ItemIsMenu")
        return g_variant_new_boolean(false);
    if (property == "Menu")
        return g_variant_new_object_path(MENU_PATH);
    // The icon's names: the pixmaps stand in for them.
    return g_variant_new_string("");
}

// The menu's counterpart of ItemProperty. What is left for the last line is IconThemePath, an
// empty list of strings.
GVariant* MenuProperty(const gchar* name)
{
    const std::string property = name;
    if (property == "Version")
        return g_variant_new_uint32(3);
    if (property == "TextDirection")
        return g_variant_new_string(wxTheApp->GetLayoutDirection() == wxLayout_RightToLeft ? "rtl"
                                                                                           : "ltr");
    if (property == "Status")
        return g_variant_new_string("normal");
    return g_variant_new_array(G_VARIANT_TYPE_STRING, nullptr, 0);
}

GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                        const gchar* name, GError**, gpointer)
{
    // Both objects share one table of handlers, so the interface decides which of them is meant.
    return g_str_equal(interface, ITEM_INTERFACE) ? ItemProperty(name) : MenuProperty(name);
}

std::vector<std::string> Strings(GVariant* array)
{
    std::vector<std::string> strings;
    GVariantIter iter;
    const gchar* text;
    g_variant_iter_init(&iter, array);
    // "&s" lends a pointer into the array without a copy; push_back makes the copy that outlives
    // it.
    while (g_variant_iter_next(&iter, "&s", &text))
        strings.push_back(text);
    return strings;
}

std::vector<gint32> Ints(GVariant* array)
{
    std::vector<gint32> ints;
    GVariantIter iter;
    gint32 value;
    g_variant_iter_init(&iter, array);
    while (g_variant_iter_next(&iter, "i", &value))
        ints.push_back(value);
    return ints;
}

// Answers the call with an error, which uses up the invocation: a caller must return at once and
// not answer again.
void NoSuchItem(GDBusMethodInvocation* invocation, gint32 id)
{
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "The menu has no item %d", id);
}

bool HasItem(gint32 id)
{
    const std::vector<gint32> ids = MenuItemIds(g_item->menu);
    // The root, 0, is accepted by itself, whatever MenuItemIds lists, since hosts send events such
    // as "opened" for the menu as a whole.
    return id == 0 || std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A click on a command of the menu runs it as the tray menu's item does;
// the host gets its answer first, for a command may open a dialog.
void Clicked(gint32 id)
{
    wxTheApp->CallAfter([id] {
        // A host's menu may be older than the card's state: the rule drops
        // what the menu no longer offers.
        if (const CommandRow* row = CommandOfMenuId(id))
            RunCardCommand(row->command, CommandSource::ItemMenu);
    });
}

// One of the menu's events; false for an id the menu lacks. The commands'
// ids are their items' ids.
bool MenuEvent(gint32 id, const gchar* event)
{
    if (!HasItem(id))
        return false;
    // Other events are accepted and have no effect.
    if (g_str_equal(event, "clicked"))
        Clicked(id);
    return true;
}

// Serves the dbusmenu methods. Each path answers the invocation exactly once, and the methods that
// hand out the layout or are called before it is shown first run UpdateMenu, so a host gets the
// menu as the card is now and not as it was last announced.
void OnMenuCall(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation)
{
    if (method == "GetLayout") {
        gint32 parent, depth;
        GVariant* names;
        // "@as" gives a reference of its own to the array of names, to be released once Strings
        // has copied them.
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
        UpdateMenu();
        GVariant* const layout = MenuLayout(g_item->menu, parent, depth, Strings(names));
        g_variant_unref(names);
        // No layout means that the menu has no item `parent`.
        if (!layout)
            return NoSuchItem(invocation, parent);
        // The "@" consumes `layout`, and the revision is read after UpdateMenu, so the number
        // belongs to the layout sent with it.
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(u@(ia{sv}av))", g_item->revision, layout));
    } else if (method == "GetGroupProperties") {
        GVariant *ids, *names;
        g_variant_get(parameters, "(@ai@as)", &ids, &names);
        UpdateMenu();
        std::vector<gint32> wanted = Ints(ids);
        // An empty list of ids asks for all the items.
        if (wanted.empty())
            wanted = MenuItemIds(g_item->menu);
        const std::vector<std::string> properties = Strings(names);
        GVariantBuilder result;
        g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
        for (const gint32 id : wanted) {
            // Ids without an item are left out of the answer. With 1 and 99 asked for and only 1
            // in the menu, the answer holds one entry, and the call still succeeds.
            if (GVariant* const values = MenuItemProperties(g_item->menu, id, properties))
                g_variant_builder_add(&result, "(i@a{sv})", id, values);
        }
        g_variant_unref(ids);
        g_variant_unref(names);
        // The format takes the builder itself and closes it, so it needs neither an end nor a
        // clear.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
    } else if (method == "GetProperty") {
        gint32 id;
        const gchar* name;
        g_variant_get(parameters, "(i&s)", &id, &name);
        GVariant* const values = MenuItemProperties(g_item->menu, id, {name});
        // The lookup returns a reference of its own, so the dictionary can go before the value is
        // used. An unknown item and an unknown property both end as null and get the same error.
        GVariant* value = values ? g_variant_lookup_value(values, name, nullptr) : nullptr;
        if (values)
            g_variant_unref(g_variant_ref_sink(values));
        if (!value)
            return g_dbus_method_invocation_return_error(
                invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                "The item %d has no property %s", id, name);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        // "v" adds its own reference to a value that is not floating; this releases the one from
        // the lookup.
        g_variant_unref(value);
    } else if (method == "Event") {
        gint32 id;
        const gchar* event;
        // The null pointers skip the event's data and its time, which the card does not use.
        g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
        if (!MenuEvent(id, event))
            return NoSuchItem(invocation, id);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (method == "EventGroup") {
        GVariantIter* events;
        g_variant_get(parameters, "(a(isvu))", &events);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gint32 id;
        const gchar* event;
        while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
            // A bad id does not stop the rest: it is collected for the answer, and the events
            // after it still run.
            if (!MenuEvent(id, event))
                g_variant_builder_add(&errors, "i", id);
        }
        g_variant_iter_free(events);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    } else if (method == "AboutToShow") {
        // The answer is true where the menu has just changed, whichever item is about to show, for
        // changes are tracked for the menu as a whole.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", UpdateMenu()));
    } else if (method == "AboutToShowGroup") {
        GVariantBuilder updates, errors;
        g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        // For the same reason the group's answer names only the root, 0, as in need of an update.
        if (UpdateMenu())
            g_variant_builder_add(&updates, "i", 0);
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(aiai)", &updates, &errors));
    } else {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "No method %s", method.c_str());
    }
}

void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                  const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                  gpointer)
{
    if (g_str_equal(interface, MENU_INTERFACE))
        return OnMenuCall(method, parameters, invocation);
    // None of the item's own methods returns a value, so one empty answer serves them all.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // A left click hides or shows the card; the middle button, the wheel and
    // a host's request for a menu of the program's own do nothing: the menu
    // is the dbusmenu one.
    if (g_str_equal(method, "Activate")) {
        // Run later from the event loop, so that a command that opens a dialog does not hold up
        // this handler.
        wxTheApp->CallAfter([] { RunCardCommand(Command::ShowHide, CommandSource::TrayClick); });
    }
}

// No handler for setting: every property is declared read-only.
const GDBusInterfaceVTable VTABLE = {OnMethodCall, OnGetProperty, nullptr, {}};

void OnHostAnswer(GObject* bus, GAsyncResult* result, gpointer turn)
{
    // The call is finished, and its answer released below, even when the turn has passed; only the
    // use of the answer depends on the turn. A failed or cancelled call gives null.
    GVariant* const answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    Item* const current = ItemOfTurn(turn);
    if (current) {
        GVariant* value = nullptr;
        if (answer)
            g_variant_get(answer, "(v)", &value);
        // The variant may hold anything, so its type is tested before it is read. An error, a
        // missing value or another type all count as no host.
        current->host = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)
                        && g_variant_get_boolean(value);
        if (value)
            g_variant_unref(value);
        Tell();
    }
    if (answer)
        g_variant_unref(answer);
}

// Reads the watcher's property over the bus without waiting; OnHostAnswer goes on from there and
// ends in Tell.
void AskForHost()
{
    g_dbus_connection_call(
        g_item->bus, WATCHER_NAME, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", WATCHER_INTERFACE, "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, g_item->cancellable, OnHostAnswer,
        GUINT_TO_POINTER(g_item->turn));
}

void Register();

gboolean RegisterAgain(gpointer turn)
{
    // The timer is not removed when the watcher goes or the item is stopped. The turn makes it do
    // nothing then.
    if (ItemOfTurn(turn))
        Register();
    return G_SOURCE_REMOVE;
}

void OnRegistered(GObject* bus, GAsyncResult* result, gpointer turn)
{
    GVariant* const answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    Item* const current = ItemOfTurn(turn);
    if (current) {
        current->registered = answer != nullptr;
        if (current->registered) {
            // Nothing is told yet: the item is registered, but whether it shows is known only with
            // the host's answer, and an early "not shown" would be a false report.
            AskForHost();
        } else {
            // The card learns at once that the item is not shown, and need not wait for the tries
            // to run out.
            Tell();
            if (++current->refusals < REGISTER_TRIES)
                g_timeout_add(REGISTER_RETRY_MS, RegisterAgain, turn);
        }
    }
    if (answer)
        g_variant_unref(answer);
}

void Register()
{
    // Called when the name is acquired, when a watcher appears and by the retry timer. The first
    // to come finds the other condition unmet and returns; the later one makes the call.
    if (!g_item->named || !g_item->watcher)
        return;
    g_dbus_connection_call(g_item->bus, WATCHER_NAME, WATCHER_PATH, WATCHER_INTERFACE,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", g_item->name.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, g_item->cancellable, OnRegistered,
                           GUINT_TO_POINTER(g_item->turn));
}

// A watcher that comes (again) gets the item; answers about the one before
// no longer count.
void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer)
{
    // The new turn also retires the retry timers and answers still under way for the watcher
    // before.
    g_item->turn = ++g_turns;
    g_item->watcher = true;
    g_item->registered = false;
    g_item->host = false;
    g_item->refusals = 0;
    Register();
}

void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer)
{
    // An answer arriving after this must not mark the item as registered with a watcher that is
    // gone.
    g_item->turn = ++g_turns;
    g_item->watcher = false;
    g_item->registered = false;
    g_item->host = false;
    Tell();
}

void OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* signal, GVariant*, gpointer)
{
    // Asks again instead of trusting the signal's name: one host leaving may leave another in
    // place. Before the registration there is no need, since OnRegistered asks then anyway.
    if (g_item->registered
        && (g_str_equal(signal, "StatusNotifierHostRegistered")
            || g_str_equal(signal, "StatusNotifierHostUnregistered")))
        AskForHost();
}

void OnNameAcquired(GDBusConnection*, const gchar*, gpointer)
{
    g_item->named = true;
    Register();
}

// Another program holds the name, or the bus is gone.
void OnNameLost(GDBusConnection*, const gchar*, gpointer)
{
    // Without its name the item can no longer be reached by the address the watcher was given.
    g_item->named = false;
    g_item->registered = false;
    Tell();
}

// Second half of the start. The objects are exported first, then the name is requested, and the
// watcher is followed last, so that hosts can read the item and its menu as soon as they hear of
// it.
void OnBus(GObject*, GAsyncResult* result, gpointer turn)
{
    GDBusConnection* const bus = g_bus_get_finish(result, nullptr);
    Item* const current = ItemOfTurn(turn);
    if (!current) {
        // The item was stopped, and perhaps started anew, in the meantime; the connection still
        // arrives with a reference to give back.
        if (bus)
            g_object_unref(bus);
        return;
    }
    // StartStatusItem has already returned true, so the failure reaches the card as a first report
    // of "not shown".
    if (!bus)
        return Tell();
    current->bus = bus;
    // The card goes on, with its tray icon, when the bus goes away.
    g_dbus_connection_set_exit_on_close(bus, false);
    current->itemObject = g_dbus_connection_register_object(
        bus, ITEM_PATH, g_dbus_node_info_lookup_interface(current->interfaces, ITEM_INTERFACE),
        &VTABLE, nullptr, nullptr, nullptr);
    current->menuObject = g_dbus_connection_register_object(
        bus, MENU_PATH, g_dbus_node_info_lookup_interface(current->interfaces, MENU_INTERFACE),
        &VTABLE, nullptr, nullptr, nullptr);
    current->nameOwner = g_bus_own_name_on_connection(bus, current->name.c_str(),
                                                      G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired,
                                                      OnNameLost, nullptr, nullptr);
    // The null member subscribes to every signal of the watcher's interface; OnWatcherSignal picks
    // the two about hosts.
    current->watcherSignals = g_dbus_connection_signal_subscribe(
        bus, WATCHER_NAME, WATCHER_INTERFACE, nullptr, WATCHER_PATH, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, OnWatcherSignal, nullptr, nullptr);
    // Its first answer, a watcher there or none, tells the card either way.
    current->watcherWatch =
        g_bus_watch_name_on_connection(bus, WATCHER_NAME, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       OnWatcherAppeared, OnWatcherVanished, nullptr, nullptr);
}

std::vector<wxImage> IconImages()
{
    return {wxImage(sni_22_xpm), wxImage(sni_24_xpm), wxImage(sni_32_xpm), wxImage(sni_48_xpm)};
}

} // namespace

// Only prepares the item and asks for the bus; the rest follows in callbacks on the main context:
// OnBus, the name and the watcher, Register, the host's answer, Tell. A second start while an item
// exists returns false and leaves that item, with its own `changed`, as it is.
bool StartStatusItem(const std::function<void()>& changed)
{
    if (g_item || !HasSessionBus())
        return false;
    g_item = new Item;
    g_item->changed = changed;
    g_item->turn = ++g_turns;
    g_item->cancellable = g_cancellable_new();
    g_item->interfaces = g_dbus_node_info_new_for_xml(INTERFACES, nullptr);
    // The process id keeps two running programs apart: process 4242 owns
    // "org.kde.StatusNotifierItem-4242-1".
    g_item->name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    g_item->icon = g_variant_ref_sink(IconPixmaps(IconImages()));
    // The menu and the tooltip are taken before any host can ask, so that later updates have
    // something to compare with.
    g_item->menu = CardMenuEntries();
    g_item->toolTip = CardToolTip();
    g_bus_get(G_BUS_TYPE_SESSION, g_item->cancellable, OnBus, GUINT_TO_POINTER(g_item->turn));
    return true;
}

void StopStatusItem()
{
    if (!g_item)
        return;
    // Cancelled calls still come back to their handlers, later and with an error. By then the turn
    // no longer matches, so they only release what they hold.
    g_cancellable_cancel(g_item->cancellable);
    g_object_unref(g_item->cancellable);
    // Undone in the reverse order of OnBus, and before the item is deleted, since these handlers
    // rely on g_item.
    if (g_item->bus) {
        g_bus_unwatch_name(g_item->watcherWatch);
        g_dbus_connection_signal_unsubscribe(g_item->bus, g_item->watcherSignals);
        g_bus_unown_name(g_item->nameOwner);
        g_dbus_connection_unregister_object(g_item->bus, g_item->itemObject);
        g_dbus_connection_unregister_object(g_item->bus, g_item->menuObject);
        g_object_unref(g_item->bus);
    }
    g_dbus_node_info_unref(g_item->interfaces);
    g_variant_unref(g_item->icon);
    delete g_item;
    g_item = nullptr;
}

bool IsStatusItemShown()
{
    // False before the first report and after a stop.
    return g_item && g_item->shown;
}

void UpdateStatusItem()
{
    if (!g_item)
        return;
    UpdateMenu();
    const wxString toolTip = CardToolTip();
    // The signal carries no text: hosts read the ToolTip property again, so the new text is stored
    // before it is sent.
    if (toolTip != g_item->toolTip) {
        g_item->toolTip = toolTip;
        Emit(ITEM_PATH, ITEM_INTERFACE, "NewToolTip", nullptr);
    }
}
