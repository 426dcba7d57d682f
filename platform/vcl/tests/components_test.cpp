#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <QAbstractProxyModel>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QImage>
#include <QLocale>
#include <QThread>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/thread.h"
#include "vcl_fixture.h"
#include "win/user.h"

namespace {

using ComponentsTest = VclTest;

TEST_F(ComponentsTest, FireRunsOnTimerUnderTheGuardAndManualTicksNeverFireAlone) {
    auto* timer = new TTimer(Application);
    timer->SetInterval(1);
    int ticks = 0;
    timer->OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, timer);
        ++ticks;
        throw EConvertError("tick failed");
    };
    int handled = 0;
    Application->OnException = [&](TObject*, Exception*) { ++handled; };
    Testing::Pump(20);
    // Twenty milliseconds would be plenty for a timer of 1 ms, so zero ticks shows that manual
    // mode holds.
    EXPECT_EQ(ticks, 0);
    timer->Fire();
    EXPECT_EQ(ticks, 1);
    // The exception from OnTimer goes to OnException and does not come out of Fire, or the test
    // would have ended there.
    EXPECT_EQ(handled, 1);
}

TEST_F(ComponentsTest, IntervalsBelowTheWindowTimersMinimumTickEveryTenMilliseconds) {
    TTimer::SetManualTicks(false);
    for (const unsigned interval : {1u, 5u, 9u}) {
        auto* timer = new TTimer(Application);
        timer->SetInterval(interval);
        // The property keeps the value that was set; only the real pace is limited.
        EXPECT_EQ(timer->Interval(), interval);
        int ticks = 0;
        timer->OnTimer = [&](TObject*) { ++ticks; };
        QElapsedTimer clock;
        clock.start();
        Testing::Pump(100);
        timer->SetEnabled(false);
        const auto elapsed = clock.elapsed();
        EXPECT_GE(ticks, 1) << interval;
        // The limit follows the measured time: with a minimum of 10 ms, 100 ms allow 100 / 10 + 1
        // = 11 ticks. A timer that really ran every millisecond would give many more.
        EXPECT_LE(ticks, elapsed / TTimer::kMinimumInterval + 1)
            << interval << " ms: " << ticks << " ticks in " << elapsed;
        delete timer;
    }
}

TEST_F(ComponentsTest, ATimerCanStopItselfAndMissedTicksCollapse) {
    TTimer::SetManualTicks(false);
    auto* timer = new TTimer(Application);
    timer->SetInterval(1);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        ++ticks;
        if (ticks == 1) QThread::msleep(300);  // a slow tick: about 30 ticks are missed
    };
    // A loaded machine may hold the next tick back: wait for it rather than for a time.
    auto pump_until = [&](int count) {
        // Gives up after about five seconds of pumping, so a timer that never ticks fails the
        // checks below instead of hanging the test.
        for (int waited = 0; ticks < count && waited < 5000; waited += 10) Testing::Pump(10);
    };
    Testing::Pump(360);
    pump_until(2);
    EXPECT_GE(ticks, 2);
    // The first tick blocks for 300 of the 360 ms, leaving room for only a few more. Making up for
    // the missed ones would add about 30 and break the limit.
    EXPECT_LT(ticks, 25) << "missed ticks must not pile up";
    timer->OnTimer = [&](TObject*) {
        ++ticks;
        // The timer is stopped from inside its own tick. The 30 ms pumped afterwards would show
        // another tick if one were still on its way.
        timer->SetEnabled(false);
    };
    ticks = 0;
    pump_until(1);
    Testing::Pump(30);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer->Running());
}

// Counts the events the loop delivers.
class EventTally : public QObject {
  public:
    EventTally() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventTally() override { QCoreApplication::instance()->removeEventFilter(this); }
    long events = 0;

  protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++events;
        return false;
    }
};

