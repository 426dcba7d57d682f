#include "vcl/gauges.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>

#include "qt_util.h"

namespace {

class GaugeWidget : public QWidget {
  public:
    explicit GaugeWidget(TGauge* gauge) : gauge_(gauge) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = rect().adjusted(0, 0, -1, -1);
        painter.fillRect(area, ToQColor(gauge_->BackColor()));
        const int percent = gauge_->PercentDone();
        QRect done = area;
        if (gauge_->Kind() == gkVerticalBar)
            done.setTop(area.bottom() - area.height() * percent / 100);
        else
            done.setWidth(area.width() * percent / 100);
        painter.fillRect(done, ToQColor(gauge_->ForeColor()));
        painter.setPen(Qt::black);
        painter.drawRect(area);
        if (!gauge_->ShowText) return;
        // The text in the font's colour over the rest, inverted (in the back colour) over the
        // filled part, so that it reads on both.
        const QString text = QString::number(percent) + "%";
        painter.setFont(font());
        painter.setClipRegion(QRegion(area).subtracted(done));
        painter.setPen(ToQColor(gauge_->Font()->Color()));
        painter.drawText(area, Qt::AlignCenter, text);
        painter.setClipRect(done);
        painter.setPen(ToQColor(gauge_->BackColor()));
        painter.drawText(area, Qt::AlignCenter, text);
    }

  private:
    TGauge* gauge_;
};

}  // namespace

TGauge::TGauge(TComponent* AOwner) : TGraphicControl(AOwner) {
    auto* widget = new GaugeWidget(this);
    SetWidget(widget);
    widget->resize(100, 100);
}

void TGauge::SetMinValue(int value) {
    minValue_ = value;
    // Done before SetProgress because std::clamp needs min <= max: a minimum of 150 over a maximum
    // of 100 makes both 150.
    maxValue_ = std::max(maxValue_, value);
    SetProgress(progress_);
    Widget()->update();
}

void TGauge::SetMaxValue(int value) {
    maxValue_ = value;
    minValue_ = std::min(minValue_, value);
    SetProgress(progress_);
    // Needed even if the progress stays the same, since the percentage also depends on the limits.
    Widget()->update();
}

void TGauge::SetProgress(int value) {
    const int clamped = std::clamp(value, minValue_, maxValue_);
    if (clamped == progress_) return;
    progress_ = clamped;
    Widget()->update();
}

int TGauge::PercentDone() const {
    // Widened so that neither the subtraction nor the multiplication by 100 overflows int. The
    // result is cut, not rounded: 2 in a range of 0 to 3 gives 66.
    const long long span = static_cast<long long>(maxValue_) - minValue_;
    if (span <= 0) return 0;
    return static_cast<int>((static_cast<long long>(progress_) - minValue_) * 100 / span);
}

void TGauge::SetForeColor(TColor color) {
    foreColor_ = color;
    Widget()->update();
}

void TGauge::SetBackColor(TColor color) {
    backColor_ = color;
    Widget()->update();
}

void TGauge::SetKind(TGaugeKind kind) {
    kind_ = kind;
    Widget()->update();
}
