// tests/engine/ToolsReportTest.cpp: the file and tools reports, their exact layout, and their sizes and
// checksums against stat, Python's zlib and sha1sum over Debian's tools.
#include "app/engine/ToolsReport.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include "rtl/Files.h"

#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::RunProgram;

// Fills the array with the alphabet over and over, so the contents depend on the size alone and
// fixed checksums can be expected. For 1536 bytes that is 59 whole alphabets (1534 bytes) and then
// "ab".
QByteArray Bytes(int Size) {
    QByteArray B(Size, '\0');
    for (int i = 0; i < Size; ++i) B[i] = char('a' + i % 26);
    return B;
}

// A PE32 executable header with an empty section table: enough for the binary-type line.
QByteArray TinyPe() {
    // The file is 512 zero bytes, and the lines below set only the header fields that matter. This
    // size is the one the report is expected to show for tool.exe.
    QByteArray B(0x200, '\0');
    B[0] = 'M';
    B[1] = 'Z';
    // Offset 60 of the DOS header holds the little-endian offset of the PE signature. Only its low
    // byte is needed for 0x80, the rest being zero.
    B[60] = char(0x80);
    // The explicit length keeps the two zero bytes of the signature. Without it the literal would
    // end at the first zero, two bytes would replace four, and everything after them would move
    // down by two.
    B.replace(0x80, 4, QByteArray("PE\0\0", 4));
    // The machine field follows the signature, low byte first: 4C 01 is 0x014C, Intel 386.
    B[0x84] = char(0x4C);
    B[0x85] = char(0x01);
    B[0x96] = 0x02; // executable
    // The optional header begins at 0x98, 20 bytes after the file header's start at 0x84. Its
    // magic 0x010B marks PE32; a 64-bit image would have 0x020B.
    B[0x98] = 0x0B;
    B[0x99] = 0x01;
    return B;
}

// The argument 18 is the width to which labels are right-aligned, colon included: eight blanks and
// "File name:" make 18 characters, as do seven blanks and "File CRC32:".
TEST(FileInfoText, ExactLayout) {
    testing_support::TempDir Dir;
    // Checksums from Python's zlib and sha1sum for these very bytes.
    const QString Text = Dir.Write("notes.txt", Bytes(1536));
    // The size appears twice, in bytes with a blank between thousands and scaled: 1536 / 1024 =
    // 1.50 KB. Lines are joined by CR LF with none after the last, so the caller adds its own
    // break.
    EXPECT_EQ(engine::GetFileInfoText(Text, 18),
              "        File name: " + Text + "\r\n"
              "        File size: 1 536 bytes (1.50 KB)\r\n"
              "       File CRC32: $81EE2D86\r\n"
              "       File SHA-1: 3dd37992924d8090ce94b1d48d837da064d6b768");

    const QString Exe = Dir.Write("tool.exe", TinyPe());
    const QString Report = engine::GetFileInfoText(Exe, 18);
    // endsWith also pins the order: the binary type comes last, after the checksums.
    EXPECT_TRUE(Report.endsWith(
        "\r\n      Binary type: 32-bit Executable / Win PE32 / Intel 386 or later processors and compatible processors"))
        << Report.toStdString();
    // Below 1024 bytes the size in brackets stays in bytes, so the same number is printed twice.
    EXPECT_TRUE(Report.contains("\r\n        File size: 512 bytes (512 bytes)\r\n")) << Report.toStdString();

    // A missing file gives an empty text, not a report with empty fields.
    EXPECT_EQ(engine::GetFileInfoText(Dir.QFile("missing"), 18), "");

    // A file that is there but cannot be opened (a socket) gets its name and size, and no checksums.
    const QString Socket = Dir.QFile("tool.sock");
    // The socket's file stays in the folder after the Python process ends. Its size can still be
    // read, but opening it as a file fails, which is the case wanted here, and it does not depend
    // on the user's permissions.
    const auto Made = RunProgram("/usr/bin/python3",
                                 {"-c", "import socket, sys\nsocket.socket(socket.AF_UNIX).bind(sys.argv[1])", Socket});
    ASSERT_TRUE(Made.Ok()) << Made.Describe();
    const QString Unopened = engine::GetFileInfoText(Socket, 18);
    EXPECT_TRUE(Unopened.startsWith("        File name: " + Socket + "\r\n        File size: 0 bytes"))
        << Unopened.toStdString();
    EXPECT_FALSE(Unopened.contains("CRC32")) << Unopened.toStdString();
}

