// What the item sends, as plain functions: the menu's layout and
// properties, access keys, and images as ARGB32 pixmaps.

#include "card/sni_layout.h"

#include <wx/image.h>

#include <algorithm>

// Turns menu entries and icon images into GVariants without keeping state between calls.
// MenuLayout asks MenuItemProperties for each item it describes, which finds the entry through
// MenuItemIds and writes its text with MenuLabel. IconPixmaps wraps the bytes that PixmapBytes
// makes of each image.
wxString MenuLabel(const wxString& label)
{
    wxString result;
    // "&Save_as" becomes "_Save__as": the literal underscore is doubled so that it does not read
    // as an access key.
    for (auto it = label.begin(); it != label.end(); ++it) {
        if (*it == '_') {
            result += "__";
        } else if (*it == '&') {
            // `&&` is a literal ampersand; a lone `&` at the end marks nothing.
            if (++it == label.end())
                break;
            if (*it == '&')
                result += '&';
            else
                result += *it == '_' ? wxString("___") : wxString("_") + *it;
        } else {
            result += *it;
        }
    }
    return result;
}

// All separators share wxID_SEPARATOR, so they are numbered to be told apart: command A,
// separator, command B, separator gives A, 1, B, 2. Counting starts at 1 because 0 is the root;
// command ids must stay clear of these numbers.
std::vector<gint32> MenuItemIds(const std::vector<MenuEntry>& entries)
{
    std::vector<gint32> ids;
    gint32 separators = 0;
    for (const MenuEntry& entry : entries)
        ids.push_back(entry.id == wxID_SEPARATOR ? ++separators : entry.id);
    return ids;
}

namespace {

const gint32 ROOT_ID = 0;

bool Wanted(const std::vector<std::string>& names, const char* name)
{
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

// Adds the property `name` to `properties` where `names` asks for it; takes
// `value` either way.
void Add(GVariantBuilder& properties, const std::vector<std::string>& names, const char* name,
         GVariant* value)
{
    // Taking over the floating reference here lets the unref below free a value that was not asked
    // for; the builder holds its own reference to one that was.
    g_variant_ref_sink(value);
    if (Wanted(names, name))
        g_variant_builder_add(&properties, "{sv}", name, value);
    g_variant_unref(value);
}

} // namespace

GVariant* MenuItemProperties(const std::vector<MenuEntry>& entries, gint32 id,
                             const std::vector<std::string>& names)
{
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    if (id == ROOT_ID) {
        Add(properties, names, "children-display", g_variant_new_string("submenu"));
        return g_variant_builder_end(&properties);
    }
    // The ids run parallel to `entries`, so a position in one is the position in the other.
    const std::vector<gint32> ids = MenuItemIds(entries);
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end()) {
        // A builder that is not ended must be cleared, or what it holds leaks.
        g_variant_builder_clear(&properties);
        return nullptr;
    }
    const MenuEntry& entry = entries[found - ids.begin()];
    if (entry.id == wxID_SEPARATOR) {
        Add(properties, names, "type", g_variant_new_string("separator"));
    } else {
        Add(properties, names, "label", g_variant_new_string(MenuLabel(entry.label).utf8_str()));
        Add(properties, names, "enabled", g_variant_new_boolean(entry.enabled));
    }
    return g_variant_builder_end(&properties);
}

GVariant* MenuLayout(const std::vector<MenuEntry>& entries, gint32 parent, gint32 depth,
                     const std::vector<std::string>& names)
{
    GVariant* const properties = MenuItemProperties(entries, parent, names);
    if (!properties)
        return nullptr;
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Only the root has children: the items are one level below it.
    if (parent == ROOT_ID && depth != 0) {
        // The ids come from the same `entries`, so no child is nullptr. Depth 0 ends the recursion
        // after one level.
        for (const gint32 id : MenuItemIds(entries))
            g_variant_builder_add(&children, "v", MenuLayout(entries, id, 0, names));
    }
    // `@` takes over the floating `properties`, and `av` ends the `children` builder, so neither
    // is released here.
    return g_variant_new("(i@a{sv}av)", parent, properties, &children);
}

std::vector<guchar> PixmapBytes(const wxImage& image)
{
    wxImage copy = image;
    // InitAlpha turns a mask into alpha, or makes the image opaque if it has none. Working on a
    // copy leaves the caller's image as it was.
    if (!copy.HasAlpha())
        copy.InitAlpha();
    const int width = copy.GetWidth();
    const int height = copy.GetHeight();
    std::vector<guchar> bytes;
    bytes.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pushing single bytes keeps the order A, R, G, B on any host: opaque red is 255, 255,
            // 0, 0.
            bytes.push_back(copy.GetAlpha(x, y));
            bytes.push_back(copy.GetRed(x, y));
            bytes.push_back(copy.GetGreen(x, y));
            bytes.push_back(copy.GetBlue(x, y));
        }
    }
    return bytes;
}

GVariant* IconPixmaps(const std::vector<wxImage>& images)
{
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    for (const wxImage& image : images) {
        const std::vector<guchar> bytes = PixmapBytes(image);
        // The array copies the bytes, so `bytes` may go at the end of each pass.
        GVariant* const data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(),
                                                         bytes.size(), sizeof(guchar));
        g_variant_builder_add(&pixmaps, "(ii@ay)", image.GetWidth(), image.GetHeight(), data);
    }
    return g_variant_builder_end(&pixmaps);
}
