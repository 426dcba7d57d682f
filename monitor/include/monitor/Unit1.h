// The main window: the register view of eight ports, the serial test terminal, the UART lamps,
// the two logs, the menus and the settings.
//
// Threads: main thread only. Every handler runs on the main thread in the message loop; the
// serial port's events reach it there too.
#pragma once

#include <array>
#include <cstdint>

#include "ports/CommInt.h"
#include "ports/DirectPort.h"
#include "vcl/buttons.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

// The first port of the register block; register k is the port (BasePort + k) mod 65536.
extern std::int32_t BasePort;

// The controls of one register of the view.
struct TRegisterControls {
    TGroupBox* ValueBox;
    TEdit* HexDisplay;
    TEdit* DecDisplay;
    TEdit* HexEntry;
    TEdit* DecEntry;
    TSpeedButton* HexWrite;
    TSpeedButton* DecWrite;
    TGroupBox* BitsBox;
    TEdit* Bits;
    std::array<TButton*, 8> BitButtons;  // bits 7 down to 0
};

class TForm1 : public TForm {
  public:
    explicit TForm1(TComponent* AOwner);
    ~TForm1() override;

    // Frame and logs.
    TPanel *Panel1, *Panel2, *Panel3, *Panel4, *Panel5, *Panel6, *Panel7;
    TPageControl* PageControl1;
    TTabSheet *TabSheet1, *TabSheet2, *TabSheet3;
    TRichEdit *RichEdit1, *RichEdit2;
    TStatusBar* StatusBar1;

    // Non-visual parts.
    TTimer* Timer1;
    TDirectPort* DirectPort1;  // nullptr once the window has closed
    TComm* Comm1;
    TFindDialog* FindDialog1;
    TSaveDialog* SaveDialog1;
    TOpenDialog* OpenDialog1;

    // Menu bar.
    TMainMenu* MainMenu1;
    TMenuItem *N1, *N5, *LOG1, *N7, *N6;
    TMenuItem *N8, *CLOG1, *N9, *N10, *LOG2, *N23, *N24;
    TMenuItem *N2, *N25;
    TMenuItem *N3, *N13, *N11, *N12, *N14, *N15, *XON1, *BREK1, *N17, *N18, *NRTS, *NDTR, *N19,
        *N20, *N21, *N22;
    TMenuItem *N4, *Help1, *N16, *N26, *N27, *N28;

    // Register view: value boxes (GroupBox1-8) and bits boxes (GroupBox9-16).
    TGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5, *GroupBox6, *GroupBox7,
        *GroupBox8, *GroupBox9, *GroupBox10, *GroupBox11, *GroupBox12, *GroupBox13, *GroupBox14,
        *GroupBox15, *GroupBox16;
    TEdit *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11, *Edit12,
        *Edit13, *Edit14, *Edit15, *Edit16, *Edit17, *Edit18, *Edit19, *Edit20, *Edit21, *Edit22,
        *Edit23, *Edit24, *Edit25, *Edit26, *Edit27, *Edit28, *Edit29, *Edit30, *Edit31, *Edit32,
        *Edit33, *Edit34, *Edit35, *Edit36, *Edit37, *Edit38, *Edit39, *Edit40, *Edit41, *Edit42;
    TSpeedButton *SpeedButton7, *SpeedButton8, *SpeedButton9, *SpeedButton10, *SpeedButton11,
        *SpeedButton12, *SpeedButton13, *SpeedButton14, *SpeedButton15, *SpeedButton16,
        *SpeedButton17, *SpeedButton18, *SpeedButton19, *SpeedButton20, *SpeedButton21,
        *SpeedButton22;
    TButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8,
        *Button9, *Button10, *Button11, *Button12, *Button13, *Button14, *Button15, *Button16,
        *Button17, *Button18, *Button19, *Button20, *Button21, *Button22, *Button23, *Button24,
        *Button25, *Button26, *Button27, *Button28, *Button29, *Button30, *Button31, *Button32,
        *Button33, *Button34, *Button35, *Button36, *Button37, *Button38, *Button39, *Button40,
        *Button41, *Button42, *Button43, *Button44, *Button45, *Button46, *Button47, *Button48,
        *Button49, *Button50, *Button51, *Button52, *Button53, *Button54, *Button55, *Button56,
        *Button57, *Button58, *Button59, *Button60, *Button61, *Button62, *Button63, *Button64;

