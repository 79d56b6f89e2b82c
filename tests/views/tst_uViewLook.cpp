// What the console and the terminal share: the status frame colour rule, checked on both views.
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

#include "ViewTestSupport.h"

#include "interfaces/uConnection.h"
#include "views/uConsoleSheet.h"
#include "views/uTermSheet.h"
#include "views/uViewLook.h"

namespace {

// The view's page frame is painted green while on and connected, yellow while on, grey while off.
template <class View, class Sheet>
void ExpectStatusColoursOf(const char* name)
{
    SCOPED_TRACE(name);
    TConnection connection;
    TConnection* const saved = Connection;
    Connection = &connection;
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
        connection.Connected = c.Connected;
        painted = 1;
        view.UpdateStatusFrame();
        EXPECT_EQ(painted, c.Color);
    }
    Connection = saved;
}

TEST(ViewStatusFrameTest, FrameColourFollowsActiveAndConnected)
{
    ExpectStatusColoursOf<TCons, TConsoleSheet>("console");
    ExpectStatusColoursOf<TTerm, TTerminalSheet>("terminal");
}

// Where "Lucida Console" is missing, the views take a known monospaced family that is installed
// (the set-up script installs both) rather than whatever the system calls fixed, and the face
// drawn is that family, every character equally wide.
TEST(ViewFontTest, TakesAnInstalledMonospacedFamilyDrawnEquallyWide)
{
    const QFont font = FixedViewFont();
    EXPECT_EQ(font.pixelSize(), 17);
    EXPECT_TRUE(HasEqualAdvances(font));
    EXPECT_EQ(QFontInfo(font).family(), font.family());
    QStringList known = {QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono"),
                         QStringLiteral("Liberation Mono")};
    const bool anyInstalled = std::any_of(known.begin(), known.end(), [](const QString& f) {
        return QFontDatabase::hasFamily(f);
    });
    if (!anyInstalled)
        GTEST_SKIP() << "no known monospaced family installed";
    EXPECT_TRUE(known.contains(font.family())) << font.family().toStdString();
}

} // namespace
