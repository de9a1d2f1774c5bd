/*
 * Keeps the grabbed keys in one map and mirrors them into a portal session. Grab and ungrab calls
 * only edit the map and queue a rebind on the event loop. The rebind drops the old session and
 * sends CreateSession, whose answer sends BindShortcuts, whose answer marks the session as bound.
 * Each answer carries the generation it was sent for, so one that was overtaken never becomes
 * current. Presses come back as the Activated signal and reach onHotKey only from the bound
 * session.
 */
#include "platform/portal/PortalShortcuts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTimer>

#include "platform/portal/PortalRequest.h"
#include "platform/x11/X11Keys.h"

namespace quorv::portal {
namespace {

// One element of BindShortcuts' a(sa{sv}).
struct NewShortcut {
  QString id;
  QVariantMap properties;
};

// QtDBus derives the signature (sa{sv}) from what is written here, so the order of the two fields
// is fixed, and the reading operator must match it.
QDBusArgument& operator<<(QDBusArgument& arg, const NewShortcut& s) {
  arg.beginStructure();
  arg << s.id << s.properties;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, NewShortcut& s) {
  arg.beginStructure();
  arg >> s.id >> s.properties;
  arg.endStructure();
  return arg;
}

// Reading the version at the start: a portal that does not answer must not hold the
// program up for long. (Answers to requests wait without a limit: binding may wait for
// the user.)
constexpr int kPropertyTimeoutMs = 3000;

}  // namespace
}  // namespace quorv::portal

// The macro has to stand at global scope and ahead of the first use as a metatype, which is why
// the namespace closes and opens again around it.
Q_DECLARE_METATYPE(quorv::portal::NewShortcut)

namespace quorv::portal {

// The modifiers are added in a fixed order: Ctrl and Alt together give "CTRL+ALT+" and then the
// name. A key without a name gives nothing at all, not its modifiers alone, as GrabHotKey takes an
// empty text for a refusal.
std::string PortalTrigger(TShortCut key) {
  const unsigned long sym = x11::VkToKeySym(key & 0xFF);
  const char* name = sym ? x11::KeySymName(sym) : nullptr;
  if (!name) return {};
  std::string text;
  if (key & scCtrl) text += "CTRL+";
  if (key & scAlt) text += "ALT+";
  if (key & scShift) text += "SHIFT+";
  return text + name;
}

bool PortalShortcuts::Offered(const QDBusConnection& bus) {
  if (!bus.isConnected()) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(kService, kObjectPath,
                                                    "org.freedesktop.DBus.Properties", "Get");
  get << QString(kGlobalShortcutsInterface) << QString("version");
  const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, kPropertyTimeoutMs);
  // A timeout or an error makes the reply invalid, and a version that is no number converts to 0,
  // so both count as not offered.
  return reply.isValid() && reply.value().variant().toUInt() >= 1;
}

