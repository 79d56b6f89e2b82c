/*
 * Holds the settings of a playback and steers its run from the GUI thread. Connect makes a fresh
 * Control, and MakeTransport copies the settings into a new link that shares it. From then on the
 * player's requests go out through Control, and the end and the skipped lines come back through it
 * for StateNote. Driver remembers the link as the key to the sampling clock, which Disconnect and
 * the destructor use to end it.
 */
#include "interfaces/uPlayback.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "common/uConvert.h"
#include "instruments/uCompareTimer.h"
#include "protocol/uSamplingClock.h"

TPlayback::TPlayback()
{
    FileSet = ClassFileSet;
    MakeBox();
}

TPlayback::~TPlayback()
{
    // The base Disconnect is named directly, so the box is not refreshed while the object is being
    // destroyed.
    TSamplingClock::End(Driver);
    TThreadedPort::Disconnect();
    DeleteBox();
}

void TPlayback::SetChannel(int channel)
{
    if (channel >= 0 && channel <= 999)
        Channel = channel;
}

std::string TPlayback::SpeedText(double speed)
{
    // MaxSpeed is a marker, not an upper bound: a speed at or under it reads as "max".
    return speed <= TPlaybackSchedule::MaxSpeed ? "max" : RealToText(speed);
}

std::string TPlayback::GetSpeedText() const
{
    return SpeedText(Speed);
}

// Takes "max" in upper or lower case; a number outside the limits, such as 0.05, leaves Speed as
// it was.
void TPlayback::SetSpeedText(const std::string& text)
{
    std::string word(TrimRight(text));
    word.erase(0, word.find_first_not_of(" \t"));
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    double speed = 0;
    if (word == "max")
        Speed = TPlaybackSchedule::MaxSpeed;
    else if (TextToReal(word, speed) && speed >= LeastSpeed && speed <= GreatestSpeed)
        Speed = speed;
}

std::vector<std::pair<std::string, int>> TPlayback::ColumnAssignments() const
{
    std::vector<std::pair<std::string, int>> assignments;
    std::string_view rest = Columns;
    while (!rest.empty()) {
        const size_t end = rest.find('|');
        const std::string_view item = rest.substr(0, end);
        // The last equals sign splits the item, so a title may hold one itself: "a=b=7" gives the
        // title "a=b" and channel 7.
        const size_t equals = item.rfind('=');
        int32_t channel = -1;
        if (equals != std::string_view::npos && TextToInt(item.substr(equals + 1), channel) && channel <= 999)
            assignments.emplace_back(std::string(item.substr(0, equals)), channel);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return assignments;
}

// Rewrites Columns from its parsed items: with "T=1|P=2", giving T channel 5 leaves "P=2|T=5", and
// giving it -1 leaves "P=2". Items that did not parse are lost on the way.
void TPlayback::AssignColumn(const std::string& title, int channel)
{
    std::vector<std::pair<std::string, int>> assignments = ColumnAssignments();
    std::erase_if(assignments, [&](const auto& item) { return item.first == title; });
    if (channel >= 0 && channel <= 999)
        assignments.emplace_back(title, channel);
    Columns.clear();
    for (const auto& [name, number] : assignments) {
        if (!Columns.empty())
            Columns += '|';
        Columns += name + "=" + std::to_string(number);
    }
}

std::unique_ptr<TTransport> TPlayback::MakeTransport()
{
    TPlaybackLink::TSettings settings;
    settings.File = FileName;
    settings.Channel = Channel;
    settings.Speed = Speed;
    settings.Repeat = Repeat;
    settings.Assigned = ColumnAssignments();
    // The box says when the playback has ended.
    std::weak_ptr<char> alive = Alive;
    // The refresh is queued to the application's thread, where the port is also destroyed, so the
    // port cannot vanish between the test of alive and the use of this.
    auto changed = [this, alive] {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [this, alive] {
                if (!alive.expired() && RefreshBox)
                    RefreshBox(this);
            },
            Qt::QueuedConnection);
    };
    TPlaybackLink::TClock clock = Clock ? Clock : TPlaybackLink::TClock(&TCompareTimer::SteadyMilliseconds);
    auto link = std::make_unique<TPlaybackLink>(std::move(settings), Control, ShowInTerminal,
                                                std::move(changed), std::move(clock));
    Driver = link.get();
    return link;
}

void TPlayback::Connect()
{
    if (Connected || (Thread && Thread->Phase() == TInterfaceThread::TPhase::Opening))
        return;
    // A failed connect's thread goes first; the new run gets a state of its own.
    Disconnect();
    // Must come before the base Connect, since MakeTransport hands this Control to the link; a
    // later one would leave player and link with different states.
    Control = std::make_shared<TPlaybackControl>();
    SaidNowhere = false;
    TThreadedPort::Connect();
    if (!Thread)
        return;
    TInterfaceThread* thread = Thread.get();
    // Nudge keeps a bare pointer to the thread, which is why Disconnect clears it before the base
    // class ends the run.
    Control->Nudge = [thread] { thread->Nudge(); };
    // The first playback connected drives the charts' sampling: its time line starts at 0.
    TSamplingClock::Begin(Driver, 0);
}

void TPlayback::Disconnect()
{
    TSamplingClock::End(Driver);
    if (Control)
        Control->Nudge = nullptr;
    TThreadedPort::Disconnect();
    if (RefreshBox && PortBox)
        RefreshBox(this);
}

void TPlayback::PlayPause(bool playing)
{
    if (Connected)
        Control->RequestPlay(playing);
}

void TPlayback::ChangeSpeed(double speed)
{
    // Kept even while disconnected: the next MakeTransport copies it into the link.
    Speed = speed;
    if (Connected)
        Control->RequestSpeed(speed);
    if (RefreshBox && PortBox)
        RefreshBox(this);
}

void TPlayback::JumpTo(double seconds)
{
    if (Connected)
        Control->RequestJump(seconds);
}

void TPlayback::Send(std::string_view /*command*/)
{
    if (!Connected || SaidNowhere)
        return;
    // Another kind of interface that is connected can take the command. SaidNowhere stays unset
    // then, so the notice can still come once that one is gone; after it, silence lasts until the
    // next Connect.
    for (const TIxPort* port : PortList)
        if (port->Connected && !dynamic_cast<const TPlayback*>(port))
            return;
    SaidNowhere = true;
    SetFailureReason(NowhereText);
    if (RefreshBox && PortBox)
        RefreshBox(this);
}

std::string TPlayback::StateNote() const
{
    std::string note;
    if (Connected && Control->Ended)
        note = "Wiedergabe beendet";
    // BadLines is read once, so the number and its singular or plural agree. Control outlives
    // Disconnect, so the count stays until the next Connect; an ended run with 3 bad lines gives
    // "Wiedergabe beendet, 3 Zeilen übersprungen".
    if (const int64_t bad = Control->BadLines; bad > 0) {
        if (!note.empty())
            note += ", ";
        note += std::to_string(bad) + (bad == 1 ? " Zeile übersprungen" : " Zeilen übersprungen");
    }
    return note;
}

std::string TPlayback::LostText(int /*error*/) const
{
    return "Wiedergabe " + FileName + ": Verbindung verloren";
}

TPlayback* FirstPlayback()
{
    for (TIxPort* port : PortList)
        if (auto* playback = dynamic_cast<TPlayback*>(port))
            return playback;
    return nullptr;
}
