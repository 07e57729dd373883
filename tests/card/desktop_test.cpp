/*
 * Checks, on GTK builds only, how PreferX11Backend() changes the process environment. The fixture
 * saves three variables before the test and writes them back afterwards; each table row sets them,
 * makes the call and reads them again. Unset (std::nullopt) and empty ("") are kept apart
 * throughout.
 */
#include "card/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#ifdef __WXGTK__

namespace {

// Saved values are matched to these names by index, so a variable that a test changes must be
// listed here to be restored.
const char* const BACKEND_VARIABLES[] = {"GDK_BACKEND", "WAYLAND_DISPLAY", "DISPLAY"};

std::optional<std::string> Get(const char* name)
{
    // Copied at once, since a later setenv() or unsetenv() may invalidate the pointer.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Put(const char* name, const std::optional<std::string>& value)
{
    // Setting "" instead would leave the variable defined, which Get() tells from unset.
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// The test's own display must survive the table.
class BackendTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : BACKEND_VARIABLES)
            m_saved.push_back(Get(name));
    }
    void TearDown() override
    {
        for (size_t i = 0; i < m_saved.size(); ++i)
            Put(BACKEND_VARIABLES[i], m_saved[i]);
    }

private:
    std::vector<std::optional<std::string>> m_saved;
};

} // namespace

TEST_F(BackendTest, X11IsPreferredOnlyOnAWaylandSessionWithAnXServerAndNeverOverTheUsersChoice)
{
    const std::nullopt_t unset = std::nullopt;
    struct Case
    {
        const char* what;
        std::optional<std::string> gdkBackend, waylandDisplay, display, expected;
    } cases[] = {
        {"no display at all", unset, unset, unset, unset},
        {"an X11 session", unset, unset, ":0", unset},
        {"Wayland with XWayland", unset, "wayland-0", ":0", "x11,wayland"},
        {"Wayland without XWayland", unset, "wayland-0", unset, unset},
        {"empty Wayland display name", unset, "", ":0", unset},
        {"empty X display name", unset, "wayland-0", "", unset},
        {"the user chose Wayland", "wayland", "wayland-0", ":0", "wayland"},
        {"the user chose X11", "x11", "wayland-0", ":0", "x11"},
        {"the user set it empty", "", "wayland-0", ":0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three are written for each row, so nothing leaks in from the previous row or the
        // real session.
        Put("GDK_BACKEND", c.gdkBackend);
        Put("WAYLAND_DISPLAY", c.waylandDisplay);
        Put("DISPLAY", c.display);
        PreferX11Backend();
        EXPECT_EQ(Get("GDK_BACKEND"), c.expected);
        // Only GDK_BACKEND may change; both display names must come out as they went in.
        EXPECT_EQ(Get("WAYLAND_DISPLAY"), c.waylandDisplay);
        EXPECT_EQ(Get("DISPLAY"), c.display);
    }
}

#endif
