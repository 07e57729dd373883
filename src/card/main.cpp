// The card's process entry.

#include "card/app.h"

wxIMPLEMENT_APP(lxApp);
