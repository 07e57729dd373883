#ifndef LEXARO_NAMES_H
#define LEXARO_NAMES_H

#include <wx/string.h>

// The names the whole program shows or files things under; defined with the
// other program-wide globals in app.cpp.
extern const wxString g_vendorName;
extern const wxString g_appTitle;
extern const wxString g_creditText;

#endif
