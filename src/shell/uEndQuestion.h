#pragma once
// The question before the program ends while recorded lines still wait for room on the disk:
// "N Zeilen konnten noch nicht geschrieben werden. Trotzdem beenden?" with Yes and No. Modal;
// GUI thread.
#include <cstdint>

class QWidget;

// Asks on parent; true: end anyway. Escape and closing the box answer No.
bool AskLoseWaitingLines(QWidget* parent, int64_t lines);