// A slow timer ticks with a fast one, no event in between, and keeps doing so: the two wake the
// loop once. Started due just after a fast tick it is pulled in; started due just before one, it
// ticks alone once and then keeps to the fast timer's ticks. A loaded machine may throw one tick
// off, so a few may come alone; without the pairing every one would.
TEST_F(ComponentsTest, ASlowTimerTicksWithAFastOne) {
    TTimer::SetManualTicks(false);
    for (const int startAfterFastTickMs : {3, 7}) {
        EventTally tally;
        auto* fast = new TTimer(Application);
        fast->SetInterval(10);
        long fastSeen = -1;
        int fastTicks = 0;
        fast->OnTimer = [&](TObject*) {
            ++fastTicks;
            fastSeen = tally.events;
        };
        for (int waited = 0; fastTicks == 0 && waited < 5000; ++waited) Testing::Pump(1);
        QThread::msleep(startAfterFastTickMs);
        auto* slow = new TTimer(Application);
        slow->SetInterval(100);
        int slowTicks = 0, alone = 0;
        slow->OnTimer = [&](TObject*) {
            ++slowTicks;
            if (tally.events != fastSeen) ++alone;
        };
        for (int waited = 0; slowTicks < 10 && waited < 5000; waited += 10) Testing::Pump(10);
        EXPECT_GE(slowTicks, 10) << startAfterFastTickMs;
        EXPECT_LE(alone, 2) << "of " << slowTicks << " slow ticks, started " << startAfterFastTickMs
                            << " ms after a fast tick";
        EXPECT_GE(fastTicks, 10 * 10 / 2) << startAfterFastTickMs;
        delete slow;
        delete fast;
    }
}

TEST_F(ComponentsTest, FileDialogsAnswerThroughTheResponderWithTheDefaultExtension) {
    auto* save = new TSaveDialog(Application);
    save->DefaultExt = "*.TXT";
    save->Filter = "Текстовый LOG файл  (*.LOG.txt)|*.LOG.txt|Текстовый файл  (*.txt)|*.TXT";
    // Answers of one kind are used in order: the first Execute is confirmed, the second cancelled.
    Boxes().ExpectFile(Testing::BoxKind::Save, "/tmp/log");
    Boxes().ExpectCancel(Testing::BoxKind::Save);
    EXPECT_TRUE(save->Execute());
    // The extension is taken from the mask "*.TXT" with its capitals kept.
    EXPECT_EQ(save->FileName, "/tmp/log.TXT");
    EXPECT_FALSE(save->Execute());
    // A cancelled dialog leaves the earlier name in place.
    EXPECT_EQ(save->FileName, "/tmp/log.TXT");
    EXPECT_EQ(save->WithDefaultExt("/tmp/a.txt"), "/tmp/a.txt");
}

TEST_F(ComponentsTest, FontAndColourDialogsAnswerThroughTheResponder) {
    auto* colour = new TColorDialog(Application);
    auto* font = new TFontDialog(Application);
    Boxes().ExpectColor(clAqua);
    Boxes().ExpectFont([](TFont* f) {
        f->SetName("Arial");
        f->SetStyle(TFontStyles{fsBold});
    });
    EXPECT_TRUE(colour->Execute());
    EXPECT_EQ(colour->Color, clAqua);
    EXPECT_TRUE(font->Execute());
    EXPECT_EQ(font->Font()->Name(), "Arial");
    EXPECT_TRUE(font->Font()->Style().Contains(fsBold));
}

// The dialog shows the font as it is, its style included, so OK without a change keeps it.
TEST_F(ComponentsTest, TheFontDialogStartsAtTheFontAndOkWithoutAChangeKeepsIt) {
    OpenRealBoxes();
    auto* dialog = new TFontDialog(Application);
    const struct {
        const char* name;
        int size;
        TFontStyles style;
    } fonts[] = {
        {"Arial", 10, {fsBold}},
        {"MS Sans Serif", 8, {}},
        {"Arial", 12, {fsBold, fsItalic}},
        {"Courier New", 9, {fsItalic}},
    };
    for (const auto& f : fonts) {
        dialog->Font()->SetName(f.name);
        dialog->Font()->SetSize(f.size);
        dialog->Font()->SetStyle(f.style);
        QFont shown;
        WhenDialogOpens([&shown](QDialog* window) {
            shown = static_cast<QFontDialog*>(window)->currentFont();
            window->accept();
        });
        ASSERT_TRUE(dialog->Execute()) << f.name;
        EXPECT_EQ(shown.bold(), f.style.Contains(fsBold)) << f.name;
        EXPECT_EQ(shown.italic(), f.style.Contains(fsItalic)) << f.name;
        EXPECT_EQ(shown.pointSize(), f.size) << f.name;
        EXPECT_EQ(dialog->Font()->Name(), f.name);
        EXPECT_EQ(dialog->Font()->Size(), f.size) << f.name;
        EXPECT_TRUE(dialog->Font()->Style() == f.style) << f.name;
    }
}

