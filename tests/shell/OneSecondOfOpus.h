// tests/shell/OneSecondOfOpus.h: a run's analysis of any input, standing in for the tools: a second of Opus.
#pragma once
#include "app/engine/Types.h"

namespace shell_test {

inline engine::TVideoFileInfo OneSecondOfOpus(const QString& FileName, const QString& = QString()) {
    engine::TVideoFileInfo info;
    info.SetFileName(FileName);
    info.Seconds = 1;
    info.NumberOfAudioStreams = 1;
    info.AudioStreams[0].Exists = true;
    info.AudioStreams[0].CodecFF = QStringLiteral("opus");
    return info;
}

} // namespace shell_test
