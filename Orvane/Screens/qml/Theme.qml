pragma Singleton
import QtQuick

// The look the screens share: font families, sizes in pixels (one pixel per point), colours and
// the animations switch that screenshots turn off to catch settled states.
QtObject {
    // The rounded face; its heaviest cut (Bold) also stands for "heavy".
    readonly property string rounded: "Quicksand"
    readonly property string roundedMedium: "Quicksand Medium"
    readonly property string system: "Inter"
    readonly property string emoji: "Noto Color Emoji"

    // Text styles of the platform the screens were drawn for.
    readonly property int largeTitle: 26
    readonly property int title2: 17
    // The platform's default padding around a control.
    readonly property int defaultInset: 16

    readonly property color onboardingGradientStart: "#416390"
    readonly property color onboardingGradientEnd: "#204574"
    readonly property color systemYellow: "#FFCC00"
    readonly property color systemOrange: "#FF9500"

    property bool animationsEnabled: true
    // The platform's default animation: ease in and out over 0.35 s.
    readonly property int defaultDuration: 350
}
