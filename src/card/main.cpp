#include "card/app.h"

wxIMPLEMENT_APP(lxApp);
