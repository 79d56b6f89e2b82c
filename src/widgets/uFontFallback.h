#pragma once
// Stand-ins for the Windows fonts that the program and its project files name. "Segoe UI" is
// asked for by name everywhere (so project files keep naming it and round-trip byte for
// byte); where the machine lacks it, Qt draws it with the first installed stand-in. GUI
// thread, once at start-up.

// Maps "Segoe UI" to Liberation Sans (fonts-liberation2, installed by the set-up script),
// else DejaVu Sans. Liberation Sans keeps Arial's widths, which lie close to Segoe UI's; the
// system's usual fallback, DejaVu Sans, sets German captions about a tenth wider.
void InstallFontFallbacks();
// Takes the stand-ins back (tests that installed them).
void RemoveFontFallbacks();
