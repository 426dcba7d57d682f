#include "monitor/Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form2";
    SetCaption("Просмотр");
    SetClientSize(504, 348);
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}
