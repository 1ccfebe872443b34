// The ODBC API's headers, for every file of the program that calls it.  On
// Windows they need windows.h before them (its types and calling
// convention); it comes lean and without its min and max macros.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <sql.h>
#include <sqlext.h>
