// Where message boxes and the common dialogs open. Main thread only.
#pragma once

class QWidget;

// The window a box or dialog opened now belongs to: the innermost modal form's, else the active
// form's (nullptr while no form is shown).
QWidget* BoxOwnerWindow();

// Puts a box or dialog above the stay-on-top forms while one is shown, as a modal form is put;
// called before the window is shown.
void KeepAboveStayOnTopForms(QWidget* window);
