#pragma once
// The native alerts the Java side shows: queued in order until someone answers them (a test, or
// the alert overlay in a window). Answering calls the library's dismissal entry point with the
// platform's button codes.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace java {

struct NativeAlert {
    std::string id;
    std::string title;
    std::string message;
    // As given to showNativeAlert; "" means the button is not shown.
    std::string button1; // the negative button
    std::string button2; // the positive button
    std::string button3; // the neutral button
};

class NativeAlertQueue {
public:
    // The platform's dialog button codes.
    static constexpr int BUTTON_POSITIVE = -1;
    static constexpr int BUTTON_NEGATIVE = -2;
    static constexpr int BUTTON_NEUTRAL = -3;

    static NativeAlertQueue* getInstance();

    // Thread-safe (a push alert is shown from the push service's thread). Returns the alert's id,
    // unique for the process.
    std::string show(const std::string& title, const std::string& message, const std::string& button1,
                     const std::string& button2, const std::string& button3);

    std::vector<NativeAlert> pending() const;
    std::size_t size() const;
    // False when no alert with that id waits.
    bool find(const std::string& id, NativeAlert& alert) const;

    // Removes the alert and calls "alertDidDismiss" of the alert class, registered by the library,
    // on the calling thread with the id and the code as given. False when no such alert waits.
    bool dismiss(const std::string& id, int buttonCode);
    // The button with that text ("OK", "Cancel"): its code is BUTTON_POSITIVE for button2,
    // BUTTON_NEGATIVE for button1, BUTTON_NEUTRAL for button3. False when the alert has none.
    bool press(const std::string& id, const std::string& buttonText);

    // Called (on the showing thread) after an alert was queued or removed; the window's overlay
    // uses it. One observer; null removes it.
    void setObserver(std::function<void()> observer);

    // Forgets every alert without dismissing it (tests).
    void clear();

private:
    NativeAlertQueue() = default;
    void notify();

    mutable std::mutex _mutex;
    std::vector<NativeAlert> _alerts;
    unsigned long _nextId = 1;
    std::function<void()> _observer;
};

} // namespace java
