// tests/base/HashTest.cpp
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <random>
#include <unistd.h>
#include <zlib.h>

#include "base/Hash.h"
#include "base/HashCRC32.h"
#include "base/HashSHA1.h"
#include "base/MemUtil.h"
#include "base/SHA1.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"

namespace {

// Checks the checksum and digest code from the bare SHA-1 steps up to whole files. Sha1Hex drives
// init, update and final directly with pieces of a chosen size; the registry tests cover which
// descriptors are accepted; the stream and file tests cover chunking, progress calls, stopping and
// early ends. Expected values come from known digests, zlib, Python and sha1sum. Noise and
// WriteFile supply repeatable input. The switch between the two SHA-1 paths is global, so its
// fixture has to set it back.
std::string Sha1Hex(const std::string& Data, size_t Step) {
    base::THashContext Ctx;
    base::SHA1Init(Ctx);
    for (size_t i = 0; i < Data.size(); i += Step)
        base::SHA1Update(Ctx, Data.data() + i, std::min(Step, Data.size() - i));
    base::TSHA1Digest D;
    base::SHA1Final(Ctx, D);
    return base::BufferToHex(D, 20).toStdString();
}

// The same size and seed give the same bytes on every run, so stream and expected value can be
// built from one call.
std::vector<uint8_t> Noise(size_t Size, unsigned Seed = 1) {
    std::mt19937 Gen(Seed);
    std::vector<uint8_t> Bytes(Size);
    for (auto& B : Bytes) B = uint8_t(Gen());
    return Bytes;
}

// The stream is a temporary, closed at the end of its statement, so the file is complete on disk
// before its name is returned. An existing file of that name is replaced.
QString WriteFile(const testing_support::TempDir& Dir, const std::string& Name,
                  const std::vector<uint8_t>& Bytes) {
    std::ofstream(Dir.File(Name), std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    return QString::fromStdString(Dir.File(Name).string());
}

// Runs its tests once per SHA-1 path; true selects the portable one.
class Sha1Primitive : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { base::detail::SHA1UsePortable(GetParam()); }
    // Set back even after a failed check, so the tests that follow in this process do not run on
    // the portable path by accident.
    void TearDown() override { base::detail::SHA1UsePortable(false); }
};

// Published vectors, fed in pieces that straddle the 64-byte blocks in every way.
TEST_P(Sha1Primitive, GivesThePublishedDigestsWhateverThePieceSize) {
    // 56 bytes long: with the padding byte and the 8-byte length it comes to 65, one more than a
    // block, so finishing needs a second block.
    const std::string Long = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::string Million(1000000, 'a');
    for (size_t Step : {1, 3, 63, 64, 65, 1000, 65535}) {
        EXPECT_EQ(Sha1Hex("", Step), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
        EXPECT_EQ(Sha1Hex("abc", Step), "a9993e364706816aba3e25717850c26c9cd0d89d");
        EXPECT_EQ(Sha1Hex(Long, Step), "84983e441c3bd26ebaae4aa1f95129e5e54670f1") << Step;
    }
    EXPECT_EQ(Sha1Hex(Million, 65535), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    // 1000000 is 142857 * 7 + 1, so the last piece is a single byte.
    EXPECT_EQ(Sha1Hex(Million, 7), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

INSTANTIATE_TEST_SUITE_P(Paths, Sha1Primitive, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Portable" : "Native"; });

TEST(HashRegistry, HoldsTheSha1DescriptorOnly) {
    const base::PHashDesc Desc = base::FindHash_by_ID(base::_SHA1);
    ASSERT_NE(Desc, nullptr);
    EXPECT_EQ(Desc->HBlockLen, 64);
    EXPECT_EQ(Desc->HDigestlen, 20);
    // The name is stored with its length in the first byte and the characters after it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Desc->HName + 1), Desc->HName[0]), "SHA1");
    EXPECT_EQ(Desc->HLenOID, 6);
    EXPECT_EQ(base::FindHash_by_ID(base::_CRC32), nullptr);
    EXPECT_EQ(base::FindHash_by_ID(19), nullptr);

    base::THashDesc Bad = *Desc;
    Bad.HSig = 0;
    // Bad is a local variable; that is harmless only because the registry refuses it and keeps no
    // pointer to it.
    base::RegisterHash(4, &Bad); // wrong number and signature: ignored
    EXPECT_EQ(base::FindHash_by_ID(4), nullptr);
}

// Each check alone turns a descriptor away; the last slot takes one, the slot past it does not exist.
TEST(HashRegistry, EnrolsOnlyADescriptorThatChecksOutInItsOwnSlot) {
    const base::PHashDesc Sha1 = base::FindHash_by_ID(base::_SHA1);
    ASSERT_NE(Sha1, nullptr);
    // The registry keeps the pointers: the descriptors outlive the test.
    static base::THashDesc Good, Spoilt[4], Past;
    // A copy of a valid descriptor, changed only to carry the last slot's number.
    Good = *Sha1;
    Good.HAlgNum = base::C_HashMaxAlg;
    for (auto& S : Spoilt) S = Good;
    // Each copy is wrong in exactly one field. Flipping the lowest bit changes a value whatever it
    // was, so no constant has to be known here.
    Spoilt[0].HAlgNum = base::C_HashMaxAlg - 1;
    Spoilt[1].HSig ^= 1;
    Spoilt[2].HDVersion ^= 1;
    Spoilt[3].HDSize ^= 1;
    const base::PHashDesc Before = base::FindHash_by_ID(base::C_HashMaxAlg); // Good, when the test runs again
    for (const auto& S : Spoilt) {
        base::RegisterHash(base::C_HashMaxAlg, &S);
        // The pointer difference prints the index of the spoilt copy.
        EXPECT_EQ(base::FindHash_by_ID(base::C_HashMaxAlg), Before) << &S - Spoilt;
    }
    base::RegisterHash(base::C_HashMaxAlg, nullptr);
    EXPECT_EQ(base::FindHash_by_ID(base::C_HashMaxAlg), Before);
    base::RegisterHash(base::C_HashMaxAlg, &Good);
    EXPECT_EQ(base::FindHash_by_ID(base::C_HashMaxAlg), &Good);

    Past = Good;
    // Its number agrees with the slot it asks for, so the upper bound of the table is the one
    // reason left to refuse it.
    Past.HAlgNum = base::C_HashMaxAlg + 1;
    base::RegisterHash(Past.HAlgNum, &Past);
    EXPECT_EQ(base::FindHash_by_ID(Past.HAlgNum), nullptr);
    EXPECT_EQ(base::FindHash_by_ID(base::_SHA1), Sha1);
}

TEST(HashHelpers, HexAndSpeed) {
    const uint8_t Bytes[] = {0x00, 0xAB, 0x7F};
    EXPECT_STREQ(base::BufferToHex(Bytes, 3).constData(), "00ab7f"); // ends where its digits do
    // A null buffer gives an empty text even though a length of 3 is passed.
    EXPECT_TRUE(base::BufferToHex(nullptr, 3).isEmpty());
    // 2 MiB in 500 ms is 4 per second. With a time of 0 there is nothing to divide by, and the
    // last argument is returned instead.
    EXPECT_DOUBLE_EQ(base::CalcSpeedMBps(2 * 1048576, 500, 7), 4.0);
    EXPECT_DOUBLE_EQ(base::CalcSpeedMBps(1048576, 0, 7), 7.0);
}

// A stream that claims more bytes than it holds, as a file cut short while it is read.
class ShrunkStream : public rtl::TMemoryStream {
protected:
    // The size is 1000 too high while reads still end at the real data, so a loop that trusts the
    // size would wait for bytes that never come.
    int64_t GetSize() override { return rtl::TMemoryStream::GetSize() + 1000; }
};

TEST(HashStreams, ChunkCountsPercentsAndStartPosition) {
    rtl::TMemoryStream Stream;
    const auto Bytes = Noise(250000);
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));

    std::vector<std::pair<int, int>> Calls;
    const uint32_t Crc = base::CRC32OfStream(Stream, 0, [&](int P, int C) {
        Calls.emplace_back(P, C);
        return true;
    });
    // The CRC reads 102400 bytes at a time: 102400 / 250000 is 40.96 percent, rounded to 41, then
    // 81.92 to 82, and the last 45200 bytes make 100.
    EXPECT_EQ(Calls, (std::vector<std::pair<int, int>>{{41, 1}, {82, 2}, {100, 3}}));
    EXPECT_EQ(Crc, crc32(0, Bytes.data(), uInt(Bytes.size())));

    // From an offset: only the rest counts.
    EXPECT_EQ(base::CRC32OfStream(Stream, 1000), crc32(0, Bytes.data() + 1000, uInt(Bytes.size() - 1000)));
    base::THashResultRec Res;
    ASSERT_TRUE(base::SHA1OfStream(Stream, Res, 249997));
    // From offset 249997 three bytes are left, and the reported size is that rest, not the whole
    // stream.
    EXPECT_EQ(Res.StreamSize, 3);

    Calls.clear();
    // One byte more than a SHA-1 chunk of 64512. The first call already rounds to 100 percent, and
    // the single byte left over brings a second.
    Stream.SetSize(64513);
    ASSERT_TRUE(base::SHA1OfStream(Stream, Res, 0, [&](int P, int C) {
        Calls.emplace_back(P, C);
        return true;
    }));
    EXPECT_EQ(Calls, (std::vector<std::pair<int, int>>{{100, 1}, {100, 2}}));
    Calls.clear();
    Stream.SetSize(64512);
    ASSERT_TRUE(base::SHA1OfStream(Stream, Res, 0, [&](int P, int C) {
        Calls.emplace_back(P, C);
        return true;
    }));
    // An exact chunk gives one call, with no extra one for an empty rest.
    EXPECT_EQ(Calls.size(), 1u);
}

TEST(HashStreams, Sha1ReportsItsSpeed) {
    rtl::TMemoryStream Stream;
    Stream.SetSize(16 << 20);
    base::THashResultRec Res;
    ASSERT_TRUE(base::SHA1OfStream(Stream, Res, 0));
    EXPECT_EQ(Res.StreamSize, 16 << 20);
    // Recomputes the speed from the size and time in the result, so the check does not depend on
    // how fast the machine is.
    EXPECT_FLOAT_EQ(Res.SpeedMBperSec, float(base::CalcSpeedMBps(Res.StreamSize, Res.ElapsedTimeMs, 0)));
    // A quick run may measure 0 ms, and then the speed is the fallback 0.
    if (Res.ElapsedTimeMs > 0) {
        EXPECT_GT(Res.SpeedMBperSec, 0);
    }
}

TEST(HashStreams, StoppedRunsGivePartialCrcAndFalseSha1) {
    rtl::TMemoryStream Stream;
    const auto Bytes = Noise(250000);
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    // The chunk is added before the callback is asked, so stopping at once still leaves the CRC of
    // the first 102400 bytes.
    EXPECT_EQ(base::CRC32OfStream(Stream, 0, [](int, int) { return false; }), crc32(0, Bytes.data(), 102400));

    base::THashResultRec Res;
    // Old text must not survive a stopped run, or it could pass for a digest.
    Res.StrValueLower = QStringLiteral("stale");
    EXPECT_FALSE(base::SHA1OfStream(Stream, Res, 0, [](int, int) { return false; }));
    EXPECT_TRUE(Res.StrValueLower.isEmpty());
    EXPECT_TRUE(Res.StrValueUpper.isEmpty());
    // The size is filled in even though the run was stopped.
    EXPECT_EQ(Res.StreamSize, 250000);
}

TEST(HashStreams, AStreamThatEndsEarlyRaisesInsteadOfLooping) {
    ShrunkStream Stream;
    const auto Bytes = Noise(5000);
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    EXPECT_THROW(base::CRC32OfStream(Stream, 0), rtl::EReadError);
    base::THashResultRec Res;
    EXPECT_THROW(base::SHA1OfStream(Stream, Res, 0), rtl::EReadError);
}

TEST(HashFiles, AFileCutWhileItIsHashedRaises) {
    testing_support::TempDir Dir;
    const QString Name = WriteFile(Dir, "shrinks.bin", Noise(300000));
    // Shortens the file from inside the progress call, after the first chunk, and returns true so
    // that hashing goes on. If the cut itself failed, the run would stop quietly and the missing
    // exception would show it.
    const auto Cut = [&](int, int) { return ::truncate(QFile::encodeName(Name).constData(), 1000) == 0; };
    EXPECT_THROW(base::CRC32OfFile(Name, Cut), rtl::EReadError);
    // The first run left the file at 1000 bytes, so it is written again in full.
    WriteFile(Dir, "shrinks.bin", Noise(300000));
    base::THashResultRec Res;
    EXPECT_THROW(base::SHA1OfFile(Name, Res, Cut), rtl::EReadError);
}

TEST(HashFiles, MissingFileRaisesOpenError) {
    testing_support::TempDir Dir;
    base::THashResultRec Res;
    EXPECT_THROW(base::CRC32OfFile(Dir.QFile(QStringLiteral("none"))), rtl::EFOpenError);
    EXPECT_THROW(base::SHA1OfFile(Dir.QFile(QStringLiteral("none")), Res), rtl::EFOpenError);
}

// Sizes at and around both chunk lengths, and a sparse file, against Python's zlib and sha1sum.
TEST(HashFiles, MatchPythonZlibAndSha1sum) {
    TW_REQUIRE_TOOL("/usr/bin/python3", "import zlib");
    TW_REQUIRE_TOOL("sha1sum");
    testing_support::TempDir Dir;
    QStringList Files;
    // The sizes lie one below, at and one above each chunk length, 64512 for SHA-1 and 102400 for
    // the CRC. The size is also the seed, so the files differ in content too.
    for (size_t Size : {0, 1, 64511, 64512, 64513, 102399, 102400, 102401, 250000})
        Files << WriteFile(Dir, "f" + std::to_string(Size), Noise(Size, unsigned(Size)));
    // A sparse file: mostly holes, some data past the first chunks.
    const QString Sparse = Dir.QFile(QStringLiteral("sparse"));
    {
        QFile F(Sparse);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // Setting the size without writing leaves holes that read as zeros; the odd 17 bytes keep
        // the end off a chunk boundary.
        ASSERT_TRUE(F.resize(64 * 1048576 + 17));
        F.seek(5 * 1048576 + 3);
        F.write("data in the middle");
    }
    Files << Sparse;

    const auto Crcs = testing_support::RunProgram(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral("-c"),
                    QStringLiteral(
                        "import sys,zlib\nfor n in sys.argv[1:]:\n print(zlib.crc32(open(n,'rb').read()))")} +
            Files);
    ASSERT_TRUE(Crcs.Ok()) << Crcs.Describe();
    const auto Shas = testing_support::RunProgram(QStringLiteral("sha1sum"), Files);
    ASSERT_TRUE(Shas.Ok()) << Shas.Describe();
    const auto CrcLines = QString::fromUtf8(Crcs.Out).split(u'\n', Qt::SkipEmptyParts);
    const auto ShaLines = QString::fromUtf8(Shas.Out).split(u'\n', Qt::SkipEmptyParts);
    // Both tools print one line per file in argument order; equal counts make the shared index in
    // the loop below valid.
    ASSERT_EQ(CrcLines.size(), Files.size());
    ASSERT_EQ(ShaLines.size(), Files.size());
    for (int i = 0; i < Files.size(); ++i) {
        EXPECT_EQ(base::CRC32OfFile(Files[i]), CrcLines[i].toUInt()) << Files[i].toStdString();
        base::THashResultRec Res;
        ASSERT_TRUE(base::SHA1OfFile(Files[i], Res));
        // A sha1sum line starts with the 40 hex digits, followed by the file name.
        EXPECT_EQ(Res.StrValueLower, ShaLines[i].left(40)) << Files[i].toStdString();
        EXPECT_EQ(Res.StrValueUpper, ShaLines[i].left(40).toUpper());
        EXPECT_EQ(Res.StreamSize, QFileInfo(Files[i]).size());
        // The integer field plays no part for SHA-1 and stays 0.
        EXPECT_EQ(Res.IntValue, 0);
    }
}

TEST(HashFiles, KnownValues) {
    testing_support::TempDir Dir;
    const std::string Digits = "123456789";
    // The usual check value of CRC-32 for these nine digits.
    EXPECT_EQ(base::CRC32OfFile(WriteFile(Dir, "d", {Digits.begin(), Digits.end()})), 0xCBF43926u);
    // With no bytes the CRC is 0, its starting value.
    EXPECT_EQ(base::CRC32OfFile(WriteFile(Dir, "e", {})), 0u);
    base::THashResultRec Res;
    ASSERT_TRUE(base::SHA1OfFile(WriteFile(Dir, "abc", {'a', 'b', 'c'}), Res));
    EXPECT_EQ(Res.StrValueUpper, QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
}

} // namespace
