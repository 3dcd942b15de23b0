#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace orvinta {

// A name under which a whole new version of the file `name` waits for the one rename that puts
// it in place: hidden, holding the number of its own inode, so that a file left under it by a
// killed write can be told from anything of the user's, and a random part, so that no file of
// the user's can take it beforehand.
QByteArray ReplacementName(const QByteArray& name, ino_t inode);

// Removes from folder what killed writes of `name` left under replacement names: only regular
// files of this user with one link, whose inode is the one their name holds and that no live
// write keeps locked.
void RemoveStaleReplacements(int folder, const QByteArray& name);

}  // namespace orvinta
