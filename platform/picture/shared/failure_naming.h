#pragma once

#include <QString>
#include <new>
#include <string>

#include "platform/core/failure.h"
#include "platform/picture/shared/decode_error.h"

namespace platform::picture {

// Runs one step of loading; its ways of failing become a Failure naming the
// file: "Cannot show "<name>": <reason>."
template <typename Step>
auto NamingFailures(const QString& name, Step step) -> decltype(step()) {
    std::string reason;
    try {
        return step();
    } catch (const DecodeError& error) {
        reason = error.what();
    } catch (const std::bad_alloc&) {
        // Our own buffers and Qt's containers throw this when memory runs out.
        reason = kOutOfMemoryReason;
    }
    throw Failure("Cannot show \"" + name.toStdString() + "\": " + reason + ".");
}

}  // namespace platform::picture
