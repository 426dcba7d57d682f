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

// Gives a window without a menu bar the size of its client area. The library measures the
// window's frame from a client area that has not been laid out before the first showing, so a
// window sized to its contents would start too tall; after this the measure is right.
inline void FitWindow(TControl* form, int clientWidth, int clientHeight) {
    form->SetBounds(form->Left(), form->Top(), clientWidth, clientHeight);
}
