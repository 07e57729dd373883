/*
 * Gives the fuzz targets their toolkit start, scratch files and reporting. A failed check or an
 * assert that is not tolerated ends in Fail, which prints a FINDING and aborts; a toolkit or
 * scratch folder that cannot be set up exits with 2 instead. Both ways to start end in
 * StartCommon, which installs the assert handler that consults the tolerated list.
 */
#include "fuzz_util.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string g_scratch;

struct ToleratedAssert
{
    wxString function, condition, message;
};
std::vector<ToleratedAssert> g_toleratedAsserts;

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    // All three strings must match exactly, so a different assert in the same function still
    // fails.
    for (const ToleratedAssert& tolerated : g_toleratedAsserts)
        if (func == tolerated.function && cond == tolerated.condition && msg == tolerated.message)
            return;
    Fail(wxString::Format("toolkit assert at %s:%d in %s: condition %s, message %s", file, line,
                          func, Quoted(cond), Quoted(msg)));
}

void StartCommon()
{
    wxSetAssertHandler(FailOnAssert);
    // What the toolkit logs goes to the run's output: a message box would
    // wait for a click that never comes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

void RemoveScratch()
{
    // FTW_DEPTH visits a folder after its contents, as remove needs it empty; FTW_PHYS keeps the
    // walk from following symbolic links out of the folder.
    nftw(g_scratch.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

class FuzzApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

} // namespace

void Fail(const wxString& what)
{
    std::fprintf(stderr, "FINDING: %s\n", static_cast<const char*>(what.utf8_str()));
    std::fflush(stderr);
    abort();
}

void Check(bool holds, const char* what)
{
    if (!holds)
        Fail(what);
}

wxString Quoted(const wxString& text)
{
    wxString quoted = "\"";
    for (wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        if (code < 0x20 || code >= 0x7F || c == '"' || c == '\\')
            quoted += wxString::Format("\\u{%X}", code);
        else
            quoted += c;
    }
    return quoted + "\"";
}

void TolerateToolkitAssert(const char* function, const char* condition, const char* message)
{
    g_toleratedAsserts.push_back({function, condition, message});
}

void TolerateUndefinedCharacters()
{
    TolerateToolkitAssert("FromWChar", "\"Assert failure\"",
                          "trying to encode undefined Unicode character");
}

void StartToolkitBase()
{
    if (!wxInitialize()) {
        std::fprintf(stderr, "cannot start the toolkit\n");
        exit(2);
    }
    StartCommon();
}

void StartToolkitGui()
{
    // The toolkit sees a command line of its own: libFuzzer's options are
    // not for it.
    static int argc = 1;
    static char name[] = "lexaro_fuzz";
    static char* argv[] = {name, nullptr};
    // Set before wxEntryStart, which then uses this instance.
    wxApp::SetInstance(new FuzzApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        exit(2);
    }
    StartCommon();
}

wxString ScratchFolder()
{
    if (g_scratch.empty()) {
        struct stat info;
        const bool shm = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode);
        std::string pattern = std::string(shm ? "/dev/shm" : "/tmp") + "/lexaro-fuzz-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so pattern holds the real path afterwards.
        if (!mkdtemp(&pattern[0])) {
            std::perror("cannot make a scratch folder");
            exit(2);
        }
        g_scratch = pattern;
        // Registered once, when the folder is made. The abort in Fail skips exit handlers, so a
        // finding leaves the folder behind.
        atexit(RemoveScratch);
    }
    return wxString::FromUTF8(g_scratch);
}

void WriteScratchFile(const wxString& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.fn_str(), "wb");
    if (!file)
        Fail("cannot write " + path);
    const bool written = std::fwrite(data, 1, size, file) == size;
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports errors in flushing buffered bytes.
    if (std::fclose(file) != 0 || !written)
        Fail("cannot write " + path);
}
