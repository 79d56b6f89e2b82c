/*
 * Holds the table of signal kinds and computes their values. Names, default rates, parameter
 * ranges and defaults come from Kinds(), which serves parsing, error messages, the demo text and
 * the computation alike. A setup is filled by SetSignalParameter, which checks one parameter at a
 * time, and then checked as a whole by CheckSignal. TSignal takes the finished setup, and each
 * NextCommand call makes one value with Next and wraps it as a number, text or console command.
 * Because Next advances a counter and the random walk, it must be called once per value, in order.
 */
#include "sim/uSimSignals.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <numbers>

#include "common/uConvert.h"
#include "sim/uSimCommands.h"

namespace {

constexpr double Huge = 1e15;

// One numeric parameter. Min and Max are themselves allowed, and Integer refuses fractions.
struct TParamDef {
    const char* Name;
    double Default;
    double Min;
    double Max;
    bool Integer;
};

// One kind of signal. Rate is in values per second and applies when the setup has none of its own.
struct TKindDef {
    const char* Name;
    TSignalKind Kind;
    double Rate;
    std::vector<TParamDef> Params;
};

// Shared by the kinds that round their values. Next looks for this name in a kind's list, so
// adding it there is what turns rounding on.
const TParamDef DecimalsParam{"decimals", 3, 0, 15, true};

// Built on first use and kept until the program ends, so the references and pointers that KindDef
// and FindParam return stay valid.
const std::vector<TKindDef>& Kinds()
{
    static const std::vector<TKindDef> kinds = {
        {"sine", TSignalKind::Sine, 20,
         {{"amp", 10, -Huge, Huge, false}, {"freq", 0.2, 0, 1e6, false},
          {"offset", 0, -Huge, Huge, false}, {"phase", 0, -Huge, Huge, false}, DecimalsParam}},
        {"ramp", TSignalKind::Ramp, 20,
         {{"min", 0, -Huge, Huge, false}, {"max", 100, -Huge, Huge, false},
          {"period", 10, 1e-6, Huge, false}, DecimalsParam}},
        {"walk", TSignalKind::Walk, 20,
         {{"start", 0, -Huge, Huge, false}, {"step", 1, 0, Huge, false},
          {"min", -50, -Huge, Huge, false}, {"max", 50, -Huge, Huge, false},
          {"seed", 1, 0, 4294967295.0, true}, DecimalsParam}},
        {"square", TSignalKind::Square, 20,
         {{"low", 0, -Huge, Huge, false}, {"high", 1, -Huge, Huge, false},
          {"period", 1, 1e-6, Huge, false}, {"duty", 0.5, 0, 1, false}}},
        {"counter", TSignalKind::Counter, 20,
         {{"start", 0, -Huge, Huge, false}, {"step", 1, -Huge, Huge, false}}},
        {"clock", TSignalKind::Clock, 1, {}},
        {"text", TSignalKind::Text, 1, {{"period", 3, 1e-6, Huge, false}}},
        {"console", TSignalKind::Console, 0.5, {}},
    };
    return kinds;
}

const TKindDef& KindDef(TSignalKind kind)
{
    for (const TKindDef& def : Kinds())
        if (def.Kind == kind)
            return def;
    // A kind without a table entry is treated as the first one, the sine, so a new enumerator
    // needs its own entry.
    return Kinds().front();
}

const TParamDef* FindParam(const TKindDef& def, std::string_view name)
{
    for (const TParamDef& param : def.Params)
        if (name == param.Name)
            return &param;
    return nullptr;
}

// Accepted by every kind. The lower bound keeps the rate above zero, since due times are found by
// dividing by it.
const TParamDef RateParam{"rate", 20, 0.001, 100000, false};

// Empty items are kept: "a,,b" gives three items and an empty text gives one empty item.
// CheckSignal refuses these later.
std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // Without a further comma the length is far too large, and substr cuts it at the end of
        // the text.
        items.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return items;
        start = comma + 1;
    }
}

// The channel must already be set, because whether a state name fits is tested against it. The new
// value is stored before the test, so after a refusal the setup is not to be used.
bool SetTextParameter(TSignalSetup& setup, std::string_view name, std::string_view value,
                      std::string& error)
{
    if (setup.Kind == TSignalKind::Text && name == "states") {
        setup.States = SplitList(value);
        for (const std::string& state : setup.States)
            if (!TextFits(setup.Channel, state)) {
                error = "a state name must fit in one command and hold no \";\": \"" + state + "\"";
                return false;
            }
        return true;
    }
    setup.Text = value;
    if (setup.Text.find(';') != std::string::npos) {
        error = "the console text may not hold \";\"";
        return false;
    }
    return true;
}

// Fraction of t / period in [0, 1).
double Phase(double t, double period)
{
    // Subtracting the floor keeps the result from going negative: 25 s at period 10 gives 0.5, and
    // -2.5 s gives 0.75.
    const double cycles = t / period;
    return cycles - std::floor(cycles);
}

} // namespace

