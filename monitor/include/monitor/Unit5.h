// The driver installation window.
// Threads: main thread only.
#pragma once

#include "vcl/forms.h"

class TForm5 : public TForm {
  public:
    explicit TForm5(TComponent* AOwner);
    ~TForm5() override;
};

extern TForm5* Form5;
