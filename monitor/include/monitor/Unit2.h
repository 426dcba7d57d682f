// The log and help viewer.
// Threads: main thread only.
#pragma once

#include "vcl/forms.h"

class TForm2 : public TForm {
  public:
    explicit TForm2(TComponent* AOwner);
    ~TForm2() override;
};

extern TForm2* Form2;