TEST_F(ComponentsTest, AFormsFindDialogClosesWithTheForm) {
    TForm* viewer = NewForm();
    auto* find = new TFindDialog(viewer);
    int closes = 0;
    find->OnClose = [&](TObject*) { ++closes; };
    find->Execute();
    ASSERT_TRUE(find->Showing());
    viewer->Close();
    EXPECT_FALSE(find->Showing());
    EXPECT_EQ(closes, 1);
    viewer->Show();
    const auto windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* w) {
        return w->isVisible() && w->windowTitle() == QStringLiteral("Найти");
    })) << "the dialog stays closed when the form comes back";
    find->Execute();
    EXPECT_TRUE(find->Showing());
}

// Without a title of their own the file dialogs have the system's, and their lists give dates
// and folders as the Russian system writes them.
TEST_F(ComponentsTest, FileDialogsHaveTheSystemsTitlesAndRussianDates) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vcl_dates";
    std::filesystem::create_directories(folder / "sub");
    const QString file = QString::fromStdString((folder / "a.LOG.txt").string());
    std::FILE* f = std::fopen(file.toUtf8().constData(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const QString date = QLocale(QLocale::Russian, QLocale::Russia)
                             .toString(QFileInfo(file).lastModified(), QLocale::ShortFormat);
    OpenRealBoxes();
    auto* open = new TOpenDialog(Application);
    auto* save = new TSaveDialog(Application);
    const struct {
        TOpenDialog* dialog;
        const char* title;
        const char* shown;
    } cases[] = {{open, "", "Открыть"}, {save, "", "Сохранить как"}, {open, "LOG", "LOG"}};
    for (const auto& c : cases) {
        c.dialog->Title = c.title;
        c.dialog->InitialDir = folder.string();
        QString title;
        QString listed;
        QString folderType;
        WhenDialogOpens([&](QDialog* window) {
            title = window->windowTitle();
            auto* list = window->findChild<QTreeView*>();
            QElapsedTimer waited;
            waited.start();
            while (listed.isEmpty() && waited.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                // The list's model, or the model behind the proxy the list shows.
                auto* proxy = qobject_cast<QAbstractProxyModel*>(list->model());
                auto* files =
                    qobject_cast<QFileSystemModel*>(proxy ? proxy->sourceModel() : list->model());
                ASSERT_NE(files, nullptr);
                auto shown = [proxy](const QModelIndex& at) {
                    return (proxy ? proxy->mapFromSource(at) : at).data().toString();
                };
                listed = shown(files->index(file, 3));
                folderType =
                    shown(files->index(QString::fromStdString((folder / "sub").string()), 2));
            }
            window->reject();
        });
        c.dialog->Execute();
        EXPECT_EQ(title.toStdString(), c.shown);
        EXPECT_EQ(listed.toStdString(), date.toStdString()) << c.shown;
        EXPECT_EQ(folderType.toStdString(), "Папка с файлами") << c.shown;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(ComponentsTest, AnUnexpectedBoxFailsTheTest) {
    // Catches the failure that the Responder adds, so the test passes only if that message
    // appears.
    EXPECT_NONFATAL_FAILURE(Application->MessageBox("text", "caption", 0),
                            "unexpected message box");
}

TEST_F(ComponentsTest, WindowsMessageBoxesAreTheApplicationsOwn) {
    Boxes().ExpectMessage(IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK | MB_ICONINFORMATION | MB_DEFBUTTON2),
              IDOK);
    ASSERT_EQ(Boxes().Seen().size(), 1u);
    EXPECT_EQ(Boxes().Seen()[0].caption, "caption");
    EXPECT_EQ(Boxes().Seen()[0].text, "text");
    // MB_OK is 0, MB_ICONINFORMATION 0x40 and MB_DEFBUTTON2 0x100, so the flags arrive unchanged
    // as 0x140.
    EXPECT_EQ(Boxes().Seen()[0].flags, 0x140);
}

TEST_F(ComponentsTest, FindDialogRunsOnFindForEachFindNext) {
    auto* find = new TFindDialog(Application);
    find->Options = TFindOptions{frDown, frHideMatchCase};
    std::vector<String> searched;
    find->OnFind = [&](TObject*) { searched.push_back(find->FindText()); };
    // Execute returns while the dialog is still showing, unlike the modal dialogs above; the
    // searches come afterwards.
    EXPECT_TRUE(find->Execute());
    EXPECT_TRUE(find->Showing());
    find->FindNext("TDE", find->Options);
    find->FindNext("TDE", find->Options);
    find->CloseDialog();
    EXPECT_FALSE(find->Showing());
    EXPECT_EQ(searched, (std::vector<String>{"TDE", "TDE"}));
    // The flag was not among the options set at the start; FindNext adds it.
    EXPECT_TRUE(find->Options.Contains(frFindNext));
}

// Writes a JPEG of w x h pixels: left half red, right half blue.
void WriteJpeg(const std::filesystem::path& path, int w, int h) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error handler must be in place before the compressor is created, since creation already
    // reports through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One row serves the whole picture because all rows are alike. The vector starts at zero, so
    // green is never set.
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[static_cast<std::size_t>(x) * 3] = x < w / 2 ? 255 : 0;
        row[static_cast<std::size_t>(x) * 3 + 2] = x < w / 2 ? 0 : 255;
    }
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, and that is what ends the loop.
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    // Writes out what libjpeg still holds in its buffer, so it must come before fclose; libjpeg
    // does not close the file itself.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

TEST_F(ComponentsTest, AJpegIsDecodedThroughLibjpegIntoAnImage) {
    const auto path = std::filesystem::temp_directory_path() / "vcl_splash.jpg";
    // Neither side is a multiple of 8, the JPEG block size, so the decoder has to cut the last
    // blocks to get the exact dimensions.
    WriteJpeg(path, 404, 302);
    TForm* form = NewForm();
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetAutoSize(true);
    image->Picture()->LoadFromFile(path.string());
    ASSERT_NE(dynamic_cast<TJPEGImage*>(image->Picture()->Graphic()), nullptr);
    EXPECT_EQ(image->Width(), 404);
    EXPECT_EQ(image->Height(), 302);
    const QImage& pixels = image->Picture()->Graphic()->Image();
    // JPEG is lossy, so the colours are compared with a threshold. Both points lie far from the
    // edge at x = 202, and swapped red and blue channels would fail.
    EXPECT_GT(qRed(pixels.pixel(10, 10)), 200);
    EXPECT_GT(qBlue(pixels.pixel(390, 10)), 200);
    const auto png = std::filesystem::temp_directory_path() / "vcl_splash.png";
    EXPECT_TRUE(Testing::SavePng(form, png.string()));
    EXPECT_TRUE(std::filesystem::exists(png));
    std::filesystem::remove(path);
    std::filesystem::remove(png);
}

TEST_F(ComponentsTest, CorruptJpegDataRaisesAndLeavesThePicture) {
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.LoadFromBytes("not a jpeg at all"), EInvalidGraphic);
    EXPECT_THROW(jpeg.LoadFromBytes(""), EInvalidGraphic);
    EXPECT_TRUE(jpeg.Empty());
    TPicture picture;
    // A missing file raises the error for opening files, not the one for bad picture data.
    EXPECT_THROW(picture.LoadFromFile("/nonexistent/x.jpg"), EFOpenError);
}

