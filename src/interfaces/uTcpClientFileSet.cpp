// The TCP client interface's section of project files. The port is kept as a text, in quotes,
// exactly as the user typed it, as the UDP interfaces keep theirs; "reconnect true" appears
// only when the flag is set.
#include "interfaces/uTcpClient.h"
#include "projects/uFileLoader.h"

void TTcpClient::BuildFileSet(TFLSet& section)
{
    using T = TTcpClient;
    section.String<T>("ip", &T::GetIP, &T::SetIP)
        .String<T>("port", &T::GetTcpPort, &T::SetTcpPort)
        .OptionalBool<T>("reconnect", &T::GetReconnect, &T::SetReconnect, false);
}
