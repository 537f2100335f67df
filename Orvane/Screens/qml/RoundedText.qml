import QtQuick
import "."

// A text in the rounded face: `weight` is "medium", "bold" or "heavy".
Text {
    property string weight: "bold"
    font.family: weight === "medium" ? Theme.roundedMediumFamily : Theme.roundedFamily
    font.weight: weight === "medium" ? Font.Normal : Font.Bold
    color: "white"
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
}
