/*
 * Tests the saving and loading of an object's own properties through a memory stream. The helper
 * has a writer save a sample object and rewinds the stream; a reader then fills a second object,
 * which is compared with the first. Some tests look at or change single bytes, so they depend on
 * the exact layout: name length, name, value type, value, and an end marker after the last
 * property.
 */
#include "rtl/Filer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rtl;

namespace {

// A component with two properties of its own, as form components define them.
class Sample : public TPersistent {
public:
    int64_t Number = 0;
    String Text;
    bool Flag = false;
    // Turning this off suppresses the whole "Number" property, and the flag stored with it.
    bool writeNumber = true;
    QByteArray Data;

protected:
    // One set of declarations serves both directions, with a reader and a writer callback for each
    // property. The last argument decides whether the property is written. It does not block
    // reading: a fresh object has empty Text and still receives the stored one.
    void DefineProperties(TFiler* Filer) override {
        Filer->DefineProperty("Number", TReaderProc(this, &Sample::ReadNumber), TWriterProc(this, &Sample::WriteNumber),
                              writeNumber);
        Filer->DefineProperty("Text", TReaderProc(this, &Sample::ReadText), TWriterProc(this, &Sample::WriteText),
                              !Text.isEmpty());
        Filer->DefineBinaryProperty("Data", TStreamProc(this, &Sample::ReadData),
                                    TStreamProc(this, &Sample::WriteData), !Data.isEmpty());
    }

private:
    // One property holds two values, so they must be read in the order WriteNumber stores them;
    // the comma operator guarantees left to right.
    void ReadNumber(TReader* R) { Number = R->ReadInteger(), Flag = R->ReadBoolean(); }
    void WriteNumber(TWriter* W) { W->WriteInteger(Number), W->WriteBoolean(Flag); }
    void ReadText(TReader* R) { Text = R->ReadString(); }
    void WriteText(TWriter* W) { W->WriteString(Text); }
    void ReadData(TStream* S) {
        // The storage must have its full size first, because ReadBuffer copies into existing
        // memory. The stream's size here is that of this property's data.
        Data.resize(S->Size());
        S->ReadBuffer(Data.data(), Data.size());
    }
    void WriteData(TStream* S) { S->WriteBuffer(Data.constData(), Data.size()); }
};

std::unique_ptr<TMemoryStream> Written(Sample& S) {
    auto stream = std::make_unique<TMemoryStream>();
    TWriter(stream.get()).WriteProperties(&S);
    // Writing leaves the position at the end, so without the rewind a reader would find no data.
    stream->SetPosition(0);
    return stream;
}

} // namespace

class IntegerRoundTrip : public ::testing::TestWithParam<std::pair<int64_t, int>> {};

TEST_P(IntegerRoundTrip, UsesTheSmallestValueTypeAndReadsBack) {
    const auto [value, typeByte] = GetParam();
    Sample out;
    out.Number = value;
    out.Text = QStringLiteral("Grüße");
    const auto owner = Written(out);
    auto& stream = *owner;
    // name length, "Number", value type
    EXPECT_EQ(static_cast<const uint8_t*>(stream.Memory())[7], typeByte);
    Sample in;
    TReader(&stream).ReadProperties(&in);
    EXPECT_EQ(in.Number, value);
    EXPECT_EQ(in.Text, out.Text);
    // Reading must also consume the end marker, leaving nothing behind.
    EXPECT_EQ(stream.Position(), stream.Size());
}

// The values sit at the edges of the ranges: -128 and 127 still fit one byte, 128 needs two,
// -32769 is one below the 16-bit minimum, and 1 << 40 needs more than 32 bits.
INSTANTIATE_TEST_SUITE_P(Sizes, IntegerRoundTrip,
                         ::testing::Values(std::pair<int64_t, int>{0, vaInt8}, std::pair<int64_t, int>{-128, vaInt8}, std::pair<int64_t, int>{127, vaInt8},
                                           std::pair<int64_t, int>{128, vaInt16},
                                           std::pair<int64_t, int>{-32769, vaInt32},
                                           std::pair<int64_t, int>{INT32_MIN, vaInt32},
                                           std::pair<int64_t, int>{int64_t(1) << 40, vaInt64}));

TEST(Filer, TextsFlagsAndBinaryDataReadBack) {
    for (const bool flag : {false, true}) {
        Sample out;
        out.Flag = flag;
        out.Text = flag ? QStringLiteral("Grüße") : QStringLiteral("plain");
        // The explicit length keeps the zero byte and what follows it; as a plain C string the
        // data would end after one byte.
        out.Data = flag ? QByteArray("\x01\x00\xFF", 3) : QByteArray();
        const auto owner = Written(out);
        Sample in;
        // Starts with the opposite value, so the check passes only if the flag was really read.
        in.Flag = !flag;
        TReader(owner.get()).ReadProperties(&in);
        EXPECT_EQ(in.Flag, flag);
        EXPECT_EQ(in.Text, out.Text);
        EXPECT_EQ(in.Data, out.Data);
        EXPECT_EQ(owner->Position(), owner->Size());
    }
}

TEST(Filer, ReadsTheShortStringsOfOtherWriters) {
    // Built by hand with a string type that has a single length byte: name length 4, "Text", the
    // type, text length 5, "plain", then the end marker.
    const uint8_t bytes[] = {4, 'T', 'e', 'x', 't', vaString, 5, 'p', 'l', 'a', 'i', 'n', vaNull};
    TMemoryStream stream;
    stream.WriteBuffer(bytes, sizeof bytes);
    stream.SetPosition(0);
    Sample in;
    TReader(&stream).ReadProperties(&in);
    EXPECT_EQ(in.Text, "plain");
}

TEST(Filer, PropertiesWithoutDataAreNotWritten) {
    Sample out;
    out.writeNumber = false;
    const auto owner = Written(out);
    auto& stream = *owner;
    // Number is switched off and Text and Data are empty, so no property qualifies for writing.
    EXPECT_EQ(stream.Size(), 1); // the end of the list only
}

TEST(Filer, UnknownPropertyAndDamagedValuesRaiseReadErrors) {
    Sample out;
    out.Text = "x";
    {
        const auto owner = Written(out);
        auto& stream = *owner;
        static_cast<char*>(stream.Memory())[1] = 'M'; // "Mumber"
        Sample in;
        try {
            TReader(&stream).ReadProperties(&in);
            FAIL();
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Property Mumber does not exist");
        }
    }
    {
        const auto owner = Written(out);
        auto& stream = *owner;
        // This overwrites the value type of Number, so the integer read meets a boolean marker and
        // must raise an error.
        static_cast<uint8_t*>(stream.Memory())[7] = vaFalse; // an integer expected
        Sample in;
        EXPECT_THROW(TReader(&stream).ReadProperties(&in), EReadError);
    }
    {
        const auto owner = Written(out);
        auto& stream = *owner;
        // The two bytes removed are the end marker and the last byte of the text, so the stored
        // length promises more than the stream holds.
        stream.SetSize(stream.Size() - 2); // cut inside the text
        Sample in;
        EXPECT_THROW(TReader(&stream).ReadProperties(&in), EReadError);
    }
}
