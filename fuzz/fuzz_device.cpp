// Runs arbitrary bytes through the device header's parser, with the default 32-byte buffer and
// with a 256-byte one, resetting at a 0xFF byte as a datagram transport would; every text
// handed to a callback must be a string inside the parser's buffer, and every channel at most
// 999. The first bytes also drive the number formatter (a double, decimals) and the text
// sender: their output must have the command form and fit 255 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdint.h>
#include <string.h>
#include <string>

#include "../device/orvento.h"
#undef ORVENTO_H
#undef ORV_PARSER_SIZE
namespace big {
#define ORV_PARSER_SIZE 256
#include "../device/orvento.h"
} // namespace big

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct TBounds {
    const char* Begin;
    const char* End;
};

void OnNumber(void*, unsigned channel, double)
{
    Check(channel <= ORV_MAX_CHANNEL);
}

void OnText(void* ctx, unsigned channel, const char* text)
{
    const auto* bounds = static_cast<const TBounds*>(ctx);
    Check(channel <= ORV_MAX_CHANNEL);
    Check(text >= bounds->Begin && text < bounds->End);
    Check(std::memchr(text, '\0', static_cast<size_t>(bounds->End - text)) != nullptr);
    Check(std::strchr(text, ';') == nullptr);
}

void Collect(void* ctx, const char* bytes, unsigned len)
{
    static_cast<std::string*>(ctx)->append(bytes, len);
}

template <typename Parser, typename Init, typename Feed, typename Reset>
void RunParser(const uint8_t* data, size_t size, Init init, Feed feed, Reset reset)
{
    Parser parser;
    TBounds bounds{parser.buffer, parser.buffer + sizeof parser.buffer};
    init(&parser, OnNumber, OnText, &bounds);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF)
            reset(&parser);
        else
            feed(&parser, static_cast<char>(data[i]));
    }
}

void CheckCommand(const std::string& command, char type)
{
    Check(command.size() >= 4 && command.size() <= ORV_MAX_COMMAND);
    Check(command.front() == '#' && command.back() == ';');
    Check(command.find(type) != std::string::npos);
    Check(command.find(';') == command.size() - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunParser<orv_parser>(data, size, orv_parser_init, orv_parser_feed, orv_parser_reset);
    RunParser<big::orv_parser>(data, size, big::orv_parser_init, big::orv_parser_feed,
                               big::orv_parser_reset);
    if (size >= 11) {
        double value;
        std::memcpy(&value, data, sizeof value);
        const unsigned channel = (data[8] | data[9] << 8) % 1100;
        const int decimals = static_cast<int8_t>(data[10]) % 12;
        std::string sent;
        if (orv_send_number(Collect, &sent, channel, value, decimals) == ORV_OK)
            CheckCommand(sent, 'F');
        else
            Check(sent.empty());
        const std::string text(reinterpret_cast<const char*>(data) + 11, size - 11);
        sent.clear();
        if (orv_send_text(Collect, &sent, channel, text.c_str()) == ORV_OK)
            CheckCommand(sent, 'S');
        else
            Check(sent.empty());
    }
    return 0;
}
