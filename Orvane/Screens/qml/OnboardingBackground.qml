import QtQuick
import QtQuick.Shapes as S
import "."

// The onboarding windows' background: a gradient from the top-leading to the bottom-trailing
// corner.
S.Shape {
    id: background
    S.ShapePath {
        strokeWidth: -1
        fillGradient: S.LinearGradient {
            x1: 0; y1: 0
            x2: background.width; y2: background.height
            GradientStop { position: 0; color: Theme.onboardingGradientStart }
            GradientStop { position: 1; color: Theme.onboardingGradientEnd }
        }
        startX: 0; startY: 0
        PathLine { x: background.width; y: 0 }
        PathLine { x: background.width; y: background.height }
        PathLine { x: 0; y: background.height }
        PathLine { x: 0; y: 0 }
    }
}
