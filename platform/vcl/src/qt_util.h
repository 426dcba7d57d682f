// Conversions between the library's values and Qt's.
#pragma once

#include <QColor>
#include <QFont>
#include <QKeyCombination>
#include <QString>

#include "vcl/graphics.h"

class QWidget;

inline QString ToQ(const String& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline String FromQ(const QString& text) {
    return text.toUtf8().toStdString();
}

// A window's title: an empty caption leaves the title bar empty, where Qt would show the
// program's name.
inline QString ToQTitle(const String& caption) {
    return caption.empty() ? QStringLiteral(" ") : ToQ(caption);
}

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
// The font a control draws with: the original system's names stand for the kit's dialog font;
// sizes are at the design's 96 dots an inch, whatever the screen's.
QFont ToQFont(const TFont& font);
// The dialog font at a size in points, as the library's default for every window and box.
QFont SystemFont(int points = 8);
// The dialog font for Qt's own windows and the Russian translations of its dialogs; once, when
// the application object is made.
void UseSystemFontAndLanguage();
// The same font sized in points, for the font dialog, which offers point sizes.
QFont ToQPointFont(const TFont& font);
void FromQFont(const QFont& qfont, TFont& font);

// Qt key code and modifiers of a Windows virtual key, and back; 0 when there is none.
int QtKeyOfVk(int vk);
int VkOfQtKey(int qtKey);
// The shortcut (TShortCut) a key with its modifiers gives; 0 for none (Shift or Ctrl alone).
int ShortCutOfQtKey(QKeyCombination key);
