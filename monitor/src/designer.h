// Placing the windows' controls as the form designer does.
#pragma once

#include <initializer_list>

#include "vcl/controls.h"
#include "vcl/stdctrls.h"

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

// A label named name on parent at the given place, owned by owner.
inline TLabel* PutLabel(TComponent* owner, TWinControl* parent, const String& name, int left,
                        int top, const String& caption) {
    auto* label = new TLabel(owner);
    label->Name = name;
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

// The background and text colours of a control.
inline void Paint(TControl* control, TColor background, TColor text) {
    control->SetColor(background);
    control->Font()->SetColor(text);
}

// The items of a combo box's list, in order.
inline void AddItems(TComboBox* combo, std::initializer_list<const char*> items) {
    for (const char* item : items) combo->Items()->Add(item);
}
