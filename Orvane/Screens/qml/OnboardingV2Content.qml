import QtQuick
import "."

// The what's-new window's page over the gradient. Bound to the view model `model`.
Item {
    OnboardingBackground {
        anchors.fill: parent
    }

    NewVersionPage {
        anchors.fill: parent
        opacity: model.showFirstPage ? 1 : 0
        enabled: model.showFirstPage
        Behavior on opacity {
            enabled: Theme.animationsEnabled
            NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
        }
        title: model.title
        subtitle: model.subtitle
        features: model.features
        onFinish: model.invoke("finish", [])
    }
}
