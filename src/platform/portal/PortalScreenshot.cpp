#include "platform/portal/PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/desktop/GrabError.h"
#include "core/desktop/PortalRules.h"
#include "core/imagefiles/ImageFiles.h"

namespace quorv {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Receives the Request's Response signal and ends the wait.
class ResponseCatcher : public QObject {
  Q_OBJECT
 public:
  explicit ResponseCatcher(QEventLoop& loop) : loop_(loop) {}
  std::optional<uint> code;
  std::string uri;

 public slots:
  void onResponse(uint response, const QVariantMap& results) {
    if (code) return;
    code = response;
    uri = results.value(QStringLiteral("uri")).toString().toStdString();
    loop_.quit();
  }

 private:
  QEventLoop& loop_;
};

// Where the portal leaves the shots it makes for a request: xdg-desktop-portal-wlr, for
// one, writes every shot to /tmp/out.png, a picture of the screen that nobody else should
// find there afterwards.
std::vector<std::filesystem::path> TempFolders() {
  std::vector<std::filesystem::path> folders{"/tmp"};
  if (const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR")) folders.emplace_back(runtimeDir);
  return folders;
}

// How long an answer to a request we gave up on is still waited for.
constexpr std::chrono::minutes kLateAnswerWait{1};

// The sweepers alive, and the loop of AwaitLateAnswers while it runs.
int sweepers = 0;
QEventLoop* awaitingSweepers = nullptr;

// Listens on for the answer to a request that was given up, and deletes the picture a late
// answer leaves, as far as the rule for the portal's temporary files allows. It deletes
// itself after the answer or after kLateAnswerWait.
class LateAnswerSweeper : public QObject {
  Q_OBJECT
 public:
  LateAnswerSweeper(const QDBusConnection& bus, const QStringList& paths, std::time_t requestStart)
      : bus_(bus), paths_(paths), requestStart_(requestStart) {
    ++sweepers;
    for (const QString& path : paths_)
      bus_.connect(kPortalService, path, kRequestInterface, "Response", this, Slot());
    QTimer::singleShot(kLateAnswerWait, this, &QObject::deleteLater);
  }
  ~LateAnswerSweeper() override {
    for (const QString& path : paths_)
      bus_.disconnect(kPortalService, path, kRequestInterface, "Response", this, Slot());
    if (--sweepers == 0 && awaitingSweepers) awaitingSweepers->quit();
  }

 public slots:
  void onResponse(uint response, const QVariantMap& results) {
    try {
      const std::string uri = results.value(QStringLiteral("uri")).toString().toStdString();
      RemoveTemporaryShot(ShotFileOf(response, uri), TempFolders(), requestStart_);
    } catch (const TGrabError&) {  // no picture came
    }
    deleteLater();
  }

 private:
  static const char* Slot() { return SLOT(onResponse(uint, QVariantMap)); }
  QDBusConnection bus_;
  QStringList paths_;
  std::time_t requestStart_;
};

// A call that got no answer in time: the portal may still take it and answer later.
bool TimedOut(const QDBusError& e) {
  return e.type() == QDBusError::NoReply || e.type() == QDBusError::Timeout ||
         e.type() == QDBusError::TimedOut;
}

// The message for a failed call of the portal's Screenshot method (not timed out).
std::string CallErrorMessage(const QDBusError& e) {
  switch (e.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
      return NoPortalMessage("セッション バスに org.freedesktop.portal.Screenshot がありません");
    case QDBusError::AccessDenied:
      return "デスクトップがスクリーンショットを断りました (" + e.message().toStdString() + ")。";
    default:
      return "デスクトップのスクリーンショット ポータルでエラーが起きました (" +
             e.name().toStdString() + ": " + e.message().toStdString() + ")。";
  }
}

bool waiting = false;

// Reads the shot and deletes the portal's temporary file.
TBitmap ReadShot(const std::filesystem::path& file, std::time_t requestStart) {
  CheckOwnShotFile(file);
  TBitmap picture;
  try {
    picture = LoadImageFile(file);
  } catch (const std::exception& e) {
    RemoveTemporaryShot(file, TempFolders(), requestStart);
    throw TGrabError("スクリーンショットの画像を読み込めません: " + std::string(e.what()));
  }
  RemoveTemporaryShot(file, TempFolders(), requestStart);
  if (picture.Empty())
    throw TGrabError("スクリーンショットの画像を読み込めません: " + file.string());
  return picture;
}

}  // namespace

TBitmap PortalScreenshot(bool interactive, std::chrono::milliseconds callTimeout,
                         std::chrono::milliseconds answerTimeout) {
  const auto seconds = [](std::chrono::milliseconds t) { return int((t.count() + 999) / 1000); };
  if (waiting) throw TGrabError("前のスクリーンショットをまだ待っています。");
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) throw TGrabError(NoPortalMessage("セッション バスに接続できません"));

