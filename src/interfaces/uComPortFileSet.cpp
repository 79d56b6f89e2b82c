// The serial interface's section of project files, entries in the order they are written.
// The parity is written as a text of its one letter and read back as the first character of
// the text; an empty text keeps the parity. "reconnect true" appears only when the flag is
// set, so the files of projects that do not use it stay as they were.
#include "interfaces/uComPort.h"
#include "projects/uFileLoader.h"

void TComPort::BuildFileSet(TFLSet& section)
{
    using T = TComPort;
    section.String<T>("port", &T::GetPortName, &T::SetPortName)
        .Integer<T>("baudrate", &T::GetBaud, &T::SetBaud)
        .Integer<T>("databit", &T::GetDataBits, &T::SetDataBits)
        .String<T>("parity", &T::GetParity, &T::SetParity)
        .Integer<T>("stopbit", &T::GetStopBits, &T::SetStopBits)
        .OptionalBool<T>("reconnect", &T::GetReconnect, &T::SetReconnect, false);
}
