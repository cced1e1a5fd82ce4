#pragma once
// Switches the device's torch through the Java side.

class ORVFlashlight {
public:
    // Does nothing when the Java side has no torch.
    static void switchFlash(bool on);
};
