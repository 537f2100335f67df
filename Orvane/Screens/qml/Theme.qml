pragma Singleton
import QtQuick

// The screens' shared look: font families, text sizes in pixels, colours and the animation
// switch. Sizes are pixels (font.pixelSize), never points, so that the desktop's DPI setting
// does not enlarge them.
QtObject {
    id: theme

    // The first installed family of each list (the Debian font packages).
    function firstInstalled(families, fallback) {
        const installed = Qt.fontFamilies()
        for (let i = 0; i < families.length; ++i) {
            if (installed.indexOf(families[i]) >= 0)
                return families[i]
        }
        return fallback
    }

    // The rounded face of titles and big buttons, the system face of everything else, and the
    // colour emoji.
    readonly property string roundedFamily: firstInstalled(["Quicksand", "Comfortaa"], "sans-serif")
    readonly property string systemFamily: firstInstalled(["Inter", "DejaVu Sans"], "sans-serif")
    // The rounded face's medium cut is a family of its own; its bold cut also stands for heavy.
    readonly property string roundedMediumFamily: firstInstalled(["Quicksand Medium"], roundedFamily)

    // Text styles.
    readonly property int largeTitleSize: 26
    readonly property int titleSize: 22
    readonly property int title2Size: 17
    readonly property int title3Size: 15
    readonly property int bodySize: 13
    readonly property int descriptionSize: 11
    // The padding a control has around its label by default.
    readonly property int defaultInset: 16

    // The palette (the same hexadecimal texts the view models' palette is made from).
    readonly property color onboardingGradientStart: "#416390"
    readonly property color onboardingGradientEnd: "#204574"
    readonly property color creditsBlue: "#3F97F6"
    readonly property color systemYellow: "#FFCC00"
    readonly property color systemOrange: "#FF9500"
    readonly property color systemBlue: "#007AFF"
    // The onboarding windows' rounded corners.
    readonly property real onboardingCornerRadius: 24

    // The desktop's light appearance.
    readonly property color windowBackground: "#ECECEC"
    readonly property color controlBackground: "#FFFFFF"
    readonly property color separator: "#D5D5D5"
    readonly property color labelColor: Qt.rgba(0, 0, 0, 0.85)
    readonly property color secondaryLabelColor: Qt.rgba(0, 0, 0, 0.5)
    readonly property color controlBorder: Qt.rgba(0, 0, 0, 0.2)
    readonly property color accentColor: systemBlue
    readonly property color selectedToolbarItem: Qt.rgba(0, 0, 0, 0.09)
    // Controls that cannot be used now are drawn faded.
    readonly property real disabledOpacity: 0.45

    // Our own symbol artwork (the resources' images/symbols), by symbol name.
    function symbol(name) {
        return Qt.resolvedUrl("../images/symbols/" + name + ".svg")
    }
    function image(name) {
        return Qt.resolvedUrl("../images/" + name + ".svg")
    }

    // The default animation (ease in and out); off for pictures taken in a settled state.
    property bool animationsEnabled: true
    readonly property int defaultDuration: animationsEnabled ? 350 : 0
}
