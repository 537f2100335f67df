import QtQuick
import QtQuick.Window
import "."

// The what's-new window: frameless and clear around its rounded content, above ordinary windows,
// movable by its background. It tells its view model when it is shown and when it goes, and
// closes itself once the view model has ended (one of its own buttons closed it).
Window {
    id: window
    width: 800
    height: 600
    title: "Onboarding"
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"

    readonly property bool live: model.live
    onLiveChanged: if (!live) window.close()
    onVisibleChanged: model.invoke(visible ? "windowOpened" : "windowClosed", [])

    DragHandler {
        target: null
        onActiveChanged: if (active) window.startSystemMove()
    }
    OnboardingV2Content {
        anchors.fill: parent
    }
}
