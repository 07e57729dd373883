// What the card's item on the session bus sends, made without the bus: the
// menu's layout as dbusmenu hosts read it, its labels and the icon's pixmaps.
// How a real host takes them is tested end to end (tests/e2e/test_sni.py).
#include "card/test_util.h"

#include "card/commands.h"
#include "card/sni_layout.h"

#include <wx/image.h>

#include <string>
#include <vector>

namespace {

// A value as `gdbus call` prints it, or "null"; inside a variant an empty
// array or dictionary is written with its type (`@av []`).
std::string Text(GVariant* value)
{
    if (!value)
        return "null";
    g_variant_ref_sink(value);
    gchar* const text = g_variant_print(value, false);
    const std::string result = text;
    g_free(text);
    g_variant_unref(value);
    return result;
}

// The card's menu with a tray icon, running and shown, a pair on show.
std::vector<MenuEntry> CardMenu()
{
    return MenuEntries(CardFacts{true, true, true, false, false, true, true});
}

} // namespace

TEST(MenuLabel, TurnsTheToolkitsAccessKeyIntoDbusmenus)
{
    // clang-format off
    const struct
    {
        const char* label;
        const char* expected;
    } cases[] = {
        {"&Settings", "_Settings"},
        {"S&top", "S_top"},
        {"no key", "no key"},
        {"", ""},
        // dbusmenu's key mark, meant literally, is doubled.
        {"snake_case", "snake__case"},
        {"a&_b", "a___b"},
        // The toolkit's literal ampersand is a plain one.
        {"Tom && &Jerry", "Tom & _Jerry"},
        {"&&&x", "&_x"},
        // A mark with nothing after it marks nothing.
        {"end&", "end"},
        // "За&крыть", Close in Russian.
        {"\xD0\x97\xD0\xB0&\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C",
         "\xD0\x97\xD0\xB0_\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(MenuLabel(wxString::FromUTF8(c.label)), wxString::FromUTF8(c.expected))
            << c.label;
}

TEST(MenuLayout, HoldsTheCardsMenuUnderTheRootWithSeparatorsNumberedInOrder)
{
    const std::vector<MenuEntry> menu = CardMenu();
    EXPECT_EQ(MenuItemIds(menu),
              (std::vector<gint32>{ID_SETTINGS, ID_ABOUT, 1, ID_STARTSTOP, ID_KNOWN, ID_AGAIN,
                                   ID_SHOWHIDE, 2, ID_CLOSE}));
    EXPECT_EQ(Text(MenuLayout(menu, 0, -1, {})),
              "(0, {'children-display': <'submenu'>}, ["
              "<(10001, {'label': <'_Settings'>, 'enabled': <true>}, @av [])>, "
              "<(10002, {'label': <'_About'>, 'enabled': <true>}, @av [])>, "
              "<(1, {'type': <'separator'>}, @av [])>, "
              "<(10003, {'label': <'S_top'>, 'enabled': <true>}, @av [])>, "
              "<(10006, {'label': <'I _know it'>, 'enabled': <true>}, @av [])>, "
              "<(10007, {'label': <'Show it a_gain'>, 'enabled': <true>}, @av [])>, "
              "<(10004, {'label': <'_Hide'>, 'enabled': <true>}, @av [])>, "
              "<(2, {'type': <'separator'>}, @av [])>, "
              "<(10005, {'label': <'_Close'>, 'enabled': <true>}, @av [])>])");
}

TEST(MenuLayout, GivesWhatIsAskedFor)
{
    std::vector<MenuEntry> menu = CardMenu();
    menu[1].enabled = false;
    // clang-format off
    const struct
    {
        const char* what;
        gint32 parent;
        gint32 depth;
        std::vector<std::string> names;
        std::string expected;
    } cases[] = {
        {"the root alone", 0, 0, {}, "(0, {'children-display': <'submenu'>}, [])"},
        {"only the labels", 0, 1, {"label"},
         "(0, {}, [<(10001, {'label': <'_Settings'>}, @av [])>, <(10002, {'label': <'_About'>}, @av [])>, "
         "<(1, @a{sv} {}, @av [])>, <(10003, {'label': <'S_top'>}, @av [])>, "
         "<(10006, {'label': <'I _know it'>}, @av [])>, <(10007, {'label': <'Show it a_gain'>}, @av [])>, "
         "<(10004, {'label': <'_Hide'>}, @av [])>, <(2, @a{sv} {}, @av [])>, <(10005, {'label': <'_Close'>}, @av [])>])"},
        {"a disabled command", ID_ABOUT, -1, {},
         "(10002, {'label': <'_About'>, 'enabled': <false>}, [])"},
        {"a separator", 2, -1, {"type", "label"}, "(2, {'type': <'separator'>}, [])"},
        {"a name no item has", ID_CLOSE, -1, {"icon-name"}, "(10005, {}, [])"},
        {"a command the menu does not offer", ID_SETTINGS - 1, -1, {}, "null"},
        {"a third separator", 3, -1, {}, "null"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(Text(MenuLayout(menu, c.parent, c.depth, c.names)), c.expected) << c.what;
    EXPECT_EQ(Text(MenuItemProperties(menu, ID_STARTSTOP, {"enabled"})), "{'enabled': <true>}");
    EXPECT_EQ(Text(MenuItemProperties(menu, 3, {})), "null");
}

TEST(MenuLayout, LabelsAreInTheUsersLanguage)
{
    const TextsIn russian("ru");
    EXPECT_EQ(
        Text(MenuLayout(CardMenu(), ID_CLOSE, 0, {"label"})),
        "(10005, {'label': <'\xD0\x97\xD0\xB0_\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C'>}, [])");
}

TEST(Pixmaps, AreArgbInNetworkByteOrderRowByRow)
{
    // Two columns, two rows; the toolkit's alpha where the image has one.
    wxImage image(2, 2);
    image.SetRGB(0, 0, 0x10, 0x20, 0x30);
    image.SetRGB(1, 0, 0x40, 0x50, 0x60);
    image.SetRGB(0, 1, 0x70, 0x80, 0x90);
    image.SetRGB(1, 1, 0xA0, 0xB0, 0xC0);
    EXPECT_EQ(PixmapBytes(image),
              (std::vector<guchar>{0xFF, 0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF, 0x70, 0x80,
                                   0x90, 0xFF, 0xA0, 0xB0, 0xC0}));
    image.InitAlpha();
    image.SetAlpha(1, 0, 0x00);
    image.SetAlpha(0, 1, 0x7F);
    EXPECT_EQ(PixmapBytes(image),
              (std::vector<guchar>{0xFF, 0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x7F, 0x70, 0x80,
                                   0x90, 0xFF, 0xA0, 0xB0, 0xC0}));

    // A mask (an XPM's None) is transparency.
    wxImage masked(2, 1);
    masked.SetRGB(0, 0, 1, 2, 3);
    masked.SetRGB(1, 0, 4, 5, 6);
    masked.SetMaskColour(4, 5, 6);
    EXPECT_EQ(PixmapBytes(masked), (std::vector<guchar>{0xFF, 1, 2, 3, 0x00, 4, 5, 6}));

    wxImage tall(1, 2);
    tall.SetRGB(0, 1, 0xFF, 0xFF, 0x00);
    EXPECT_EQ(Text(IconPixmaps({tall, masked})),
              "[(1, 2, [0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x00]), "
              "(2, 1, [0xff, 0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06])]");
}