    // Base-port choice (tab "Инстр").
    TGroupBox* GroupBox17;
    TEdit *Edit1, *Edit2;
    TComboBox* ComboBox1;
    TSpeedButton* SpeedButton24;

    // Log tools and the two setting boxes (tab "Инстр").
    TToolBar* ToolBar10;
    TSpeedButton *SpeedButton25, *SpeedButton26, *SpeedButton27, *SpeedButton28, *SpeedButton29,
        *SpeedButton30;
    TToolButton* ToolButton1;
    TGroupBox* GroupBox20;
    TRadioButton *RadioButton1, *RadioButton2;
    TCheckBox *CheckBox2, *CheckBox3;
    TImage *Image1, *Image2;
    TStaticText* StaticText23;

    // Serial test terminal (tab "Тест").
    TGroupBox* GroupBox18;
    TComboBox *ComboBox2, *ComboBaudrate, *ComboBox3, *ComboBox4, *ComboBox5, *ComboBox6;
    TEdit* Edit43;
    TMemo *Memo1, *Memo2;
    TToolBar* ToolBar1;
    TSpeedButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton23;
    TCheckBox* CheckBox1;
    TStaticText *StaticText1, *StaticText2, *StaticText3, *StaticText4, *StaticText5;

    // UART lamps (tab "UART контр.").
    TGroupBox* GroupBox19;
    TStaticText *StaticText6, *StaticText7, *StaticText8, *StaticText9, *StaticText10,
        *StaticText11, *StaticText12, *StaticText13, *StaticText14, *StaticText15, *StaticText16,
        *StaticText17, *StaticText18, *StaticText19, *StaticText20, *StaticText21, *StaticText22;

    // Registers +0 to +7 of the view.
    const TRegisterControls& Register(int k) const { return registers_.at(std::size_t(k)); }

    // Window life cycle and the application's exception policy.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void AppException(TObject* Sender, Exception* E);