PortalShortcuts::PortalShortcuts(const QDBusConnection& bus, std::vector<TShortcutName> names)
    : bus_(bus), names_(std::move(names)) {
  qDBusRegisterMetaType<NewShortcut>();
  qDBusRegisterMetaType<QList<NewShortcut>>();
  // QtDBus finds the slot's argument types by name, which needs them registered first.
  qRegisterMetaType<QDBusObjectPath>();
  // Connected once for the portal object rather than per session, so the slot has to sort out
  // signals of other sessions itself.
  bus_.connect(kService, kObjectPath, kGlobalShortcutsInterface, "Activated", this,
               SLOT(Activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

PortalShortcuts::~PortalShortcuts() {
  if (!session_.isEmpty()) CloseSession(session_);
}

const TShortcutName* PortalShortcuts::NameOf(int index) const {
  for (const TShortcutName& n : names_)
    if (n.index == index) return &n;
  return nullptr;
}

// The old key goes first, even if the new one is then refused. If index 1 holds F5 and gets a key
// with no name, the result is false, but a rebind still follows to take F5 away from the desktop.
bool PortalShortcuts::GrabHotKey(int id, TShortCut key) {
  const bool known = NameOf(id) && !PortalTrigger(key).empty();
  const bool had = keys_.erase(id) > 0;
  if (known) keys_[id] = key;
  if (known || had) ScheduleBind();
  return known;
}

bool PortalShortcuts::UngrabHotKey(int id) {
  if (keys_.erase(id) == 0) return false;
  ScheduleBind();
  return true;
}

// A change of both hotkeys (the settings dialog, the start) gives one new session.
void PortalShortcuts::ScheduleBind() {
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the rebind, so that a later change can queue the next one.
    scheduled_ = false;
    Rebind();
  });
}

void PortalShortcuts::Rebind() {
  // Raised even when no key is left: an answer still on its way for generation 4 then meets 5 and
  // is dropped.
  const unsigned generation = ++generation_;
  if (!session_.isEmpty()) CloseSession(session_);
  session_.clear();
  bound_.clear();
  if (keys_.empty()) return;

  const QString sessionToken = NewToken("quorvmini_session");
  const QString token = NewToken("quorvmini");
  QDBusMessage create = QDBusMessage::createMethodCall(kService, kObjectPath,
                                                       kGlobalShortcutsInterface, "CreateSession");
  create << QVariantMap{{"handle_token", token}, {"session_handle_token", sessionToken}};
  PortalRequest::Send(this, bus_, create, token,
                      [this, generation](TResponse response, const QVariantMap& results) {
                        // On failure session_ stays empty and nothing is retried until the next
                        // change of the keys.
                        if (response != TResponse::Success) return;
                        const QVariant handle = results.value("session_handle");
                        // The handle is accepted as an object path or as a plain string.
                        const QString session = handle.canConvert<QDBusObjectPath>()
                                                    ? handle.value<QDBusObjectPath>().path()
                                                    : handle.toString();
                        if (generation != generation_) {
                          CloseSession(session);  // a newer set is on its way
                          return;
                        }
                        session_ = session;
                        BindShortcuts(generation, session);
                      });
}

void PortalShortcuts::BindShortcuts(unsigned generation, const QString& session) {
  QList<NewShortcut> shortcuts;
  // keys_ is read now, not as it was when this generation began; a change made since has its own
  // rebind queued. NameOf finds each index, as GrabHotKey stores only known ones and names_ stays
  // as constructed.
  for (const auto& [index, key] : keys_) {
    const TShortcutName* name = NameOf(index);
    shortcuts.append({name->id,
                      {{"description", name->description},
                       {"preferred_trigger", QString::fromStdString(PortalTrigger(key))}}});
  }
  const QString token = NewToken("quorvmini");
  QDBusMessage bind = QDBusMessage::createMethodCall(kService, kObjectPath,
                                                     kGlobalShortcutsInterface, "BindShortcuts");
  bind << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(shortcuts)
       << QString() << QVariantMap{{"handle_token", token}};
  PortalRequest::Send(this, bus_, bind, token,
                      [this, generation, session](TResponse response, const QVariantMap&) {
                        if (response == TResponse::Success && generation == generation_)
                          bound_ = session;
                      });
}

void PortalShortcuts::CloseSession(const QString& session) const {
  bus_.asyncCall(QDBusMessage::createMethodCall(kService, session, kSessionInterface, "Close"));
}

void PortalShortcuts::Activated(const QDBusObjectPath& session, const QString& shortcutId,
                                qulonglong, const QVariantMap&) {
  // Between a rebind and the answer to its BindShortcuts bound_ is empty, so presses are dropped.
  if (bound_.isEmpty() || session.path() != bound_ || !onHotKey) return;
  // A key just ungrabbed is still bound until the queued rebind runs; the look into keys_ keeps it
  // from being reported.
  for (const TShortcutName& n : names_)
    if (n.id == shortcutId && keys_.count(n.index)) onHotKey(n.index);
}

}  // namespace quorv::portal
