// How the library's boxes and dialogs are answered without a screen. While an answerer is
// installed (a test's Testing::Responder, target kit_vcl_testing), message boxes, modal forms
// and the common dialogs ask it instead of opening. Main thread only.
//
// Differs from the library it stands in for: it has no such seam; it exists for the tests.
#pragma once

#include "vcl/object.h"

class TComponent;
class TCustomForm;

namespace Testing {

enum class BoxKind { Message, Open, Save, Font, Color, Modal };

// One box or dialog the program raised, and the answer the test gives it.
struct Request {
    BoxKind kind;
    String caption;
    String text;
    int flags = 0;
    TCustomForm* form = nullptr;   // Modal: the form shown modally
    TComponent* dialog = nullptr;  // Open, Save, Font, Color: the dialog
    // Answers: Message gives result (1 IDOK); the dialogs give accepted (and set their own
    // fields: FileName, Font, Color); Modal runs inside the form's modal loop and must end it
    // (ModalResult, Close, a button's click).
    int result = 1;
    bool accepted = false;
};

// What the library asks about each box while one is installed.
class BoxAnswerer {
  public:
    virtual ~BoxAnswerer();
    virtual void Respond(Request& request) = 0;
    static BoxAnswerer* Current();

  protected:
    static void SetCurrent(BoxAnswerer* answerer);
};

}  // namespace Testing
