import QtQuick
import Qt5Compat.GraphicalEffects
import "."

// The first onboarding window's content: the intro and lift-off pages over the gradient, the
// keyboard picture in the bottom-trailing corner while the lift-off page asks for it, and the
// top row above everything; clipped to a rounded rectangle. Bound to the view model `vm`.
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

    IntroPage {
        anchors.fill: parent
        opacity: vm.showFirstPage ? 1 : 0
        enabled: vm.showFirstPage
        Behavior on opacity {
            enabled: Theme.animationsEnabled
            NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
        }
        onGetStarted: vm.invoke("getStarted")
    }

    LiftOffPage {
        anchors.fill: parent
        opacity: vm.showSecondPage ? 1 : 0
        enabled: vm.showSecondPage
        Behavior on opacity {
            enabled: Theme.animationsEnabled
            NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
        }
        showExplanation: vm.showExplanation
        countdown: vm.countdown
        show3: vm.show3
        show2: vm.show2
        show1: vm.show1
        showText: vm.showText
        showCloseButton: vm.showCloseButton
        onGoBright: vm.invoke("goBright")
        onCloseWindow: vm.invoke("closeWindow")
    }

    // Made afresh at every showing; fades out when the lift-off starts.
    Item {
        id: keyboardCorner
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: keyboardLoader.item ? keyboardLoader.item.implicitWidth : 0
        height: keyboardLoader.item ? keyboardLoader.item.implicitHeight : 0
        opacity: vm.showKeyboard ? 1 : 0
        Behavior on opacity {
            enabled: Theme.animationsEnabled
            NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
        }
        Loader {
            id: keyboardLoader
            active: vm.showKeyboard || keyboardCorner.opacity > 0
            sourceComponent: SmallKeyboard {
                upTapped: vm.upTapped
                downTapped: vm.downTapped
                animateKeyboard: vm.animateKeyboard
            }
        }
    }

    OnboardingCloseButton {
        anchors.fill: parent
        showFirstPage: vm.showFirstPage
        onCloseClicked: vm.invoke("close")
    }
}
