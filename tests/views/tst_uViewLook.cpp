// What the console and the terminal share: the status frame colour rule, checked on both views.
#include <gtest/gtest.h>

#include "protocol/uTerminal.h"
#include "views/uConsoleSheet.h"
#include "views/uTermSheet.h"
#include "views/uViewLook.h"

namespace {

// The view's page frame is painted green while on and connected, yellow while on, grey while off.
template <class View, class Sheet>
void ExpectStatusColoursOf(const char* name)
{
    SCOPED_TRACE(name);
    TTerminal table;
    TTerminal* const saved = Terminal;
    Terminal = &table;
    Sheet sheet;
    View view(&sheet);
    uint32_t painted = 0;
    view.ShowStatusColor = [&painted](uint32_t color) { painted = color; };
    struct Case {
        bool Active, Connected;
        uint32_t Color;
    };
    for (const Case& c : {Case{true, true, 0x0000FF00}, Case{true, false, 0x0000FFFF},
                          Case{false, true, 0x00828282}, Case{false, false, 0x00828282}}) {
        SCOPED_TRACE(testing::Message() << "active " << c.Active << " connected " << c.Connected);
        view.Active = c.Active;
        table.Connected = c.Connected;
        painted = 1;
        view.UpdateStatusFrame();
        EXPECT_EQ(painted, c.Color);
    }
    Terminal = saved;
}

TEST(ViewStatusFrameTest, FrameColourFollowsActiveAndConnected)
{
    ExpectStatusColoursOf<TCons, TConsoleSheet>("console");
    ExpectStatusColoursOf<TTerm, TTerminalSheet>("terminal");
}

} // namespace
