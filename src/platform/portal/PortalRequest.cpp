/*
 * Sends a portal call over D-Bus and passes its outcome to a handler. Send subscribes to the
 * expected Request path before calling; the method reply only confirms or corrects that path,
 * while the result comes with the Response signal. A failed call and a Response both end in
 * Finish, which unsubscribes, schedules deletion and runs the handler.
 */
#include "platform/portal/PortalRequest.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "core/desktop/PortalRules.h"

namespace quorv::portal {
namespace {

// ":1.42" -> "1_42", as the portal names the caller in object paths.
QString SenderElement(const QString& sender) {
  // Elements of an object path may hold only letters, digits and underscores, so the colon and
  // dots have to go.
  QString s = sender.startsWith(':') ? sender.mid(1) : sender;
  return s.replace('.', '_');
}

}  // namespace

TResponse ResponseOf(uint code) {
  switch (code) {
    case 0:
      return TResponse::Success;
    case 1:
      return TResponse::Cancelled;
    default:
      return TResponse::Failed;
  }
}

QString RequestPath(const QString& sender, const QString& token) {
  return QString::fromStdString(quorv::RequestPath(sender.toStdString(), token.toStdString()));
}

QString SessionPath(const QString& sender, const QString& token) {
  return QString("%1/session/%2/%3").arg(kObjectPath, SenderElement(sender), token);
}

QString NewToken(const QString& prefix) {
  // One counter serves all prefixes: after "a_1" the next token for "b" is "b_2".
  static unsigned next = 0;
  return QString("%1_%2").arg(prefix).arg(++next);
}

PortalRequest::PortalRequest(QObject* owner, const QDBusConnection& bus, Handler onResponse)
    : QObject(owner), bus_(bus), onResponse_(std::move(onResponse)) {}

void PortalRequest::Send(QObject* owner, const QDBusConnection& bus, const QDBusMessage& call,
                         const QString& token, Handler onResponse) {
  auto* request = new PortalRequest(owner, bus, std::move(onResponse));
  request->Watch(RequestPath(bus.baseService(), token));
  // The watcher is a child of request, which is also the connection's context, so the callback
  // cannot run once request is gone.
  auto* reply = new QDBusPendingCallWatcher(request->bus_.asyncCall(call), request);
  connect(reply, &QDBusPendingCallWatcher::finished, request, [request, reply] {
    QDBusPendingReply<QDBusObjectPath> handle = *reply;
    if (handle.isError()) {
      request->Finish(TResponse::Failed, {});
      return;
    }
    // Portals older than handle_token name the Request themselves.
    const QString path = handle.value().path();
    // The Response can overtake the method reply; a finished request must not subscribe again.
    if (!request->finished_ && path != request->path_) {
      request->Unwatch();
      request->Watch(path);
    }
  });
}

void PortalRequest::Watch(const QString& path) {
  path_ = path;
  bus_.connect(kService, path_, kRequestInterface, "Response", this,
               SLOT(Response(uint, QVariantMap)));
}

void PortalRequest::Unwatch() {
  bus_.disconnect(kService, path_, kRequestInterface, "Response", this,
                  SLOT(Response(uint, QVariantMap)));
}

void PortalRequest::Response(uint code, const QVariantMap& results) {
  Finish(ResponseOf(code), results);
}

void PortalRequest::Finish(TResponse response, const QVariantMap& results) {
  // The first outcome wins, so the handler cannot run twice.
  if (finished_) return;
  finished_ = true;
  Unwatch();
  // Deletion is put off because Finish runs inside this object's own slot or callback.
  deleteLater();
  onResponse_(response, results);
}

}  // namespace quorv::portal
