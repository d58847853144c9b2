/*
 * Drives one decoder helper conversation over Unix sockets and records what the helper sent back
 * and what it held in memory when it said it was ready. The process started here is a server. It
 * receives a Start together with one end of a second socket pair, and the helper then speaks over
 * that pair. Ready has to arrive before the measurements from /proc, and these come before the
 * request, so they show the helper before it is given a file. The answer is filled packet by
 * packet until the conversation ends, then both processes are reaped. A helper that asks for fonts
 * causes one more complete run with a new server.
 */
#include "tests/platform/picture/helper/decoder_run.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/core/socket_packet.h"

namespace picturetest {
namespace {

namespace protocol = platform::picture::protocol;

// The parent gets the child's ID, or -1 when fork fails. The child never returns: it becomes
// `helper`, or exits with 126 when the socket can't be put in place and 127 when execl fails.
pid_t Spawn(const std::string& helper, int socket) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // dup2 onto itself would keep close-on-exec set.
    if (socket == protocol::kSocketFd ? fcntl(socket, F_SETFD, 0) != 0
                                      : dup2(socket, protocol::kSocketFd) < 0)
        _exit(126);
    execl(helper.c_str(), helper.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

std::string Header(protocol::Kind kind) {
    protocol::Message message{};
    message.magic = protocol::kMagic;
    message.kind = kind;
    return std::string(reinterpret_cast<const char*>(&message), sizeof message);
}

// A signal only restarts the wait. Any other failure, such as ECHILD for a process that is not a
// child of this one, leaves `status` as it was.
void Reap(pid_t pid, int& status) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The inodes of the memory files of pixels `pid` has mapped.
std::vector<ino_t> MappedPixelFiles(pid_t pid) {
    std::vector<ino_t> files;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device;
        ino_t inode = 0;
        // A line such as "7f00-7f10 rw-s 00000000 00:01 42 /memfd:mosaivo-pixels" yields inode 42.
        // A file mapped in several ranges has several lines, so an inode already listed is
        // skipped.
        if (line.find("memfd:mosaivo-pixels") != std::string::npos &&
            fields >> range >> permissions >> offset >> device >> inode &&
            std::find(files.begin(), files.end(), inode) == files.end())
            files.push_back(inode);
    }
    return files;
}

// The private dirty pages of `pid`, in bytes: those it wrote since its fork.
std::uint64_t OwnBytes(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kilobytes = 0;
        // "Private_Dirty: 12 kB" gives 12288. The address line at the top has no number in second
        // place, so its extraction fails and it is passed over.
        if (fields >> name >> kilobytes && name == "Private_Dirty:") return kilobytes * 1024;
    }
    return 0;
}

// The helper the server forks for a Start, by the process ID it says Ready
// with; -1 when it says nothing.
pid_t StartHelper(int server, platform::UniqueFd helperEnd, int ourEnd, const DecoderRun& run) {
    protocol::Message start{};
    start.magic = protocol::kMagic;
    start.kind = protocol::Kind::Start;
    start.threads = run.threads;
    start.prepare =
        run.metafileFonts ? protocol::Preparation::MetafileFonts : protocol::Preparation::None;
    if (!platform::SendPacket(server,
                              std::string_view(reinterpret_cast<const char*>(&start), sizeof start),
                              helperEnd.get()))
        return -1;
    // While this copy stayed open, the end of a helper that died before Ready would not show on
    // `ourEnd`.
    helperEnd.close();  // the helper's own copy keeps it open
    std::optional<platform::SocketPacket> ready =
        platform::ReceivePacket(ourEnd, sizeof(protocol::Message), true);
    protocol::Message message{};
    if (!ready || ready->bytes.size() != sizeof message) return -1;
    std::memcpy(&message, ready->bytes.data(), sizeof message);
    // In a Ready, `bytes` carries the process ID.
    return message.kind == protocol::Kind::Ready ? static_cast<pid_t>(message.bytes) : -1;
}

// One packet, a Declared answered unless withheld; false at the end of the
// conversation.
bool Receive(int socket, DecoderAnswer& answer, bool withholdAllowance) {
    std::optional<platform::SocketPacket> packet =
        platform::ReceivePacket(socket, protocol::kMaxPacketBytes, true);
    if (!packet || packet->bytes.size() < sizeof(protocol::Message)) return false;
    protocol::Message message{};
    std::memcpy(&message, packet->bytes.data(), sizeof message);
    if (!packet->descriptors.empty()) answer.pixels = std::move(packet->descriptors.front());
    if (message.kind == protocol::Kind::Declared) {
        answer.declared = message;
        // Withholding returns false, which ends the caller's loop with `final` still empty.
        return !withholdAllowance && platform::SendPacket(socket, Header(protocol::Kind::Allowed));
    }
    answer.final = message;
    answer.reason = packet->bytes.substr(sizeof message);
    // Still true after a final answer, so reading goes on until the other side closes; a later one
    // would replace it.
    return true;
}

DecoderAnswer RunOneHelper(const std::string& helper, int file, const DecoderRun& run) {
    DecoderAnswer answer;
    int serverEnds[2], helperEnds[2];
    // SOCK_SEQPACKET keeps each message a packet of its own. Close-on-exec keeps the server from
    // inheriting our ends, which would hold the sockets open after we close them.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, serverEnds) != 0) return answer;
    platform::UniqueFd server(serverEnds[0]);
    platform::UniqueFd serverSide(serverEnds[1]);
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, helperEnds) != 0) return answer;
    const platform::UniqueFd ours(helperEnds[0]);
    platform::UniqueFd theirs(helperEnds[1]);
    const pid_t serverPid = Spawn(helper, serverSide.get());
    serverSide.close();
    const pid_t helperPid = StartHelper(server.get(), std::move(theirs), ours.get(), run);
    if (helperPid > 0) {
        answer.readyFiles = MappedPixelFiles(helperPid);
        answer.readyOwnBytes = OwnBytes(helperPid);
        const std::string proc = "/proc/" + std::to_string(helperPid);
        std::ifstream status(proc + "/status");
        answer.readyStatus.assign(std::istreambuf_iterator<char>(status), {});
        std::ifstream maps(proc + "/maps");
        answer.readyMaps.assign(std::istreambuf_iterator<char>(maps), {});
        if (platform::SendPacket(ours.get(),
                                 run.rawRequest.value_or(Header(protocol::Kind::Request)), file))
            while (Receive(ours.get(), answer, run.withholdAllowance)) {
            }
        // `ours` stays open until this function returns, so without the shutdown a helper still
        // waiting for Allowed would keep Reap waiting too.
        shutdown(ours.get(), SHUT_RDWR);  // a helper still waiting hears the end
        Reap(helperPid, answer.status);
    }
    server.close();  // the server ends with the conversation
    int serverStatus = 0;
    Reap(serverPid, serverStatus);
    // With no helper to report on, the server's status tells why: a `helper` path that can't be
    // executed shows as exit code 127.
    if (helperPid <= 0) answer.status = serverStatus;
    return answer;
}

}  // namespace

DecoderAnswer RunDecoder(const std::string& helper, int file, const DecoderRun& run) {
    DecoderAnswer answer = RunOneHelper(helper, file, run);
    // A run that already had the fonts is never repeated, so there are two runs at most.
    if (run.metafileFonts || !answer.final || answer.final->kind != protocol::Kind::FontsWanted)
        return answer;
    DecoderRun withFonts = run;
    withFonts.metafileFonts = true;
    answer = RunOneHelper(helper, file, withFonts);
    // Set after the second run, because the assignment replaces the whole first answer, its
    // measurements included.
    answer.fontsWanted = true;
    return answer;
}

}  // namespace picturetest
