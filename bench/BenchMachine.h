#pragma once
// What a benchmark reports about the machine it ran on: the load and the Qt platform.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// The machine's load averages over 1, 5 and 15 minutes, as uptime shows them.
inline std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    file >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

// The 1-minute load average alone, for a benchmark counter.
inline double LoadAverageNow()
{
    std::ifstream file("/proc/loadavg");
    double one = -1;
    file >> one;
    return one;
}

// The Qt platform the programs run on: QT_QPA_PLATFORM, offscreen when unset.
inline const char* Platform()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && *platform ? platform : "offscreen";
}
