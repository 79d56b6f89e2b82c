#pragma once
// The simulator's signals: each kind, its parameters and their defaults, and the values a
// signal produces. Values are functions of the run time t (seconds since the run began) and,
// for the kinds that count (counter, walk, console), of the values before; the time of day
// comes from the wall clock at the moment the value is due. Nothing here reads a clock, so
// tests give any time they like.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

enum class TSignalKind { Sine, Ramp, Walk, Square, Counter, Clock, Text, Console };

// One signal as the command line describes it.
struct TSignalSetup {
    TSignalKind Kind = TSignalKind::Sine;
    int Channel = 1;
    double Rate = 0;                         // values per second; 0: the kind's default
    std::map<std::string, double> Numbers;   // the numeric parameters given
    std::vector<std::string> States;         // text: the state names given
    std::string Text;                        // console: the line text given
};

// The kind named by word ("sine", "saw", ...). False for an unknown name.
bool SignalKindByName(std::string_view word, TSignalKind& kind);
std::string_view SignalKindName(TSignalKind kind);
// The values per second of a kind when neither rate= nor --rate says otherwise.
double DefaultRate(TSignalKind kind);
// The parameter names a kind takes, in the order the help lists them ("rate" included).
std::vector<std::string> ParameterNames(TSignalKind kind);

// Sets one "name=value" parameter of setup; the error text names the problem when it fails
// (unknown name, bad number, a value out of range).
bool SetSignalParameter(TSignalSetup& setup, std::string_view name, std::string_view value,
                        std::string& error);
// The checks that need all parameters together (walk: min <= max). Empty when fine.
std::string CheckSignal(const TSignalSetup& setup);

// The signals that run when the command line names none: the demo project's channels.
std::vector<TSignalSetup> DemoSignals();
// The demo signals as command-line words, for the help text.
std::string DemoSignalsText();

// A value a signal produced: a number, or a text (clock, text, console).
struct TSignalValue {
    bool IsText = false;
    double Number = 0;
    std::string Text;
};

// One running signal. The k-th value is due at t = k / Rate(); Next makes it.
class TSignal {
public:
    explicit TSignal(const TSignalSetup& setup);
    const TSignalSetup& Setup() const { return SetupValue; }
    double Rate() const { return RateValue; }
    // The value due at run time t; wallSeconds is the time of day then, in seconds since the
    // epoch. Counter, walk and console advance by one value per call.
    TSignalValue Next(double t, double wallSeconds);
    // The command carrying that value on the signal's channel.
    std::string NextCommand(double t, double wallSeconds);

private:
    double Param(const char* name) const;

    TSignalSetup SetupValue;
    double RateValue;
    int64_t Count = 0; // values made so far
    double Walk = 0;
    std::mt19937 Random;
};

// "14:03:27": the local time of day at wallSeconds (seconds since the epoch).
std::string TimeOfDayText(double wallSeconds);
