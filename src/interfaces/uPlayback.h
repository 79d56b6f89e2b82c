#pragma once
// The playback interface ("Wiedergabe"): plays a recording (a table recording, or a file
// recorder's file in either layout) into the channels as if a device had sent it, through the
// same decoding, so every instrument and recorder works as live. It connects like any
// interface: the file is checked and indexed on the interface's thread (a long file shows its
// progress on the player bar and can be cancelled with "Trennen"), then plays at the set speed
// until its end, where it stops (or starts again with "Wiederholen") and stays connected until
// "Trennen". While it plays it drives the charts' sampling clock. Commands sent to it go
// nowhere.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/uPlaybackLink.h"
#include "interfaces/uThreadedPort.h"

class TFLSet;

class TPlayback : public TThreadedPort {
public:
    TPlayback();           // GUI thread
    ~TPlayback() override; // disconnects first, then frees the box

    std::string FileName;  // "Datei"
    int Channel = 1;       // "Kanal": a file recorder's values go here
    double Speed = 1;      // "Geschwindigkeit": 0,1 to 100, or TPlaybackSchedule::MaxSpeed
    bool Repeat = false;   // "Wiederholen"
    // Channels given to table columns on the page: "name=channel|…"; empty when none is.
    std::string Columns;

    static constexpr double LeastSpeed = 0.1;
    static constexpr double GreatestSpeed = 100;

    // Accessors of the settings (GUI thread). The speed's text is "max" or the number with
    // the program's decimal separator; either separator is read, other texts are ignored.
    std::string GetFileName() const { return FileName; }
    void SetFileName(const std::string& name) { FileName = name; }
    int GetChannel() const { return Channel; }
    void SetChannel(int channel);
    std::string GetSpeedText() const;
    void SetSpeedText(const std::string& text);
    bool GetRepeat() const { return Repeat; }
    void SetRepeat(bool repeat) { Repeat = repeat; }
    std::string GetColumns() const { return Columns; }
    void SetColumns(const std::string& columns) { Columns = columns; }

    // The column assignments of Columns, and one changed (channel -1 takes it away).
    std::vector<std::pair<std::string, int>> ColumnAssignments() const;
    void AssignColumn(const std::string& title, int channel);

    // The player: GUI thread, while connected (else nothing happens).
    void PlayPause(bool playing);
    // Also the setting.
    void ChangeSpeed(double speed);
    void JumpTo(double seconds);
    // What the playback's thread tells; never null.
    const TPlaybackControl& State() const { return *Control; }

    // Sending reaches no device: while only playback interfaces are connected the first
    // command sent says so in the failure marker.
    void Send(std::string_view command) override;
    void Connect() override;
    void Disconnect() override;

    // What the box adds to the settings: "Wiedergabe beendet", the lines skipped.
    std::string StateNote() const;
    // The speed as the program writes it.
    static std::string SpeedText(double speed);

    // The clock the time line runs on, in milliseconds; tests set their own before connecting.
    static inline TPlaybackLink::TClock Clock;

    static void BuildFileSet(TFLSet& section);
    static inline TFLSet* ClassFileSet = nullptr;
    static constexpr const char* NowhereText = "Wiedergabe: gesendete Befehle erreichen kein Gerät";

protected:
    std::unique_ptr<TTransport> MakeTransport() override;
    std::string ThreadName() const override { return "playback"; }
    std::string LostText(int error) const override;

private:
    std::shared_ptr<TPlaybackControl> Control = std::make_shared<TPlaybackControl>();
    const void* Driver = nullptr; // the link that drives the sampling clock
    bool SaidNowhere = false;
    std::shared_ptr<char> Alive = std::make_shared<char>();
};

// The first playback interface of PortList, or null. GUI thread.
TPlayback* FirstPlayback();
