import QtQuick
import Qt5Compat.GraphicalEffects
import "."

// The what's-new window's content: its page over the gradient under the onboarding windows' top
// row, clipped to a rounded rectangle. Bound to the view model `model`.
Item {
    id: screen
    width: 800
    height: 600

    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: screen.width
            height: screen.height
            radius: 24
        }
    }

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

    OnboardingCloseButton {
        anchors.fill: parent
        showFirstPage: model.showFirstPage
        onCloseClicked: model.invoke("close", [])
    }
}
