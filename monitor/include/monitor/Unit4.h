// The splash window, shown for five seconds after start; closing it tests the port driver.
// Threads: main thread only.
#pragma once

#include "vcl/extctrls.h"
#include "vcl/forms.h"

class TForm4 : public TForm {
  public:
    explicit TForm4(TComponent* AOwner);
    ~TForm4() override;

    TImage* Image1;
    TTimer* Timer1;

    void Timer1Timer(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};

extern TForm4* Form4;
