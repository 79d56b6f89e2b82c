// Project files the program wrote before it knew the MQTT interface (the example projects and
// the files kept from earlier versions) load without a message and save back byte for byte,
// so a section added to the file set changes nothing in files that do not use it.
#include <QString>
#include <gtest/gtest.h>

#include "ProjectFixture.h"

namespace {
using EarlierProjectTest = ProjectFixture;

// Saving drops a text's trailing blanks and control characters and writes every object it
// knows in its own order: a file written by the program comes back as it was.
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
        const QByteArray original = Bytes(path);
        ASSERT_FALSE(original.isEmpty());
        EXPECT_FALSE(original.contains("IXMQTT"));
        FileHandling->OpenFile(path);
        ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
        FileName = PathOf(QStringLiteral("again.orvp")).toStdString();
        bool ok = false;
        TFileLoad::SaveFile(ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Bytes(PathOf(QStringLiteral("again.orvp"))), original);
    }
}
} // namespace
