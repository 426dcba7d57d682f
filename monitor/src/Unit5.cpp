#include "monitor/Unit5.h"

#include <string>

TForm5* Form5 = nullptr;

TForm5::TForm5(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form5";
    SetCaption(std::string(46, ' ') + "Установка драйвера");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poDesktopCenter);
    SetClientSize(447, 288);
    SetAutoSize(true);
}

TForm5::~TForm5() {
    if (Form5 == this) Form5 = nullptr;
}
