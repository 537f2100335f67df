import QtQuick
import "."

// The first onboarding window's page stack: the intro and lift-off pages over the gradient, and
// the keyboard picture in the bottom-trailing corner while the lift-off page asks for it. A
// hidden page takes no clicks. Bound to the view model `model`.
Item {
    id: content

    OnboardingBackground {
        anchors.fill: parent
    }

    IntroPage {
        anchors.fill: parent
        opacity: model.showFirstPage ? 1 : 0
        enabled: model.showFirstPage
        Behavior on opacity {
            enabled: Theme.animationsEnabled
            NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
        }
        onGetStarted: model.invoke("getStarted", [])
    }

    LiftOffPage {
        anchors.fill: parent
        opacity: model.showSecondPage ? 1 : 0
        enabled: model.showSecondPage
        Behavior on opacity {
            enabled: Theme.animationsEnabled
            NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
        }
        showExplanation: model.showExplanation
        countdown: model.countdown
        show3: model.show3
        show2: model.show2
        show1: model.show1
        showText: model.showText
        showCloseButton: model.showCloseButton
        onGoBright: model.invoke("goBright", [])
        onCloseWindow: model.invoke("closeWindow", [])
    }

    // Made afresh at every showing; fades out when the lift-off starts.
    Item {
        id: keyboardCorner
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: keyboardLoader.item ? keyboardLoader.item.implicitWidth : 0
        height: keyboardLoader.item ? keyboardLoader.item.implicitHeight : 0
        opacity: model.showKeyboard ? 1 : 0
        Behavior on opacity {
            enabled: Theme.animationsEnabled
            NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
        }
        Loader {
            id: keyboardLoader
            active: model.showKeyboard || keyboardCorner.opacity > 0
            sourceComponent: SmallKeyboard {
                // The window, from the picture's place in its bottom-trailing corner.
                windowArea: Qt.rect(-keyboardCorner.x, -keyboardCorner.y, content.width, content.height)
                windowRadius: Theme.onboardingCornerRadius
                upTapped: model.upTapped
                downTapped: model.downTapped
                animateKeyboard: model.animateKeyboard
            }
        }
    }
}
