#include "protocol/uTerminal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "common/uConvert.h"
#include "formula/UDiagnostics.h"

TTerminal* Terminal = nullptr;

void TKanal::AddDependant(TChannelDependant* element)
{
    if (!Dependants.Contains(element))
        Dependants.Add(element);
}

TTerminal::TTerminal()
{
    ClearChannels();
}

void TTerminal::ClearChannels()
{
    for (TKanal& kanal : Kanal) {
        kanal.Value = 0.0;
        kanal.Dependants.Clear();
    }
}

void TTerminal::AddDependant(int channel, TChannelDependant* element)
{
    Kanal[channel].AddDependant(element);
}

void TTerminal::ClearDependants()
{
    for (TKanal& kanal : Kanal)
        kanal.Dependants.Clear();
}

void TTerminal::RemoveDependant(TChannelDependant* element)
{
    TDecoderLock lock(*this, this);
    for (TKanal& kanal : Kanal)
        kanal.Dependants.Remove(element);
}

void TTerminal::LockDecoder(const void* owner)
{
    // Only this thread can have stored its own id, so the check needs no lock.
    if (DecoderThread.load() == std::this_thread::get_id()) {
        std::fprintf(stderr,
                     "orvento: the decoder lock was taken again by the thread that holds it "
                     "(owner %p, asked by %p)\n",
                     DecoderOwner.load(), owner);
        std::abort();
    }
    DecoderMutex.lock();
    DecoderThread.store(std::this_thread::get_id());
    DecoderOwner.store(owner);
}

void TTerminal::UnlockDecoder()
{
    DecoderOwner.store(nullptr);
    DecoderThread.store(std::thread::id());
    DecoderMutex.unlock();
}

namespace {
constexpr size_t MaxCommandLength = 255;

bool IsTypeLetter(char c)
{
    return c == 'F' || c == 'S';
}

// The 0-based index of the type letter: the first of indices 2, 3, 4 that holds F or S and
// lies before the final ";". 0 when there is none.
size_t FindTypeLetter(std::string_view command)
{
    const size_t last = command.size() - 1; // index of ";"
    for (size_t k = 2; k <= 4 && k < last; ++k)
        if (IsTypeLetter(command[k]))
            return k;
    return 0;
}

// The channel number of the digits command[1..k-1]; -1 unless they are digits alone.
int ChannelOf(std::string_view command, size_t k)
{
    int channel = 0;
    for (size_t i = 1; i < k; ++i) {
        const char c = command[i];
        if (c < '0' || c > '9')
            return -1;
        channel = channel * 10 + (c - '0');
    }
    return channel;
}

// Writes what a decode raised into the formula diagnostics, with the command; raises nothing
// itself, also when the diagnostics cannot take the entry.
void ReportDecodeFailure(std::string_view command, const char* what) noexcept
{
    try {
        ReportError(command, std::string("Exception while decoding: ") + what, 1);
    } catch (...) {
    }
}
} // namespace

void TTerminal::Decode(std::string_view command)
{
    // A command is held in at most 255 characters; a longer text keeps only its start.
    if (command.size() > MaxCommandLength)
        command = command.substr(0, MaxCommandLength);
    if (command.size() < 2 || command.front() != '#' || command.back() != ';')
        return;
    const size_t k = FindTypeLetter(command);
    if (k == 0)
        return;
    const int channel = ChannelOf(command, k);
    if (channel < 0)
        return;
    const std::string_view payload = command.substr(k + 1, command.size() - k - 2);
    try {
        if (channel == 0) {
            if (ConsoleInput)
                ConsoleInput(command.substr(k, command.size() - k - 1));
            return;
        }
        TKanal& kanal = Kanal[channel];
        if (command[k] == 'F') {
            double value;
            if (!TextToReal(payload, value))
                return;
            kanal.Value = value;
            ++NumberCommands;
            for (int i = 0; i < kanal.Dependants.Count(); ++i)
                static_cast<TChannelDependant*>(kanal.Dependants[i])->NumberArrived();
        } else {
            kanal.Text.assign(payload);
            for (int i = 0; i < kanal.Dependants.Count(); ++i)
                static_cast<TChannelDependant*>(kanal.Dependants[i])->TextArrived();
        }
    } catch (const std::exception& e) {
        // Input from a device never raises out of the decoder; what was stored stays stored,
        // and the diagnostics keep what went wrong.
        ReportDecodeFailure(command, e.what());
    } catch (...) {
        ReportDecodeFailure(command, "unknown exception");
    }
}
