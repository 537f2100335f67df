import QtQuick
import "."

// A labelled row of a settings pane: the title right-aligned in the pane's label column, the
// controls in a column to its right, title and controls on one first text baseline, and an
// optional divider below. A section without a title spans the whole width.
Item {
    id: section
    property string title
    property bool bottomDivider: false
    property real columnSpacing: 8
    default property alias content: column.data

    readonly property real titleWidth: title.length > 0 ? titleText.implicitWidth : 0
    readonly property Item settingsContainer: parent && parent.settingsContainer !== undefined
                                              ? parent.settingsContainer : null
    readonly property real labelWidth: title.length === 0 ? 0
                                       : settingsContainer ? settingsContainer.labelWidth : titleWidth
    readonly property real contentX: title.length === 0 ? 0 : labelWidth + columnSpacing
    // The first baseline of the controls: that of the first of them.
    readonly property real contentBaseline: column.children.length > 0
                                            ? column.children[0].y + column.children[0].baselineOffset : 0
    readonly property real firstBaseline: Math.max(title.length > 0 ? titleText.baselineOffset : 0, contentBaseline)
    readonly property real dividerGap: 12

    width: parent ? parent.width : implicitWidth
    implicitWidth: contentX + column.implicitWidth
    implicitHeight: Math.max(titleText.visible ? titleText.y + titleText.implicitHeight : 0,
                             column.y + column.implicitHeight) + (bottomDivider ? 2 * dividerGap + 1 : 0)
    baselineOffset: firstBaseline

    Text {
        id: titleText
        visible: section.title.length > 0
        text: section.title
        textFormat: Text.PlainText
        x: section.labelWidth - implicitWidth
        y: section.firstBaseline - baselineOffset
        font.family: Theme.systemFamily
        font.pixelSize: Theme.bodySize
        color: Theme.labelColor
        horizontalAlignment: Text.AlignRight
    }

    Column {
        id: column
        x: section.contentX
        y: section.firstBaseline - section.contentBaseline
        width: section.width - x
        spacing: 6
    }

    Rectangle {
        visible: section.bottomDivider
        y: section.height - section.dividerGap - 1
        width: section.width
        height: 1
        color: Theme.separator
    }
}
