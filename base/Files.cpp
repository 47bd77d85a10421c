// base/Files.cpp
#include "base/Files.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/DateUtils.h"
#include "rtl/Files.h"
#include "rtl/Streams.h"

namespace base {

// Deletes a file and reports its size, times, attributes and name parts. GetFileInfoRec gathers
// the reports into one record: it clears the record, stops if the file is missing, then expands
// the name and uses that full path for the remaining queries. Sizes come from a stream first and
// from a bare descriptor if the stream raises. Failures are told by a false or -1 result in most
// helpers.
void TFileNameRec::Clear() {
    *this = TFileNameRec();
}

void TFileInfoRec::Clear() {
    *this = TFileInfoRec();
}

namespace {

bool EntryExists(const String& FileName) {
    struct stat St;
    return ::lstat(rtl::Native(FileName).constData(), &St) == 0;
}

} // namespace

bool ForceDeleteFile(const String& FileName) {
    try {
        if (!rtl::DeleteFile(FileName)) {
            // Clears the attributes, read-only among them, that may have blocked the first
            // attempt.
            rtl::FileSetAttr(FileName, 0);
            rtl::DeleteFile(FileName);
        }
    } catch (...) {
    }
    // The answer rests on whether the entry is gone, not on the delete calls, so a file that never
    // existed gives true. lstat looks at a link itself, so a dangling link still counts as
    // present.
    return !EntryExists(FileName);
}

int64_t FileSizeByStream(const String& FileName) {
    // A missing file gives 0 without raising, so GetFileSizeSafe returns 0 for it and never tries
    // the handle; -1 means that the handle route failed too.
    if (!rtl::FileExists(FileName)) return 0;
    rtl::TFileStream Stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    return Stream.Size();
}

int64_t FileSizeByHandle(const String& FileName) {
    // O_PATH asks for no access rights, so a file we may not read still gives its size.
    const int Fd = ::open(rtl::Native(FileName).constData(), O_PATH | O_CLOEXEC);
    if (Fd < 0) return -1;
    struct stat St;
    const int Rc = ::fstat(Fd, &St);
    ::close(Fd);
    return Rc == 0 ? int64_t(St.st_size) : -1;
}

int64_t GetFileSizeSafe(const String& FileName) {
    try {
        return FileSizeByStream(FileName);
    } catch (const rtl::Exception&) {
        return FileSizeByHandle(FileName);
    }
}

namespace {

rtl::TDateTime FileTimeToLocal(const rtl::TFileTime& Time) {
    // The cast widens the high half before the shift, which would overflow 32 bits. Worked
    // through, 116444736000000000 ticks divided by 864000000000 per day is 134774 days; less
    // 109205 that leaves 25569, which is 1970-01-01.
    const uint64_t Ticks = (uint64_t(Time.dwHighDateTime) << 32) | Time.dwLowDateTime;
    // 100-ns ticks since 1601 to days since 1899-12-30 (109205 days apart).
    const rtl::TDateTime Utc = double(Ticks) / 864000000000.0 - 109205.0;
    return rtl::UTCToLocal(Utc);
}

bool IsZero(const rtl::TFileTime& Time) {
    return Time.dwHighDateTime == 0 && Time.dwLowDateTime == 0;
}

} // namespace

bool ReadFileTimes(const String& FileName, rtl::TDateTime& Creation, rtl::TDateTime& LastAccess,
                   rtl::TDateTime& LastWrite) {
    rtl::TSearchRec Rec;
    if (rtl::FindFirst(FileName, rtl::faAnyFile, Rec) != 0) return false;
    const rtl::TWin32FindData Data = Rec.FindData;
    rtl::FindClose(Rec);
    LastWrite = FileTimeToLocal(Data.ftLastWriteTime);
    LastAccess = FileTimeToLocal(Data.ftLastAccessTime);
    // A file system that keeps no creation time: the last write stands in, as the run-time library does.
    Creation = IsZero(Data.ftCreationTime) ? LastWrite : FileTimeToLocal(Data.ftCreationTime);
    return true;
}

bool GetFileAttributesRec(TFileAttributesRec& Attrs, const String& FileName) {
    Attrs = TFileAttributesRec();
    const int A = rtl::FileGetAttr(FileName);
    // Has to come before the masks: -1 has all bits set and would turn every flag on.
    if (A == -1) return false;
    Attrs.ValidAttributes = true;
    Attrs.ReadOnly = A & 0x1;
    Attrs.Hidden = A & 0x2;
    Attrs.SysFile = A & 0x4;
    Attrs.VolumeID = A & 0x8;
    Attrs.Directory = A & 0x10;
    Attrs.Archive = A & 0x20;
    Attrs.Normal = A & 0x80;
    Attrs.Temporary = A & 0x100;
    Attrs.SymLink = A & 0x400;
    Attrs.Compressed = A & 0x800;
    Attrs.Encrypted = A & 0x4000;
    Attrs.Virtual = A & 0x10000;
    Attrs.AnyFile = A & 0x1FF;
    return true;
}

void GetFileNameRec(TFileNameRec& Rec, const String& FileName) {
    Rec.FullFileName = rtl::ExpandFileName(FileName);
    Rec.ShortFileName = rtl::ExtractFileName(FileName);
    Rec.BaseFileName = rtl::ChangeFileExt(Rec.ShortFileName, String());
    Rec.Directory = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(Rec.FullFileName));
    Rec.Path = rtl::IncludeTrailingPathDelimiter(Rec.Directory);
    // For /data/a.tar.gz the extension is gz, BaseFileName a.tar, Directory /data and Path /data/.
    // A name ending in a bare dot leaves both extension fields empty.
    Rec.ExtensionWithoutDot = rtl::ExtractFileExt(Rec.ShortFileName).mid(1);
    Rec.ExtensionWithDot = Rec.ExtensionWithoutDot.isEmpty() ? String() : u'.' + Rec.ExtensionWithoutDot;
}

bool GetFileInfoRec(TFileInfoRec& Info, const String& FileName) {
    Info.Clear();
    if (!rtl::FileExists(FileName)) return false;
    Info.Exists = true;
    GetFileNameRec(Info.FileNameRec, FileName);
    const String& Full = Info.FileNameRec.FullFileName;
    const int A = rtl::FileGetAttr(Full);
    Info.ReadOnly = A != -1 && (A & rtl::faReadOnly);
    Info.Size = GetFileSizeSafe(Full);
    // The results of this call and the next are not checked: if the file vanishes meanwhile, the
    // times keep their cleared values and the function still returns true.
    ReadFileTimes(Full, Info.CreationTime, Info.LastAccessTime, Info.LastWriteTime);
    GetFileAttributesRec(Info.Attributes, Full);
    return true;
}

} // namespace base
