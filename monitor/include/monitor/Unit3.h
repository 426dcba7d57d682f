// The about box.
// Threads: main thread only.
#pragma once

#include "vcl/forms.h"

class TForm3 : public TForm {
  public:
    explicit TForm3(TComponent* AOwner);
    ~TForm3() override;
};

extern TForm3* Form3;
