#include "core/catalog.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

const char* const CATALOG_DOMAIN = "lexaro";

// In share/locale beside the bin folder of an installed tree, and beside
// the program in the build folder and on Windows (where the toolkit looks
// by itself too).
void AddCatalogFolders()
{
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxFileName installed = wxFileName::DirName(program.GetPath());
    installed.RemoveLastDir();
    installed.AppendDir("share");
    installed.AppendDir("locale");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(installed.GetPath());
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(program.GetPath());
}
