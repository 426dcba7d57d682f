/*
 * Shows a borderless picture on top of other windows and closes it after five seconds if the main
 * window is visible by then. Closing it also starts the driver check: FormClose opens the driver
 * through the main form and shows Form5 if that fails.
 */
#include "monitor/Unit4.h"

#include "designer.h"
#include "monitor/Unit1.h"
#include "monitor/Unit5.h"
#include "pictures.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form4";
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetColor(clWhite);

    Image1 = Put<TImage>(this, this, "Image1", 0, 0, 404, 302);
    Image1->SetAutoSize(true);
    LoadPicture(Image1, "Splash.jpg");
    SetAutoSize(true);

    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    Timer1->SetInterval(5000);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

TForm4::~TForm4() {
    if (Form4 == this) Form4 = nullptr;
}

void TForm4::Timer1Timer(TObject*) {
    // Stopped first, because Close may wait in Form5's dialog while ticks keep coming.
    Timer1->SetEnabled(false);
    if (Form1 != nullptr && Form1->Visible()) Close();
}

void TForm4::FormClose(TObject*, TCloseAction&) {
    // Once the main window has closed, its port component is gone and there is nothing to test.
    if (Form1 == nullptr || Form1->DirectPort1 == nullptr) return;
    if (!Form1->DirectPort1->OpenDriver() && Form5 != nullptr) Form5->ShowModal();
}
