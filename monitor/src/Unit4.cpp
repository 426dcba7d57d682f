#include "monitor/Unit4.h"

#include "monitor/Unit1.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form4";
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetColor(clWhite);
    SetClientSize(404, 302);
    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    Timer1->SetInterval(5000);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
}

TForm4::~TForm4() {
    if (Form4 == this) Form4 = nullptr;
}

void TForm4::Timer1Timer(TObject*) {
    Timer1->SetEnabled(false);
    if (Form1 != nullptr && Form1->Visible()) Close();
}
