/*
 * Holds the program's shown names and builds the lock's name from title and user id, so a changed
 * title means another lock.
 */
#include "core/names.h"

#include <wx/translation.h>
#include <wx/utils.h>

const wxString g_vendorName = "Quendale";
const wxString g_appTitle = "Lexaro v2.0";
// Shown translated, in the About box.
const wxString g_creditText = wxTRANSLATE("\n\nA vocabulary card for your desktop, by Quendale.");

wxString InstanceLockName()
{
    return g_appTitle + " - " + wxGetUserId();
}
