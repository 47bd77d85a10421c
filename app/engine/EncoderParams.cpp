// The encoder's parameters from the encoder panel and the current file's analysis.
#include "app/engine/EncoderParams.h"

#include <QDir>

#include "app/engine/ConRun.h"
#include "app/engine/Procs.h"
#include "base/DateTime.h"
#include "base/Strings.h"
#include "rtl/Files.h"
#include "rtl/Math.h"
#include "rtl/SysUtils.h"

namespace engine {

namespace {

// Turns the panel's settings and the analysis of one input into option strings for FFmpeg and
// FFplay. GetEncodingParams drives the work: it builds the audio options, then the time range,
// then the seek options, and last the player, preview and one-pass strings made from them. The
// steps share the TEncodingParams record, each reading what earlier ones stored, so their order
// matters, and the input and output names must be in it beforehand. The one-pass string still
// holds the copy option where a stream has no file type of its own; RunParamsOnePass gives the
// form adjusted for that.
const String MP3Codec = QStringLiteral("libmp3lame");
const String CopyCodec = QStringLiteral("copy");

// 75250 ms gives "75.250" (the encoder) or "0075.250" (the player).
String SecText(int Ms) { return base::MsToSecText(Ms, 0, 3); }
// Pads the seconds to four digits, where SecText pads nothing.
String PlayerSecText(int Ms) { return base::MsToSecText(Ms, 4, 3); }

// The audio stream the track combo names (its index less one, at least the first).
const TAudioStreamInfo& ChosenStream(const TEncoderPanel& Panel, const TVideoFileInfo& Info) {
    // Item 0 (automatic) gives -1 and no selection gives -2; both become the first stream. The
    // upper bound keeps the index inside the fixed array, but it is not compared with the number
    // of streams found.
    int index = Panel.cbAudioTrackNo.ItemIndex() - 1;
    if (index < 0) index = 0;
    if (index >= MaxAudioStreams) index = MaxAudioStreams - 1;
    return Info.AudioStreams[index];
}

// The chosen stream's codec: the encoder's name, else the library's.
String ChosenCodec(const TEncoderPanel& Panel, const TVideoFileInfo& Info) {
    // The result refers into Info, so Info must outlive its use.
    const TAudioStreamInfo& stream = ChosenStream(Panel, Info);
    return stream.CodecFF.isEmpty() ? stream.Codec : stream.CodecFF;
}

int TimeMs(const TSpinEditModel& H, const TSpinEditModel& M, const TSpinEditModel& S, const TSpinEditModel& Ms) {
    // The fields' upper limits, 24 h 60 min 60 s 999 ms, come to 90060999 ms, well within an int.
    return (GetSpinEditInt(H) * 3600 + GetSpinEditInt(M) * 60 + GetSpinEditInt(S)) * 1000 + GetSpinEditInt(Ms);
}

} // namespace

// ---- helpers ---------------------------------------------------------------------------------------------

rtl::Char LocaleDecimalSeparator() { return rtl::FormatSettings.DecimalSeparator; }

// 150 gives "1.50". FormatFloat writes the locale's decimal separator, but the volume filter needs
// a dot: a comma separates filters in FFmpeg, so "1,50" would be misread.
String VolumeToFactorStr(int Percent) {
    String s = rtl::FormatFloat(QStringLiteral("0.00"), Percent * 0.01);
    const int p = s.indexOf(LocaleDecimalSeparator());
    if (p >= 0) s[p] = u'.';
    return s;
}

// The first match wins, so narrow tests stand before wide ones. Callers in this unit pass an empty
// Default and take an empty result to mean that the codec has no file type of its own.
String CodecToFileExt(const String& Codec, const String& Default) {
    const String c = rtl::Trim(Codec.toLower());
    auto has = [&](const char16_t* Part) { return c.contains(QString::fromUtf16(Part)); };
    auto is = [&](const char16_t* Name) { return c == QString::fromUtf16(Name); };
    const String prefix = c.left(3);

    // Must precede the "pcm_s" test below, which would match this name too and give "wav".
    if (is(u"pcm_s16be")) return QStringLiteral("aiff");
    if (has(u"pcm_s") || has(u"pcm_u")) return QStringLiteral("wav");
    if (has(u"mp3")) return QStringLiteral("mp3");
    if (has(u"truehd")) return QStringLiteral("thd");
    if (is(u"liba52")) return QStringLiteral("ac3");
    if (is(u"ac3") || has(u"ac-3")) return QStringLiteral("ac3");
    if (has(u"wmav") || has(u"wma")) return QStringLiteral("wma");
    if (is(u"mpeg4aac") || is(u"aac") || is(u"libfaad") || is(u"libfaac") || is(u"libfdk_aac") || is(u"mp4a"))
        return AacFileExt;
    if (is(u"mp2")) return QStringLiteral("mp2");
    if (is(u"mp1")) return QStringLiteral("mpa");
    if (is(u"flac")) return QStringLiteral("flac");
    if (is(u"vorbis")) return QStringLiteral("ogg");
    if (is(u"alac")) return QStringLiteral("m4a");
    if (prefix == QStringLiteral("dts")) return QStringLiteral("dts");
    if (prefix == QStringLiteral("amr")) return QStringLiteral("amr");
    // Picks up the PCM names that neither "pcm_s" nor "pcm_u" matched, such as "pcm_f32le" and
    // "pcm_alaw".
    if (prefix == QStringLiteral("pcm")) return QStringLiteral("wav");
    if (is(u"wavpack")) return QStringLiteral("wv");
    return Default;
}

// Rounds up to the next standard rate: 100 gives 112. Values outside Min..Max return the bound
// itself, without rounding.
uint16_t RoundToStdBitrate(int Bitrate, int Default, int Min, int Max) {
    if (Bitrate < Min) return static_cast<uint16_t>(Min);
    if (Bitrate > Max) return static_cast<uint16_t>(Max);

    int result = Default;
    static const int ladder[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    bool found = false;
    for (int rung : ladder)
        if (rung >= Bitrate) {
            result = rung;
            found = true;
            break;
        }
    // Above 320 the steps are 64 apart, so 400 gives 448. Default is left only for a rate over
    // 1472, which a caller with a Max of 320 never reaches.
    for (int rung = 384; !found && rung <= 1472; rung += 64)
        if (rung >= Bitrate) {
            result = rung;
            found = true;
        }

    // Rates a little above a standard one are that rate, not the next.
    struct TSnap { int From, To, Rate; };
    // Applied after the ladder and overrides it: 129 was rounded up to 160 and comes back to 128,
    // while 131 stays at 160.
    static const TSnap snaps[] = {{128, 130, 128}, {160, 170, 160}, {192, 200, 192}, {224, 230, 224}, {256, 266, 256}};
    for (const TSnap& s : snaps)
        if (Bitrate >= s.From && Bitrate <= s.To) result = s.Rate;
    return static_cast<uint16_t>(result);
}

// ---- the encoder command line --------------------------------------------------------------------------

String GetAudioCodecStr(const TEncoderPanel& Panel) {
    switch (Panel.cbOutputFormat.ItemIndex()) {
    case ofMP3: return MP3Codec;
    case ofExtract: return CopyCodec;
    // WAV names no codec, which leaves the choice to FFmpeg's default for the output format.
    default: return String();
    }
}

String GetMapParams(const TEncoderPanel& Panel, const TVideoFileInfo& Info) {
    const int n = Panel.cbAudioTrackNo.ItemIndex();
    // Item 0 leaves the choice of stream to FFmpeg. A number beyond the streams of this file also
    // gives no option, so a selection left from another file cannot address a missing stream.
    if (n < 1 || n > MaxAudioStreams || Info.NumberOfAudioStreams < n) return String();
    // The combo counts audio streams from 1, while "-map" takes the stream's index in the file: if
    // the first audio stream has StreamIndex 1, item 1 gives "-map 0:1".
    return QStringLiteral("-map 0:") + QString::number(Info.AudioStreams[n - 1].StreamIndex);
}

bool ExtractsAsPcm(const TEncoderPanel& Panel, const TVideoFileInfo& Info) {
    // Must use the same test as GetExt. If the two disagreed, a copied stream could land in a file
    // named ".wav", or a decoded one under the codec's own extension.
    return Panel.cbOutputFormat.ItemIndex() == ofExtract && CodecToFileExt(ChosenCodec(Panel, Info), String()).isEmpty();
}

String GetExt(const TEncoderPanel& Panel, const TVideoFileInfo& Info, bool bIncludeDot) {
    String ext;
    switch (Panel.cbOutputFormat.ItemIndex()) {
    case ofMP3: ext = QStringLiteral("mp3"); break;
    case ofExtract:
        // A stream without a file type of its own is decoded to PCM in a WAV file, named in lower case
        // as every other output (a file system that tells case apart would otherwise hold "x.wav" and
        // "x.WAV" side by side).
        ext = CodecToFileExt(ChosenCodec(Panel, Info), String());
        if (ext.isEmpty()) ext = QStringLiteral("wav");
        break;
    default: ext = QStringLiteral("wav"); break;
    }
    return bIncludeDot ? u'.' + ext : ext;
}

String GetAudioParamsStr(const TEncoderPanel& Panel, const TVideoFileInfo& Info, TEncodingParams& ep,
                         [[maybe_unused]] bool ShowErrors) {
    String S;
    int invalid = 0;
    const bool mp3 = Panel.cbOutputFormat.ItemIndex() == ofMP3;

    ep.AudioCodec = GetAudioCodecStr(Panel);
    switch (Panel.cbBitrateMode.ItemIndex()) {
    case 0: ep.MP3BitrateMode = bmCbr; break;
    case 1: ep.MP3BitrateMode = bmAbr; break;
    default: ep.MP3BitrateMode = bmPreset; break;
    }
    // The mode is stored for each output format, but the bitrate below stays -1 unless the output
    // is MP3, so WAV and extraction get no "-b:a".
    const bool byBitrate = ep.MP3BitrateMode == bmCbr || ep.MP3BitrateMode == bmAbr;
    ep.AudioBitrate = -1;
    ep.LamePreset = -1;
    ep.AudioBitrateInvalid = ep.AudioSamplingInvalid = false;

    if (mp3 && byBitrate) {
        int value = 0;
        if (Panel.IsAuto(Panel.cbAudioBitrate.Text())) {
            ep.AudioBitrate = ChosenStream(Panel, Info).Bitrate;
            // Used when the analysis found no bitrate for the stream.
            if (ep.AudioBitrate <= 0) ep.AudioBitrate = 128;
            // Constant bitrate needs a standard rate: a source at 100 becomes 112, and one at 1411
            // becomes 320. Average bitrate takes the source's rate unchanged, and a typed number
            // is not rounded in either mode.
            if (ep.MP3BitrateMode == bmCbr) ep.AudioBitrate = RoundToStdBitrate(ep.AudioBitrate, 64, 64, 320);
        } else if (TryWholeNumber(Panel.cbAudioBitrate.Text(), value)) {
            ep.AudioBitrate = value;
        } else {
            ep.AudioBitrateInvalid = true;
            ++invalid;
        }
    }

    ep.AudioSampling = -1;
    if (!Panel.IsAuto(Panel.cbAudioSampling.Text())) {
        int value = 0;
        if (TryWholeNumber(Panel.cbAudioSampling.Text(), value))
            ep.AudioSampling = value;
        else
            ep.AudioSamplingInvalid = true, ++invalid;
    }

    ep.AudioChannels = -1;
    if (!Panel.IsAuto(Panel.cbAudioChannels.Text())) {
        const String text = Panel.cbAudioChannels.Text();
        // Items such as "2 - Stereo" carry a label, so only the part before the first blank is
        // parsed. A text without a blank is parsed whole.
        const int blank = text.indexOf(u' ');
        int value = 0;
        if (TryWholeNumber(blank >= 0 ? text.left(blank) : text, value)) ep.AudioChannels = value;
    }

    if (mp3) {
        const int stereo = Panel.cbAudioStereoMode.ItemIndex();
        // Index 1 is mono, where joint stereo has no meaning, so the stereo mode is left out.
        if (Panel.cbAudioChannels.ItemIndex() != 1) {
            if (stereo == 1) S += QStringLiteral(" -joint_stereo 0");
            if (stereo == 2) S += QStringLiteral(" -joint_stereo 1");
        }
        const int quality = Panel.cbAudioAlgoQuality.ItemIndex();
        // Index 0 is "Auto" and adds nothing. The others lie one above their level: index 3, "2 -
        // Recommended", gives 2.
        if (quality > 0) S += QStringLiteral(" -compression_level ") + QString::number(quality - 1);
        if (Panel.chAudioLowpass) S += QStringLiteral(" -cutoff ") + QString::number(GetSpinEditInt(Panel.spedAudioLowpass));
    }

    ep.AudioVolume = static_cast<int>(rtl::Round(Panel.tbAudioVolume.Position));

    if (ep.AudioBitrate > 0 && byBitrate) {
        S += QStringLiteral(" -b:a ") + QString::number(ep.AudioBitrate) + u'k';
        if (ep.MP3BitrateMode == bmAbr) S += QStringLiteral(" -abr 1");
    }

    if (mp3 && ep.MP3BitrateMode == bmPreset) {
        const int preset = Panel.cbPresets.ItemIndex();
        // The first preset is a constant bitrate, not a quality level, so it needs its own option;
        // after it, index 3 gives "-q:a 2".
        if (preset == 0) S += QStringLiteral(" -b:a 320k");
        if (preset > 0) S += QStringLiteral(" -q:a ") + QString::number(preset - 1);
    }

    if (ep.AudioSampling > 0) S += QStringLiteral(" -ar ") + QString::number(ep.AudioSampling);
    if (ep.AudioChannels > 0) S += QStringLiteral(" -ac ") + QString::number(ep.AudioChannels);
    if (ep.AudioVolume != 100) S += QStringLiteral(" -af volume=") + VolumeToFactorStr(ep.AudioVolume);

    // Each option so far begins with a blank, so the codec can go in front without one being
    // added.
    if (!ep.AudioCodec.isEmpty()) S = QStringLiteral("-c:a ") + ep.AudioCodec + S;
    S.remove(u'"');

    // Copying does not re-encode, so FFmpeg cannot apply filters or a new rate; all collected
    // options are dropped. Testing this first also means that an unreadable sampling rate does not
    // stop an extraction.
    if (ep.AudioCodec == CopyCodec)
        S = QStringLiteral("-c:a copy");
    else if (invalid > 0)
        return QStringLiteral("ERROR");

    // Added after the copy case has replaced S, since the choice of track applies to copying too.
    // When no map option results, the extra blank goes with the final Trim.
    if (Panel.cbAudioTrackNo.ItemIndex() > 0) S += u' ' + GetMapParams(Panel, Info);
    // One blank after "-sn" also when no codec option leads the rest (WAV).
    return rtl::Trim(QStringLiteral("-vn -sn ") + rtl::TrimLeft(S));
}

// Fills the range in ep and returns the options that limit the length. The start is only stored
// here; GetEncodingParams turns it into seek options. A chapter row takes its own times and
// ignores the panel's range.
String GetAdditionalParamsStr(const TEncoderPanel& Panel, TEncodingParams& ep, [[maybe_unused]] bool ShowErrors,
                              const TFileRowInfo* Row) {
    String T;
    if (Row != nullptr && Row->bChapter) {
        const int start = Row->ChapterStartMs;
        const int end = Row->ChapterEndMs;
        // Cells still at -1 give a difference of 0 and so count as no range.
        if (end - start > 0) {
            ep.StartOffsetMs = start;
            ep.EndOffsetMs = end;
            ep.DurationMs = end - start;
        } else {
            // A chapter without a usable range is converted whole, never with another row's range.
            ep.StartOffsetMs = -1;
            ep.EndOffsetMs = -1;
            ep.DurationMs = -1;
        }
    } else {
        ep.DurationMs = -1;
        ep.StartOffsetMs = -1;
        if (Panel.chTimeStart) {
            const int start = TimeMs(Panel.spedTimeStartH, Panel.spedTimeStartM, Panel.spedTimeStartS, Panel.spedTimeStartMs);
            // A start of zero stays at -1, so that no seek option is written for it.
            if (start > 0) ep.StartOffsetMs = start;
        }
        ep.EndOffsetMs = -1;
        if (Panel.chTimeEnd) {
            ep.EndOffsetMs = TimeMs(Panel.spedTimeEndH, Panel.spedTimeEndM, Panel.spedTimeEndS, Panel.spedTimeEndMs);
            // An end before the start leaves nothing to convert: start 8000 and end 5000 set the
            // end to 0, the length becomes -8000 and is then raised to 0.
            if (ep.StartOffsetMs > 0 && ep.EndOffsetMs < ep.StartOffsetMs) ep.EndOffsetMs = 0;
            if (ep.EndOffsetMs >= 0) {
                ep.DurationMs = ep.EndOffsetMs - ep.StartOffsetMs;
                // The unset start is -1, so the subtraction above added one: an end of 60000 gave
                // 60001, and this brings it back to 60000.
                if (ep.StartOffsetMs < 0) ep.DurationMs -= 1;   // no start: the length is the end itself
                if (ep.DurationMs < 0) ep.DurationMs = 0;
            }
        }
    }
    if (ep.DurationMs >= 0) T = QStringLiteral(" -t ") + SecText(ep.DurationMs);
    // The encoder copies the source's chapter table into the output, cut and shifted to the range: a
    // chapter's own file holds none.
    if (Row != nullptr && Row->bChapter) T += QStringLiteral(" -map_chapters -1");
    return rtl::Trim(T);
}

void GetEncodingParams(const TEncoderPanel& Panel, const TVideoFileInfo& Info, TEncodingParams& ep, bool ShowErrors,
                       const TFileRowInfo* Row, TAppParams& Params) {
    ep.DisableSubtitles = true;
    ep.ffmpeg = GetFFmpegExe(Params);
    ep.ffplay = GetFFplayExe(Params);
    ep.StartOffsetQuickMs = -1;
    ep.StartOffsetSlowMs = -1;

    // The audio options come first and the range second; the seek split below needs StartOffsetMs,
    // which the second call sets.
    ep.ParamsAudio = GetAudioParamsStr(Panel, Info, ep, ShowErrors);
    ep.ParamsAdditional = GetAdditionalParamsStr(Panel, ep, ShowErrors, Row);

    // A long way in, the input seek jumps close (fast, to a key frame) and the output seek does the
    // last 40 s exactly.
    String inputSeek, outputSeek;
    if (ep.StartOffsetMs > 0) {
        // A start of 100000 splits into an input seek of 60000 and an output seek of 40000. At
        // 40000 or less the quick part is zero or negative and only the output seek is used, so
        // readers of this field must test for more than zero.
        ep.StartOffsetQuickMs = ep.StartOffsetMs - 40000;
        if (ep.StartOffsetQuickMs > 0) {
            inputSeek = QStringLiteral("-ss ") + SecText(ep.StartOffsetQuickMs);
            ep.StartOffsetSlowMs = 40000;
            outputSeek = QStringLiteral("-ss ") + SecText(40000) + u' ';
        } else {
            ep.StartOffsetSlowMs = ep.StartOffsetMs;
            outputSeek = QStringLiteral("-ss ") + SecText(ep.StartOffsetMs) + u' ';
        }
    }

    // Without a range the whole length is stored, in full seconds. This has to follow the call
    // that builds the additional options, or the encoder would get a "-t" cut to the whole second,
    // and precede the player's, which reads it.
    if (ep.StartOffsetMs <= 0 && ep.EndOffsetMs <= 0) ep.DurationMs = static_cast<int>(Info.Seconds) * 1000;

    ep.ParamsFFplay = GetFFplayParamsStr(Panel, ep);
    ep.ParamsPreviewEncoding = GetPreviewParams_Encoding(ep);
    ep.ParamsALL = ep.ParamsAudio + u' ' + ep.ParamsAdditional;
    // Position decides the meaning in FFmpeg: "-ss" before "-i" seeks in the input, while after it
    // decoded data is dropped up to that point. "-t" stands after the input as well, so it limits
    // what is written. "-y" overwrites an existing output without asking.
    ep.Params_OnePass = QStringLiteral("-y ") + inputSeek + QStringLiteral(" -i ") + QuoteFileName(ep.fIn) + u' ' +
                        outputSeek + ep.ParamsAudio + u' ' + ep.ParamsAdditional + u' ' + QuoteFileName(ep.fOut);
}

String RemoveFirstCopyOption(const String& Params) {
    return base::ReplaceFirstText(Params, QStringLiteral("-c:a copy"), String(), false);
}

String RunParamsOnePass(const TEncoderPanel& Panel, const TVideoFileInfo& Info, const TEncodingParams& ep) {
    // Without the copy option FFmpeg picks the codec by the output's extension, which GetExt makes
    // "wav" in this case, and so decodes to PCM. ep itself is not changed.
    return ExtractsAsPcm(Panel, Info) ? RemoveFirstCopyOption(ep.Params_OnePass) : ep.Params_OnePass;
}

// ---- the player and the command-line window -----------------------------------------------------------

String GetFFplayParamsStr(const TEncoderPanel& Panel, const TEncodingParams& ep) {
    // Works from the full start offset, not the quick and slow parts. Each piece brings its own
    // blank, so an empty one leaves no gap.
    String start, length, volume;
    if (ep.StartOffsetMs > 0) start = QStringLiteral("-ss ") + PlayerSecText(ep.StartOffsetMs) + u' ';
    if (ep.DurationMs > 0) length = QStringLiteral(" -t ") + PlayerSecText(ep.DurationMs);
    if (Panel.tbAudioVolume.Position != 100)
        volume = QStringLiteral(" -af volume=") +
                 VolumeToFactorStr(static_cast<int>(rtl::Round(Panel.tbAudioVolume.Position))) + u' ';
    const String title = QStringLiteral("Tunewright - ") + rtl::ExtractFileName(ep.fIn) + QStringLiteral(" - Press Q to exit!");
    // Above every other window: a desktop puts a new window of another program beneath the active one,
    // where Play would seem to do nothing.
    return QStringLiteral(" -i ") + QuoteFileName(ep.fIn) + u' ' + start + length + volume +
           QStringLiteral(" -sn -alwaysontop -window_title ") + QuoteFileName(title);
}

String GetPreviewParams_Encoding(const TEncodingParams& ep) {
    String inputSeek, outputSeek;
    // Tests the sign because the quick part can be negative: a start of 30000 leaves -10000 there.
    if (ep.StartOffsetQuickMs > 0) inputSeek = QStringLiteral("-ss ") + PlayerSecText(ep.StartOffsetQuickMs) + u' ';
    if (ep.StartOffsetSlowMs > 0) outputSeek = QStringLiteral("-ss ") + PlayerSecText(ep.StartOffsetSlowMs) + u' ';
    // Relies on the audio and additional options, the seek parts and the player's path already
    // being in ep. The "|" has meaning only to a shell, so this string cannot be passed to the
    // encoder as plain arguments.
    return inputSeek + QStringLiteral(" -i ") + QuoteFileName(ep.fIn) + u' ' + outputSeek + ep.ParamsAudio + u' ' +
           ep.ParamsAdditional + QStringLiteral(" - | ") + QuoteFileName(ep.ffplay) + QStringLiteral(" -i - -window_title ") +
           QuoteFileName(QStringLiteral("Tunewright - Conversion Preview - Press Q to exit!"));
}

String GetPreviewBatFileName() {
    String dir = rtl::EnvironmentName("TMPDIR");
    if (dir.isEmpty()) dir = QStringLiteral("/tmp");
    // TMPDIR may end in a slash; removing it avoids a double one before the file name.
    return rtl::ExcludeTrailingPathDelimiter(dir) + QStringLiteral("/tunewright_preview.sh");
}

String TCmdLineInfo::Text() const {
    // Params can hold a line break of its own, as GetCmdLineInfo puts one before "-vn", so the
    // text may have more than three lines and cannot be split back by line number.
    return u'"' + ExePath + u'"' + QStringLiteral("\r\n") + Params + QStringLiteral("\r\n") + u'"' + OutputName + u'"';
}

TCmdLineInfo GetCmdLineInfo(const TEncoderPanel& Panel, const TVideoFileInfo& Info, const TEncodingParams& ep) {
    TCmdLineInfo info;
    // Starts from the string adjusted for PCM extraction, so the window shows the options as they
    // are run. The changes below are made on a copy, for display.
    String params = RunParamsOnePass(Panel, Info, ep);
    params.replace(QStringLiteral("   "), QStringLiteral(" "));
    // The quoted form goes first; removing the bare name first would leave an empty pair of quotes
    // behind.
    params = base::ReplaceFirstText(params, QStringLiteral("\"<output_file>\""), String(), false);
    params = base::ReplaceFirstText(params, QStringLiteral("<output_file>"), String(), false);
    params = rtl::Trim(params);
    // Comes after the Trim and splits the text for reading: the input and its seek stay on the
    // first line, the output options start the second.
    params = base::ReplaceFirstText(params, QStringLiteral("-vn"), QStringLiteral("\r\n-vn"), false);

    info.Caption = Panel.Texts.CommandLineInfo;
    info.ExePath = ep.ffmpeg;
    info.Params = params;
    // A neutral name with the real extension, for example "output_file.mp3".
    info.OutputName = rtl::Trim(QStringLiteral("output_file") + GetExt(Panel, Info, true));
    return info;
}

} // namespace engine
