#include "core/system.h"

#include "common/test_files.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#ifdef __linux__
#include <unistd.h>
#endif

TEST(ReplacementFileTest, AFileWrittenInPiecesTakesThePlaceOnlyWhenCommitted)
{
    const wxString path = HomePath("target.txt");
    WriteBytes(path, "old");
    wxString error;
    {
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
        if (std::sscanf(line.c_str(), "%llx-%llx ", &first, &last) == 2) {
            begin = first;
            end = last;
        } else if (line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos
                   && begin >= before && end <= after) {
            hugeBytes += end - begin;
        }
    }
    EXPECT_GE(hugeBytes, uintptr_t(2) << 20) << "no huge page asked for in the grown heap";
}
#endif
