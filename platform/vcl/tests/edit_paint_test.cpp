// What the edit controls paint: the rows a repaint's region meets, glyphs as the text layout
// places them, scroll bars only when they change, frames as the style draws them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "edit_control.h"
#include "vcl/stdctrls.h"
#include "vcl_fixture.h"

namespace {

class EditPaintTest : public VclTest {
  protected:
    void SetUp() override {
        VclTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(300, 840);
        edit = new EditControl(window.get());
        edit->setGeometry(0, 0, 300, 840);
        std::string text;
        for (int i = 0; i < 80; ++i) text += "row " + std::to_string(i) + " of the text\n";
        edit->Replace(0, 0, text, false);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        VclTest::TearDown();
    }
    // The bytes of what a repaint of region draws.
    int Drawn(const QRegion& region) {
        QPicture picture;
        edit->viewport()->render(&picture, QPoint(), region);
        return static_cast<int>(picture.size());
    }
    // Lets the paced layout and the repaints after a change run.
    static void Settle() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    int RowHeight() const { return edit->fontMetrics().height(); }

    std::unique_ptr<QWidget> window;
    EditControl* edit = nullptr;
};

// A repaint of one row's strip draws that row, not every row shown.
TEST_F(EditPaintTest, ARepaintDrawsOnlyTheRowsItsRegionMeets) {
    const QRect all = edit->viewport()->rect();
    const int full = Drawn(all);
    const int strip = Drawn(QRect(0, 5 * RowHeight(), all.width(), RowHeight()));
    ASSERT_GT(full, 0);
    EXPECT_GT(strip, 0);
    EXPECT_LT(strip * 4, full);
}

// A line added to a long text leaves the scroll bar's slider where it was: the bar is not
// repainted. Scrolling to the end moves the slider, and the bar is.
TEST_F(EditPaintTest, TheScrollBarRepaintsOnlyWhenItsSliderMoves) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line\n";
    edit->Replace(edit->Length(), edit->Length(), text, false);
    Settle();
    QScrollBar* bar = edit->verticalScrollBar();
    PaintCounter counter(bar);
    const int range = bar->maximum();
    edit->Replace(edit->Length(), edit->Length(), "one more\n", false);
    Settle();
    ASSERT_EQ(bar->maximum(), range + 1);
    EXPECT_EQ(counter.paints, 0);
    bar->setValue(bar->maximum());
    Settle();
    EXPECT_GT(counter.paints, 0);
}

// A row looks as the text layout draws its text: the same glyphs at the same places, Latin,
// Cyrillic and signs alike.
TEST_F(EditPaintTest, ARowLooksAsTheTextLayoutDrawsIt) {
    const std::string row = "Rx: $3F9 \xCF\xF0\xEE\xF1\xEC\xEE\xF2\xF0 [128] ON > DCD, 0 1 0 1";
    edit->Replace(0, edit->Length(), row, false);
    edit->clearFocus();  // no caret
    QApplication::processEvents();
    const QImage shown = edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    QImage expected(shown.size(), QImage::Format_RGB32);
    expected.fill(edit->viewport()->palette().color(QPalette::Base));
    QPainter painter(&expected);
    QFont font = edit->font();
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
    painter.setPen(edit->palette().color(QPalette::Text));
    const QFontMetricsF metrics(font);
    painter.drawText(QPointF(2, 1 + std::ceil(metrics.ascent())), EditControl::ToQString(row));
    painter.end();
    EXPECT_EQ(shown, expected);
}

// Rows shown again are copied from pictures of their pieces, made the second time a piece is
// drawn: the copies look as the glyphs drawn one by one, pieces at every fraction of a pixel,
// under and over glyphs that reach into the next row, beside tabs, Cyrillic and signs alike.
TEST_F(EditPaintTest, RowsCopiedFromPicturesOfTheirPiecesLookAsTheirGlyphs) {
    std::string text;
    const char* const pieces[] = {"[128]", "ON", "gjp_y", "\xCF\xF0\xEE\xF1", "$3F9", "DCD"};
    for (int i = 0; i < 60; ++i) {
        text += std::string(static_cast<std::size_t>(i % 7), 'i');
        for (int k = 0; k < 6; ++k) text += std::string("  ") + pieces[(i + k) % 6];
        text += i % 5 == 0 ? "\tQq  [128]\n" : " 1 0 1 1\n";
    }
    edit->Replace(0, edit->Length(), text, false);
    edit->clearFocus();  // no caret
    QApplication::processEvents();
    auto shown = [&] {
        return edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage glyphs = shown();  // every piece drawn the first time
    shown();                        // the pictures made
    EXPECT_EQ(shown(), glyphs);     // and copied
}

// A repaint of part of the view copies the pictures of its pieces only inside that part: the
// pixels around it stay as they were, those inside are the full view's.
TEST_F(EditPaintTest, PicturesOfPiecesAreCopiedOnlyIntoTheRegionRepainted) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "  [128]  ON  >  DCD  $3F9  gjp_y\n";
    edit->Replace(0, edit->Length(), text, false);
    edit->clearFocus();
    QWidget* view = edit->viewport();
    const QRegion part = QRegion(37, 5, 23, 30) + QRegion(90, 60, 41, 9);
    auto render = [&](const QRegion& region) {
        QImage image(view->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        view->render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return image;
    };
    const QImage full = render(QRegion(view->rect()));
    render(part);  // the pieces seen twice: their pictures made
    const QImage shown = render(part);
    int wrong = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            wrong += shown.pixel(x, y) !=
                     (part.contains(QPoint(x, y)) ? full.pixel(x, y) : QColor(Qt::magenta).rgb());
    EXPECT_EQ(wrong, 0);
}

// The largest difference of one colour channel between two pictures of one size.
int ChannelDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size()) return 256;
    int most = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

