// The device header on an 8-bit microcontroller: built for an ATmega328P with avr-gcc
// (-Os -Wall -Wextra -Werror) in three programs (sending numbers and texts, the parser, both),
// with flash and RAM per part reported from avr-size against a baseline program: the UART alone
// for sending and for both, and for the parser the UART with the firmware's own callbacks, so
// that each figure is the header's share. And the Arduino example sketch, built against Debian's Arduino core. Both skip with
// a message where the compilers are not installed (the test command's set-up installs them).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/RunProcess.h"

namespace {

const QString Source = QStringLiteral(ORVENTO_SOURCE_DIR);
const QString ArduinoCore = QStringLiteral("/usr/share/arduino/hardware/arduino/avr");

struct TSize {
    long Text = -1, Data = -1, Bss = -1;
    long Flash() const { return Text + Data; }
    long Ram() const { return Data + Bss; }
};

// Builds one program of tests/device/avr; the sizes from avr-size (Berkeley format).
TSize Build(const QString& gcc, const QString& size, const QString& name, const QString& outDir)
{
    const QString elf = outDir + "/" + name + ".elf";
    const RunResult built = RunProcess(gcc, {"-mmcu=atmega328p", "-Os", "-std=c99", "-Wall", "-Wextra",
                                             "-Werror", "-I" + Source + "/device",
                                             Source + "/tests/device/avr/" + name + ".c", "-o", elf});
    EXPECT_EQ(built.exitCode, 0) << name.toStdString() << ":\n" << built.err.toStdString();
    TSize s;
    const RunResult measured = RunProcess(size, {elf});
    const QStringList lines = QString::fromUtf8(measured.out).split('\n', Qt::SkipEmptyParts);
    if (lines.size() >= 2) {
        const QStringList f = lines[1].simplified().split(' ');
        s.Text = f.value(0).toLong();
        s.Data = f.value(1).toLong();
        s.Bss = f.value(2).toLong();
    }
    EXPECT_GT(s.Text, 0) << measured.out.toStdString();
    return s;
}

} // namespace

TEST(DeviceAvrTest, TheHeaderBuildsForAnAtmega328pAndReportsItsSizePerPart)
{
    const QString gcc = QStandardPaths::findExecutable("avr-gcc");
    const QString size = QStandardPaths::findExecutable("avr-size");
    if (gcc.isEmpty() || size.isEmpty())
        GTEST_SKIP() << "avr-gcc/avr-size not installed (packages gcc-avr, avr-libc): not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TSize uart = Build(gcc, size, "base", dir.path());
    const TSize firmware = Build(gcc, size, "parse_app", dir.path());
    const struct {
        const char* name;
        const char* what;
        const TSize& base;
        const char* baseName;
    } parts[] = {{"send", "sending numbers and texts", uart, "the UART"},
                 {"parse", "the parser (32-byte buffer)", firmware, "the UART and the callbacks"},
                 {"both", "both", uart, "the UART"}};
    for (const auto& part : parts) {
        const TSize s = Build(gcc, size, part.name, dir.path());
        if (HasFailure())
            return;
        const long flash = s.Flash() - part.base.Flash();
        const long ram = s.Ram() - part.base.Ram();
        std::printf("ATmega328P, %s: flash %ld bytes, RAM %ld bytes (program %ld/%ld, baseline of %s "
                    "%ld/%ld)\n",
                    part.what, flash, ram, s.Flash(), s.Ram(), part.baseName, part.base.Flash(),
                    part.base.Ram());
        RecordProperty(std::string(part.name) + "_flash", std::to_string(flash));
        RecordProperty(std::string(part.name) + "_ram", std::to_string(ram));
        EXPECT_LT(ram, 64) << part.what; // the parser's 32-byte buffer and its callbacks
    }
}

TEST(DeviceAvrTest, TheArduinoSketchBuildsAgainstTheArduinoCore)
{
    const QString gcc = QStandardPaths::findExecutable("avr-gcc");
    const QString gxx = QStandardPaths::findExecutable("avr-g++");
    if (gcc.isEmpty() || gxx.isEmpty() || !QFileInfo::exists(ArduinoCore + "/cores/arduino/Arduino.h"))
        GTEST_SKIP() << "gcc-avr, avr-libc or arduino-core-avr not installed: sketch not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString core = ArduinoCore + "/cores/arduino";
    const QStringList common = {"-mmcu=atmega328p", "-Os", "-DF_CPU=16000000L", "-DARDUINO=10807",
                                "-DARDUINO_AVR_UNO", "-DARDUINO_ARCH_AVR", "-ffunction-sections",
                                "-fdata-sections", "-I" + core, "-I" + ArduinoCore + "/variants/standard",
                                "-I" + Source + "/device"};
    QStringList objects;
    const QDir coreDir(core);
    for (const QFileInfo& file : coreDir.entryInfoList({"*.c", "*.cpp", "*.S"}, QDir::Files)) {
        const bool cpp = file.suffix() == "cpp";
        const QString object = dir.path() + "/" + file.fileName() + ".o";
        QStringList args = common;
        // Debian's float.h leaves DECIMAL_DIG undefined for C++11, which WString.cpp needs.
        args << (cpp ? QStringList{"-std=gnu++11", "-fno-exceptions", "-fno-threadsafe-statics",
                                   "-DDECIMAL_DIG=__DECIMAL_DIG__"}
                     : QStringList{file.suffix() == "S" ? "-x" : "-std=gnu11",
                                   file.suffix() == "S" ? "assembler-with-cpp" : "-w"});
        args << "-c" << file.filePath() << "-o" << object;
        const RunResult r = RunProcess(cpp ? gxx : gcc, args);
        ASSERT_EQ(r.exitCode, 0) << file.fileName().toStdString() << ":\n" << r.err.toStdString();
        objects << object;
    }
    // The sketch as the Arduino tools present it: Arduino.h first, the .ino as C++.
    const QString sketch = dir.path() + "/orvento_basic.cpp";
    QFile out(sketch);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QFile ino(Source + "/examples/arduino/orvento_basic/orvento_basic.ino");
    ASSERT_TRUE(ino.open(QIODevice::ReadOnly));
    out.write("#include <Arduino.h>\n#line 1 \"orvento_basic.ino\"\n");
    out.write(ino.readAll());
    out.close();
    const QString sketchObject = dir.path() + "/sketch.o";
    QStringList args = common;
    args << "-std=gnu++11" << "-fno-exceptions" << "-fno-threadsafe-statics" << "-Wall" << "-Wextra"
         << "-Werror" << "-c" << sketch << "-o" << sketchObject;
    RunResult r = RunProcess(gxx, args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList link = {"-mmcu=atmega328p", "-Os", "-Wl,--gc-sections", sketchObject};
    link << objects << "-o" << dir.path() + "/orvento_basic.elf";
    r = RunProcess(gcc, link);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const RunResult size = RunProcess(QStandardPaths::findExecutable("avr-size"),
                                      {dir.path() + "/orvento_basic.elf"});
    std::printf("orvento_basic.ino for an Arduino Uno:\n%s", size.out.constData());
    EXPECT_TRUE(size.out.contains("orvento_basic.elf"));
}
