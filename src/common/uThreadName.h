#pragma once
// Names the calling thread as tools such as top -H, ps -L and gdb show it (at most 15
// characters; a longer name is cut).
#include <pthread.h>
#include <string>

inline void NameThisThread(const std::string& name)
{
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}
