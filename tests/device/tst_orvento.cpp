// The device header on the host: number commands against glibc's printf and through
// Orvento's own decoder, texts and console lines with their limits, and the parser against
// Orvento's cutting and decoding rules (tables, a stream cut by Orvento's own cutter and
// decoder for comparison, and the commands of the real sending instruments split at every byte).
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

#include "device/DeviceTestSupport.h"
#include "device/orvento_c99.h"
#include "instruments/SendingHost.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxStringSend.h"
#include "common/uConvert.h"
#include "protocol/uCutters.h"
#include "protocol/uTerminal.h"

#include "orvento.h"

// The same header with a parser as long as Orvento's longest command, and with the comma.
#undef ORVENTO_H
#undef ORV_PARSER_SIZE
namespace big {
#define ORV_PARSER_SIZE 256
#include "../../device/orvento.h"
#undef ORV_PARSER_SIZE
} // namespace big
namespace comma {
#undef ORVENTO_H
#undef ORV__SEPARATOR
#define ORV_DECIMAL_COMMA
#include "../../device/orvento.h"
#undef ORV_DECIMAL_COMMA
} // namespace comma

using DeviceTest::TSink;

namespace {

std::string SendNumber(unsigned channel, double value, int decimals, int* result = nullptr)
{
    TSink sink;
    const int r = orv_send_number(&TSink::Write, &sink, channel, value, decimals);
    if (result)
        *result = r;
    return sink.Bytes;
}

// What the parser reported, one entry per command: "7=12.5" or "9:text".
struct TReport {
    std::vector<std::string> Lines;
    std::vector<double> Values;
    static void Number(void* ctx, unsigned channel, double value)
    {
        auto* r = static_cast<TReport*>(ctx);
        char text[64];
        std::snprintf(text, sizeof text, "%u=%.17g", channel, value);
        r->Lines.push_back(text);
        r->Values.push_back(value);
    }
    static void Text(void* ctx, unsigned channel, const char* text)
    {
        static_cast<TReport*>(ctx)->Lines.push_back(std::to_string(channel) + ":" + text);
    }
};

template <typename Parser, typename Init, typename Feed>
std::vector<std::string> Parse(const std::string& bytes, Init init, Feed feed)
{
    TReport report;
    Parser parser;
    init(&parser, &TReport::Number, &TReport::Text, &report);
    for (char c : bytes)
        feed(&parser, c);
    return report.Lines;
}

std::vector<std::string> ParseSmall(const std::string& bytes)
{
    return Parse<orv_parser>(bytes, orv_parser_init, orv_parser_feed);
}

std::vector<std::string> ParseBig(const std::string& bytes)
{
    return Parse<big::orv_parser>(bytes, big::orv_parser_init, big::orv_parser_feed);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Numbers

TEST(DeviceNumberTest, FixedNotationIsWhatPrintfPrintsForTheSameDouble)
{
    for (double value : DeviceTest::SampleValues(20000, 7)) {
        if (std::fabs(value) >= 1e9)
            continue;
        for (int decimals = 0; decimals <= 9; ++decimals)
            ASSERT_EQ(SendNumber(5, value, decimals), DeviceTest::PrintfFixed(value, decimals))
                << "value " << value << " decimals " << decimals;
    }
}

TEST(DeviceNumberTest, FixedNotationCasesAFirmwareAuthorMeets)
{
    const struct {
        unsigned channel;
        double value;
        int decimals;
        const char* sent;
    } cases[] = {
        {5, 12.3, 1, "#5F12.3;"},       {0, 12.3, 2, "#0F12.30;"},
        {999, -1.5, 1, "#999F-1.5;"},   {7, 2.5, 0, "#7F2;"}, // half to even
        {7, 3.5, 0, "#7F4;"},           {7, -0.0004, 3, "#7F-0.000;"},
        {7, 0.0, 0, "#7F0;"},           {7, 123456789.0, 0, "#7F123456789;"},
        {7, 0.1, 9, "#7F0.100000000;"}, {7, 999999999.9999, 3, "#7F1000000000.000;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        TSink sink;
        EXPECT_EQ(orv_send_number(&TSink::Write, &sink, c.channel, c.value, c.decimals), ORV_OK);
        EXPECT_EQ(sink.Bytes, c.sent);
        EXPECT_EQ(sink.Pieces.size(), 1u); // a number is one piece: one datagram as it stands
    }
}

TEST(DeviceNumberTest, LargeMagnitudesUseTheExponentFormWithinOneUnitOfTheLastDigit)
{
    EXPECT_EQ(SendNumber(5, 1234567890.0, 3), "#5F1.235e+9;");
    EXPECT_EQ(SendNumber(5, -1e9, 0), "#5F-1e+9;");
    EXPECT_EQ(SendNumber(5, 9.9999e12, 2), "#5F1.00e+13;");
    for (double value : DeviceTest::SampleValues(20000, 11)) {
        if (std::fabs(value) < 1e9)
            continue;
        for (int decimals = 0; decimals <= 9; ++decimals) {
            const std::string sent = SendNumber(5, value, decimals);
            const std::string glibc = DeviceTest::PrintfExponent(value, decimals);
            ASSERT_EQ(sent.find('e'), decimals == 0 ? 4u + (value < 0) : 5u + decimals + (value < 0));
            if (sent == glibc)
                continue; // also where the text reads beyond the double range ("2e+308")
            const double mine = std::strtod(sent.c_str() + 3, nullptr);
            const double reference = std::strtod(glibc.c_str() + 3, nullptr);
            const int exponent = std::atoi(glibc.c_str() + glibc.find('e') + 1);
            ASSERT_LE(std::fabs(mine - reference), 1.0001 * std::pow(10.0, exponent - decimals))
                << sent << " against " << glibc;
        }
    }
}

TEST(DeviceNumberTest, RefusesWithoutWritingAnything)
{
    const struct {
        unsigned channel;
        double value;
        int decimals;
        int result;
    } cases[] = {{1000, 1.0, 1, ORV_ERR_CHANNEL},       {5, 1.0, 10, ORV_ERR_DECIMALS},
                 {5, 1.0, -1, ORV_ERR_DECIMALS},        {5, NAN, 1, ORV_ERR_VALUE},
                 {5, INFINITY, 1, ORV_ERR_VALUE},       {5, -INFINITY, 0, ORV_ERR_VALUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        int result = 0;
        EXPECT_EQ(SendNumber(c.channel, c.value, c.decimals, &result), "");
        EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(orv_send_number(nullptr, nullptr, 5, 1.0, 1), ORV_ERR_ARGUMENT);
}

TEST(DeviceNumberTest, OrventosDecoderReadsTheValueBackToThePrecisionAsked)
{
    TTerminal terminal;
    for (double value : DeviceTest::SampleValues(3000, 3)) {
        for (int decimals : {0, 3, 9}) {
            for (bool withComma : {false, true}) {
                TSink sink;
                const int r = withComma ? comma::orv_send_number(&TSink::Write, &sink, 42, value, decimals)
                                        : orv_send_number(&TSink::Write, &sink, 42, value, decimals);
                ASSERT_EQ(r, ORV_OK);
                ASSERT_EQ(sink.Bytes.find(withComma ? '.' : ','), std::string::npos) << sink.Bytes;
                terminal.Kanal[42].Value = NAN;
                terminal.Decode(sink.Bytes);
                const double got = terminal.Kanal[42].Value;
                // Half a unit of the last place in fixed notation; one unit of the last
                // mantissa digit in the exponent form.
                const double unit = std::fabs(value) < 1e9
                                        ? 0.5 * std::pow(10.0, -decimals)
                                        : std::pow(10.0, std::floor(std::log10(std::fabs(value))) - decimals);
                ASSERT_LE(std::fabs(got - value), unit * 1.000001 + 1e-300) << sink.Bytes;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Texts and console lines

TEST(DeviceTextTest, SendsTheTextAsACommandWhoseLastPieceAloneEndsWithTheEndMark)
{
    const struct {
        unsigned channel;
        const char* text;
        const char* sent;
    } cases[] = {{25, "Test", "#25STest;"}, {9, "", "#9S;"}, {5, "a#b", "#5Sa#b;"},
                 {999, "Grüße", "#999SGrüße;"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        TSink sink;
        EXPECT_EQ(orv_send_text(&TSink::Write, &sink, c.channel, c.text), ORV_OK);
        EXPECT_EQ(sink.Bytes, c.sent);
        for (size_t i = 0; i < sink.Pieces.size(); ++i)
            EXPECT_EQ(sink.Pieces[i].find(';') != std::string::npos, i + 1 == sink.Pieces.size());
    }
}

TEST(DeviceTextTest, RefusesWhatWouldEndTheCommandEarlyOrMakeItTooLong)
{
    const std::string fits251(251, 'x'); // "#5S" + 251 + ";" = 255 characters
    const std::string fits250(250, 'x'); // "#999S" + 250 + ";"... one over: 256
    const struct {
        unsigned channel;
        std::string text;
        int result;
    } cases[] = {{5, "a;b", ORV_ERR_TEXT},       {5, "a\nb", ORV_ERR_TEXT},
                 {5, "tab\t", ORV_ERR_TEXT},     {5, "del\x7f", ORV_ERR_TEXT},
                 {5, fits251, ORV_OK},           {5, fits251 + "x", ORV_ERR_LENGTH},
                 {999, fits250, ORV_ERR_LENGTH}, {999, fits250.substr(1), ORV_OK},
                 {1000, "a", ORV_ERR_CHANNEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.text.size()));
        TSink sink;
        EXPECT_EQ(orv_send_text(&TSink::Write, &sink, c.channel, c.text.c_str()), c.result);
        if (c.result == ORV_OK)
            EXPECT_EQ(sink.Bytes.size(), 1 + std::to_string(c.channel).size() + 1 + c.text.size() + 1);
        else
            EXPECT_EQ(sink.Bytes, "");
    }
    EXPECT_EQ(orv_send_text(&TSink::Write, nullptr, 5, nullptr), ORV_ERR_ARGUMENT);
}

TEST(DeviceTextTest, AConsoleLineEndsWithTheConsolesLineBreak)
{
    TSink sink;
    EXPECT_EQ(orv_send_console(&TSink::Write, &sink, "Start"), ORV_OK);
    EXPECT_EQ(sink.Bytes, "#0SStart\\n;");
    std::string seen;
    TTerminal terminal;
    terminal.ConsoleInput = [&seen](std::string_view text) { seen.assign(text); };
    terminal.Decode(sink.Bytes);
    EXPECT_EQ(seen, "SStart\\n");
    TSink refused;
    EXPECT_EQ(orv_send_console(&TSink::Write, &refused, std::string(250, 'x').c_str()), ORV_ERR_LENGTH);
    EXPECT_EQ(orv_send_console(&TSink::Write, &refused, std::string(249, 'x').c_str()), ORV_OK);
    EXPECT_EQ(refused.Bytes.size(), 255u);
}

// ---------------------------------------------------------------------------------------------
// The parser

TEST(DeviceParserTest, CutsAndDecodesAsOrventoDoes)
{
    const struct {
        std::string bytes;
        std::vector<std::string> reported;
    } cases[] = {
        {"#13F1;", {"13=1"}},
        {"#13F0;", {"13=0"}},
        {"xx#5F1;yy#6F2;", {"5=1", "6=2"}},
        {"#5F1#6F2;", {}}, // one command whose payload "1#6F2" is no number
        {"#007F1;", {"7=1"}},
        {"#000SHallo;", {"0:Hallo"}},
        {"#5F12,5;#5F12.5;#5F 12.5 ;", {"5=12.5", "5=12.5", "5=12.5"}},
        {"#5F-1.5e3;#5F+,5;#5F5.;#5F1E-2;", {"5=-1500", "5=0.5", "5=5", "5=0.01"}},
        {"#5F;#5F1.2.3;#5Fabc;#5F1e;#5F.;#5F1 2;#5F-;", {}},
        {"#5S;", {"5:"}},
        {"#5SA\nB;", {"5:A B"}},
        {"#5f1;#1234F5;#F5;#5X1;#A5F1;", {}},
        {"#1F2S;", {}}, // type F, payload "2S"
        {"#12S#3F1;", {"12:#3F1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ParseSmall(c.bytes), c.reported);
        EXPECT_EQ(ParseBig(c.bytes), c.reported);
    }
}

TEST(DeviceParserTest, ACommandLongerThanTheBufferIsDroppedWhereOrventoWouldCutIt)
{
    const std::string text30(30, 'a');  // "#5S" + 30 + ";" = 34 > 32
    const std::string text28(28, 'a');  // "#5S" + 28 + ";" = 32, fits
    const std::string text251(251, 'b'); // 255 characters: Orvento's longest command
    EXPECT_EQ(ParseSmall("#5S" + text30 + ";#6F1;"), std::vector<std::string>{"6=1"});
    EXPECT_EQ(ParseSmall("#5S" + text28 + ";"), std::vector<std::string>{"5:" + text28});
    EXPECT_EQ(ParseBig("#5S" + text251 + ";"), std::vector<std::string>{"5:" + text251});
    // A "#" inside a command is an ordinary character; after 255 characters without ";" the
    // command is gone and the next "#" starts the next one, as in Orvento's own cutter.
    const std::string inside = "#5S" + std::string(100, 'c') + "#6F1;" + "#7F2;";
    EXPECT_EQ(ParseBig(inside), (std::vector<std::string>{"5:" + std::string(100, 'c') + "#6F1", "7=2"}));
    const std::string open = "#5S" + std::string(251, 'd') + "#6F1;"; // position 255 is "#"
    EXPECT_EQ(ParseBig(open), std::vector<std::string>{});
    EXPECT_EQ(ParseSmall(open), std::vector<std::string>{});
    const std::string after = "#5S" + std::string(252, 'd') + "#6F1;"; // "#" after the drop
    EXPECT_EQ(ParseBig(after), std::vector<std::string>{"6=1"});
    EXPECT_EQ(ParseSmall(after), std::vector<std::string>{"6=1"});
    for (const std::string& bytes : {open, after}) {
        std::vector<std::string> cut;
        TStreamCutter cutter;
        for (char c : bytes)
            if (cutter.Feed(c))
                cut.emplace_back(cutter.Command());
        EXPECT_EQ(cut, bytes == open ? std::vector<std::string>{} : std::vector<std::string>{"#6F1;"});
    }
}

TEST(DeviceParserTest, ResetDropsAPartialCommand)
{
    TReport report;
    orv_parser parser;
    orv_parser_init(&parser, &TReport::Number, &TReport::Text, &report);
    for (char c : std::string("#5F1"))
        orv_parser_feed(&parser, c);
    orv_parser_reset(&parser);
    for (char c : std::string("2;#6F3;"))
        orv_parser_feed(&parser, c);
    EXPECT_EQ(report.Lines, std::vector<std::string>{"6=3"});
    orv_parser_init(&parser, nullptr, nullptr, nullptr); // no callbacks: commands are dropped
    for (char c : std::string("#6F3;#7Sx;"))
        orv_parser_feed(&parser, c);
}

// Random streams over the protocol's alphabet, cut and decoded by Orvento's own stream cutter
// and decoder and by the parser with a 256-byte buffer: the same channels get the same values
// and texts.
TEST(DeviceParserTest, AgreesWithOrventosCutterAndDecoderOnRandomStreams)
{
    const std::string alphabet = "#;;##FFSS0123456789,.e-+ \nax";
    std::mt19937 random(5);
    std::string stream;
    for (int i = 0; i < 200000; ++i)
        stream += alphabet[random() % alphabet.size()];

    TTerminal terminal;
    std::vector<std::string> orvento;
    terminal.ConsoleInput = [&orvento](std::string_view text) {
        // Channel 0 reaches the console as type letter and payload; kept for comparison.
        orvento.push_back("0" + std::string(text));
    };
    TStreamCutter cutter;
    for (char c : stream) {
        if (!cutter.Feed(BlankControl(c)))
            continue;
        for (auto& kanal : terminal.Kanal) {
            kanal.Value = NAN;
            kanal.Text = "\x01";
        }
        terminal.Decode(cutter.Command());
        for (size_t ch = 1; ch < terminal.Kanal.size(); ++ch) {
            if (!std::isnan(terminal.Kanal[ch].Value))
                orvento.push_back(std::to_string(ch) + "=" + RealToText(terminal.Kanal[ch].Value));
            if (terminal.Kanal[ch].Text != "\x01")
                orvento.push_back(std::to_string(ch) + ":" + terminal.Kanal[ch].Text);
        }
    }

    std::vector<std::string> parsed;
    struct TCollect {
        std::vector<std::string>* Out;
        static void Number(void* ctx, unsigned channel, double value)
        {
            auto* out = static_cast<TCollect*>(ctx)->Out;
            out->push_back(channel == 0 ? "0F" : std::to_string(channel) + "=" + RealToText(value));
        }
        static void Text(void* ctx, unsigned channel, const char* text)
        {
            auto* out = static_cast<TCollect*>(ctx)->Out;
            out->push_back(channel == 0 ? std::string("0S") + text : std::to_string(channel) + ":" + text);
        }
    } collect{&parsed};
    big::orv_parser parser;
    big::orv_parser_init(&parser, &TCollect::Number, &TCollect::Text, &collect);
    for (char c : stream)
        big::orv_parser_feed(&parser, c);

    // The console gets every channel-0 command, the parser only those with a valid number:
    // compare channel 0 by its texts and by the numbers both accept.
    std::vector<std::string> orventoComparable;
    for (const std::string& line : orvento) {
        if (line.rfind("0F", 0) == 0) {
            double ignored;
            if (TextToReal(line.substr(2), ignored))
                orventoComparable.push_back("0F");
        } else {
            orventoComparable.push_back(line);
        }
    }
    ASSERT_GT(parsed.size(), 100u);
    EXPECT_EQ(parsed, orventoComparable);
}

// Every command the real push button and string send produce, as the serial line carries
// them (in whatever reads they arrive: the parser takes one byte at a time), comes back whole.
TEST_F(SendingTest, EveryCommandOfTheSendingInstrumentsComesBackWholeFromTheParser)
{
    auto* button = TIxButton::CreateOnSheet();
    button->SetSource("#13");
    button->SetDoubleNotify(true);
    auto* plain = TIxButton::CreateOnSheet();
    plain->SetSource("#007");
    std::vector<TIxStringSend*> sends;
    for (const char* source : {"#9", "#999", "#0"}) {
        sends.push_back(TIxStringSend::CreateOnSheet());
        sends.back()->SetSource(source);
    }
    Connect();
    QTest::mousePress(button->PushButton, Qt::LeftButton);
    QTest::mouseRelease(button->PushButton, Qt::LeftButton);
    QTest::mouseClick(plain->PushButton, Qt::LeftButton);
    std::vector<std::string> expected = {"13=1", "13=0", "7=1"};
    size_t sent = expected.size();
    const std::string longText(250, 'y');
    for (TIxStringSend* send : sends) {
        for (const std::string& text : {std::string("Hallo"), std::string("a#b"),
                                       std::string(" Grüße "), longText}) {
            send->TextEdit->setText(QString::fromStdString(text));
            send->SendClick();
            const unsigned channel = send == sends[0] ? 9 : send == sends[1] ? 999 : 0;
            ++sent;
            if (channel == 999 && text.size() == 250)
                continue; // "#999S" + 250 + ";" is longer than any command: not expected back
            expected.push_back(std::to_string(channel) + ":" + text);
        }
    }
    // Every command went out as one datagram and on the serial line; the line's bytes are
    // read up to the length of all datagrams together.
    size_t length = 0;
    for (const std::string& datagram : Datagrams(sent, 20000))
        length += datagram.size();
    const std::string wire = Pty.Read(length, 20000);
    ASSERT_EQ(wire.size(), length);
    ASSERT_FALSE(wire.empty());
    big::orv_parser parser;
    TReport report;
    big::orv_parser_init(&parser, &TReport::Number, &TReport::Text, &report);
    for (char c : wire)
        big::orv_parser_feed(&parser, c);
    EXPECT_EQ(report.Lines, expected);
}

// The same header compiled as C99 in two files of one program.
TEST(DeviceC99Test, TheC99BuildSendsAndParsesAsTheCppBuild)
{
    c99_text sent{};
    EXPECT_EQ(c99_send_number(&sent, 5, 12.25, 1), ORV_OK);
    EXPECT_STREQ(sent.bytes, SendNumber(5, 12.25, 1).c_str());
    c99_text parsed{};
    c99_parse(&parsed, "#13F1;");
    EXPECT_EQ(parsed.channel, 13u);
    EXPECT_EQ(parsed.value, 1.0);
    c99_parse(&parsed, "#9SHallo;");
    EXPECT_EQ(parsed.channel, 9u);
    EXPECT_STREQ(parsed.bytes, "Hallo");
}

// Random bytes, with resets between, never make the parser hand out a text outside its
// buffer (and, in the ASan build, never write past it).
TEST(DeviceParserTest, RandomBytesKeepEveryTextInsideTheBuffer)
{
    struct TBounds {
        const char* Begin;
        const char* End;
        int Texts = 0;
        static void Text(void* ctx, unsigned channel, const char* text)
        {
            auto* b = static_cast<TBounds*>(ctx);
            ++b->Texts;
            EXPECT_LE(channel, 999u);
            EXPECT_TRUE(text >= b->Begin && text + std::strlen(text) < b->End);
        }
    };
    std::mt19937 random(9);
    orv_parser small;
    big::orv_parser large;
    TBounds smallBounds{small.buffer, small.buffer + sizeof small.buffer};
    TBounds largeBounds{large.buffer, large.buffer + sizeof large.buffer};
    orv_parser_init(&small, nullptr, &TBounds::Text, &smallBounds);
    big::orv_parser_init(&large, nullptr, &TBounds::Text, &largeBounds);
    for (int i = 0; i < 2000000; ++i) {
        const unsigned r = random();
        // Mostly protocol characters, so that commands of every length occur.
        const char c = (r & 3) ? "#;S5"[(r >> 2) & 3] : static_cast<char>(r >> 8);
        orv_parser_feed(&small, c);
        big::orv_parser_feed(&large, c);
        if (r % 5000 == 0) {
            orv_parser_reset(&small);
            big::orv_parser_reset(&large);
        }
    }
    EXPECT_GT(smallBounds.Texts, 1000);
    EXPECT_GT(largeBounds.Texts, 1000);
}
