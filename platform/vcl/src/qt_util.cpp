#include "qt_util.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <Qt>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "vcl/menus.h"

// A top byte of 0x80 marks a system colour whose index is in the low byte, and anything else is a
// plain colour cut to 24 bits. So 0x80000005 gives white, and an index with no case of its own
// gets the button face colour.
TColor ColorToRGB(TColor color) {
    if ((static_cast<std::uint32_t>(color) & 0xFF000000u) != 0x80000000u) return color & 0xFFFFFF;
    switch (color & 0xFF) {
        case 5:  // window
            return 0xFFFFFF;
        case 8:   // window text
        case 18:  // button text
            return 0x000000;
        // The low byte is red, so this is red 0x0A, green 0x24, blue 0x6A: a dark blue.
        case 13:  // highlight
            return 0x6A240A;
        case 17:  // grey text
            return 0x808080;
        case 24:  // info background
            return 0xE1FFFF;
        case 15:  // button face
        default:
            return 0xC8D0D4;
    }
}

TColor RGB(int red, int green, int blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}

namespace {

// The original system's dialog font: a 13 px line and 5 to 6 px a character at 8 points. A
// condensed sans with Cyrillic at the same pixel sizes gives every caption the room the design
// gave it. It is loaded from its file and sized in pixels, so neither the desktop's font
// settings nor its resolution change the layout.
constexpr const char* kSystemFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
constexpr const char* kSystemFontFamily = "DejaVu Sans";

bool IsSystemFontName(const String& name) {
    return name.empty() || name == "MS Sans Serif" || name == "MS Shell Dlg" ||
           name == "MS Shell Dlg 2";
}

// The file is registered with Qt once, at the first call, and the family name is kept for later
// ones. If loading fails the family list is empty and the fixed name is used instead.
const QString& SystemFontFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(kSystemFontFile));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString::fromUtf8(kSystemFontFamily) : families.first();
    }();
    return family;
}

// Points at the design's 96 dots an inch.
int PixelsOfPoints(int points) {
    // 8 points give 10.67, rounded to 11 pixels. The floor of 1 is there because Qt refuses a
    // pixel size of zero or less.
    return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

// Undoes PixelsOfPoints up to rounding: 11 pixels give 8.25, which comes back as 8 points.
int PointsOfPixels(int pixels) {
    return static_cast<int>(std::lround(pixels * 72.0 / 96.0));
}

}  // namespace

QFont SystemFont(int points) {
    QFont qfont(SystemFontFamily());
    qfont.setStretch(QFont::SemiCondensed);
    qfont.setPixelSize(PixelsOfPoints(points));
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

QFont ToQFont(const TFont& font) {
    // A size of zero or less counts as unset and becomes 8 points.
    const int points = font.Size() > 0 ? font.Size() : 8;
    QFont qfont = SystemFont(points);
    if (!IsSystemFontName(font.Name())) {
        // A named font replaces the whole QFont, so the pixel size and hinting have to be set
        // again. The semi-condensed stretch belongs to the dialog font and is not carried over.
        qfont = QFont(ToQ(font.Name()));
        qfont.setPixelSize(PixelsOfPoints(points));
        qfont.setHintingPreference(QFont::PreferNoHinting);
    }
    qfont.setBold(font.Style().Contains(fsBold));
    qfont.setItalic(font.Style().Contains(fsItalic));
    qfont.setUnderline(font.Style().Contains(fsUnderline));
    qfont.setStrikeOut(font.Style().Contains(fsStrikeOut));
    return qfont;
}

void UseSystemFontAndLanguage() {
    QApplication::setFont(SystemFont());
    // The emulated system is a Russian one: Qt's own dialogs and buttons speak Russian, and so
    // do the names of file types.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_ru", "qt_ru"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromUtf8(name), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

QFont ToQPointFont(const TFont& font) {
    QFont qfont = ToQFont(font);
    // Setting a point size makes Qt drop the pixel size that ToQFont chose.
    qfont.setPointSize(font.Size() > 0 ? font.Size() : 8);
    return qfont;
}

void FromQFont(const QFont& qfont, TFont& font) {
    font.SetName(FromQ(qfont.family()));
    // Qt reports -1 for the unit a font was not sized in, so points are tried first and pixels
    // converted after. If neither is positive the font keeps its old size.
    if (qfont.pointSize() > 0)
        font.SetSize(qfont.pointSize());
    else if (qfont.pixelSize() > 0)
        font.SetSize(PointsOfPixels(qfont.pixelSize()));
    TFontStyles style;
    if (qfont.bold()) style << fsBold;
    if (qfont.italic()) style << fsItalic;
    if (qfont.underline()) style << fsUnderline;
    if (qfont.strikeOut()) style << fsStrikeOut;
    font.SetStyle(style);
}

namespace {

// Each pair is a virtual key and its Qt key. No code appears twice on either side, so the table
// can be searched in both directions.
constexpr std::array<std::pair<int, int>, 22> kNamedKeys = {{
    {0x08, Qt::Key_Backspace},  {0x09, Qt::Key_Tab},      {0x0D, Qt::Key_Return},
    {0x1B, Qt::Key_Escape},     {0x20, Qt::Key_Space},    {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},   {0x23, Qt::Key_End},      {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},       {0x26, Qt::Key_Up},       {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},       {0x2D, Qt::Key_Insert},   {0x2E, Qt::Key_Delete},
    {0x13, Qt::Key_Pause},      {0x2C, Qt::Key_Print},    {0x90, Qt::Key_NumLock},
    {0x91, Qt::Key_ScrollLock}, {0x14, Qt::Key_CapsLock}, {0x10, Qt::Key_Shift},
    {0x11, Qt::Key_Control},
}};

}  // namespace

int QtKeyOfVk(int vk) {
    // Digits and capital letters have the same codes in both systems.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
    // F1 to F24 are consecutive on both sides: 0x74 is 4 past 0x70 and gives Key_F5.
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
    for (const auto& [v, q] : kNamedKeys)
        if (v == vk) return q;
    return 0;
}

int VkOfQtKey(int qtKey) {
    if ((qtKey >= '0' && qtKey <= '9') || (qtKey >= 'A' && qtKey <= 'Z')) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    // The keypad's Enter and Shift+Tab have Qt codes of their own but share a virtual key with
    // Return and Tab. The mapping is one way: QtKeyOfVk(0x0D) gives Key_Return.
    if (qtKey == Qt::Key_Enter) return 0x0D;
    if (qtKey == Qt::Key_Backtab) return 0x09;
    for (const auto& [v, q] : kNamedKeys)
        if (q == qtKey) return v;
    return 0;
}

int ShortCutOfQtKey(QKeyCombination key) {
    const int vk = VkOfQtKey(key.key());
    if (vk == 0 || vk == 0x10 || vk == 0x11) return 0;
    TShiftState shift;
    if (key.keyboardModifiers() & Qt::ShiftModifier) shift << ssShift;
    if (key.keyboardModifiers() & Qt::ControlModifier) shift << ssCtrl;
    if (key.keyboardModifiers() & Qt::AltModifier) shift << ssAlt;
    return ShortCut(vk, shift);
}
