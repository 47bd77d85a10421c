#include "rtl/SaveFile.h"

namespace rtl {

bool WriteWholeBeforeCommit(QSaveFile& File, const QByteArray& Bytes, QString* Error) {
    if (File.write(Bytes) == Bytes.size() && File.flush()) return true;
    if (Error) *Error = File.errorString(); // the cancel below puts its own words in its place
    File.cancelWriting();
    return false;
}

} // namespace rtl
