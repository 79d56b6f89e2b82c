#pragma once
// Cutting received characters into commands for the reader threads: a serial stream one
// character at a time, a UDP datagram as a whole. Both work in a fixed 255-character buffer
// and never allocate; each cutter belongs to one reader thread.
#include <cstddef>
#include <string_view>

// Codes below 32 arrive as blanks: a tab or line feed inside a text command becomes " ".
constexpr char BlankControl(char c)
{
    return static_cast<unsigned char>(c) < 32 ? ' ' : c;
}

// The serial stream: a command starts at "#" and ends at the next ";"; characters outside a
// command are dropped; a "#" inside a command is an ordinary character; a buffer that fills
// all 255 positions without ";" is dropped and scanning resumes at the next "#". A command
// that has not ended when the stream stops is never delivered.
class TStreamCutter {
public:
    static constexpr size_t Capacity = 255;

    // Takes the next character (already blanked). True when it completed a command, which
    // Command() then holds until the next Feed.
    bool Feed(char c);
    std::string_view Command() const { return {Buffer, Length}; }
    void Reset();

private:
    char Buffer[Capacity];
    size_t Length = 0;
    bool Complete = false;
};

// One UDP datagram: only its first 255 characters are kept (the rest is neither shown nor
// decoded), codes below 32 become blanks, and at most one command is cut from it, from the
// first "#" to the next ";". A "#" without a later ";" gives no command.
class TDatagramCutter {
public:
    static constexpr size_t Capacity = 255;

    // Cuts one datagram. True when it holds a command, which Command() then returns.
    bool Cut(std::string_view datagram);
    // As Cut, and hands the kept bytes once to show as they were received, control bytes
    // included (one call with all of them; none for an empty datagram), before the command is
    // decoded.
    template <typename ShowFn> bool Cut(std::string_view datagram, ShowFn&& show)
    {
        const bool found = Cut(datagram);
        if (KeptLength > 0)
            show(datagram.substr(0, KeptLength));
        return found;
    }
    // The kept characters of the last datagram, blanked.
    std::string_view Kept() const { return {Buffer, KeptLength}; }
    // The command of the last datagram; empty when it held none.
    std::string_view Command() const { return {Buffer + CommandStart, CommandLength}; }

private:
    char Buffer[Capacity];
    size_t KeptLength = 0;
    size_t CommandStart = 0;
    size_t CommandLength = 0;
};
