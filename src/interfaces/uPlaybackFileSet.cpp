// The playback interface's section of project files. The speed is a text ("max" or the number
// with the program's decimal separator); the columns' channels appear only when one is set.
#include "interfaces/uPlayback.h"
#include "projects/uFileLoader.h"

void TPlayback::BuildFileSet(TFLSet& section)
{
    using T = TPlayback;
    section.String<T>("file", &T::GetFileName, &T::SetFileName)
        .Integer<T>("channel", &T::GetChannel, &T::SetChannel)
        .String<T>("speed", &T::GetSpeedText, &T::SetSpeedText)
        .Bool<T>("repeat", &T::GetRepeat, &T::SetRepeat)
        .OptionalString<T>("columns", &T::GetColumns, &T::SetColumns, "");
}
