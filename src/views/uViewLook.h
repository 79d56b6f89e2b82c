#pragma once
// The look the console and terminal views share: their fixed-width font.
#include <QFont>

// "Lucida Console" 17 pixels high, or the system's fixed-width font where it is missing.
QFont FixedViewFont();
