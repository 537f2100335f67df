import QtQuick

// A screen with a fault in its QML: it does not load.
Item {
    implicitWidth: noSuchThing.width
    NoSuchType {}
}
