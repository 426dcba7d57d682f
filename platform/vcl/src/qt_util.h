// Conversions between the library's values and Qt's.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "vcl/graphics.h"

class QWidget;

inline QString ToQ(const String& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline String FromQ(const QString& text) {
    return text.toUtf8().toStdString();
}

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
QFont ToQFont(const TFont& font);
void FromQFont(const QFont& qfont, TFont& font);

// Qt key code and modifiers of a Windows virtual key, and back; 0 when there is none.
int QtKeyOfVk(int vk);
int VkOfQtKey(int qtKey);
