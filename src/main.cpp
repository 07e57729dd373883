/*
 * Makes lxApp the application; the macro supplies the program's entry point.
 */
#include "app.h"

wxIMPLEMENT_APP(lxApp);