// An edit's frame drawn from its picture looks as the application's style draws it, but for
// the rounding of its smoothed edges (two steps of 255 at most, where the picture is laid over
// the background), the first time and from the picture after.
TEST_F(EditPaintTest, AnEditLooksAsTheStyleDrawsIt) {
    TForm* form = NewForm();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 121, 21);
    edit->SetReadOnly(true);
    edit->SetText("$A5");
    QApplication::processEvents();
    QWidget* shown = edit->Widget();
    const QImage first = shown->grab().toImage();
    const QImage again = shown->grab().toImage();
    QStyle* cached = shown->style();
    shown->setStyle(QApplication::style());
    const QImage expected = shown->grab().toImage();
    shown->setStyle(cached);
    EXPECT_LE(ChannelDifference(first, expected), 2);
    EXPECT_EQ(again, first);
}

// Every text field's caret blinks at the flash time while it has the focus, stays shown once
// the user has left the keys, the mouse and the focus alone for ten blinks, and blinks again
// at the next key, even one that changes nothing: a memo's control and an edit's line alike.
TEST_F(EditPaintTest, ACaretStaysShownAfterTenBlinksWithoutInputUntilTheNextKey) {
    struct FastFlash {
        QStyleHints* hints = QGuiApplication::styleHints();
        const int flash = hints->cursorFlashTime();
        FastFlash() { hints->setCursorFlashTime(60); }
        ~FastFlash() { hints->setCursorFlashTime(flash); }
    } fastFlash;
    edit->Replace(0, edit->Length(), "", false);
    TForm* form = NewForm();
    auto* line = new TEdit(form);
    line->SetParent(form);
    line->SetBounds(10, 10, 121, 21);
    line->SetText("$A5");
    const struct {
        const char* name;
        QWidget* field;
        QWidget* painted;
    } fields[] = {{"memo", edit, edit->viewport()}, {"edit", line->Widget(), line->Widget()}};
    for (const auto& [name, field, painted] : fields) {
        SCOPED_TRACE(name);
        field->window()->activateWindow();
        field->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(field->hasFocus());
        PaintCounter counter(painted);
        // The pixels of the text's colour, the caret's among them when it is shown.
        auto inked = [&] {
            const int paints = counter.paints;
            const QImage shown = painted->grab().toImage();
            counter.paints = paints;  // the grab's own paint
            int pixels = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) pixels += qGray(shown.pixel(x, y)) < 100;
            return pixels;
        };
        // Runs the loop until nothing has been repainted for five blinks, for at most five
        // seconds; gives the repaints in that time, and the fewest and most inked pixels seen
        // after each.
        struct Blinks {
            int paints = -1, fewest = 1 << 30, most = -1;
        };
        auto blinksUntilStill = [&] {
            Blinks blinks;
            const int before = counter.paints;
            QElapsedTimer clock, still;
            clock.start();
            still.start();
            int seen = before;
            while (clock.elapsed() < 5000 && still.elapsed() < 150) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                if (counter.paints == seen) continue;
                seen = counter.paints;
                still.restart();
                const int pixels = inked();
                blinks.fewest = std::min(blinks.fewest, pixels);
                blinks.most = std::max(blinks.most, pixels);
            }
            if (still.elapsed() >= 150) blinks.paints = counter.paints - before;
            return blinks;
        };

        for (const char* start : {"focus", "key"}) {
            SCOPED_TRACE(start);
            const Blinks blinks = blinksUntilStill();
            EXPECT_GE(blinks.paints, 19) << "ten blinks, each hiding and showing the caret";
            EXPECT_GT(blinks.most, blinks.fewest);
            EXPECT_EQ(inked(), blinks.most) << "the caret stays shown";
            QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            QApplication::sendEvent(field, &shift);
        }
    }
}

}  // namespace
