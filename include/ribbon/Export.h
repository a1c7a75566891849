// RIBBON_API marks what the ribbon plug-in library exports: Register_Ribbon, RibbonPlanner and
// Envelope. Everything else in the library stays hidden. RIBBON_BUILDING is defined while the
// library itself is compiled.
#pragma once

#if defined(_WIN32)
#  if defined(RIBBON_BUILDING)
#    define RIBBON_API __declspec(dllexport)
#  else
#    define RIBBON_API __declspec(dllimport)
#  endif
#else
#  define RIBBON_API __attribute__((visibility("default")))
#endif