bool SignalKindByName(std::string_view word, TSignalKind& kind)
{
    // An alias only; SignalKindName still answers "ramp".
    if (word == "saw")
        word = "ramp";
    for (const TKindDef& def : Kinds())
        if (word == def.Name) {
            kind = def.Kind;
            return true;
        }
    return false;
}

std::string_view SignalKindName(TSignalKind kind)
{
    return KindDef(kind).Name;
}

double DefaultRate(TSignalKind kind)
{
    return KindDef(kind).Rate;
}

// The numeric parameters in table order, then the kind's text parameter, then rate. Error messages
// and the demo text follow this order.
std::vector<std::string> ParameterNames(TSignalKind kind)
{
    std::vector<std::string> names;
    for (const TParamDef& param : KindDef(kind).Params)
        names.emplace_back(param.Name);
    if (kind == TSignalKind::Text)
        names.emplace_back("states");
    if (kind == TSignalKind::Console)
        names.emplace_back("text");
    names.emplace_back("rate");
    return names;
}

bool SetSignalParameter(TSignalSetup& setup, std::string_view name, std::string_view value,
                        std::string& error)
{
    const TKindDef& def = KindDef(setup.Kind);
    // Text parameters branch off before the number check, which would refuse them.
    if ((setup.Kind == TSignalKind::Text && name == "states") ||
        (setup.Kind == TSignalKind::Console && name == "text"))
        return SetTextParameter(setup, name, value, error);
    const TParamDef* param = name == "rate" ? &RateParam : FindParam(def, name);
    if (!param) {
        std::string names;
        for (const std::string& known : ParameterNames(setup.Kind))
            names += (names.empty() ? "" : ", ") + known;
        error = std::string(def.Name) + " has no parameter \"" + std::string(name) + "\" (it takes " +
                names + ")";
        return false;
    }
    double number = 0;
    // A NaN has to be refused here, because both range comparisons below are false for it.
    if (!TextToReal(value, number) || !std::isfinite(number)) {
        error = std::string(name) + "= wants a number, not \"" + std::string(value) + "\"";
        return false;
    }
    if (number < param->Min || number > param->Max ||
        (param->Integer && number != std::floor(number))) {
        error = std::string(name) + "=" + std::string(value) + " is out of range (" +
                (param->Integer ? "a whole number " : "") + "from " + RealToText(param->Min) +
                " to " + RealToText(param->Max) + ")";
        return false;
    }
    // The rate has a field of its own; the other numbers go into the map, where a missing name
    // means the default.
    if (name == "rate")
        setup.Rate = number;
    else
        setup.Numbers[std::string(name)] = number;
    return true;
}

// Checks what depends on several parameters and so has to wait until all are set, as they may come
// in any order. The result is empty when the setup is good.
std::string CheckSignal(const TSignalSetup& setup)
{
    if (setup.Kind == TSignalKind::Walk) {
        const auto get = [&](const char* name) {
            const auto it = setup.Numbers.find(name);
            return it != setup.Numbers.end() ? it->second : FindParam(KindDef(setup.Kind), name)->Default;
        };
        // Defaults take part: min=60 alone is refused against the default max of 50. std::clamp in
        // TSignal requires min not above max, whereas a ramp with the two reversed merely falls.
        if (get("min") > get("max"))
            return "walk@" + std::to_string(setup.Channel) + ": min is above max";
    }
    if (setup.Kind == TSignalKind::Text) {
        for (const std::string& state : setup.States)
            if (state.empty())
                return "text@" + std::to_string(setup.Channel) + ": an empty state name in states=";
    }
    return {};
}

std::vector<TSignalSetup> DemoSignals()
{
    std::vector<TSignalSetup> signals;
    // Only departures from the defaults are given; Param fills in the rest.
    const auto add = [&](TSignalKind kind, int channel, std::map<std::string, double> numbers) {
        TSignalSetup setup;
        setup.Kind = kind;
        setup.Channel = channel;
        setup.Numbers = std::move(numbers);
        signals.push_back(std::move(setup));
    };
    add(TSignalKind::Sine, 1, {});
    add(TSignalKind::Sine, 2, {{"phase", 90}});
    add(TSignalKind::Sine, 3, {{"amp", 5}, {"freq", 0.6}});
    add(TSignalKind::Walk, 4, {{"min", -10}, {"max", 10}, {"step", 0.5}});
    add(TSignalKind::Square, 5, {{"period", 2}});
    add(TSignalKind::Ramp, 6, {});
    add(TSignalKind::Counter, 7, {});
    add(TSignalKind::Clock, 8, {});
    add(TSignalKind::Text, 9, {});
    // The channel is a filler here, since console commands are built without one.
    add(TSignalKind::Console, 0, {});
    return signals;
}

std::string DemoSignalsText()
{
    std::string text;
    for (const TSignalSetup& setup : DemoSignals()) {
        std::string word(SignalKindName(setup.Kind));
        if (setup.Kind != TSignalKind::Console)
            word += "@" + std::to_string(setup.Channel);
        // Prints only parameters that were set, e.g. "sine@3 amp=5 freq=0.6".
        for (const std::string& name : ParameterNames(setup.Kind)) {
            const auto it = setup.Numbers.find(name);
            if (it == setup.Numbers.end())
                continue;
            // RealToText may write a decimal comma; the text shows a point whatever separator is
            // in force.
            std::string value = RealToText(it->second);
            for (char& c : value)
                if (c == ',')
                    c = '.';
            word += " " + name + "=" + value;
        }
        text += (text.empty() ? "" : "  ") + word;
    }
    return text;
}

