#pragma once

#include <string>

namespace testsupport {

// Gives this process a mount namespace of its own, with nothing propagating
// back: mounts a test makes stay invisible to every other program on the
// machine. Returns the reason when that is not possible (it needs root).
std::string EnterPrivateMountNamespace();

// A file system typed like a network share ("fuse.sshfs") whose server never
// answers, as when a share's server has gone down: every access to it blocks
// until the share goes away, while the mount table lists it as usual. Needs
// root and /dev/fuse; ok() is false (with reason()) otherwise.
class ScopedDeadShare {
  public:
    explicit ScopedDeadShare(const std::string& mountPoint);
    ~ScopedDeadShare();
    ScopedDeadShare(const ScopedDeadShare&) = delete;
    ScopedDeadShare& operator=(const ScopedDeadShare&) = delete;

    bool ok() const { return mounted_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string mountPoint_;
    int connection_ = -1;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace testsupport