  // The Response is subscribed on the Request's path before the call, so that it
  // cannot arrive before we listen.
  const QString token = QStringLiteral("quorv%1").arg(QRandomGenerator::global()->generate());
  const QString requestPath =
      QString::fromStdString(RequestPath(bus.baseService().toStdString(), token.toStdString()));
  QEventLoop loop;
  ResponseCatcher catcher(loop);
  const char* slot = SLOT(onResponse(uint, QVariantMap));
  bus.connect(kPortalService, requestPath, kRequestInterface, "Response", &catcher, slot);
  QString handle = requestPath;

  QDBusMessage call = QDBusMessage::createMethodCall(
      kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
      QStringLiteral("Screenshot"));
  call << QString()
       << QVariantMap{{QStringLiteral("handle_token"), token},
                      {QStringLiteral("interactive"), interactive}};
  const std::time_t requestStart = std::time(nullptr);
  QDBusPendingCallWatcher watcher(bus.asyncCall(call, int(callTimeout.count())));
  std::optional<QDBusError> callError;
  // The portal has taken the request: it is alive, and may now be asking the user (GNOME
  // asks for leave to take screenshots before the first one; a chooser waits for the
  // choice) for as long as the desktop's question is up.
  bool taken = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  // The call's own time-out ends the first wait: a reply after it is dropped by the bus,
  // but the request may have been taken all the same, so it is treated as unanswered.
  QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
    const QDBusPendingReply<QDBusObjectPath> reply = watcher;
    if (reply.isError()) {
      if (!TimedOut(reply.error())) callError = reply.error();
      loop.quit();
      return;
    }
    if (reply.value().path() != requestPath) {
      // A portal older than handle_token answers on a path of its own.
      handle = reply.value().path();
      bus.connect(kPortalService, handle, kRequestInterface, "Response", &catcher, slot);
    }
    taken = true;
    deadline.start(answerTimeout);
  });
  waiting = true;
  loop.exec();
  waiting = false;
  bus.disconnect(kPortalService, requestPath, kRequestInterface, "Response", &catcher, slot);
  if (handle != requestPath)
    bus.disconnect(kPortalService, handle, kRequestInterface, "Response", &catcher, slot);

  if (callError) throw TGrabError(CallErrorMessage(*callError));
  if (!catcher.code) {
    // Withdrawn, so that the desktop does not go on asking the user; an answer that is
    // already on its way leaves no picture behind.
    new LateAnswerSweeper(
        bus, QStringList{requestPath, handle}.mid(0, handle == requestPath ? 1 : 2), requestStart);
    bus.call(QDBusMessage::createMethodCall(kPortalService, handle, kRequestInterface,
                                            QStringLiteral("Close")),
             QDBus::NoBlock);
    throw TGrabError(taken ? UnansweredQuestionMessage(seconds(answerTimeout))
                           : PortalTimeoutMessage(seconds(callTimeout)));
  }
  if (interactive && *catcher.code != kPortalSuccess && *catcher.code != kPortalCancelled) {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const char* path = std::getenv("PATH");
    throw TGrabError(ChooserRefusedMessage(UsesWlrPortal(desktop ? desktop : ""),
                                           FindsProgram("slurp", path ? path : "")));
  }
  return ReadShot(ShotFileOf(*catcher.code, catcher.uri), requestStart);
}

void AwaitLateAnswers() {
  if (sweepers == 0 || awaitingSweepers) return;
  QEventLoop loop;
  awaitingSweepers = &loop;
  loop.exec();
  awaitingSweepers = nullptr;
}

}  // namespace quorv

#include "PortalScreenshot.moc"
