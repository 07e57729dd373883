/*
 * Tests three pieces of platform code by what they leave behind: environment variables after the
 * display backend is chosen, folder contents and bytes after a file is replaced, and the process's
 * memory map after the heap is grown. The backend tests exist only in GTK builds and the heap test
 * only on Linux without the address sanitizer, while the file test is built everywhere. The
 * backend tests change the environment of the whole process, so their fixture saves it before each
 * test and restores it afterwards.
 */
#include "platform.h"
#include "test_util.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#ifdef __linux__
#include <unistd.h>
#endif

#ifdef __WXGTK__

namespace {

const char* const BACKEND_VARIABLES[] = {"GDK_BACKEND", "WAYLAND_DISPLAY", "DISPLAY"};

// Unset and set-to-empty stay distinct, as nullopt and "", and the table below depends on it. The
// value is copied because a later setenv or unsetenv may invalidate getenv's pointer.
std::optional<std::string> Get(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Put(const char* name, const std::optional<std::string>& value)
{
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
        // m_saved[i] belongs to BACKEND_VARIABLES[i], because SetUp pushed the values in that
        // array's order.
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
        // expected is GDK_BACKEND after the call. Only the XWayland row differs from its
        // gdkBackend: unset becomes "x11,wayland".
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
        // All three are written for each row, unset ones included. Otherwise the "x11,wayland"
        // left by the third row would pass for the user's choice in the fourth.
        Put("GDK_BACKEND", c.gdkBackend);
        Put("WAYLAND_DISPLAY", c.waylandDisplay);
        Put("DISPLAY", c.display);
        PreferX11Backend();
        EXPECT_EQ(Get("GDK_BACKEND"), c.expected);
        EXPECT_EQ(Get("WAYLAND_DISPLAY"), c.waylandDisplay);
        EXPECT_EQ(Get("DISPLAY"), c.display);
    }
}

#endif

TEST(ReplacementFileTest, AFileWrittenInPiecesTakesThePlaceOnlyWhenCommitted)
{
    const wxString path = HomePath("target.txt");
    WriteBytes(path, "old");
    wxString error;
    {
        // The inner scope destroys the uncommitted file before the checks below look at the
        // folder.
        ReplacementFile file;
        ASSERT_TRUE(file.Create(path, error)) << error;
        ASSERT_TRUE(file.Write("new", 3, error)) << error;
        EXPECT_EQ(HomeFiles().size(), 2u) << "the new file lies beside the old one";
    }
    EXPECT_EQ(ReadBytes(path), "old") << "a file not committed replaces nothing";
    EXPECT_EQ(HomeFiles(), std::vector<wxString>{"target.txt"});

    ReplacementFile file;
    ASSERT_TRUE(file.Create(path, error)) << error;
    ASSERT_TRUE(file.Write("ne", 2, error)) << error;
    ASSERT_TRUE(file.Write("wer", 3, error)) << error;
    ASSERT_TRUE(file.Commit(error)) << error;
    // Checked while the object still exists, so the replacement must come from Commit and not from
    // the destructor.
    EXPECT_EQ(ReadBytes(path), "newer");
    EXPECT_EQ(HomeFiles(), std::vector<wxString>{"target.txt"});
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// The start-up heap only pays for its memory if the huge pages are really
// asked for: a heap grown the wrong way leaves every page fault as it was.
TEST(StartUpHeapTest, GrowsTheHeapInOneStepWithHugePagesAskedFor)
{
    if (!wxDirExists("/sys/kernel/mm/transparent_hugepage"))
        GTEST_SKIP() << "this kernel has no huge pages for ordinary memory";
    // sbrk(0) reports the end of the heap without moving it, so the difference between the two
    // readings is the growth in between.
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    PrepareStartUpHeap();
    const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
    EndStartUpHeap();
    // 8 MiB with the free end the heap had before.
    ASSERT_GE(after - before, uintptr_t(7) << 20);

    // /proc/self/smaps: a line "begin-end perms ..." opens each mapping, and
    // its "VmFlags:" line holds "hg" where huge pages are asked for.
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    uintptr_t begin = 0, end = 0, hugeBytes = 0;
    while (std::getline(smaps, line)) {
        unsigned long long first, last;
        // Only a mapping's opening line yields two hexadecimal numbers around a dash. Its range is
        // kept until the VmFlags line that follows it.
        if (std::sscanf(line.c_str(), "%llx-%llx ", &first, &last) == 2) {
            begin = first;
            end = last;
        } else if (line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos
                   && begin >= before && end <= after) {
            // Only mappings wholly inside the grown range count, so huge pages asked for elsewhere
            // cannot satisfy the test.
            hugeBytes += end - begin;
        }
    }
    EXPECT_GE(hugeBytes, uintptr_t(2) << 20) << "no huge page asked for in the grown heap";
}
#endif
