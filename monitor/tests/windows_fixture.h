// The viewer, about box, splash and driver window beside the main window: help files in the
// current directory, boxes and modal windows answered by the test.
#pragma once

#include "fixture.h"
#include "monitor/Unit4.h"
#include "vcl/cp1251.h"
#include "win/user.h"

namespace quillet_test {

class WindowsTest : public QuilletTest {
  protected:
    void SetUp() override {
        QuilletTest::SetUp();
        win::user::ClearMessageBeeps();
        boxes_ = std::make_unique<Testing::Responder>();
    }
    void TearDown() override {
        boxes_.reset();
        QuilletTest::TearDown();
    }

    // A text file of the program's kind: code page 1251, CR LF.
    void PutText(const std::string& windowsPath, const String& text) {
        windows_->put_file(windowsPath, Utf8ToCp1251(text));
    }

    // The viewer's next modal showing: act sees it shown, then it is closed as by "Выход".
    void ExpectViewer(std::function<void()> act = {}) {
        boxes_->ExpectModal([act](TCustomForm* form) {
            EXPECT_EQ(form, Form2);
            if (act) act();
            Form2->N6->Click();
        });
    }

    Testing::Responder& Boxes() { return *boxes_; }

    std::unique_ptr<Testing::Responder> boxes_;
};

}  // namespace quillet_test