// Expects a setup that passed CheckSignal. Empty texts and a rate of 0 or less are replaced by
// defaults here.
TSignal::TSignal(const TSignalSetup& setup)
    : SetupValue(setup)
    , RateValue(setup.Rate > 0 ? setup.Rate : DefaultRate(setup.Kind))
{
    if (SetupValue.Kind == TSignalKind::Text && SetupValue.States.empty())
        SetupValue.States = {"Bereit", "Messung", "Pause"};
    if (SetupValue.Kind == TSignalKind::Console && SetupValue.Text.empty())
        SetupValue.Text = "orvento-sim Zeile";
    if (SetupValue.Kind == TSignalKind::Walk) {
        // The same seed gives the same walk on every run of a build.
        Random.seed(static_cast<std::mt19937::result_type>(Param("seed")));
        Walk = std::clamp(Param("start"), Param("min"), Param("max"));
    }
}

double TSignal::Param(const char* name) const
{
    const auto it = SetupValue.Numbers.find(name);
    if (it != SetupValue.Numbers.end())
        return it->second;
    const TParamDef* param = FindParam(KindDef(SetupValue.Kind), name);
    return param ? param->Default : 0.0;
}

// t is run time and shapes sine, ramp, square and text; wallSeconds serves only the time-of-day
// texts. Counter and walk go by the number of calls instead, so when a stalled run skips values
// they carry on without a gap while a sine jumps ahead.
TSignalValue TSignal::Next(double t, double wallSeconds)
{
    TSignalValue value;
    const int64_t index = Count++;
    switch (SetupValue.Kind) {
    case TSignalKind::Sine:
        // freq is in cycles per second and phase in degrees: with phase 90 and the default amp 10
        // the value at t = 0 is 10.
        value.Number = Param("offset") +
                       Param("amp") * std::sin(2 * std::numbers::pi * Param("freq") * t +
                                               Param("phase") * std::numbers::pi / 180);
        break;
    case TSignalKind::Ramp:
        // With the defaults, 2.5 s gives 25, and at 10 s the value drops back to min.
        value.Number = Param("min") + (Param("max") - Param("min")) * Phase(t, Param("period"));
        break;
    case TSignalKind::Walk:
        // The first value is the clamped start itself; each later one moves by a random amount of
        // at most step either way.
        if (index > 0) {
            std::uniform_real_distribution<double> step(-Param("step"), Param("step"));
            Walk = std::clamp(Walk + step(Random), Param("min"), Param("max"));
        }
        value.Number = Walk;
        break;
    case TSignalKind::Square:
        // The phase stays below 1, so duty 1 is constantly high and duty 0 constantly low.
        value.Number = Phase(t, Param("period")) < Param("duty") ? Param("high") : Param("low");
        break;
    case TSignalKind::Counter:
        // Multiplied out from the index rather than summed up, so a fractional step does not pile
        // up rounding errors.
        value.Number = Param("start") + static_cast<double>(index) * Param("step");
        break;
    case TSignalKind::Clock:
        value.IsText = true;
        value.Text = TimeOfDayText(wallSeconds);
        break;
    case TSignalKind::Text: {
        value.IsText = true;
        const auto n = static_cast<int64_t>(SetupValue.States.size());
        const auto slot = static_cast<int64_t>(std::floor(t / Param("period")));
        // With three states and period 3, 7 s falls in slot 2, the third state, and 9 s starts
        // again with the first. The double remainder keeps the index valid for a negative slot.
        // The constructor ensures that n is not 0.
        value.Text = SetupValue.States[static_cast<size_t>(((slot % n) + n) % n)];
        break;
    }
    case TSignalKind::Console:
        value.IsText = true;
        value.Text = SetupValue.Text + " " + std::to_string(index + 1) + ", " +
                     TimeOfDayText(wallSeconds);
        break;
    }
    // Kinds without a decimals parameter, such as square and counter, pass -1 instead of a digit
    // count.
    if (!value.IsText)
        value.Number = RoundTo(value.Number, FindParam(KindDef(SetupValue.Kind), "decimals")
                                                 ? static_cast<int>(Param("decimals"))
                                                 : -1);
    return value;
}

std::string TSignal::NextCommand(double t, double wallSeconds)
{
    const TSignalValue value = Next(t, wallSeconds);
    if (SetupValue.Kind == TSignalKind::Console)
        return ConsoleLineCommand(value.Text);
    return value.IsText ? TextCommand(SetupValue.Channel, value.Text)
                        : NumberCommand(SetupValue.Channel, value.Number);
}

// Local time in whole seconds; 59.9 still shows as 59. The buffer holds the eight characters and
// the closing null with room to spare.
std::string TimeOfDayText(double wallSeconds)
{
    const auto seconds = static_cast<std::time_t>(std::floor(wallSeconds));
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}
