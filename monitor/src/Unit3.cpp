#include "monitor/Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form3";
    SetCaption("О программе");
    SetBorderStyle(bsDialog);
    SetPosition(poDesktopCenter);
    SetClientSize(299, 296);
    SetAutoSize(true);
}

TForm3::~TForm3() {
    if (Form3 == this) Form3 = nullptr;
}
