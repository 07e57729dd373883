// Unix: standard output and error take UTF-8 as it is.

#include "import/console.h"

#include <iostream>

// Terminals here take UTF-8 as it is.
std::ostream& ConsoleOut()
{
    return std::cout;
}

std::ostream& ConsoleErr()
{
    return std::cerr;
}
