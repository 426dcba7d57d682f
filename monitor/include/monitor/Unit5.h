// The driver installation window: finds the system folders of the running Windows family,
// copies the port driver there when it is missing, tries to open it and reports each step; it
// also removes the driver files and shows its help text.
// Threads: main thread only.
#pragma once

#include "vcl/buttons.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/gauges.h"
#include "vcl/stdctrls.h"

class TForm5 : public TForm {
  public:
    explicit TForm5(TComponent* AOwner);
    ~TForm5() override;

    TPanel* Panel1;
    TLabel* Label1;
    TImage* Image1;
    TEdit* Edit1;  // system folder of Windows 9x, empty when that family is not running
    TEdit* Edit2;  // system folder of the NT family, empty when that family is not running
    TMemo* Memo1;
    TToolBar* ToolBar1;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TGauge* Gauge1;
    TStatusBar* StatusBar1;

    void FormShow(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);

  private:
    void ReadSystemFolders();
    // Copies the driver when its target is missing (folder is the system folder with its
    // trailing "\"), then tries it.
    void CopyDriver(const String& folder, const String& source, const String& target,
                    const char* copiedText);
    // Tries the driver and reports it; after a copy a success also frees register input and
    // plays the three tones.
    void ConnectDriver(bool copied);
    void RemoveDriver(const String& target, const char* foundText, const String& missingText);
};

extern TForm5* Form5;
