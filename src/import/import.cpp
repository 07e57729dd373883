// RunImport: the command line read, then handed on to the help, --check or
// the conversion.

#include "import/import.h"

#include "core/catalog.h"
#include "import/import_check.h"
#include "import/import_convert.h"
#include "import/import_options.h"

#include <wx/log.h>

int RunImport(const std::vector<wxString>& args, std::ostream& out, std::ostream& err)
{
    // Failures are told by the tool's own messages, not by the toolkit's log.
    wxLogNull quiet;
    Options options;
    wxString mistake;
    if (!ParseArguments(args, options, mistake)) {
        err << PROGRAM << ": " << mistake.utf8_string() << '\n'
            << PROGRAM << ": " << _("see lexaro-import --help").utf8_string() << '\n';
        return IMPORT_FAILED;
    }
    if (options.help) {
        out << Usage().utf8_string();
        return IMPORT_OK;
    }
    if (!options.check.empty())
        return Check(options.check, out, err);
    return Convert(options, err);
}
