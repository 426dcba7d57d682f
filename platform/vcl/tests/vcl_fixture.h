// A fresh application for every test: no forms, manual timer ticks, a box responder; and a
// counter of the paint events a widget receives.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/testing.h"

// Once the next modal Qt dialog is up, act runs on it; it must close the dialog.
inline void WhenDialogOpens(std::function<void(QDialog*)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) act(dialog);
    });
}

class VclTest : public testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();
        TTimer::SetManualTicks(true);
        responder_ = std::make_unique<Testing::Responder>();
    }
    void TearDown() override {
        responder_.reset();
        Testing::ResetApplication();
    }
    // A form owned by the application, shown or not.
    TForm* NewForm(bool show = true) {
        auto* form = new TForm(Application);
        form->SetBounds(0, 0, 400, 300);
        if (show) form->Show();
        return form;
    }
    Testing::Responder& Boxes() { return *responder_; }
    // From now on boxes and dialogs open as Qt's own windows.
    void OpenRealBoxes() { responder_.reset(); }

  private:
    std::unique_ptr<Testing::Responder> responder_;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};
