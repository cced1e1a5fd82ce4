#pragma once
// The app's activity on the desktop: when the window is hidden or shown it calls the library's
// audio suspend and resume entry points, as the activity does when it pauses and resumes.

namespace java {

class Activity {
public:
    // Listens to the window's hidden and shown events on the current director's dispatcher.
    static void attachToWindow();
    // Removes those two listeners; other listeners of the same events stay.
    static void detachFromWindow();

    // Call "setFMODMixerSuspend" / "setFMODMixerResume" of the activity class when the library
    // registered them (on the calling thread); false when it did not.
    static bool onWindowHidden();
    static bool onWindowShown();
};

} // namespace java
