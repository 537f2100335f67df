import QtQuick
import QtQuick.Shapes as S
import "."

// The onboarding windows' background: a gradient from the top-leading to the bottom-trailing
// corner, over a rectangle with the windows' rounded corners (outside them the window is clear).
RoundedShape {
    id: background
    radius: Theme.onboardingCornerRadius
    gradient: S.LinearGradient {
        x1: 0; y1: 0
        x2: background.width; y2: background.height
        GradientStop { position: 0; color: Theme.onboardingGradientStart }
        GradientStop { position: 1; color: Theme.onboardingGradientEnd }
    }
}
