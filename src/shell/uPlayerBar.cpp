/*
 * Puts playback controls on a tool page: play and pause, the time, a speed choice, a position
 * slider and, while a recording is read in, a progress bar with a cancel button. A timer calls
 * Update, which polls the playback and redraws the controls from its state, so the display needs
 * no signal from the playback. User actions go the other way, through the handlers connected in
 * the constructor to PlayPause, SpeedChosen and JumpTo. Dragging and the focus of the speed field
 * keep the polling from overwriting what the user is changing.
 */
#include "shell/uPlayerBar.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "common/uConvert.h"
#include "instruments/uIxChartFrame.h"
#include "instruments/uIxRecorder.h"
#include "interfaces/uPlayback.h"

namespace {
constexpr int Gap = 8;
constexpr int RowHeight = 28;
constexpr int SpeedWidth = 76;
constexpr int TimeStepMs = 100; // the slider moves in tenths of a second
} // namespace

// The controls sit at fixed places on a content widget that does not shrink with the bar; when the
// page leaves less room, the horizontal scroll bar reaches the rest. Each x position follows from
// the measured width of the control before it, so a larger page font moves the row instead of
// clipping it.
TPlayerBar::TPlayerBar(QWidget* page, int left) : QScrollArea(page), Page(page), Left(left)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    // Measured in the page's font, which the content takes once it is in the bar.
    auto* content = new QWidget(this);
    content->setFont(page->font());
    content->setAutoFillBackground(false);
    PlayButton = new QToolButton(content);
    PlayButton->setToolTip(QStringLiteral("Wiedergabe / Pause"));
    PlayButton->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    PlayButton->setGeometry(Gap, 6, RowHeight, RowHeight);
    TimeLabel = new QLabel(content);
    TimeLabel->setText(TimeText(0) + " / " + TimeText(0));
    // Measured with three minute digits on both sides, so the label keeps its width as the time
    // runs and has room for up to 999 minutes.
    const int timeWidth = TimeLabel->fontMetrics().horizontalAdvance(QStringLiteral("000:00,0 / 000:00,0")) + 4;
    TimeLabel->setGeometry(Gap + RowHeight + Gap, 6, timeWidth, RowHeight);
    auto* speedLabel = new QLabel(QStringLiteral("Tempo"), content);
    const int speedLabelX = TimeLabel->geometry().right() + Gap;
    const int speedLabelWidth = speedLabel->fontMetrics().horizontalAdvance(speedLabel->text()) + 4;
    speedLabel->setGeometry(speedLabelX, 6, speedLabelWidth, RowHeight);
    SpeedBox = new QComboBox(content);
    SpeedBox->setEditable(true);
    SpeedBox->setInsertPolicy(QComboBox::NoInsert);
    SpeedBox->setToolTip(QStringLiteral("Geschwindigkeit: 0,1 bis 100 oder \"max\""));
    for (double speed : {0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 100.0, 0.0})
        SpeedBox->addItem(QString::fromStdString(TPlayback::SpeedText(speed)));
    SpeedBox->setGeometry(speedLabelX + speedLabelWidth + Gap / 2, 6, SpeedWidth, RowHeight);
    // The content grows beyond ContentWidth if the first row, measured in the page's font, ends
    // further right.
    const int width = std::max(ContentWidth, SpeedBox->geometry().right() + Gap);
    Slider = new QSlider(Qt::Horizontal, content);
    Slider->setGeometry(Gap, 40, width - 2 * Gap, RowHeight);
    Slider->setToolTip(QStringLiteral("Position in der Aufzeichnung"));
    Progress = new QProgressBar(content);
    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), content);
    const int cancelWidth = CancelButton->fontMetrics().horizontalAdvance(CancelButton->text()) + 16;
    CancelButton->setGeometry(width - Gap - cancelWidth, 40, cancelWidth, RowHeight);
    // Shares the slider's row with the cancel button: three gaps are taken off, left, between and
    // right. Update shows either this pair or the slider.
    Progress->setGeometry(Gap, 40, width - 3 * Gap - cancelWidth, RowHeight);
    Progress->setFormat(QStringLiteral("Einlesen %p %"));
    Progress->hide();
    CancelButton->hide();
    Caption = new QLabel(QStringLiteral("Wiedergabe"), content);
    QFont small = Caption->font();
    small.setPixelSize(11);
    Caption->setFont(small);
    QPalette palette = Caption->palette();
    palette.setColor(QPalette::WindowText, QColor(0x68, 0x68, 0x68));
    Caption->setPalette(palette);
    Caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Caption->setGeometry(0, 74, width, std::max(12, Caption->fontMetrics().height()));
    content->resize(width, 74 + Caption->height());
    setWidget(content);

    connect(PlayButton, &QToolButton::clicked, this, [this] {
        // At the end of a recording a click asks for play even if Playing is still set: Playing
        // true and Ended true gives true, Playing true and Ended false gives false, a pause.
        if (TPlayback* playback = Driven())
            playback->PlayPause(!playback->State().Playing || playback->State().Ended);
    });
    connect(Slider, &QSlider::sliderPressed, this, [this] { Dragging = true; });
    // The jump happens once, on release, not for every place the handle passes. A slider value of
    // 125 is 12500 ms and jumps to 12.5 seconds.
    connect(Slider, &QSlider::sliderReleased, this, [this] {
        Dragging = false;
        JumpTo(Slider->value() * TimeStepMs / 1000.0);
    });
    // A click beside the handle or a key moves the slider by a step: a jump too.
    connect(Slider, &QSlider::actionTriggered, this, [this](int action) {
        // Qt emits actionTriggered before value() takes the new position, so the jump waits for
        // the next turn of the event loop; read at once, it would go to the old place. SliderMove
        // is left out because dragging emits it too, and the release handles that.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            QTimer::singleShot(0, this, [this] { JumpTo(Slider->value() * TimeStepMs / 1000.0); });
    });
    connect(SpeedBox, &QComboBox::activated, this, [this] { SpeedChosen(); });
    connect(SpeedBox->lineEdit(), &QLineEdit::editingFinished, this, [this] { SpeedChosen(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (Cancel)
            Cancel();
    });

    Ticker = new QTimer(this);
    Ticker->setInterval(UpdateMs);
    connect(Ticker, &QTimer::timeout, this, &TPlayerBar::Update);
    Ticker->start();
    Page->installEventFilter(this);
    Place();
    Update();
}

