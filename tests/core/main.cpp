// The main of the tests that need no display: the core's and the import
// tool's. It starts the toolkit's base library only, turns its asserts into
// test failures and gives every test a fresh temporary HOME.
#include "common/test_files.h"

#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fputs("cannot start the toolkit\n", stderr);
        return 2;
    }
    FailOnToolkitAsserts();
    // What the toolkit logs goes to stderr.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    GiveEveryTestItsOwnHome();
    return RUN_ALL_TESTS();
}
