// The media-analysis library's report of one file.
#include "app/engine/MediaInfoReport.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <system_error>
#include <thread>

#include "app/engine/Analysis.h"
#include "app/engine/MediaInfoDll.h"
#include "app/engine/MediaInfoSnapshots.h"
#include "base/DateTime.h"
#include "base/Files.h"
#include "rtl/Files.h"
#include "rtl/Math.h"
#include "rtl/SysUtils.h"

namespace engine {

namespace {

bool TryInt(const String& Text, int& Value) {
    return rtl::TryStrToInt(Text, Value);
}

// The first '.' and the first ',' as the decimal mark of the settings (for texts that are shown).
String WithDecimalMark(const String& Text) {
    String T = Text;
    const QChar Mark = rtl::FormatSettings.DecimalSeparator;
    const qsizetype Dot = T.indexOf(u'.');
    if (Dot >= 0) T[Dot] = Mark;
    const qsizetype Comma = T.indexOf(u',');
    if (Comma >= 0) T[Comma] = Mark;
    return T;
}

// A number where only the first '.' and the first ',' may be the decimal mark.
bool TryFirstMarkNumber(const String& Text, double& Value) {
    String T = Text;
    const qsizetype Dot = T.indexOf(u'.');
    if (Dot >= 0) T[Dot] = u'\x01';
    const qsizetype Comma = T.indexOf(u',');
    if (Comma >= 0) T[Comma] = u'\x01';
    if (T.contains(u'.') || T.contains(u',')) return false;
    T.replace(u'\x01', u'.');
    return TryReadDecimal(T, Value);
}

// Stream sizes reach past 2 GiB: read them as 64-bit.
void ReadStreamSize(const String& Text, int64_t& Size) {
    int64_t Value = 0;
    if (rtl::TryStrToInt64(Text, Value) && Value >= 0) Size = Value;
}

// A duration in milliseconds. The library writes some as decimals ("2016.000000").
bool TryReadMs(const String& Text, int& Ms) {
    if (TryInt(Text, Ms)) return true;
    double Value = 0;
    if (!TryReadDecimal(Text, Value) || Value < double(INT_MIN) || Value > double(INT_MAX)) return false;
    Ms = static_cast<int>(rtl::Round(Value));
    return true;
}

// The library's answers, straight from an opened file (each kept in Record when given) or from a
// snapshot of an earlier opening (a value it lacks reads as empty and marks the reading missed).
class TReader {
public:
    TReader(TMediaInfoHandle Handle, TMediaInfoSnapshot* Record) : FHandle(Handle), FRecord(Record) {}
    explicit TReader(const TMediaInfoSnapshot& Kept) : FKept(&Kept) {}
    String Get(int Kind, int Number, const char16_t* Parameter) const {
        TMediaInfoSnapshot::TKey Key{Kind, Number, QString::fromUtf16(Parameter)};
        if (FKept) {
            const auto It = FKept->Values.find(Key);
            if (It != FKept->Values.end()) return It->second;
            FMissed = true;
            return String();
        }
        String Value = MediaInfoGet(FHandle, Kind, Number, std::get<2>(Key));
        if (FRecord) FRecord->Values.insert_or_assign(std::move(Key), Value);
        return Value;
    }
    // The first parameter's value, or the second's when the first is empty.
    String GetOr(int Kind, int Number, const char16_t* First, const char16_t* Second) const {
        const String Value = Get(Kind, Number, First);
        return Value.isEmpty() ? Get(Kind, Number, Second) : Value;
    }
    bool Missed() const { return FMissed; }

private:
    TMediaInfoHandle FHandle = nullptr;
    TMediaInfoSnapshot* FRecord = nullptr;
    const TMediaInfoSnapshot* FKept = nullptr;
    mutable bool FMissed = false;
};

void ReadVideoStream(const TReader& R, int N, TVideoFileInfo& Info) {
    TVideoStreamInfo& V = Info.VideoStreams[N];
    const int K = mikVideo;
    V.Codec = R.Get(K, N, u"Format");
    const String Version = R.Get(K, N, u"Format_Version");
    if (!Version.isEmpty()) V.Codec += QStringLiteral(" - ") + Version;
    V.CodecID = R.GetOr(K, N, u"CodecID/Hint", u"CodecID");
    V.Profile = R.Get(K, N, u"Format_Profile");
    int I = 0;
    if (TryInt(R.Get(K, N, u"BitRate"), I)) V.Bitrate = std::max(I / 1000, 0);
    if (TryInt(R.Get(K, N, u"Width"), I) && I >= 0 && I <= UINT16_MAX) V.Width = static_cast<uint16_t>(I);
    if (TryInt(R.Get(K, N, u"Height"), I) && I >= 0 && I <= UINT16_MAX) V.Height = static_cast<uint16_t>(I);
    double D = 0;
    if (TryFirstMarkNumber(R.Get(K, N, u"DisplayAspectRatio"), D)) V.DAR = D;
    V.DARStr = WithDecimalMark(R.Get(K, N, u"DisplayAspectRatio/String"));
    if (TryFirstMarkNumber(R.Get(K, N, u"FrameRate"), D)) V.FPS = D;
    if (TryInt(R.Get(K, N, u"FrameCount"), I)) {
        if (I >= 0)
            V.Frames = static_cast<uint32_t>(I);
        else if (Info.Duration > 0)
            V.Frames = RoundToCardinal(V.FPS * Info.Duration / 1000.0);
    }
    if (V.Bitrate > 0 && V.Width != 0 && V.Height != 0 && V.FPS > 0)
        V.BitsPerPixel = double(V.Bitrate) * 1000.0 / (double(V.Width) * V.Height * V.FPS);
    if (TryFirstMarkNumber(R.Get(K, N, u"Bits-(Pixel*Frame)"), D)) V.BitsPerPixel = D;
    V.ScanType = R.Get(K, N, u"ScanType/String");
    ReadStreamSize(R.Get(K, N, u"StreamSize"), V.StreamSize);
    ReadStreamSizeText(R.Get(K, N, u"StreamSize/String"), V.StreamSizeStr, V.StreamSizeInPercent);
    V.EncodedLibrary = R.GetOr(K, N, u"Encoded_Application", u"Encoded_Library/String");
}

void ReadAudioStream(const TReader& R, int N, TVideoFileInfo& Info) {
    TAudioStreamInfo& A = Info.AudioStreams[N];
    const int K = mikAudio;
    A.Codec = MediaInfoAudioCodecName(R.Get(K, N, u"Format"), R.Get(K, N, u"Format_Version"),
                                      R.Get(K, N, u"CodecID/Hint"), R.Get(K, N, u"CodecID/Info"));
    A.CodecID = R.Get(K, N, u"CodecID");
    A.DurationMs = 0;
    int Ms = 0;
    if (TryReadMs(R.Get(K, N, u"Duration"), Ms)) {
        A.DurationMs = Ms;
        // The first audio stream with a duration fills an empty file duration.
        if (!(Info.Duration > 0)) {
            Info.Duration = Ms;
            Info.DurationStr = base::MsToClockText(Ms, false);
        }
    }
    A.Profile = R.Get(K, N, u"Format_Profile");
    int I = 0;
    if (ReadMediaInfoAudioBitrate(R.Get(K, N, u"BitRate"), I)) A.Bitrate = I;
    A.BitrateMode = R.Get(K, N, u"BitRate_Mode");
    // Constant rates such as 127999 bit/s are meant as 128 kbit/s.
    if (A.BitrateMode.compare(QStringLiteral("CBR"), Qt::CaseInsensitive) == 0 && A.Bitrate % 2 != 0)
        ++A.Bitrate;
    if (TryInt(R.Get(K, N, u"Channel(s)_Original"), I) && I >= 0 && I <= 255)
        A.Channels = static_cast<uint8_t>(I);
    // Asked for whatever the record holds, so that a snapshot serves a record filled otherwise too.
    const String Channels = R.Get(K, N, u"Channel(s)");
    if (A.Channels == 0 && TryInt(Channels, I) && I >= 0 && I <= 255) A.Channels = static_cast<uint8_t>(I);
    A.ChannelsStr = R.Get(K, N, u"Channel(s)/String");
    if (TryInt(R.Get(K, N, u"SamplingRate"), I)) A.SamplingRate = I;
    if (TryInt(R.Get(K, N, u"BitDepth"), I) && I >= 0 && I <= 255) A.BitsPerSample = static_cast<uint8_t>(I);
    if (TryInt(R.Get(K, N, u"SamplingCount"), I) && I >= 0) A.Frames = static_cast<uint32_t>(I);
    if (TryInt(R.Get(K, N, u"Video_Delay"), I)) A.VideoDelay = I;
    A.Language = R.Get(K, N, u"Language/String");
    ReadStreamSize(R.Get(K, N, u"StreamSize"), A.StreamSize);
    ReadStreamSizeText(R.Get(K, N, u"StreamSize/String"), A.StreamSizeStr, A.StreamSizeInPercent);
    A.EncodedLibrary = R.GetOr(K, N, u"Encoded_Library", u"Encoded_Library/String");
    A.EncodedLibrary.remove(QChar(0x015E));
}

} // namespace

void ReadStreamSizeText(const String& Text, String& SizeStr, uint8_t& Percent) {
    String T = rtl::StringReplace(Text, QStringLiteral("MiB"), QStringLiteral("MB"), rtl::rfIgnoreCase);
    T = rtl::StringReplace(T, QStringLiteral("KiB"), QStringLiteral("KB"), rtl::rfIgnoreCase);
    T = rtl::StringReplace(T, QStringLiteral("GiB"), QStringLiteral("GB"), rtl::rfIgnoreCase);
    const qsizetype Paren = T.indexOf(u'(');
    if (Paren < 0) {
        SizeStr = T;
        return;
    }
    SizeStr = rtl::Trim(T.left(Paren));
    const String P = rtl::StringReplace(T.mid(Paren + 1), QStringLiteral("%)"), String());
    int I = 0;
    if (TryInt(P, I) && I >= 0 && I <= 255) Percent = static_cast<uint8_t>(I);
}

String MediaInfoAudioCodecName(const String& Format, const String& Version, const String& Hint,
                               const String& Info) {
    String H = Hint;
    int Dummy = 0;
    if (H.isEmpty() || TryInt(H, Dummy)) H = Info;
    if (H == Format) H.clear();
    String Name = Format;
    if (!Version.isEmpty()) Name += QStringLiteral(" - ") + Version;
    if (!H.isEmpty()) Name += QStringLiteral(" (") + H + u')';
    return Name;
}

bool ReadMediaInfoAudioBitrate(const String& Text, int& Kbps) {
    int Value = 0;
    if (!TryInt(Text, Value)) {
        const qsizetype Slash = Text.indexOf(u'/');
        int A = 0, B = 0;
        if (Slash < 0 || !TryInt(rtl::Trim(Text.left(Slash)), A) ||
            !TryInt(rtl::Trim(Text.mid(Slash + 1)), B))
            return false;
        Value = static_cast<int>((int64_t(A) + int64_t(B)) / 2);
    }
    Kbps = Value > 0 ? Value / 1000 : 0;
    return true;
}

namespace {

// The record from the library's answers, as the binding's opening of the file gives them.
void ReadValues(const TReader& R, const String& Report, TVideoFileInfo& Info) {
    Info.MediaInfoFull = Report;

    int Counts[7] = {};
    bool CountKnown[7] = {};
    int Data = Info.NumberOfDataStreams;
    for (int Kind = mikGeneral; Kind <= mikMenu; ++Kind) {
        CountKnown[Kind] = TryInt(R.Get(Kind, 0, u"StreamCount"), Counts[Kind]);
        if (CountKnown[Kind]) Data += Counts[Kind];
    }
    // The counts are stored in a byte: more than 255 streams read as 255.
    if (CountKnown[mikVideo])
        Info.NumberOfVideoStreams = static_cast<uint8_t>(std::clamp(Counts[mikVideo], 0, 255));
    if (CountKnown[mikAudio])
        Info.NumberOfAudioStreams = static_cast<uint8_t>(std::clamp(Counts[mikAudio], 0, 255));
    if (Data != 0) --Data; // the general stream is no data stream
    Info.NumberOfDataStreams = static_cast<uint16_t>(std::clamp(Data, 0, 65535));

    int Menus = 0;
    if (TryInt(R.Get(mikMenu, 0, u"StreamCount"), Menus) && Menus > 0) Info.MenuExists = true;

    if (CountKnown[mikGeneral] && Counts[mikGeneral] > 0) {
        Info.Format = R.Get(mikGeneral, 0, u"Format");
        Info.FormatInfo = R.Get(mikGeneral, 0, u"Format/Info");
        int Overall = 0;
        if (TryInt(R.Get(mikGeneral, 0, u"OverallBitRate"), Overall)) Info.OverallBitrate = Overall / 1000;
        Info.EncodedApplication = R.GetOr(mikGeneral, 0, u"Encoded_Application", u"Encoded_Library");
    }

    const int Videos = CountKnown[mikVideo] ? std::clamp(Counts[mikVideo], 0, MaxVideoStreams) : 0;
    for (int N = 0; N < Videos; ++N) ReadVideoStream(R, N, Info);
    const int Audios = CountKnown[mikAudio] ? std::clamp(Counts[mikAudio], 0, MaxAudioStreams) : 0;
    for (int N = 0; N < Audios; ++N) ReadAudioStream(R, N, Info);

    if (Info.NumberOfAudioStreams == 1 && Info.NumberOfDataStreams == 1 &&
        Info.AudioStreams[0].Bitrate <= Info.OverallBitrate)
        Info.AudioStreams[0].Bitrate = Info.OverallBitrate;
}

} // namespace

// The library's part of the work: opening the file (it parses it whole) and the text report; or the
// snapshot of an earlier opening of the file as it still is.
struct TPendingMediaInfo::TState {
    TState(const String& FileName, const String& LibPath) : FileName(FileName), LibPath(LibPath) {}
    void Open() {
        File = std::make_unique<TMediaInfoFile>();
        Opened = File->Open(FileName);
        if (!Opened) return;
        MediaInfoOption(nullptr, QStringLiteral("Complete"), QStringLiteral("0"));
        Report = File->Inform();
        // A file changed while it was read no longer has the identity its reading would be found by.
        TFileIdentity After;
        Settled = Settled && ReadSettledFileIdentity(FileName, After) && After == Identity;
    }

