#pragma once
// The question before a changed project is thrown away (New, Open, a dropped file, closing the
// window): "Änderungen speichern?" with Save, Discard and Cancel. Modal; GUI thread.
#include "projects/uFileHandling.h"

class QWidget;

// Asks on parent; Escape and closing the box cancel.
TSaveAnswer AskSaveChanges(QWidget* parent);
