#include "vcl/extctrls.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "qt_util.h"
#include "vcl/forms.h"

namespace {

bool manualTicks = false;

// A function's static is built on first use, so a timer created while other statics are being
// built still finds the list.
std::vector<TTimer*>& AllTimers() {
    static std::vector<TTimer*> timers;
    return timers;
}

// A panel paints its caption in the middle, as the library's panel does.
class PanelFrame : public QFrame {
  public:
    QString caption;
    Qt::Alignment alignment = Qt::AlignCenter;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        if (caption.isEmpty()) return;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(), static_cast<int>(alignment | Qt::AlignVCenter), caption);
    }
};

}  // namespace

// ---- TPanel

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    auto* frame = new PanelFrame;
    SetWidget(frame);
    frame->resize(185, 41);
    ApplyColor();
    ApplyFrame();
}

void TPanel::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    static_cast<PanelFrame*>(Widget())->caption = ToQ(caption);
    Widget()->update();
}

void TPanel::ApplyFrame() {
    auto* frame = static_cast<QFrame*>(Widget());
    // The inner bevel shows only when the outer one is bvNone: outer bvNone with inner bvLowered
    // gives a sunken frame.
    const TPanelBevel bevel = bevelOuter_ != bvNone ? bevelOuter_ : bevelInner_;
    if (borderStyle_ == bsSingle) {
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    } else if (bevel == bvLowered) {
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    } else if (bevel == bvRaised) {
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    } else {
        frame->setFrameStyle(QFrame::NoFrame);
    }
    frame->setLineWidth(bevelWidth_);
    Realign();
}

void TPanel::SetBevelOuter(TPanelBevel bevel) {
    bevelOuter_ = bevel;
    ApplyFrame();
}

void TPanel::SetBevelInner(TPanelBevel bevel) {
    bevelInner_ = bevel;
    ApplyFrame();
}

void TPanel::SetBevelWidth(int width) {
    bevelWidth_ = width;
    ApplyFrame();
}

void TPanel::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    ApplyFrame();
}

void TPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    static_cast<PanelFrame*>(Widget())->alignment = alignment == taLeftJustify ? Qt::AlignLeft
                                                    : alignment == taRightJustify
                                                        ? Qt::AlignRight
                                                        : Qt::AlignHCenter;
    Widget()->update();
}

// ---- TImage

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
    auto* label = new QLabel;
    SetWidget(label);
    label->resize(105, 105);
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage() = default;

void TImage::PictureChanged() {
    // The bounds come first, because Show scales a stretched pixmap to the size the label has at
    // that moment.
    if (autoSize_ && picture_->Graphic() != nullptr)
        SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
    Show();
}

void TImage::Show() {
    auto* label = static_cast<QLabel*>(Widget());
    if (picture_->Graphic() == nullptr || picture_->Graphic()->Empty()) {
        label->setPixmap(QPixmap());
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(picture_->Graphic()->Image());
    // The aspect ratio is not kept: a 200 by 50 picture in a 105 by 105 label becomes 105 by 105.
    if (stretch_) pixmap = pixmap.scaled(label->size());
    label->setAlignment(center_ ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
    label->setPixmap(pixmap);
}

void TImage::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    PictureChanged();
}

void TImage::SetStretch(bool stretch) {
    stretch_ = stretch;
    Show();
}

void TImage::SetCenter(bool center) {
    center_ = center;
    Show();
}

// ---- TTimer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    Application->Initialize();
    timer_ = new QTimer;
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        if (manualTicks) return;
        Realign();
        Fire();  // may end this timer
        TickThoseDueSoon(this);
    });
    Application->RegisterTimer(this);
    AllTimers().push_back(this);
    Update();
}

TTimer::~TTimer() {
    Application->UnregisterTimer(this);
    auto& all = AllTimers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    delete timer_;
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Update();
}

void TTimer::SetInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Update();
}

bool TTimer::Running() const {
    return enabled_ && interval_ > 0 && !stopped_;
}

int TTimer::Period() const {
    return static_cast<int>(std::max(interval_, kMinimumInterval));
}

void TTimer::Update() {
    if (Running() && !manualTicks)
        timer_->start(Period());
    else
        timer_->stop();
}

// Kept apart from enabled_, so the property keeps its value; setting it afterwards does not start
// the timer, as Running still sees stopped_.
void TTimer::Stop() {
    stopped_ = true;
    Update();
}

void TTimer::Fire() {
    if (OnTimer) Application->Guard(this, [this] { OnTimer(this); });
}

namespace {

// How far a timer's tick may move to come with another's: half the shortest interval.
constexpr int kSoonMs = static_cast<int>(TTimer::kMinimumInterval / 2);

bool Alive(const TTimer* timer) {  // a handler may end timers
    const auto& all = AllTimers();
    return std::find(all.begin(), all.end(), timer) != all.end();
}

}  // namespace

bool TTimer::Ticking() const {
    return !manualTicks && Running() && timer_->isActive();
}

void TTimer::StartAfter(const TTimer* leader) {
    const int step = leader->Period();
    const int next = std::max(0, leader->timer_->remainingTime());
    const int steps = (std::max(0, Period() - next) + step / 2) / step;
    const int due = next + steps * step + 1;
    timer_->start(std::abs(due - Period()) <= kSoonMs ? due : Period());
}

void TTimer::Realign() {
    const TTimer* leader = nullptr;
    for (const TTimer* timer : AllTimers())
        if (timer->Period() < Period() && timer->Ticking() &&
            (leader == nullptr || timer->Period() < leader->Period()))
            leader = timer;
    if (leader != nullptr)
        StartAfter(leader);
    else if (timer_->interval() != Period())
        timer_->start(Period());
}

void TTimer::TickThoseDueSoon(const TTimer* ticked) {
    if (!Alive(ticked) || !ticked->Ticking()) return;
    const auto dueSoon = [ticked](const TTimer* timer) {
        if (timer == ticked || !timer->Ticking() || timer->Period() < ticked->Period())
            return false;
        const int remaining = timer->timer_->remainingTime();
        return remaining >= 0 && remaining <= kSoonMs;
    };
    const auto& all = AllTimers();
    if (std::none_of(all.begin(), all.end(), dueSoon)) return;  // most ticks
    const std::vector<TTimer*> timers = all;                    // a handler may end timers
    for (TTimer* timer : timers) {
        if (!Alive(timer) || !dueSoon(timer)) continue;
        timer->StartAfter(ticked);
        timer->Fire();
        if (!Alive(ticked) || !ticked->Ticking()) return;
    }
}

void TTimer::SetManualTicks(bool manual) {
    manualTicks = manual;
    for (TTimer* timer : AllTimers()) timer->Update();
}
bool TTimer::ManualTicks() {
    return manualTicks;
}
