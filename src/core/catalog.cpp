// Where the program's catalogues are found: beside the program, installed or
// in the build folder.

#include "core/catalog.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

const char* const CATALOG_DOMAIN = "lexaro";

// In share/locale of an installed tree, beside its bin folder (the import
// tool) or its libexec/lexaro folder (the card), and beside the program in
// the build folder and on Windows (where the toolkit looks by itself too).
void AddCatalogFolders()
{
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxFileName installed = wxFileName::DirName(program.GetPath());
    installed.RemoveLastDir();
    if (installed.GetDirCount() > 0 && installed.GetDirs().Last() == "libexec")
        installed.RemoveLastDir();
    installed.AppendDir("share");
    installed.AppendDir("locale");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(installed.GetPath());
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(program.GetPath());
}
