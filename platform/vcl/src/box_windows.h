// Where message boxes and the common dialogs open. Main thread only.
#pragma once

class QWidget;

// Readies box, a message box or common dialog about to open: it stays above the stay-on-top
// forms while one is shown, as a modal form does, and belongs to the window of the innermost
// modal form, else of the active form (over which the window system keeps it; it does not
// hide with that window, as the system's owned boxes do not).
void PlaceBox(QWidget* box);

// The first half of that, for a window that has its owner already (the find dialog).
void KeepAboveStayOnTopForms(QWidget* window);
