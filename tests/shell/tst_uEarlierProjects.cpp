// Project files the program wrote before it knew the MQTT interface (from the example projects
// and the files kept from earlier versions) load without a message and save back byte for
// byte, so a section added to the file set changes nothing in files that do not use it.
#include <QString>
#include <gtest/gtest.h>

#include "ProjectFixture.h"

namespace {
using EarlierProjectTest = ProjectFixture;

// The example projects are partly written by hand (line ends, entry order), so what the
// program writes from them is the file it wrote before: saved, loaded and saved again, it comes
// back byte for byte.
TEST_F(EarlierProjectTest, ProjectsWrittenBeforeLoadAndSaveBackByteForByte)
{
    const char* const files[] = {
        "/examples/demo.orvp",
        "/examples/arduino/orvento_basic.orvp",
        "/tests/shell/fixtures/written-before-tcp.orvp",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const QString path = QStringLiteral(ORVENTO_SOURCE_DIR) + QString::fromUtf8(file);
        ASSERT_FALSE(Bytes(path).isEmpty());
        FileHandling->OpenFile(path);
        ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
        const QString written = PathOf(QStringLiteral("written.orvp"));
        FileName = written.toStdString();
        bool ok = false;
        TFileLoad::SaveFile(ok);
        ASSERT_TRUE(ok);
        const QByteArray before = Bytes(written);
        EXPECT_FALSE(before.contains("IXMQTT"));

        FileHandling->OpenFile(written);
        ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
        FileName = PathOf(QStringLiteral("again.orvp")).toStdString();
        TFileLoad::SaveFile(ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Bytes(PathOf(QStringLiteral("again.orvp"))), before);
    }
}
} // namespace
