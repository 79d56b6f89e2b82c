#pragma once
// Helpers for the tests of the device header: a write function that collects the pieces of
// each command, and glibc's rendering of a number for comparison.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace DeviceTest {

// What the send functions handed to their write function.
struct TSink {
    std::string Bytes;
    std::vector<std::string> Pieces;
    static void Write(void* ctx, const char* bytes, unsigned len)
    {
        auto* sink = static_cast<TSink*>(ctx);
        sink->Bytes.append(bytes, len);
        sink->Pieces.emplace_back(bytes, len);
    }
};

// glibc's "%.*f" of value, as the number command of channel 5 carries it.
inline std::string PrintfFixed(double value, int decimals)
{
    char text[400];
    std::snprintf(text, sizeof text, "#5F%.*f;", decimals, value);
    return text;
}

// glibc's "%.*e" of value in the header's exponent form ("e+9" for glibc's "e+09").
inline std::string PrintfExponent(double value, int decimals)
{
    char text[100];
    std::snprintf(text, sizeof text, "%.*e", decimals, value);
    std::string s(text);
    const size_t e = s.find('e');
    const int exponent = std::atoi(s.c_str() + e + 1);
    return "#5F" + s.substr(0, e) + (exponent < 0 ? "e-" : "e+") + std::to_string(std::abs(exponent)) + ";";
}

// A deterministic spread of doubles: small fractions, exact halves, random bit patterns
// and powers of two far below 1.
inline std::vector<double> SampleValues(size_t count, unsigned seed)
{
    std::vector<double> values = {0.0,     -0.0,      0.5,    1.5,    2.5,        -2.5,
                                  0.125,   0.0625,    1e-10,  5e-10,  -0.0004,    0.0005,
                                  0.0015,  999999999, 1e9,    1e9 - 0.5, 123456789.987654321,
                                  1.005,   2.675,     0.045,  -1.5e-7, 4.35,       8.5e-5};
    srand(seed);
    while (values.size() < count) {
        double v = 0;
        switch (rand() % 4) {
        case 0:
            v = (rand() - RAND_MAX / 2) / double(1 + rand() % 100000);
            break;
        case 1:
            v = (rand() % 200000 - 100000) / 1000.0 + 0.0005;
            break;
        case 2: {
            const unsigned long long bits = (static_cast<unsigned long long>(rand()) << 34) ^
                                            (static_cast<unsigned long long>(rand()) << 10) ^ rand();
            std::memcpy(&v, &bits, sizeof v);
            break;
        }
        default:
            v = std::ldexp(double(rand()), rand() % 60 - 70);
        }
        if (std::isfinite(v))
            values.push_back(v);
    }
    return values;
}

} // namespace DeviceTest
