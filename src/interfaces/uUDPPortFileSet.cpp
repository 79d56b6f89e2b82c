// The sections of the two UDP interfaces in project files. Both ports are kept as texts, in
// quotes, exactly as the user typed them.
#include "interfaces/uUDPPort.h"
#include "projects/uFileLoader.h"

void TUDPRecv::BuildFileSet()
{
    using T = TUDPRecv;
    ClassFileSet = &DeclareSection("IXUDPRECV", [] { return new TUDPRecv; })
                        .String<T>("ip", &T::GetIP, &T::SetIP)
                        .String<T>("port", &T::GetUdpPort, &T::SetUdpPort);
}

void TUDPSend::BuildFileSet()
{
    using T = TUDPSend;
    ClassFileSet = &DeclareSection("IXUDPSEND", [] { return new TUDPSend; })
                        .String<T>("ip", &T::GetIP, &T::SetIP)
                        .String<T>("port", &T::GetUdpPort, &T::SetUdpPort);
}
