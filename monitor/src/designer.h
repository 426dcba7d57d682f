// Placing the windows' controls as the form designer does.
#pragma once

#include "vcl/controls.h"

// A control named name on parent at the given place, owned by owner.
template <class T>
T* Put(TComponent* owner, TWinControl* parent, const String& name, int left, int top, int width,
       int height) {
    auto* control = new T(owner);
    control->Name = name;
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// Sets the window's own size (a window without a menu: its client size). The library measures
// a window's frame from a client area that is not laid out before the first showing, so a
// window sized by its client area or contents would start too tall; after this the measure is
// right.
inline void FitWindow(TControl* form, int width, int height) {
    form->SetBounds(form->Left(), form->Top(), width, height);
}
