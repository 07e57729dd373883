#ifndef LEXARO_CORE_NAMES_H
#define LEXARO_CORE_NAMES_H

// The names the program shows and files things under, in one place.

#include <wx/string.h>

// The names the whole program shows or files things under.
extern const wxString g_vendorName;
extern const wxString g_appTitle;
extern const wxString g_creditText;

// Name of the per-user single-instance lock.
wxString InstanceLockName();

#endif
