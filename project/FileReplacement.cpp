#include "project/FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Written out in pieces of this size: the document arrives in many small writes.
constexpr size_t kBufferSize = 1 << 20;

void syncFolderOf(const std::string &File) {
    const fs::path parent = fs::path(File).parent_path();
    const int fd =
        ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // some file systems cannot sync a folder; the rename is done all the same
    ::close(fd);
}

// Takes the disk space for Size bytes of Fd without changing a byte of it; 0 or the error.
int reserveRoom(int Fd, off_t Size) {
    if (Size <= 0)
        return 0;
    int result = 0;
    do
        result = ::fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, Size);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // A file system that cannot reserve: its free space must hold what the file grows by.
    struct stat st {};
    struct statvfs disk {};
    if (::fstat(Fd, &st) != 0 || ::fstatvfs(Fd, &disk) != 0)
        return errno;
    const auto held = static_cast<unsigned long long>(st.st_blocks) * 512;
    const auto free = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
    const auto needed = static_cast<unsigned long long>(Size);
    return needed <= held || needed - held <= free ? 0 : ENOSPC;
}

} // namespace

std::string ReplacedFileOf(const std::string &FileName) {
    std::error_code error;
    if (!fs::is_symlink(FileName, error))
        return FileName;
    // A link that leads nowhere (or in a loop) is replaced itself.
    const fs::path target = fs::canonical(FileName, error);
    return error ? FileName : target.string();
}

void RemoveUnheldTemporary(const std::string &Temp) {
    // Not blocking: a FIFO of that name must not hold the save up.
    const int fd = ::open(Temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(Temp.c_str());
    ::close(fd);
}

TReplacementFile::~TReplacementFile() { drop(); }

bool TReplacementFile::fail(const std::string &What, int Code) {
    FFailure = Code == ENOSPC || Code == EDQUOT ? TReplaceFailure::DiskFull
               : Code == EROFS                  ? TReplaceFailure::ReadOnly
                                                : TReplaceFailure::Other;
    FError = What + ": " + std::generic_category().message(Code);
    setErrorString(QString::fromStdString(FError));
    return false;
}

bool TReplacementFile::create(const std::string &Temp, const std::string &Target) {
    drop();
    FTemp = Temp;
    FTarget = Target;
    struct stat st {};
    FTargetExisted = ::stat(Target.c_str(), &st) == 0;
    if (FTargetExisted) {
        if (!S_ISREG(st.st_mode))
            return fail("\"" + Target + "\" is not a plain file", EISDIR);
        FMode = st.st_mode & 0777;
        FLinks = st.st_nlink;
        FUid = st.st_uid;
        FGid = st.st_gid;
        // Write protection is the user's word: the rename would pass it by.
        if (::access(Target.c_str(), W_OK) != 0 &&
            (errno == EACCES || errno == EPERM || errno == EROFS)) {
            fail("\"" + Target + "\" is read-only", errno);
            FFailure = TReplaceFailure::ReadOnly;
            return false;
        }
    }
    // A new version of a private file is private from its first byte.
    FFd = ::open(Temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                 FTargetExisted ? 0600 : 0666);
    if (FFd < 0)
        return fail("Cannot create file \"" + Temp + "\"", errno);
    // Held while it is written: a later save's clean-up leaves it alone.
    ::flock(FFd, LOCK_EX | LOCK_NB);
    QIODevice::open(QIODevice::WriteOnly);
    return true;
}

qint64 TReplacementFile::writeData(const char *Data, qint64 Size) {
    if (FFd < 0 || FFailure != TReplaceFailure::None)
        return -1;
    FBuffer.append(Data, size_t(Size));
    if (FBuffer.size() >= kBufferSize && !writeOut())
        return -1;
    return Size;
}

bool TReplacementFile::writeOut() {
    size_t done = 0;
    while (done < FBuffer.size()) {
        const ssize_t n = ::write(FFd, FBuffer.data() + done, FBuffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("Cannot write to \"" + FTemp + "\"", n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
    FBuffer.clear();
    return true;
}

bool TReplacementFile::commit() {
    if (FFd < 0 || FFailure != TReplaceFailure::None)
        return false;
    if (!writeOut())
        return false;
    if (::fsync(FFd) != 0)
        return fail("Cannot save file \"" + FTemp + "\"", errno);
    if (FTargetExisted) {
        // The owner stays where the system lets us keep it (root; a group the user is in).
        if (::fchown(FFd, FUid, FGid) != 0)
            (void)!::fchown(FFd, uid_t(-1), FGid);
        if (::fchmod(FFd, FMode) != 0)
            return fail("Cannot set the permissions of \"" + FTemp + "\"", errno);
    }
    FKept = true;
    if (FLinks > 1)
        return writeIntoTarget();
    // Renamed while still held, so that no clean-up takes it away in between.
    if (::rename(FTemp.c_str(), FTarget.c_str()) != 0)
        return failReplacing(errno);
    FTemp.clear();
    syncFolderOf(FTarget);
    QIODevice::close();
    ::close(FFd);
    FFd = -1;
    return true;
}

bool TReplacementFile::failReplacing(int Code) {
    return fail("The project was written to \"" + FTemp + "\" but could not replace \"" + FTarget +
                    "\"",
                Code);
}

bool TReplacementFile::writeIntoTarget() {
    // A rename would give the new version to this name only and leave the other names of the
    // file with the old one. The complete copy is first given a name no clean-up takes, so that
    // an interrupted copy into the file still leaves the whole new version on disk.
    const fs::path temp(FTemp);
    const std::string kept =
        (temp.parent_path() / (fs::path(FTarget).stem().string() + " (new version).qlvp")).string();
    if (::renameat2(AT_FDCWD, FTemp.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
        FTemp = kept;
    const int target = ::open(FTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (target < 0)
        return failReplacing(errno);
    const off_t size = ::lseek(FFd, 0, SEEK_END);
    // The space for the whole new version is taken before the old one is touched: a disk that
    // fills up half-way through the copy would leave every name with a cut project.
    if (const int error = size < 0 ? errno : reserveRoom(target, size); error != 0) {
        ::close(target);
        return failReplacing(error);
    }
    off_t offset = 0;
    int error = 0;
    while (error == 0 && offset < size) {
        const ssize_t n =
            ::copy_file_range(FFd, &offset, target, nullptr, size_t(size - offset), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
    }
    if (error == 0 && (::ftruncate(target, size) != 0 || ::fsync(target) != 0))
        error = errno;
    ::close(target);
    if (error != 0) {
        FTargetDamaged = true;
        return fail("The project \"" + FTarget + "\" was damaged while the new version from \"" +
                        FTemp + "\" was copied into it",
                    error);
    }
    ::unlink(FTemp.c_str());
    FTemp.clear();
    QIODevice::close();
    ::close(FFd);
    FFd = -1;
    return true;
}

void TReplacementFile::drop() {
    if (FFd < 0)
        return;
    if (!FKept && !FTemp.empty())
        ::unlink(FTemp.c_str());
    if (isOpen())
        QIODevice::close();
    ::close(FFd);
    FFd = -1;
    FBuffer.clear();
}
