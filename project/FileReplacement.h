#pragma once
// A new version of a user's file written beside it and put in place with one rename, so that
// the old version stays whole until the new one is: the file a symbolic link leads to is the one
// replaced, the new version keeps the old one's mode and (where allowed) owner, and a file the
// user may not write is refused, not replaced. A file with more than one name (hard links) is
// written in place once the new version is complete beside it and the disk space for it is
// taken, so that every name keeps it.
//
// Threads: any; one object per save.

#include <QIODevice>

#include <string>

// The file a save of FileName replaces: FileName itself, or the file its links lead to.
std::string ReplacedFileOf(const std::string &FileName);

// Deletes Temp when it is a plain file no save holds any more (left by an interrupted save).
void RemoveUnheldTemporary(const std::string &Temp);

// Why a replacement failed, besides its text.
enum class TReplaceFailure { None, ReadOnly, DiskFull, Other };

// The temporary file being written: created exclusively and held (locked) until it replaces
// the target or is dropped; a dropped one is deleted. Writes are buffered and every error keeps
// the system's own cause.
class TReplacementFile : public QIODevice {
public:
    TReplacementFile() = default;
    ~TReplacementFile() override;
    TReplacementFile(const TReplacementFile &) = delete;
    TReplacementFile &operator=(const TReplacementFile &) = delete;

    // Creates Temp for a new version of Target (whose links must already be resolved).
    bool create(const std::string &Temp, const std::string &Target);
    // Writes out, syncs, takes the target's mode and owner, renames over the target and syncs
    // the folder (or copies into a target of several names). On a failure before the rename
    // the target is untouched; a failed copy leaves the new version beside it.
    bool commit();

    bool isSequential() const override { return false; }
    TReplaceFailure failure() const { return FFailure; }
    const std::string &error() const { return FError; }
    // True once the temporary file is complete on disk: a failed rename leaves it for the user.
    bool keptTemporary() const { return FKept; }
    // Where a failed commit left the complete new version; empty when it left none.
    std::string keptVersion() const { return FKept ? FTemp : std::string(); }
    // A copy into a file of several names failed after it began: the old version is gone.
    bool targetDamaged() const { return FTargetDamaged; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *Data, qint64 Size) override;

private:
    bool fail(const std::string &What, int Code);
    bool writeOut();
    bool writeIntoTarget();
    bool failReplacing(int Code);
    void drop();

    int FFd = -1;
    std::string FTemp, FTarget;
    std::string FBuffer;
    bool FTargetExisted = false;
    unsigned FMode = 0, FUid = 0, FGid = 0;
    unsigned long FLinks = 1;
    bool FKept = false;
    bool FTargetDamaged = false;
    TReplaceFailure FFailure = TReplaceFailure::None;
    std::string FError;
};