// A tools folder as the Windows builds ship it: the encoder's libraries follow the four tools, by kind
// and then by name, and other files of the folder are left out.
TEST(ToolsInfoText, ListsTheEncodersLibrariesFromItsFolder) {
    testing_support::TempDir Dir;
    // The tool paths are global state. They are put back right after the report is made, before
    // any ASSERT can leave the test early and hand these temporary paths to later tests.
    const engine::TAppParams Saved = engine::AppParams;
    engine::AppParams.ffmpeg = Dir.Write("ffmpeg.exe", "1");
    engine::AppParams.ffplay = Dir.Write("ffplay.exe", "2");
    engine::AppParams.ffprobe = Dir.Write("ffprobe.exe", "3");
    engine::AppParams.MediaInfoDll = Dir.Write("MediaInfo.dll", "4");
    // The names are written out of order so that the report has to sort them. zlib1.dll has the
    // right extension but is no encoder library, and avformat-59.txt has a library's name but the
    // wrong extension; neither may be listed.
    for (const char* Name : {"swscale-6.dll", "postproc-56.dll", "avutil-57.dll", "swresample-4.dll",
                             "avcodec-59.dll", "zlib1.dll", "avformat-59.txt"})
        Dir.Write(QString::fromLatin1(Name), "x");
    const QString Report = engine::GetToolsInfoText(18);
    engine::AppParams = Saved;

    // A line of 83 dashes closes each entry, so counting it counts entries: four tools before the
    // libraries' heading and five libraries after it.
    const QString Sep = "\r\n" + QString(83, u'-');
    EXPECT_TRUE(Report.startsWith("FFmpeg\r\n        File name: " + Dir.QFile("ffmpeg.exe") + "\r\n"))
        << Report.toStdString();
    const QStringList Parts = Report.split("\r\nFFMPEG LIBRARIES\r\n");
    ASSERT_EQ(Parts.size(), 2) << Report.toStdString();
    EXPECT_EQ(Parts[0].count(Sep), 4);
    QStringList Listed;
    // The capture ends at the first white space, so this works only while the temporary folder's
    // path has none.
    const QRegularExpression Name("File name: (\\S+)");
    for (auto It = Name.globalMatch(Parts[1]); It.hasNext();) Listed << It.next().captured(1);
    // postproc comes after both sw libraries although it sorts before them by letter: the order is
    // av, sw, postproc, and alphabetical only inside a kind.
    EXPECT_EQ(Listed, QStringList({Dir.QFile("avcodec-59.dll"), Dir.QFile("avutil-57.dll"), Dir.QFile("swresample-4.dll"),
                                   Dir.QFile("swscale-6.dll"), Dir.QFile("postproc-56.dll")}));
    EXPECT_EQ(Parts[1].count(Sep), 5);
}

// The encoder's folder and its libraries are listed by their names' bytes: a folder and a library whose
// names are not UTF-8 (Latin-1 here) are reported under the names that open them.
TEST(ToolsInfoText, ListsLibrariesByTheBytesOfTheirNames) {
    testing_support::TempDir Dir;
    // The byte E9 opens a three-byte sequence in UTF-8 and nothing follows it here, so the
    // folder's name is not valid UTF-8. The folder is made with the system call from raw bytes,
    // with no conversion of the name on the way.
    const QByteArray Folder = QFile::encodeName(Dir.QPath()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(Folder.constData(), 0755), 0);
    const QString Odd = rtl::FromNative(Folder);
    const engine::TAppParams Saved = engine::AppParams;
    engine::AppParams.ffmpeg = Odd + "/ffmpeg.exe";
    testing_support::WriteFileBytes(engine::AppParams.ffmpeg, "1");
    engine::AppParams.ffplay = Dir.Write("ffplay.exe", "2");
    engine::AppParams.ffprobe = Dir.Write("ffprobe.exe", "3");
    engine::AppParams.MediaInfoDll = Dir.Write("MediaInfo.dll", "4");
    // 0xDCE9 is 0xDC00 plus the byte E9, a lone surrogate that valid UTF-8 never decodes to. It
    // stands for the raw byte in a QString, so the file can be written and later found under the
    // same name.
    const QString Libraries[] = {Odd + "/avcodec-59.dll", Odd + "/avutil-" + QChar(0xDCE9) + ".dll"};
    for (const QString& L : Libraries) testing_support::WriteFileBytes(L, "x");
    const QString Report = engine::GetToolsInfoText(18);
    engine::AppParams = Saved;

    const QString Sep = "\r\n" + QString(83, u'-');
    const QStringList Parts = Report.split("\r\nFFMPEG LIBRARIES\r\n");
    ASSERT_EQ(Parts.size(), 2) << Report.toStdString();
    // Comparing the whole section shows that ffmpeg.exe, which lies in the same folder, is not
    // listed as a library. Both files hold the single byte "x", hence the equal checksums. The
    // section begins with an empty line and ends with a separator.
    EXPECT_EQ(Parts[1], "\r\n        File name: " + Libraries[0] + "\r\n        File size: 1 bytes (1 bytes)" +
                            "\r\n       File CRC32: $8CDC1683" +
                            "\r\n       File SHA-1: 11f6ad8ec52a2984abaafd7c3b516503785c2072" + Sep +
                            "\r\n        File name: " + Libraries[1] + "\r\n        File size: 1 bytes (1 bytes)" +
                            "\r\n       File CRC32: $8CDC1683" +
                            "\r\n       File SHA-1: 11f6ad8ec52a2984abaafd7c3b516503785c2072" + Sep);
}

