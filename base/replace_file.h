#pragma once
// Files replaced whole. The new content goes to a scratch file in the target's folder, which
// takes the target's name only once all of it is on disk, so a full disk, a failed write, a
// crash or an interrupt leaves the old file as it was. Every file the programs write goes
// through here.
//
// Where the file system allows it, the scratch file has no name while it is written: a kill
// that cannot be caught leaves nothing behind, and putting it on disk need not write its
// folder's entry. It is named `.NAME.tagloom-XXXXXX` once on disk and then renamed over the
// target; elsewhere it has that name from the start.

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace tagloom {

class ReplacingFile {
public:
    // Named scratch files are what remains where a file system has no unnamed ones; asking
    // for them shows that way works.
    enum class Scratch { Unnamed, Named };

    // Makes the scratch file for `path`. A symbolic link is followed to the file it names, which
    // is replaced while the link stays a link. A device or a pipe is written as it is: there is
    // nothing to replace. Opened() tells whether writing may start; Error() why not.
    explicit ReplacingFile(const std::string& path, Scratch scratch = Scratch::Unnamed);
    // Without Commit the scratch file is removed and the target keeps what it had.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool Opened() const { return fd_ >= 0; }
    // Where the new content is written, in order from its start: the file ends where the
    // writes ended. -1 when not opened or once done.
    int Fd() const { return fd_; }
    int Error() const { return error_; }  // errno of the first failure, 0 when none
    // Whether the bytes go to a scratch file that takes the target's place at Commit, not
    // straight to a device or pipe.
    bool Replacing() const { return unnamed_ || scratch_ != nullptr; }

    // Puts the written file in place: on disk first, then the old file's mode (and owner where
    // allowed), then renamed over the target. False with Error(), the target untouched.
    bool Commit();
    // Drops what was written.
    void Abandon();

private:
    bool Fail(int error);
    // Opens an unnamed scratch file in the target's folder; false, with nothing open, where
    // the file system or the system lacks what that takes.
    bool OpenUnnamed(const std::string& folder);
    // Gives the unnamed scratch file a name; false with Error().
    bool NameUnnamed();
    // Chooses scratch names until make, which makes a file under scratch_, succeeds, or fails
    // for another reason than a name that is taken: 0, or the errno it failed with.
    template <class Make>
    int TryNames(Make make);
    // A fresh scratch name in scratch_, registered for the signal handlers.
    void ChooseName();
    void ForgetName();

    std::string target_;                  // the path with its links followed
    std::string prefix_;                  // scratch names are this and six letters
    std::unique_ptr<char[]> scratch_;     // the scratch file's path while it exists
    int slot_ = -1;                       // where a signal handler finds it
    int fd_ = -1;
    int error_ = 0;
    bool unnamed_ = false;                // fd_ is a scratch file without a name yet
    bool existed_ = false;
    bool oldHasBlocks_ = false;  // the file there has room on disk, which freeing it gives back
    off_t sized_ = 0;  // the size the scratch file was given at the start
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
};

// Replaces the file at `path` by `bytes` as ReplacingFile does; the errno of a failure, or 0.
int ReplaceFile(const std::string& path, std::string_view bytes);

// Removes every scratch file that is not yet in place. Safe in a signal handler.
void RemoveScratchFiles();

// For programs that run for a moment: from here on, the old file that a replacement puts out
// of use is let go of only once the process has ended, by the kernel, after it. Freeing a
// file's blocks can wait for the disk (a file system that discards freed blocks asks the disk
// to forget them there and then), and the program need not wait with it. A few dozen files are
// held so; any beyond them, and every one where the system has no way to hold them, is let go
// at once as before. Not for a program that stays open: the room of what it replaced would come
// back only when it ends.
void LetReplacedFilesGoAtExit();

}  // namespace tagloom
