// tests/base/ContainerTest.cpp: the skin container, built by a writer on this side (zlib, both
// scrambler modes), its descrambler and the decompression stream.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <cstring>
#include <vector>
#include <zlib.h>

#include "base/Container.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"

namespace {

using base::ScrambleBlockSize;
using base::ScrambleHeaderSize;

// Builds skin containers in memory and checks that the code under test takes them apart again. The
// data goes through Text, Compress, optionally Scramble, and Container; Unpack then runs the real
// unpacker on the bytes and the result is compared with the first text. The scrambler here must
// stay the exact inverse of the descrambler, since the round trips rest on it. Other tests drive
// the descrambler and the decompression stream directly, and the last one lets Python inflate a
// descrambled payload as a second opinion.
QByteArray Text(int Size) {
    QByteArray B;
    // A fixed seed and unsigned wrap-around give the same text on each run, so a failure can be
    // repeated.
    uint32_t X = 12345;
    while (B.size() < Size) {
        X = X * 1103515245u + 12345u;
        // The shift keeps the top 12 bits, a number from 0 to 4095, so lines differ while the text
        // still compresses well.
        B += "[Skin] colour=" + QByteArray::number(X >> 20) + "\r\n";
    }
    // The loop overshoots by part of a line, so the cut gives the exact size; for size 0 the loop
    // never runs.
    return B.left(Size);
}

QByteArray Compress(const QByteArray& Raw) {
    // Len goes in as the room available, the worst case for this input, and comes back as the
    // length really written.
    uLongf Len = compressBound(uLong(Raw.size()));
    QByteArray Out(int(Len), '\0');
    compress2(reinterpret_cast<Bytef*>(Out.data()), &Len, reinterpret_cast<const Bytef*>(Raw.constData()),
              uLong(Raw.size()), 9);
    // Without this trim the unused zero bytes would count as payload.
    Out.resize(int(Len));
    return Out;
}

// Scramble plants these bytes in its header for the descrambler to find; the Python test hands
// them over directly.
const std::array<uint8_t, 6> Key{0x3A, 0xC5, 0x17, 0x92, 0x6E, 0xF1};

// The inverse of the descrambler, one byte at a time, applied block by block.
QByteArray Scramble(const QByteArray& Plain, uint8_t Mode) {
    // The filler stands in the header bytes that carry neither the mode nor a key byte.
    QByteArray Head(ScrambleHeaderSize, '\x55');
    Head[4] = char(Mode);
    const int Offs[] = {13, 17, 21, 25, 29, 33};
    for (int k = 0; k < 6; ++k) Head[Offs[k]] = char(Key[size_t(k)]);
    QByteArray Body = Plain;
    for (int i = 0; i < Body.size(); ++i) {
        // The position starts again at 0 in each block, so equal blocks scramble alike wherever
        // they stand.
        const size_t p = size_t(i % ScrambleBlockSize);
        uint8_t b = uint8_t(Body[i]);
        // Position 0 is left out because 0 is divisible by all four numbers and would get every
        // step. At p = 12 the tests for 4 and 3 hold: 0x92 + 0x17 gives 0xA9, then - 0x6E + 0x17
        // leaves 0x52 added in total.
        if (Mode == 2 && p > 0) {
            if (p % 11 == 0) b = uint8_t(b + uint8_t(Key[5] + Key[4]));
            if (p % 7 == 0) b = uint8_t(b + Key[4]);
            if (p % 4 == 0) b = uint8_t(b + uint8_t(Key[3] + Key[2]));
            if (p % 3 == 0) b = uint8_t(b - Key[4] + Key[2]);
        }
        // Odd positions take Key[0] and even ones Key[1], plus the position, cut to 8 bits. For p
        // = 12 that is 0xC5 + 0x0C = 0xD1, which with the 0x52 from above adds 0x23. Mode 0 leaves
        // the body as it is behind the header.
        if (Mode != 0) b = uint8_t(b + ((p & 1) ? Key[0] : Key[1]) + uint8_t(p));
        Body[i] = char(b);
    }
    return Head + Body;
}

// Lays out header, name and payload without a gap. Flag is written as given and not checked
// against the payload, so the caller has to pair them.
QByteArray Container(const QByteArray& Payload, uint8_t Flag, const QByteArray& Name = "SKMN") {
    base::TContainerHeader H{};
    std::memcpy(H.Magic, "KWSZ", 4);
    const uint8_t Fixed[5] = {1, 2, 8, 0, 2};
    std::memcpy(H.Fixed, Fixed, 5);
    H.Unknown = 12100;
    H.PayloadLength = Payload.size();
    H.One = 1;
    H.Date = 44238.0;
    H.NameLength = uint16_t(Name.size());
    H.Scrambled = Flag;
    // The header goes out as its raw memory, so the struct must have exactly the layout of the
    // format; the size check further down counts 47 bytes for it.
    return QByteArray(reinterpret_cast<const char*>(&H), sizeof H) + Name + Payload;
}

// Returns whatever the stream holds afterwards: the unpacked text on success, the untouched input
// on a refusal. The stream is passed on with its position at the end, just as writing left it.
QByteArray Unpack(const QByteArray& C, int* Result = nullptr) {
    rtl::TMemoryStream S;
    S.WriteBuffer(C.constData(), C.size());
    const int R = base::UnpackContainerInPlace(S);
    if (Result) *Result = R;
    return QByteArray(static_cast<const char*>(S.Memory()), int(S.Size()));
}

TEST(Container, UnpacksPlainAndScrambledPayloads) {
    for (int Size : {0, 100, 32768, 100000}) {
        const QByteArray Raw = Text(Size);
        const QByteArray Z = Compress(Raw);
        // Flag 0 goes with a bare zlib stream, flag 2 with modes 1 and 2, and flag 1 with a
        // scramble header over an unchanged body.
        struct {
            uint8_t Flag;
            QByteArray Payload;
        } Cases[] = {{0, Z}, {2, Scramble(Z, 1)}, {2, Scramble(Z, 2)}, {1, Scramble(Z, 0)}};
        for (const auto& C : Cases) {
            SCOPED_TRACE(testing::Message() << "size " << Size << " flag " << int(C.Flag) << " mode "
                                            << (C.Flag ? int(uint8_t(C.Payload[4])) : -1));
            // Starting from -1 shows that the 0 checked below was really returned.
            int R = -1;
            EXPECT_EQ(Unpack(Container(C.Payload, C.Flag), &R), Raw);
            EXPECT_EQ(R, 0);
        }
    }
}

TEST(Container, RejectsBadSizesAndRaisesOnCorruptStreams) {
    const QByteArray Good = Container(Compress(Text(500)), 0);
    int R = -1;
    EXPECT_EQ(Unpack(Good + "x", &R), Good + "x"); // one byte too many: untouched
    EXPECT_EQ(R, 40);
    // 46 bytes are one short of the fixed header.
    EXPECT_EQ(Unpack(Good.left(46), &R), Good.left(46));
    EXPECT_EQ(R, 40);
    {
        rtl::TMemoryStream S;
        S.WriteBuffer(Good.constData(), 46);
        base::TContainerHeader H;
        EXPECT_EQ(base::ReadContainerHeader(S, H), 22);
    }
    // A negative payload length balancing a name that runs past the end.
    QByteArray Neg = Good;
    base::TContainerHeader H;
    std::memcpy(&H, Neg.constData(), sizeof H);
    H.NameLength = uint16_t(H.NameLength + 10);
    H.PayloadLength -= 10;
    std::memcpy(Neg.data(), &H, sizeof H);
    ASSERT_EQ(Neg.size(), H.PayloadLength + H.NameLength + 47);
    // The name now claims the whole container and the payload -47, so name + payload + 47 still
    // equals the size. The sum check alone would let this pass; the negative length has to be
    // refused by itself.
    H.NameLength = uint16_t(Neg.size());
    H.PayloadLength = -47;
    std::memcpy(Neg.data(), &H, sizeof H);
    // The inner parentheses make this one macro argument: unpack first, then yield R.
    EXPECT_EQ((Unpack(Neg, &R), R), 40);

    QByteArray Corrupt = Good;
    // The payload starts at 47 + 4 = 51, so offset 60 is its byte 9, beyond the two-byte zlib
    // header and inside the deflate data.
    Corrupt[60] = char(Corrupt[60] ^ 0xFF);
    Corrupt[61] = char(Corrupt[61] ^ 0x5A);
    try {
        Unpack(Corrupt);
        ADD_FAILURE() << "no error";
    } catch (const base::EZDecompressionError& E) {
        EXPECT_EQ(E.ErrorCode(), Z_DATA_ERROR);
        EXPECT_EQ(E.Message(), "Data error");
    }
    // The run-time library's spelling catches it too, code and all.
    try {
        Unpack(Corrupt);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EZLibError& E) {
        EXPECT_EQ(E.ErrorCode(), Z_DATA_ERROR);
        // Caught through the base type, the object still names its own class.
        EXPECT_EQ(E.ClassName(), "EZDecompressionError");
    }
    // A scrambled payload under 52 bytes goes to inflation as it is, and fails there.
    EXPECT_THROW(Unpack(Container(QByteArray(20, '\x07'), 2)), rtl::EZDecompressionError);
}

TEST(Descrambler, BlocksAndPositions) {
    const QByteArray Plain = Text(ScrambleBlockSize);
    rtl::TMemoryStream In, Out;
    const QByteArray S = Scramble(Plain, 2);
    In.WriteBuffer(S.constData(), S.size());
    base::TDec D;
    int Calls = 0;
    D.DecProc = [&](int) { return ++Calls > 0; };
    ASSERT_TRUE(D.DecodeStream(In, Out));
    EXPECT_EQ(Calls, 2); // a full block, then an empty one
    EXPECT_EQ(D.PercentComplete, 100);
    EXPECT_EQ(QByteArray(static_cast<const char*>(Out.Memory()), int(Out.Size())), Plain);

    // The same scrambled block descrambles alike in any block.
    const QByteArray Twice = S + S.mid(ScrambleHeaderSize);
    rtl::TMemoryStream In2, Out2;
    In2.WriteBuffer(Twice.constData(), Twice.size());
    base::TDec D2;
    std::vector<int> Percents;
    D2.DecProc = [&](int Percent) {
        Percents.push_back(Percent);
        return true;
    };
    ASSERT_TRUE(D2.DecodeStream(In2, Out2));
    EXPECT_EQ(QByteArray(static_cast<const char*>(Out2.Memory()), int(Out2.Size())), Plain + Plain);
    // After one of two blocks 50, after the second 100, and 100 once more for the empty read that
    // ends the stream.
    EXPECT_EQ(Percents, (std::vector<int>{50, 100, 100})); // counted in whole blocks

    base::TDec Stop;
    Stop.DecProc = [](int) { return false; };
    EXPECT_FALSE(Stop.DecodeStream(In2, Out2));
    EXPECT_TRUE(Stop.Aborted);
}

TEST(ZStream, SeekRules) {
    const QByteArray Raw = Text(5000);
    rtl::TMemoryStream Src;
    // Four foreign bytes after the compressed data show where the stream leaves its source.
    const QByteArray Z = Compress(Raw) + "TAIL";
    Src.WriteBuffer(Z.constData(), Z.size());
    Src.SetPosition(0);
    base::TZDecompressionStream S(Src);
    char Buf[100];
    EXPECT_EQ(S.Read(Buf, 100), 100);
    // Seeking forwards inflates and drops 10 bytes: 100 + 10 = 110.
    EXPECT_EQ(S.Seek(10, rtl::soCurrent), 110);
    EXPECT_EQ(S.Read(Buf, 5), 5);
    EXPECT_EQ(QByteArray(Buf, 5), Raw.mid(110, 5));
    EXPECT_EQ(S.Seek(50, rtl::soBeginning), 115); // backwards, not to 0: unchanged
    EXPECT_EQ(S.Seek(0, rtl::soEnd), 5000);
    EXPECT_EQ(Src.Position(), Z.size() - 4); // the source stands right after the compressed data
    // Going back to 0 is the one backward move that works; it starts the inflation afresh, as the
    // next read shows.
    EXPECT_EQ(S.Seek(0, rtl::soBeginning), 0);
    EXPECT_EQ(S.Read(Buf, 3), 3);
    EXPECT_EQ(QByteArray(Buf, 3), Raw.left(3));
    // The position is 3 here, and a negative relative move raises, unlike the absolute backward
    // seek above that changed nothing.
    EXPECT_THROW(S.Seek(-1, rtl::soCurrent), base::EZDecompressionError);
    EXPECT_THROW(S.Write(Buf, 1), base::EZDecompressionError);
    EXPECT_THROW(S.Seek(1, rtl::soEnd), base::EZDecompressionError);
    // The first stream has moved the shared source, so it is rewound before another stream starts
    // on it.
    Src.SetPosition(0);
    base::TZDecompressionStream Fresh(Src);
    EXPECT_EQ(Fresh.Seek(0, rtl::soEnd), 5000); // straight to the end before any read
}

// Python's zlib inflates the descrambled payloads too.
TEST(Container, PythonZlibAgrees) {
    TW_REQUIRE_TOOL("/usr/bin/python3", "import zlib");
    testing_support::TempDir Dir;
    const QByteArray Raw = Text(70000);
    const QByteArray S = Scramble(Compress(Raw), 2);
    QByteArray Body = S.mid(ScrambleHeaderSize);
    // Blocks are descrambled one by one because positions count from each block's start; the last
    // may be shorter, hence the minimum.
    for (int i = 0; i < Body.size(); i += ScrambleBlockSize)
        base::DescrambleBlock(reinterpret_cast<uint8_t*>(Body.data()) + i,
                              size_t(std::min(ScrambleBlockSize, int(Body.size()) - i)), 2, Key);
    const QString Z = Dir.Write("payload.z", Body);
    const auto Run = testing_support::RunProgram(
        "/usr/bin/python3", {"-c", "import sys,zlib;sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1],'rb').read()))", Z});
    ASSERT_TRUE(Run.Ok()) << Run.Describe();
    EXPECT_EQ(Run.Out, Raw);
}

} // namespace
