import QtQuick

Rectangle {
    implicitWidth: 320
    implicitHeight: model.rows.length * 40 + 40
    color: "#20457a"
    property string shownTitle: model.title
    property int shownRows: model.rows.length
    property string firstRow: model.rows.length > 0 ? model.rows[0].name : ""

    Text {
        anchors.centerIn: parent
        color: "white"
        text: model.title
    }

    function flip() { model.enabled = !model.enabled }
    function rename(text) { model.title = text }
    function refresh() { return model.invoke("refresh", [7, "x"]) }
}