QString TPlayerBar::TimeText(int64_t milliseconds)
{
    // Negative times count as 0 and the rest is cut, not rounded, to tenths. 83450 ms gives 834
    // tenths: 1 minute, 23 seconds and 4 tenths. Minutes run on past 59, as there is no hour
    // field.
    const int64_t tenths = std::max<int64_t>(0, milliseconds) / 100;
    const int64_t minutes = tenths / 600;
    const int64_t seconds = tenths / 10 % 60;
    return QStringLiteral("%1:%2%3%4")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(QLatin1Char(DecimalSeparator))
        .arg(tenths % 10);
}

TPlayback* TPlayerBar::Driven() const
{
    // Looked up anew at each call instead of being stored, so callers must expect null when there
    // is no playback.
    return FirstPlayback();
}

// Without a playback the bar hides, but the timer keeps running, so it appears again by itself
// once there is one.
void TPlayerBar::Update()
{
    TPlayback* playback = Driven();
    setVisible(playback != nullptr);
    if (!playback)
        return;
    const TPlaybackControl& state = playback->State();
    const bool indexing = state.Indexing && !playback->Connected;
    Progress->setVisible(indexing);
    CancelButton->setVisible(indexing);
    Slider->setVisible(!indexing);
    if (indexing) {
        // At least 1, so that a size of 0 does not divide by zero. The bar counts in thousandths:
        // a quarter read gives 250.
        const int64_t size = std::max<int64_t>(1, state.IndexSize);
        Progress->setRange(0, 1000);
        Progress->setValue(static_cast<int>(state.IndexDone * 1000 / size));
    }
    const bool live = playback->Connected;
    PlayButton->setEnabled(live);
    Slider->setEnabled(live);
    const bool playing = live && state.Playing && !state.Ended;
    PlayButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    const int64_t total = live ? state.DurationMs.load() : 0;
    const int64_t position = live ? state.PositionMs.load() : 0;
    TimeLabel->setText(TimeText(position) + " / " + TimeText(total));
    // The range is set before the value, because the slider clamps a value to the range it has at
    // that moment. 125000 ms gives a range of 0 to 1250.
    Slider->setRange(0, static_cast<int>(total / TimeStepMs));
    // While the handle is held the playback's position is not written; otherwise the release would
    // jump to the playback's place, not the user's.
    if (!Dragging && !Slider->isSliderDown())
        Slider->setValue(static_cast<int>(position / TimeStepMs));
    // A field with the focus is left alone, or the next tick would wipe out a half-typed speed.
    if (!SpeedBox->lineEdit()->hasFocus())
        SpeedBox->setEditText(QString::fromStdString(playback->GetSpeedText()));
}

void TPlayerBar::SpeedChosen()
{
    TPlayback* playback = Driven();
    if (!playback)
        return;
    // SetSpeedText serves to parse the text: the result is read from Speed and the old value put
    // back, so that ChangeSpeed starts with the former speed still in place. It is called only for
    // a speed that differs.
    const double before = playback->Speed;
    playback->SetSpeedText(SpeedBox->currentText().toStdString());
    const double chosen = playback->Speed;
    playback->Speed = before;
    if (chosen != before)
        playback->ChangeSpeed(chosen);
    // The field then shows the playback's own wording of its speed, whatever was typed.
    SpeedBox->setEditText(QString::fromStdString(playback->GetSpeedText()));
}

void TPlayerBar::JumpTo(double seconds)
{
    TPlayback* playback = Driven();
    if (!playback || !playback->Connected)
        return;
    // The charts start afresh at the new place, as with "Werte löschen".
    const std::vector<TIxElementBase*> elements = ElementList;
    // Runs over a copy of the list, so a change to ElementList during a reset does not upset the
    // loop.
    for (TIxElementBase* element : elements)
        if (auto* chart = dynamic_cast<TIxChartFrame*>(element))
            chart->ResetValue();
    // Each recording file gets a new session where the jump lands.
    for (TIxRecorder* recorder : Recorders())
        if (recorder->IsRecording())
            recorder->StreamStart();
    // Comes last, so that charts and recorders have been told to start afresh before the playback
    // is told to move.
    playback->JumpTo(seconds);
}

void TPlayerBar::Place()
{
    // Reaches from Left to the page's right edge: a page 900 wide with Left at 640 gives 260. A
    // page narrower than Left gives width 0, not a negative one.
    setGeometry(Left, 0, std::max(0, Page->width() - Left), Page->height());
}

bool TPlayerBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Page && event->type() == QEvent::Resize)
        Place();
    // Every event goes on to the base class, since QScrollArea uses this same filter to follow
    // size changes of its content.
    return QScrollArea::eventFilter(watched, event);
}
