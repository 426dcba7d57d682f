// The about box.
// Threads: main thread only.
#pragma once

#include "vcl/buttons.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

class TForm3 : public TForm {
  public:
    explicit TForm3(TComponent* AOwner);
    ~TForm3() override;

    TPanel* Panel1;
    TImage* Image1;  // the small picture
    TImage* Image2;  // the maker's logo
    TLabel* Label1;
    TRichEdit* RichEdit1;
    TBitBtn* BitBtn1;

    void BitBtn1Click(TObject* Sender);
};

extern TForm3* Form3;