    const String FileName, LibPath;
    TFileIdentity Identity;
    bool Settled = false; // Identity changes with any later change of the file
    std::shared_ptr<const TMediaInfoSnapshot> Kept;
    std::unique_ptr<TMediaInfoFile> File; // closed and deleted however the analysis ends
    bool Opened = false;
    String Report;
    std::thread Worker;
};

TPendingMediaInfo::TPendingMediaInfo(const String& FileName, const String& LibPath, bool OnThread) {
    if (LibPath.isEmpty() || !rtl::FileExists(LibPath)) return;
    if (base::GetFileSizeSafe(FileName) == 0) return;
    if (!LoadMediaInfoLib(LibPath)) return;
    F = std::make_unique<TState>(FileName, LibPath);
    F->Settled = ReadSettledFileIdentity(FileName, F->Identity);
    if (F->Settled) {
        F->Kept = FindMediaInfoSnapshot(FileName, LibPath, F->Identity);
        if (F->Kept) return;
    }
    if (OnThread) {
        try {
            F->Worker = std::thread([State = F.get()] { State->Open(); });
            return;
        } catch (const std::system_error&) {
            // no thread to be had: the file is opened here instead
        }
    }
    F->Open();
}

TPendingMediaInfo::~TPendingMediaInfo() {
    if (F && F->Worker.joinable()) F->Worker.join();
}

void TPendingMediaInfo::Apply(TVideoFileInfo& Info) {
    if (!F) return;
    if (F->Kept) {
        TVideoFileInfo FromKept = Info;
        const TReader R(*F->Kept);
        ReadValues(R, F->Kept->Report, FromKept);
        if (!R.Missed()) {
            Info = std::move(FromKept);
            return;
        }
        // The snapshot lacks a value asked for: the file is read as if there were none.
        F->Kept.reset();
        if (!F->File) F->Open();
    }
    if (F->Worker.joinable()) F->Worker.join();
    if (!F->Opened) return;
    auto Record = F->Settled ? std::make_shared<TMediaInfoSnapshot>() : nullptr;
    ReadValues(TReader(F->File->Handle(), Record.get()), F->Report, Info);
    if (!Record) return;
    Record->Report = F->Report;
    KeepMediaInfoSnapshot(F->FileName, F->LibPath, F->Identity, std::move(Record));
    F->Settled = false; // kept once
}

void ReadMediaInfo(const String& FileName, const String& LibPath, TVideoFileInfo& Info) {
    TPendingMediaInfo(FileName, LibPath, false).Apply(Info);
}

} // namespace engine
