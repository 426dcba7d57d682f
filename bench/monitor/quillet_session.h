// quillet's windows for the benchmarks, made as the program block makes them (the splash aside).
// Main thread only.
#pragma once

#include "monitor/Unit1.h"
#include "monitor/Unit2.h"
#include "monitor/Unit3.h"
#include "monitor/Unit5.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"

// Creates the windows and shows the main window, without farewell tones; the simulated PC and
// the emulated Windows are the caller's, set up before.
inline void ShowQuillet(bool manualTicks) {
    TTimer::SetManualTicks(manualTicks);
    Application->Initialize();
    Application->SetTitle("QUILLET");
    BasePort = 0;
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->CreateForm(Form3);
    Application->CreateForm(Form5);
    Form1->N22->SetChecked(false);  // no farewell tones in the measurement
    Form1->Show();
}

inline void CloseQuillet() {
    Application->DestroyForms();
    Application->OnException = nullptr;
    TTimer::SetManualTicks(false);
}
