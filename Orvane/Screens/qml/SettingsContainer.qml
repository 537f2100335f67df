import QtQuick
import "."

// A settings pane's content: its sections one under another in a column of the pane's content
// width, their titles in one label column as wide as the widest title.
Rectangle {
    id: container
    property real contentWidth: 450
    property real minimumLabelWidth: 0
    property real padding: 20
    default property alias sections: column.data
    readonly property real labelWidth: {
        let width = minimumLabelWidth
        for (let i = 0; i < column.children.length; ++i) {
            const section = column.children[i]
            if (section.titleWidth !== undefined)
                width = Math.max(width, section.titleWidth)
        }
        return width
    }

    color: Theme.windowBackground
    implicitWidth: contentWidth
    implicitHeight: column.implicitHeight + 2 * padding

    Column {
        id: column
        readonly property Item settingsContainer: container
        x: container.padding
        y: container.padding
        width: container.contentWidth - 2 * container.padding
        spacing: 16
    }
}