// Hands a value to the main thread and back.
class Courier : public TThread {
  public:
    // Both flags are atomic because the main thread may read them while the worker is still
    // running.
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> done{false};

  protected:
    void Execute() override {
        // Synchronize waits until the main thread has run the function, so done becomes true only
        // after the hand-off was served.
        Synchronize([this] { ranOnMain = IsMainThread(); });
        done = true;
    }
};

TEST_F(ComponentsTest, TheMessageLoopServesHandOffsAlsoInsideAModalLoop) {
    Courier courier;
    TForm* dialog = NewForm(false);
    Boxes().ExpectModal([&](TCustomForm* form) {
        courier.Start();
        // Limits the wait to two seconds, so this loop also ends when no hand-off is served.
        QElapsedTimer clock;
        clock.start();
        while (!courier.done && clock.elapsed() < 2000) Application->ProcessMessages();
        form->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    // done is set just before the thread ends, so the thread must still be waited for before
    // courier goes out of scope.
    courier.WaitFor();
    EXPECT_TRUE(courier.ranOnMain);
}

TEST_F(ComponentsTest, RunServesHandOffsAndEndsWhenTheMainFormCloses) {
    TForm* main = nullptr;
    Application->CreateForm(main);
    Courier courier;
    auto* timer = new TTimer(main);
    timer->SetInterval(5);
    timer->OnTimer = [&](TObject*) {
        // Closing the main form is what makes Run return. The tick polls done, so the loop runs
        // until the hand-off is over.
        if (courier.done) main->Close();
    };
    // Must come before Run: with manual ticks nothing would close the form.
    TTimer::SetManualTicks(false);
    courier.Start();
    Application->Run();
    courier.WaitFor();
    EXPECT_TRUE(courier.ranOnMain);
    // The timer belongs to the main form, which closing has not freed, so it can still be asked.
    EXPECT_FALSE(timer->Running()) << "Run stops the timers when it ends";
}

}  // namespace
