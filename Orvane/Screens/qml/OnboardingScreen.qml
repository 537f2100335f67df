import QtQuick
import "."

// The first onboarding window's screen: the page stack under the top row, 800 x 600 with rounded
// corners (the background's shape; nothing else reaches into a corner but the keyboard picture,
// which keeps out of it). Bound to the view model `model`; the window around it is the
// presenter's (frameless, clear, above ordinary windows).
Item {
    id: screen
    implicitWidth: 800
    implicitHeight: 600

    OnboardingContent {
        anchors.fill: parent
    }
    OnboardingCloseButton {
        anchors.fill: parent
        showFirstPage: model.showFirstPage
        onCloseClicked: model.invoke("close", [])
    }
}
