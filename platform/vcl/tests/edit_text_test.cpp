// A display edit's text: set many times between two frames, laid out and painted once, and
// shown, read, selected and copied as the text last set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QScreen>

#include "vcl/stdctrls.h"
#include "vcl_fixture.h"

namespace {

class EditTextTest : public VclTest {
  protected:
    void SetUp() override {
        VclTest::SetUp();
        QPixmapCache::clear();  // each test draws its own pictures
        form = NewForm();
        auto* entry = new TEdit(form);  // takes the form's focus, as a view's entry does
        entry->SetParent(form);
        entry->SetBounds(10, 40, 90, 21);
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 90, 21);
        edit->SetReadOnly(true);
        edit->SetText("0");
        Settle();
    }
    QLineEdit* Line() const { return static_cast<QLineEdit*>(edit->Widget()); }
    // Lets the paced repaints run.
    static void Settle() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // What the screen shows of the edit, as its window's last repaint left it.
    QImage Shown() const {
        QWidget* widget = edit->Widget();
        const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
        return widget->screen()
            ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(),
                         widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // A line edit like the edit's widget, given text at once, as it draws itself.
    QImage AsALineEditDraws(const QString& text) const {
        QLineEdit like(Line()->parentWidget());
        like.setStyle(Line()->style());
        like.setFont(Line()->font());
        like.setPalette(Line()->palette());
        like.setReadOnly(Line()->isReadOnly());
        like.setGeometry(Line()->geometry());
        like.setText(text);
        return like.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    void Press(Qt::MouseButtons buttons, QEvent::Type type, int x) {
        const QPointF at(x, Line()->height() / 2);
        QMouseEvent event(type, at, Line()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(Line(), &event);
    }

    TForm* form = nullptr;
    TEdit* edit = nullptr;
};

// A display set on every tick lays its text out and repaints once a frame, and shows the last.
TEST_F(EditTextTest, TextsSetBetweenTwoFramesAreLaidOutAndPaintedOnce) {
    int layouts = 0;
    QObject::connect(Line(), &QLineEdit::textChanged, [&] { ++layouts; });
    PaintCounter counter(Line());
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    const char* const texts[] = {"$41", "$42", "Порт", "65", "0 1 0 0 0 0 0 1"};
    for (const char* text : texts) {
        edit->SetText(text);
        EXPECT_EQ(edit->Text(), text);
    }
    EXPECT_EQ(changes, 5);
    Settle();
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(Shown(), AsALineEditDraws(QStringLiteral("0 1 0 0 0 0 0 1")));
}

// What the user sees is what a line edit draws for the text, for each script, and with the
// focus gone in and out; texts that are not UTF-8 read back as the widget keeps them.
TEST_F(EditTextTest, AnEditShowsItsLastTextAsALineEditDrawsIt) {
    const struct {
        const char* set;
        const char* read;
    } cases[] = {{"$A5", "$A5"},
                 {"165", "165"},
                 {"1 0 1 0 0 1 0 1", "1 0 1 0 0 1 0 1"},
                 {"Регистр ёЁ", "Регистр ёЁ"},
                 {"a\xff", "a\xef\xbf\xbd"}};
    for (const auto& c : cases) {
        for (bool focusFirst : {false, true}) {
            if (focusFirst) {
                Line()->setFocus();
                Settle();
                Line()->clearFocus();
                edit->SetText("-");
                Settle();
            }
            edit->SetText(c.set);
            EXPECT_EQ(edit->Text(), c.read);
            Settle();
            EXPECT_EQ(Shown(), AsALineEditDraws(QString::fromUtf8(c.set))) << c.set;
            edit->SelectAll();
            EXPECT_EQ(edit->SelText(), c.read);
            EXPECT_EQ(Line()->text(), QString::fromUtf8(c.set));
            Line()->deselect();
        }
    }
}

// Between a set and the next frame, everything that reads the widget finds the new text.
TEST_F(EditTextTest, ATextNotYetPaintedIsTheOneSelectedAndCopied) {
    const struct {
        const char* what;
        std::function<void()> act;
        const char* selected;
        int start;
    } cases[] = {
        {"nothing", [] {}, "", 3},
        {"caret", [this] { edit->SetSelStart(1); }, "", 1},
        {"selection",
         [this] {
             edit->SetSelStart(1);
             edit->SetSelLength(2);
         },
         "A5", 1},
        {"all", [this] { edit->SelectAll(); }, "$A5", 0},
        {"mouse",
         [this] {
             Press(Qt::LeftButton, QEvent::MouseButtonPress, 1);
             Press(Qt::LeftButton, QEvent::MouseMove, Line()->width() - 2);
             Press(Qt::LeftButton, QEvent::MouseButtonRelease, Line()->width() - 2);
         },
         "$A5", 0},
    };
    for (const auto& c : cases) {
        edit->SetText("-");
        Settle();
        edit->SetText("$A5");
        c.act();
        EXPECT_EQ(edit->SelText(), c.selected) << c.what;
        EXPECT_EQ(edit->SelStart(), c.start) << c.what;
        QApplication::clipboard()->clear();
        if (edit->SelLength() > 0) {
            Testing::UserKey(edit, 'C', TShiftState{ssCtrl});
            EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(c.selected)) << c.what;
        }
        Line()->deselect();
        Line()->clearFocus();
    }
}

// A value shown again is drawn from the picture of its first showing, without laying the text
// out; a new look or size takes a new picture, and each shows what a line edit draws.
TEST_F(EditTextTest, AValueShownAgainIsDrawnFromItsPicture) {
    int layouts = 0;
    QObject::connect(Line(), &QLineEdit::textChanged, [&] { ++layouts; });
    const struct {
        const char* what;
        std::function<void()> change;
        int firstLayouts;
    } cases[] = {
        {"first", [] {}, 1},
        {"again", [] {}, 0},
        {"palette", [this] { edit->SetColor(clYellow); }, 1},
        {"palette again", [] {}, 0},
        {"font", [this] { edit->Font()->SetSize(11); }, 1},
        {"font again", [] {}, 0},
        {"size", [this] { edit->SetBounds(10, 10, 70, 23); }, 1},
        {"size again", [] {}, 0},
    };
    for (const auto& c : cases) {
        c.change();
        for (int round = 0; round < 2; ++round) {
            edit->SetText("-");
            Settle();
            layouts = 0;
            edit->SetText("$A5");
            Settle();
            EXPECT_EQ(layouts, round == 0 ? c.firstLayouts : 0) << c.what;
            EXPECT_EQ(Shown(), AsALineEditDraws(QStringLiteral("$A5"))) << c.what;
            EXPECT_EQ(edit->Text(), "$A5");
        }
    }
}

// A text too long for the edit is drawn as the line edit draws it, every time: where it scrolls
// to depends on what the edit showed before.
TEST_F(EditTextTest, ATextThatDoesNotFitIsLaidOutEachTime) {
    int layouts = 0;
    QObject::connect(Line(), &QLineEdit::textChanged, [&] { ++layouts; });
    const char* const other = "1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0";
    const QString text = QStringLiteral("0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1");
    for (int round = 0; round < 2; ++round) {
        edit->SetText(other);
        Settle();
        layouts = 0;
        edit->SetText(text.toStdString());
        Settle();
        EXPECT_EQ(layouts, 1) << round;
        EXPECT_EQ(Line()->text(), text);
    }
}

// A key that OnKeyPress changes goes into the text last set.
TEST_F(EditTextTest, AKeyChangedByOnKeyPressGoesIntoTheNewText) {
    edit->OnKeyPress = [](TObject*, char& key) { key = 'x'; };
    edit->SetText("$A5");
    Testing::UserType(edit, "1");
    EXPECT_EQ(edit->Text(), "$A5x");
}

// The edit's widget outlives it a little as it goes, and takes no text then.
TEST_F(EditTextTest, AFormGoesWithATextStillWaiting) {
    edit->SetText("$A5");
    delete form;
}

}  // namespace
