// app/engine/MediaInfoReport.h: what the media-analysis library reports about a file, read into a
// TVideoFileInfo: its full text report, the stream counts, the container and the video and audio streams.
#pragma once
#include <memory>

#include "app/engine/Types.h"

namespace engine {

// Completes Info from the library at LibPath. Does nothing when the library file is missing, the media
// file is empty or missing, the library cannot be loaded, or it cannot open the file. Callers reset
// NumberOfDataStreams first (it is added to).
void ReadMediaInfo(const String& FileName, const String& LibPath, TVideoFileInfo& Info);

// ReadMediaInfo in two halves. The object loads the library and, OnThread, lets the library open and
// report on the file on a thread of its own (its slow part), so that the caller can wait for something
// else meanwhile; Apply waits for that and reads the values into Info as ReadMediaInfo does. Apply may be
// called again (the file is read once, its values as often as asked); the library must not be unloaded
// while the object lives. The first Apply of an opening keeps what it read (MediaInfoSnapshots.h); a
// later object for the file, while the file is unchanged, reads that instead of opening it again.
class TPendingMediaInfo {
public:
    TPendingMediaInfo(const String& FileName, const String& LibPath, bool OnThread);
    ~TPendingMediaInfo();
    TPendingMediaInfo(const TPendingMediaInfo&) = delete;
    TPendingMediaInfo& operator=(const TPendingMediaInfo&) = delete;
    void Apply(TVideoFileInfo& Info);

private:
    struct TState;
    std::unique_ptr<TState> F; // none when the library has nothing to say about the file
};

// The library's size text "1.20 MiB (45%)" as "1.20 MB" and 45 (Percent untouched without a "(").
void ReadStreamSizeText(const String& Text, String& SizeStr, uint8_t& Percent);
// The audio codec name from the library's format, version, codec hint and codec information.
String MediaInfoAudioCodecName(const String& Format, const String& Version, const String& Hint,
                               const String& Info);
// An audio bit rate in kbit/s: "128000" or "128000 / 96000" (their mean), divided by 1000; false when
// the text is neither. A negative value gives 0.
bool ReadMediaInfoAudioBitrate(const String& Text, int& Kbps);

} // namespace engine
