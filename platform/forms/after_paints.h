#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace platform {

// Runs `call` from the event loop once the window updates already asked for
// have been painted and presented (Qt posts them at low priority; this comes
// after them), unless `context` is gone by then; guarded as any handler,
// `what` naming it. For work that would only slow the frame a handler has
// just drawn.
void CallAfterPendingPaints(QObject* context, const QString& what, std::function<void()> call);

}  // namespace platform