// Every condition for skipping is checked before the global paths are changed, so a skipped run
// leaves them as they were.
TEST(ToolsInfoText, DebianToolsMatchStatZlibAndSha1sum) {
    TW_REQUIRE_TOOL("/usr/bin/python3", "import zlib");
    TW_REQUIRE_TOOL("sha1sum");
    TW_REQUIRE_TOOL("ffmpeg");
    TW_REQUIRE_TOOL("ffprobe");
    TW_REQUIRE_TOOL("ffplay");
    const QString Lib = QStringLiteral("/usr/lib/x86_64-linux-gnu/libmediainfo.so.0");
    if (!QFileInfo::exists(Lib)) GTEST_SKIP() << "libmediainfo missing";
    const engine::TAppParams Saved = engine::AppParams;
    engine::AppParams.ffmpeg = testing_support::FindTool("ffmpeg");
    engine::AppParams.ffplay = testing_support::FindTool("ffplay");
    engine::AppParams.ffprobe = testing_support::FindTool("ffprobe");
    engine::AppParams.MediaInfoDll = Lib;
    const QString Report = engine::GetToolsInfoText(18);
    // The paths are copied out before the globals are put back. Their order also ties index i to
    // line i of both peers' output below.
    const QStringList Files{engine::AppParams.ffmpeg, engine::AppParams.ffplay, engine::AppParams.ffprobe,
                            engine::AppParams.MediaInfoDll};
    engine::AppParams = Saved;

    const QString Sep = "\r\n" + QString(83, u'-');
    EXPECT_TRUE(Report.startsWith("FFmpeg\r\n        File name: " + Files[0])) << Report.toStdString();
    EXPECT_EQ(Report.count(Sep), 4); // no libraries: Debian's encoder folder holds no av*.dll
    EXPECT_TRUE(Report.contains(Sep + "\r\nMediaInfo\r\n"));

    // One process prints a CRC for each argument, in argument order. %08X pads with zeros and uses
    // capitals, the form the report has after its "$".
    const auto Crcs = RunProgram("/usr/bin/python3",
                                 QStringList{"-c", "import sys,zlib\nfor n in sys.argv[1:]:\n"
                                                   " print('%08X' % zlib.crc32(open(n,'rb').read()))"} +
                                     Files);
    ASSERT_TRUE(Crcs.Ok()) << Crcs.Describe();
    const auto Shas = RunProgram("sha1sum", Files);
    ASSERT_TRUE(Shas.Ok()) << Shas.Describe();
    const QStringList CrcLines = QString(Crcs.Out).trimmed().split('\n');
    const QStringList ShaLines = QString(Shas.Out).trimmed().split('\n');
    for (int i = 0; i < Files.size(); ++i) {
        SCOPED_TRACE(Files[i].toStdString());
        // Puts a blank after each digit that has a whole number of three-digit groups between it
        // and the end: 1234567 becomes "1 234 567", while 512 stays as it is.
        const QString Size = QString::number(QFileInfo(Files[i]).size()).replace(QRegularExpression("(\\d)(?=(\\d{3})+$)"), "\\1 ");
        EXPECT_TRUE(Report.contains("        File size: " + Size + " bytes ("));
        EXPECT_TRUE(Report.contains("       File CRC32: $" + CrcLines[i]));
        // sha1sum prints the digest, blanks and the file's name; the first section is the digest.
        EXPECT_TRUE(Report.contains("       File SHA-1: " + ShaLines[i].section(' ', 0, 0)));
    }
    EXPECT_FALSE(Report.contains("Binary type:")); // ELF files are not Windows executables
}

} // namespace
