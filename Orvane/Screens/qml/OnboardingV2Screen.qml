import QtQuick
import "."

// The what's-new window's screen: its page under the onboarding windows' top row, 800 x 600 with
// rounded corners (the background's shape). Bound to the view model `model`; the window around it is the
// presenter's (frameless, clear, above ordinary windows).
Item {
    id: screen
    implicitWidth: 800
    implicitHeight: 600

    OnboardingV2Content {
        anchors.fill: parent
    }
    OnboardingCloseButton {
        anchors.fill: parent
        showFirstPage: model.showFirstPage
        onCloseClicked: model.invoke("close", [])
    }
}
