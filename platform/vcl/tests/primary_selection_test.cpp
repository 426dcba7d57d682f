// The X11 primary selection, on a real X server (the tests' runner starts Xvfb): every selection
// of a memo is offered there, and a middle click pastes it where it lands.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>

#include "vcl/stdctrls.h"
#include "vcl_fixture.h"

namespace {

constexpr int VK_END = 0x23, VK_HOME = 0x24;

class PrimarySelectionTest : public VclTest {
  protected:
    void SetUp() override {
        VclTest::SetUp();
        if (!QGuiApplication::clipboard()->supportsSelection())
            GTEST_SKIP() << "no primary selection on "
                         << QGuiApplication::platformName().toStdString();
        form = NewForm();
        memo = new TMemo(form);
        memo->SetParent(form);
        memo->SetBounds(0, 0, 300, 100);
        memo->SetText("first line\r\nsecond");
        memo->Widget()->setFocus();
        Application->ProcessMessages();
    }
    static QString Primary() { return QGuiApplication::clipboard()->text(QClipboard::Selection); }
    // A mouse button pressed and released at a point of the memo's text area.
    void Click(Qt::MouseButton button, QPointF at, bool twice = false) {
        QWidget* viewport = static_cast<QAbstractScrollArea*>(memo->Widget())->viewport();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            if (!twice && type == QEvent::MouseButtonDblClick) break;
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button,
                              down ? button : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        }
    }
    TForm* form = nullptr;
    TMemo* memo = nullptr;
};

TEST_F(PrimarySelectionTest, SelectionsByKeysAllAndADoubleClickReachThePrimarySelection) {
    QGuiApplication::clipboard()->setText("elsewhere", QClipboard::Selection);
    Testing::UserKey(memo, VK_HOME, TShiftState{ssCtrl});
    Testing::UserKey(memo, VK_END, TShiftState{ssShift});
    EXPECT_EQ(Primary(), "first line");
    Testing::UserKey(memo, 'A', TShiftState{ssCtrl});
    EXPECT_EQ(Primary(), "first line\nsecond");
    Click(Qt::LeftButton, QPointF(4, 4), true);
    EXPECT_EQ(Primary(), "first");
    // A click that ends the selection leaves its text there.
    Click(Qt::LeftButton, QPointF(200, 4));
    EXPECT_EQ(memo->SelLength(), 0);
    EXPECT_EQ(Primary(), "first");
}

TEST_F(PrimarySelectionTest, AMiddleClickPastesThePrimarySelectionWhereItLands) {
    QGuiApplication::clipboard()->setText("PRIMARY ", QClipboard::Selection);
    Testing::UserKey(memo, VK_END, TShiftState{ssCtrl});
    Click(Qt::MiddleButton, QPointF(2, 4));
    EXPECT_EQ(memo->Text(), "PRIMARY first line\r\nsecond");
    memo->SetReadOnly(true);
    Click(Qt::MiddleButton, QPointF(2, 4));
    EXPECT_EQ(memo->Text(), "PRIMARY first line\r\nsecond") << "a read-only memo takes nothing";
}

}  // namespace
