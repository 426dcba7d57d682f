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
