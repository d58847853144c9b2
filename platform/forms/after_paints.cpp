/*
 * Puts off a call by posting it as a low-priority event to an object owned by the application. Qt
 * delivers events of equal priority in the order they were posted, so the call comes after
 * low-priority events already queued for the thread.
 */
#include "platform/forms/after_paints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <utility>

#include "platform/forms/event_guard.h"

namespace platform {
namespace {

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class CallEvent : public QEvent {
  public:
    CallEvent(QObject* context, QString what, std::function<void()> call)
        : QEvent(kCallEvent), context_(context), what_(std::move(what)), call_(std::move(call)) {}
    void run() const {
        // The context is checked on delivery, not when posting; a null context also means no call.
        if (context_) Guarded(what_, call_);
    }

  private:
    QPointer<QObject> context_;
    QString what_;
    std::function<void()> call_;
};

// Receives the calls; it goes with the application, and with it any call
// still waiting.
class Caller : public QObject {
  public:
    using QObject::QObject;
    bool event(QEvent* event) override {
        if (event->type() != kCallEvent) return QObject::event(event);
        static_cast<CallEvent*>(event)->run();
        return true;
    }
};

}  // namespace

void CallAfterPendingPaints(QObject* context, const QString& what, std::function<void()> call) {
    static QPointer<Caller> caller;
    // The pointer clears itself when the application deletes its Caller, so a later application
    // object gets a new one.
    if (!caller) caller = new Caller(QCoreApplication::instance());
    QCoreApplication::postEvent(caller, new CallEvent(context, what, std::move(call)),
                                Qt::LowEventPriority);
}

}  // namespace platform