    // Register view.
    void GCP();
    void Timer1Timer(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void SpeedButton24Click(TObject* Sender);
    void Edit1Change(TObject* Sender);
    void Edit2Change(TObject* Sender);
    void Edit1KeyPress(TObject* Sender, char& Key);
    void Edit2KeyPress(TObject* Sender, char& Key);
    // Bit n (0 to 63) of the block: bit n mod 8 of register n div 8, one port read.
    bool ReadRegisterBit(int n);

    void SpeedButton7Click(TObject*) { WriteRegister(0, Edit5); }
    void SpeedButton8Click(TObject*) { WriteRegister(0, Edit6); }
    void SpeedButton9Click(TObject*) { WriteRegister(1, Edit9); }
    void SpeedButton10Click(TObject*) { WriteRegister(1, Edit10); }
    void SpeedButton11Click(TObject*) { WriteRegister(2, Edit15); }
    void SpeedButton12Click(TObject*) { WriteRegister(2, Edit16); }
    void SpeedButton13Click(TObject*) { WriteRegister(3, Edit19); }
    void SpeedButton14Click(TObject*) { WriteRegister(3, Edit20); }
    void SpeedButton15Click(TObject*) { WriteRegister(4, Edit25); }
    void SpeedButton16Click(TObject*) { WriteRegister(4, Edit26); }
    void SpeedButton17Click(TObject*) { WriteRegister(5, Edit29); }
    void SpeedButton18Click(TObject*) { WriteRegister(5, Edit30); }
    void SpeedButton19Click(TObject*) { WriteRegister(6, Edit33); }
    void SpeedButton20Click(TObject*) { WriteRegister(6, Edit34); }
    void SpeedButton21Click(TObject*) { WriteRegister(7, Edit37); }
    void SpeedButton22Click(TObject*) { WriteRegister(7, Edit38); }

    void Button1Click(TObject*) { ToggleBit(1); }
    void Button2Click(TObject*) { ToggleBit(2); }
    void Button3Click(TObject*) { ToggleBit(3); }
    void Button4Click(TObject*) { ToggleBit(4); }
    void Button5Click(TObject*) { ToggleBit(5); }
    void Button6Click(TObject*) { ToggleBit(6); }
    void Button7Click(TObject*) { ToggleBit(7); }
    void Button8Click(TObject*) { ToggleBit(8); }
    void Button9Click(TObject*) { ToggleBit(9); }
    void Button10Click(TObject*) { ToggleBit(10); }
    void Button11Click(TObject*) { ToggleBit(11); }
    void Button12Click(TObject*) { ToggleBit(12); }
    void Button13Click(TObject*) { ToggleBit(13); }
    void Button14Click(TObject*) { ToggleBit(14); }
    void Button15Click(TObject*) { ToggleBit(15); }
    void Button16Click(TObject*) { ToggleBit(16); }
    void Button17Click(TObject*) { ToggleBit(17); }
    void Button18Click(TObject*) { ToggleBit(18); }
    void Button19Click(TObject*) { ToggleBit(19); }
    void Button20Click(TObject*) { ToggleBit(20); }
    void Button21Click(TObject*) { ToggleBit(21); }
    void Button22Click(TObject*) { ToggleBit(22); }
    void Button23Click(TObject*) { ToggleBit(23); }
    void Button24Click(TObject*) { ToggleBit(24); }
    void Button25Click(TObject*) { ToggleBit(25); }
    void Button26Click(TObject*) { ToggleBit(26); }
    void Button27Click(TObject*) { ToggleBit(27); }
    void Button28Click(TObject*) { ToggleBit(28); }
    void Button29Click(TObject*) { ToggleBit(29); }
    void Button30Click(TObject*) { ToggleBit(30); }
    void Button31Click(TObject*) { ToggleBit(31); }
    void Button32Click(TObject*) { ToggleBit(32); }
    void Button33Click(TObject*) { ToggleBit(33); }
    void Button34Click(TObject*) { ToggleBit(34); }
    void Button35Click(TObject*) { ToggleBit(35); }
    void Button36Click(TObject*) { ToggleBit(36); }
    void Button37Click(TObject*) { ToggleBit(37); }
    void Button38Click(TObject*) { ToggleBit(38); }
    void Button39Click(TObject*) { ToggleBit(39); }
    void Button40Click(TObject*) { ToggleBit(40); }
    void Button41Click(TObject*) { ToggleBit(41); }
    void Button42Click(TObject*) { ToggleBit(42); }
    void Button43Click(TObject*) { ToggleBit(43); }
    void Button44Click(TObject*) { ToggleBit(44); }
    void Button45Click(TObject*) { ToggleBit(45); }
    void Button46Click(TObject*) { ToggleBit(46); }
    void Button47Click(TObject*) { ToggleBit(47); }
    void Button48Click(TObject*) { ToggleBit(48); }
    void Button49Click(TObject*) { ToggleBit(49); }
    void Button50Click(TObject*) { ToggleBit(50); }
    void Button51Click(TObject*) { ToggleBit(51); }
    void Button52Click(TObject*) { ToggleBit(52); }
    void Button53Click(TObject*) { ToggleBit(53); }
    void Button54Click(TObject*) { ToggleBit(54); }
    void Button55Click(TObject*) { ToggleBit(55); }
    void Button56Click(TObject*) { ToggleBit(56); }
    void Button57Click(TObject*) { ToggleBit(57); }
    void Button58Click(TObject*) { ToggleBit(58); }
    void Button59Click(TObject*) { ToggleBit(59); }
    void Button60Click(TObject*) { ToggleBit(60); }
    void Button61Click(TObject*) { ToggleBit(61); }
    void Button62Click(TObject*) { ToggleBit(62); }
    void Button63Click(TObject*) { ToggleBit(63); }
    void Button64Click(TObject*) { ToggleBit(64); }

    // Sound confirmations and the two setting boxes.
    void SoundConfirmation(std::uint16_t Frequency, std::uint32_t Duration);
    void N22Click(TObject* Sender);
    void N6Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckBox3Click(TObject* Sender);

    // Help texts in the viewer, the about box and the driver window.
    void SpeedButton26Click(TObject* Sender);
    void SpeedButton23Click(TObject* Sender);
    void N28Click(TObject* Sender);
    void N16Click(TObject* Sender);
    void N20Click(TObject* Sender);

    // Register-change log (bits edits of +1 to +6) and data log (bits edit of +0).
    void Edit11Change(TObject* Sender);
    void Edit12Change(TObject* Sender);
    void Edit21Change(TObject* Sender);
    void Edit22Change(TObject* Sender);
    void Edit39Change(TObject* Sender);
    void Edit40Change(TObject* Sender);
    void Edit41Change(TObject* Sender);

    // Log tools: find, find next, view, clear, open, save; the choice of the log.
    void SpeedButton25Click(TObject* Sender);
    void FindDialog1Find(TObject* Sender);
    void SpeedButton27Click(TObject* Sender);
    void SpeedButton28Click(TObject* Sender);
    void SpeedButton30Click(TObject* Sender);
    void SpeedButton29Click(TObject* Sender);
    void RadioButton1Click(TObject* Sender);
    void RadioButton2Click(TObject* Sender);
    // The log the tools act on: the left one while "L" is chosen, else the right one.
    TRichEdit* ChosenLog() const;

    // Menu items.
    void N5Click(TObject* Sender);
    void LOG1Click(TObject* Sender);
    void CLOG1Click(TObject* Sender);
    void N9Click(TObject* Sender);
    void LOG2Click(TObject* Sender);
    void N11Click(TObject* Sender);
    void N14Click(TObject* Sender);
    void XON1Click(TObject* Sender);
    void BREK1Click(TObject* Sender);
    void N19Click(TObject* Sender);
    void N24Click(TObject* Sender);
    void N25Click(TObject* Sender);
    void NRTSClick(TObject* Sender);
    void NDTRClick(TObject* Sender);
    void Help1Click(TObject* Sender);
    void N26Click(TObject* Sender);
    void N27Click(TObject* Sender);

    // Serial test terminal: OPEN/CLOSE, SEND, BRK, XON, the line-setting boxes, the port's events.
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);
    void ComboBaudrateChange(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void ComboBox5Change(TObject* Sender);
    void ComboBox6Change(TObject* Sender);
    void Comm1Break(TObject* Sender);
    void Comm1Cts(TObject* Sender);
    void Comm1Dsr(TObject* Sender);
    void Comm1Ring(TObject* Sender);
    void Comm1Rlsd(TObject* Sender);
    void Comm1Error(TObject* Sender, int Errors);
    void Comm1RxChar(TObject* Sender, int Count);
    void Comm1RxFlag(TObject* Sender);
    void Comm1TxEmpty(TObject* Sender);
    // The characters received since the last CR.
    String RxLine;

  private:
    void CreateFrame();
    void CreateLogs();
    void CreateMenu();
    void CreateRegisterView();
    void CreateBaseChoice();
    void CreateTools();
    void CreateTerminal();
    void CreateLamps();
    void BindHandlers();
    void BindLogHandlers();
    void BindMenuHandlers();
    void BindTerminal();
    // The terminal lamps and the UART lamps, at the end of each poll tick.
    void SetLamps();
    void ShowViewer();

    // Port of register k of the block.
    static std::uint16_t RegisterPort(int k);
    // Button K (1 to 64) toggles bit 7 - (K - 1) mod 8 of register (K - 1) div 8.
    void ToggleBit(int K);
    // Writes the integer value of entry's text to register r.
    void WriteRegister(int r, TEdit* entry);

    std::array<TRegisterControls, 8> registers_{};
};

extern TForm1* Form1;
