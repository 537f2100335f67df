import QtQuick
import Qt5Compat.GraphicalEffects
import "."

// The first onboarding window's screen: the page stack under the top row, 800 x 600 and clipped
// to a rounded rectangle. Bound to the view model `model`; the window around it is the
// presenter's (frameless, clear, above ordinary windows).
Item {
    id: screen
    implicitWidth: 800
    implicitHeight: 600

    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: screen.width
            height: screen.height
            radius: 24
        }
    }

    OnboardingContent {
        anchors.fill: parent
    }
    OnboardingCloseButton {
        anchors.fill: parent
        showFirstPage: model.showFirstPage
        onCloseClicked: model.invoke("close", [])
    }
}
