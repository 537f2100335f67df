#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QVariant>
#include <functional>
#include <map>

namespace orvane::test {

// One object of a fake D-Bus service: method answers by member name, readable properties
// (Get) that announce their changes with PropertiesChanged, and signals on demand.
class FakeDBusObject : public QDBusVirtualObject {
 public:
  using Method = std::function<QVariantList(const QDBusMessage&)>;

  FakeDBusObject(QDBusConnection connection, QString path);
  ~FakeDBusObject() override;

  void onCall(const QString& member, Method answer) { methods_[member] = std::move(answer); }
  // What the object says of its interfaces when introspected (<interface> elements), for
  // callers that look before they ask (Qt's dynamic interfaces).
  void setIntrospection(QString interfaces) { introspection_ = std::move(interfaces); }
  void setProperty(const QString& interface, const QString& name, const QVariant& value,
                   bool announce = true);
  void emitSignal(const QString& interface, const QString& name, const QVariantList& arguments);
  // How often a method (by member name, "Get" for a property) was asked for so far.
  int calls(const QString& member) const {
    const auto it = calls_.find(member);
    return it == calls_.end() ? 0 : it->second;
  }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  QDBusConnection connection_;
  QString path_;
  QString introspection_;
  std::map<QString, Method> methods_;
  std::map<QString, int> calls_;
  std::map<std::pair<QString, QString>, QVariant> properties_;
};

}  // namespace orvane::test
