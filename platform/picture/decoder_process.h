#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include "platform/core/byte_path.h"
#include "platform/core/unique_fd.h"

namespace platform::picture {

// One decoder helper: a program of its own, in its own process group, with
// the viewer's end of a SOCK_SEQPACKET socket as its only way out (its
// descriptor 3; standard input and output lead nowhere). Its memory and CPU
// limits are set from here, as soft limits under fixed ceilings, so the viewer
// can raise them once a picture's declared size is known. The whole group is
// killed and the helper reaped when this object goes away.
class DecoderProcess {
  public:
    struct Limits {
        rlim_t memoryBytes;
        rlim_t memoryCeilingBytes;
        rlim_t cpuSeconds;
        rlim_t cpuCeilingSeconds;
    };

    // Throws DecodeError when the program can't be started.
    DecoderProcess(const BytePath& program, const Limits& limits);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    int socket() const { return socket_.get(); }
    // Readable once the helper has ended.
    int exitNotice() const { return pidFd_.get(); }
    // Raises the soft limits, never past their ceilings; false when the
    // helper is gone.
    bool allow(rlim_t memoryBytes, rlim_t cpuSeconds);
    // Kills the group and reaps the helper; returns its wait status.
    int end();

  private:
    pid_t pid_ = -1;
    UniqueFd socket_;
    UniqueFd pidFd_;
    Limits limits_;
    int status_ = 0;
    bool reaped_ = false;
};

}  // namespace platform::picture
