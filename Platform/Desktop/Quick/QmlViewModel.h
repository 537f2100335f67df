#pragma once

#include <QQmlPropertyMap>
#include <QVariant>

#include "Platform/Observation.h"
#include "Platform/ViewModel.h"

namespace orvane::platform::desktop {

// The one adaptor between a plain C++ view model and QML: its properties appear as properties
// of this map (records as lists of objects), a write from QML goes to the model (which may
// refuse it: the map then shows the model's value again), actions are called with
// invoke(name, arguments), and the model's "changed" re-reads every property (QML bindings
// update for those whose value differs). The model must outlive the adaptor.
class QmlViewModel final : public QQmlPropertyMap {
  Q_OBJECT

 public:
  explicit QmlViewModel(ViewModel& model, QObject* parent = nullptr);
  ~QmlViewModel() override;

  // Runs a named action; false for an unknown one.
  Q_INVOKABLE bool invoke(const QString& action, const QVariantList& arguments = {});
  // For a screen going down: the model's changes no longer reach QML, and QML's writes and
  // actions no longer reach the model (they are refused).
  void detach();

  static QVariant toVariant(const ViewValue& value);
  static ViewValue fromVariant(const QVariant& value);

 Q_SIGNALS:
  // After the model changed and the properties were re-read.
  void modelChanged();

 protected:
  QVariant updateValue(const QString& key, const QVariant& input) override;

 private:
  void reread();

  ViewModel& model_;
  Observation changes_;
  bool detached_ = false;
};

}  // namespace orvane::platform::desktop
