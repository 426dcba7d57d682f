// The splash window, shown for five seconds after start.
// Threads: main thread only.
#pragma once

#include "vcl/extctrls.h"
#include "vcl/forms.h"

class TForm4 : public TForm {
  public:
    explicit TForm4(TComponent* AOwner);
    ~TForm4() override;

    TTimer* Timer1;

    void Timer1Timer(TObject* Sender);
};

extern TForm4* Form4;
