// Calls to xdg-desktop-portal that answer later: the call returns the path of a Request
// object, whose Response signal carries the outcome. The path follows from the caller's
// unique bus name and the call's handle_token, so the signal is watched before the call
// is sent and no answer can be missed.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace quorv::portal {

inline constexpr char kService[] = "org.freedesktop.portal.Desktop";
inline constexpr char kObjectPath[] = "/org/freedesktop/portal/desktop";
inline constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
inline constexpr char kSessionInterface[] = "org.freedesktop.portal.Session";

// The outcome of a request: Response's code 0, 1 (the user cancelled) and 2 (or any
// other code: the desktop ended it otherwise). Failed also stands for a call that the
// portal refused outright.
enum class TResponse { Success, Cancelled, Failed };
TResponse ResponseOf(uint code);

// The Request object a call with handle_token Token creates for the caller with the
// unique bus name Sender (":1.42" gives ".../request/1_42/TOKEN").
QString RequestPath(const QString& sender, const QString& token);
// The Session object for session_handle_token Token, formed the same way.
QString SessionPath(const QString& sender, const QString& token);
// A token not given out before in this process: Prefix, "_" and a number.
QString NewToken(const QString& prefix);

// One call whose answer is a Response. Send watches the Request for the call's
// handle_token, sends the call and hands the outcome to onResponse exactly once, unless
// Owner is destroyed first (the request belongs to it).
class PortalRequest : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(TResponse, const QVariantMap& results)>;
  static void Send(QObject* owner, const QDBusConnection& bus, const QDBusMessage& call,
                   const QString& token, Handler onResponse);

 private slots:
  void Response(uint code, const QVariantMap& results);

 private:
  PortalRequest(QObject* owner, const QDBusConnection& bus, Handler onResponse);
  void Watch(const QString& path);
  void Unwatch();
  void Finish(TResponse response, const QVariantMap& results);

  QDBusConnection bus_;
  Handler onResponse_;
  QString path_;
  bool finished_ = false;
};

}  // namespace quorv::portal
