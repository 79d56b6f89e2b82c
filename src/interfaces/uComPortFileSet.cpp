// The serial interface's section of project files, entries in the order they are written.
// The parity is written as a text of its one letter and read back as the first character of
// the text; an empty text keeps the parity.
#include "interfaces/uComPort.h"
#include "projects/uFileLoader.h"

void TComPort::BuildFileSet()
{
    using T = TComPort;
    ClassFileSet = &DeclareSection("IXCOMPORT", [] { return new TComPort; })
                        .String<T>("port", &T::GetPortName, &T::SetPortName)
                        .Integer<T>("baudrate", &T::GetBaud, &T::SetBaud)
                        .Integer<T>("databit", &T::GetDataBits, &T::SetDataBits)
                        .String<T>("parity", &T::GetParity, &T::SetParity)
                        .Integer<T>("stopbit", &T::GetStopBits, &T::SetStopBits);
}
