#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include "platform/core/byte_path.h"
#include "platform/core/unique_fd.h"

namespace platform::picture {

// One decoder helper: a program of its own, in its own process group, with
// the viewer's end of a SOCK_SEQPACKET socket as its only way out (its
// descriptor 3; standard input and output lead nowhere). Its address space is
// limited from here, as a soft limit under a fixed ceiling, so the viewer can
// raise it once a picture's declared size is known (the helper keeps its own
// CPU allowance, which it can only lower). The whole group is killed and the
// helper reaped when this object goes away.
class DecoderProcess {
  public:
    // Throws DecodeError when the program can't be started.
    DecoderProcess(const BytePath& program, rlim_t memoryBytes, rlim_t memoryCeilingBytes);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    int socket() const { return socket_.get(); }
    // Readable once the helper has ended.
    int exitNotice() const { return pidFd_.get(); }
    // Raises the address-space limit, never past its ceiling; false when
    // the helper is gone.
    bool allowMemory(rlim_t bytes);
    // Kills the group and reaps the helper; returns its wait status. In a
    // forked copy of the viewer, which can't reap it, only lets go of it.
    int end();
    // False in a forked copy of the viewer that started it.
    bool startedHere() const;

  private:
    pid_t pid_ = -1;
    pid_t starter_;
    UniqueFd socket_;
    UniqueFd pidFd_;
    rlim_t memoryCeilingBytes_;
    int status_ = 0;
    bool reaped_ = false;
};

}  // namespace platform::picture
