#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <memory>

#include "platform/core/byte_path.h"
#include "platform/core/unique_fd.h"

namespace platform::picture {

// One process of the decoder: the fork server, started from its program, or a
// helper it forked, a child of the viewer all the same, each in its own
// process group with the viewer's end of a SOCK_SEQPACKET socket as its only
// way out. A helper is known by its socket until it says Ready with its
// process ID. Its address space and CPU time are limited from here, hard and
// soft alike, so that nothing the process does can raise them: they start at
// what the largest picture needs and only ever go down, to what the picture
// at hand needs once its size is known. The whole group is killed and the
// process reaped when this object goes away.
class DecoderProcess {
  public:
    // Starts `program` with these limits, which the helpers it forks inherit
    // (each counts its CPU time from its fork). Throws DecodeError when it
    // can't be started.
    static std::unique_ptr<DecoderProcess> Spawn(const BytePath& program, rlim_t memoryBytes,
                                                 int cpuSeconds);
    // A helper the fork server is forking on the other end of `socket`.
    explicit DecoderProcess(UniqueFd socket);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    int socket() const { return socket_.get(); }
    // Whether the process ID is known (always, for the fork server).
    bool started() const { return pid_ > 0; }
    // Reads a helper's Ready if it has come: true once started. Throws
    // DecodeError when the socket closed first (the server could not fork it)
    // or the message is anything else.
    bool readReady();
    // Readable once the process has ended; valid once started.
    int exitNotice() const { return pidFd_.get(); }
    // Whether the process has ended, or a helper's socket closed unstarted.
    bool hasEnded() const;
    // Lowers the address-space limit to `bytes`, or leaves it lower; false
    // when the process is gone.
    bool limitMemory(rlim_t bytes);
    // Lowers the CPU limit to `seconds` more than the process has used, or
    // leaves it lower; the process is killed there. False when it is gone.
    bool limitCpuTime(int seconds);
    // Kills the group and reaps the process; returns its wait status. In a
    // forked copy of the viewer, which can't reap it, only lets go of it.
    int end();
    // False in a forked copy of the viewer that started it.
    bool startedHere() const;

    // Kills the process's group and reaps it once it has ended, so that
    // nobody waits for its teardown (a helper that mapped a large picture
    // takes milliseconds to go): looked at again shortly from the event loop
    // while any dismissed process is left, and at each call.
    static void Dismiss(std::unique_ptr<DecoderProcess> process);
    // Reaps every dismissed process, waiting for those not yet ended.
    static void ReapDismissed();

  private:
    DecoderProcess(pid_t pid, UniqueFd socket);
    // Reaps the dismissed processes that have ended.
    static void ReapEndedDismissed();
    // Takes `pid` for this helper's, when it is a child of this process.
    bool adopt(pid_t pid);
    void kill();
    // Reaps the process if it has ended; true once reaped.
    bool reapIfEnded();

    pid_t pid_ = -1;
    pid_t starter_;
    UniqueFd socket_;
    UniqueFd pidFd_;
    // A helper the server forked (not the server itself).
    bool forked_ = false;
    int status_ = 0;
    bool reaped_ = false;
};

}  // namespace platform::picture
