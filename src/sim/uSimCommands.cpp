/*
 * Puts single commands together as strings or, for the flood, straight into a caller's buffer.
 * ChannelHead starts the number and text commands, while ConsoleLineCommand brings free text into
 * a shape one command can carry, and EchoCommand goes through it. TextCommand does not check its
 * text, so TextFits has to be asked first.
 */
#include "sim/uSimCommands.h"

#include <charconv>
#include <cmath>

#include "common/uConvert.h"

namespace {
std::string ChannelHead(int channel, char type)
{
    return "#" + std::to_string(channel) + type;
}
} // namespace

std::string NumberCommand(int channel, double value)
{
    return ChannelHead(channel, 'F') + RealToText(value) + ";";
}

std::string TextCommand(int channel, std::string_view text)
{
    std::string command = ChannelHead(channel, 'S');
    command += text;
    command += ';';
    return command;
}

bool TextFits(int channel, std::string_view text)
{
    // On channel 9 the head takes 3 bytes and the end mark 1, so 251 bytes of text just fit.
    return text.find(';') == std::string_view::npos &&
           ChannelHead(channel, 'S').size() + text.size() + 1 <= MaxCommandLength;
}

std::string ConsoleLineCommand(std::string_view text)
{
    static constexpr std::string_view Head = "#0S";
    static constexpr std::string_view Tail = "\\n;";
    std::string line(text);
    for (char& c : line)
        if (c == ';')
            c = ',';
    // Cut by bytes, at the start of a UTF-8 character (never behind a continuation byte).
    const size_t room = MaxCommandLength - Head.size() - Tail.size();
    if (line.size() > room) {
        // line[cut] is the first byte dropped: while it is a continuation byte the cut would split
        // a character, so it moves back.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line.resize(cut);
    }
    return std::string(Head) + line + std::string(Tail);
}

std::string EchoCommand(std::string_view received)
{
    // Otherwise the received end mark would come back as a comma inside the line.
    if (!received.empty() && received.back() == ';')
        received.remove_suffix(1);
    return ConsoleLineCommand("Empfangen: " + std::string(received));
}

double RoundTo(double value, int decimals)
{
    if (decimals < 0 || !std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    // -0.0004 to 3 decimals gives -0.0, which equals 0.0 and so leaves as plain 0.
    return rounded == 0.0 ? 0.0 : rounded;
}

size_t WriteFloodCommand(char* out, int channel, int64_t number)
{
    char* p = out;
    *p++ = '#';
    p = std::to_chars(p, out + FloodCommandRoom, channel).ptr;
    *p++ = 'F';
    p = std::to_chars(p, out + FloodCommandRoom, number).ptr;
    *p++ = ';';
    return static_cast<size_t>(p - out);
}
