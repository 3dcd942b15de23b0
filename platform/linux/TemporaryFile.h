#pragma once

#include <QByteArray>

#include <cstddef>
#include <sys/types.h>

namespace orvinta {

// A file written under a hidden name of its own in a folder, then moved to its final
// name in one step, so that nobody sees it half written. Unless it was moved, it is
// removed again when this object goes. Every failure throws PlatformError.
class TemporaryFile {
public:
    // Creates the file in folder (which must exist) with mode 0666 less the umask.
    explicit TemporaryFile(const QByteArray& folder);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(const char* data, std::size_t size);
    void SetMode(mode_t mode);
    void Sync();
    // Moves it to name within the folder; fails when something already has that name.
    void MoveToNewName(const QByteArray& name);
    // Moves it to name within the folder, replacing what stood there.
    void MoveOverName(const QByteArray& name);

private:
    void Close();

    int folder_ = -1;
    int file_ = -1;
    QByteArray name_;
};

}  // namespace orvinta
