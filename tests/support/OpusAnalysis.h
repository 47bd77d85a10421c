// tests/support/OpusAnalysis.h: a run's analysis of any input, standing in for the prober: one Opus stream
// of the given length.
#pragma once
#include "app/engine/Types.h"

namespace test_support {

inline engine::TVideoFileInfo OpusAnalysis(const QString& FileName, uint32_t Seconds) {
    engine::TVideoFileInfo info;
    info.SetFileName(FileName);
    info.Seconds = Seconds;
    info.NumberOfAudioStreams = 1;
    info.AudioStreams[0].Exists = true;
    info.AudioStreams[0].Codec = QStringLiteral("Opus");
    info.AudioStreams[0].CodecFF = QStringLiteral("opus");
    return info;
}

} // namespace test_support
