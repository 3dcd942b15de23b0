#pragma once

#include <QByteArray>

#include <cstddef>
#include <sys/types.h>
#include <sys/uio.h>

namespace orvinta {

// A file written out of sight in a folder, then given its final name in one step, so that
// nobody sees it half written. Where the file system allows, it has no name at all until
// then (O_TMPFILE), so a kill leaves nothing behind; elsewhere it has a hidden name of its
// own, removed again when this object goes unless it was moved. Every failure throws
// PlatformError.
class TemporaryFile {
public:
    enum class Kind {
        UnnamedWherePossible,
        Named,  // as on a file system without O_TMPFILE
    };

    // Creates the file in folder (which must exist) with mode 0666 less the umask.
    explicit TemporaryFile(const QByteArray& folder, Kind kind = Kind::UnnamedWherePossible);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(const char* data, std::size_t size);
    // The pieces one after another, in as few calls as the system allows; count is at most IOV_MAX.
    void Write(const iovec* pieces, int count);
    void SetMode(mode_t mode);
    void Sync();
    // Gives it name within the folder; fails when something already has that name.
    void MoveToNewName(const QByteArray& name);
    // Puts it in place of name within the folder, replacing what stood there.
    void MoveOverName(const QByteArray& name);

private:
    void Flush();
    // Gives the unnamed file name; the error number, or 0.
    int LinkAs(const QByteArray& name);

    int folder_ = -1;
    int file_ = -1;
    QByteArray name_;  // empty while unnamed
};

}  // namespace orvinta
