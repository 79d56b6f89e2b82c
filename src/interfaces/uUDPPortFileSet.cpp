// The sections of the two UDP interfaces in project files. Both ports are kept as texts, in
// quotes, exactly as the user typed them.
#include "interfaces/uUDPPort.h"
#include "projects/uFileLoader.h"

void TUDPRecv::BuildFileSet(TFLSet& section)
{
    using T = TUDPRecv;
    section.String<T>("ip", &T::GetIP, &T::SetIP)
        .String<T>("port", &T::GetUdpPort, &T::SetUdpPort);
}

void TUDPSend::BuildFileSet(TFLSet& section)
{
    using T = TUDPSend;
    section.String<T>("ip", &T::GetIP, &T::SetIP)
        .String<T>("port", &T::GetUdpPort, &T::SetUdpPort);
}
