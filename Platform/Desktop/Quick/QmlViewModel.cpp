/*
 * Exposes a ViewModel to QML as a property map. The constructor copies every model property in and
 * subscribes to changes, and reread refreshes the entries that differ. QML writes go to the model
 * through updateValue, and invoke forwards actions. Scalars convert to variants, and record lists
 * to lists of maps, in both directions. detach drops the subscription and makes writes and invokes
 * inert, for teardown.
 */
#include "Platform/Desktop/Quick/QmlViewModel.h"

#include <QVariantList>
#include <QVariantMap>

namespace orvane::platform::desktop {

namespace {

QVariant scalarVariant(const ViewScalar& value) {
  return std::visit(
      [](const auto& v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, std::string>) {
          return QString::fromStdString(v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          // Wrapped as qint64 so the variant's type is LongLong, which variantScalar reads back as
          // int64.
          return QVariant::fromValue<qint64>(v);
        } else {
          return QVariant::fromValue(v);
        }
      },
      value);
}

ViewScalar variantScalar(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
      // Every integer metatype becomes int64, so an Int 7 written from QML arrives as int64 7.
      return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble();
    case QMetaType::QString:
      return value.toString().toStdString();
    default:
      break;
  }
  // Any other non-null type that converts to QString is kept as its text; the rest become
  // monostate, which scalarVariant turns back into an invalid QVariant.
  if (value.canConvert<QString>() && !value.isNull()) return value.toString().toStdString();
  return std::monostate{};
}

}  // namespace

QVariant QmlViewModel::toVariant(const ViewValue& value) {
  // Handled before the visit because records become a QVariantList of QVariantMaps, not a scalar.
  if (const auto* records = std::get_if<ViewRecords>(&value)) {
    QVariantList list;
    for (const auto& record : *records) {
      QVariantMap map;
      for (const auto& [key, scalar] : record) map.insert(QString::fromStdString(key), scalarVariant(scalar));
      list.append(map);
    }
    return list;
  }
  return std::visit(
      [](const auto& v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        // Records already returned above; this branch only lets the generic lambda compile for
        // every alternative.
        if constexpr (std::is_same_v<T, ViewRecords>) {
          return {};
        } else {
          return scalarVariant(ViewScalar(v));
        }
      },
      value);
}

ViewValue QmlViewModel::fromVariant(const QVariant& value) {
  // Only a QVariantList is read as records; an item that is not a map gives toMap's empty map, so
  // an empty record.
  if (value.typeId() == QMetaType::QVariantList) {
    ViewRecords records;
    for (const QVariant& item : value.toList()) {
      ViewRecord record;
      const QVariantMap map = item.toMap();
      for (auto it = map.begin(); it != map.end(); ++it) record.emplace(it.key().toStdString(), variantScalar(it.value()));
      records.push_back(std::move(record));
    }
    return records;
  }
  return std::visit([](auto&& v) -> ViewValue { return v; }, variantScalar(value));
}

// Passing the derived object to QQmlPropertyMap is what routes QML writes to the overridden
// updateValue.
QmlViewModel::QmlViewModel(ViewModel& model, QObject* parent) : QQmlPropertyMap(this, parent), model_(model) {
  for (const auto& name : model_.propertyNames()) insert(QString::fromStdString(name), toVariant(model_.property(name)));
  changes_ = model_.observeChanged([this] { reread(); });
}

QmlViewModel::~QmlViewModel() = default;

void QmlViewModel::reread() {
  for (const auto& name : model_.propertyNames()) {
    const QString key = QString::fromStdString(name);
    const QVariant now = toVariant(model_.property(name));
    // Only changed keys are reinserted, so bindings on unchanged ones are not re-notified;
    // modelChanged still fires on every reread.
    if (value(key) != now) insert(key, now);
  }
  Q_EMIT modelChanged();
}

void QmlViewModel::detach() {
  detached_ = true;
  changes_.reset();
}

QVariant QmlViewModel::updateValue(const QString& key, const QVariant& input) {
  // Once detached, a write is not forwarded, and returning the current value leaves the map
  // unchanged.
  if (detached_) return value(key);
  const std::string name = key.toStdString();
  // A read-only property and a refused set both leave the model as it was.
  if (!model_.isWritable(name) || !model_.setProperty(name, fromVariant(input))) {
    // Refused: the view shows the model's value again.
    return toVariant(model_.property(name));
  }
  // The map takes the model's value after the set, not the input, so a setter that adjusts its
  // input shows the adjusted value.
  return toVariant(model_.property(name));
}

bool QmlViewModel::invoke(const QString& action, const QVariantList& arguments) {
  // After detach an action reports false, as a refused one does.
  if (detached_) return false;
  std::vector<ViewScalar> scalars;
  scalars.reserve(static_cast<std::size_t>(arguments.size()));
  for (const QVariant& argument : arguments) scalars.push_back(variantScalar(argument));
  return model_.invoke(action.toStdString(), scalars);
}

}  // namespace orvane::platform::desktop
